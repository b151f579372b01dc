// The per-frame mode records of the main window.
#include "uPerFrameModes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lw {

namespace {
// An unbound host entry is skipped, so the modes work with a partly filled host.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
} // namespace

void TQuickStrokeMode::SetQuickStrokeMode(bool Value) {
    Enabled = Value;
    Run(Host.SetExtraBufferEnabled, Value);
    Run(Host.SetSettlePaintFastMode, Value);
}

void TQuickStrokeMode::SetQuickStrokeScissor(bool Value) {
    Run(Host.SetScissorObjectsVisible, Value);
}

void TQuickStrokeMode::BeginStep() {
    Run(Host.ClearSupPaintMapLeavingWetBits);
    InNewStrokeMode = true;
    if (!Ask(Host.EraserActive, false)) Run(Host.ShowNewStrokeRender, true);
    Run(Host.SetScreenCacheNewStrokeMode, true);
}

// Leaves new-stroke mode before the zero-length step, the distance map of layer 0 and the final
// render, so these already run with the screen cache back in its normal mode.
void TQuickStrokeMode::EndStep() {
    Run(Host.ShowNewStrokeRender, false);
    InNewStrokeMode = false;
    Run(Host.SetScreenCacheNewStrokeMode, false);
    Run(Host.StepZero);
    Run(Host.GenerateSDF, 0);
    Run(Host.RenderScreenNow);
}

int TQuickStrokeMode::PreStep() {
    if (!ContinuousFlow || !Ask(Host.WetStroke, false)) return 0;
    const float speed = Ask(Host.BrushSpeed, 0.0f);
    ++ThrottleFrameCount;
    const float lerp = std::min(speed / 0.1f, 1.0f);
    // The faster the brush, the rarer the fluid frames: speed 0 gives 5, 0.05 gives 28, and 0.1 or
    // more gives 50.
    const int modulus = static_cast<int>(std::lround(lerp * 45.0f + 5.0f));
    if (Host.DebugLine) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "BrushSpd %.4f Lerp %.1f Mod %d", speed, lerp, modulus);
        Host.DebugLine(buf);
    }
    Run(Host.SetFluidFrame, false);
    if (ThrottleFrameCount % modulus == 0) {
        ++ThrottleToggleCount;
        // Only every second hit turns the fluid on: at a steady modulus of 5, frames 5 and 15 do
        // and frame 10 does not. Both kinds ask for a render, which PostStep carries out once.
        Run(Host.SetFluidFrame, ThrottleToggleCount % 2 == 1);
        RenderPending = true;
    }
    return modulus;
}

void TQuickStrokeMode::PostStep() {
    if (ContinuousFlow && RenderPending) {
        Run(Host.RenderScreenNow);
        RenderPending = false;
    }
}

void TQuickStrokeMode::TextureCheck() {
    if (Enabled) Run(Host.CheckAndFixTextureSize);
}

void TQuickStrokeMode::RenderScreen(bool full) {
    if (full)
        Run(Host.RenderScreenNow);
    else
        Run(Host.RenderScreenContent);
}

void TAADisplaySnap::SetAntialiasedDisplay(bool Value) {
    if (AntialiasedDisplay == Value) return;
    AntialiasedDisplay = Value;
    if (!Value) Revert();
}

void TAADisplaySnap::Snap() {
    // State 3 also stops here, so after the user has been active a new snap needs Revert first.
    if (State != 0) return;
    Run(Host.SnapDown);
    Run(Host.DebugLine, "FSnappedForAADisplay = TRUE");
    State = 2;
    Run(Host.UpdateAllCache);
}

void TAADisplaySnap::Revert() {
    if (State == 0) return;
    // Reset before the caches update, so code run by that hook already sees the display as not
    // snapped.
    State = 0;
    Run(Host.DebugLine, "FSnappedForAADisplay = False");
    Run(Host.UpdateAllCache);
}

void TStylusInputMode::SetStylusInputMode(uint8_t aMode) {
    Mode = aMode;
    Run(Host.SetPressureHoverMix, aMode == 1);
    Run(Host.BindPenEvents, aMode == 1);
    Update();
}

void TStylusInputMode::SetStylusHoverContribution(float Value) {
    // Kept in either mode but effective only in mode 1: 0.8 set in mode 0 gives 0 until the mode
    // changes.
    HoverContribution = Value;
    Update();
}

} // namespace lw
