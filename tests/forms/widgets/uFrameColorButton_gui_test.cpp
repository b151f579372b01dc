// The colour button and the shared drop-down picker: the hint, the previous colour before any pick,
// the reports of a code write, of a pick with OK (twice done) and of Esc, the ids of two buttons
// sharing a handler, the window's place inside the work area, and a settings panel's colour row
// with its picker dropped down (build/artifacts/colour-button-popup.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>

#include "QtTestApp.h"
#include "uColorPreview.h"
#include "uFormPopupColorPicker.h"
#include "uFrameColorButton.h"
#include "uHSLRingPicker.h"
#include "uSLColorPicker.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSettingsPanel.h"

namespace lw {
namespace {

struct TAppFirst {
    TAppFirst() { test::QtApp(); }
};

struct TReport {
    char Kind; // 'p' picking, 'd' done, 'c' closed
    TColor Color;
    int Id;
    bool operator==(const TReport&) const = default;
};

class ColorButton : public ::testing::Test, public TAppFirst {
protected:
    void Wire(TFrameColorButton& b) {
        b.OnColorPicking = [this](TColor c, int id) { Log.push_back({'p', c, id}); };
        b.OnColorChangeDone = [this](TColor c, int id) { Log.push_back({'d', c, id}); };
        b.OnClosePopup = [this](bool sel) { Log.push_back({'c', sel ? 1 : 0, -1}); };
    }
    // A drag on the picker's square to its top-right corner: full saturation and brightness.
    void PickOnSquare(TFormPopUpColorPicker* p) {
        TSLColorPicker* sq = p->HSLRingPicker()->SLPicker();
        const QPoint corner(sq->width() - 1, 0);
        QTest::mousePress(sq, Qt::LeftButton, {}, corner);
        QTest::mouseRelease(sq, Qt::LeftButton, {}, corner);
    }
    std::vector<TReport> Log;
};

TEST_F(ColorButton, HintPreviousColourAndACodeWrite) {
    TFrameColorButton b;
    Wire(b);
    b.SetSenderID(4);
    if (!TFormPopUpColorPicker::Shared(false)) {
        EXPECT_EQ(b.PreviousColor(), clWhite);
    }
    b.SetHint("Base Color");
    b.SetSelectedColor(0x0080FF);
    EXPECT_EQ(b.toolTip(), "Base Color RGB (255, 128, 0)");
    EXPECT_EQ(Log, (std::vector<TReport>{{'d', 0x0080FF, 4}}));
    b.SetSelectedColorSilently(0x102030);
    EXPECT_EQ(Log.size(), 1u);
    EXPECT_EQ(b.toolTip(), "Base Color RGB (48, 32, 16)");
}

TEST_F(ColorButton, OKReportsDoneTwiceEscKeepsTheColourAndIdsFollowTheButton) {
    QWidget host;
    TFrameColorButton a(&host), b(&host);
    a.move(10, 10);
    b.move(10, 60);
    host.resize(200, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 20000));
    Wire(a);
    Wire(b);
    a.SetSenderID(3);
    b.SetSenderID(5);
    a.SetSelectedColorSilently(0x00C000);
    b.SetSelectedColorSilently(0x4080C0);

    // The second button: every report carries 5.
    QTest::mouseClick(&b, Qt::LeftButton);
    TFormPopUpColorPicker* p = TFormPopUpColorPicker::Shared(false);
    ASSERT_TRUE(p);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    EXPECT_TRUE(b.FormPoppedUp());
    EXPECT_EQ(p->PreviousColor(), 0x4080C0);
    EXPECT_EQ(p->SelectedColor(), 0x4080C0) << "an untouched pick keeps the colour exactly";
    // Under the button, inside the work area.
    EXPECT_EQ(p->pos(), b.mapToGlobal(QPoint(0, b.height())));
    PickOnSquare(p);
    ASSERT_FALSE(Log.empty());
    const TColor picked = p->SelectedColor();
    EXPECT_NE(picked, 0x4080C0);
    for (const TReport& r : Log)
        EXPECT_EQ(r, (TReport{'p', r.Color, 5}));
    EXPECT_EQ(Log.back().Color, picked);
    Log.clear();
    QTest::mouseClick(p->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(Log, (std::vector<TReport>{{'d', picked, 5}, {'c', 1, -1}, {'d', picked, 5}}));
    EXPECT_EQ(b.SelectedColor(), picked);
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(b.FormPoppedUp());
    EXPECT_EQ(b.PreviousColor(), picked);

    // The first button and Esc: its colour stays, the preview goes back, the close is not accepted.
    Log.clear();
    QTest::mouseClick(&a, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    PickOnSquare(p);
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front().Id, 3);
    Log.clear();
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(Log, (std::vector<TReport>{{'p', 0x00C000, 3}, {'c', 0, -1}}));
    EXPECT_EQ(a.SelectedColor(), 0x00C000);
    EXPECT_FALSE(p->isVisible());

    // The old swatch reverts to the colour at the drop-down.
    QTest::mouseClick(&a, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    PickOnSquare(p);
    Log.clear();
    QTest::mousePress(p->OldColor(), Qt::LeftButton);
    EXPECT_EQ(p->SelectedColor(), 0x00C000);
    EXPECT_EQ(p->NewColor()->Color(), 0x00C000);
    EXPECT_EQ(Log, (std::vector<TReport>{{'p', 0x00C000, 3}}));
    p->Cancel();
}

TEST_F(ColorButton, ThePickerStaysInsideTheWorkArea) {
    TFormPopUpColorPicker* p = TFormPopUpColorPicker::Shared(true);
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    p->SetPopupPos(a.right() - 10, a.bottom() - 10, 7);
    EXPECT_EQ(p->pos(), QPoint(a.left() + a.width() - p->width(), a.top() + a.height() - p->height()));
    EXPECT_EQ(p->SenderID(), 7);
    EXPECT_EQ(p->size(), QSize(258, 170));
}

TEST_F(ColorButton, ASettingsPanelsColourRowDropsThePickerDown) {
    TSettingsModel m;
    const TSettingId row = TLayersCtl::FrColorButton_PaperBaseColor;
    QWidget w;
    auto* panel = new TSettingsPanel(m, std::vector<TSettingId>{row}, {}, &w);
    w.resize(320, 60);
    panel->resize(320, 60);
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 20000));
    auto* button = qobject_cast<TFrameColorButton*>(panel->WidgetOf(row));
    ASSERT_TRUE(button);
    m.SetColor(row, 0x3366CC);
    QTest::mouseClick(button, Qt::LeftButton);
    TFormPopUpColorPicker* p = TFormPopUpColorPicker::Shared(false);
    ASSERT_TRUE(p && QTest::qWaitForWindowExposed(p, 20000));
    PickOnSquare(p);
    const TColor picked = p->SelectedColor();
    EXPECT_EQ(m.Color(row), uint32_t(picked)) << "the row previews the pick";
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The panel and the drop-down as the screen shows them.
    const QRect area = w.frameGeometry().united(p->frameGeometry()).adjusted(-10, -10, 10, 10);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const auto dir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(QString::fromStdString((dir / "colour-button-popup.png").string())));
    QTest::keyClick(p, Qt::Key_Escape);
    EXPECT_EQ(m.Color(row), 0x3366CCu) << "Esc puts the row back";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    PickOnSquare(p);
    QTest::mouseClick(p->ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(m.Color(row), uint32_t(picked));
    EXPECT_EQ(button->SelectedColor(), picked);
}

} // namespace
} // namespace lw
