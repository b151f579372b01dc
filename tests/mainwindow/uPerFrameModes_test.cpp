// The per-frame mode records: the fluid throttle of quick stroke mode, the anti-aliased snap's
// states, the stylus input mode's pen events and hover contribution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uPerFrameModes.h"

namespace lw {
namespace {

// Each expected value lies on a straight ramp from 5 at speed 0 to 50 at speed 0.1, held at 50
// beyond that: speed 0.05 gives 5 + 45 * 0.5 = 27.5, rounded up to 28.
TEST(QuickStrokeMode, ThrottleModulusFollowsTheBrushSpeed) {
    struct Case {
        float speed;
        int modulus;
    };
    for (const Case c : {Case{0.0f, 5}, Case{0.05f, 28}, Case{0.1f, 50}, Case{1.0f, 50}}) {
        // A fresh record per case, so no frame count carries over from the previous speed.
        TQuickStrokeMode q;
        q.ContinuousFlow = true;
        q.Host.WetStroke = [] { return true; };
        q.Host.BrushSpeed = [&] { return c.speed; };
        EXPECT_EQ(q.PreStep(), c.modulus) << c.speed;
    }
}

TEST(QuickStrokeMode, AStillWetStrokeRunsFluidFramesOn5_15_25) {
    TQuickStrokeMode q;
    q.ContinuousFlow = true;
    q.Host.WetStroke = [] { return true; };
    bool fluid = false;
    q.Host.SetFluidFrame = [&](bool v) { fluid = v; };
    int renders = 0;
    q.Host.RenderScreenNow = [&] { ++renders; };
    std::vector<int> fluidFrames;
    for (int frame = 1; frame <= 30; ++frame) {
        q.PreStep();
        // Sampled between the two steps, because PreStep decides the flag for the frame about to
        // run. The list holds 5 but not 6, so the flag lasts a single frame; frames 10, 20 and 30
        // render without fluid.
        if (fluid) fluidFrames.push_back(frame);
        q.PostStep();
    }
    EXPECT_EQ(fluidFrames, (std::vector<int>{5, 15, 25}));
    EXPECT_EQ(renders, 6); // a render after each toggle (frames 5, 10, ... 30)
    EXPECT_FALSE(q.RenderPending);
}

// Both conditions are needed for throttling. When either fails, PreStep returns 0, leaves the
// host's flag as it was and does not advance the frame count.
TEST(QuickStrokeMode, ADryStrokeOrNoContinuousFlowLeavesTheFluidFlagAlone) {
    TQuickStrokeMode q;
    int calls = 0;
    q.Host.SetFluidFrame = [&](bool) { ++calls; };
    q.Host.WetStroke = [] { return false; };
    q.ContinuousFlow = true;
    EXPECT_EQ(q.PreStep(), 0);
    q.Host.WetStroke = [] { return true; };
    q.ContinuousFlow = false;
    EXPECT_EQ(q.PreStep(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(q.ThrottleFrameCount, 0);
}

TEST(QuickStrokeMode, BeginKeepsTheNormalRenderWhileErasingEndRendersAtOnce) {
    TQuickStrokeMode q;
    // The log records call order as well as values: a capital letter is a switch turned on, a
    // small one turned off, and the digit is the layer passed to GenerateSDF.
    std::string log;
    q.Host.EraserActive = [] { return true; };
    q.Host.ShowNewStrokeRender = [&](bool v) { log += v ? "N" : "n"; };
    q.Host.SetScreenCacheNewStrokeMode = [&](bool v) { log += v ? "C" : "c"; };
    q.Host.StepZero = [&] { log += "s"; };
    q.Host.GenerateSDF = [&](int layer) { log += std::to_string(layer); };
    q.Host.RenderScreenNow = [&] { log += "r"; };
    q.BeginStep();
    EXPECT_TRUE(q.InNewStrokeMode);
    // With the eraser active, only the screen cache changes mode; no "N" is logged.
    EXPECT_EQ(log, "C");
    q.EndStep();
    EXPECT_FALSE(q.InNewStrokeMode);
    // Both switches go off before the step and the layer 0 field are redone, and the render comes
    // last so that it shows the finished result.
    EXPECT_EQ(log, "Cncs0r");
}

TEST(AADisplaySnap, StatesZeroTwoThree) {
    TAADisplaySnap s;
    int updates = 0, snaps = 0;
    s.Host.UpdateAllCache = [&] { ++updates; };
    s.Host.SnapDown = [&] { ++snaps; };
    s.Woken();
    EXPECT_EQ(s.State, 0);
    s.Snap();
    EXPECT_EQ(s.State, 2);
    s.Snap(); // not repeated while snapped
    EXPECT_EQ(snaps, 1);
    s.Woken();
    EXPECT_EQ(s.State, 3);
    // State 3 still counts as snapped: waking moves on from 2 without giving up the snap.
    EXPECT_TRUE(s.GetSnappedForAADisplay());
    s.Revert(); // the next pointer down
    EXPECT_EQ(s.State, 0);
    EXPECT_EQ(updates, 2);
    // Reverting from state 0 does nothing, so a repeated call costs no further cache update.
    s.Revert();
    EXPECT_EQ(updates, 2);
    // Turning the option off while snapped reverts; turning it on does not snap.
    s.SetAntialiasedDisplay(true);
    EXPECT_EQ(s.State, 0);
    // Snapping first gives the switch-off something to revert; from state 0 the check below would
    // pass regardless.
    s.Snap();
    s.SetAntialiasedDisplay(false);
    EXPECT_EQ(s.State, 0);
}

TEST(StylusInputMode, PressurePlusHoverBindsThePenEventsAndTheHoverContribution) {
    TStylusInputMode m;
    bool bound = false, mix = false;
    m.Host.BindPenEvents = [&](bool b) { bound = b; };
    m.Host.SetPressureHoverMix = [&](bool b) { mix = b; };
    // Set before the mode is on, the value is kept but has no effect until mode 1 applies it;
    // returning to mode 0 brings the effective value back to 0.
    m.SetStylusHoverContribution(0.7f);
    EXPECT_EQ(m.EffectiveHoverContribution, 0.0f);
    m.SetStylusInputMode(1);
    EXPECT_TRUE(bound);
    EXPECT_TRUE(mix);
    EXPECT_FLOAT_EQ(m.EffectiveHoverContribution, 0.7f);
    m.SetStylusInputMode(0);
    EXPECT_FALSE(bound);
    EXPECT_FALSE(mix);
    EXPECT_EQ(m.EffectiveHoverContribution, 0.0f);
}

} // namespace
} // namespace lw
