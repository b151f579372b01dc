#pragma once
// The automatic settler and the settle-paint overlay's logic. Wet paint settles into the layer by
// itself some simulated frames after the brush has left the paper (the wetter the brush, the longer
// the wait); every settle the interface asks for goes through TSettleOverlayLogic::SettlePaint.
//
// - TMyTimer counts simulated frames, not wall-clock time: the stepper ticks the overlay once per
//   simulated frame and the counter fires every MaxCount ticks.
// - TAutoSettler owns the counter and decides whether a settle repeats; the frame loop asks its
//   CanGoIdle before it parks for power saving.
// - TSettleOverlayLogic is the overlay window's state without widgets: the countdown circle (its
//   maximum and value), the settle button's caption, the switch, the two sliders. The window draws
//   what it holds and forwards its controls' changes; the panels that mirror the switch, the
//   countdown bar and the degree are reached through the host's entries (an empty entry is skipped).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lw {

// Wetness at or below which the brush counts as dry: its paint settles at once, with no undo save.
inline constexpr float kSettleDryWetness = 0.075f;

// The countdown's step count for master wetness w and time adjustment s (-1..1):
// Round(((w - 0.075) x 32 + 3) x (s + 1)) in 32-bit floats with ties to even, 0 at or below 0.075;
// fast mode adds 2.
int32_t SettleStepCount(float w, float s, bool fastMode);

// A frame counter: Tick counts while enabled and fires OnTimer every MaxCount ticks.
class TMyTimer {
public:
    explicit TMyTimer(std::function<void()> onTimer) : FOnTimer(std::move(onTimer)) {}
    // One tick: while counting the counter rises; on reaching MaxCount it returns to 0 and fires.
    // Returns whether it was counting.
    bool Tick();
    void StopTimer() {
        FCounter = 0;
        FEnabled = false;
    }
    void ReStartTimer() { FCounter = 0; }
    bool IsCounting() const { return FEnabled; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    int32_t MaxCount() const { return FMaxCount; }
    void SetMaxCount(int32_t v) { FMaxCount = v; }
    int32_t Counter() const { return FCounter; }

private:
    int32_t FCounter = 0;
    bool FEnabled = false;
    int32_t FMaxCount = 0;
    std::function<void()> FOnTimer;
};

class TAutoSettler {
public:
    // onTimer: the overlay's countdown firing; masterWetness and settlerDegree read the brush's
    // wetness and the paint settler's degree of its current or last settle.
    TAutoSettler(std::function<void()> onTimer, std::function<float()> masterWetness,
                 std::function<float()> settlerDegree);

    TMyTimer& Timer() { return FMyTimer; }
    const TMyTimer& Timer() const { return FMyTimer; }
    // The frame loop may park: the counter is not counting.
    bool CanGoIdle() const { return !FMyTimer.Enabled(); }
    // The brush's master wetness is not above 0.075.
    bool DryEnoughToSettleImmediately() const;
    void IncrementPassCount() { ++FPassCount; }
    void ResetPassCount() { FPassCount = 0; }
    // Another countdown after this settle: N > 3, fewer than FDryUpPassCount repeats so far and the
    // last settle not a whole one (degree exactly 1).
    bool ShouldRepeat() const;

    bool FContinuous = true;
    int32_t FTimerStepCount = 0;
    int32_t FPassCount = 0;
    int32_t FDryUpPassCount = 3;

private:
    TMyTimer FMyTimer;
    std::function<float()> FMasterWetness;
    std::function<float()> FSettlerDegree;
};

// The overlay's neighbours. Engine entries first (the simulation's composition binds them), then
// the main window's settle, then the window and the mirrored panels (the program's composition).
struct TSettleOverlayHost {
    std::function<float()> MasterWetness;     // 0
    std::function<float()> BrushAbsoluteSize; // 0
    std::function<bool()> SettlerSettling;    // the paint settler is settling: false
    std::function<float()> SettlerDegree;     // the settler's current or last degree: 0
    // The paper, the undo history or the file manager is busy: a firing waits (false).
    std::function<bool()> BusyForSettle;
    // The main window's settle (degree, save undo, override regional, screen hint).
    std::function<void(float degree, bool saveUndo, bool overrideRegional, bool screenHint)> MainSettlePaint;
    // Switching auto settle on asks for RGBA mode ("Auto settle"); empty: yes.
    std::function<bool(const std::string& feature)> AskSwitchToRGBAMode;
    std::function<void(bool on)> SetBrushAutoSettle; // the brush head's flag
    // The window: its switch shows a state (without raising its change), the time-adjustment
    // slider is enabled, the time-adjustment feedback starts (2 s label, hints off), and something
    // it draws changed (caption, circle).
    std::function<void(bool on)> ShowSwitch;
    std::function<void(bool enabled)> EnableTimeAdjust;
    std::function<void(float s)> StartTimeAdjustFeedback;
    std::function<void()> Changed;
    // The mirrors: the brush panel's switch and countdown bar, the paper-operations panel's bar and
    // settle degree.
    std::function<void(bool on)> BrushPanelSwitch;
    std::function<void(int32_t max, int32_t value)> BrushPanelProgress;
    std::function<void(int32_t max, int32_t value)> PaperOpProgress;
    std::function<void(float degree)> PaperOpSettleDegree;
};

class TSettleOverlayLogic {
public:
    TSettleOverlayLogic();
    ~TSettleOverlayLogic();
    TSettleOverlayLogic(const TSettleOverlayLogic&) = delete;
    TSettleOverlayLogic& operator=(const TSettleOverlayLogic&) = delete;

    TSettleOverlayHost Host;
    TAutoSettler& AutoSettler() { return *FAutoSettler; }
    const TAutoSettler& AutoSettler() const { return *FAutoSettler; }

    // ---- the settle button's caption: "-", the steps done ("%d") or the adjusted count ("[%d]")
    enum TCaptionKind : uint8_t { ckDash, ckNumber, ckBracket };
    TCaptionKind CaptionKind() const { return FCaptionKind; }
    int32_t CaptionNumber() const { return FCaptionNumber; }
    std::string CaptionText() const;
    // ---- the countdown circle
    int32_t CircleMax() const { return FCircleMax; }
    int32_t CircleValue() const { return FCircleValue; }

    // ---- operations
    // Switch := on (the overlay's switch, the brush panel's mirror, the colour panel and the main
    // window); its change runs when the state changes.
    void SetAutoSettleEnabled(bool on);
    bool AutoSettleEnabled() const { return FAutoSettleEnabled; }
    bool SwitchOn() const { return FSwitch; }
    // The stepper's tick, once per simulated frame.
    void Tick();
    // The counter's firing.
    void Timer1Timer();
    void SettlePaint(bool ForceSaveUndo, bool OverrideRegional, bool DisplayScreenHint, bool SkipSaveUndo);
    void UpdateBrushStatus(bool ShowUIFeedback);
    void UpdateBrushStatus(float aWetnessLevel, float aBrushSize, bool ShowUIFeedback);
    void SetBrushIsUp(bool v);
    bool BrushIsUp() const { return FBrushIsUp; }
    void ReStartTimer(bool StopForNow);
    void CancelLastStrokeRegistration();
    void SetInFastMode(bool v) { FInFastMode = v; }
    bool InFastMode() const { return FInFastMode; }
    void SetSaveUndoBeforeSettle(bool v) { FSaveUndoBeforeSettle = v; }
    bool SaveUndoBeforeSettle() const { return FSaveUndoBeforeSettle; }
    bool SaveUndoPending() const { return FSaveUndoPending; }
    // Degree := x: the degree slider := Round(x x 20) (its change then runs).
    void SetSettleDegree(float x);
    float SettleDegree() const { return FSettleDegree; }
    void SetBetaFeature(bool v) { FBetaFeature = v; }
    bool BetaFeature() const { return FBetaFeature; }
    // The stroke events: down stops the countdown (and reads the brush), up starts it when the
    // brush's mode needs settling.
    void OnBrushDown(bool down, bool modeNeedsSettling);

    // ---- the two sliders (stored values are clamped: -8..8 and 0..20)
    void SetSpeedAdjustSlider(int32_t v);
    int32_t SpeedAdjustSlider() const { return FSpeedSlider; }
    float SpeedAdjustment() const { return FSpeedAdjustment; }
    void SetDegreeSlider(int32_t v);
    int32_t DegreeSlider() const { return FDegreeSlider; }
    // The time-adjustment label's 2 s are over.
    void SpeedAdjustedTimerDone() { FJustSpeedAdjusted = false; }
    bool JustSpeedAdjusted() const { return FJustSpeedAdjusted; }
    float BrushWetness() const { return FBrushWetness; }
    // The mirrors take the countdown at once (a panel bound late).
    void ResendMirrors() {
        FMirroredMax = FMirroredValue = -1;
        Mirror();
    }

private:
    void SwitchChanged();
    void TimeAdjustFeedback();
    void SetCaption(TCaptionKind kind, int32_t number);
    void SetCircle(int32_t max, int32_t value);
    void Mirror();

    std::unique_ptr<TAutoSettler> FAutoSettler;
    bool FBetaFeature = false;
    bool FBrushIsUp = false;
    float FBrushWetness = 0.0f;
    float FBrushSize = 0.0f;
    // Off: an automatic settle belongs to the undo step of the stroke it follows (that stroke keeps
    // what the settle changes), so it takes no step of its own.
    bool FSaveUndoBeforeSettle = false;
    bool FSaveUndoPending = false;
    float FSpeedAdjustment = 0.0f;
    bool FJustSpeedAdjusted = false;
    bool FInFastMode = false;
    float FSettleDegree = 1.0f;
    bool FAutoSettleEnabled = false;
    bool FSwitch = false;
    int32_t FSpeedSlider = 0;
    int32_t FDegreeSlider = 10;
    int32_t FCircleMax = 100;
    int32_t FCircleValue = 0;
    TCaptionKind FCaptionKind = ckDash;
    int32_t FCaptionNumber = 0;
    // What the mirrors were last given (they take it again only when it changes).
    int32_t FMirroredMax = -1, FMirroredValue = -1;
};

// The program's one overlay logic (the simulation's composition binds its engine entries).
extern TSettleOverlayLogic SettleOverlay;

} // namespace lw
