// The colour-loading bar in the running window under Xvfb: a pick, the applied gradient dragged down
// (lighter paint), Ctrl for saturation, the keys, no colour, reset while recording, replaying 'l'
// and 'a'. The screenshot of the panel with its nodes shown and an adjusted bar beside the canvas is
// kept as build/artifacts/colour-loading-bar.png.
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include "ColourPanelFixture.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uColorPreview.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uGradientEditor.h"
#include "uPaintSim.h"
#include "uSCursor.h"
#include "uTranslate.h"

namespace lw {
namespace {

class LoadingBar : public TColourPanelFixture {};

void Send(QWidget& W, QEvent::Type T, QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
    const Qt::MouseButtons held = T == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(T, QPointF(P), W.mapToGlobal(QPointF(P)), Qt::LeftButton, held, M);
    QApplication::sendEvent(&W, &e);
}

// A drag on the applied gradient by (dx, dy) pixels in moves of 15 pixels.
void DragBar(TGradientEditor& E, int dx, int dy, Qt::KeyboardModifiers M = Qt::NoModifier) {
    const QPoint a(E.width() / 2, E.height() / 2);
    Send(E, QEvent::MouseButtonPress, a, M);
    const int n = std::max(std::abs(dx), std::abs(dy)) / 15;
    for (int i = 1; i <= n; ++i)
        Send(E, QEvent::MouseMove, a + QPoint(dx * i / n, dy * i / n), M);
    Send(E, QEvent::MouseButtonRelease, a + QPoint(dx, dy), M);
}

TEST_F(LoadingBar, PickDragUpPaintsLighterAndTheBarIsShown) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    TBrushLoading& l = *BrushHead->BrushLoading;
    TGradientEditor* applied = Panel->GradientEditorColor();
    ASSERT_NE(applied, nullptr);
    ASSERT_TRUE(applied->isVisible());

    // A full pick of a mid blue, then a stroke.
    Panel->LoadColorOnBrush(RGBColor(40, 60, 200), 2, 1);
    const int w = Canvas->width(), h = Canvas->height();
    PointerOverCanvas();
    const QImage blank = Viewer();
    Drag(QPoint(w / 4, h / 3), QPoint(w * 3 / 4, h / 3), 24);
    const QImage first = Viewer();

    // 30 pixels up at 96 DPI and Medium sensitivity: lightness +0.2 in steps of 0.05 (denser
    // paint); down, -0.2 (lighter paint).
    Panel->UIDragger.SetDPIScale(1);
    DragBar(*applied, 0, -30);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, 0.2f);
    Panel->UserResetAdjustment();
    DragBar(*applied, 0, 30);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, -0.2f);
    DragBar(*applied, 0, 60);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, -0.6f);
    EXPECT_TRUE(Panel->AdjustmentLabel()->isVisible());
    PointerOverCanvas();
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(QPoint(w / 4, h * 2 / 3), QPoint(w * 3 / 4, h * 2 / 3), 24);
    const QImage second = Viewer();
    const int vh = second.height();
    const TMean before = ChangedMean(blank, first, 0, vh / 2);
    const TMean after = ChangedMean(first, second, vh / 2, vh);
    ASSERT_GT(before.Count, 50);
    ASSERT_GT(after.Count, 50);
    EXPECT_GT(after.R + after.G + after.B, before.R + before.G + before.B + 20) << "lighter paint";

    // The screenshot: nodes shown, the adjusted bar.
    Panel->SetWithEditNodes(true);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Panel->GradientEditorColorBase()->RenderNodes());
    const QImage panelShot = host->grab().toImage();
    QImage shot(second.width() + panelShot.width(), std::max(second.height(), panelShot.height()),
                QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, second);
    p.drawImage(second.width(), 0, panelShot);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "colour-loading-bar.png").string()));
}

TEST_F(LoadingBar, CtrlSidewaysSensitivityKeysNoColourAndReset) {
    TBrushLoading& l = *BrushHead->BrushLoading;
    TGradientEditor& applied = *Panel->GradientEditorColor();
    Panel->UIDragger.SetDPIScale(1);
    // Ctrl: saturation; a drag that moves sideways first changes only the hue until release.
    DragBar(applied, 0, -30, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(l.AdjustmentSaturation.FAdjustmentRounded, 0.2f);
    Panel->UserResetAdjustment();
    const QPoint a(applied.width() / 2, applied.height() / 2);
    Send(applied, QEvent::MouseButtonPress, a);
    Send(applied, QEvent::MouseMove, a + QPoint(-16, 0));
    Send(applied, QEvent::MouseMove, a + QPoint(-16, -15));
    Send(applied, QEvent::MouseMove, a + QPoint(-16, -30));
    Send(applied, QEvent::MouseButtonRelease, a + QPoint(-16, -30));
    EXPECT_FLOAT_EQ(l.AdjustmentShift.FAdjustmentRounded, 0.1f);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, 0.0f);
    // High sensitivity: the same drag gives 0.4.
    Panel->UserResetAdjustment();
    Panel->LoadingBarMenu()->findChild<QAction*>("SensitivityHigh")->trigger();
    DragBar(applied, 0, -30);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, 0.4f);
    EXPECT_FLOAT_EQ(Settings.Float(TColorsCtl::DragSensitivity), 0.5f);

    // The keys: "," darker, Shift saturation, "/" resets.
    Panel->UserResetAdjustment();
    Form->findChild<QAction*>("Action_Lightness_Dec")->trigger();
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, -0.1f);
    Form->findChild<QAction*>("Action_Saturation_Inc")->trigger();
    EXPECT_FLOAT_EQ(l.AdjustmentSaturation.FAdjustmentRounded, 0.1f);
    // The adjustment's label and the loading bar's hint write the numbers as the interface
    // language does.
    UseLanguage("de");
    Form->findChild<QAction*>("Action_Saturation_Inc")->trigger();
    auto* adjusted = Panel->findChild<QLabel*>("Label_Adjustment");
    ASSERT_NE(adjusted, nullptr);
    EXPECT_TRUE(adjusted->text().contains("0,20")) << adjusted->text().toStdString();
    auto* bar = Panel->findChild<QWidget*>("GradientEditor_Color");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->toolTip().contains("0,20")) << bar->toolTip().toStdString();
    EXPECT_FALSE(bar->toolTip().contains("0.")) << bar->toolTip().toStdString();
    UseLanguage("en_US");
    // Reset while recording: four 'a' with value 0.
    std::vector<std::vector<float>> recorded;
    l.OnRecordCommand = [&](char c, const std::vector<float>& p) {
        if (c == 'a') recorded.push_back(p);
    };
    Form->findChild<QAction*>("Action_Reset_Adjustment")->trigger();
    EXPECT_TRUE(l.AdjustmentsAreAllZeros());
    EXPECT_EQ(recorded, (std::vector<std::vector<float>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    l.OnRecordCommand = nullptr;

    // O: no colour on the brush, and off again.
    QAction* o = Form->findChild<QAction*>("Action_Toggle_NoColor");
    ASSERT_NE(o, nullptr);
    o->trigger();
    EXPECT_TRUE(l.TempNoColor());
    EXPECT_TRUE(Panel->NoColorDown());
    o->trigger();
    EXPECT_FALSE(l.TempNoColor());
}

TEST_F(LoadingBar, ReplayedNodesMakeTheRecordedGradientAndASelectedNodeTakesThePick) {
    TBrushLoading& l = *BrushHead->BrushLoading;
    TGradientRamp& base = Panel->GradientBase();
    // A panel gradient of nine white nodes; the played run has three: the gradient and the applied
    // one become the run, each node as it comes.
    std::vector<TColor32> colors(9, 0xFFFFFFFFu);
    std::vector<float> stops;
    for (int i = 0; i < 9; ++i)
        stops.push_back(float(i) / 8);
    base.SetGradient(colors, stops);
    l.ResetAdjustment(true);
    for (int i = 0; i < 3; ++i) {
        Panel->LoadColorLoadingNode(i, 200, 20 * i, 10, 255);
        EXPECT_EQ(base.StopCount(), i + 1);
        EXPECT_EQ(Panel->GradientApplied().StopCount(), i + 1) << i;
        EXPECT_EQ(base.GetColor(i), 0xFFC8000Au + (TColor32(20 * i) << 8)) << i;
    }
    EXPECT_EQ(base.GetColor(2), 0xFFC8280Au);
    EXPECT_EQ(base.GetStop(1), 0.5f);
    // Out of range and other types change nothing.
    Panel->LoadColorLoadingNode(12, 0, 0, 0, 255); // a gap after the third node
    EXPECT_EQ(base.StopCount(), 3);
    Panel->PerformAdjustComand(7, 0.5f);
    Panel->PerformAdjustComand(0, std::nanf(""));
    EXPECT_TRUE(l.AdjustmentsAreAllZeros());
    Panel->PerformAdjustComand(0, 0.3f);
    EXPECT_FLOAT_EQ(l.AdjustmentLightness.FAdjustmentRounded, 0.3f);

    // Nodes shown, node 1 selected: a pick recolours it (alpha 1 gives 255) and loads nothing.
    Panel->SetWithEditNodes(true);
    Panel->MyOnAfterShow();
    base.SetSelectedIndex(1);
    const TColor32 first = base.GetColor(0);
    Panel->LoadColorOnBrush(RGBColor(0, 0, 255), 2, 1);
    EXPECT_EQ(base.GetColor(1), 0xFF0000FFu);
    EXPECT_EQ(base.GetColor(0), first);
}

TEST_F(LoadingBar, LayoutBeforeAndAfterTheFirstShowAllowEditAndLiteMode) {
    Panel->SetDPIScale(1);
    QMenu* menu = Panel->LoadingBarMenu();
    // "Toggle nodes" before the first show takes effect at it.
    ASSERT_FALSE(Panel->GradientEditorColorBase()->RenderNodes());
    if (!Panel->GradientEditorColorBase()->isVisible()) {
        menu->findChild<QAction*>("Togglenodes1")->trigger();
        EXPECT_FALSE(Panel->GradientEditorColorBase()->RenderNodes());
        Panel->MyOnAfterShow();
        EXPECT_TRUE(Panel->GradientEditorColorBase()->RenderNodes());
        menu->findChild<QAction*>("Togglenodes1")->trigger();
        EXPECT_FALSE(Panel->GradientEditorColorBase()->RenderNodes());
    }
    // Bar height "High": a grid of 61 + 2 x 3 pixels without nodes; the row keeps it.
    menu->findChild<QAction*>("BarHeightHigh")->trigger();
    EXPECT_EQ(Panel->LoadingBarHeight(), 15);
    EXPECT_EQ(Panel->LoadingGrid()->height(), 67);
    EXPECT_EQ(Settings.Int(TColorsCtl::LoadingBarHeight), 15);
    Panel->SetLoadingBarHeight(40); // out of range: held to 10 .. 15
    EXPECT_EQ(Panel->LoadingBarHeight(), 15);

    // "Allow edit" off: a base change reaches the applied gradient only through the adjustment
    // update; on: the base is copied first (its node count too).
    TGradientRamp& base = Panel->GradientBase();
    QAction* allow = menu->findChild<QAction*>("Allownodeedit1");
    ASSERT_FALSE(allow->isChecked());
    base.AddItem(0xFFFF0000u, 0.5f);
    EXPECT_EQ(Panel->GradientApplied().StopCount(), 2) << "no copy of the base";
    base.SetColor(0xFF0000FFu, 1);
    EXPECT_EQ(Panel->GradientApplied().StopCount(), 3) << "the adjustment update re-derives the nodes";
    allow->trigger();
    EXPECT_FALSE(Panel->GradientEditorColorBase()->AllowNodeEditColorOnly());
    EXPECT_TRUE(Settings.Bool(TColorsCtl::Allownodeedit1));
    base.SetItem(0xFF00FF00u, 0.25f, 1);
    EXPECT_EQ(Panel->GradientApplied().GetStop(1), 0.25f);

    // Lite mode: no adjustments, no revert button.
    Panel->SetSystemMode(smLite);
    Panel->UserLightnessAdjust(0.5f);
    EXPECT_TRUE(BrushHead->BrushLoading->AdjustmentsAreAllZeros());
    Panel->SetRevertLoadingEnabled(true);
    EXPECT_FALSE(Panel->RevertButton()->isVisibleTo(Panel));
    Panel->SetSystemMode(smFull);
    Panel->SetRevertLoadingEnabled(true);
    EXPECT_TRUE(Panel->RevertButton()->isVisibleTo(Panel));
}

} // namespace
} // namespace lw
