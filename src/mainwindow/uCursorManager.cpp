// Key states to view-interaction states and the canvas cursor.
#include "uCursorManager.h"

#include "uClock.h"

namespace lw {

// The timer works as a one-shot: when it fires it makes a lone Alt acceptable again and switches
// itself off. UpdateKeyPressed starts it when Alt is released.
TCursorManager::TCursorManager() : FResetTimer(Clock().CreateTimer()) {
    FResetTimer->SetEnabled(false);
    FResetTimer->SetInterval(1000);
    FResetTimer->OnTimer = [this](TTimer& t) {
        ReadyToAcceptSingleAlt = true;
        t.SetEnabled(false);
    };
}

// Defaulted here and not in the header, which only forward-declares TTimer; unique_ptr needs the
// complete type to delete it.
TCursorManager::~TCursorManager() = default;

void TCursorManager::Init() {
    SetShowCursor(false);
    ReadyToAcceptSingleAlt = true;
}

// A controller key counts only while the host reports that the shortcut dialog exists; an unset
// host function gives false.
bool TCursorManager::Remote(const std::function<bool()>& key) const {
    return Host.ShortcutDialogExists && Host.ShortcutDialogExists() && key && key();
}

void TCursorManager::SetTarget(int cursor) {
    if (Host.SetTargetCursor) Host.SetTargetCursor(cursor);
}

void TCursorManager::UpdateKeyPressed(bool space, bool ctrl, bool alt, bool shift, bool mButton,
                                      bool menuIconTranslateDown, bool aidEnabled) {
    // Merged in first, so the controller's colour picker key acts as Alt in everything below: with
    // Space held it sets SpaceAltPressed.
    alt = alt || Remote(Host.RemoteColorPickerKeyPressed);
    PanKeyPressed = space || mButton;
    SpaceCtrlPressed = space && ctrl;
    SpaceAltPressed = space && alt;
    const bool eyeDropper = Host.EyeDropperEnabled && Host.EyeDropperEnabled();
    const bool erasing = Host.EraserErasing && Host.EraserErasing();
    MoveKeyPressed = (shift || menuIconTranslateDown) && !aidEnabled && !alt && !eyeDropper && !erasing;
    CtrlPressed = ctrl;
    AltPressed = alt;
    // Space+Alt means rotate, so a lone Alt is refused from here until the timer started by Alt's
    // release fires.
    if (SpaceAltPressed) ReadyToAcceptSingleAlt = false;
    if (FLastAltPressed && !alt) {
        FResetTimer->SetEnabled(false);
        FResetTimer->SetEnabled(true);
    }
    // ShiftPressed is stored before the call, so a handler that reads it sees the new state.
    if (shift != ShiftPressed) {
        ShiftPressed = shift;
        if (Host.EyeDropperOnMouseMove) Host.EyeDropperOnMouseMove();
    }
    AidAdjustAnglelPressed = aidEnabled && ctrl && !shift;
    AidRadialPressed = aidEnabled && ctrl && shift;
    SetTarget(SceneCursor());
    FLastAltPressed = AltPressed;
}

// Not a plain query: a changed result fires OnPanLayerStateChange. The new state is stored first,
// so a handler that asks again does not fire the event a second time.
bool TCursorManager::PanViewOrContentState() {
    const bool pan = PanKeyPressed || FViewPanIconDown || MoveKeyPressed ||
                     (RemotePanKeyPressed && Host.ShortcutDialogExists && Host.ShortcutDialogExists());
    if (pan != FLastPanState) {
        FLastPanState = pan;
        if (OnPanLayerStateChange) OnPanLayerStateChange(*this);
    }
    return pan;
}

bool TCursorManager::RotateState() const {
    return SpaceAltPressed || FViewRotateIconDown || Remote(Host.RemoteRotateKeyPressed);
}

bool TCursorManager::ZoomState() const {
    return SpaceCtrlPressed || FViewZoomIconDown || Remote(Host.RemoteZoomKeyPressed);
}

bool TCursorManager::InInteractState() {
    const bool pan = PanViewOrContentState();
    return pan || RotateState() || ZoomState() || MoveKeyPressed || SingleTouchPanning ||
           AidAdjustAnglelPressed;
}

// The order of the tests decides between overlapping states. Space alone sets PanKeyPressed, so
// Space+Ctrl is both pan and zoom, and zoom must be tested before pan to give crZoomInt. Pan is
// still evaluated first, for its change event.
int TCursorManager::SceneCursor() {
    const bool pan = PanViewOrContentState();
    if (MoveKeyPressed) return crMove;
    if (ZoomState()) return crZoomInt;
    if (RotateState() || AidAdjustAnglelPressed) return crRotate;
    if (pan) return crPanning;
    if (ActiveLayerNotVisible) return crNo;
    return FShowCursor ? crDefault : crNone;
}

void TCursorManager::OnKeyUp() {
    if (Host.TargetCursor && Host.TargetCursor() == crPanning) SetTarget(SceneCursor());
}

void TCursorManager::SetShowCursor(bool v) {
    FShowCursor = v;
    SetTarget(SceneCursor());
}

// The settings window receives all three button states together. The cursor is not updated here;
// it follows at the next SetTarget(SceneCursor()), normally from UpdateKeyPressed.
void TCursorManager::SetViewRotateIconDown(bool v) {
    FViewRotateIconDown = v;
    if (Host.SetViewButtonsDown)
        Host.SetViewButtonsDown(FViewPanIconDown, FViewZoomIconDown, FViewRotateIconDown);
}

void TCursorManager::SetViewZoomIconDown(bool v) {
    FViewZoomIconDown = v;
    if (Host.SetViewButtonsDown)
        Host.SetViewButtonsDown(FViewPanIconDown, FViewZoomIconDown, FViewRotateIconDown);
}

void TCursorManager::SetViewPanIconDown(bool v) {
    FViewPanIconDown = v;
    if (Host.SetViewButtonsDown)
        Host.SetViewButtonsDown(FViewPanIconDown, FViewZoomIconDown, FViewRotateIconDown);
}

} // namespace lw
