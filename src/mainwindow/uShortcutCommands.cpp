/*
 * Turns one raised shortcut command into a call on the part that carries it out: the brush head,
 * the window's keys, its view, a panel callback or a named action of the host. Paired commands
 * share a case and differ in the sign or direction they pass. A null pointer or an empty callback
 * is skipped, so a command can arrive before its target exists.
 */
#include "uShortcutCommands.h"

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uMainWindow.h"
#include "uMainWindowKeys.h"
#include "uPanelCommands.h"
#include "uViewControl.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
} // namespace

void RunShortcutCommand(TMainWindow& W, const TShortcutSetupHost& Host, TShortcutAssigment A, bool Pressed) {
    TPanelCommands& p = W.Panels;
    // handlerOnly reaches the host unchanged; saErase and saDry pass true, the commands of the
    // default case false.
    auto action = [&Host](TShortcutAssigment a, bool handlerOnly = false) {
        Run(Host.ExecuteAction, ShortcutActionName(a), handlerOnly);
    };
    switch (A) {
    case saNone:
        // Leaves without ResetIdle, so an unassigned trigger does not wake the window.
        return;
    case saWetnessInc:
    case saWetnessDec:
        if (BrushHead && BrushHead->BrushLoading)
            A == saWetnessInc ? BrushHead->BrushLoading->UserWetnessAddOneStep()
                              : BrushHead->BrushLoading->UserWetnessMinusOneStep();
        break;
    case saBrushSizeInc:
    case saBrushSizeDec:
        if (W.Keys) W.Keys->StepBrushSize(A == saBrushSizeInc ? 1 : -1);
        break;
    case saScratchinessInc:
    case saScratchinessDec:
        if (W.Keys) W.Keys->StepScratchiness(A == saScratchinessInc);
        break;
    case saLightnessInc:
    case saLightnessDec:
        Run(p.UserLightnessAdjust, A == saLightnessInc ? 0.1f : -0.1f);
        break;
    case saErase:
    case saDry:
        action(A, true);
        break;
    case saEraseState:
        if (BrushHead) {
            // Pressed counts in this case alone: true sets the override, and the false sent when
            // the row is released takes it away.
            BrushHead->Eraser.SetEraserOverride(Pressed);
            // The effective eraser state (tip or override) is announced where it changed.
            BrushHead->Eraser.SetStylusTipMode(BrushHead->Eraser.FStylusTipMode);
        }
        break;
    case saColorPicker:
    case saZoom:
    case saPan:
    case saRotate:
        break; // the held flags, set by the dispatcher
    case saColorPickerTog:
        Run(p.ToggleEyeDropper);
        break;
    case saZoomIn:
        W.View.ZoomIn();
        break;
    case saZoomOut:
        W.View.ZoomOut();
        break;
    case saOverlayTog:
        Run(p.ToggleOverlayVisible, false);
        break;
    case saSprayerTog:
        if (BrushHead) BrushHead->ToggleSprayer();
        break;
    case saSprayerRadInc:
    case saSprayerRadDec:
        Run(p.SprayerRadiusDelta, A == saSprayerRadInc ? 0.1f : -0.1f);
        break;
    case saClear:
        Run(Host.ClearPaper);
        break;
    case saPigmentAdj:
        if (BrushHead) BrushHead->CyclePigmentAmountAdjuster();
        break;
    case saPigmentInc:
        if (BrushHead) BrushHead->TogglePigmentAmountAdjusterInc();
        break;
    case saPigmentDec:
        if (BrushHead) BrushHead->TogglePigmentAmountAdjusterDec();
        break;
    case saPusherTog:
        Run(p.TogglePusher);
        break;
    case saLyrStainInc:
    case saLyrStainDec:
        Run(p.SetStainDelta, A == saLyrStainInc ? 0.1f : -0.1f);
        break;
    case saSaturationInc:
    case saSaturationDec:
        Run(p.UserSaturationAdjust, A == saSaturationInc ? 0.1f : -0.1f);
        break;
    default:
        // Commands such as undo, copy and flip have no case of their own and run by action name; a
        // new assignment without a case needs a name in ShortcutActionName, or the host is handed
        // null.
        action(A);
        break;
    }
    W.ResetIdle();
}

} // namespace lw
