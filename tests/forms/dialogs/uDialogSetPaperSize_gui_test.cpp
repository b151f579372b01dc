// The paper size dialog: its size and margin rules as case tables (no window), then the dialog
// itself driven by keys, lists and buttons with a scripted prompter answering its warnings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "uDialogSetPaperSize.h"
#include "uErrors.h"
#include "uFrSpinButton.h"
#include "uPaperDimensions.h"
#include "uPaperShape.h"
#include "uPrompter.h"

namespace lw {
namespace {

// ---- the rules ----------------------------------------------------------------------------------

TEST(PaperSizeRules, LargestSideFollowsTheUserLevelAndWhatTheGPUHolds) {
    struct TCase {
        int Level, DryMask, MaxTexture, Units;
    } cases[] = {
        {0, 4, 16384, 24}, {1, 4, 16384, 40}, {2, 4, 16384, 64}, {3, 4, 16384, 64}, {-1, 4, 16384, 24},
        // 8192 / 4 = 2048 pixels = 32 units; a dry-mask ratio of 1 still counts twice (the flow mask).
        {3, 4, 8192, 32}, {3, 1, 8192, 64}, {0, 4, 4096, 16},
        // Never below the smallest side.
        {3, 4, 256, 4},
    };
    // The result is the smaller of the level's limit and the GPU's, then raised to at least 4.
    // With a 4096 texture and ratio 4, 1024 pixels make 16 units, which beats level 0's 24. With a
    // 256 texture, 64 pixels make 1 unit, which is lifted to 4. Level -1 counts as level 0.
    for (const TCase& c : cases)
        EXPECT_EQ(PaperSizeMaxUnits(c.Level, c.DryMask, c.MaxTexture), c.Units)
            << c.Level << " " << c.DryMask << " " << c.MaxTexture;
}

TEST(PaperSizeRules, ReadingAListClampsAndExplainsOnlyACorrection) {
    TPaperSizeRules r;
    r.Init(1024, 768, false, 24);
    struct TCase {
        const char* Text;
        int Value;
        const char* Warning;
    } cases[] = {
        {"16", 16, ""},   {" 20 ", 20, ""}, {"30", 24, "Maximum dimension is 24 units."},
        {"2", 4, "Minimum dimension is 4 units."}, {"-5", 4, "Minimum dimension is 4 units."},
        {"abc", -1, ""},  {"", -1, ""},     {"12x", -1, ""}, {"99999999999", -1, ""},
    };
    // A value of -1 means the text is no usable number, and it comes without a warning. "-5" does
    // parse, so it is clamped to 4 and explained, whereas "99999999999" does not fit an int and
    // counts as unreadable instead of being clamped to 24.
    for (const TCase& c : cases) {
        const auto read = r.ReadUnits(c.Text);
        EXPECT_EQ(read.Value, c.Value) << c.Text;
        EXPECT_EQ(read.Warning, c.Warning) << c.Text;
    }
}

// Margins in pixels (Left, Top, Right, Bottom) after a sequence of edits on a paper.
TEST(PaperSizeRules, ResultAlwaysLandsOnWholeUnitsAndSwapsTopAndBottom) {
    struct TCase {
        const char* Name;
        int OldW, OldH;
        bool Raw;
        int Width, Height; // new size in the current unit (0: unchanged)
        int Top;           // the dialog's top margin set afterwards (0: none)
        TMargin4i Out;
    } cases[] = {
        // 1000 / 64 = 15 units: unchanged becomes 960 wide, trimmed evenly.
        {"1000x768 unchanged", 1000, 768, false, 0, 0, 0, {-20, 0, -20, 0}},
        {"1000x768 to 16x12", 1000, 768, false, 16, 12, 0, {-20, 0, 44, 0}},
        {"grown by 3 units", 1024, 768, false, 19, 0, 0, {64, 0, 128, 0}},
        {"shrunk by 3 units", 1024, 768, false, 13, 0, 0, {-64, 0, -128, 0}},
        // The dialog's top margin is the paper's Bottom field.
        {"top margin 2 units", 1024, 768, false, 0, 0, 2, {0, 0, 0, 128}},
        {"pixel mode as typed", 1000, 768, true, 1101, 0, 0, {50, 0, 51, 0}},
    };
    // An uneven change gives its extra unit to the right: 3 units split into 1 and 2, so 64 and
    // 128 pixels. For 1000 to 16 units, the trim of -20 on both sides leads to 960, then the one
    // added unit goes right: -20 + 64 = 44, and 1000 - 20 + 44 = 1024.
    for (const TCase& c : cases) {
        TPaperSizeRules r;
        r.Init(c.OldW, c.OldH, c.Raw, 24);
        // A zero skips the call, so that side keeps the margins Init worked out.
        if (c.Width) r.SplitWidth(c.Width);
        if (c.Height) r.SplitHeight(c.Height);
        if (c.Top) {
            EXPECT_TRUE(r.SetTop(c.Top)) << c.Name;
        }
        EXPECT_EQ(r.OutDeltaInRawUnit(), c.Out) << c.Name;
        // Only unit mode promises whole units of 64 pixels; the pixel case ends at 1101 on
        // purpose.
        if (!c.Raw) {
            const TMargin4i m = r.OutDeltaInRawUnit();
            EXPECT_EQ((c.OldW + m.Left + m.Right) % 64, 0) << c.Name;
            EXPECT_EQ((c.OldH + m.Top + m.Bottom) % 64, 0) << c.Name;
        }
    }
}

TEST(PaperSizeRules, MarginsThatLeaveTheLimitsAreRefusedAndPixelSizesClamp) {
    TPaperSizeRules r;
    r.Init(1024, 768, false, 24); // 16 x 12 units
    EXPECT_FALSE(r.SetLeft(-13));  // 3 units wide
    EXPECT_TRUE(r.SetLeft(-12));   // 4: the smallest
    EXPECT_EQ(r.WidthTiles, 4);
    // The limit is tested against the width the other margin has already left: 4 + 21 = 25 units
    // is too wide, 4 + 20 = 24 just fits.
    EXPECT_FALSE(r.SetRight(21)); // 25 units
    EXPECT_TRUE(r.SetRight(20));
    EXPECT_EQ(r.WidthTiles, 24);
    // The refused calls on either side left the accepted margin as it was.
    EXPECT_EQ(r.Left, -12);
    // Pixel mode at level 0: typing 3000 gives the largest side, 1536.
    r.Init(1024, 768, true, 24);
    r.SplitWidth(3000);
    EXPECT_EQ(r.WidthNew(), 1536);
    EXPECT_EQ(r.Left + r.Right, 512);
    // The lower limit holds in pixels too: 4 units of 64 make 256.
    r.SplitWidth(10);
    EXPECT_EQ(r.WidthNew(), 256);
}

TEST(PaperSizeRules, ChangingTheUnitConvertsTheMargins) {
    TPaperSizeRules r;
    r.Init(1024, 768, false, 24);
    r.SplitWidth(19); // +1 / +2 units
    // ChangeUnit hands back the margins converted to the new unit and sets its own to zero, so the
    // size falls back to the old paper. A caller that wants to keep the new size has to apply the
    // returned margins again.
    auto saved = r.ChangeUnit(true);
    EXPECT_EQ(saved.Left, 64);
    EXPECT_EQ(saved.Right, 128);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.WidthNew(), 1024);
    r.SetLeft(130);
    saved = r.ChangeUnit(false);
    // Going back to units drops the remainder: 130 pixels are 2 units, and the 2 pixels left over
    // are lost.
    EXPECT_EQ(saved.Left, 2); // 130 div 64
}

TEST(PaperSizeRules, OutputLabelsGroupThousandsWithTheLocale) {
    // The locale is passed in, so the expected separators do not depend on the machine's settings.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const TPaperOutputTexts t = PaperOutputTexts(1024, 768, 32768, en);
    // The output is four times the paper's size on each side: 1024 x 4 = 4,096. The largest export
    // scales that to 32,768, a factor of 8.0, and at 200 DPI this gives 32768 / 200 = 163.84 and
    // 24576 / 200 = 122.88 inches, shown with one decimal.
    EXPECT_EQ(t.Pixels, "4,096 x 3,072 pixels");
    EXPECT_EQ(t.MaxExport, "32,768 x 24,576 pixels (8.0x)");
    EXPECT_EQ(t.MaxPrintSize, "163.8 x 122.9 inches (200 DPI)");
    const TPaperOutputTexts de = PaperOutputTexts(1024, 768, 32768, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.Pixels, "4.096 x 3.072 pixels");
}

TEST(PaperShape, BoxKeepsTheAspectAndFitsItsParent) {
    // 16 x 12 in a tall box: the height leads.
    EXPECT_EQ(PaperShapeRect(16, 12, QSize(200, 60)), QRect(60, 0, 79, 60));
    // A wide sheet in a narrow box: the width leads, 10 pixels short of the box.
    const QRect r = PaperShapeRect(24, 4, QSize(100, 60));
    EXPECT_EQ(r.width(), 90);
    // The exact height would be 90 x 4 / 24 = 15; the rectangle is one pixel short of it, just as
    // the 79 above is one short of 60 x 16 / 12 = 80.
    EXPECT_EQ(r.height(), 14);
    // The grid: one line per unit; the frame grey.
    const QImage img = DrawPaperShape(QSize(40, 20), 4, 2, true, 0xFFDFDFDFu);
    // Four by two units on 40 x 20 pixels make cells of 10 pixels. Grid lines therefore run at x =
    // 10 and y = 10, x = 0 belongs to the frame, and (5, 5) lies inside a cell.
    EXPECT_EQ(img.pixel(0, 5), 0xFF7F7F7Fu);
    EXPECT_EQ(img.pixel(10, 5), 0xFFDFDFDFu);
    EXPECT_EQ(img.pixel(5, 10), 0xFFDFDFDFu);
    EXPECT_EQ(img.pixel(5, 5), 0xFFFFFFFFu);
    const QImage plain = DrawPaperShape(QSize(40, 20), 4, 2, false, 0xFFDFDFDFu);
    EXPECT_EQ(plain.pixel(10, 5), 0xFFFFFFFFu);
}

// ---- the dialog ---------------------------------------------------------------------------------

// A point of the sheet by fractions of its size, between the grid lines of up to 24 units.
QPoint At(const QRect& r, double fx, double fy) {
    // Truncation keeps the point inside the rectangle for fractions from 0 up to, but not
    // including, 1. On a sheet 24 units wide, 0.45 falls at 10.8 units, clear of the lines at 10
    // and 11.
    return {r.left() + int(r.width() * fx), r.top() + int(r.height() * fy)};
}

// Opens real dialogs with a scripted prompter in place of the message boxes. The host hooks are
// global, so both SetUp and TearDown empty them; otherwise a lambda that captured one test's
// locals could still be called in the next test.
class PaperSizeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        DialogSetPaperSizeHost = {};
    }
    void TearDown() override {
        Dialog.reset();
        DialogSetPaperSizeHost = {};
    }
    // Each call replaces the dialog held by the fixture, so a reference returned by an earlier
    // Open must not be used afterwards. Hooks that a test needs have to be set before this call.
    TDialogSetPaperSize& Open(int w, int h, int level = 0, bool newPaper = false, bool raw = false,
                              bool content = false) {
        Dialog = std::make_unique<TDialogSetPaperSize>();
        TPaintSimDimensons d;
        d.Assign(w, h, 1, 4, 4, 4.0f);
        Dialog->Init(d, newPaper, level, content, raw, true, 32768);
        Dialog->show();
        // The dialog finishes its work after showing from the event loop. Waiting for
        // AfterShowDone lets the tests see the final state, and the limit of 50 rounds keeps a
        // dialog that never finishes from hanging the run.
        for (int i = 0; i < 50 && !Dialog->AfterShowDone(); ++i)
            QCoreApplication::processEvents();
        return *Dialog;
    }
    // Sends real key events, so the dialog reacts as it does to a user. Combo boxes and spin edits
    // are not line edits themselves, hence the search for the one inside them. Selecting
    // everything first makes the typed text replace the old. A failed ASSERT leaves only this
    // helper, not the calling test.
    void Type(QWidget* w, const QString& text) {
        w->setFocus();
        QLineEdit* e = qobject_cast<QLineEdit*>(w);
        if (!e) e = w->findChild<QLineEdit*>();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> v;
        for (const TPromptRecord& r : Prompts.Records())
            if (r.MsgKind == TMsgKind::mkWarning) v.push_back(r.Text);
        return v;
    }

    // The order of these members counts: Scope refers to Prompts and so comes after it. Members
    // are destroyed in reverse, which keeps the prompter alive until Scope is gone.
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    std::unique_ptr<TDialogSetPaperSize> Dialog;
};

TEST_F(PaperSizeDialog, TypedSizesOutsideTheLimitsAreCorrectedWithAWarning) {
    TDialogSetPaperSize& d = Open(1024, 768);
    Type(d.ComboBox_Width, "30");
    EXPECT_TRUE(d.Timer_EditRelay->isActive());
    // Calls the timer's handler directly instead of waiting for the delay to run out.
    d.Timer_EditRelayTimer();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Maximum dimension is 24 units."});
    EXPECT_EQ(d.ComboBox_Width->currentText(), "24");
    // 24 units x 64 pixels.
    EXPECT_EQ(d.WidthNew(), 1536);
    Type(d.ComboBox_Width, "2");
    d.Timer_EditRelayTimer();
    EXPECT_EQ(Warnings().back(), "Minimum dimension is 4 units.");
    EXPECT_EQ(d.ComboBox_Width->currentText(), "4");
    EXPECT_EQ(d.WidthNew(), 256);
    EXPECT_EQ(Warnings().size(), 2u); // the refresh after a correction asks nothing more
}

TEST_F(PaperSizeDialog, ListsEndWithTheLevelsMaximum) {
    for (auto [level, last] : {std::pair{0, "24"}, {1, "40"}, {2, "64"}, {3, "64"}}) {
        TDialogSetPaperSize& d = Open(1024, 768, level);
        QStringList items;
        for (int i = 0; i < d.ComboBox_Height->count(); ++i)
            items << d.ComboBox_Height->itemText(i);
        QStringList want{"4", "8", "12", "16", "20", "24"};
        // At level 0 the maximum is already the last regular entry, so it must not appear twice.
        if (QString(last) != "24") want << last;
        EXPECT_EQ(items, want) << level;
    }
}

TEST_F(PaperSizeDialog, LettersDisableOKUntilANumberIsBack) {
    TDialogSetPaperSize& d = Open(1024, 768);
    Type(d.ComboBox_Height, "ab");
    d.Timer_EditRelayTimer();
    EXPECT_FALSE(d.OKBtn->isEnabled());
    // Unreadable text gives no value and no message; the disabled OK button is the only sign.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(d.HeightNew(), 768); // nothing taken from the letters
    Type(d.ComboBox_Height, "8");
    d.Timer_EditRelayTimer();
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_EQ(d.HeightNew(), 512);
}

TEST_F(PaperSizeDialog, UpButtonsGrowOneUnitAtATimeTheExtraGoingRight) {
    TDialogSetPaperSize& d = Open(1024, 768);
    for (int i = 0; i < 3; ++i)
        d.FrSpinButtons_Width->ButtonUp()->click();
    EXPECT_EQ(d.ComboBox_Width->currentText(), "19");
    EXPECT_EQ(d.Edit_Delta_Left->value(), 1);
    EXPECT_EQ(d.Edit_Delta_Right->value(), 2);
    const TMargin4i m = d.OutDeltaInRawUnit();
    EXPECT_EQ(m.Left, 64);
    EXPECT_EQ(m.Right, 128);
    // Choosing from the drop-down applies at once.
    d.ComboBox_Width->setCurrentIndex(d.ComboBox_Width->findText("8"));
    // Changing the index from code does not emit activated, which Qt reserves for a choice made by
    // the user, so the test emits it.
    emit d.ComboBox_Width->activated(d.ComboBox_Width->currentIndex());
    EXPECT_EQ(d.WidthNew(), 512);
    // Going from 16 to 8 units takes 4 from each side: -4 x 64 = -256.
    EXPECT_EQ(d.OutDeltaInRawUnit().Left, -256);
}

TEST_F(PaperSizeDialog, PixelModeTakesTypedPixelsUpToTheLevelsLargestSide) {
    TDialogSetPaperSize& d = Open(1024, 768, 0, false, true);
    EXPECT_TRUE(d.FrBarSpinEdit_Width->isVisible());
    EXPECT_FALSE(d.ComboBox_Width->isVisible());
    Type(d.FrBarSpinEdit_Width, "3000");
    d.Timer_EditRelayTimer();
    EXPECT_EQ(d.WidthNew(), 1536);
    EXPECT_EQ(d.FrBarSpinEdit_Width->value(), 1536);
    // Back to units: the pixel margins (256 / 256) become 4 / 4 units.
    d.ComboBox_unit->setCurrentIndex(0);
    d.ComboBox_unitChange();
    EXPECT_EQ(d.ComboBox_Width->currentText(), "24");
    EXPECT_EQ(d.Edit_Delta_Left->value(), 4);
}

TEST_F(PaperSizeDialog, OrientationSwapsOnlyWhenItChangesSomething) {
    TDialogSetPaperSize& d = Open(768, 1024);
    EXPECT_TRUE(d.Button_Portrait->isChecked());
    d.Button_Landscape->click();
    EXPECT_EQ(d.ComboBox_Width->currentText(), "16");
    EXPECT_EQ(d.ComboBox_Height->currentText(), "12");
    EXPECT_TRUE(d.Button_Landscape->isChecked());
    TDialogSetPaperSize& s = Open(512, 512);
    s.Button_Portrait->click();
    EXPECT_EQ(s.WidthNew(), 512);
    EXPECT_EQ(s.HeightNew(), 512);
    // Swapping a square changes nothing, so no margins may appear, and Portrait stays the checked
    // button.
    EXPECT_TRUE(s.OutDeltaInRawUnit().IsAllZeros());
    EXPECT_TRUE(s.Button_Portrait->isChecked());
    // Pixel mode swaps the pixel sizes.
    TDialogSetPaperSize& p = Open(1000, 700, 0, false, true);
    p.Button_Portrait->click();
    // The sizes change places exactly as they are; 700 and 1000 are not rounded to multiples of
    // 64.
    EXPECT_EQ(p.WidthNew(), 700);
    EXPECT_EQ(p.HeightNew(), 1000);
}

TEST_F(PaperSizeDialog, ATypedMarginAppliesASecondAfterTheLastKeyOrOnLeaving) {
    TDialogSetPaperSize& d = Open(1024, 768);
    Type(d.Edit_Delta_Top, "2");
    EXPECT_TRUE(d.TimerDeltaEditReady->isActive());
    // The typed margin is still waiting for the timer, so the size has not moved yet.
    EXPECT_EQ(d.HeightNew(), 768);
    QTest::qWait(1200);
    // 768 + 2 x 64 = 896 pixels, which is 14 units. The wait of 1200 ms leaves some room beyond
    // the one second delay.
    EXPECT_EQ(d.HeightNew(), 896);
    EXPECT_EQ(d.ComboBox_Height->currentText(), "14");
    const TMargin4i m = d.OutDeltaInRawUnit();
    EXPECT_EQ(m.Bottom, 128);
    EXPECT_EQ(m.Top, 0);
    // Leaving the edit applies at once.
    Type(d.Edit_Delta_Left, "-3");
    emit d.Edit_Delta_Left->editingFinished();
    // Applying on leave also has to stop the timer, or the same text would be applied a second
    // time later.
    EXPECT_FALSE(d.TimerDeltaEditReady->isActive());
    EXPECT_EQ(d.ComboBox_Width->currentText(), "13");
    // A margin taking the side past the limit is refused: the edit shows the margin that holds.
    Type(d.Edit_Delta_Left, "-20");
    emit d.Edit_Delta_Left->editingFinished();
    // Counted from the original 16 units, -20 would leave -4, far below the smallest side of 4.
    // Both the rules and the edit must return to the last accepted -3.
    EXPECT_EQ(d.Rules().Left, -3);
    EXPECT_EQ(d.Edit_Delta_Left->value(), -3);
}

TEST_F(PaperSizeDialog, EnterConfirmsWhatWasJustTyped) {
    TDialogSetPaperSize& d = Open(1024, 768);
    Type(d.ComboBox_Width, "20");
    // The relay timer's handler is not called here, so Return itself has to take over the pending
    // text. If it did not, the width would still be 1024 instead of 20 x 64 = 1280.
    QTest::keyClick(d.ComboBox_Width->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.WidthNew(), 1280);
}

TEST_F(PaperSizeDialog, NewPaperModeHidesMarginsClearAndTheOldPaper) {
    bool rendered = false;
    // The paper is opened with content below, so a request for a thumbnail would be expected; the
    // flag proves that new paper mode makes none.
    DialogSetPaperSizeHost.RenderThumbnail = [&](int, int) {
        rendered = true;
        return QImage(10, 10, QImage::Format_ARGB32);
    };
    TDialogSetPaperSize& d = Open(1024, 768, 0, true, false, true);
    for (QWidget* w : {d.Panel_Delta_Top, d.Panel_Delta_Bottom, d.Panel_Delta_Left, d.Panel_Delta_Right,
                       static_cast<QWidget*>(d.SpdBtn_Clear)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(rendered);
    // The preview is the bare new sheet: no translucent old rectangle.
    const QImage shot = d.PaintBox32->grab().toImage();
    const QRect sheet = d.PaintBox32->SheetRect();
    EXPECT_EQ(shot.pixelColor(At(sheet, 0.45, 0.45)).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PaperSizeDialog, AResizePreviewShowsTheOldPaintingAndAFailedRenderIsNotified) {
    QImage painting(300, 225, QImage::Format_ARGB32);
    painting.fill(QColor(20, 60, 200));
    DialogSetPaperSizeHost.RenderThumbnail = [&](int w, int h) {
        // The requested size keeps the paper's aspect: 375 x 768 / 1024 = 281.25, cut to 281.
        EXPECT_EQ(w, 375);
        EXPECT_EQ(h, 281);
        return painting;
    };
    TDialogSetPaperSize& d = Open(1024, 768, 0, false, false, true);
    ASSERT_TRUE(d.HasThumbnail());
    // With 4 units added on each side the old painting covers units 4 to 20 of 24. The sample at
    // 0.45 (unit 10.8) therefore hits the painting, and the one 3 pixels from the left edge hits
    // new paper.
    d.SetLeftDelta(4);
    d.SetRightDelta(4);
    EXPECT_EQ(d.ComboBox_Width->currentText(), "24");
    QImage shot = d.PaintBox32->grab().toImage();
    const QRect sheet = d.PaintBox32->SheetRect();
    // Centre: the painting at half strength over the sheet; near the left edge: the bare new paper.
    const QColor mid = shot.pixelColor(At(sheet, 0.45, 0.45));
    // At full strength blue exceeds red by 200 - 20 = 180. Half strength over white leaves about
    // 90, so the two bounds rule out both an opaque painting and a missing one.
    EXPECT_LT(mid.blue() - mid.red(), 200 - 20);
    EXPECT_GT(mid.blue(), mid.red() + 40);
    EXPECT_EQ(shot.pixelColor(QPoint(sheet.left() + 3, At(sheet, 0, 0.45).y())).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // "Clear Content" hides the painting (the old rectangle stays).
    d.SpdBtn_Clear->click();
    shot = d.PaintBox32->grab().toImage();
    const QColor cleared = shot.pixelColor(At(sheet, 0.45, 0.45));
    // Nearly equal red and blue mean that no colour of the painting is left, while red below 255
    // shows that the old rectangle still darkens the white sheet.
    EXPECT_LT(std::abs(cleared.blue() - cleared.red()), 8);
    EXPECT_LT(cleared.red(), 255);

    std::vector<std::string> lines, notes;
    // The hooks are replaced before the next Open because the thumbnail is rendered while the
    // dialog opens.
    DialogSetPaperSizeHost.RenderThumbnail = [](int, int) -> QImage { throw ELumiwash("no GPU today"); };
    DialogSetPaperSizeHost.ConsoleLine = [&](const std::string& l) { lines.push_back(l); };
    DialogSetPaperSizeHost.Notify = [&](const std::string& t, const std::string& m) { notes.push_back(t + "|" + m); };
    TDialogSetPaperSize& f = Open(1024, 768, 0, false, false, true);
    EXPECT_FALSE(f.HasThumbnail());
    EXPECT_EQ(lines, std::vector<std::string>{"GetArtworkThumbnail: no GPU today"});
    // One failure is reported twice, to the console and as a notification. The bar between title
    // and text is added by this test's own hook.
    EXPECT_EQ(notes, std::vector<std::string>{"Warning|Unable to render artwork thumbnail. no GPU today"});
    EXPECT_FALSE(f.Label_GeneratingPreview->isVisible());
    // A failed preview must not block the dialog: the waiting label is gone and OK can still be
    // pressed.
    EXPECT_TRUE(f.OKBtn->isEnabled());
}

TEST_F(PaperSizeDialog, OpensAtItsDesignSizeWithTheOutputLabels) {
    TDialogSetPaperSize& d = Open(1024, 768);
    EXPECT_EQ(d.windowTitle(), "Set Paper Size");
    // Only a lower bound, since the window may open larger than its minimum size.
    EXPECT_GE(d.width(), 780);
    EXPECT_GE(d.height(), 520);
    EXPECT_EQ(d.minimumSize(), QSize(780, 520));
    EXPECT_TRUE(d.OKBtn->isDefault());
    EXPECT_NE(d.Label_Pixels->text().indexOf("x"), -1);
    EXPECT_TRUE(d.Label_MaxPrintSize->text().endsWith("(200 DPI)"));
    // Esc cancels.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

} // namespace
} // namespace lw
