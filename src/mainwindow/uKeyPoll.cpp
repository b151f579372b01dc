// The frame loop's key poll.
#include "uKeyPoll.h"

#include "uCursorManager.h"
#include "uViewControl.h"

namespace lw {

namespace {
// Hooks may be left empty: Run then does nothing and Ask returns its default, where calling an
// empty std::function would throw.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
} // namespace

void TKeyPoll::TiltStep(const TKeyPollKeys& k, float dt) {
    const float step = ArrowSpeed * dt;
    float dPitch = 0.0f, dRoll = 0.0f;
    if (k.Left) dRoll += step;
    if (k.Up) dPitch += step;
    if (k.Right) dRoll -= step;
    if (k.Down) dPitch -= step;
    if (!(k.Left || k.Up || k.Right || k.Down)) {
        ArrowSpeed = 0.1f;
        return;
    }
    Run(Host.RotateBrush, dPitch, dRoll);
    Run(Host.DebugPitch, dPitch);
    // Closes a fraction dt of the gap to 1000, so the speed rises quickly at first: from 0.1 with
    // dt 0.01 it becomes about 10.1.
    ArrowSpeed += (1000.0f - ArrowSpeed) * dt;
    Run(Host.UpdateBrushPosture);
    Run(Host.FaderShowNow);
}

void TKeyPoll::PanStep(const TKeyPollKeys& k, float sceneScale, float dt) {
    if (!(k.Left || k.Up || k.Right || k.Down)) {
        ArrowSpeed = 0.3f;
        return;
    }
    // Dividing by the scale makes the scene step smaller as the scale grows; Poll lets only
    // positive scales through.
    const float step = ArrowSpeed / sceneScale * dt;
    float dx = 0.0f, dy = 0.0f;
    if (k.Left) dx -= step;
    if (k.Up) dy -= step;
    if (k.Right) dx += step;
    if (k.Down) dy += step;
    FView.PanViewBySceneStep(dx, dy);
    ArrowMoved = true;
    ArrowSpeed += (5.0f - ArrowSpeed) * dt;
    Run(Host.UpdateAllCache);
}

void TKeyPoll::Poll(const TKeyPollKeys& k, float sceneScale, float dt) {
    ArrowMoved = false;
    // Without focus only the arrows are skipped; the modifier keys below are still passed on.
    if (Ask(Host.HasFocus, false)) {
        if (Ask(Host.ArrowsTiltBrush, false))
            TiltStep(k, dt);
        else if (sceneScale > 0.0f)
            PanStep(k, sceneScale, dt);
    }
    FCursors.UpdateKeyPressed(k.Space, k.Ctrl, k.Alt || Ask(Host.RemoteAlt, false), k.Shift, k.Middle,
                              Ask(Host.PanningLayer, false), Ask(Host.AidEnabled, false));
    // Read after the keys are handed over, and once, so the icons, the brush and the stylus all
    // follow the same state in this frame.
    const bool interacting = FCursors.InInteractState();
    Run(Host.SetIconsTempDisabled,
        Ask(Host.WithinMomentSinceStroking, false) || interacting || Ask(Host.EyeDropperEnabled, false));
    Run(Host.SetFaderTempHide, interacting);
    if (!Ask(Host.LiteMode, true)) Run(Host.AltEyeDropper);
    if (interacting) {
        if (!Ask(Host.StylusMouseMode, true)) {
            Run(Host.SetStylusMouseMode, true);
            // Remembers that the switch was made here, so the end of the interaction turns mouse
            // mode off only then and leaves alone a mode that was already on.
            StylusForcedToMouseMode = true;
        }
    } else if (StylusForcedToMouseMode) {
        Run(Host.SetStylusMouseMode, false);
        StylusForcedToMouseMode = false;
    }
    FShiftDown = k.Shift;
}

} // namespace lw
