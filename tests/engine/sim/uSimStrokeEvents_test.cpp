// Stroke start and end and the brush-state handlers against recording hosts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uSimStepper.h"
#include "uSimStrokeEvents.h"

namespace lw {
namespace {

// Runs the stroke and mode handlers on a real stepper whose host callbacks each append a short
// word to one shared log. Comparing the whole log checks which hosts ran, in what order, and that
// no other recorded host ran. State the handlers leave behind is read from the stepper itself. A
// test clears the log between steps, so entries from its setup calls don't count.
class StrokeEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reads the member at call time, so a test can change wetness between two strokes without
        // setting the host again.
        ev.Host.MasterWetnessOrStrength = [this] { return wetness; };
        ev.Host.PaperStrokeDown = [this](bool wet) { log.push_back(wet ? "paper wet" : "paper dry"); };
        ev.Host.BrushStrokeDown = [this](bool can) {
            log.push_back(can ? "brush down" : "brush down (no start)");
        };
        ev.Host.OnStrokeStart = [this] { log.push_back("stroke start"); };
        ev.Host.LoadingStart = [this] { log.push_back("load"); };
        ev.Host.LoadingStartWithColor = [this](TVector4f, float amount) {
            // Keeps the first three characters, cut rather than rounded: 0.5 prints as "0.500000"
            // and logs "load 0.5". The colour is not recorded.
            log.push_back("load " + std::to_string(amount).substr(0, 3));
        };
        ev.Host.CountStroke = [this] { log.push_back("count"); };
        ev.Host.ShowToolSwitchHint = [this](const std::string& s) { log.push_back("hint " + s); };
        ev.Host.ConvertDryPaintMap = [this](bool f) { log.push_back(f ? "float" : "rgba8"); };
        ev.Host.ClearSupPaintMap = [this] { log.push_back("clear sup"); };
        ev.Host.CaptureAdjusterSource = [this] { log.push_back("capture"); };
    }
    TSimStepper st;
    // Must stay declared after st, which has to be constructed before it is passed in here.
    TSimStrokeEvents ev{st};
    std::vector<std::string> log;
    float wetness = 0.5f;
};

TEST_F(StrokeEventsTest, StrokeDown) {
    wetness = 0.0f;
    ev.DoStrokeDown(false);
    EXPECT_EQ(log, (std::vector<std::string>{"paper dry", "brush down (no start)", "load", "count"}))
        << "a pointer-down that cannot start a stroke still loads and counts";
    log.clear();
    wetness = 0.5f;
    st.SetDryOnDryModeEnabled(true);
    // Starts from dry paper, so the PaperWet check below can't pass on leftover state.
    st.SetPaperWet(false);
    ev.OnMasterWetnessChange(0.5f);
    bool half = true;
    ev.Host.EyeDropperCanLoad = [] { return true; };
    ev.Host.EyeDropperColor = [] { return TVector4f(1.0f); };
    // With the dropper half way, the load carries an amount of 0.5 instead of being the plain
    // "load" of the first stroke.
    ev.Host.EyeDropperHalfWay = [&] { return half; };
    ev.DoStrokeDown(true);
    EXPECT_EQ(log,
              (std::vector<std::string>{"paper wet", "brush down", "stroke start", "load 0.5", "count"}));
    EXPECT_TRUE(st.PaperWet) << "a wet brush wets the paper at stroke start";
    EXPECT_EQ(st.DepositionState, dsWetOnWet);
}

TEST_F(StrokeEventsTest, StrokeUpArmsTheStraightenCheckAndCapturesTheAdjusterSource) {
    ev.OnPigmentAdjusterModeChange(paLighten, false);
    // Drops what the mode change logged, so the "capture" below can only come from the stroke's
    // end.
    log.clear();
    ev.DoStrokeUp();
    EXPECT_TRUE(st.StraightenCheckPending);
    EXPECT_EQ(log, (std::vector<std::string>{"capture"}));
}

TEST_F(StrokeEventsTest, VeryEasyWetnessSetsTheFeibaiSlider) {
    std::vector<float> feibai;
    ev.Host.SetFeibaiEasy = [&](float v) { feibai.push_back(v); };
    // Slider 3 becomes 0.3 and must give feibai 0.6; slider 7 becomes 0.7 and must give 0.
    ev.Host.SetFloatingPointEasyWetness = [](float a) { return a / 10.0f; };
    st.SetDryOnDryModeEnabled(true);
    ev.OnVeryEasyWetnessChange(3.0f);
    ev.OnVeryEasyWetnessChange(7.0f);
    ASSERT_EQ(feibai.size(), 2u);
    EXPECT_FLOAT_EQ(feibai[0], 0.6f);
    EXPECT_FLOAT_EQ(feibai[1], 0.0f);
    EXPECT_TRUE(st.BrushWet);
}

TEST_F(StrokeEventsTest, PigmentAdjusterAndBlender) {
    ev.OnPigmentAdjusterModeChange(paDarken, true);
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "float", "hint Pigment +"}));
    log.clear();
    // Leaving the mode converts the map back before clearing the other, and captures nothing.
    ev.OnPigmentAdjusterModeChange(paOff, false);
    EXPECT_EQ(log, (std::vector<std::string>{"rgba8", "clear sup", "hint Paint"}));
    log.clear();
    ev.OnBlenderModeChange(true);
    EXPECT_EQ(log, (std::vector<std::string>{"float", "hint Blend"}));
}

} // namespace
} // namespace lw
