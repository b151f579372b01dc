// The main window's keys and wheel in the Qt shell: a key the window's action shortcuts left goes to
// the logic's key-down table, then (when unused) its character to the character table; the canvas's
// wheel goes to FormMouseWheel. The keys' window entries are bound here.
#include <epoxy/gl.h>

#include "uFormMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "uFormMainWindow.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uMainWindowKeys.h"
#include "uPigmentBlender.h"

namespace lw {

namespace {
// Qt names a key by the character it produces, so shifted and unshifted forms such as Comma and
// Less are joined into one code. A key not listed becomes vkOther and can still be taken by its
// character in KeyToLogic.
TVirtualKey VirtualKeyOf(const QKeyEvent& k) {
    // Qt gives the keypad's plus and minus the same key values as the main ones. Only this
    // modifier tells them apart.
    const bool pad = k.modifiers() & Qt::KeypadModifier;
    switch (k.key()) {
    case Qt::Key_Tab: return vkTab;
    case Qt::Key_PageUp: return vkPageUp;
    case Qt::Key_PageDown: return vkPageDown;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_F2: return vkF2;
    case Qt::Key_F3: return vkF3;
    case Qt::Key_F4: return vkF4;
    case Qt::Key_F5: return vkF5;
    case Qt::Key_F6: return vkF6;
    case Qt::Key_F7: return vkF7;
    case Qt::Key_F8: return vkF8;
    case Qt::Key_F13: return vkF13;
    case Qt::Key_F14: return vkF14;
    case Qt::Key_Plus: return pad ? vkAdd : vkOemPlus;
    case Qt::Key_Equal: return vkOemPlus;
    case Qt::Key_Minus: return pad ? vkSubtract : vkOemMinus;
    case Qt::Key_Underscore: return vkOemMinus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vkOemComma;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vkOemPeriod;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_VolumeMute: return vkVolumeMute;
    case Qt::Key_VolumeDown: return vkVolumeDown;
    case Qt::Key_VolumeUp: return vkVolumeUp;
    default: return vkOther;
    }
}

// Other modifiers, such as Meta or the keypad flag, are dropped.
TShiftState ModifiersOf(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}
} // namespace

// The result tells the caller whether the logic took the key. The character table is tried only
// when the key-down table refused, so one press cannot act twice.
bool TFormMain::KeyToLogic(QKeyEvent& k) {
    TMainWindowKeys* keys = FLogic->Keys.get();
    if (!keys) return false;
    if (FProgramContext) FProgramContext->MakeCurrent();
    const TShiftState held = ModifiersOf(k.modifiers());
    bool used = keys->FormKeyDown(VirtualKeyOf(k), held);
    const QString text = k.text();
    // Function keys have no text and fail the size test. A letter such as é (233) fails the ASCII
    // test, which also keeps the cast to char in range.
    if (!used && text.size() == 1 && text[0].unicode() < 128)
        used = keys->FormKeyPress(static_cast<char>(text[0].unicode()), held);
    if (used) RenderAndRepaint();
    return used;
}

void TFormMain::FocusCanvas() {
    raise();
    activateWindow();
    // Focus comes after activation, since a widget in an inactive window receives keys only once
    // that window becomes active.
    if (FCanvas) FCanvas->setFocus(Qt::OtherFocusReason);
}

// Without Keys nothing is bound, the wheel included. The callbacks read the window's members when
// they are called, so actions and the frame may be created after this.
void TFormMain::BindKeys() {
    TMainWindow& w = *FLogic;
    if (!w.Keys) return;
    TMainKeysHost& h = w.Keys->Host;
    h.ClearActiveLayer = [this] {
        if (Action_Clear_Active_Layer) Action_Clear_Active_Layer->trigger();
    };
    h.FullScreen = [this] { return Frame && Frame->FullScreen(); };
    h.LeaveFullScreen = [this] {
        if (Frame) Frame->SetFullScreen(false);
    };
    h.ToolWindowsHidden = [this] { return ToolWinToggler.Hiding; };
    h.RestoreToolWindows = [this] {
        // Toggle works both ways, so it is called only while the windows are hidden. Otherwise
        // restoring would hide them.
        if (ToolWinToggler.Hiding) ToolWinToggler.Toggle();
    };
    h.FocusMainWindow = [this] { FocusCanvas(); };
    h.MiddleOrRightButtonHeld = [] {
        return bool(QGuiApplication::mouseButtons() & (Qt::MiddleButton | Qt::RightButton));
    };
    h.RenderNow = [this] { RenderAndRepaint(); };
    h.AutoSaveIfDue = [this] {
        // The action is made only when there is an auto-saver. Without one the lookup finds
        // nothing and the call does nothing.
        if (auto* a = findChild<QAction*>("Action_AutoSaveNow")) a->trigger();
    };
    h.PigmentBlenderPickup = [] {
        if (PigmentBlender) PigmentBlender->PickupPaint();
    };
    if (!FViewer) return;
    // The wheel: one event at a time; zoom about the pointer or the middle-button menu's item.
    FViewer->OnWheel = [this](QWheelEvent& e, QPointF p) {
        if (FProgramContext) FProgramContext->MakeCurrent();
        const QPoint a = e.angleDelta();
        // Some platforms report a wheel turned with Alt held as horizontal, so x stands in when y
        // is zero: (0, 120) gives 120 and (-120, 0) gives -120.
        const int delta = a.y() != 0 ? a.y() : a.x();
        if (delta == 0) return true;
        // Keys was checked when this was bound and is not checked again, so it must stay in place
        // while the viewer can send wheel events. The position loses its fraction: 10.7 becomes
        // 10.
        const bool handled = FLogic->Keys->FormMouseWheel(
            ModifiersOf(e.modifiers()), delta, {static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())});
        if (handled) e.accept();
        return handled;
    };
}

} // namespace lw
