// The export dialog's rules without a painting (the raw size is then 1024 x 1024): format and alpha
// follow each other, the aspect lock and the size edits, large outputs, automatic high quality, the
// scale list, tiling back at "Auto" on every open, the parameters it hands over, the Intel question,
// and its choices kept in the settings file (with bad stored values falling back).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "QtTestApp.h"
#include "uDialogSnapshot.h"
#include "uFileIO.h"
#include "uFrBarSpinEdit.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSettingsPersistence.h"
#include "uSnapshotter.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh fixture object, hence an empty settings file and default answers to the
// host's questions. The dialog takes these from the global DialogSnapshotHost, so the fixture
// swaps that global and puts it back afterwards.
class DialogSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The process id keeps test processes that run at once apart. Tests within one process
        // share the name, so TearDown must remove the folder or stored choices would leak into the
        // next test.
        Dir = fs::temp_directory_path() / ("lw_dlgsnap_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Ini = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
        SavedHost = DialogSnapshotHost;
        DialogSnapshotHost = {};
        // A raw pointer: the fixture keeps ownership, so a test that replaces Ini must set Storage
        // again before it opens another dialog.
        DialogSnapshotHost.Storage = Ini.get();
        // The lambda reads the field when it is called, so a test sets UserLevel or Intel first
        // and opens the dialog afterwards.
        DialogSnapshotHost.UserLevel = [this] { return UserLevel; };
        DialogSnapshotHost.IsIntelGPU = [this] { return Intel; };
    }
    void TearDown() override {
        // The host's lambdas capture this fixture and Storage points into it, so the global must
        // drop them before the fixture is destroyed.
        DialogSnapshotHost = SavedHost;
        fs::remove_all(Dir);
    }
    // A dialog as the main window opens it: Init with the limits, then shown.
    std::unique_ptr<TDialogSnapshot> Open(int maxOutput = 16384, int maxTexture = 16384) {
        // With both limits at 16384 and a raw side of 1024, the largest output is 16 times the raw
        // size. Tests of large outputs pass 40000 for the output limit and leave the texture limit
        // lower.
        auto d = std::make_unique<TDialogSnapshot>();
        d->Init(maxOutput, maxTexture);
        d->SetBetaFeature(false);
        return d;
    }
    // Types into a size edit as a user does, then leaves it.
    static void Type(QSpinBox* e, const QString& text) {
        // The spin box's inner line edit receives the keys, as it does with a real user. Selecting
        // the old text first makes the typed text replace it; Return then commits the value
        // without waiting for the relay timer.
        QLineEdit* le = e->findChild<QLineEdit*>();
        le->selectAll();
        QTest::keyClicks(le, text);
        QTest::keyClick(le, Qt::Key_Return);
    }
    // "?" is the default for an absent key, so a test can tell "not stored" from any value it
    // expects. The key goes through the same renaming as in Store, so the two can be paired.
    std::string Stored(const char* key) { return Ini->ReadString("DialogSnapshot", ScramblePropertyName(key), "?"); }
    void Store(const char* key, const std::string& v) {
        Ini->WriteString("DialogSnapshot", ScramblePropertyName(key), v);
    }

    fs::path Dir;
    std::unique_ptr<TIniFile> Ini;
    TDialogSnapshotHost SavedHost;
    int UserLevel = 3;
    bool Intel = false;
};

TEST_F(DialogSnapshot, FormatAndAlphaFollowEachOther) {
    auto d = Open();
    d->ComboBox_SaveAs->setCurrentIndex(ofJPG);
    // Whichever control was changed last wins: here the alpha choice moves the format, and below
    // choosing JPG again takes the alpha away.
    d->ComboBox_AlphaMode->setCurrentIndex(amTranslucent);
    EXPECT_EQ(d->FormatIndex(), ofWEBP) << "an alpha choice on JPG moves to WEBP";
    EXPECT_EQ(d->AlphaMode(), amTranslucent);

    d->ComboBox_SaveAs->setCurrentIndex(ofJPG);
    EXPECT_EQ(d->AlphaMode(), amNoAlpha) << "JPG has no alpha";
    EXPECT_FALSE(d->scGPSwitch_RGBA_AlphaEnabled->isChecked());

    d->ComboBox_SaveAs->setCurrentIndex(ofPNG);
    // Ticked while PNG still offers the box, so that the later switch to PSD has a tick to clear.
    d->CheckBox_AsSeparateLayers->setChecked(true);
    // isHidden() asks for the control's own hide flag. isVisible() would also be false whenever
    // the window around it is not on the screen.
    ASSERT_FALSE(d->CheckBox_AsSeparateLayers->isHidden()) << "the developer level offers one file per layer";
    d->ComboBox_SaveAs->setCurrentIndex(ofPSD);
    EXPECT_TRUE(d->scGPSwitch_RGBA_AlphaEnabled->isChecked());
    EXPECT_NE(d->AlphaMode(), amNoAlpha) << "PSD switches alpha on";
    EXPECT_TRUE(d->CheckBox_AsSeparateLayers->isHidden());
    EXPECT_FALSE(d->CheckBox_AsSeparateLayers->isChecked()) << "hidden means unchecked";
    EXPECT_TRUE(d->OutAsPSD());
    EXPECT_EQ(d->ComboBox_SaveAs->toolTip().toStdString(),
              "PSD preserves layers with alpha but the appearance is not exact since blending modes are different");
}

TEST_F(DialogSnapshot, BelowDeveloperLevelOneFilePerLayerIsNotOffered) {
    // Set before Open(), one below the fixture's default of 3 at which the box is offered.
    UserLevel = 2;
    auto d = Open();
    EXPECT_TRUE(d->CheckBox_AsSeparateLayers->isHidden());
    EXPECT_FALSE(d->OneFilePerLayer());
}

TEST_F(DialogSnapshot, AspectLockAndTypedSizes) {
    auto d = Open();
    // With nothing stored the dialog opens at scale 3, so the test first brings it to the raw size
    // of 1024 x 1024.
    d->BarSpinEdit_Output_Scale->SetValue(1.0f);
    ASSERT_EQ(d->OutputDim(), (TDim2D{1024, 1024}));
    ASSERT_TRUE(d->LockAspectRatio());
    // One pixel off the aspect: the height stays.
    Type(d->MaskEdit_PixelWidth, "1025");
    EXPECT_EQ(d->OutputDim(), (TDim2D{1025, 1024}));
    // Two or more: it follows, and the scale is the typed width over the raw width.
    Type(d->MaskEdit_PixelWidth, "1536");
    EXPECT_EQ(d->OutputDim(), (TDim2D{1536, 1536}));
    EXPECT_DOUBLE_EQ(d->OutputScale(), 1.5);
    EXPECT_EQ(d->ComboBox_Scale->currentIndex(), 0) << "1.5 is a free scale";
    // The lock works from the height as well: 2048 / 1024 = 2, which the list does know.
    Type(d->MaskEdit_PixelHeight, "2048");
    EXPECT_EQ(d->OutputDim(), (TDim2D{2048, 2048}));
    EXPECT_EQ(d->ComboBox_Scale->currentText().toStdString(), "2x");
    // No number: the size stays. Below the minimum (half the raw size): clamped, never divided by.
    Type(d->MaskEdit_PixelWidth, "abc");
    EXPECT_EQ(d->OutputWidth(), 2048);
    // 3 pixels would be a scale of about 0.003. The lower bound of 0.5 applies instead, and 1024 *
    // 0.5 gives 512 on both sides.
    Type(d->MaskEdit_PixelWidth, "3");
    EXPECT_EQ(d->OutputDim(), (TDim2D{512, 512}));
    EXPECT_DOUBLE_EQ(d->OutputScale(), 0.5);
}

// A scale typed into its edit applies on Enter and on leaving the edit (Tab).
TEST_F(DialogSnapshot, ATypedScaleApplies) {
    auto d = Open();
    QLineEdit* le = d->BarSpinEdit_Output_Scale->findChild<QLineEdit*>();
    ASSERT_NE(le, nullptr);
    le->selectAll();
    QTest::keyClicks(le, "2");
    QTest::keyClick(le, Qt::Key_Return);
    EXPECT_EQ(d->OutputDim(), (TDim2D{2048, 2048}));
    EXPECT_EQ(d->ComboBox_Scale->currentText().toStdString(), "2x");
    le->selectAll();
    QTest::keyClicks(le, "1.5");
    // The event is sent straight to the edit because a real focus change would depend on the
    // window being active. sendEvent delivers it before returning, so the new size can be checked
    // at once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(le, &out);
    EXPECT_EQ(d->OutputDim(), (TDim2D{1536, 1536}));
    EXPECT_DOUBLE_EQ(d->OutputScale(), 1.5);
}

TEST_F(DialogSnapshot, TypingWaitsForTheRelayTimer) {
    auto d = Open();
    QLineEdit* le = d->MaskEdit_PixelWidth->findChild<QLineEdit*>();
    le->selectAll();
    // No Return follows, which leaves the timer as the sole way for the typed width to reach the
    // height.
    QTest::keyClicks(le, "2000");
    EXPECT_EQ(d->InputType, itKeyWidth);
    EXPECT_TRUE(d->Timer_EditRelay->isActive());
    EXPECT_NE(d->OutputHeight(), 2000) << "the height waits for the relay";
    // Waits with the event loop running, so the timer can fire. The wait must stay longer than the
    // timer's interval; if that is raised in the dialog, this number has to follow.
    QTest::qWait(1700);
    EXPECT_EQ(d->OutputDim(), (TDim2D{2000, 2000}));
    EXPECT_EQ(d->InputType, itNone);
}

TEST_F(DialogSnapshot, LargeOutputsAndAutomaticHighQuality) {
    {
        // 20000 fits the output limit of 40000 but exceeds the texture limit of 16384, which is
        // what makes the output count as large.
        auto d = Open(40000, 16384);
        // Moved off "Auto" first, so that the return to it can be seen.
        d->ComboBox_Tiling->setCurrentIndex(tmNoTiled);
        d->ComboBox_HQMode->setCurrentIndex(1); // manual, so the switch is the user's
        d->scGPSwitch_HQ->setChecked(true);
        Type(d->MaskEdit_PixelWidth, "20000");
        EXPECT_EQ(d->OutputDim(), (TDim2D{20000, 20000}));
        EXPECT_TRUE(d->LargeOutputSize());
        EXPECT_FALSE(d->scGPSwitch_HQ->isChecked());
        EXPECT_EQ(d->ComboBox_Tiling->currentIndex(), tmAuto) << "\"No Tiling\" goes back to \"Auto\"";
    }
    {
        // 5000 x 4000 is not large, but above 16,777,216 pixels HQ goes off.
        auto d = Open(40000, 16384);
        // Where the lock cannot be chosen it is forced on, so it must be made choosable before the
        // click can release it. Without that the two sides could not be typed independently.
        d->SetLockAspectRatioChooseable(true);
        d->Spd_Lock_AspectRatio->click();
        ASSERT_FALSE(d->LockAspectRatio());
        d->ComboBox_HQMode->setCurrentIndex(1);
        d->scGPSwitch_HQ->setChecked(true);
        Type(d->MaskEdit_PixelHeight, "4000");
        // 5000 * 4000 = 20,000,000 pixels, over the bound of 16,777,216 (4096 * 4096), while both
        // sides stay below the texture limit of 16384. High quality thus depends on the area as
        // well as on the longest side.
        Type(d->MaskEdit_PixelWidth, "5000");
        EXPECT_EQ(d->OutputDim(), (TDim2D{5000, 4000}));
        EXPECT_FALSE(d->LargeOutputSize());
        EXPECT_FALSE(d->scGPSwitch_HQ->isChecked());
    }
    // "Auto": at most 1.0 on, above 1.2 off, between as it was.
    struct Case {
        // At these scales the output stays far below the pixel bound (1.3 gives about 1331 x
        // 1331), so the scale alone decides. 1.1 lies between 1.0 and 1.2 and is tried from both
        // states to show that the switch keeps what it had.
        float Scale;
        bool Before, After;
    } cases[] = {{1.1f, true, true}, {1.1f, false, false}, {1.0f, false, true}, {1.3f, true, false}};
    for (const Case& c : cases) {
        auto d = Open();
        ASSERT_TRUE(d->AutoHQ());
        // Starting at 2.0 makes the later SetValue a real change for every case.
        d->BarSpinEdit_Output_Scale->SetValue(2.0f);
        {
            // Sets the starting state without the switch's signal, so no handler of the dialog
            // reacts to it as if the user had clicked.
            const QSignalBlocker b(d->scGPSwitch_HQ);
            d->scGPSwitch_HQ->setChecked(c.Before);
        }
        d->BarSpinEdit_Output_Scale->SetValue(c.Scale);
        EXPECT_EQ(d->scGPSwitch_HQ->isChecked(), c.After) << "scale " << c.Scale << " from " << c.Before;
    }
}

TEST_F(DialogSnapshot, ScaleList) {
    // Index 0 stands for a scale outside the list. 1.01 lands there too, so a scale close to an
    // entry does not count as that entry.
    for (auto [scale, index] : {std::pair{1.0, 1}, {2.0, 2}, {4.0, 3}, {8.0, 4}, {3.0, 0}, {0.5, 0}, {1.01, 0}})
        EXPECT_EQ(ScaleToComboIndex(scale), index) << scale;
    auto d = Open(40000, 16384);
    for (int k = 1; k <= 4; ++k) {
        d->ComboBox_Scale->setCurrentIndex(k);
        // The entries are powers of two: k = 4 gives 1 << 3 = 8 and a width of 8192, within the
        // limit of 40000.
        const double expected = 1 << (k - 1);
        EXPECT_DOUBLE_EQ(d->OutputScale(), expected) << k;
        EXPECT_EQ(d->OutputWidth(), static_cast<int>(1024 * expected)) << k;
        EXPECT_EQ(d->ComboBox_Scale->currentIndex(), k) << "the list shows the scale it set";
    }
}

TEST_F(DialogSnapshot, SnapshotParams) {
    auto d = Open();
    d->ComboBox_PaperTexMode->setCurrentIndex(ptNoPaperTex);
    d->CheckBox_Include_Overlay->setChecked(false);
    d->CheckBox_Include_BigRef->setChecked(true);
    // Left ticked although paper texture is off, to show that darkening is handed over on its own.
    d->CheckBox_WetDarkening->setChecked(true);
    TSnapshotParams p = d->GetSnapshotParams();
    EXPECT_EQ(p.RenderMode.PaperTexMode, ptNoPaperTex) << "granulation counts only where it is shown";
    EXPECT_EQ(p.OverlayAlpha, 0.0f);
    EXPECT_EQ(p.BigRefAlpha, 1.0f);
    EXPECT_TRUE(p.WetDarkening);
    EXPECT_EQ(p.OutputDim, d->OutputDim());

    d->ComboBox_SaveAs->setCurrentIndex(ofPSD);
    // The paper texture list still says none and the overlay box is still unticked. The checks
    // below show that a PSD with granulation overrides both.
    d->CheckBox_Layered_withGranulation->setChecked(true);
    p = d->GetSnapshotParams();
    EXPECT_EQ(p.RenderMode.PaperTexMode, ptMarkOnly) << "granulation renders on the marks only";
    EXPECT_EQ(p.OverlayAlpha, 1.0f) << "a PSD keeps the overlay as a layer";
    EXPECT_EQ(p.BigRefAlpha, 1.0f);
    EXPECT_EQ(p.FormatIndex, ofPSD);
    EXPECT_NE(p.RenderMode.AlphaMode, amNoAlpha);

    d->ComboBox_Tiling->setCurrentIndex(tmTiledSingle);
    EXPECT_TRUE(d->GetSnapshotParams().Tiled);
    d->ComboBox_Tiling->setCurrentIndex(tmNoTiled);
    EXPECT_FALSE(d->GetSnapshotParams().Tiled);
}

TEST_F(DialogSnapshot, IntelAlphaQuestion) {
    Intel = true;
    // Declared before the dialog, so the prompter and its scope outlive it.
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    auto d = Open();
    // The question is asked inside setCurrentIndex, so the answer has to be queued before the list
    // is changed.
    prompter.PushResult(mrCancel);
    d->ComboBox_AlphaMode->setCurrentIndex(amBlend);
    EXPECT_EQ(d->AlphaMode(), amNoAlpha) << "Cancel keeps no alpha";
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Kind, TPromptKind::pkTask);
    EXPECT_EQ(prompter.Records()[0].Verification, "Don't show again");

    TScriptedAnswer yes;
    yes.Result = mrYes;
    yes.Verification = true;
    prompter.Push(yes);
    // Cancel put the list back to no alpha, so choosing amBlend again is a change and raises the
    // question a second time.
    d->ComboBox_AlphaMode->setCurrentIndex(amBlend);
    EXPECT_EQ(d->AlphaMode(), amBlend);
    EXPECT_TRUE(d->CheckBox_ApplyIntelFix->isChecked());
    EXPECT_FALSE(d->CheckBox_ApplyIntelFix->isHidden());
    EXPECT_TRUE(d->DontShowIntelGPUWarning);
    // Ticked once: no further question.
    d->ComboBox_AlphaMode->setCurrentIndex(amTranslucent);
    EXPECT_EQ(prompter.Records().size(), 2u);
    EXPECT_EQ(d->AlphaMode(), amTranslucent);
}

TEST_F(DialogSnapshot, ChoicesSurviveARestartButTilingStartsAtAuto) {
    {
        auto d = Open(40000, 16384);
        // BMP keeps an alpha choice, unlike JPG, which would have moved to WEBP at the amBlend
        // line below.
        d->ComboBox_SaveAs->setCurrentIndex(ofBMP);
        // Manual must come first: under "Auto" the scale of 2.5 set further down is above 1.2 and
        // would switch high quality off again.
        d->ComboBox_HQMode->setCurrentIndex(1);
        d->scGPSwitch_HQ->setChecked(true);
        d->ComboBox_AlphaMode->setCurrentIndex(amBlend);
        d->ComboBox_PaperTexMode->setCurrentIndex(ptMarkOnly);
        d->CheckBox_Include_Overlay->setChecked(false);
        d->CheckBox_Include_BigRef->setChecked(false);
        d->CheckBox_IncludePaperLayer->setChecked(false);
        d->CheckBox_WetDarkening->setChecked(true);
        d->ComboBox_Tiling->setCurrentIndex(tmTiledSingle);
        d->SetLockAspectRatioChooseable(true);
        d->Spd_Lock_AspectRatio->click();
        d->BarSpinEdit_Output_Scale->SetValue(2.5f);
        // Closing with Cancel is deliberate here: the choices are kept even when nothing is
        // exported.
        d->done(mrCancel);
    }
    // A new run reads the file again.
    Ini = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
    // The assignment above destroyed the old object, so the host's pointer must be renewed before
    // anything reads through it.
    DialogSnapshotHost.Storage = Ini.get();
    EXPECT_NE(Stored("ComboBox_SaveAs.ItemIndex"), "?") << "keys pass through the renaming";
    auto d = Open(40000, 16384);
    EXPECT_EQ(d->FormatIndex(), ofBMP);
    EXPECT_FALSE(d->AutoHQ());
    EXPECT_TRUE(d->scGPSwitch_HQ->isChecked());
    EXPECT_EQ(d->AlphaMode(), amBlend);
    EXPECT_EQ(d->PaperEffectMode(), ptMarkOnly);
    EXPECT_FALSE(d->CheckBox_Include_Overlay->isChecked());
    EXPECT_FALSE(d->CheckBox_Include_BigRef->isChecked());
    EXPECT_FALSE(d->CheckBox_IncludePaperLayer->isChecked());
    EXPECT_TRUE(d->CheckBox_WetDarkening->isChecked());
    EXPECT_DOUBLE_EQ(d->OutputScale(), 2.5);
    EXPECT_EQ(d->OutputWidth(), 2560);
    EXPECT_EQ(d->ComboBox_Tiling->currentIndex(), tmAuto);
    // The lock is kept, but only where it can be chosen (beta level above 1); else it is forced on.
    EXPECT_EQ(Stored("LockAspectRatio"), "FALSE");
    EXPECT_TRUE(d->LockAspectRatio());
    // The callback is set before the next dialog is opened, which then honours the stored "FALSE".
    // TearDown replaces the whole host, so the level does not reach other tests.
    DialogSnapshotHost.BetaFeatureLevel = [] { return 2; };
    EXPECT_FALSE(Open(40000, 16384)->LockAspectRatio());
}

TEST_F(DialogSnapshot, BadStoredValuesFallBack) {
    EXPECT_DOUBLE_EQ(Open()->OutputScale(), 3.0) << "no stored scale";
    struct Case {
        const char* Scale;
        // Text that is no number, "nan" included, gives 1.0, while empty text counts as not stored
        // and gives 3.0. A comma is accepted as the decimal sign. Numbers outside the range are
        // clamped: 0.1 to 0.5, and 99 to 16384 / 1024 = 16.
        double Expected;
    } cases[] = {{"abc", 1.0}, {"", 3.0}, {"2,5", 2.5}, {"0.1", 0.5}, {"99", 16.0}, {"nan", 1.0}};
    for (const Case& c : cases) {
        Store("Scale", c.Scale);
        // Three kinds of bad index: past the end, negative, and no number. They fall back to
        // different defaults: PNG, no alpha and full paper texture.
        Store("ComboBox_SaveAs.ItemIndex", "17");
        Store("ComboBox_AlphaMode.ItemIndex", "-3");
        Store("ComboBox_PaperTexMode.ItemIndex", "x");
        auto d = Open(16384, 16384);
        EXPECT_DOUBLE_EQ(d->OutputScale(), c.Expected) << "\"" << c.Scale << "\"";
        EXPECT_EQ(d->FormatIndex(), ofPNG);
        EXPECT_EQ(d->AlphaMode(), amNoAlpha);
        EXPECT_EQ(d->PaperEffectMode(), ptFullPaperTex);
    }
}

TEST_F(DialogSnapshot, SequenceModeAndBeta) {
    auto d = Open();
    EXPECT_EQ(d->Caption().toStdString(), "Snapshot Export");
    EXPECT_EQ(d->Button_Save->text().toStdString(), "Save...");
    EXPECT_EQ(d->ComboBox_PaperTexMode->count(), 3) << "the fourth texture item goes with the beta flag";
    EXPECT_FALSE(d->Action_BatchProcess->isEnabled()) << "no batch window yet";
    // Switched on an open dialog, so caption and buttons must change in place and not just when it
    // is built.
    d->SetOutputSequenceMode(true);
    EXPECT_EQ(d->Caption().toStdString(), "Options for Sequence Output");
    EXPECT_EQ(d->Button_Save->text().toStdString(), "Proceed...");
    EXPECT_TRUE(d->Button_Copy->isHidden());
    d->SetBetaFeature(true);
    EXPECT_FALSE(d->Button_BatchOutput->isHidden());
}

} // namespace
} // namespace lw
