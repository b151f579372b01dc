// The hue ring, the saturation square and the ring picker that joins them: hues of presses around
// the ring, the ring's offset in a wide control, presses that miss, colour writes and their events,
// drags past the square's edges, the disabled and RYB looks, the pointer test of the colour panel,
// the marker scale, and which changes rebuild the images.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QTest>

#include "../QtTestApp.h"
#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uHSLRingPicker.h"
#include "uSLColorPicker.h"
#include "uSelPropUtils.h"

namespace lw {
namespace {

struct TAppFirst {
    TAppFirst() { test::QtApp(); }
};

class RingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Picker, 20000));
        Ring()->repaint(); // the hit test's radii are set at a paint
        Picker.OnChange = [this](QObject*) { ++Changes; };
        Picker.OnMouseDown = [this](QObject*, QMouseEvent*) { ++Downs; };
    }
    THRingPicker* Ring() { return Picker.RingPicker(); }
    TSLColorPicker* Square() { return Picker.SLPicker(); }
    TAppFirst App;
    THSLRingPicker Picker;
    int Changes = 0, Downs = 0;
};

TEST_F(RingTest, PressesAroundTheCentreGiveTheHuesOfTheirDirection) {
    EXPECT_EQ(Square()->geometry(), QRect(63, 63, 120, 120));
    const int c = 122, d = 107; // the centre of a 245-pixel ring, a radius between 92 and 122
    EXPECT_EQ(Ring()->RingRadius(), 122);
    EXPECT_EQ(Ring()->RingInnerRadius(), 92);
    const struct {
        QPoint At;
        int Hue;
    } cases[] = {{{c + d, c}, 360}, {{c, c - d}, 90}, {{c - d, c}, 180}, {{c, c + d}, 270}};
    for (const auto& k : cases) {
        QTest::mouseClick(Ring(), Qt::LeftButton, {}, k.At);
        EXPECT_EQ(Ring()->Hue(), k.Hue) << k.At.x() << "," << k.At.y();
        Ring()->repaint();
        EXPECT_EQ(Picker.HValue(), k.Hue) << "reported at the paint after the press";
        EXPECT_EQ(Square()->Hue(), k.Hue);
    }
    // Left on the keyboard turns the line counter-clockwise.
    Ring()->setFocus();
    QTest::keyClick(Ring(), Qt::Key_Left);
    EXPECT_EQ(Ring()->Hue(), 271);
    QTest::keyClick(Ring(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Ring()->Hue(), 261);
}

TEST_F(RingTest, AHueChangeOnTheRingReportsTwiceAtTheNextPaint) {
    Picker.SetSelectedColor(clRed);
    Changes = 0;
    QTest::mousePress(Ring(), Qt::LeftButton, {}, QPoint(122, 122 - 107));
    EXPECT_EQ(Changes, 0) << "nothing before the paint";
    EXPECT_EQ(Downs, 1);
    Ring()->repaint();
    EXPECT_EQ(Changes, 2) << "first through the square, then from the ring";
    const THSV hsv = RGBToHSV(Picker.SelectedColor());
    EXPECT_EQ(hsv.H, 90);
    QTest::mouseRelease(Ring(), Qt::LeftButton, {}, QPoint(122, 122 - 107));
}

TEST_F(RingTest, PressesOffTheRingAndOffTheSquareDoNothing) {
    const TColor before = Picker.SelectedColor();
    // Inside the inner circle, above the square; then in the corner outside the ring.
    for (QPoint p : {QPoint(122, 60), QPoint(3, 3)}) {
        QTest::mouseClick(Ring(), Qt::LeftButton, {}, p);
        Ring()->repaint();
    }
    EXPECT_EQ(Downs, 0);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Picker.SelectedColor(), before);
    // A right press on the ring changes nothing either.
    QTest::mouseClick(Ring(), Qt::RightButton, {}, QPoint(229, 122));
    Ring()->repaint();
    EXPECT_EQ(Changes, 0);
}

TEST_F(RingTest, AWideControlCentresTheRingForHitTestAndHint) {
    Picker.resize(236, 219);
    QApplication::processEvents();
    Ring()->repaint();
    EXPECT_EQ(Ring()->BaseLeft(), 8);
    EXPECT_EQ(Ring()->RingImage().width(), 219);
    const int r = 109;
    // Right of the centre is red, with the offset; without it the point is a cyan-ish ring colour.
    EXPECT_EQ(RGBToHSV(Ring()->GetColorAtPoint(8 + r + 100, r)).H, 0);
    EXPECT_EQ(Ring()->GetColorAtPoint(2, 2), clNone);
    QTest::mouseClick(Ring(), Qt::LeftButton, {}, QPoint(8 + r, r - 100));
    EXPECT_EQ(Ring()->Hue(), 90);
    EXPECT_EQ(Downs, 1);
    // A point left of the ring's image lies off the ring.
    QTest::mouseClick(Ring(), Qt::LeftButton, {}, QPoint(7, r));
    EXPECT_EQ(Downs, 1);
}

TEST_F(RingTest, WritingAColourRaisesOneChangeAndTheSameColourNone) {
    Picker.SetSelectedColor(clLime);
    EXPECT_EQ(Ring()->Hue(), 120);
    Changes = 0;
    Picker.SetSelectedColor(clRed);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Square()->Hue(), 0);
    EXPECT_EQ(Square()->Saturation(), 255);
    EXPECT_EQ(Square()->Luminance(), 255);
    EXPECT_EQ(Ring()->Hue(), 0);
    EXPECT_EQ(Picker.SelectedColor(), clRed);
    EXPECT_EQ(Picker.RValue(), 255);
    Picker.SetSelectedColor(clRed);
    EXPECT_EQ(Changes, 1);
}

TEST_F(RingTest, DragsOnTheSquareClampAtItsEdgesAndRebuildNoImage) {
    Picker.SetSelectedColor(0x4080C0);
    const int ring = Ring()->ImageBuilds(), square = Square()->ImageBuilds();
    Changes = 0;
    QTest::mousePress(Square(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(Changes, 1) << "the square reports at once";
    QMouseEvent move(QEvent::MouseMove, QPointF(400, -50), Square()->mapToGlobal(QPointF(400, -50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Square(), &move);
    EXPECT_EQ(Square()->Saturation(), 255);
    EXPECT_EQ(Square()->Luminance(), 255);
    QMouseEvent move2(QEvent::MouseMove, QPointF(-30, 500), Square()->mapToGlobal(QPointF(-30, 500)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Square(), &move2);
    EXPECT_EQ(Square()->Saturation(), 0);
    EXPECT_EQ(Square()->Luminance(), 0);
    QTest::mouseRelease(Square(), Qt::LeftButton, {}, QPoint(119, 0));
    EXPECT_EQ(Picker.SelectedColor(), HSVtoColor(Square()->Hue(), 255, 255));
    EXPECT_EQ(Ring()->ImageBuilds(), ring);
    EXPECT_EQ(Square()->ImageBuilds(), square);
}

TEST_F(RingTest, ADisabledSquareShowsTheGreyRampWithoutAMarker) {
    Picker.SetSelectedColor(0x2060E0);
    auto plain = [&] {
        QImage img(Square()->size(), QImage::Format_RGB32);
        QPainter p(&img);
        p.drawImage(img.rect(), Square()->SquareImage());
        return img;
    };
    EXPECT_NE(Square()->Render(), plain()) << "the marker shows";
    Square()->setEnabled(false);
    EXPECT_EQ(QColor(Square()->SquareImage().pixel(10, 0)), QColor(213, 213, 213));
    EXPECT_EQ(QColor(Square()->SquareImage().pixel(200, 255)), QColor(128, 128, 128));
    EXPECT_EQ(Square()->Render(), plain()) << "no marker";
    Square()->setEnabled(true);
    EXPECT_NE(QColor(Square()->SquareImage().pixel(255, 0)), QColor(213, 213, 213));
    EXPECT_NE(Square()->Render(), plain());
}

TEST_F(RingTest, RYBModeChangesThePicturesNotTheColours) {
    const TColor c = 0x3070D0;
    Picker.SetSelectedColor(c);
    const TColor plainSel = Picker.SelectedColor();
    const QImage ringPlain = Ring()->RingImage(), squarePlain = Square()->SquareImage();
    const TColor atRight = Ring()->GetColorAtPoint(229, 122);
    Picker.SetRYBMode(true);
    EXPECT_NE(Ring()->RingImage(), ringPlain);
    EXPECT_NE(Square()->SquareImage(), squarePlain);
    Picker.SetSelectedColor(c);
    EXPECT_EQ(Picker.SelectedColor(), plainSel);
    EXPECT_EQ(Ring()->GetColorAtPoint(229, 122), atRight);
}

TEST_F(RingTest, CursorOnSLPickerCoversTheSquaresOutermostPixelsOnly) {
    const QSize s = Square()->size();
    for (QPoint p : {QPoint(0, 0), QPoint(s.width() - 1, 0), QPoint(0, s.height() - 1), QPoint(s.width() - 1, s.height() - 1)}) {
        QCursor::setPos(Square()->mapToGlobal(p));
        EXPECT_TRUE(Picker.CursorOnSLPicker()) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(-1, 0), QPoint(s.width(), s.height() - 1)}) {
        QCursor::setPos(Square()->mapToGlobal(p));
        EXPECT_FALSE(Picker.CursorOnSLPicker()) << p.x() << "," << p.y();
    }
    QCursor::setPos(Ring()->mapToGlobal(QPoint(229, 122)));
    EXPECT_FALSE(Picker.CursorOnSLPicker());
}

TEST(MarkerScale, OneAndAHalfGivesRadiusEightAndATwoPixelOutline) {
    TAppFirst app;
    SetMarkerScale(1.5f);
    EXPECT_EQ(MarkerS(5), 8);
    EXPECT_EQ(MarkerS(1), 2);
    // The circle drawn on white: inverted pixels reach 8 to the right of the centre, not 9.
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawSelCirc(p, 20, 20);
    }
    int right = 0;
    for (int x = 20; x < 40; ++x)
        if (img.pixel(x, 20) != qRgb(255, 255, 255)) right = x;
    EXPECT_GE(right - 20, 6);
    EXPECT_LE(right - 20, 8);
    SetMarkerScale(1.0f);
}

} // namespace
} // namespace lw
