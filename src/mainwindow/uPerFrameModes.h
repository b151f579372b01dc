#pragma once
// Small mode records the frame loop and the pointer path consult every frame: quick stroke mode
// (the stroke in progress drawn through the new-stroke layer, with an optional throttle of the fluid
// passes), the anti-aliased display snap, the stylus input mode, the one-finger touch mode and the
// screen orientation. The settings dialogs change them; one instance of each lives in the main
// window. Main thread only.
#include <cstdint>
#include <functional>

namespace lw {

struct TQuickStrokeModeHost {
    // The screen cache and the simulation (bound to the engine's objects by the main window).
    std::function<void(bool)> SetScreenCacheNewStrokeMode;
    std::function<void(bool)> SetExtraBufferEnabled;
    std::function<void(bool)> SetSettlePaintFastMode;
    std::function<void()> ClearSupPaintMapLeavingWetBits;
    std::function<bool()> EraserActive; // false
    std::function<void(bool newStroke)> ShowNewStrokeRender;
    std::function<void()> StepZero;             // one simulation step of time step 0
    std::function<void(int layer)> GenerateSDF; // the signed-distance map of a layer
    std::function<void()> RenderScreenNow;      // the screen cache renders at once
    std::function<void()> RenderScreenContent;  // the screen content only
    std::function<void()> CheckAndFixTextureSize;
    std::function<float()> BrushSpeed; // horizontal length of the motion vector: 0
    std::function<bool()> WetStroke;   // false
    std::function<void(bool)> SetFluidFrame;
    std::function<void(const char* text)> DebugLine;
    std::function<void(bool visible)> SetScissorObjectsVisible;
};

class TQuickStrokeMode {
public:
    TQuickStrokeModeHost Host;
    bool InNewStrokeMode = false;
    bool Enabled = false;
    int32_t ThrottleFrameCount = 0;
    int32_t ThrottleToggleCount = 0;
    float Reserved = 1.0f;
    bool RenderPending = false;
    bool ContinuousFlow = false;

    void SetQuickStrokeMode(bool Value);
    void SetQuickStrokeScissor(bool Value);
    void SetQSMContinuousFlow(bool Value) { ContinuousFlow = Value; }
    void BeginStep();
    void EndStep();
    // Before each simulation step: the fluid throttle. Returns the modulus used (0 when it did nothing).
    int PreStep();
    void PostStep();
    void TextureCheck();
    void RenderScreen(bool full);
};

// The anti-aliased rendering of a still picture while the user is idle and zoomed out.
struct TAADisplaySnapHost {
    std::function<void()> SnapDown;       // the snap-down routine (the overlay hidden and restored)
    std::function<void()> UpdateAllCache; // all view caches
    std::function<void(const char* text)> DebugLine;
};

class TAADisplaySnap {
public:
    TAADisplaySnapHost Host;
    bool AntialiasedDisplay = false;
    uint8_t State = 0; // 0 not snapped, 2 snapped, 3 snapped and the user is active again

    bool GetSnappedForAADisplay() const { return State != 0; }
    void SetAntialiasedDisplay(bool Value);
    // The housekeeping tick's snap (the caller checked idle, the option and the scale).
    void Snap();
    void Woken() {
        if (State == 2) State = 3;
    }
    void Revert();
};

struct TStylusInputModeHost {
    // Binds (true) or clears (false) the stylus handler's pen-down and pen-up events.
    std::function<void(bool bind)> BindPenEvents;
    std::function<void(bool mix)> SetPressureHoverMix;
};

class TStylusInputMode {
public:
    TStylusInputModeHost Host;
    uint8_t Mode = 0; // 0 "Pressure", 1 "Pressure + Hover"
    float HoverContribution = 0.5f;
    float EffectiveHoverContribution = 0.0f;

    void SetStylusInputMode(uint8_t aMode);
    void SetStylusHoverContribution(float Value);

private:
    void Update() { EffectiveHoverContribution = Mode == 1 ? HoverContribution : 0.0f; }
};

class TOneFingerTouchMode {
public:
    bool OneFingerPaints = false;
    std::function<void()> OnChange;
    int32_t FirstTouchID = 0;
    bool OneFingerDown = false;

    void SetOneFingerTouchMode(bool Value) {
        OneFingerPaints = Value;
        if (OnChange) OnChange();
    }
    bool PaintsWithOneFingerDown() const { return OneFingerPaints && OneFingerDown; }
};

struct TScreenOrientationDetector {
    bool FAlreadySavedFirstHeight = false;
    bool FScreenOrientationFlipped = false;
    int32_t FSavedFirstHeight = 0;
    int32_t FCurrentScreenHeight = 0;

    void SaveFirstHeight(int32_t screenHeight) {
        if (FAlreadySavedFirstHeight) return;
        FAlreadySavedFirstHeight = true;
        FSavedFirstHeight = screenHeight;
    }
    // Returns whether the screen is in landscape (for the stylus handler).
    bool OnScreenResize(int32_t screenWidth, int32_t screenHeight) {
        FScreenOrientationFlipped = screenHeight != FSavedFirstHeight;
        FCurrentScreenHeight = FScreenOrientationFlipped ? screenWidth : screenHeight;
        return screenWidth > screenHeight;
    }
};

struct TPerFrameModes {
    TQuickStrokeMode QuickStroke;
    TAADisplaySnap AASnap;
    TStylusInputMode StylusInput;
    TOneFingerTouchMode OneFinger;
    TScreenOrientationDetector ScreenOrientation;
};

} // namespace lw
