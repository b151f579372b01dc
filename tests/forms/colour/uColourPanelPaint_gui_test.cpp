// The colour panel in the running window under Xvfb: Colour -> Paint Load panel shows it, the mouse
// held on the red hexagon cell for a second loads the brush through the frame loop, and the next
// stroke paints red where the one before the pick did not. The screenshot of the panel beside the
// canvas is kept as build/artifacts/colour-panel-hexagon.png.
#include <QAction>
#include <QCursor>
#include <QMenuBar>
#include <QPainter>

#include "ColourPanelFixture.h"
#include "uColorPreview.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"
#include "uPaintSim.h"
#include "uSCursor.h"

namespace lw {
namespace {

class ColourPanelPaint : public TColourPanelFixture {};

TEST_F(ColourPanelPaint, HoldingTheRedCellLoadsTheBrushAndTheNextStrokeIsRed) {
    // The Colour menu shows the panel in its own window.
    QAction* show = Form->findChild<QAction*>("Action_Show_PaintLoadPanel");
    ASSERT_NE(show, nullptr);
    show->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    EXPECT_FALSE(host->IsDocked());
    EXPECT_TRUE(Panel->isVisible());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    // A stroke with the brush as it starts.
    const int w = Canvas->width(), h = Canvas->height();
    PointerOverCanvas();
    const QImage blank = Viewer();
    Drag(QPoint(w / 4, h / 3), QPoint(w * 3 / 4, h / 3), 24);
    const QImage first = Viewer();

    // The mouse held on the red cell for a second of frames.
    THexaColorPicker* hexa = Panel->HexaColorPicker();
    const QPoint red = hexa->ColorCombCenter(17);
    ASSERT_EQ(hexa->GetColorAtPoint(red.x(), red.y()), clRed);
    QCursor::setPos(hexa->mapToGlobal(red));
    QApplication::processEvents();
    ASSERT_TRUE(Panel->IsMouseOver());
    QTest::mousePress(hexa, Qt::LeftButton, {}, red);
    ASSERT_TRUE(Panel->ColorPickerMouseDown());
    float pressure = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        pressure = std::max(pressure, SceneCursor.FPressure);
    }
    EXPECT_GT(pressure, 0.3f) << "the press lowered the brush";
    EXPECT_EQ(Panel->ColorPreview()->Color(), clRed);
    QTest::mouseRelease(hexa, Qt::LeftButton, {}, red);

    // The next stroke, below the first.
    PointerOverCanvas();
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(QPoint(w / 4, h * 2 / 3), QPoint(w * 3 / 4, h * 2 / 3), 24);
    const QImage second = Viewer();

    const int vh = second.height();
    const TMean before = ChangedMean(blank, first, 0, vh / 2);
    const TMean after = ChangedMean(first, second, vh / 2, vh);
    ASSERT_GT(before.Count, 50) << "the first stroke painted";
    ASSERT_GT(after.Count, 50) << "the second stroke painted";
    EXPECT_LT(HueDistance(after.Hue(), 0.0), 15.0) << "mean " << after.R << " " << after.G << " " << after.B;
    EXPECT_GT(after.R - std::max(after.G, after.B), 30.0) << "red paint";
    EXPECT_GT(std::abs(after.R - before.R) + std::abs(after.G - before.G) + std::abs(after.B - before.B), 30.0)
        << "differs from the stroke before the pick";

    // The panel beside the canvas.
    const QImage panelShot = host->grab().toImage();
    QImage shot(second.width() + panelShot.width(), std::max(second.height(), panelShot.height()),
                QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, second);
    p.drawImage(second.width(), 0, panelShot);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "colour-panel-hexagon.png").string()));
}

TEST_F(ColourPanelPaint, TheCompositionBindsThePanelsHooks) {
    const TOverlayStageHooks& o = Form->Logic().Overlay.Hooks;
    EXPECT_TRUE(o.ColorPickupBlendEnabled && o.MouseOverColorPanel && o.ColorPanelLoading);
    EXPECT_TRUE(Sim->Host.DepositColorChange && Sim->Host.LoadingBaseColorChange && Sim->Host.VeryEasyLevelConsumed);
    // Q and W step the water: q and W less, w and Q more.
    TMasterWetness& m = BrushHead->BrushLoading->MasterWetness();
    m.SetWetness(0.5f);
    Form->findChild<QAction*>("Action_Wetness_Add")->trigger();
    EXPECT_GT(m.FValue, 0.5f);
    const float up = m.FValue;
    Form->findChild<QAction*>("Action_Wetness_Minus")->trigger();
    EXPECT_LT(m.FValue, up);
    EXPECT_EQ(Form->findChild<QAction*>("Action_Wetness_Add")->shortcuts().size(), 2);
}

} // namespace
} // namespace lw
