// The automatic settler and the settle-paint overlay's logic (see uAutoSettler.h).
#include "uAutoSettler.h"

#include <algorithm>
#include <cmath>

#include "uConsole.h"

namespace lw {

TSettleOverlayLogic SettleOverlay;

// With wetness 0.2 and adjustment 0 this is 0.125 x 32 + 3 = 7 steps, or 9 in fast mode.
// Adjustment 1 doubles the 7 to 14, and -1 brings it to 0. A dry brush gives 0, or 2 in fast mode.
int32_t SettleStepCount(float w, float s, bool fastMode) {
    int32_t n = 0;
    if (w > kSettleDryWetness) {
        // Each step rounded to a 32-bit float, so no fused multiply-add changes a tie.
        volatile float inner = (w - kSettleDryWetness) * 32.0f;
        inner = inner + 3.0f;
        volatile float product = inner * (s + 1.0f);
        n = static_cast<int32_t>(std::nearbyint(product)); // the default rounding: ties to even
    }
    return fastMode ? n + 2 : n;
}

// ---- TMyTimer

bool TMyTimer::Tick() {
    if (!FEnabled) return false;
    // With a MaxCount of 7 the seventh tick fires. A MaxCount of 0 fires on every enabled tick.
    if (++FCounter >= FMaxCount) {
        // Cleared before the callback, which may itself stop or restart this timer.
        FCounter = 0;
        if (FOnTimer) FOnTimer();
    }
    return true;
}

// ---- TAutoSettler

TAutoSettler::TAutoSettler(std::function<void()> onTimer, std::function<float()> masterWetness,
                           std::function<float()> settlerDegree)
    : FMyTimer(std::move(onTimer)), FMasterWetness(std::move(masterWetness)), FSettlerDegree(std::move(settlerDegree)) {}

bool TAutoSettler::DryEnoughToSettleImmediately() const {
    // Wetness of exactly 0.075 counts as dry, and so does a missing reader.
    return !((FMasterWetness ? FMasterWetness() : 0.0f) > kSettleDryWetness);
}

bool TAutoSettler::ShouldRepeat() const {
    const float degree = FSettlerDegree ? FSettlerDegree() : 0.0f;
    // The step count must be above 3, so a nearly dry brush settles once and stops. A missing
    // degree reader gives 0, which does not count as a whole settle.
    return FTimerStepCount > 3 && FPassCount < FDryUpPassCount && degree != 1.0f ? FContinuous : false;
}

// ---- TSettleOverlayLogic

TSettleOverlayLogic::TSettleOverlayLogic() {
    // The settler comes after the overlay's own state: its counter fires the overlay.
    FAutoSettler = std::make_unique<TAutoSettler>(
        [this] { Timer1Timer(); }, [this] { return Host.MasterWetness ? Host.MasterWetness() : 0.0f; },
        [this] { return Host.SettlerDegree ? Host.SettlerDegree() : 0.0f; });
}

TSettleOverlayLogic::~TSettleOverlayLogic() = default;

std::string TSettleOverlayLogic::CaptionText() const {
    switch (FCaptionKind) {
    case ckNumber: return std::to_string(FCaptionNumber);
    case ckBracket: return "[" + std::to_string(FCaptionNumber) + "]";
    case ckDash: break;
    }
    return "-";
}

void TSettleOverlayLogic::SetCaption(TCaptionKind kind, int32_t number) {
    // The dash carries no number; forcing it to 0 lets a repeated dash match the stored caption
    // and skip the Changed call.
    if (kind == ckDash) number = 0;
    if (kind == FCaptionKind && number == FCaptionNumber) return;
    FCaptionKind = kind;
    FCaptionNumber = number;
    if (Host.Changed) Host.Changed();
}

void TSettleOverlayLogic::SetCircle(int32_t max, int32_t value) {
    if (max == FCircleMax && value == FCircleValue) return;
    FCircleMax = max;
    FCircleValue = value;
    if (Host.Changed) Host.Changed();
}

void TSettleOverlayLogic::Mirror() {
    // The mirrored values start at -1, which the circle's maximum does not hold at the start, so
    // the first call sends.
    if (FCircleMax == FMirroredMax && FCircleValue == FMirroredValue) return;
    FMirroredMax = FCircleMax;
    FMirroredValue = FCircleValue;
    if (Host.BrushPanelProgress) Host.BrushPanelProgress(FCircleMax, FCircleValue);
    if (Host.PaperOpProgress) Host.PaperOpProgress(FCircleMax, FCircleValue);
}

void TSettleOverlayLogic::SetAutoSettleEnabled(bool on) {
    if (on == FSwitch) return;
    FSwitch = on;
    if (Host.ShowSwitch) Host.ShowSwitch(on);
    SwitchChanged();
}

void TSettleOverlayLogic::SwitchChanged() {
    if (FSwitch && Host.AskSwitchToRGBAMode && !Host.AskSwitchToRGBAMode("Auto settle")) {
        FSwitch = false; // refused: the switch goes back off and auto settle stays off
        if (Host.ShowSwitch) Host.ShowSwitch(false);
    }
    FAutoSettleEnabled = FSwitch;
    if (Host.SetBrushAutoSettle) Host.SetBrushAutoSettle(FAutoSettleEnabled);
    UpdateBrushStatus(false);
    // Switching on starts no countdown by itself: true clears FBrushIsUp, so the counter waits
    // until the brush is next reported up.
    ReStartTimer(true);
    if (Host.EnableTimeAdjust) Host.EnableTimeAdjust(FAutoSettleEnabled);
    // The brush panel's switch raises nothing when it already shows this state.
    if (Host.BrushPanelSwitch) Host.BrushPanelSwitch(FAutoSettleEnabled);
}

void TSettleOverlayLogic::Tick() {
    // This tells whether the counter ran before the tick, while IsCounting below tells whether it
    // still runs after it. On the tick that settles and stops, neither caption branch applies, and
    // the dash comes one tick later. An adjusted count in brackets stays until its label time is
    // over.
    const bool counting = FAutoSettler->Timer().Tick();
    if (!counting && !FJustSpeedAdjusted) SetCaption(ckDash, 0);
    if (FAutoSettler->Timer().IsCounting()) SetCaption(ckNumber, FCircleValue);
    Mirror();
}

void TSettleOverlayLogic::Timer1Timer() {
    if ((Host.SettlerSettling && Host.SettlerSettling()) || (Host.BusyForSettle && Host.BusyForSettle())) {
        ReStartTimer(false); // the countdown starts again instead of settling now
        return;
    }
    // Two counts are nested: the timer fires every n ticks, and each firing moves the circle one
    // step towards max(n, 1). With n = 7 the settle comes after 7 x 7 = 49 ticks; with n = 0 it
    // comes on the first.
    SetCircle(FCircleMax, FCircleValue + 1);
    if (FCircleValue < FCircleMax) return;
    SettlePaint(false, false, false, FAutoSettler->DryEnoughToSettleImmediately());
    // Asked after the settle, because the decision reads the degree of the latest settle.
    const bool again = FAutoSettler->ShouldRepeat();
    if (Console)
        Console->Display("Auto settle pass " + std::to_string(FAutoSettler->FPassCount + 1) + (again ? ", again" : ", done"));
    if (again) {
        // SettlePaint has switched the counter off, so a repeat must start it again.
        ReStartTimer(false);
        FAutoSettler->IncrementPassCount();
    }
}

void TSettleOverlayLogic::SettlePaint(bool ForceSaveUndo, bool OverrideRegional, bool DisplayScreenHint,
                                      bool SkipSaveUndo) {
    // Only the first pass of a repeated settle may save by this option. SkipSaveUndo cancels the
    // option but not ForceSaveUndo, which saves in any case.
    const bool save = FSaveUndoBeforeSettle && FAutoSettler->FPassCount == 0 && !SkipSaveUndo;
    if (Host.MainSettlePaint) Host.MainSettlePaint(FSettleDegree, ForceSaveUndo || save, OverrideRegional, DisplayScreenHint);
    // A settle from any caller ends the running countdown, so the same paint is not settled again
    // by an old count.
    FAutoSettler->Timer().SetEnabled(false);
    SetCircle(FCircleMax, 0);
}

void TSettleOverlayLogic::UpdateBrushStatus(bool ShowUIFeedback) {
    UpdateBrushStatus(Host.MasterWetness ? Host.MasterWetness() : 0.0f,
                      Host.BrushAbsoluteSize ? Host.BrushAbsoluteSize() : 0.0f, ShowUIFeedback);
}

void TSettleOverlayLogic::UpdateBrushStatus(float aWetnessLevel, float aBrushSize, bool ShowUIFeedback) {
    FBrushWetness = aWetnessLevel;
    FBrushSize = aBrushSize;
    const int32_t n = SettleStepCount(aWetnessLevel, FSpeedAdjustment, FInFastMode);
    FAutoSettler->FTimerStepCount = n;
    // The maximum stays at least 1 even for a dry brush, and progress is cut to fit: a value of 6
    // becomes 3 when the count drops to 3.
    SetCircle(std::max(n, 1), std::min(FCircleValue, std::max(n, 1)));
    FAutoSettler->Timer().SetMaxCount(n);
    FSaveUndoPending = aWetnessLevel > kSettleDryWetness;
    if (ShowUIFeedback) TimeAdjustFeedback();
}

void TSettleOverlayLogic::TimeAdjustFeedback() {
    const int32_t n = SettleStepCount(FBrushWetness, FSpeedAdjustment, FInFastMode);
    SetCaption(ckBracket, n);
    SetCircle(std::max(n, 1), std::min(FCircleValue, std::max(n, 1)));
    FJustSpeedAdjusted = true;
    if (Host.StartTimeAdjustFeedback) Host.StartTimeAdjustFeedback(FSpeedAdjustment);
}

void TSettleOverlayLogic::SetBrushIsUp(bool v) {
    // A repeated up report returns here and does not set a running countdown back to 0.
    if (v == FBrushIsUp) return;
    FBrushIsUp = v;
    if (!FSwitch) return;
    if (v) {
        ReStartTimer(false);
    } else {
        FAutoSettler->Timer().SetEnabled(false);
        SetCircle(FCircleMax, 0);
    }
}

// Stops and clears the counter first, then enables it only if auto settle is on and the brush is
// up. Progress returns to 0 but the circle's maximum stays.
void TSettleOverlayLogic::ReStartTimer(bool StopForNow) {
    if (StopForNow) FBrushIsUp = false;
    FAutoSettler->Timer().StopTimer();
    if (FAutoSettleEnabled && FBrushIsUp) FAutoSettler->Timer().SetEnabled(true);
    SetCircle(FCircleMax, 0);
}

void TSettleOverlayLogic::CancelLastStrokeRegistration() {
    if (!FSwitch) return;
    // FBrushIsUp is left alone, so if the brush is up, another up report will not start the
    // countdown again before a down.
    FAutoSettler->Timer().SetEnabled(false);
    SetCircle(FCircleMax, 0);
    SetCaption(ckDash, 0);
}

void TSettleOverlayLogic::OnBrushDown(bool down, bool modeNeedsSettling) {
    if (down) {
        SetBrushIsUp(false);
        // Runs on every press, even when the brush already counted as down, so the step count
        // follows the brush's present wetness.
        UpdateBrushStatus(false);
    } else if (modeNeedsSettling) {
        SetBrushIsUp(true);
    }
}

void TSettleOverlayLogic::SetSettleDegree(float x) {
    FSettleDegree = x;
    // The slider call overwrites the degree with a whole twentieth from 0 to 1: 0.33 gives 6.6,
    // slider 7 and degree 0.35, while 1.4 ends as 1.
    SetDegreeSlider(static_cast<int32_t>(std::nearbyint(x * 20.0f)));
}

void TSettleOverlayLogic::SetSpeedAdjustSlider(int32_t v) {
    FSpeedSlider = std::clamp(v, -8, 8);
    // Slider 4 gives an adjustment of 0.5, and the ends give -1 and 1, the range SettleStepCount
    // expects.
    FSpeedAdjustment = static_cast<float>(FSpeedSlider) / 8.0f;
    TimeAdjustFeedback();
}

void TSettleOverlayLogic::SetDegreeSlider(int32_t v) {
    FDegreeSlider = std::clamp(v, 0, 20);
    FSettleDegree = static_cast<float>(FDegreeSlider) / 20.0f;
    if (Host.PaperOpSettleDegree) Host.PaperOpSettleDegree(FSettleDegree);
    if (Host.Changed) Host.Changed();
}

} // namespace lw
