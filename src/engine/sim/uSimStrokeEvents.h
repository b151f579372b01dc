#pragma once
// The simulation's reactions to the start and end of a stroke and to every change of brush state
// (deposit colour, deposition mode, wetness, eraser, pigment adjuster, blender). The handlers keep
// the stepper, the paper and the textures in line with the brush and tell the main window, the
// panels and the settle-paint overlay what changed, through TSimStrokeHost (an empty entry does
// nothing, or gives the default beside it). Undo saves go through the brush head's stroke-down and
// the undo manager's interface. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uBrushHead.h"
#include "uBrushParams.h"

namespace lw {

class TSimStepper;

struct TSimStrokeHost {
    // Brush head and loading.
    std::function<float()> MasterWetnessOrStrength;     // 0
    std::function<void(bool canStart)> BrushStrokeDown; // TBrushHead.OnStrokeDown (saves undo)
    std::function<void(bool scissoring)> BrushStrokeUp; // TBrushHead.OnStrokeUp
    std::function<bool()> BrushStroking;                // false
    std::function<void()> LoadingStart;                 // normal loading start
    std::function<void(TVector4f color, float amount)> LoadingStartWithColor; // eye dropper
    std::function<void()> LoadingStrokeEnd;
    std::function<void()> RecordSkeleton; // while recording
    std::function<bool()> Recording;      // false
    std::function<void(char letter, const std::vector<float>& params)> RecordCommand;
    // Eye dropper.
    std::function<bool()> EyeDropperCanLoad; // enabled, over the canvas, settings window unfocused: false
    std::function<TVector4f()> EyeDropperColor;
    std::function<bool()> EyeDropperHalfWay; // false
    std::function<void(bool down)> SetEyeDropperStrokeDown;
    // Main window, panels, overlay, usage log.
    std::function<void()> SetPromptToSave;
    std::function<void()> OnStrokeStart;
    std::function<void(bool)> SettingsUpdateButtonStates;
    std::function<void(bool down)> OverlayBrushDown;
    std::function<void()> OverlayWetnessChange; // the settle overlay reads the brush again
    std::function<void()> CountStroke;
    std::function<void(const std::string& text)> ShowToolSwitchHint;
    std::function<bool()> StartedUp; // true
    std::function<void(TEraserControl)> BrushSetToolMode;
    std::function<void(float w)> SettingsMasterWetnessChange;
    std::function<void(float feibaiEasy)> SetFeibaiEasy;
    std::function<float(float level)> SetFloatingPointEasyWetness; // returns the wetness it gives
    std::function<void()> RefreshAllViewCaches;
    std::function<void(bool eraserMode)> SetNewStrokeEraserMode;
    std::function<void()> UpdateCacheCompositeShader;
    std::function<void(bool mask)> MaskOutSettledPaint; // the paint lifter
    std::function<void()> DryMaskFill;
    // Full mode and the pigment adjuster.
    std::function<bool()> FullMode;         // true
    std::function<int32_t()> ColorBlurMode; // 0
    std::function<int32_t()> BlurPassCount; // 3
    std::function<void()> RearmBlurPasses;
    std::function<void()> RequestFixLastDab;
    std::function<void()> CaptureAdjusterSource;
    std::function<void(bool on)> SetupDryPaintMapFloat;   // dry-mask size when on, else empty
    std::function<void(bool toFloat)> ConvertDryPaintMap; // 32-bit float or back to RGBA8
    std::function<void()> ClearSupPaintMap;
    // The paper.
    std::function<void(bool someWet)> PaperStrokeDown; // HasContent, SomePartIsWet, TPaper.OnStrokeDown
    std::function<void()> PaperStrokeUp;
    std::function<bool()> Scissoring; // footprint scissoring: true
};

class TSimStrokeEvents {
public:
    TSimStrokeEvents(TSimStepper& stepper) : FStepper(stepper) {}
    TSimStrokeHost Host;

    void DoStrokeDown(bool CursorCanStartStroke);
    void DoStrokeUp();
    void OnStrokeDown();
    void OnStrokeUp();
    void OnMasterWetnessChange(float w);
    void OnVeryEasyWetnessChange(float a);
    void OnEraserModeChange(TEraserControl control, bool onDown);
    void OnPigmentAdjusterModeChange(TPigmentAdjusterMode mode, bool onEnable);
    void OnBlenderModeChange(bool on);
    bool PigmentAdjusterOn() const { return FAdjuster != paOff; }
    bool EraserErasing() const { return FEraser == ecErase; }

private:
    TSimStepper& FStepper;
    TEraserControl FEraser = ecOff;
    TPigmentAdjusterMode FAdjuster = paOff;
};

} // namespace lw
