#pragma once
// Small engines around the simulation: the paper dryer (drying gradually or at once, wetting the
// whole paper, re-wetting painted areas), the effects frame counter and the flow gravity, which the
// fluid passes read each frame.
//
// Main thread only; the drying and double-press timers run on the program's clock (Clock()).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace lw {

enum TDryingState { dsNone, dsDryGradually, dsDryCompletely, dsWetWholePaper };

// Water the flow loses per frame over open paper: the paper's surface evaporation (or 0.001 while
// drying gradually), scaled to the frame rate (200 / fps, unscaled while fps is 0); 0.05 while
// drying completely and -0.05 (the paper gains water) while the whole paper is wetted.
float PaperDryerEvaporationValue(TDryingState state, float surfaceEvaporation, float fps);

class TTimer;

// Detects a second press: a press opens a window (1500 ms) during which JustPressed stays true; a
// user asks JustPressed at its second press. It also reports a lone two-finger tap: a two-finger
// release within the window (TwoFingerJustUp) that nobody cancelled raises OnSingleTap when the
// window ends.
class TDoublePresser {
public:
    explicit TDoublePresser(uint32_t windowMs = 1500);
    ~TDoublePresser();
    TDoublePresser(const TDoublePresser&) = delete;
    TDoublePresser& operator=(const TDoublePresser&) = delete;

    bool JustPressed() const { return FJustPressed; }
    // The value it has already: nothing. true: a press, which starts the window and clears
    // CancelSingleTap and TwoFingerJustUp; false: closes the window.
    void SetJustPressed(bool value);
    bool CancelSingleTap = false;
    bool TwoFingerJustUp = false;
    std::function<void(TDoublePresser&)> OnSingleTap;

private:
    void WindowElapsed();
    std::unique_ptr<TTimer> FTimer;
    bool FJustPressed = false;
};

// What the paper dryer asks of the program. Every entry may be empty (nothing happens, or false).
struct TPaperDryerHost {
    std::function<void()> Step;     // one simulation step (the stepper's Step(0, false))
    std::function<bool()> Playing;  // a stroke file is playing
    std::function<void()> SaveUndo; // the active layer, as a new undo action
    std::function<void(char Command, const std::vector<float>& Params)> RecordCommand; // while recording
    std::function<void(bool on)> SetDryingFlash;
    std::function<void(const std::string& text)> ConsoleLine;
};

// The paper dryer: a state the fluid passes read to override the paper's evaporation, and the
// moisture delta that re-wets painted areas for a few frames.
//
//   PaperDryer->UserClickDryButton();   // dries gradually for a second; a second click dries at once
//   PaperDryer->WetWholePaper();        // one step with every texel gaining water
class TPaperDryer {
public:
    static constexpr uint32_t kDryingMs = 1000;
    static constexpr int kPlaybackDryingSteps = 10;
    // Dry-to-touch holds for its second and at least these frames: at 0.05 of water a frame a
    // stroke's wet area is empty after about 20 frames, and the wet mask has dried out by 40. A
    // loaded machine that steps only a few frames in the second would leave the paper damp, to go
    // on drying (and changing its look) by the paper's own slow evaporation.
    static constexpr int kDryCompletelyFrames = 40;
    // A run whose loop steps no frames (nothing wet, the loop parked) ends after these seconds.
    static constexpr int kDryingMaxSeconds = 10;
    static constexpr int kMoistureFrames = 10;

    TPaperDryer();
    ~TPaperDryer();
    TPaperDryer(const TPaperDryer&) = delete;
    TPaperDryer& operator=(const TPaperDryer&) = delete;

    TPaperDryerHost Host;
    // The dry button's double press: a click within its window after a gradual drying dries at once.
    TDoublePresser DryButtonPresser;

    // A drying run: the state holds for a second, or during playback for ten immediate steps.
    // record: the run is recorded as "m" (-1 gradually, -2 completely) while recording.
    void DryGradually(bool record = true);
    void DryCompletely(bool record = true);
    void UserClickDryButton();
    void UserDryCompletely();
    // One simulation step in which every texel gains water ("m" 2).
    void WetWholePaper();
    // Adds amount of moisture to painted areas for the next ten steps ("m" 1).
    void RewetPaintedArea(float amount);

    float GetEvaporationValue(float surfaceEvaporation, float fps) const {
        return PaperDryerEvaporationValue(FDryingState, surfaceEvaporation, fps);
    }
    // After every simulation step: counts the moisture frames down, and the frames of a drying run
    // (which ends once its second is over and dry-to-touch has had its frames).
    void OnProgressSimluation();

    TDryingState DryingState() const { return FDryingState; }
    void SetDryingState(TDryingState state);
    bool DryingInProgress() const { return FDryingState != dsNone; }
    bool IsInDryCompleteState() const { return FDryingState == dsDryCompletely; }
    bool IsInWetWholePaperState() const { return FDryingState == dsWetWholePaper; }
    float GetMoistureDelta() const { return FSetMoisutreFrameCount > 0 ? FMoistureDelta : 0.0f; }
    bool IsApplyingMoistureDelta() const { return FSetMoisutreFrameCount > 0; }
    int MoistureFramesLeft() const { return FSetMoisutreFrameCount; }
    bool DryingTimerRunning() const;

private:
    void DryingRun(TDryingState state, const char* name, float recorded, bool record);
    bool Playing() const { return Host.Playing && Host.Playing(); }
    void Record(float param) const {
        if (Host.RecordCommand) Host.RecordCommand('m', {param});
    }

    TDryingState FDryingState = dsNone;
    int32_t FSetMoisutreFrameCount = 0;
    float FMoistureDelta = 0.0f;
    int32_t FDryingFrames = 0;  // frames stepped in the current timed drying run
    int32_t FDryingSeconds = 0; // its seconds gone
    std::unique_ptr<TTimer> TimerDrying;
    // Whether the timed drying run has had its second and its frames.
    bool DryingRunDone() const {
        return FDryingSeconds >= kDryingMaxSeconds ||
               (FDryingSeconds >= 1 && (FDryingState != dsDryCompletely || FDryingFrames >= kDryCompletelyFrames));
    }
    void EndDryingRunWhenDone();
};

// Made by the simulation module's CreateSimulationObjects, freed by DestroyPaintObjects.
extern TPaperDryer* PaperDryer;

enum TSFXInput { siSource, siSink, siBlock, siFrameCount };
enum TColorMapMode { cmLoop, cmFirstOnly };

// The special-effects frame counter: an effect run lasts a number of frames, optionally modulated
// by a control code, and each input channel has a multiplier and a switch.
struct TSFXMan {
    int32_t FMaxFrameCount = 0;
    int32_t FCurrentFrameCount = 0;
    std::array<float, 4> FMultipilers{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<bool, 4> FSFXEnabled{false, false, false, false};
    std::function<void()> FOnCounterReset;
    bool FFrameCounterEnabled = false;
    std::function<void(int32_t count)> FOnCounterTick;
    std::function<void()> FOnDryPaper;
    float FMaxFrameCountMod = 0.0f;
    int32_t FAppliedMaxCount = 0;
    bool FFrameCounterModEnabled = false;
    int32_t FMaxFrameCountDelta = 0;
    std::function<std::array<float, 4>()> FOnGetControlCodes;
    int32_t FCurrentFrameCountDelta = 0;
    bool SFXMapTextureLoaded = false, SrcColMapTextureLoaded = false, AlwaysApplyBlock = false,
         SrcColMapEnabled = false, DryPaperOnCounterStop = false;
    TColorMapMode ColorMapMode = cmLoop;
    bool FillColorFirstFrame = false, StartAnew = false, WetPaperFirst = false;
    std::array<int32_t, 4> ChannelIndices{0, 1, 2, 3};
    // The missing control-code source has been reported in this counter run.
    bool FControlCodesMissingShown = false;

    // At each frame end: counts while the counter runs and stops it past the applied maximum.
    void Tick();
    void ApplyControlCodes();
    void Stop();
    bool FrameInRange() const { return FFrameCounterEnabled && FCurrentFrameCount < FAppliedMaxCount; }
    bool CounterFinished() const { return !FFrameCounterEnabled; }
    float GetMultiplier(TSFXInput channel) const;
    bool IsActive() const;
    bool ShouldApplySrcColMap() const;
    std::array<float, 4> GetChannelArray(TSFXInput channel) const;
    std::array<float, 4> GetSourceSinkChannelArray() const;

    void SetMultiplier(TSFXInput channel, float v) { FMultipilers[channel] = v; }
    void SetSFXEnabled(TSFXInput channel, bool v) { FSFXEnabled[channel] = v; }
    // Switching the counter on starts the count at 0.
    void SetFrameCounterEnabled(bool v);
    void SetFrameCounterModEnabled(bool v) { FFrameCounterModEnabled = v; }
    void SetMaxFrameCount(int32_t v) { FMaxFrameCount = v; }
    void SetMaxFrameCountDelta(int32_t v) { FMaxFrameCountDelta = v; }
    void SetOnCounterTick(std::function<void(int32_t)> e) { FOnCounterTick = std::move(e); }
    void SetOnCounterReset(std::function<void()> e) { FOnCounterReset = std::move(e); }
    void SetOnDryPaper(std::function<void()> e) { FOnDryPaper = std::move(e); }
    void SetOnGetControlCodes(std::function<std::array<float, 4>()> e) { FOnGetControlCodes = std::move(e); }
};

extern TSFXMan SFXMan;

// A gravity vector for the flow passes that turns with the view; the module holds it
// (TModPaintSim::FlowGravity), the view turns it.
struct TFlowGravity {
    glm::vec2 FVector{0.0f, 0.0f}; // rotated
    glm::vec2 FRawVector{0.0f, 0.0f};
    bool FIsZero = true;
    float FViewAngle = 0.0f;    // degrees
    float FViewAngleRad = 0.0f; // minus the angle, radians
    std::function<void(float angleDegrees)> OnChange;

    void SetViewRotateAngle(float a);
    void SetVector(glm::vec2 v);
    glm::vec2 GetVector() const { return FVector; }
    bool IsZero() const { return FIsZero; }
    static float GetStrength() { return 0.15f; }

private:
    void Rotate();
};

} // namespace lw
