// The hexagon picker: its layout at creation and after a fit, the cells' colours, the intensity's
// rounding, the events of a press, RYB display, the grey row's overlaps and the keys.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "../QtTestApp.h"
#include "uHexaColorPicker.h"
#include "uRGBRYBUtils.h"

namespace lw {
namespace {

void ExpectRGB(TColor c, int r, int g, int b, const std::string& what = "") {
    EXPECT_EQ(GetRValue(c), r) << what;
    EXPECT_EQ(GetGValue(c), g) << what;
    EXPECT_EQ(GetBValue(c), b) << what;
}

// (left, top, right, bottom) with the right and bottom edges excluded.
void ExpectRect(const QRect& r, int l, int t, int rt, int b) {
    EXPECT_EQ(r.left(), l);
    EXPECT_EQ(r.top(), t);
    EXPECT_EQ(r.left() + r.width(), rt);
    EXPECT_EQ(r.top() + r.height(), b);
}

struct TAppFirst {
    TAppFirst() { test::QtApp(); }
};

class HexaTest : public ::testing::Test {
protected:
    TAppFirst App;
    THexaColorPicker Hexa;
};

TEST_F(HexaTest, LayoutAtCreationAndTheResizeFit) {
    EXPECT_EQ(Hexa.Radius(), 90);
    EXPECT_EQ(Hexa.CombSize(), 24); // Round(23.5), halves to even
    ExpectRect(Hexa.ColorCombRect(), 6, -1, 174, 179);
    ExpectRect(Hexa.BWCombRect(), 6, 175, 174, 227);
    ExpectRect(Hexa.SliderRect(), 190, 24, 212, 158);
    Hexa.DoRealign(); // 204 x 206
    EXPECT_EQ(Hexa.Radius(), 86);
}

TEST_F(HexaTest, CellColoursAndGreyPositions) {
    const auto& cells = Hexa.ColorCombs();
    ASSERT_EQ(cells.size(), 61u);
    ExpectRGB(cells[0].Color, 255, 255, 255, "centre");
    ExpectRGB(cells[1].Color, 255, 191, 255, "sector 0, level 1");
    const auto& greys = Hexa.BWCombs();
    ASSERT_EQ(greys.size(), 7u);
    const int xs[] = {24, 52, 72, 92, 112, 132, 156}, gs[] = {255, 210, 168, 126, 84, 42, 0};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(greys[i].Position.x(), xs[i]) << i;
        EXPECT_EQ(greys[i].Position.y(), 12) << i;
        ExpectRGB(greys[i].Color, gs[i], gs[i], gs[i]);
    }
    // At 60 % the centre darkens and the outer ring keeps the six pure corners.
    Hexa.SetIntensity(60);
    ExpectRGB(Hexa.ColorCombs()[0].Color, 153, 153, 153, "centre at 60 %");
    const TColor corners[6] = {clFuchsia, clRed, clYellow, clLime, clAqua, clBlue};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(Hexa.ColorCombs()[size_t(1 + 10 * j + 6)].Color, corners[j]) << "sector " << j;
}

TEST_F(HexaTest, IntensityMovesInStepsOfTheRoundOff) {
    const struct {
        int Written, Read;
    } cases[] = {{54, 50}, {55, 60}, {25, 20}, {75, 80}, {65, 60}, {140, 100}, {-20, 0}};
    for (const auto& c : cases) {
        Hexa.SetIntensity(c.Written);
        EXPECT_EQ(Hexa.Intensity(), c.Read) << c.Written;
    }
    // A round-off below 1 would divide by zero, and fewer than three levels break the layout.
    Hexa.SetIntensityRoundOff(0);
    EXPECT_EQ(Hexa.IntensityRoundOff(), 1);
    Hexa.SetIntensity(70);
    EXPECT_EQ(Hexa.Intensity(), 100);
    Hexa.SetLevels(1);
    EXPECT_EQ(Hexa.Levels(), 3);
    EXPECT_EQ(Hexa.ColorCombs().size(), 19u);
    EXPECT_EQ(Hexa.BWCombs().size(), 3u);
}

TEST_F(HexaTest, PressingTheSelectedOrAnotherCellRaisesChangeAtPressAndRelease) {
    Hexa.show();
    int changes = 0;
    bool clickedAtDown = false;
    Hexa.OnChange = [&](THexaColorPicker*) { ++changes; };
    Hexa.OnMouseDown = [&](THexaColorPicker* h, QMouseEvent*) { clickedAtDown = h->ClickedOnComb(); };
    const QPoint cell = Hexa.ColorCombCenter(1);
    QTest::mousePress(&Hexa, Qt::LeftButton, {}, cell);
    EXPECT_TRUE(clickedAtDown);
    EXPECT_EQ(changes, 1) << "another cell: at the press";
    ExpectRGB(Hexa.SelectedColor(), 255, 191, 255);
    QTest::mouseRelease(&Hexa, Qt::LeftButton, {}, cell);
    EXPECT_EQ(changes, 2) << "and again at the release";
    EXPECT_FALSE(Hexa.ClickedOnComb());
    changes = 0;
    QTest::mousePress(&Hexa, Qt::LeftButton, {}, cell);
    EXPECT_EQ(changes, 0) << "the selected cell: nothing at the press";
    QTest::mouseRelease(&Hexa, Qt::LeftButton, {}, cell);
    EXPECT_EQ(changes, 1);
    // A press beside the cells holds nothing.
    QTest::mousePress(&Hexa, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(clickedAtDown);
    QTest::mouseRelease(&Hexa, Qt::LeftButton, {}, QPoint(2, 2));
}

TEST_F(HexaTest, ADragStaysWithTheKindOfCellItBeganOn) {
    Hexa.show();
    QTest::mousePress(&Hexa, Qt::LeftButton, {}, Hexa.ColorCombCenter(0));
    QMouseEvent move(QEvent::MouseMove, QPointF(Hexa.BWCombCenter(6)), Hexa.mapToGlobal(QPointF(Hexa.BWCombCenter(6))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Hexa, &move);
    EXPECT_EQ(Hexa.SelectedColor(), clWhite) << "the grey row is ignored";
    QTest::mouseRelease(&Hexa, Qt::LeftButton, {}, Hexa.BWCombCenter(6));
    // On the grey row the first of the overlapping circles wins: between white and the next grey.
    const QPoint between = (Hexa.BWCombCenter(0) + Hexa.BWCombCenter(1)) / 2;
    QTest::mousePress(&Hexa, Qt::LeftButton, {}, between);
    EXPECT_LT(Hexa.CustomIndex(), 0);
    EXPECT_EQ(Hexa.SelectedColor(), clWhite);
    QTest::mouseRelease(&Hexa, Qt::LeftButton, {}, between);
}

TEST_F(HexaTest, RYBModeChangesOnlyWhatIsDrawn) {
    Hexa.show();
    Hexa.SetSelectedColor(clRed);
    const QPoint p = Hexa.ColorCombCenter(17); // the red corner
    ASSERT_EQ(Hexa.GetColorAtPoint(p.x(), p.y()), clRed);
    Hexa.SetRYBMode(true);
    EXPECT_EQ(Hexa.SelectedColor(), clRed);
    EXPECT_EQ(Hexa.GetColorAtPoint(p.x(), p.y()), clRed);
    const QRgb shown = Hexa.Picture().pixel(p + QPoint(0, 6)); // inside the cell, off the outline
    const TColor ryb = ColorToRYB(clRed);
    EXPECT_EQ(qRed(shown), GetRValue(ryb));
    EXPECT_EQ(qGreen(shown), GetGValue(ryb));
    EXPECT_EQ(qBlue(shown), GetBValue(ryb));
}

TEST_F(HexaTest, CtrlArrowsSelectWhiteAndBlackAndTheGreysKeepTheirPlaceAtScale) {
    Hexa.show();
    QTest::keyClick(&Hexa, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Hexa.SelectedColor(), clWhite);
    QTest::keyClick(&Hexa, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Hexa.SelectedColor(), clBlack);
    QTest::keyClick(&Hexa, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Hexa.Intensity(), 0);
    // At 1.5 the grey area's top is the colour area's bottom minus 6.
    Hexa.SetDPIScale(1.5f);
    Hexa.DoRealign();
    const QRect c = Hexa.ColorCombRect(), g = Hexa.BWCombRect();
    EXPECT_EQ(g.top(), c.top() + c.height() - 6);
    const QPoint white = Hexa.BWCombCenter(0);
    EXPECT_EQ(Hexa.GetColorAtPoint(white.x(), white.y()), clWhite);
}

} // namespace
} // namespace lw
