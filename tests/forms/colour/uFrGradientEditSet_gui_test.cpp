// The marbling palette editor on a real GL context and a "Palette" preset file of its own: the first
// press on the square of an empty set, preset loads against pending changes, the thumbnails, the
// enabled state, the 32-texel strip read back from the texture, what a restart brings back, a
// damaged preset file, and the names a screen reader finds.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <memory>

#include "GLTestContext.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "uFrGradientEditSet.h"
#include "uFrameProfileManager.h"
#include "uFrameSlider.h"
#include "uGradientEditor.h"
#include "uIniFile.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSLColorPicker.h"
#include "uSettingsModel.h"
#include "uTrackBarPicker.h"
#include "uUtilsText.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

constexpr TSettingId kScale{TSFXCtl::FrameSlider_SuminagashiLUTScale};
constexpr TColor32 kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u, kCyan = 0xFF00FFFFu;

class PaletteEditor : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        QtApp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = TempHome() / "palette-editor" / info->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir / "Config");
        Make();
    }
    void TearDown() override {
        Frame.reset();
        Bound.reset();
        GLTest::TearDown();
    }
    // The frame over the preset file, as the effects panel starts it.
    void Make() {
        Bound = std::make_unique<TBoundProfileManager>(
            MakeBoundProfileManager(Model, *FindPresetKind("Palette")));
        Bound->Manager->Init("Palette", Dir / "Config", "", "", true); // no factory file: an empty set
        Frame = std::make_unique<TFrGradientEditSet>(Model);
        Frame->SetPresets(*Bound->Manager);
        Frame->TargetTexture = &Lut;
        Frame->SetOnPaletteEdited([this] { ++Edited; });
        Frame->resize(280, 320);
        Frame->Init(1.0f);
    }
    // Quits and starts again: the frame finalised, the manager gone (its state written), both anew.
    void Restart() {
        Frame->Finalize();
        Frame.reset();
        Bound.reset();
        Make();
    }
    TProfileManager& M() { return *Bound->Manager; }
    TGradientRamp& G() { return Frame->Gradient(); }
    // A preset holding a two-node palette at a scale.
    void AddPreset(const std::string& name, TColor32 from, TColor32 to, float scale = 1.0f) {
        Model.SetFloat(kScale, scale);
        G().SetGradient({from, to}, {0.0f, 1.0f});
        ASSERT_TRUE(M().AddDefaultProfile(name)) << name;
    }
    void Select(const std::string& name) {
        const int i = M().FindProfile(name);
        ASSERT_GE(i, 0) << name;
        M().SetCurrentProfile(i, false);
    }
    static glm::vec4 Rgba(TColor32 c) {
        return glm::vec4((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24) / 255.0f;
    }

    fs::path Dir;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    TSettingsModel Model;
    TGLTexture Lut;
    std::unique_ptr<TBoundProfileManager> Bound;
    std::unique_ptr<TFrGradientEditSet> Frame;
    int Edited = 0;
};

TEST_F(PaletteEditor, FirstPressOnTheSquareMakesCustomWithFourNodesThenColoursTheFirst) {
    ASSERT_EQ(M().ProfileCount(), 0);
    ASSERT_FALSE(G().HasSelection());
    TSLColorPicker* square = Frame->SLColorPicker;
    const QPoint corner(square->width() - 1, 0); // full saturation and value: red at hue 0
    Press(square, corner);
    Release(square, corner);
    ASSERT_EQ(M().ProfileCount(), 1);
    EXPECT_EQ(M().GetProfileName(0), "[Custom]");
    EXPECT_EQ(M().CurrentProfile(), 0);
    ASSERT_EQ(G().StopCount(), 4);
    EXPECT_EQ(G().SelectedIndex(), 0);
    EXPECT_EQ(G().GetColor(0), kRed);
    // The added nodes carry the ramp's own colour at their stop (black to white), opaque.
    for (int i = 2; i < 4; ++i) {
        const TColor32 c = G().GetColor(i);
        EXPECT_EQ(c >> 24, 0xFFu) << i;
        EXPECT_NEAR(double(c & 0xFF), 255.0 * G().GetStop(i), 2.0) << i;
    }
    EXPECT_TRUE(Frame->PendingUnsavedChange());
    EXPECT_EQ(Frame->ILLoadingThumbs.size(), 1u);
    const std::vector<glm::vec4> texels = ReadTexels(Lut);
    ASSERT_EQ(texels.size(), 32u);
    EXPECT_NEAR(texels[0].r, 1.0f, 1e-3f);
    EXPECT_NEAR(texels[0].g, 0.0f, 1e-3f);
    // A second press on a set that has a preset adds none.
    Press(square, QPoint(0, 0));
    Release(square, QPoint(0, 0));
    EXPECT_EQ(M().ProfileCount(), 1);
}

TEST_F(PaletteEditor, LoadingAPresetWritesTheTextureButMarksNoPendingChange) {
    AddPreset("Warm", kRed, kYellow, 3.0f);
    AddPreset("Cool", kBlue, kCyan, 7.0f);
    struct TRow {
        const char* Name;
        TColor32 First;
        float Scale;
    };
    for (const TRow& r : {TRow{"Warm", kRed, 3.0f}, TRow{"Cool", kBlue, 7.0f}, TRow{"Warm", kRed, 3.0f}}) {
        G().SetColor(0xFF808080u, 1); // the user's edit: pending, saved into the preset being left
        ASSERT_TRUE(Frame->PendingUnsavedChange());
        const int edited = Edited;
        Select(r.Name);
        EXPECT_FALSE(Frame->PendingUnsavedChange()) << r.Name;
        EXPECT_GT(Edited, edited) << r.Name;
        EXPECT_EQ(G().GetColor(0), r.First) << r.Name;
        EXPECT_FLOAT_EQ(Model.Float(kScale), r.Scale) << r.Name;
        const glm::vec4 t0 = ReadTexels(Lut)[0];
        const glm::vec4 want = Rgba(r.First);
        EXPECT_NEAR(t0.r, want.r, 1e-3f) << r.Name;
        EXPECT_NEAR(t0.b, want.b, 1e-3f) << r.Name;
    }
    // The edit made before leaving "Cool" went into it.
    Select("Cool");
    EXPECT_EQ(G().GetColor(1), 0xFF808080u);
}

TEST_F(PaletteEditor, WithoutATargetAChangeStillRaisesTheEventAndIsPending) {
    Frame->TargetTexture = nullptr;
    const uint64_t writes = Lut.WriteCount();
    G().SetColor(kBlue, 0);
    EXPECT_EQ(Edited, 1);
    EXPECT_TRUE(Frame->PendingUnsavedChange());
    EXPECT_EQ(Lut.WriteCount(), writes);
}

TEST_F(PaletteEditor, ThumbnailIndices) {
    AddPreset("One", kRed, kBlue);
    AddPreset("Two", kYellow, kCyan);
    ASSERT_EQ(Frame->ILLoadingThumbs.size(), 2u);
    EXPECT_EQ(Frame->ILLoadingThumbs[0].availableSizes().value(0), QSize(64, 12));
    struct TRow {
        int Index;
        size_t Count;
        int Changed; // the image that changed (-1: none)
    };
    for (const TRow& r : {TRow{-1, 2, -1}, TRow{0, 2, 0}, TRow{5, 3, 2}}) {
        std::vector<qint64> keys;
        for (const QIcon& i : Frame->ILLoadingThumbs)
            keys.push_back(i.cacheKey());
        Frame->UpdatePresetThumbnail(r.Index);
        ASSERT_EQ(Frame->ILLoadingThumbs.size(), r.Count) << r.Index;
        for (size_t k = 0; k < keys.size(); ++k)
            EXPECT_EQ(Frame->ILLoadingThumbs[k].cacheKey() != keys[k], int(k) == r.Changed)
                << r.Index << " " << k;
    }
    EXPECT_TRUE(Prompts.Records().empty());
    // The DPI scale sizes the next thumbnails.
    Frame->SetDPIScale(2.0f);
    Frame->UpdatePresetThumbnail(0);
    EXPECT_EQ(Frame->ILLoadingThumbs[0].availableSizes().value(0), QSize(128, 24));
    // A scale that leaves no pixel: the image cannot be made, a box says so with its numbers, the
    // list stays and the frame goes on.
    Frame->SetDPIScale(0.001f);
    const qint64 kept = Frame->ILLoadingThumbs[0].cacheKey();
    Frame->UpdatePresetThumbnail(0);
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_NE(Prompts.Records()[0].Text.find("Unable to update image-list"), std::string::npos);
    EXPECT_NE(Prompts.Records()[0].Text.find("Index = 0"), std::string::npos);
    EXPECT_NE(Prompts.Records()[0].Text.find("0 x 0"), std::string::npos);
    EXPECT_EQ(Frame->ILLoadingThumbs.size(), 3u);
    EXPECT_EQ(Frame->ILLoadingThumbs[0].cacheKey(), kept);
}

TEST_F(PaletteEditor, EnabledReachesTheFiveControls) {
    const std::vector<QWidget*> controls = {Frame->ColorProfileManager, Frame->GradientEditor,
                                            Frame->HColorPicker, Frame->SLColorPicker,
                                            Frame->FrameSlider_SuminagashiLUTScale};
    for (bool on : {false, true}) {
        Frame->SetEnabled(on);
        for (QWidget* w : controls)
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
    }
    EXPECT_FALSE(Frame->PendingUnsavedChange());
}

// The ramp stretched without filtering into 32 texels: the ends exact, the hue moving one way.
TEST_F(PaletteEditor, RedToBluePaletteReadBackFromTheTexture) {
    Frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
    G().SetGradient({kRed, kBlue}, {0.0f, 1.0f});
    const std::vector<glm::vec4> t = ReadTexels(Lut);
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(Lut.MagFilter(), maNearest);
    EXPECT_NEAR(t[0].r, 1.0f, 1e-3f);
    EXPECT_NEAR(t[0].b, 0.0f, 1e-3f);
    EXPECT_NEAR(t[31].r, 0.0f, 2.0f / 255);
    EXPECT_NEAR(t[31].b, 1.0f, 2.0f / 255);
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_LE(t[i].r, t[i - 1].r) << i;
        EXPECT_GE(t[i].b, t[i - 1].b) << i;
        EXPECT_NEAR(t[i].g, 0.0f, 1e-3f) << i;
        EXPECT_NEAR(t[i].a, 1.0f, 1e-3f) << i;
    }
    EXPECT_GT(t[16].r, 0.2f);
    EXPECT_GT(t[16].b, 0.2f);
}

TEST_F(PaletteEditor, ARestartBringsBackThePalettesTheSelectionTheScalesAndAPendingEdit) {
    AddPreset("Warm", kRed, kYellow, 5.0f);
    AddPreset("Cool", kBlue, kCyan, 12.0f);
    Select("Cool");
    G().SetSelectedIndex(1);
    Frame->HColorPicker->SetHue(300); // the node's hue moves: pending at exit
    const TColor32 edited = G().GetColor(1);
    ASSERT_NE(edited, kCyan);
    ASSERT_TRUE(Frame->PendingUnsavedChange());
    Restart();
    Model.SetFloat(kScale, 1.0f); // only the preset keeps the scale
    Restart();
    EXPECT_EQ(M().ProfileCount(), 2);
    EXPECT_EQ(M().GetProfileName(), "Cool");
    EXPECT_EQ(G().GetColor(1), edited);
    EXPECT_FLOAT_EQ(Model.Float(kScale), 12.0f);
    EXPECT_FALSE(Frame->PendingUnsavedChange());
    EXPECT_EQ(Frame->ILLoadingThumbs.size(), 2u);
    Select("Warm");
    EXPECT_EQ(G().GetColor(1), kYellow);
    EXPECT_FLOAT_EQ(Model.Float(kScale), 5.0f);
}

// A damaged "Palette.cfg": the gradient is kept where its keys cannot back it up, a stop that is no
// number reads 0, a scale outside its range is clamped.
TEST_F(PaletteEditor, DamagedPresetValues) {
    AddPreset("Damaged", kRed, kBlue, 4.0f);
    AddPreset("Other", kYellow, kCyan, 2.0f);
    const uint16_t key = FindPresetKind("Palette")->ScrambleKey;
    struct TRow {
        const char* Key;
        const char* Text;
        bool Loads;  // the gradient is the damaged preset's
        float Stop1; // of a loaded gradient
        float Scale;
    };
    const TRow rows[] = {
        {"GradientEditor_Color_NodeCount", nullptr, false, 0, 4.0f}, // missing
        {"GradientEditor_Color_NodeCount", "0", false, 0, 4.0f},
        {"GradientEditor_Color_NodeCount", "70000", false, 0, 4.0f},
        {"GradientEditor_Color_Color1", "blue", false, 0, 4.0f},
        {"GradientEditor_Color_Color1", "255", true, 1.0f, 4.0f},
        {"GradientEditor_Color_Stop1", "far", true, 0.0f, 4.0f},
        {"FrameSlider_SuminagashiLUTScale.Value", "80", true, 1.0f, 50.0f},
        {"FrameSlider_SuminagashiLUTScale.Value", "-3", true, 1.0f, 1.0f},
    };
    for (const TRow& r : rows) {
        Select("Other");
        TIniFile ini(M().INIFilenameWithFullPath());
        ASSERT_TRUE(ini.Reload());
        const std::string section = "Profile " + std::to_string(M().FindProfile("Damaged"));
        // A fresh copy of the preset (leaving it kept the gradient shown then), then the damaged value.
        ini.WriteString(section, ScrambleText("GradientEditor_Color_NodeCount", key), "2");
        ini.WriteString(section, ScrambleText("GradientEditor_Color_Color0", key), "$FFFF0000");
        ini.WriteString(section, ScrambleText("GradientEditor_Color_Stop0", key), "0.000");
        ini.WriteString(section, ScrambleText("GradientEditor_Color_Color1", key), "$FF0000FF");
        ini.WriteString(section, ScrambleText("GradientEditor_Color_Stop1", key), "1.000");
        ini.WriteString(section, ScrambleText("FrameSlider_SuminagashiLUTScale.Value", key), "4");
        if (r.Text)
            ini.WriteString(section, ScrambleText(r.Key, key), r.Text);
        else
            ini.DeleteKey(section, ScrambleText(r.Key, key));
        ASSERT_TRUE(ini.UpdateFile());
        M().ReloadFromDisk(false);
        Select("Damaged");
        if (r.Loads) {
            EXPECT_EQ(G().GetColor(0), kRed) << r.Key << "=" << (r.Text ? r.Text : "(none)");
            EXPECT_FLOAT_EQ(G().GetStop(1), r.Stop1) << r.Key << "=" << (r.Text ? r.Text : "(none)");
        } else {
            EXPECT_EQ(G().GetColor(0), kYellow) << r.Key << "=" << (r.Text ? r.Text : "(none)"); // kept
        }
        EXPECT_FLOAT_EQ(Model.Float(kScale), r.Scale) << r.Key << "=" << (r.Text ? r.Text : "(none)");
    }
}

TEST_F(PaletteEditor, EveryPartIsNamedForAScreenReader) {
    struct TRow {
        QWidget* Widget;
        QAccessible::Role Role;
    };
    for (const TRow& r :
         {TRow{Frame->ColorProfileManager, QAccessible::NoRole},
          TRow{Frame->GradientEditor, QAccessible::Graphic}, TRow{Frame->HColorPicker, QAccessible::Slider},
          TRow{Frame->SLColorPicker, QAccessible::ColorChooser},
          TRow{Frame->FrameSlider_SuminagashiLUTScale, QAccessible::NoRole}}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r.Widget);
        ASSERT_NE(a, nullptr) << r.Widget->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << r.Widget->objectName().toStdString();
        if (r.Role != QAccessible::NoRole) {
            EXPECT_EQ(a->role(), r.Role) << r.Widget->objectName().toStdString();
        }
    }
    // The hue slider's value is the hue; the square's the colour.
    Frame->HColorPicker->SetHue(120);
    QAccessibleInterface* hue = QAccessible::queryAccessibleInterface(Frame->HColorPicker);
    ASSERT_NE(hue->valueInterface(), nullptr);
    EXPECT_EQ(hue->valueInterface()->currentValue().toInt(), 120);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Frame->SLColorPicker)
                    ->text(QAccessible::Value)
                    .startsWith("#"));
}

} // namespace
