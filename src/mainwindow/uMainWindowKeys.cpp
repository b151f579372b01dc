/*
 * Turns key, character, wheel and dial input into brush, view, panel and host operations, and
 * holds a few brush and layer operations of the window. FormKeyDown and FormKeyPress switch on the
 * key; Esc goes on to EscCascade, which undoes one active mode per press. FormMouseWheel feeds the
 * HUD menu, whose event comes back through OnMMBMenuRotate, while the dial's menu event comes back
 * through OnDialMenuRotate. Both share the Step methods with the keys. Partial wheel deltas are
 * kept in two accumulators between events. Calls to panels and hosts go through Run and Ask, so an
 * empty entry is skipped.
 */
#include "uMainWindowHookQuery.h"
#include "uMainWindowKeys.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uCursorManager.h"
#include "uHUDMenu.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uStrokeRecorder.h"
#include "uPanelCommands.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcuts.h"
#include "uSimStepper.h"
#include "uViewControl.h"

namespace lw {

namespace {
// Calls an entry only when it is filled and drops its result. Callers still report the key as used
// when the entry is empty.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
// R is deduced from the default, not from the entry, so the default's type also fixes the result
// type. That is why DepositColor is asked with uint32_t(0) and not a plain 0.
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
// The wheel delta of one full notch; smaller deltas are fractions of it.
constexpr int kNotch = 120;
// Other bits in the shift state are masked off with this before the exact comparisons in
// FormKeyDown.
constexpr TShiftState kMods = ssShift | ssCtrl | ssAlt;
} // namespace

// ---------------------------------------------------------------------------------------------
// the panels' entries: which are empty, and what fills them

std::vector<std::string> TPanelCommands::EmptyEntries() const {
    return EmptyMainWindowEntries(*this);
}

// ---------------------------------------------------------------------------------------------

TMainWindowKeys::TMainWindowKeys(TMainWindow& window) : W(window) {
    // The menus exist only if the window's HUD was created before this object; otherwise no
    // handler is installed. The handlers capture this, so the object must stay alive and in place
    // for as long as the menus can raise events.
    if (W.HUD) {
        W.HUD->MMBMenu.OnWheelRotateEvent = [this](int d, TPoint2i p, int item, bool alt) {
            OnMMBMenuRotate(d, p, item, alt);
        };
        W.HUD->DialMenu.OnWheelRotateEvent = [this](int d, TPoint2i p, int item, bool alt) {
            OnDialMenuRotate(d, p, item, alt);
        };
    }
}

std::vector<std::string> TMainWindowKeys::EmptyHostEntries() const {
    return EmptyMainWindowEntries(Host);
}

// A filled host entry takes the line instead of the console, not in addition to it. With neither
// present the line is dropped.
void TMainWindowKeys::DebugLine(const std::string& s) const {
    if (Host.ConsoleDebug)
        Host.ConsoleDebug(s);
    else if (Console)
        Console->DebugMsg(s);
}

// Either source is enough. The state is asked again on each call, so a switch of debug mode takes
// effect at the next key.
bool TMainWindowKeys::DebugMode() const {
    return Ask(W.Host.DebugMode, false) || (Console && Console->InDebugMode);
}

// Called where Alt has served as a modifier, so that the same press is not also left ready to
// count as Alt on its own.
void TMainWindowKeys::StopLoneAlt() {
    if (W.CursorManager) W.CursorManager->ReadyToAcceptSingleAlt = false;
}

int TMainWindowKeys::TakeNotches(int& accumulator, int WheelDelta) {
    // A change of direction drops the remainder, so the first movement back does not have to work
    // off what was left over from the other way.
    if ((accumulator > 0 && WheelDelta < 0) || (accumulator < 0 && WheelDelta > 0)) accumulator = 0;
    // Deltas of 50, 50 and 50 give 0, 0 and then 1 notch with 30 left. A following -40 clears the
    // 30 first and leaves -40 waiting. A single -250 gives -2 and leaves -10.
    accumulator += WheelDelta;
    const int n = accumulator / kNotch; // towards zero: what is left waits for the next delta
    accumulator -= n * kNotch;
    return n;
}

// ---------------------------------------------------------------------------------------------
// steps

void TMainWindowKeys::StepBrushSize(int Delta) {
    // Steps from the stored setting, so keys, wheel and dial continue from the same size. No range
    // is checked here.
    W.UserSetBrushSize(W.Sim().Settings.Int(TBrushCtl::FrameSlider_Brush_Size) + Delta);
}

void TMainWindowKeys::StepScratchiness(bool Increase) {
    TSettingsModel& m = W.Sim().Settings;
    const TSettingId id = TBrushCtl::FrameImageSlider_Feibai_Easy;
    // On the slider's tenths, so that repeated steps stay exact.
    const double v = std::round(m.Value(id) * 10.0 + (Increase ? 1.0 : -1.0)) / 10.0;
    // A stored 0.34 stepped up becomes round(4.4) / 10 = 0.4, so a value between tenths lands on a
    // tenth with its first step.
    m.SetValue(id, v);
    char buf[32];
    // The value is read back from the model, so the hint shows what was actually stored rather
    // than what was asked for.
    std::snprintf(buf, sizeof buf, "Sc = %.1f", m.Value(id));
    if (W.HUD) W.HUD->BrushHint.ShowHUDHint(buf);
}

void TMainWindowKeys::StepHue(bool Increase) {
    // Half the 0.1 step that the comma and period keys use for hue.
    Run(W.Panels.UserHueAdjust, Increase ? 0.05f : -0.05f);
}

// ---------------------------------------------------------------------------------------------
// keys

bool TMainWindowKeys::FormKeyDown(TVirtualKey Key, TShiftState Shift) {
    // Starts as true so that the table's cases need not set it; only the default case clears it,
    // and the checks after the switch may set it again.
    bool used = true;
    TPanelCommands& p = W.Panels;
    switch (Key) {
    case vkDelete:
        Run(Host.ClearActiveLayer);
        break;
    case vkF2:
        Run(p.HotkeyToggleForm, kTabAppMenu);
        break;
    case vkF3:
        // In debug mode F3 does both: it switches the file version and still toggles its tab.
        if (DebugMode()) Run(Host.ToggleFileVersionToWrite);
        Run(p.HotkeyToggleForm, kTabPaperMat);
        break;
    case vkF4:
        Run(p.HotkeyToggleForm, kTabPaperOp);
        break;
    case vkF5:
        Run(p.HotkeyToggleForm, kTabLayers);
        break;
    case vkF6:
        Run(p.HotkeyToggleForm, kTabBrush);
        break;
    case vkF7:
        Run(p.HotkeyToggleForm, kTabColors);
        break;
    case vkF8:
        // The picker opens on the current deposit colour, and the eye dropper is switched off
        // along with it.
        Run(p.ShowHUDColorPicker, Ask(Host.DepositColor, uint32_t(0)));
        Run(p.SetEyeDropperEnabled, false);
        break;
    case vkF13:
    case vkF14:
        DebugLine(Key == vkF13 ? "F13Pressed := true" : "F14Pressed := true");
        // Without Alt these two keys are only logged, yet they still count as used.
        if (Shift & ssAlt) {
            StopLoneAlt();
            if (Key == vkF13)
                W.ActionViewRotateRight();
            else
                W.ActionViewRotateLeft();
        }
        break;
    default:
        used = false;
        break;
    }
    // The volume keys run their shortcut rows while "Volume Keys" is on.
    if (Key == vkVolumeMute || Key == vkVolumeDown || Key == vkVolumeUp)
        used = W.Shortcuts->VolumeKey(Key - vkVolumeMute) || used;
    // The modifier combinations (exactly these modifiers held).
    const TShiftState mods = Shift & kMods;
    // The modifiers must match exactly: Ctrl+Plus zooms in, but Ctrl+Shift+Plus does not match and
    // falls through this block.
    if (mods == ssCtrl) {
        if (Key == vkAdd || Key == vkOemPlus) {
            W.View.ZoomIn();
            used = true;
        } else if (Key == vkSubtract || Key == vkOemMinus) {
            W.View.ZoomOut();
            used = true;
        } else if (Key == vkOemComma || Key == vkOemPeriod) {
            Run(p.UserShiftAdjust, Key == vkOemComma ? -0.1f : 0.1f);
            used = true;
        }
    } else if ((mods == ssAlt || mods == (ssCtrl | ssAlt)) && (Key == vkOemComma || Key == vkOemPeriod)) {
        // Alt alone changes the saturation and Ctrl+Alt the hue, by the same 0.1 step.
        const float d = Key == vkOemComma ? -0.1f : 0.1f;
        if (mods == ssAlt)
            Run(p.UserSaturationAdjust, d);
        else
            Run(p.UserHueAdjust, d);
        StopLoneAlt();
        used = true;
    }
    // Runs for unused keys too, so it must stay outside the cases.
    W.ResetIdle();
    return used;
}

// Letters are matched through their upper-case form, but the typed case in Key still decides the
// meaning of A, Q, W, U and J. The groups below run from the common keys through the digits to the
// debug keys, and an unmatched character returns false.
bool TMainWindowKeys::FormKeyPress(char Key, TShiftState Held) {
    // While a file is being read or written only Esc is taken.
    if (Ask(W.Host.FileIOBusy, false) && Key != 27) return false;
    TPanelCommands& p = W.Panels;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold beyond ASCII.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
    const bool debug = DebugMode();
    switch (upper) {
    case 27:
        return EscCascade();
    case ' ':
        // Outside single-frame mode the space is left unused, so the caller can pass it on.
        if (!SimStepper.SingleFrameMode) return false;
        SimStepper.RequestSingleFrame();
        return true;
    case '+':
    case '=':
        W.View.ZoomIn();
        return true;
    case '-':
    case '_':
        W.View.ZoomOut();
        return true;
    case ',':
    case '.': {
        // Shift is tested before Ctrl, so with both held the saturation changes. With neither it
        // is the lightness.
        const float d = upper == ',' ? -0.1f : 0.1f;
        if (Held & ssShift)
            Run(p.UserSaturationAdjust, d);
        else if (Held & ssCtrl)
            Run(p.UserHueAdjust, d);
        else
            Run(p.UserLightnessAdjust, d);
        return true;
    }
    case '/':
        Run(p.UserResetAdjustment);
        return true;
    case '<':
    case '>':
        Run(p.DepositionBlendStep, upper == '>');
        return true;
    case '{':
    case '}':
        Run(p.UserMasterAlphaAdjust, upper == '}' ? 0.1f : -0.1f);
        return true;
    case '[':
        StepBrushSize(-1);
        return true;
    case ']':
        StepBrushSize(1);
        return true;
    case 'A':
    case 'S':
        // Shift+A is the alpha mode's key (its action shortcut takes it first where it exists).
        if (Key == 'A' && p.CycleAlphaMode) {
            p.CycleAlphaMode();
            return true;
        }
        // Reached by a, s and S, and by A when CycleAlphaMode is empty. Both cases of S increase
        // and both cases of A decrease.
        StepScratchiness(upper == 'S');
        return true;
    case 'M':
    case 'N':
        Run(p.SprayerRadiusDelta, upper == 'M' ? 0.1f : -0.1f);
        return true;
    case 'Q':
    case 'W': {
        // Without a brush the key is still taken, so it does not go on to anything else.
        if (!BrushHead) return true;
        TBrushLoading& l = *BrushHead->BrushLoading;
        // Q with Shift (upper case) and w add water; q and W take it away.
        const bool add = upper == 'Q' ? Key == 'Q' : Key == 'w';
        add ? l.UserWetnessAddOneStep() : l.UserWetnessMinusOneStep();
        return true;
    }
    case 'U':
        // Only the upper-case U in debug mode freezes or releases the brush; a lower-case u
        // toggles the pusher in debug mode as well.
        if (debug && Key == 'U') {
            if (BrushHead) BrushHead->SetFreezed(!BrushHead->Freezed());
        } else {
            Run(p.TogglePusher);
        }
        return true;
    case '\\':
        Run(Host.AutoSaveIfDue);
        return true;
    case '`':
    case '~':
        Run(p.ToggleOverlayVisible, upper == '~');
        return true;
    default:
        break;
    }
    // The digit itself is the profile number: '7' selects profile 7 and '0' profile 0.
    if (upper >= '0' && upper <= '9') {
        Run(p.SetCurrentProfile, upper - '0', false);
        return true;
    }
    // The keys below exist only in debug mode; otherwise they are reported as unused.
    if (!debug) return false;
    switch (upper) {
    case 'I':
        Run(Host.PigmentBlenderPickup);
        return true;
    case 'J':
        // Upper case adds one tuft, lower case removes one.
        if (BrushHead) BrushHead->SetActiveTuftCount(BrushHead->ActiveTuftCount() + (Key == 'J' ? 1 : -1));
        return true;
    case 'O':
        W.BrushDrivingEnabled = !W.BrushDrivingEnabled;
        return true;
    case 'P':
        W.SetSimulationPausedByUser(!W.SimulationPausedByUser());
        return true;
    case 'R':
        Run(Host.RecorderHotKey);
        return true;
    case 'T':
        Run(Host.RenderNow);
        return true;
    default:
        return false;
    }
}

// The order is the priority, and each step returns at once, so one press ends one thing. With the
// colour picker open over a rotated view, the first Esc hides the picker and a later one resets
// the rotation. An empty query answers false, which skips its step.
bool TMainWindowKeys::EscCascade() {
    TPanelCommands& p = W.Panels;
    TMainHUD* hud = W.HUD.get();
    if (Ask(p.HUDColorPickerVisible, false)) {
        Run(p.HideHUDColorPicker);
        return true;
    }
    if (hud && hud->DialMenu.Visible()) {
        hud->DialMenu.SetVisible(false);
        return true;
    }
    if (hud && hud->MMBMenu.Visible()) {
        hud->MMBMenu.SetVisible(false);
        return true;
    }
    if (Ask(p.AidEnabled, false)) {
        Run(p.ReleaseAid);
        return true;
    }
    if (Ask(p.PusherDown, false)) {
        Run(p.TogglePusher);
        return true;
    }
    if (Ask(p.NoColorDown, false)) {
        Run(p.ToggleNoColor);
        return true;
    }
    if (BrushHead && BrushHead->IsInSprayerMode()) {
        // The panel's entry is preferred; the brush is toggled directly only when that entry is
        // empty, otherwise it would be toggled twice.
        if (p.ToggleSprayer)
            p.ToggleSprayer();
        else
            BrushHead->ToggleSprayer();
        return true;
    }
    if (BrushHead && BrushHead->PigmentAdjusterMode() != paOff) {
        BrushHead->DisablePigmentAmountAdjuster();
        return true;
    }
    if (Ask(p.SmootherDown, false)) {
        Run(p.ReleaseSmoother);
        return true;
    }
    if (BrushHead && BrushHead->Eraser.IsErasing()) {
        BrushHead->Eraser.SetControl(ecOff);
        return true;
    }
    if (TCursorManager* c = W.CursorManager.get()) {
        if (c->ViewRotateIconDown()) {
            c->SetViewRotateIconDown(false);
            return true;
        }
        if (c->ViewZoomIconDown()) {
            c->SetViewZoomIconDown(false);
            return true;
        }
        if (c->ViewPanIconDown()) {
            c->SetViewPanIconDown(false);
            return true;
        }
    }
    // A tiny angle left by rounding counts as unrotated, so it does not use up an Esc press meant
    // for the steps below.
    if (std::fabs(W.View.ViewRotateAngle()) > 1e-3f) {
        W.View.ResetCameraRotateAngle();
        return true;
    }
    if (Ask(Host.FullScreen, false)) {
        Run(Host.LeaveFullScreen);
        return true;
    }
    if (Ask(Host.ToolWindowsHidden, false)) {
        Run(Host.RestoreToolWindows);
        Run(Host.FocusMainWindow);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// wheel and dial

bool TMainWindowKeys::FormMouseWheel(TShiftState, int WheelDelta, TPoint2i MousePos) {
    // Must come before the guard and the accumulators, so that a refused event leaves no trace in
    // either.
    if (W.PauseForDialogInteraction()) return false;
    // A wheel event that arrives while another is still being handled is dropped but reported as
    // handled.
    if (FInWheel) {
        DebugLine("Skip Wheel");
        return true;
    }
    // The guard is let go on every way out, an exception's too: a guard left set would swallow
    // every later wheel event.
    struct TGuard {
        // Held by reference so that the destructor clears the member itself and not a copy.
        bool& F;
        explicit TGuard(bool& f) : F(f) { F = true; }
        ~TGuard() { F = false; }
    } guard(FInWheel);
    const bool alternate = Ask(Host.MiddleOrRightButtonHeld, false);
    if (TMainHUD* hud = W.HUD.get()) {
        THUDMenu& menu = hud->MMBMenu;
        if (menu.Visible()) {
            // The selection moves by whole notches.
            const int n = TakeNotches(FMenuAccumulator, WheelDelta);
            // The menu gets one call per notch with the sign turned round: a delta of 240 becomes
            // two calls with -120.
            for (int i = 0; i < std::abs(n); ++i)
                menu.OnWheelRotate(n > 0 ? -kNotch : kNotch, MousePos, alternate);
        } else {
            // While the menu is hidden the delta goes through unsplit, because zooming wants the
            // small deltas that the notch counter would hold back.
            menu.OnWheelRotate(-WheelDelta, MousePos, alternate);
        }
    } else {
        // Without a HUD, item 4 is used directly: zoom, or view rotation in alternate mode.
        OnMMBMenuRotate(WheelDelta, MousePos, 4, alternate);
    }
    W.ResetIdle();
    Run(Host.RenderNow);
    return true;
}

void TMainWindowKeys::OnMMBMenuRotate(int WheelDelta, TPoint2i MousePos, int MenuItem, bool AlternateMode) {
    if (MenuItem == 4 && !AlternateMode) {
        // Zoom takes a touchpad's small deltas as they come.
        W.View.ZoomAtClientPoint(glm::vec2(float(MousePos.X), float(MousePos.Y)), WheelDelta);
        return;
    }
    // This accumulator is separate from the one that moves the menu selection, so browsing the
    // menu leaves no partial notch for a step. The stepping items share it.
    const int n = TakeNotches(FStepAccumulator, WheelDelta);
    if (n == 0) return;
    const bool up = n > 0;
    TPanelCommands& p = W.Panels;
    for (int i = 0; i < std::abs(n); ++i) {
        switch (MenuItem) {
        case 0:
            StepBrushSize(up ? 1 : -1);
            break;
        case 1:
            Run(p.UserLightnessAdjust, up ? 0.1f : -0.1f);
            break;
        case 2:
            if (BrushHead) up ? BrushHead->BrushLoading->UserWetnessAddOneStep()
                              : BrushHead->BrushLoading->UserWetnessMinusOneStep();
            break;
        case 3:
            StepScratchiness(up);
            break;
        case 4:
        // Item 4 gets here only in alternate mode, since plain zoom has returned above; item 5
        // rotates in both modes.
        case 5:
            if (up)
                W.ActionViewRotateLeft();
            else
                W.ActionViewRotateRight();
            break;
        case 6:
            if (up)
                W.UserRedo();
            else
                W.UserUndo();
            break;
        default:
            return;
        }
    }
}

void TMainWindowKeys::OnDialMenuRotate(int WheelDelta, TPoint2i MousePos, int MenuItem, bool) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Dial SelectedItem = %d WheelDelta = %d", DialSelectedItem, WheelDelta);
    DebugLine(buf);
    // Only the sign counts for the stepping items: one event is one step, however large its delta.
    const bool up = WheelDelta > 0;
    // The dial's own selection decides first; MenuItem matters only when that selection is 0.
    switch (DialSelectedItem) {
    case 0:
        switch (MenuItem) {
        case 0:
            StepBrushSize(up ? 1 : -1);
            break;
        case 1:
            // Only stored for the window, not applied here; a newer event replaces the value.
            W.FDialWheelDelta = WheelDelta;
            break;
        case 2:
            if (BrushHead) up ? BrushHead->BrushLoading->UserWetnessAddOneStep()
                              : BrushHead->BrushLoading->UserWetnessMinusOneStep();
            break;
        case 3:
            StepScratchiness(up);
            break;
        case 4:
            StepHue(up);
            break;
        default:
            break;
        }
        break;
    case 1:
        // Subtracted from a pending angle rather than applied here, so several events add up. A
        // delta of 2 takes off 11.25.
        W.FPendingCameraRoateAngle -= float(WheelDelta) * 5.625f;
        break;
    case 2:
        // Dial deltas are scaled up tenfold for the wheel zoom, so a dial delta of 12 acts like
        // one wheel notch of 120.
        W.View.ZoomAtClientPoint(glm::vec2(float(MousePos.X), float(MousePos.Y)), WheelDelta * 10);
        break;
    default:
        break;
    }
}

void TMainWindowKeys::OnSurfDialClick(bool dialHasSelectedItem) {
    if (TMainHUD* hud = W.HUD.get()) {
        if (dialHasSelectedItem) {
            hud->DialMenu.SetVisible(false);
        } else {
            hud->DialMenu.ToggleVisible();
            // Opening the dial's menu closes the middle-button menu, so the two are not shown
            // together.
            if (hud->DialMenu.Visible()) hud->MMBMenu.SetVisible(false);
        }
    }
    W.ResetIdle();
}

void TMainWindowKeys::OnSurfDialRotate(double Delta, TPoint2i MousePos, bool tiltControlActive,
                                       bool dialHasSelectedItem) {
    TMainHUD* hud = W.HUD.get();
    if (!hud) return;
    THUDMenu& menu = hud->DialMenu;
    const bool menuInUse = menu.Visible() || menu.Selected() >= 0;
    // The rotation is withheld from the menu only if tilt control is active, the dial has no
    // selected item, and the menu is neither visible nor holding a selection. In the default
    // rounding mode nearbyint takes halves to the even number, so 2.5 becomes 2.
    if (!(tiltControlActive && !dialHasSelectedItem && !menuInUse))
        menu.OnWheelRotate(static_cast<int>(std::nearbyint(Delta)), MousePos, false);
    // Told after the rotation, so the listener gets the menu state that the rotation left behind.
    Run(DialOnMenuVisibleToggle, menu.Visible(), menu.Selected());
    W.ResetIdle();
}

void TMainWindowKeys::OnSurfDialInitFail() {
    Run(HideDialPanel);
}

} // namespace lw

// ---------------------------------------------------------------------------------------------
// the window's own user operations of the brush and the layers

namespace lw {

void TMainWindow::UserSetBrushSize(int newSize) {
    Sim().Settings.SetValue(TBrushCtl::FrameSlider_Brush_Size, newSize);
    // Comes after the setting is stored, so the posture update can already see the new size.
    Run(Host.UpdateBrushPosture, false, false);
}

void TMainWindow::StraightenBrush() {
    if (!BrushHead) return;
    BrushHead->Straighten(true);
    // Recorded only if a brush was there to straighten and a recording is running.
    if (StrokeRecorder && StrokeRecorder->IsRecording()) StrokeRecorder->RecordCommand('S', {});
}

void TMainWindow::SetActiveLayer(int aToIndex) {
    TLayerManager* lm = Paper ? Paper->LayerManager.get() : nullptr;
    // An index out of range or equal to the active one changes nothing, but the cursor check below
    // still runs.
    if (lm && aToIndex >= 0 && aToIndex < lm->Count() && aToIndex != lm->ActiveLayerIndex())
        lm->SetActiveLayerIndex(aToIndex);
    UpdateCursorIfActiveLayerInvisible();
}

void TMainWindow::UpdateCursorIfActiveLayerInvisible() {
    if (!CursorManager) return;
    TLayerManager* lm = Paper ? Paper->LayerManager.get() : nullptr;
    TCustomPaintLayer* l = lm ? lm->ActiveLayer() : nullptr;
    // With no paper, layer manager or active layer, nothing counts as hidden.
    const bool hidden = l && !l->PaintLayerInfo.LayerVisible;
    // Leaves the cursor alone unless the visibility has changed, so this may be called freely.
    if (hidden == CursorManager->ActiveLayerNotVisible) return;
    CursorManager->ActiveLayerNotVisible = hidden;
    // The scene cursor follows at once (the no-entry cursor while hidden).
    CursorManager->SetShowCursor(CursorManager->ShowCursor());
}

} // namespace lw
