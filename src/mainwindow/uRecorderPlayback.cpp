// The stroke recorder's playback handlers.
#include "uRecorderPlayback.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushSkeleton.h"
#include "uCacheManager.h"
#include "uGradientRamp.h"
#include "uMasterWetness.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSimStepper.h"
#include "uStrokeRecorder.h"
#include "uTuft.h"
#include "uUndoManager.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
int R(float v) {
    return RoundHalfEven(v);
}
// A pose's head: its frame, its tip and base, the base lifted (the tip with it) so that the head
// clears the paper by its radius; Unlifted is the base before the lift.
struct TPlacedHead {
    T3DFrame Frame;
    TVector3f Tip, Base, Unlifted;
};

TPlacedHead PlaceHead(TBrushHead& h, const TBrushPost& p) {
    TPlacedHead q;
    q.Frame = BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
    q.Tip = p.Pos;
    q.Base = q.Unlifted = q.Tip - q.Frame.e1 * h.AbsoluteLength();
    const float radius = h.AbsoluteRadius();
    if (radius > q.Base.y) {
        q.Tip.y += radius - q.Base.y;
        q.Base = q.Tip - q.Frame.e1 * h.AbsoluteLength();
    }
    return q;
}

} // namespace

TRecorderPlayback::TRecorderPlayback(TModPaintSim& sim) : FSim(sim) {}

TRecorderPlayback::~TRecorderPlayback() {
    Unbind();
}

void TRecorderPlayback::Bind(TStrokeRecorder& r) {
    Unbind();
    FRecorder = &r;
    r.OnApplyBrushPost = [this](const TBrushPost& p, bool physics) { OnRecorderApplyBrushPost(p, physics); };
    r.OnApplyBrushConfig = [this](const TSpineConfig& c) { OnRecorderApplyBrushConfig(c); };
    r.OnBrushDown = [this](TStrokeRecorder&) { OnRecorderBrushDown(); };
    r.OnBrushUp = [this](TStrokeRecorder&) { OnRecorderBrushUp(); };
    r.OnPerformCommand = [this](char c, const std::vector<float>& p) { OnRecorderCommand(c, p); };
    r.OnPlaybackStart = [this](TStrokeRecorder&) { OnRecorderPlaybackStart(); };
    r.OnPlaybackRunning = [this](TStrokeRecorder&) { HoldTimeStep(); };
    r.OnPlaybackHalt = [this](TStrokeRecorder&) { ReleaseTimeStep(); };
}

void TRecorderPlayback::HoldTimeStep() {
    if (FHoldsTimeStep) return;
    FHoldsTimeStep = true;
    FTimeStepBefore = SimStepper.FixedTimeStep;
    // Recorded frames carry no time: each is played as one step of the same length, so a recording
    // paints alike however fast the machine draws. A step already fixed (the replay tool, a
    // benchmark) stays.
    if (!(SimStepper.FixedTimeStep > 0.0)) SimStepper.FixedTimeStep = kPlaybackTimeStep;
}

void TRecorderPlayback::ReleaseTimeStep() {
    if (!FHoldsTimeStep) return;
    FHoldsTimeStep = false;
    SimStepper.FixedTimeStep = FTimeStepBefore;
}

bool TRecorderPlayback::Playing() const {
    return FRecorder && FRecorder->IsPlaying();
}

void TRecorderPlayback::Unbind() {
    if (!FRecorder) return;
    FRecorder->OnApplyBrushPost = nullptr;
    FRecorder->OnApplyBrushConfig = nullptr;
    FRecorder->OnBrushDown = FRecorder->OnBrushUp = nullptr;
    FRecorder->OnPerformCommand = nullptr;
    FRecorder->OnPlaybackStart = nullptr;
    FRecorder->OnPlaybackRunning = FRecorder->OnPlaybackHalt = nullptr;
    ReleaseTimeStep();
    FRecorder = nullptr;
}

void TRecorderPlayback::OnRecorderApplyBrushPost(const TBrushPost& p, bool UpdatePhysics) {
    FPlace = p;
    FHasPlace = true;
    Run(Host.SetBrush6DOF, p, UpdatePhysics);
    if (FRestAtNextPose) {
        FRestAtNextPose = false;
        RestAt(p);
    }
    Run(Host.BrushShown);
}

void TRecorderPlayback::RestAt(const TBrushPost& Pose) {
    if (!BrushHead || BrushHead->Tufts->Count() == 0) return;
    const TPlacedHead q = PlaceHead(*BrushHead, Pose);
    BrushHead->ComeToRestAt(q.Frame, q.Tip, q.Base, Pose.Pitch,
                            FSim.Settings.Bool(TSettingsCtl::CheckBox_Stripe_Footprint_Center));
}

bool TRecorderPlayback::UpdatePlayedPosture(bool OnlyIfPosDeltaBigEnough, bool SkipDeform) {
    if (!FHasPlace || !BrushHead || !SimStepper.StepEnabled) return false;
    TBrushHead& h = *BrushHead;
    const TPlacedHead q = PlaceHead(h, FPlace);
    const TVector3f moved = q.Unlifted - h.BaseOrigin();
    if (OnlyIfPosDeltaBigEnough && std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z) < 0.0001f)
        return false;
    if (h.UpdateInProgress()) return false;
    FPlace.Pos = q.Tip;
    h.Update(q.Frame, q.Tip, q.Base, FPlace.Pitch, SkipDeform, FSim.Settings.Float(TSettingsCtl::FrameSlider_Stripe_Pos_Lerp),
             FSim.Settings.Bool(TSettingsCtl::CheckBox_Stripe_Footprint_Center));
    return true;
}

void TRecorderPlayback::OnRecorderApplyBrushConfig(const TSpineConfig& c) {
    if (!BrushHead || BrushHead->Tufts->Count() == 0) throw std::out_of_range("The brush has no tufts");
    BrushHead->MainTuft().Skeleton->Spine->SetConfiguration(c);
    Run(Host.BrushShown);
}

void TRecorderPlayback::OnRecorderBrushDown() {
    FSim.DoStrokeDown(true);
}

void TRecorderPlayback::OnRecorderBrushUp() {
    // A stroke closes once: a stroke end met with none open (playback begun inside a stroke, the end
    // of playback after the last stroke closed) changes nothing.
    if (BrushHead && !BrushHead->IsStroking()) return;
    if (Host.EndStroke)
        Host.EndStroke();
    else
        FSim.DoStrokeUp();
}

void TRecorderPlayback::OnRecorderPlaybackStart() {
    // What a playback paints must not hang on how many frames ran before it.
    SimStepper.RestartFrameCycle();
    FHasPlace = false;
    FRestAtNextPose = true;
}

void TRecorderPlayback::OnRecorderStop() {
    Run(Host.OnRecorderStop);
}

void TRecorderPlayback::OnRecorderCommand(char c, const std::vector<float>& p) {
    auto at = [&p](size_t i) { return i < p.size() ? p[i] : 0.0f; };
    if (!BrushHead) return;
    // A line is read from a file anyone may have written. A number that is no number sets nothing
    // (the line is refused); an infinite or huge one is held to its row's range by the row (the
    // settings model clamps every value it stores) or below, letter by letter.
    if (std::any_of(p.begin(), p.end(), [](float v) { return std::isnan(v); })) return;
    TBrushHead& h = *BrushHead;
    switch (c) {
    case 'B': {
        // A played size is held to the size row's range as it is now: a recording is read from a
        // file anyone may have written, and a size outside the range (a damaged "B 1e9" line) would
        // otherwise become the brush's and the row's. The size then goes through the row as the brush
        // panel sets it (the engine's binding sets the head's size with its spread, stripe size and
        // physics).
        TSettingsModel& m = FSim.Settings;
        const TSettingId row = TBrushCtl::FrameSlider_Brush_Size;
        const int lo = static_cast<int>(std::ceil(m.Min(row))), hi = static_cast<int>(std::floor(m.Max(row)));
        if (std::isnan(at(0))) return; // no size at all: the brush keeps its own
        const int size = std::clamp(R(std::clamp(at(0), -1e6f, 1e6f)), lo, std::max(lo, hi));
        if (Host.UserSetBrushSize)
            Host.UserSetBrushSize(size);
        else
            m.SetValue(row, size);
        return;
    }
    case 'C':
        Run(Host.SetColorProfile, R(at(0)));
        return;
    case 'P':
    case 'p':
        if (!Paper) return;
        if (at(0) == 100.0f && at(1) == 0.0f) {
            Paper->TranslateBegin(c == 'P');
        } else if (at(0) == 0.0f && at(1) == 100.0f) {
            Paper->TranslateEnd();
        } else {
            // A move of more than the paper's size takes everything off it already.
            const TVector2f size = FSim.GLPaperSize();
            Paper->Translate({std::clamp(at(0), -size.x, size.x), std::clamp(at(1), -size.y, size.y)}, size.x,
                             size.y);
        }
        return;
    case 'S':
        h.Straighten(true);
        return;
    case 'T':
        Run(Host.SetBrushProfile, R(at(0)));
        return;
    case 'a':
        if (Host.ColorAdjust)
            Host.ColorAdjust(R(at(0)), at(1));
        else
            h.BrushLoading->PerformAdjustment(R(at(0)), at(1));
        return;
    case 'c': {
        const bool ready =
            Host.ReadyForUserOperation
                ? Host.ReadyForUserOperation()
                : !h.IsStroking() && !(UndoManager && UndoManager->IsBusy()) && Paper && !Paper->IsBusy();
        if (ready && Host.ClearPaper) {
            Host.ClearPaper();
        } else if (ready && Paper && !Paper->IsTranslating()) {
            const bool underlayToo = Host.ClearDoublePressed && Host.ClearDoublePressed();
            (void)underlayToo; // the underlay comes with the layers panel
            Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        }
        return;
    }
    case 'd':
        Run(Host.SetDepositionParam, R(at(0)), at(1));
        return;
    case 'e':
        h.Eraser.SetControl(static_cast<TEraserControl>(std::clamp(R(at(0)), 0, 2)));
        return;
    case 'f':
        Run(Host.SetBrushStiffness, at(0));
        return;
    case 'h':
        Run(Host.CommandBrushMode, R(at(0)), at(1));
        return;
    case 'i':
        Run(Host.SetBrushScratchiness, at(0));
        return;
    case 'k':
        if (Host.SetLockAreaMode)
            Host.SetLockAreaMode(R(at(0)));
        else
            SimStepper.SetWetAreaLock(std::clamp(R(at(0)), 0, 2), true);
        return;
    case 'l': {
        // A node recorded without an alpha (as the colour panel records them) is opaque.
        const int alpha = p.size() > 4 ? R(at(4)) : 0xFF;
        if (Host.LoadColorLoadingNode) {
            Host.LoadColorLoadingNode(R(at(0)), R(at(1)), R(at(2)), R(at(3)), alpha);
            return;
        }
        // Until the colour panel exists the node goes straight into the brush's base gradient.
        TGradientRamp* base = h.BrushLoading->GradientEditorColorBase();
        TGradientRamp* work = h.BrushLoading->GradientEditorColor();
        auto byte = [](int v) { return static_cast<TColor32>(std::clamp(v, 0, 255)); };
        const TColor32 color = (byte(alpha) << 24) | (byte(R(at(1))) << 16) | (byte(R(at(2))) << 8) | byte(R(at(3)));
        if (!base || !TBrushLoading::LoadRecordedNode(*base, R(at(0)), color)) return;
        if (work) work->Assign(*base);
        h.BrushLoading->UpdateAdjustment(false);
        return;
    }
    case 'm':
        Run(Host.CommandMoist, R(at(0)));
        return;
    case 'r':
        if (Host.UserRedo)
            Host.UserRedo();
        else if (UndoManager)
            UndoManager->UserRedo();
        return;
    case 't':
        Run(Host.CommandTilt, at(0), at(1));
        return;
    case 'u':
        if (Host.UserUndo)
            Host.UserUndo();
        else if (UndoManager)
            UndoManager->UserUndo();
        return;
    case 'w':
        h.BrushLoading->MasterWetness().SetWetness(std::clamp(at(0), 0.01f, 1.0f));
        if (FRecorder && FRecorder->IsPlaying()) h.BrushLoading->ApplyMasterWetnessToEasyLevel();
        return;
    case 'x':
        Run(Host.SetPaperTextureShift, at(0), at(1));
        return;
    case 'L': {
        // The recorded layouts: (1, d) cycles the top layers (forward when d is not 0), (0, a, b)
        // moves layer a to b, two numbers swap them.
        if (!Paper) return;
        TLayerManager& lm = *Paper->LayerManager;
        const int n = lm.Count();
        auto valid = [n](int i) { return i >= 0 && i < n; };
        if (R(at(0)) == 1 && p.size() < 3) {
            if (n < 2) return;
            if (n == 2) {
                Paper->SwapLayers(0, 1);
            } else if (R(at(1)) != 0) {
                Paper->SwapLayers(1, 2);
                Paper->SwapLayers(0, 1);
            } else {
                Paper->SwapLayers(0, 1);
                Paper->SwapLayers(1, 2);
            }
        } else if (p.size() >= 3 && R(at(0)) == 0) {
            if (valid(R(at(1))) && valid(R(at(2))) && R(at(1)) != R(at(2)))
                Paper->MoveLayer(R(at(1)), R(at(2)));
        } else if (valid(R(at(0))) && valid(R(at(1))) && R(at(0)) != R(at(1))) {
            FSim.UserSwapLayers(R(at(0)), R(at(1)));
        }
        return;
    }
    default:
        return; // letters no row handles change nothing
    }
}

void TRecorderPlayback::AfterFrameRead() {
    SDFGenerator.GenerateForLayer(0);
    if (ScreenCaching) ScreenCaching->RenderNow(true);
}

} // namespace lw
