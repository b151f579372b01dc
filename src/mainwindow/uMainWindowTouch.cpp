// The main window's touch handling, device feeds and gravity sensor: made at FormCreate and bound
// to the parts of this layer that ask for them (the stroke funnel's touch modifier and swipe test,
// the pointer's one-finger mode, the interaction queries).
#include "uDeviceFeeds.h"
#include "uGravitySensor.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPointerDispatch.h"
#include "uPointerToStroke.h"
#include "uTouchInput.h"

namespace lw {

void TMainWindow::CreateTouchAndFeeds() {
    if (!Feeds) Feeds = std::make_unique<TDeviceFeeds>(*this);
    if (!GravitySensor) GravitySensor = std::make_unique<TGravitySensor>();
    if (!Touch) {
        Touch = std::make_unique<TTouchInput>(*this);
        // Every Linux desktop session takes touch through the toolkit: the manipulator always exists.
        Touch->CreateManipulator();
    }
    TTouchInput& t = *Touch;
    if (!Host.IsCursorDrivingBrush) Host.IsCursorDrivingBrush = [this] { return Feeds->IsCursorDrivingBrush(); };
    if (Stroke) {
        TPointerToStrokeHost& s = Stroke->Host;
        s.Gesture3FingerSwipeDown = [&t] { return t.Gesture3FingerSwipe.FDown; };
        s.TouchDown = [&t](int x, int y) { t.TouchModifier.OnTouchDown(x, y); };
        s.TouchMove = [&t](int x, int y) { t.TouchModifier.OnTouchMove(x, y); };
        s.TouchUp = [&t](int x, int y) { t.TouchModifier.OnTouchUp(x, y); };
    }
    if (Pointer) Pointer->Host.OneFingerTouchMode = [this] { return Modes.OneFinger.OneFingerPaints; };
    // The touch modifier on its HUD sprite, at the window's scale; hidden until the settings switch it on.
    if (HUD && HUD->HUDTouchModifier) {
        t.TouchModifier.Init(HUD->HUDTouchModifier);
        t.TouchModifier.SetDPIScale(FDPIScale);
        t.TouchModifier.SetEnabled(false);
    }
    t.PlaceTouchCursor(Scene.Root);
    Modes.OneFinger.OnChange = [&t] { t.OnOneFingerTouchModeChange(); };
    t.OnOneFingerTouchModeChange();
    if (HUD) HUD->TwoFingerTapPresser.OnSingleTap = [&t](TDoublePresser&) { t.OnDoublePresserSingleTap(); };
}

} // namespace lw
