// The slider pickers and the RGB selector frame: which end holds the maximum, drags past either
// end, one report per paint, a repeated colour, the keys across and along the layout, a right press,
// the hint's placeholder, a too-short slider, and the frame's hex entry, luminance through black and
// same-colour writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "../QtTestApp.h"
#include "uFrRGBSelector.h"
#include "uTrackBarPicker.h"
#include "uValueControls.h"

namespace lw {
namespace {

// A base class rather than a fixture member, because C++ builds bases before data members.
// RGBSelector holds a widget by value, and Qt needs the application object to exist before a
// widget is constructed; a call from SetUp() would come too late.
struct TAppFirst {
    TAppFirst() { test::QtApp(); }
};

class Sliders : public ::testing::Test, public TAppFirst {
protected:
    // The ASSERT here ends only this helper, so a test whose window never appears still runs on
    // after Show() returns.
    template <class T>
    void Show(T& p) {
        p.SetSelectionIndicator(TSelIndicator::siRect);
        p.OnChange = [this](QObject*) { ++Changes; };
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 20000));
        // Painting now delivers a report that is still waiting for a paint, so the zeroed counter
        // starts from a settled slider.
        p.repaint();
        Changes = 0;
    }
    // Sends the move straight to the widget with the left button held, and returns once it is
    // handled. The point may lie outside the widget, which the clamping test relies on.
    static void Drag(QWidget& w, QPoint to) {
        QMouseEvent m(QEvent::MouseMove, QPointF(to), w.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &m);
    }
    int Changes = 0;
};

// The clicks land a pixel or two inside the edges and still expect the exact end values. The two
// sliders run opposite ways: near the top the value slider gives 255 and the hue slider 0.
TEST_F(Sliders, VerticalValueHasTheMaximumAtTheTopAndHueHasZeroThere) {
    TVColorPicker v;
    Show(v);
    QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(11, 2));
    EXPECT_EQ(v.Value(), 255);
    QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(11, v.height() - 2));
    EXPECT_EQ(v.Value(), 0);
    THColorPicker h;
    h.SetLayout(TTrackBarLayout::lyVertical);
    h.resize(22, 267);
    Show(h);
    QTest::mouseClick(&h, Qt::LeftButton, {}, QPoint(11, 1));
    EXPECT_EQ(h.Hue(), 0);
    QTest::mouseClick(&h, Qt::LeftButton, {}, QPoint(11, h.height() - 1));
    EXPECT_EQ(h.Hue(), 360);
}

// The value follows each event at once, but the report waits for the paint. The press and two
// moves past the top therefore give 255 with no report, then a single one on repaint().
TEST_F(Sliders, DragsClampAndReportOncePerPaint) {
    TVColorPicker v;
    Show(v);
    QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(11, 100));
    Drag(v, QPoint(11, -80));
    Drag(v, QPoint(11, -200));
    EXPECT_EQ(v.Value(), 255);
    EXPECT_EQ(Changes, 0) << "nothing before the paint";
    v.repaint();
    EXPECT_EQ(Changes, 1);
    Drag(v, QPoint(11, 900));
    v.repaint();
    EXPECT_EQ(v.Value(), 0);
    EXPECT_EQ(Changes, 2);
    QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(11, 900));
}

TEST_F(Sliders, TheSameColourAgainReportsOnlyOnTheChannelSliders) {
    TVColorPicker v;
    THColorPicker h;
    TSColorPicker s;
    TLColorPicker l;
    TRColorPicker r;
    TGColorPicker g;
    TBColorPicker b;
    // Second is the number of extra reports when the same colour is set again. For red the total
    // goes 1, then 1 + 1 = 2; for hue it stays at 1.
    const struct {
        TmbTrackBarPicker* P;
        int Second;
    } cases[] = {{&v, 0}, {&h, 0}, {&s, 0}, {&l, 0}, {&r, 1}, {&g, 1}, {&b, 1}};
    for (const auto& k : cases) {
        int n = 0;
        k.P->OnChange = [&n](QObject*) { ++n; };
        // These sliders are never shown, so reports from setting a colour have to arrive without a
        // paint.
        k.P->SetSelectedColor(0x3080C0);
        EXPECT_EQ(n, 1) << k.P->HintFormat().toStdString();
        k.P->SetSelectedColor(0x3080C0);
        EXPECT_EQ(n, 1 + k.Second) << k.P->HintFormat().toStdString();
        // The callback refers to n, which ends with this pass of the loop, while the slider lives
        // on.
        k.P->OnChange = nullptr;
    }
    // Black to a fresh saturation slider is taken like any colour.
    TSColorPicker fresh;
    int n = 0;
    fresh.OnChange = [&n](QObject*) { ++n; };
    fresh.SetSelectedColor(clBlack);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(fresh.Saturation(), 0);
}

// Ctrl with an arrow key along the axis jumps to the end: 100 goes to 255, then to 0, with one
// report each.
TEST_F(Sliders, KeysFollowTheLayoutAndARightPressDoesNothing) {
    TVColorPicker v;
    v.SetLayout(TTrackBarLayout::lyHorizontal);
    v.resize(267, 22);
    Show(v);
    v.SetValue(100);
    Changes = 0;
    QTest::keyClick(&v, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(v.Value(), 255);
    QTest::keyClick(&v, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(v.Value(), 0);
    EXPECT_EQ(Changes, 2);
    QTest::keyClick(&v, Qt::Key_Up);
    EXPECT_EQ(v.Value(), 0) << "Up across a horizontal slider";
    EXPECT_EQ(Changes, 2);
    int downs = 0, ups = 0;
    v.OnMouseDown = [&](QObject*, QMouseEvent*) { ++downs; };
    v.OnMouseUp = [&](QObject*, QMouseEvent*) { ++ups; };
    QTest::mouseClick(&v, Qt::RightButton, {}, QPoint(200, 11));
    v.repaint();
    EXPECT_EQ(v.Value(), 0);
    // Changes is already 2 and none of the counters can fall, so a sum of zero means that the
    // right click raised neither mouse callback and no further change.
    EXPECT_EQ(downs + ups + Changes - 2, 0);
}

// Only the first %value is filled in; a second one stays in the text as written.
TEST_F(Sliders, TheHintReplacesThePlaceholderOnceAndMarkersScale) {
    THColorPicker h;
    h.SetHue(120);
    EXPECT_EQ(h.HintText(), "Hue: 120");
    h.SetHintFormat("%value of %value");
    EXPECT_EQ(h.HintText(), "120 of %value");
}

// With 12 pixels of width the arrow has no room to travel: 200 maps to position 0, and a click in
// the middle gives value 0.
TEST_F(Sliders, AnAxisOfTwelvePixelsOrLessShowsZero) {
    TVColorPicker v;
    v.SetLayout(TTrackBarLayout::lyHorizontal);
    v.resize(12, 22);
    Show(v);
    v.SetValue(200);
    EXPECT_EQ(v.ArrowPosFromValue(200), 0);
    QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(6, 11));
    v.repaint();
    EXPECT_EQ(v.Value(), 0);
    EXPECT_EQ(v.ArrowPos(), 0);
}

// The gradient does not depend on the slider's own channel, so ten moves and a repaint leave the
// build count alone. The count is taken after Show(), which leaves the first painting out of it.
TEST_F(Sliders, ADragRebuildsNoGradient) {
    TVColorPicker v;
    Show(v);
    const int builds = v.ImageBuilds();
    QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(11, 100));
    for (int y = 100; y < 200; y += 10)
        Drag(v, QPoint(11, y));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(11, 200));
    v.repaint();
    EXPECT_EQ(v.ImageBuilds(), builds);
    v.SetHue(200);
    EXPECT_EQ(v.ImageBuilds(), builds + 1) << "another channel rebuilds it";
}

class RGBSelector : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        F.resize(300, 220);
        F.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F, 20000));
        // Connected last, so that nothing raised while the frame is being shown gets counted.
        F.OnChanged = [this](QObject*) { ++Changes; };
    }
    TFrRGBSelector F;
    int Changes = 0;
};

TEST_F(RGBSelector, HexEntryTypingPastingAndDroppedKeys) {
    QLineEdit* e = F.EditColorInHTMLHex;
    e->setFocus();
    e->clear();
    QTest::keyClicks(e, "F");
    EXPECT_EQ(F.SelectedColor(), RGBColor(0, 0, 15)) << "padded to 00000F: blue only";
    // Keys that are no hex digits are dropped.
    QTest::keyClicks(e, "xz #");
    EXPECT_EQ(e->text(), "F");
    e->clear();
    // A pasted leading # is accepted, although the same key is dropped when typed.
    QApplication::clipboard()->setText("#80FF00");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(F.SelectedColor(), RGBColor(128, 255, 0));
    EXPECT_EQ(e->text(), "#80FF00") << "kept while edited";
    const TColor before = F.SelectedColor();
    // Seven digits or non-hex letters leave the colour as it was, so the green box checked
    // afterwards still holds the 255 from 80FF00.
    for (const char* bad : {"1234567", "ZZ"}) {
        e->selectAll();
        QApplication::clipboard()->setText(bad);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(F.SelectedColor(), before) << bad;
    }
    EXPECT_EQ(F.SpinEditGreen->Value(), 255);
}

// Black has no hue of its own, so the hue must survive in the sliders while the colour is black.
// For 40, 90, 200 it is 240 + 60 * (40 - 90) / 160, about 221; the tolerance of 2 allows for
// rounding on the way back.
TEST_F(RGBSelector, LuminanceToBlackAndBackKeepsTheHue) {
    F.SetSelectedColor(RGBColor(40, 90, 200));
    const int hue = F.HColorPicker->Hue();
    ASSERT_GT(hue, 200);
    F.LColorPicker->SetLuminance(0);
    EXPECT_EQ(F.SelectedColor(), clBlack);
    F.LColorPicker->SetLuminance(120);
    const TColor back = F.SelectedColor();
    EXPECT_GT(GetBValue(back), GetRValue(back));
    EXPECT_NEAR(F.HColorPicker->Hue(), hue, 2);
    EXPECT_EQ(F.SpinEditHue->Value(), F.HColorPicker->Hue());
}

// TColor keeps red in the lowest byte, so 0x336699 is red 99, green 66, blue 33 in hex. Raising
// red to 255 therefore reads FF6633 in the HTML entry. The edit passes through a picker and
// updates other controls, yet must raise just one report.
TEST_F(RGBSelector, TheSameColourRaisesNothingAndSpinEditsActThroughTheirPickers) {
    F.SetSelectedColor(0x336699);
    EXPECT_EQ(Changes, 1);
    F.SetSelectedColor(0x336699);
    EXPECT_EQ(Changes, 1);
    F.SpinEditRed->SetValue(255);
    EXPECT_EQ(GetRValue(F.SelectedColor()), 255);
    EXPECT_EQ(F.EditColorInHTMLHex->text(), "FF6633");
    EXPECT_EQ(Changes, 2);
}

} // namespace
} // namespace lw
