// The image import options dialog over a settings model: a PNG with alpha shown over the
// checkerboard (its pixels), the caption with the picture's size, the stored destination's focus and
// the background button only with the underlay interface, the buttons' answers, "Don't ask again"
// written at once (also when cancelled), the size limit written at once, an unreadable picture and
// an empty one, accessible names, and the screenshot (build/artifacts/import-options*.png).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uDialogImportOptions.h"
#include "uImageCodecs.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// 200 x 100: the left half opaque red, the right half transparent.
TPixels32 HalfRed() {
    TPixels32 p;
    p.SetSize(200, 100, 0x00000000);
    // Pixels are 0xAARRGGBB. Columns 0 to 99 become opaque red, and 100 to 199 keep the zero they
    // were filled with, which is alpha 0.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            p.At(x, y) = 0xFFFF0000;
    // Asks for the picture to be drawn with its alpha, so the empty half does not cover what lies
    // beneath it.
    p.DrawMode = dmBlend;
    return p;
}

// Every test gets its own folder with a fresh PNG, its own settings model and a prompter that
// records messages instead of showing them. What the tests share is the static RunModal hook, so
// TearDown has to clear it.
class ImportOptions : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The process id keeps test programs that run at the same time from deleting each other's
        // folder.
        Dir = fs::temp_directory_path() / ("lw_import_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Png = (Dir / "half.png").string();
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before a test reads the file.
        std::ofstream(Png, std::ios::binary) << EncodePNG(HalfRed());
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference. One left in place would be called by
        // a later test with variables that no longer exist.
        TDialogImportOptions::RunModal = nullptr;
        fs::remove_all(Dir);
    }
    fs::path Dir;
    std::string Png;
    TSettingsModel Model;
    TScriptedPrompter Prompter;
    // Must stay below Prompter. Members are destroyed in reverse order, so the scope ends while
    // the prompter it refers to still exists.
    TScopedPrompter Scoped{Prompter};
};

TEST_F(ImportOptions, FocusFollowsTheStoredDestinationAndTheUnderlayInterface) {
    // Stored 0, 1 and 2 stand for overlay, settled paint and underlay. With 2 stored and no
    // underlay interface the matching button is hidden, so none of the three is expected. Stored 1
    // is not affected by the missing underlay.
    struct Case {
        int Stored;
        bool Underlay;
        const char* Focus; // "" none of the three
    } cases[] = {{0, true, "Button_Overlay"},
                 {1, true, "Button_SettledPaint"},
                 {2, true, "Button_Underlay"},
                 {2, false, ""},
                 {1, false, "Button_SettledPaint"}};
    for (const Case& c : cases) {
        Model.SetInt(TSettingsCtl::DefaultDestination, c.Stored);
        TDialogImportOptions d(&Model);
        ASSERT_TRUE(d.Init(Png, c.Underlay));
        d.show();
        d.activateWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Button_Underlay->isHidden(), !c.Underlay);
        std::string focus;
        // Looks at the default button and not at keyboard focus, which would depend on the window
        // system activating the window. The visibility test matters for stored 2 without underlay:
        // a hidden default button must not count.
        for (QPushButton* b : {d.Button_Overlay, d.Button_SettledPaint, d.Button_Underlay})
            if (b->isDefault() && b->isVisible()) focus = b->objectName().toStdString();
        EXPECT_EQ(focus, c.Focus) << c.Stored << " " << c.Underlay;
        EXPECT_EQ(d.Caption(), "Image Import (200 x 100 px)");
        d.reject();
    }
}

TEST_F(ImportOptions, ButtonsAnswerAndTheChoiceIsKept) {
    struct Case {
        const char* Button;
        TImportDestination Destination;
    } cases[] = {{"Button_SettledPaint", idSettledPaint},
                 {"Button_Underlay", idBackground},
                 {"Button_Overlay", idOverlay}};
    // The order of the cases matters. The first two must move dest away from its initial
    // idOverlay, and the third must bring the stored setting back from idBackground.
    for (const Case& c : cases) {
        TImportDestination dest = idOverlay;
        bool expand = false;
        // The hook stands in for the modal loop: it receives the dialog that AskImportOptions
        // prepared, and what it returns counts as the dialog's result. click() runs its handlers
        // before it returns, so result() is already set on the next line.
        TDialogImportOptions::RunModal = [&](TDialogImportOptions& d) {
            // Ticked before the button is pressed, because the press ends the dialog and the
            // option has to be part of the answer.
            d.CheckBox_ExpandForSettledPaintImport->setChecked(true);
            d.findChild<QPushButton*>(c.Button)->click();
            return d.result();
        };
        ASSERT_TRUE(AskImportOptions(Model, HalfRed(), true, dest, expand));
        EXPECT_EQ(dest, c.Destination);
        EXPECT_TRUE(expand);
        EXPECT_EQ(Model.Int(TSettingsCtl::DefaultDestination), c.Destination)
            << "the next paste without asking";
        EXPECT_TRUE(Model.Bool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport));
    }
    // Esc is Cancel.
    TDialogImportOptions::RunModal = [](TDialogImportOptions& d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    };
    TImportDestination dest = idSettledPaint;
    bool expand = false;
    EXPECT_FALSE(AskImportOptions(Model, HalfRed(), true, dest, expand));
}

TEST_F(ImportOptions, DontAskAgainAndTheSizeLimitAreWrittenAtOnce) {
    // A precondition: a fresh model has the import dialog switched on. Otherwise the change to
    // false below would prove nothing.
    ASSERT_TRUE(Model.Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog));
    TDialogImportOptions::RunModal = [this](TDialogImportOptions& d) {
        EXPECT_FALSE(d.CheckBox_DontAskAgain->isChecked());
        EXPECT_EQ(d.ComboBox_DimLimit->currentIndex(), 2) << "2048";
        d.CheckBox_DontAskAgain->setChecked(true);
        // Read while the dialog is still open, so the value can only come from ticking the box.
        // The meaning is reversed: a ticked "Don't ask again" stores false for showing the dialog.
        EXPECT_FALSE(Model.Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog));
        // Moves from entry 2, which is 2048, to entry 0, which the second dialog below shows as
        // "Unlimited".
        d.ComboBox_DimLimit->setCurrentIndex(0);
        EXPECT_EQ(Model.Index(TSettingsCtl::ComboBox_Import_DimLimit), 0);
        // Cancel is chosen on purpose: the two settings must survive it although the import itself
        // is refused.
        d.ButtonCancel->click();
        return d.result();
    };
    TImportDestination dest = idOverlay;
    bool expand = false;
    EXPECT_FALSE(AskImportOptions(Model, HalfRed(), true, dest, expand));
    EXPECT_FALSE(Model.Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog)) << "cancelled, still off";
    // The dialog shows what the settings hold.
    TDialogImportOptions d(&Model);
    ASSERT_TRUE(d.Init(HalfRed(), true));
    EXPECT_TRUE(d.CheckBox_DontAskAgain->isChecked());
    EXPECT_EQ(d.ComboBox_DimLimit->currentText(), "Unlimited");
}

TEST_F(ImportOptions, UnreadablePicturesShowAnErrorAndNoDialog) {
    const std::string bad = (Dir / "bad.png").string();
    // A correct PNG signature followed by plain text where the first chunk should be, so the file
    // looks like a PNG but cannot be decoded.
    std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    TDialogImportOptions d(&Model);
    EXPECT_FALSE(d.Init(bad, true));
    EXPECT_FALSE(d.Init((Dir / "gone.png").string(), true));
    // A picture without pixels goes through the overload that takes pixels, so it gets the
    // "importing" message and not the "loading" one.
    EXPECT_FALSE(d.Init(TPixels32{}, true));
    // One message for each failed Init, in the order of the calls. ASSERT is needed because the
    // lines below index the records.
    ASSERT_EQ(Prompter.Records().size(), 3u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The file name
    // or reason that follows is left open.
    EXPECT_EQ(Prompter.Records()[0].Text.rfind("Error loading image : ", 0), 0u)
        << Prompter.Records()[0].Text;
    EXPECT_EQ(Prompter.Records()[1].Text.rfind("Error loading image : ", 0), 0u);
    EXPECT_EQ(Prompter.Records()[2].Text.rfind("Error importing image : ", 0), 0u);
    bool shown = false;
    // The comma expression records the call and returns 1, the accepted result. If the dialog did
    // run, AskImportOptions would see an acceptance and not a cancel.
    TDialogImportOptions::RunModal = [&](TDialogImportOptions&) { return shown = true, 1; };
    TImportDestination dest = idOverlay;
    bool expand = false;
    EXPECT_FALSE(AskImportOptions(Model, TPixels32{}, true, dest, expand));
    EXPECT_FALSE(shown);
}

// The view: 16-pixel squares, grey (242) where column and row parity are equal, white otherwise; the
// picture fitted and centred, its transparent half showing the squares. Screenshot and accessible
// names of the dialog over the PNG.
TEST_F(ImportOptions, CheckerboardPictureAndScreenshot) {
    // The environment variable lets the same test run in another interface language. Without it
    // the test uses English.
    const std::string lang = std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
    test::UseInterfaceLanguage(lang);
    {
        // The dialog lives in an inner block so that it is destroyed before the language is
        // switched back at the end.
        TDialogImportOptions d(&Model);
        ASSERT_TRUE(d.Init(Png, true));
        d.show();
        QCoreApplication::processEvents();
        const QImage view = d.Image32->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double dpr = view.devicePixelRatio();
        // Takes logical coordinates and reads a device pixel near the middle of the matching
        // block. On a doubled screen x = 2 becomes 2 * 2 + 1 = 5, and at normal scale 2.5 is cut
        // to 2.
        auto at = [&](int x, int y) {
            return QColor(view.pixel(int(x * dpr + dpr / 2), int(y * dpr + dpr / 2)));
        };
        // With 16-pixel squares, 2 falls in square 0 and 18 in square 1. So (2, 2) and (18, 18)
        // have equal parity and are grey, while the two mixed points are white.
        EXPECT_EQ(at(2, 2), QColor(242, 242, 242));
        EXPECT_EQ(at(18, 2), QColor(255, 255, 255));
        EXPECT_EQ(at(2, 18), QColor(255, 255, 255));
        EXPECT_EQ(at(18, 18), QColor(242, 242, 242));
        const QRect r = d.Image32->PictureRect();
        EXPECT_EQ(r.size(), QSize(200, 100)) << "a small picture is not enlarged";
        // One pixel of tolerance, because both the halved width and QRect's centre are rounded to
        // whole pixels.
        EXPECT_NEAR(r.center().x(), d.Image32->width() / 2, 1);
        EXPECT_NEAR(r.center().y(), d.Image32->height() / 2, 1);
        // Column 50 of 200 lies in the red half, and column 150, used next, in the transparent
        // one.
        EXPECT_EQ(at(r.left() + 50, r.top() + 50), QColor(255, 0, 0));
        const QPoint clear(r.left() + 150, r.top() + 50);
        const QColor under = at(clear.x(), clear.y());
        // Which square lies under that point depends on the size of the view, so either colour
        // will do. Red, or black from undrawn alpha, would fail.
        EXPECT_TRUE(under == QColor(242, 242, 242) || under == QColor(255, 255, 255))
            << under.name().toStdString();

        for (QWidget* w : d.findChildren<QWidget*>()) {
            // Only controls that can take the focus need a name, since those are the ones a screen
            // reader stops at.
            if (!w->isVisible() || !w->focusPolicy()) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        }
        const test::TPageFit fit = test::CheckPageFit(d.ClientPanel(), d.ClientPanel()->width());
        EXPECT_EQ(fit.PastTheEdge, "");
        // Follows the link to the running test program and goes up from its folder, so the picture
        // lands in the build tree whatever the working directory is.
        const fs::path art = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
        fs::create_directories(art);
        // Scale and language go into the name so that runs do not overwrite each other: German on
        // a doubled screen gives import-options-2x-de.png.
        const std::string name =
            std::string("import-options") + (dpr > 1.5 ? "-2x" : "") + (lang == "de" ? "-de" : "") + ".png";
        d.grab().save(QString::fromStdString((art / name).string()));
        d.reject();
    }
    test::UseInterfaceLanguage("en_US");
}

} // namespace
} // namespace lw
