// The engine's recording hooks bound to the stroke recorder.
#include "uStrokeRecorderBinding.h"

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uGradientRamp.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimComposition.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uStrokeRecorder.h"
#include "uTuft.h"
#include "uUtilsColor.h"

namespace lw {

// Points the engine's recording hooks at one recorder for as long as the object lives, and clears
// them again in the destructor. Commands from the module, the paper, the brush loading, the stroke
// events and the panels all go through one lambda, which drops them unless the recorder is
// recording. In the other direction the recorder's StartHost gets callbacks that read the brush
// and stepper values when they are called. The lambdas hold a plain pointer to the recorder, so it
// must outlive the binding.
TStrokeRecorderBinding::TStrokeRecorderBinding(TStrokeRecorder& recorder, TModPaintSim& sim,
                                               TSimComposition* composition)
    : FRecorder(recorder), FSim(sim), FComposition(composition) {
    TStrokeRecorder* r = &recorder;
    auto record = [r](char c, const std::vector<float>& p) {
        if (r->IsRecording()) r->RecordCommand(c, p);
    };
    sim.OnRecordCommand = record;
    if (Paper) Paper->OnRecordCommand = record;
    if (BrushHead) BrushHead->BrushLoading->OnRecordCommand = record;
    // Asks about playback, not recording, so this hook is not gated like the others.
    if (PaperDryer) PaperDryer->Host.Playing = [r] { return r->IsPlaying(); };
    if (TSimStrokeEvents* e = sim.StrokeEvents()) {
        e->Host.Recording = [r] { return r->IsRecording(); };
        e->Host.RecordCommand = record;
        // BrushHead is looked up at each call, and the tuft count is tested first because MainTuft
        // is dereferenced for its skeleton.
        e->Host.RecordSkeleton = [r] {
            if (r->IsRecording() && BrushHead && BrushHead->Tufts->Count() > 0)
                r->RecordSkeleton(*BrushHead->MainTuft().Skeleton);
        };
    }
    // A deposition slider's move is recorded as 'd' with its kind: 0 the colour panel's blend,
    // 1 the paper panel's deposit on saturated paper.
    if (composition) {
        composition->Colors.Hooks.RecordDeposition = [record](float v) { record('d', {0.0f, v}); };
        composition->PaperMat.Hooks.RecordDeposition = [record](float v) { record('d', {1.0f, v}); };
    }

    TRecordingStartHost& s = recorder.StartHost;
    s.MasterWetness = [] { return BrushHead ? BrushHead->BrushLoading->MasterWetness().FValue : 0.0f; };
    s.BrushSize = [] { return BrushHead ? BrushHead->Size() : 0; };
    s.EraserControl = [] { return BrushHead ? static_cast<int>(BrushHead->Eraser.Control()) : 0; };
    s.WetAreaLock = [] { return static_cast<int>(SimStepper.WetAreaLock); };
    s.ColorLoadingNodes = [] {
        std::vector<std::array<float, 3>> nodes;
        // Without a brush or a base gradient the list is empty, not filled with a default colour.
        const TGradientRamp* base = BrushHead ? BrushHead->BrushLoading->GradientEditorColorBase() : nullptr;
        if (!base) return nodes;
        for (int i = 0; i < base->StopCount(); ++i) {
            const TColor32 c = base->GetColor(i);
            // Channels stay in the 0 to 255 scale: a stop of 0xFF8040 gives {255, 128, 64}, and
            // its alpha is left out.
            nodes.push_back({static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                             static_cast<float>(c & 0xFF)});
        }
        return nodes;
    };
    s.ColorAdjustments = [] {
        if (!BrushHead) return std::array<float, 4>{};
        const TBrushLoading& l = *BrushHead->BrushLoading;
        return std::array<float, 4>{l.AdjustmentLightness.FAdjustmentRounded, l.AdjustmentSaturation.FAdjustmentRounded,
                                    l.AdjustmentHue.FAdjustmentRounded, l.AdjustmentShift.FAdjustmentRounded};
    };
}

// Tests each global again, since one that existed at construction may be null by now. Resetting
// StartHost drops the value callbacks in one step.
TStrokeRecorderBinding::~TStrokeRecorderBinding() {
    FSim.OnRecordCommand = nullptr;
    if (Paper) Paper->OnRecordCommand = nullptr;
    if (BrushHead) BrushHead->BrushLoading->OnRecordCommand = nullptr;
    if (PaperDryer) PaperDryer->Host.Playing = nullptr;
    if (TSimStrokeEvents* e = FSim.StrokeEvents()) {
        e->Host.Recording = nullptr;
        e->Host.RecordCommand = nullptr;
        e->Host.RecordSkeleton = nullptr;
    }
    if (FComposition) {
        FComposition->Colors.Hooks.RecordDeposition = nullptr;
        FComposition->PaperMat.Hooks.RecordDeposition = nullptr;
    }
    FRecorder.StartHost = {};
}

} // namespace lw
