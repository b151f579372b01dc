// The colour panel's wheel page in the running window under Xvfb: Colour -> Paint Load panel, the
// wheel tab, a blue picked on the ring's square; then a pen resting on the square (pressure, no
// press) loads the brush through the frame loop and the next stroke paints blue. On the hexagon page
// the same pen loads nothing without a press on a cell. The screenshot of the panel beside the
// canvas is kept as build/artifacts/colour-wheel-page.png.
#include <QAction>
#include <QCursor>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTabletEvent>
#include <QPainter>

#include "ColourPanelFixture.h"
#include "uColorPreview.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"
#include "uHRingPicker.h"
#include "uHSLRingPicker.h"
#include "uSLColorPicker.h"
#include "uPaintSim.h"
#include "uSCursor.h"

namespace lw {
namespace {

class WheelPagePaint : public TColourPanelFixture {};

TEST_F(WheelPagePaint, APenOnTheSquareLoadsWithoutAPressAndTheStrokeIsBlue) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QTabWidget* pages = Panel->PageControl();
    ASSERT_TRUE(pages->isTabVisible(csWheel));
    THSLRingPicker* ring = Panel->HSLRingPicker();
    TSLColorPicker* square = ring->SLPicker();
    const int w = Canvas->width(), h = Canvas->height();

    // On the hexagon page a pen over a cell with pressure loads nothing without a press.
    THexaColorPicker* hexa = Panel->HexaColorPicker();
    QCursor::setPos(hexa->mapToGlobal(hexa->ColorCombCenter(17)));
    QApplication::processEvents();
    SceneCursor.SetPressure(0.8f);
    for (int i = 0; i < 10; ++i) {
        SceneCursor.SetPressure(0.8f);
        Frame();
    }
    EXPECT_EQ(Panel->ColorPreview()->Color(), clNone) << "nothing loaded";
    SceneCursor.SetPressure(0);

    // The wheel tab, and a blue picked on the ring and the square with the mouse.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(csWheel).center());
    ASSERT_EQ(pages->currentIndex(), int(csWheel));
    QApplication::processEvents();
    THRingPicker* hue = ring->RingPicker();
    hue->repaint();
    const int R = hue->RingRadius();
    // Hue 240: down and to the left of the centre.
    const QPoint onRing(hue->BaseLeft() + R + int(-0.5 * 0.87 * R), R + int(0.866 * 0.87 * R));
    QTest::mouseClick(hue, Qt::LeftButton, {}, onRing);
    hue->repaint();
    EXPECT_NEAR(ring->HValue(), 240, 2);
    const QPoint corner(square->width() - 1, 0);
    QCursor::setPos(square->mapToGlobal(corner));
    QApplication::processEvents();
    QTest::mousePress(square, Qt::LeftButton, {}, corner);
    EXPECT_TRUE(Panel->ColorPickerMouseDown()) << "a press on the square holds the source";
    QTest::mouseRelease(square, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(Panel->ColorPickerMouseDown());
    const TColor blue = ring->SelectedColor();
    EXPECT_GT(GetBValue(blue), 240);
    EXPECT_LT(GetGValue(blue), 20);

    // A stroke with the brush as it is.
    PointerOverCanvas();
    const QImage blank = Viewer();
    Drag(QPoint(w / 4, h / 3), QPoint(w * 3 / 4, h / 3), 24);
    const QImage first = Viewer();

    // The pen rests on the square: its packets give pressure, no press reaches the picker.
    const QPoint mid(square->width() / 2, square->height() / 2);
    QCursor::setPos(square->mapToGlobal(mid));
    QApplication::processEvents();
    ASSERT_TRUE(ring->CursorOnSLPicker());
    static QPointingDevice pen("pen", 4243, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    auto& proximity = Form->Logic().Host.PenInProximity;
    const auto savedProximity = proximity;
    proximity = [] { return true; };
    for (int i = 0; i < 60; ++i) {
        QTabletEvent e(QEvent::TabletMove, &pen, QPointF(mid), square->mapToGlobal(QPointF(mid)), 0.9, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(square, &e);
        Frame();
    }
    proximity = savedProximity;
    EXPECT_FALSE(Panel->ColorPickerMouseDown());
    EXPECT_EQ(Panel->ColorPreview()->Color(), blue) << "the square's colour was loaded";
    SceneCursor.SetPressure(0);

    PointerOverCanvas();
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(QPoint(w / 4, h * 2 / 3), QPoint(w * 3 / 4, h * 2 / 3), 24);
    const QImage second = Viewer();
    const int vh = second.height();
    const TMean before = ChangedMean(blank, first, 0, vh / 2);
    const TMean after = ChangedMean(first, second, vh / 2, vh);
    ASSERT_GT(after.Count, 50) << "the second stroke painted";
    EXPECT_LT(HueDistance(after.Hue(), 240.0), 20.0) << "mean " << after.R << " " << after.G << " " << after.B;
    EXPECT_GT(after.B - std::max(after.R, after.G), 30.0) << "blue paint";
    EXPECT_GT(std::abs(after.B - before.B) + std::abs(after.R - before.R), 30.0) << "differs from the first";

    const QImage panelShot = host->grab().toImage();
    QImage shot(second.width() + panelShot.width(), std::max(second.height(), panelShot.height()),
                QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, second);
    p.drawImage(second.width(), 0, panelShot);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "colour-wheel-page.png").string()));
}

} // namespace
} // namespace lw
