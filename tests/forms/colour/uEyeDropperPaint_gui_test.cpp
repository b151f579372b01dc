// The eyedropper in the running window under Xvfb: a red stroke, then the brush loaded blue; Alt
// held over the red stroke shows the ring with the red under it (build/artifacts/colour-eyedropper.png),
// a press there loads the red, and the stroke painted after Alt is let go is red again; with
// "Auto save from eyedropper" the pans take the picked colour. The Colour menu's "Eyedropper" swaps
// the panel's page.
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTabWidget>

#include "ColourPanelFixture.h"
#include "uEyeDropper.h"
#include "uEyeDropperControl.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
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
    TEyeDropperControl* Ctl = nullptr;
};

TEST_F(EyeDropperPaint, AltAndAPressOnRedPaintLoadTheBrushRedAgain) {
    Form->findChild<QAction*>("Action_Show_PaintLoadPanel")->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    std::vector<TVector4f> pans;
    Ctl->Host.AddPanSetItem = [&](const TVector4f& c) { pans.push_back(c); };

    // A red stroke across the upper third, then the brush loaded blue.
    const int w = Canvas->width(), h = Canvas->height();
    PointerAt(QPoint(w / 2, h / 2));
    const QImage blank = Viewer();
    LoadFromCell(clRed);
    Activate();
    PointerAt(QPoint(w / 4, h / 3));
    Drag(QPoint(w / 4, h / 3), QPoint(w * 3 / 4, h / 3), 24);
    const QImage first = Viewer();
    LoadFromCell(clBlue);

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
    PointerAt(QPoint(w / 4, h * 2 / 3));
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(QPoint(w / 4, h * 2 / 3), QPoint(w * 3 / 4, h * 2 / 3), 24);
    const QImage second = Viewer();
    const int vh = second.height();
    const TMean red = ChangedMean(blank, first, 0, vh / 2);
    const TMean after = ChangedMean(first, second, vh / 2, vh);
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
