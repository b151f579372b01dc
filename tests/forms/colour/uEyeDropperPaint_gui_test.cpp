// The eyedropper in the running window under Xvfb: a red stroke, then the brush loaded blue; Alt
// held over the red stroke shows the ring with the red under it (build/artifacts/colour-eyedropper.png),
// a press there loads the red, and the stroke painted after Alt is let go is red again; with
// "Auto save from eyedropper" the pans take the picked colour. The same from the panel's own
// eyedropper page, where the mouse's press is all that loads (holding the pointer still over the
// paint loads nothing), the canvas takes the keyboard back from the panel, and the brush hint's
// swatch shows the loading's colours. The Colour menu's "Eyedropper" swaps the panel's page.
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

#include "ColourPanelFixture.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uEyeDropper.h"
#include "uEyeDropperControl.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uSCursor.h"

namespace lw {
namespace {

class EyeDropperPaint : public TColourPanelFixture {
protected:
    void SetUp() override {
        TColourPanelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Ctl = Form->Logic().EyeDropperCtl.get();
        ASSERT_NE(Ctl, nullptr);
    }
    void Activate() {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
        Canvas->setFocus();
        QCoreApplication::processEvents();
    }
    void Key(QEvent::Type t, int key, Qt::KeyboardModifiers m) {
        QKeyEvent e(t, key, m);
        QApplication::sendEvent(Canvas, &e);
    }
    // The pointer over canvas pixel p (the X pointer too, which the window asks where it is).
    void PointerAt(QPoint p) {
        QCursor::setPos(Canvas->mapToGlobal(p));
        QCoreApplication::processEvents();
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    }
    // The mouse held on a hexagon cell of the colour for a second of frames.
    void LoadFromCell(TColor colour) {
        THexaColorPicker* hexa = Panel->HexaColorPicker();
        QPoint at(-1, -1);
        for (int i = 0; i < 200 && at.x() < 0; ++i) {
            const QPoint c = hexa->ColorCombCenter(i);
            if (hexa->GetColorAtPoint(c.x(), c.y()) == colour) at = c;
        }
        ASSERT_GE(at.x(), 0);
        QCursor::setPos(hexa->mapToGlobal(at));
        QApplication::processEvents();
        QTest::mousePress(hexa, Qt::LeftButton, {}, at);
        for (int i = 0; i < 60; ++i)
            Frame();
        QTest::mouseRelease(hexa, Qt::LeftButton, {}, at);
    }
    // A red stroke across the upper third, then the brush loaded blue at the panel: the view
    // before and after the stroke.
    std::pair<QImage, QImage> RedStrokeThenBlue() {
        const int w = Canvas->width(), h = Canvas->height();
        PointerAt(QPoint(w / 2, h / 2));
        QImage blank = Viewer();
        LoadFromCell(clRed);
        Activate();
        PointerAt(QPoint(w / 4, h / 3));
        Drag(QPoint(w / 4, h / 3), QPoint(w * 3 / 4, h / 3), 24);
        QImage first = Viewer();
        LoadFromCell(clBlue);
        return {std::move(blank), std::move(first)};
    }
    // A stroke across the lower third of the canvas after the pick: what the first stroke (blank ->
    // first, upper half of the view) and this one (lower half) changed, as mean colours.
    std::pair<TMean, TMean> StrokeAfterPick(const QImage& blank, const QImage& first) {
        const int w = Canvas->width(), h = Canvas->height();
        PointerAt(QPoint(w / 4, h * 2 / 3));
        for (int i = 0; i < 5; ++i)
            Frame();
        Drag(QPoint(w / 4, h * 2 / 3), QPoint(w * 3 / 4, h * 2 / 3), 24);
        const QImage second = Viewer();
        const int vh = second.height();
        return {ChangedMean(blank, first, 0, vh / 2), ChangedMean(first, second, vh / 2, vh)};
    }
    // The colour the brush carries at the start of its gradient (where a loading takes first).
    static TVector4f Loaded() { return BrushHead->BrushLoading->GetColorAt(0.0f); }
    // The mean colour of the brush hint's loading swatch in the canvas picture (its centre part).
    QColor Swatch(const QImage& viewer) const {
        const TGLHUDSprite& s = *Form->Logic().HUD->HUDLoadingColor;
        const int cx = int(s.Position.x), cy = int(s.Position.y);
        const int hw = std::max(1, int(s.Width / 4)), hh = std::max(1, int(s.Height / 4));
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = cy - hh; y <= cy + hh; ++y)
            for (int x = cx - hw; x <= cx + hw; ++x)
                if (viewer.valid(x, y)) {
                    const QColor c = viewer.pixelColor(x, y);
                    r += c.red(), g += c.green(), b += c.blue(), ++n;
                }
        return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    }
    // A click on one of the panel's source tabs, as the user gives it.
    void ClickSourceTab(int page) {
        QTabBar* bar = Panel->PageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QCoreApplication::processEvents();
    }
    TEyeDropperControl* Ctl = nullptr;
};

TEST_F(EyeDropperPaint, AltAndAPressOnRedPaintLoadTheBrushRedAgain) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    std::vector<TVector4f> pans;
    Ctl->Host.AddPanSetItem = [&](const TVector4f& c) { pans.push_back(c); };

    const int w = Canvas->width(), h = Canvas->height();
    const auto [blank, first] = RedStrokeThenBlue();

    // Alt held over the red stroke: the ring shows the red under it.
    Activate();
    const QPoint onRed(w / 2, h / 3);
    PointerAt(onRed);
    Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Frame();
    PointerAt(onRed);
    Frame();
    ASSERT_TRUE(EyeDropper->Enabled());
    EXPECT_TRUE(Ctl->GLDropperOutterRing->Visible);
    // Over the bare paper of the lower third first: the ring lets the paper show.
    PointerAt(QPoint(w / 2, h * 2 / 3));
    Frame();
    Viewer().save(QString::fromStdString((Artifacts() / "colour-eyedropper-bare-paper.png").string()));
    PointerAt(onRed);
    Frame();
    const TVector4f sampled = EyeDropper->CurrentColor();
    EXPECT_GT(sampled.r, sampled.b + 0.2f) << sampled.r << " " << sampled.g << " " << sampled.b;
    // The pans tab shows and "Auto save from eyedropper" is down by default: Alt shows the pans.
    EXPECT_EQ(Panel->ColorSourceUI(), csPans) << "Alt shows the pans the pick is saved into";
    const QImage ring = Viewer();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_GT(Loaded().b, Loaded().r) << "the pointer held over the paint without a press loads nothing";

    // A press on the red for half a second of frames, released; then Alt is let go.
    Mouse(QEvent::MouseButtonPress, onRed, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FALSE(BrushHead->IsStroking()) << "the eyedropper's press paints nothing";
    Mouse(QEvent::MouseButtonRelease, onRed, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    Frame();
    ASSERT_EQ(pans.size(), 1u) << "auto-save: the pick becomes a pan";
    EXPECT_GT(pans[0].r, pans[0].b + 0.2f);
    Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    Frame();
    EXPECT_FALSE(EyeDropper->Enabled());
    EXPECT_EQ(Panel->ColorSourceUI(), csHex) << "the source the panel had";

    // The stroke after the pick, across the lower third, is red again.
    const auto [red, after] = StrokeAfterPick(blank, first);
    ASSERT_GT(red.Count, 50) << "the red stroke painted";
    ASSERT_GT(after.Count, 50) << "the stroke after the pick painted";
    EXPECT_LT(HueDistance(red.Hue(), 0.0), 15.0);
    EXPECT_LT(HueDistance(after.Hue(), 0.0), 15.0) << "mean " << after.R << " " << after.G << " " << after.B;

    // The ring over the paint, with the panel beside it.
    const QImage panelShot = host->grab().toImage();
    QImage shot(ring.width() + panelShot.width(), std::max(ring.height(), panelShot.height()), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, ring);
    p.drawImage(ring.width(), 0, panelShot);
    p.end();
    shot.save(QString::fromStdString((Artifacts() / "colour-eyedropper.png").string()));
}

TEST_F(EyeDropperPaint, OnTheEyedropperPageAMousePressOnRedPaintLoadsTheBrushRed) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));

    const int w = Canvas->width(), h = Canvas->height();
    const auto [blank, first] = RedStrokeThenBlue();
    ASSERT_GT(Loaded().b, Loaded().r + 0.3f);

    // The panel's eyedropper tab, clicked in the panel, which then holds the keyboard.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host, 20000));
    ClickSourceTab(csEyeDropper);
    ASSERT_EQ(Panel->ColorSourceUI(), csEyeDropper);
    ASSERT_TRUE(EyeDropper->Enabled());

    // Over the red stroke the canvas takes the keyboard back; the ring samples the red, and the
    // pointer held still there loads nothing.
    // (A parked frame loop wakes at the first move; the moves after it take the keyboard.)
    const QPoint onRed(w / 2, h / 3);
    for (int i = 0; i < 40 && !Form->isActiveWindow(); ++i) {
        PointerAt(onRed + QPoint(i % 2, 0));
        QTest::qWait(50);
    }
    EXPECT_TRUE(Form->isActiveWindow()) << "the pointer over the canvas brings the keyboard back";
    PointerAt(onRed);
    for (int i = 0; i < 20; ++i)
        Frame();
    const TVector4f sampled = EyeDropper->CurrentColor();
    EXPECT_GT(sampled.r, sampled.b + 0.2f) << sampled.r << " " << sampled.g << " " << sampled.b;
    EXPECT_GT(Loaded().b, Loaded().r) << "no press, no pick";
    const QColor blueSwatch = Swatch(Viewer());
    EXPECT_GT(blueSwatch.blue(), blueSwatch.red() + 40) << "the hint's swatch shows the blue the brush carries";

    // A press of 0.4 s of frames on the red, released.
    Mouse(QEvent::MouseButtonPress, onRed, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 24; ++i)
        Frame();
    EXPECT_FALSE(BrushHead->IsStroking()) << "the eyedropper's press paints nothing";
    Mouse(QEvent::MouseButtonRelease, onRed, Qt::LeftButton, Qt::NoButton);
    Frame();
    EXPECT_GT(Loaded().r, Loaded().b + 0.2f) << "the press loaded the red";
    const QImage picked = Viewer();
    const QColor redSwatch = Swatch(picked);
    EXPECT_GT(redSwatch.red(), redSwatch.blue() + 40) << "the hint's swatch shows the red picked up";
    picked.save(QString::fromStdString((Artifacts() / "colour-eyedropper-page.png").string()));

    // Back on the hexagon page the next stroke, across the lower third, is red.
    ClickSourceTab(csHex);
    ASSERT_FALSE(EyeDropper->Enabled());
    Activate();
    const auto [red, after] = StrokeAfterPick(blank, first);
    ASSERT_GT(red.Count, 50) << "the red stroke painted";
    ASSERT_GT(after.Count, 50) << "the stroke after the pick painted";
    EXPECT_LT(HueDistance(after.Hue(), red.Hue()), 15.0) << "mean " << after.R << " " << after.G << " " << after.B;
}

TEST_F(EyeDropperPaint, TheColourMenuSwapsThePanelsPageAndTheWindowBindsTheEyedropper) {
    QAction* a = Form->findChild<QAction*>("Action_Toggle_EyeDropper");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isCheckable());
    Panel->SetColorSourceUI(csWheel);
    a->trigger();
    EXPECT_EQ(Panel->ColorSourceUI(), csEyeDropper);
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(EyeDropper->Enabled());
    a->trigger();
    EXPECT_EQ(Panel->ColorSourceUI(), csWheel);
    EXPECT_FALSE(a->isChecked());
    // The panel's entries the eyedropper needs are bound; the pans page's wait for it.
    const std::vector<std::string> empty = Ctl->EmptyHooks();
    for (const char* bound : {"TEyeDropperControlHost.ColorSource", "TEyeDropperControlHost.SetColorSource",
                              "TEyeDropperControlHost.MouseOverPanels", "TEyeDropperControlHost.PanelsHaveFocus",
                              "TEyeDropperControlHost.MouseOverMainWindow"})
        EXPECT_EQ(std::count(empty.begin(), empty.end(), bound), 0) << bound;
}

} // namespace
} // namespace lw
