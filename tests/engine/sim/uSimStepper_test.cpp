// The frame stepper's decisions against a pass-recording fake: pass order per mode and deposition
// state, the fluid divisor, slow frames, single-frame mode, panning, the guard and the frame end.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStepper.h"

namespace lw {
namespace {

// Stands in for the real passes: each call the stepper makes is appended to Log as text, so a test
// can compare the exact order of a frame's work without a GPU.
class TRecordingPasses : public TSimFramePasses {
public:
    std::vector<std::string> Log;
    // Makes the next Render throw. The flag clears itself before the throw, so just one pass
    // fails, and that pass is not logged.
    bool FailNextRender = false;
    void Render(TSimPass p) override {
        if (FailNextRender) {
            FailNextRender = false;
            throw std::runtime_error("shader failed");
        }
        Log.push_back(SimPassName(p));
    }
    void SetBrushMeshInUse(TMeshInUse m) override {
        // The mesh value indexes this table directly, so the names must stay in the order of the
        // enum's values.
        static const char* n[] = {"uhFront", "uhBack", "uhBackAndFront", "uhSelf"};
        Log.push_back(std::string("mesh ") + n[m]);
    }
    void SetTipStripeMode(TStripeMode m) override {
        // Switching stripes off leaves no entry, so an expected log lists only the places where
        // stripes are turned on.
        if (m != usNone) Log.push_back(m == usAA ? "stripe usAA" : "stripe usNormal");
    }
    // This entry and those below start with neither "FBO" nor "copy", so they appear in Log but
    // not in what Gpu() returns.
    void BlurPassAsNeeded(int32_t, bool) override { Log.push_back("blur"); }
    void CaptureAdjusterSource() override { Log.push_back("capture"); }
    void FlowMaskProgress(int32_t, int32_t) override { Log.push_back("flowmask"); }
    void PaintLiftProgress(int32_t) override { Log.push_back("lift"); }
    void QuarterModePass() override { Log.push_back("quarter"); }
    void UpdateActiveLayerSDF() override { Log.push_back("sdf"); }
    void GenerateLayerSDF(int32_t layer) override { Log.push_back("sdf layer " + std::to_string(layer)); }
    // The entries that are renders or copies (what the GPU does), in order.
    std::vector<std::string> Gpu() const {
        // Searching backwards from position 0 can match only at the very start, so rfind works
        // here as a prefix test.
        std::vector<std::string> r;
        for (const auto& s : Log)
            if (s.rfind("FBO", 0) == 0 || s.rfind("copy", 0) == 0) r.push_back(s);
        return r;
    }
};

using V = std::vector<std::string>;

// The host hooks read the fixture's fields through this each time they are called, so a test
// changes the conditions of the next frame by assigning a field, with no hook to bind again.
class StepperTest : public ::testing::Test {
protected:
    void SetUp() override {
        st.Init(nullptr);
        st.Passes = &passes;
        st.StepEnabled = true;
        // A pending request would put a dry-mask pass into the first frame even without a stroke
        // and upset the expected lists.
        st.DryMaskUpdateRequested = false;
        st.Host.BrushStroking = [this] { return stroking; };
        st.Host.FootprintWater = [this] { return water; };
        st.Host.BrushSimWetness = [this] { return wetness; };
        st.Host.UserPanning = [this] { return panning; };
        st.Host.QuickStroke = [this] { return quick; };
        st.Host.PigmentAdjusterOn = [this] { return adjuster; };
        st.Host.BlenderOn = [this] { return blender; };
        st.Host.Simple2D = [this] { return adjuster || blender; };
        st.Host.BrushTouching = [this] { return touching; };
        st.Host.DryerApplyingMoisture = [this] { return dryerApplying; };
        st.Host.OnGPUException = [this](const std::string& m) { errors.push_back(m); };
    }
    // Runs one unforced 0.01 s tick and returns only its renders and copies. Log is cleared first
    // and kept afterwards, so a test can still look at the other entries of that same frame.
    V Frame() {
        passes.Log.clear();
        st.Step(0.01, false);
        return passes.Gpu();
    }

    TSimStepper st;
    TRecordingPasses passes;
    bool stroking = false, panning = false, quick = false, adjuster = false, blender = false,
         touching = false, dryerApplying = false;
    // The defaults matter to the expected passes: water of 0.3 is below 0.5, so a stroke draws
    // both hulls into the dry mask, and a brush wetness above 0 keeps the wet-mask pass in lite
    // mode.
    float water = 0.3f, wetness = 0.5f;
    std::vector<std::string> errors;
};

TEST_F(StepperTest, PassOrderPerModeAndState) {
    struct Case {
        const char* name;
        int mode;
        bool dryOnDry;
        bool stroking;
        float water;
        float wetness;
        V want;
    };
    // These are the passes of a frame without a stroke under the default advection scheme, which
    // moves colour in two passes. Scheme 0 has a single colour pass instead.
    const V fluid = {"FBOWetMaskUpdate", "FBOAdvectPass1", "FBOAdvectPass2", "FBOLBMUpdate"};
    const V dep = {"FBODryMaskUpdate", "FBODryMaskUpdate", "FBOFootprintUpdate"};
    auto cat = [](V a, const V& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"idle full", smFull, false, false, 0.3f, 0.5f, fluid},
        {"stroke full, water below 0.5: back and front", smFull, false, true, 0.3f, 0.5f, cat(dep, fluid)},
        {"stroke full, much water: front only, no dry qualify beyond the setting", smFull, false, true, 0.7f,
         0.5f, cat({"FBODryMaskUpdate", "FBOFootprintUpdate"}, fluid)},
        {"dry on dry: colour but no wet mask, no LBM",
         smFull,
         true,
         false,
         0.3f,
         0.5f,
         {"FBOAdvectPass1", "FBOAdvectPass2"}},
        // Lite ink moves with the lite water in the wet-mask pass: no colour transport.
        {"lite stroke",
         smLite,
         false,
         true,
         0.3f,
         0.5f,
         {"FBODryMaskUpdate", "FBODryMaskUpdate", "FBOFootprintUpdate", "FBOWetMaskUpdate", "FBOLBMUpdate"}},
        {"lite, brush wetness 0: no wet mask", smLite, false, false, 0.3f, 0.0f, {"FBOLBMUpdate"}},
        {"full extra: not lite, no full-mode extras", smFullExtra, false, false, 0.3f, 0.0f, fluid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.FallbackSystemMode = c.mode;
        // The option is set before the wet flags because clearing them has no effect on the state
        // while it is off. Switching it off again brings the state back to wet on wet, so the rows
        // after the dry one start wet.
        st.SetDryOnDryModeEnabled(c.dryOnDry);
        if (c.dryOnDry) {
            st.SetBrushWet(false);
            st.SetPaperWet(false);
        }
        stroking = c.stroking;
        // The stepper deposits for one more frame after a stroke ends. Without this reset, a row
        // with no stroke that follows a stroke row would begin with deposition passes.
        st.WasStroking = false;
        water = c.water;
        wetness = c.wetness;
        EXPECT_EQ(Frame(), c.want);
    }
}

TEST_F(StepperTest, DepositionMeshesAndStripes) {
    stroking = true;
    st.Host.ShouldUseStripe = [](TDim2D, TDim2D, int32_t, int32_t, float) { return std::pair{true, false}; };
    Frame();
    // The back hull has no stripe entry because plain drawing is not logged. The front hull then
    // gets normal stripes, and the footprint pass draws both hulls at once with anti-aliased ones.
    const V want = {"mesh uhBack",      "FBODryMaskUpdate",    "stripe usNormal", "mesh uhFront",
                    "FBODryMaskUpdate", "mesh uhBackAndFront", "stripe usAA",     "FBOFootprintUpdate"};
    // Only the first eight entries are compared, which leaves the fluid passes after the
    // deposition out of this check.
    EXPECT_EQ(V(passes.Log.begin(), passes.Log.begin() + static_cast<long>(want.size())), want);
    // Full mode extras follow the fluid passes, then the frame end's distance field.
    EXPECT_EQ(V(passes.Log.end() - 3, passes.Log.end()), (V{"flowmask", "lift", "sdf"}));
}

TEST_F(StepperTest, DepositionRunsOneFrameAfterTheStrokeAndNotWhileMovingALayer) {
    stroking = true;
    EXPECT_EQ(Frame().front(), "FBODryMaskUpdate");
    stroking = false; // the stroke ended during the last frame: one more deposition
    EXPECT_EQ(Frame().front(), "FBODryMaskUpdate");
    // The extra deposition happens once: the second frame without a stroke goes straight to the
    // fluid passes.
    EXPECT_EQ(Frame().front(), "FBOWetMaskUpdate");
    bool moving = true;
    st.Host.MovingLayer = [&] { return moving; };
    stroking = true;
    // The brush is stroking here, yet the frame starts with the fluid passes, so moving a layer
    // overrides the stroke.
    EXPECT_EQ(Frame().front(), "FBOWetMaskUpdate");
}

TEST_F(StepperTest, WetAreaLockStopsDryMaskUnlessCtrl) {
    stroking = true;
    bool ctrl = false;
    st.Host.CtrlPressed = [&] { return ctrl; };
    // With the lock at 1 the stroke still leaves its footprint; only the dry-mask passes ahead of
    // it drop out.
    st.SetWetAreaLock(1, false);
    EXPECT_EQ(Frame()[0], "FBOFootprintUpdate");
    ctrl = true;
    EXPECT_EQ(Frame()[0], "FBODryMaskUpdate");
    // A requested update runs even when nothing else qualifies.
    ctrl = false;
    st.DryMaskUpdateRequested = true;
    EXPECT_EQ(Frame()[0], "FBODryMaskUpdate");
    // The request is used up by the frame that serves it, so it has to be made again for another
    // update.
    EXPECT_FALSE(st.DryMaskUpdateRequested);
}

TEST_F(StepperTest, FluidDivisorRunsFramesZeroThreeSix) {
    st.SetFluidFrameDivisor(3);
    std::vector<int> fluidFrames;
    for (int i = 0; i < 8; ++i) {
        // The number is read before the step because a completed step raises FrameCount. Frames
        // between the fluid ones still count but render nothing, so of frames 0 to 7 only 0, 3 and
        // 6 are recorded.
        const int frame = st.FrameCount;
        if (!Frame().empty()) fluidFrames.push_back(frame);
    }
    EXPECT_EQ(fluidFrames, (std::vector<int>{0, 3, 6}));
    st.SetFluidFrameDivisor(0); // below the slider's minimum: every frame
    EXPECT_EQ(st.FluidFrameDivisor, 1);
}

TEST_F(StepperTest, SlowFrames) {
    std::vector<int> slow;
    for (int i = 0; i < 11; ++i) {
        const int frame = st.FrameCount;
        Frame();
        if (st.SlowFrame) slow.push_back(frame);
    }
    // The default interval is 5, so the multiples of 5 are slow, frame 0 included.
    EXPECT_EQ(slow, (std::vector<int>{0, 5, 10}));
    dryerApplying = true;
    st.FrameCount = 0;
    slow.clear();
    for (int i = 0; i < 6; ++i) {
        const int frame = st.FrameCount;
        Frame();
        if (st.SlowFrame) slow.push_back(frame);
    }
    // While the dryer applies moisture, every second frame is slow in addition to the usual
    // multiples of 5: 0, 2 and 4 come from the dryer and 5 from the interval.
    EXPECT_EQ(slow, (std::vector<int>{0, 2, 4, 5}));
    // The dryer is still applying moisture, so some of these six frames would be slow if lock mode
    // 2 did not prevent it.
    st.SetWetAreaLock(2, false);
    for (int i = 0; i < 6; ++i) {
        Frame();
        EXPECT_FALSE(st.SlowFrame);
    }
    st.FallbackSystemMode = smFullExtra;
    st.SetWetAreaLock(0, false);
    // Frame 0 is slow in full mode, so restarting the count there leaves the system mode as the
    // only reason for a normal frame.
    st.FrameCount = 0;
    Frame();
    EXPECT_FALSE(st.SlowFrame) << "only full mode has slow frames";
}

TEST_F(StepperTest, SingleFrameModeAndForcedSteps) {
    st.SetSingleFrameProgress(true);
    EXPECT_TRUE(Frame().empty()) << "waits for a request";
    st.RequestSingleFrame();
    EXPECT_FALSE(Frame().empty());
    EXPECT_EQ(st.FrameCount, 1);
    // The requested frame switches stepping off again when it has run, so the next tick waits for
    // a new request.
    EXPECT_FALSE(st.StepEnabled);
    EXPECT_TRUE(Frame().empty());
    passes.Log.clear();
    st.StepOnce(); // forced
    EXPECT_EQ(st.FrameCount, 2);
    st.SetSingleFrameProgress(false);
    EXPECT_FALSE(Frame().empty());
    // Paused by the user: nothing until forced.
    st.StepEnabled = false;
    EXPECT_TRUE(Frame().empty());
    // The three frames so far are the requested one, the forced one and the one after single-frame
    // mode ended. The paused tick added nothing.
    EXPECT_EQ(st.FrameCount, 3);
    st.Step(0, true);
    EXPECT_EQ(st.FrameCount, 4);
    // A forced step does more than run one frame while paused: it also leaves stepping switched
    // on.
    EXPECT_TRUE(st.StepEnabled);
}

TEST_F(StepperTest, PanningOnlyRegeneratesLayerZeroDistanceField) {
    int resets = 0;
    st.Host.ResetUpdating = [&] { ++resets; };
    panning = true;
    Frame();
    // The whole log is compared, not just Gpu(), because distance-field work is not among the
    // entries that Gpu() returns.
    EXPECT_EQ(passes.Log, (V{"sdf layer 0"}));
    EXPECT_EQ(st.FrameCount, 0);
    EXPECT_EQ(resets, 0) << "nothing else happens on a panning tick";
    panning = false;
    Frame();
    EXPECT_EQ(st.FrameCount, 1);
    EXPECT_EQ(resets, 1);
}

TEST_F(StepperTest, QuickStrokeSkipsFluidUnlessFluidFrame) {
    quick = true;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(passes.Log, (V{"sdf"})) << "no full-mode passes either";
    st.SetFluidFrame(true);
    // The four are the wet-mask pass, the two advection passes and the LBM pass. Asking for a
    // fluid frame brings them back although the stroke is still quick.
    EXPECT_EQ(Frame().size(), 4u);
    st.SetFluidFrame(false);
    bool pusher = true;
    st.Host.PusherMode = [&] { return pusher; };
    EXPECT_EQ(Frame().size(), 4u) << "the pusher never skips";
}

TEST_F(StepperTest, TwoDimensionalStampModes) {
    adjuster = true;
    touching = false;
    EXPECT_TRUE(Frame().empty()) << "no fluid pass in adjuster mode; no stamp while not touching";
    touching = true;
    EXPECT_EQ(Frame(), (V{"FBOStamp2D"}));
    adjuster = false;
    blender = true;
    // The blender adds a second stamp pass for the dry paint, where the adjuster needs only the
    // first.
    EXPECT_EQ(Frame(), (V{"FBOStamp2D", "FBOStamp2DDryPaint"}));
    touching = false;
    EXPECT_TRUE(Frame().empty());
    // Lite mode has no 2-D stamp passes.
    touching = true;
    st.FallbackSystemMode = smLite;
    EXPECT_TRUE(Frame().empty());
}

TEST_F(StepperTest, AdjusterCapturesItsSourceAtTheSyncFrequency) {
    adjuster = true;
    touching = true;
    // 0.01 s frames; sync frequency 20 (the default): capture once 0.2 s have passed.
    int captures = 0;
    for (int i = 0; i < 25; ++i) {
        Frame();
        for (const auto& s : passes.Log)
            captures += s == "capture";
    }
    // The 25 frames cover 0.25 s, which is past the first capture at 0.2 s but short of a second
    // one at 0.4 s.
    EXPECT_EQ(captures, 1);
    EXPECT_LT(st.PigmentAdjusterFrames, 21);
}

TEST_F(StepperTest, DepositionState) {
    EXPECT_EQ(st.DepositionState, dsWetOnWet);
    st.SetBrushWet(false);
    st.SetPaperWet(false);
    EXPECT_EQ(st.DepositionState, dsWetOnWet) << "the option is off by default";
    st.SetDryOnDryModeEnabled(true);
    // The paper is set dry a second time now that the option is on; the same call made while it
    // was off left the state at wet on wet.
    st.SetPaperWet(false);
    st.OnBrushWetnessChange(0.06f);
    EXPECT_EQ(st.DepositionState, dsDryOnDry) << "0.06 counts as dry";
    st.OnBrushWetnessChange(0.0601f);
    // The limit itself counts as dry and anything above it as wet. The state's name gives the
    // brush first and the paper second, so a wet brush on dry paper is dsWetOnDry.
    EXPECT_EQ(st.DepositionState, dsWetOnDry);
    st.SetPaperWet(true);
    EXPECT_EQ(st.DepositionState, dsWetOnWet);
    st.SetBrushWet(false);
    EXPECT_EQ(st.DepositionState, dsDryOnWet);
    st.SetDryOnDryModeEnabled(false);
    EXPECT_TRUE(st.PaperWet);
    EXPECT_EQ(st.DepositionState, dsWetOnWet);
}

TEST_F(StepperTest, WetAreaLockReleaseDriesThePaper) {
    std::vector<bool> dries;
    st.Host.DryCompletely = [&](bool record) { dries.push_back(record); };
    st.SetWetAreaLock(1, true);
    st.SetWetAreaLock(1, true);
    st.SetWetAreaLock(2, true);
    EXPECT_TRUE(dries.empty());
    st.SetWetAreaLock(0, true);
    // Taking the lock, setting it again and changing from 1 to 2 do not dry the paper. Only the
    // return to 0 does, and just once.
    EXPECT_EQ(dries, (std::vector<bool>{true}));
}

TEST_F(StepperTest, AFailedFrameIsReportedAndTheFrameEnds) {
    int progress = 0;
    st.Host.DryerProgress = [&] { ++progress; };
    passes.FailNextRender = true;
    // The exception must be caught inside Step, or it would leave Frame() and end the test here.
    // Its text arrives through the OnGPUException hook.
    Frame();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "shader failed");
    EXPECT_FALSE(st.FrameInProgress) << "the main window waits on this flag";
    EXPECT_EQ(progress, 1) << "the dryer still progresses";
    // The failed frame is not counted, so the next tick runs as frame 0 again.
    EXPECT_EQ(st.FrameCount, 0);
    Frame();
    EXPECT_EQ(st.FrameCount, 1);
}

TEST_F(StepperTest, SkipCounterAndBusyPaper) {
    st.SkipFrameCounter = 2;
    Frame();
    Frame();
    EXPECT_EQ(st.FrameCount, 0);
    // Each skipped tick takes one off the counter and does not count as a frame, so normal
    // stepping resumes after two.
    EXPECT_EQ(st.SkipFrameCounter, 0);
    bool busy = true;
    st.Host.PaperBusy = [&] { return busy; };
    EXPECT_TRUE(Frame().empty());
    busy = false;
    Frame();
    // The count goes from 0 to 1 here, which shows that the tick with busy paper was not counted
    // either.
    EXPECT_EQ(st.FrameCount, 1);
}

TEST_F(StepperTest, FixedTimeStepReplacesTheCadencerDelta) {
    st.FixedTimeStep = 0.02;
    // The 0.5 passed in is ignored: with a fixed step of 0.02 set, that value becomes the frame's
    // delta time.
    st.Step(0.5, false);
    EXPECT_DOUBLE_EQ(st.LastDeltaTime, 0.02);
}

TEST_F(StepperTest, AdvectionSchemeZeroRendersOnePass) {
    st.SetAdvectionScheme(0);
    EXPECT_EQ(Frame(), (V{"FBOWetMaskUpdate", "FBOColorUpdate", "FBOLBMUpdate"}));
    st.ColorPassEnabled = false;
    st.WetMaskPassEnabled = false;
    // Each pass has its own switch: with colour and the wet mask off, the LBM pass still runs
    // alone.
    EXPECT_EQ(Frame(), (V{"FBOLBMUpdate"}));
}

TEST_F(StepperTest, ScissorFlowBoxFromTheStrokeRect) {
    st.ScissorFlow = true;
    st.Host.StrokeRect = [](TDim2D) { return TMyRect{4, 6, 20, 30}; };
    Frame();
    // The rectangle is given by its edges, the box by origin and size: 20 - 4 = 16 wide and 30 - 6
    // = 24 high, starting at 4, 6.
    EXPECT_EQ(st.ScissorBox, (TGLScissorBox{4, 6, 16, 24}));
}

TEST_F(StepperTest, SettingsWriteTheStepper) {
    TSettingsModel model;
    TSimStepper s;
    s.BindSettings(model);
    EXPECT_EQ(s.Settings, &model);
    // Controls the model does not know keep their defaults; those it knows take its values.
    EXPECT_EQ(s.FluidFrameDivisor, 1);
    EXPECT_EQ(s.SlowFrameInterval, 5);
    // The control is looked up by name and set only if the model has it, so the test does not
    // depend on its being there.
    if (auto id = model.Find("CheckBox_Scissoring")) model.SetBool(*id, false);
    s.Passes = &passes;
    s.StepEnabled = true;
    // This stepper is separate from the fixture's and has none of its hooks, so the stroke has to
    // be supplied here for the frame to deposit.
    s.Host.BrushStroking = [] { return true; };
    passes.Log.clear();
    s.Step(0, false);
    // No whole-map copy ahead of the deposition, scissored or not: the footprint pass keeps its
    // own pong valid under its box.
    EXPECT_EQ(passes.Gpu().front(), "FBODryMaskUpdate");
    s.UnbindSettings();
}

} // namespace
} // namespace lw
