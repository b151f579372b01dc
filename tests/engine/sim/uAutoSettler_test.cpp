// The automatic settler and the settle overlay's countdown, driven frame by frame without a GPU:
// the main window's settle, the settler's state and the brush's wetness are scripted.
#include <gtest/gtest.h>

#include <vector>

#include "uAutoSettler.h"

namespace lw {
namespace {

struct TStepCase {
    float W, S;
    bool Fast;
    int32_t N;
};

TEST(SettleStepCount, Table) {
    const TStepCase cases[] = {
        {0.075f, 0.0f, false, 0},   // dry enough: settles at the first frame
        {0.0751f, 0.0f, false, 3},  // just wet
        {0.5f, 0.0f, false, 17},    // Round(16.6)
        {0.0f, 0.0f, false, 0},     //
        {1.0f, -1.0f, false, 0},    // slider at -8: no wait for any wetness
        {0.5f, -1.0f, false, 0},    //
        {0.325f, 0.0f, false, 11},  // (0.25 x 32 + 3) = 11 ...
        {0.325f, 1.0f, false, 22},  // ... doubled at s = 1
        {0.5f, 0.0f, true, 19},     // fast mode adds 2
        {0.075f, 0.0f, true, 2},    //
        {0.09f, -0.5f, false, 2},   // (0.48 + 3) x 0.5 = 1.74
        {0.1375f, 0.0f, false, 5},  // 0.0625 x 32 + 3 = 5 exactly
        {0.09063f, -0.5f, false, 2} // 3.50016 x 0.5 = 1.75008: below the tie, still 2
    };
    for (const TStepCase& c : cases)
        EXPECT_EQ(SettleStepCount(c.W, c.S, c.Fast), c.N) << "w=" << c.W << " s=" << c.S << " fast=" << c.Fast;
    // A tie rounds to even: inner 3.5 at s = 0 (w = 0.075 + 0.5/32) gives 4, 4.5 gives 4.
    EXPECT_EQ(SettleStepCount(0.075f + 0.5f / 32.0f, 0.0f, false), 4);
    EXPECT_EQ(SettleStepCount(0.075f + 1.5f / 32.0f, 0.0f, false), 4);
}

// One overlay with a scripted neighbourhood: each settle is recorded with its degree and undo flag;
// the paint settler's degree is the last settle's.
struct TOverlayFixture : ::testing::Test {
    struct TSettle {
        float Degree;
        bool SaveUndo;
    };
    TSettleOverlayLogic O;
    float Wetness = 0.5f;
    float LastDegree = 0.0f;
    bool Settling = false, Busy = false, AnswerRGBA = true;
    bool BrushHeadFlag = false, PanelSwitch = false;
    int PanelMax = -1, PanelValue = -1;
    std::vector<TSettle> Settles;

    void SetUp() override {
        TSettleOverlayHost& h = O.Host;
        h.MasterWetness = [this] { return Wetness; };
        h.SettlerDegree = [this] { return LastDegree; };
        h.SettlerSettling = [this] { return Settling; };
        h.BusyForSettle = [this] { return Busy; };
        h.MainSettlePaint = [this](float d, bool save, bool, bool) {
            if (Settling) return; // the main window ignores it
            Settles.push_back({d, save});
            LastDegree = d;
        };
        h.AskSwitchToRGBAMode = [this](const std::string& f) {
            EXPECT_EQ(f, "Auto settle");
            return AnswerRGBA;
        };
        h.SetBrushAutoSettle = [this](bool on) { BrushHeadFlag = on; };
        h.BrushPanelSwitch = [this](bool on) {
            PanelSwitch = on;
            O.SetAutoSettleEnabled(on); // the panel's change mirrors back and ends there
        };
        h.BrushPanelProgress = [this](int32_t m, int32_t v) {
            PanelMax = m;
            PanelValue = v;
        };
        O.SetDegreeSlider(10);
    }
    // One stroke: down, then up with a mode that needs settling.
    void Stroke() {
        O.OnBrushDown(true, true);
        O.OnBrushDown(false, true);
        O.AutoSettler().ResetPassCount(); // the paint settler at the stroke's end
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            O.Tick();
    }
};

TEST_F(TOverlayFixture, WetStrokeSettlesAfterNTimesNFramesThenRepeatsThreeTimes) {
    O.SetAutoSettleEnabled(true);
    EXPECT_TRUE(BrushHeadFlag);
    EXPECT_TRUE(PanelSwitch);
    Stroke();
    EXPECT_EQ(O.CircleMax(), 17);
    EXPECT_FALSE(O.AutoSettler().CanGoIdle());
    Frames(17 * 17 - 1);
    EXPECT_TRUE(Settles.empty());
    EXPECT_EQ(O.CircleValue(), 16);
    EXPECT_EQ(O.CaptionText(), "16");
    EXPECT_EQ(PanelMax, 17);
    EXPECT_EQ(PanelValue, 16);
    Frames(1);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_FLOAT_EQ(Settles[0].Degree, 0.5f);
    EXPECT_FALSE(Settles[0].SaveUndo); // part of the stroke's undo step (the box starts unticked)
    Frames(17 * 17 * 5);
    ASSERT_EQ(Settles.size(), 4u); // the first and three repeats
    for (size_t i = 1; i < Settles.size(); ++i)
        EXPECT_FALSE(Settles[i].SaveUndo) << i;
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    EXPECT_EQ(O.CaptionText(), "-");
}

TEST_F(TOverlayFixture, WholeDegreeDoesNotRepeatAndDryBrushSettlesAtOnceWithoutUndo) {
    O.SetAutoSettleEnabled(true);
    O.SetDegreeSlider(20);
    Stroke();
    Frames(17 * 17 * 6);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_FLOAT_EQ(Settles[0].Degree, 1.0f);

    Settles.clear();
    Wetness = 0.075f;
    Stroke();
    EXPECT_EQ(O.CircleMax(), 1); // N = 0 shows as one step
    Frames(1);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_FALSE(Settles[0].SaveUndo);
    Frames(50);
    EXPECT_EQ(Settles.size(), 1u); // N <= 3: no repeat
}

TEST_F(TOverlayFixture, UndoSaveOnlyWithTheBoxTicked) {
    O.SetAutoSettleEnabled(true);
    EXPECT_FALSE(O.SaveUndoBeforeSettle());
    O.SetSaveUndoBeforeSettle(true);
    Stroke();
    Frames(17 * 17);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_TRUE(Settles[0].SaveUndo); // ticked: the first settle after a stroke saves its own step
    O.SetSaveUndoBeforeSettle(false);
    Settles.clear();
    Stroke();
    Frames(17 * 17);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_FALSE(Settles[0].SaveUndo);
    Settles.clear();
    // The button (and the main window's key) always saves.
    O.SettlePaint(true, false, true, false);
    ASSERT_EQ(Settles.size(), 1u);
    EXPECT_TRUE(Settles[0].SaveUndo);
}

TEST_F(TOverlayFixture, FiringWhileSettlingOrBusyRestartsTheCountdown) {
    O.SetAutoSettleEnabled(true);
    Wetness = 0.0751f; // N = 3: nine frames
    Stroke();
    Frames(8);
    for (bool* flag : {&Settling, &Busy}) {
        *flag = true;
        Frames(1); // the last firing meets a busy settler or paper: it starts over
        EXPECT_TRUE(Settles.empty());
        EXPECT_EQ(O.CircleValue(), 0);
        EXPECT_FALSE(O.AutoSettler().CanGoIdle());
        *flag = false;
        Frames(8);
    }
    Frames(1);
    EXPECT_EQ(Settles.size(), 1u);
    // A settle asked for while the settler settles is ignored by the main window.
    Settling = true;
    O.SettlePaint(true, false, true, false);
    EXPECT_EQ(Settles.size(), 1u);
}

TEST_F(TOverlayFixture, CanGoIdleAlwaysWithAutoSettleOff) {
    for (int i = 0; i < 3; ++i) {
        Stroke();
        EXPECT_TRUE(O.AutoSettler().CanGoIdle());
        Frames(400);
        EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    }
    EXPECT_TRUE(Settles.empty());
}

TEST_F(TOverlayFixture, StrokeDownLiftingAndTouchCancelStopTheCountdown) {
    O.SetAutoSettleEnabled(true);
    Stroke();
    Frames(40);
    O.OnBrushDown(true, true);
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    EXPECT_EQ(O.CircleValue(), 0);
    O.OnBrushDown(false, false); // a mode that needs no settling: no countdown
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    Stroke();
    O.ReStartTimer(true); // lifting paint, a removed layer
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    EXPECT_FALSE(O.BrushIsUp());
    Stroke();
    Frames(20);
    O.CancelLastStrokeRegistration();
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
    EXPECT_EQ(O.CaptionText(), "-");
    Frames(17 * 17 * 2);
    EXPECT_TRUE(Settles.empty());
}

TEST_F(TOverlayFixture, DecliningRGBALeavesBothSwitchesOff) {
    AnswerRGBA = false;
    O.SetAutoSettleEnabled(true);
    EXPECT_FALSE(O.SwitchOn());
    EXPECT_FALSE(O.AutoSettleEnabled());
    EXPECT_FALSE(PanelSwitch);
    EXPECT_FALSE(BrushHeadFlag);
    Stroke();
    EXPECT_TRUE(O.AutoSettler().CanGoIdle());
}

TEST_F(TOverlayFixture, TimeAdjustmentShowsTheAdjustedCountAndFastModeAddsTwo) {
    O.UpdateBrushStatus(0.5f, 0.0f, false);
    O.SetSpeedAdjustSlider(8);
    EXPECT_FLOAT_EQ(O.SpeedAdjustment(), 1.0f);
    EXPECT_EQ(O.CaptionText(), "[33]");
    EXPECT_TRUE(O.JustSpeedAdjusted());
    Frames(3); // not counting: the caption stays during the 2 s
    EXPECT_EQ(O.CaptionText(), "[33]");
    O.SpeedAdjustedTimerDone();
    Frames(1);
    EXPECT_EQ(O.CaptionText(), "-");
    O.SetSpeedAdjustSlider(-8);
    EXPECT_EQ(O.CaptionText(), "[0]");
    EXPECT_EQ(O.CircleMax(), 1);
    O.SetSpeedAdjustSlider(0);
    O.SetInFastMode(true);
    O.UpdateBrushStatus(false);
    EXPECT_EQ(O.AutoSettler().FTimerStepCount, 19);
    // Stored values beyond the sliders' ranges are clamped.
    O.SetSpeedAdjustSlider(99);
    EXPECT_EQ(O.SpeedAdjustSlider(), 8);
    O.SetDegreeSlider(-3);
    EXPECT_EQ(O.DegreeSlider(), 0);
    O.SetSettleDegree(0.75f);
    EXPECT_EQ(O.DegreeSlider(), 15);
    EXPECT_FLOAT_EQ(O.SettleDegree(), 0.75f);
}

} // namespace
} // namespace lw
