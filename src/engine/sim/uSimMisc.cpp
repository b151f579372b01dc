/*
 * Keeps the timing and state behind paper drying, re-wetting, effect runs and flow gravity, for
 * other code to read. A drying run sets a state that PaperDryerEvaporationValue turns into a water
 * loss, and ends through EndDryingRunWhenDone, reached from both the one-second timer and the
 * per-step OnProgressSimluation. The effects counter advances by Tick, which works out the run's
 * limit afresh before testing it. Host entries are tested before each call, so an unset one is
 * skipped.
 */
#include "uSimMisc.h"

#include <cmath>
#include <numbers>

#include "uClock.h"
#include "uPrompter.h"

namespace lw {

TPaperDryer* PaperDryer = nullptr;
TSFXMan SFXMan;

namespace {
// The timer comes back disabled, so nothing fires until its owner enables it.
std::unique_ptr<TTimer> MakeTimer(uint32_t ms, std::function<void()> onTick) {
    std::unique_ptr<TTimer> t = Clock().CreateTimer();
    t->SetEnabled(false);
    t->SetInterval(ms);
    t->OnTimer = [f = std::move(onTick)](TTimer&) { f(); };
    return t;
}
} // namespace

// ---- TDoublePresser

TDoublePresser::TDoublePresser(uint32_t windowMs) {
    FTimer = MakeTimer(windowMs, [this] { WindowElapsed(); });
}

TDoublePresser::~TDoublePresser() = default;

// A repeated press returns early, so it neither extends the window nor clears the two tap flags.
// Closing the window by hand stops the timer, so OnSingleTap is not raised for it.
void TDoublePresser::SetJustPressed(bool value) {
    if (value == FJustPressed) return;
    FJustPressed = value;
    FTimer->SetEnabled(false);
    if (!value) return;
    FTimer->SetEnabled(true);
    CancelSingleTap = false;
    TwoFingerJustUp = false;
}

void TDoublePresser::WindowElapsed() {
    // Cleared before the callback, so a handler that presses again opens a fresh window.
    FJustPressed = false;
    FTimer->SetEnabled(false);
    if (!CancelSingleTap && TwoFingerJustUp && OnSingleTap) OnSingleTap(*this);
}

// ---- TPaperDryer

TPaperDryer::TPaperDryer() {
    TimerDrying = MakeTimer(kDryingMs, [this] {
        ++FDryingSeconds;
        EndDryingRunWhenDone();
    });
}

TPaperDryer::~TPaperDryer() = default;

bool TPaperDryer::DryingTimerRunning() const {
    return TimerDrying->Enabled();
}

void TPaperDryer::SetDryingState(TDryingState state) {
    if (state == FDryingState) return;
    FDryingState = state;
    if (Host.SetDryingFlash) Host.SetDryingFlash(DryingInProgress());
}

void TPaperDryer::DryingRun(TDryingState state, const char* name, float recorded, bool record) {
    if (Host.ConsoleLine) Host.ConsoleLine(name);
    SetDryingState(state);
    FDryingFrames = 0;
    FDryingSeconds = 0;
    if (!Playing()) {
        TimerDrying->SetEnabled(false);
        // Both counts restart at zero with the timer, so a run begun during another owes its full
        // second and frames again.
        TimerDrying->SetEnabled(true);
        if (record) Record(recorded);
        return;
    }
    // A recorded drying replays at once: its steps run now and the state ends with them.
    TimerDrying->SetEnabled(false);
    // With the timer off, OnProgressSimluation counts no drying frames and cannot end the run, so
    // the state holds through all the steps.
    for (int i = 0; i < kPlaybackDryingSteps; ++i)
        if (Host.Step) Host.Step();
    SetDryingState(dsNone);
}

void TPaperDryer::DryGradually(bool record) {
    DryingRun(dsDryGradually, "DryGradually", -1.0f, record);
    DryButtonPresser.SetJustPressed(true);
}

void TPaperDryer::DryCompletely(bool record) {
    DryingRun(dsDryCompletely, "DryCompletely", -2.0f, record);
}

// The press window (1500 ms) outlasts the drying second: a click 1200 ms after the first still
// dries completely, though the gradual run may be over.
void TPaperDryer::UserClickDryButton() {
    if (Host.SaveUndo) Host.SaveUndo();
    if (DryButtonPresser.JustPressed())
        DryCompletely();
    else
        DryGradually();
}

void TPaperDryer::UserDryCompletely() {
    if (Host.SaveUndo) Host.SaveUndo();
    DryCompletely();
}

void TPaperDryer::WetWholePaper() {
    if (Host.ConsoleLine) Host.ConsoleLine("WetWholePaper");
    SetDryingState(dsWetWholePaper);
    // The guard puts the state back on every way out, including an exception from Step.
    struct TBackToNone {
        TPaperDryer* D;
        ~TBackToNone() { D->SetDryingState(dsNone); }
    } guard{this};
    if (Host.Step) Host.Step();
    Record(2.0f);
}

// A second call replaces the amount and restarts the ten frames; amounts do not add up.
void TPaperDryer::RewetPaintedArea(float amount) {
    FMoistureDelta = amount;
    FSetMoisutreFrameCount = kMoistureFrames;
    Record(1.0f);
    if (!Playing() || !Host.Step) return;
    // Every step counts a frame down; a step that returns early counts nothing, so the loop is
    // bounded by the frame count rather than left to wait for the count.
    for (int i = 0; i < kMoistureFrames && FSetMoisutreFrameCount > 0; ++i)
        Host.Step();
}

void TPaperDryer::OnProgressSimluation() {
    if (FSetMoisutreFrameCount > 0) --FSetMoisutreFrameCount;
    if (!TimerDrying->Enabled()) return;
    ++FDryingFrames;
    EndDryingRunWhenDone();
}

// Whichever of tick or step meets the last condition ends the run. Drying completely at 15 frames
// a second has 30 frames after two seconds and ends at frame 40, in the third; at 60 it ends on
// the first tick.
void TPaperDryer::EndDryingRunWhenDone() {
    if (!DryingRunDone()) return;
    TimerDrying->SetEnabled(false);
    SetDryingState(dsNone);
    if (Host.ConsoleLine) Host.ConsoleLine("DryingDone");
}

// ---- TSFXMan

void TSFXMan::SetFrameCounterEnabled(bool v) {
    FFrameCounterEnabled = v;
    FCurrentFrameCount = 0;
    if (v) FControlCodesMissingShown = false;
}

void TSFXMan::Tick() {
    if (!FFrameCounterEnabled) return;
    ++FCurrentFrameCount;
    if (FOnCounterTick) FOnCounterTick(FCurrentFrameCount);
    ApplyControlCodes();
    // With a limit of 3, ticks 1 to 3 pass and the fourth stops the run, while FrameInRange
    // already turns false at count 3.
    if (FAppliedMaxCount < FCurrentFrameCount) Stop();
}

void TSFXMan::ApplyControlCodes() {
    int32_t delta = 0;
    if (FFrameCounterModEnabled) {
        if (FOnGetControlCodes) {
            FMaxFrameCountMod = FOnGetControlCodes()[ChannelIndices[siFrameCount] & 3];
        } else if (!FControlCodesMissingShown) {
            // Once per run: a box at every frame would stall the program.
            FControlCodesMissingShown = true;
            ShowMessageBox(TMsgKind::mkInformation, "", "OnGetControlCodes Unassigned.");
        }
        // The code scales the delta and lround rounds halves away from zero: a delta of 10 with
        // code 0.25 adds 3 frames. Without a code source the last FMaxFrameCountMod stays in use.
        delta =
            static_cast<int32_t>(std::lround(static_cast<float>(FMaxFrameCountDelta) * FMaxFrameCountMod));
    }
    FCurrentFrameCountDelta = delta;
    FAppliedMaxCount = FMaxFrameCount + delta;
}

void TSFXMan::Stop() {
    // Switched off before the callbacks, so they find the counter finished.
    FFrameCounterEnabled = false;
    if (FOnCounterReset) FOnCounterReset();
    if (DryPaperOnCounterStop && FOnDryPaper) FOnDryPaper();
}

float TSFXMan::GetMultiplier(TSFXInput channel) const {
    if (!SFXMapTextureLoaded) return 0.0f;
    // AlwaysApplyBlock frees the block channel from the frame range only; it still needs the
    // loaded map and its own switch.
    const bool applies = FrameInRange() || (channel == siBlock && AlwaysApplyBlock);
    return FMultipilers[channel] * (FSFXEnabled[channel] ? 1.0f : 0.0f) * (applies ? 1.0f : 0.0f);
}

bool TSFXMan::IsActive() const {
    return SFXMapTextureLoaded && FFrameCounterEnabled &&
           (FMultipilers[siSource] > 0.0f || FMultipilers[siSink] > 0.0f || FMultipilers[siBlock] > 0.0f);
}

bool TSFXMan::ShouldApplySrcColMap() const {
    return FrameInRange() && IsActive() && SrcColMapTextureLoaded && SrcColMapEnabled;
}

std::array<float, 4> TSFXMan::GetChannelArray(TSFXInput channel) const {
    std::array<float, 4> r{0.0f, 0.0f, 0.0f, 0.0f};
    const float m = GetMultiplier(channel);
    r[ChannelIndices[channel] & 3] = m;
    r[3] = m;
    return r;
}

// The sink goes in negated and the last element is a flag, not an amount: source 0.8 on index 0
// and sink 0.3 on index 1 give (0.8, -0.3, 0, 1).
std::array<float, 4> TSFXMan::GetSourceSinkChannelArray() const {
    std::array<float, 4> r{0.0f, 0.0f, 0.0f, 0.0f};
    const float src = GetMultiplier(siSource), sink = GetMultiplier(siSink);
    if (FSFXEnabled[siSource]) r[ChannelIndices[siSource] & 3] = src;
    if (FSFXEnabled[siSink]) r[ChannelIndices[siSink] & 3] = -sink;
    r[3] = (src == 0.0f && sink == 0.0f) ? 0.0f : 1.0f;
    return r;
}

float PaperDryerEvaporationValue(TDryingState state, float surfaceEvaporation, float fps) {
    float e = state == dsDryGradually ? 0.001f : surfaceEvaporation;
    // Gradual drying at 50 fps gives 0.001 * 200 / 50 = 0.004. The two fixed values below ignore
    // the frame rate.
    if (fps != 0.0f) e = e * 200.0f / fps;
    if (state == dsDryCompletely) return 0.05f;
    if (state == dsWetWholePaper) return -0.05f;
    return e;
}

void TFlowGravity::Rotate() {
    // Under about 0.57 degrees the raw vector is used unchanged.
    if (std::fabs(FViewAngleRad) <= 0.01f) {
        FVector = FRawVector;
    } else {
        const float c = std::cos(FViewAngleRad), s = std::sin(FViewAngleRad);
        FVector = {FRawVector.x * c - FRawVector.y * s, FRawVector.x * s + FRawVector.y * c};
    }
}

void TFlowGravity::SetViewRotateAngle(float a) {
    FViewAngle = std::fabs(a) < 1e-4f ? 0.0f : a;
    // The sign is flipped so that gravity turns against the view: at 90 degrees a raw (0, 1)
    // becomes (1, 0).
    FViewAngleRad = -FViewAngle * std::numbers::pi_v<float> / 180.0f;
    Rotate();
    if (OnChange) OnChange(FViewAngle);
}

void TFlowGravity::SetVector(glm::vec2 v) {
    FRawVector = v;
    Rotate();
    // Turning keeps a vector's length, so the flag needs setting only here and not when the angle
    // changes.
    FIsZero = FVector.x == 0.0f && FVector.y == 0.0f;
}

} // namespace lw
