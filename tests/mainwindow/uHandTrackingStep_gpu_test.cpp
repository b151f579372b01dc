// The frame loop's hand-tracking sprayer step on the real main window (headless context): nothing
// without hands; with hands the sprayer follows the right trigger, the brush takes the palm's place,
// its pitch and roll come from the palm's normal, and a triggered left hand tilts the paper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushPose.h"
#include "uClock.h"
#include "uCommon.h"
#include "uHandTrackingStep.h"
#include "uLeapHandState.h"
#include "uMainWindow.h"
#include "uSCursor.h"

namespace lw {
namespace {

class HandTrackingStep : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        SceneCursor = TSCursor{};
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    void Start() {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return TDim2D{320, 240}; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule({320, 240}));
        win->InitFirst();
        win->Init();
        win->FormShow();
        win->BrushPose->Host.SetSprayerEmitting = [this](bool on, float) { emitting.push_back(on); };
    }
    bool Step() {
        return HandTrackingSprayerStep(*win, state, [this](float x, float y) { gravity.push_back({x, y}); });
    }
    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    TLeapHandState state;
    std::vector<bool> emitting;
    std::vector<std::vector<float>> gravity;
};

TEST_F(HandTrackingStep, HandsMoveAndTiltTheBrushAndTheLeftHandTiltsThePaper) {
    Start();
    const float pitch = win->Scene.DCBrushPitch->PitchAngle();
    EXPECT_FALSE(Step());
    EXPECT_TRUE(emitting.empty());
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), pitch);

    state.HandsPresent = true;
    state.RightTriggered = true;
    state.Pos = {1.5f, 2.0f, -3.0f};
    state.RightPalmNormal = {0.5f, 0.0f, -0.5f};
    state.LeftHandAction = llaTiltPaper;
    state.LeftTriggered = true;
    state.LeftPalmNormal = {0.25f, -0.9f, 0.75f};
    EXPECT_TRUE(Step());
    EXPECT_EQ(emitting, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(win->Scene.DCBrushPitch->PitchAngle(), -45.0f);
    EXPECT_FLOAT_EQ(win->Scene.DCBrushRoll->RollAngle(), 45.0f);
    const TVector3f at = win->Scene.DCBrushPosAndViewAdjust->Position;
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{1.5f, 2.0f, -3.0f}));
    EXPECT_EQ(gravity, (std::vector<std::vector<float>>{{-0.25f, 0.75f}}));

    // The right hand open, the left action off: the sprayer stops, the paper keeps its tilt.
    state.RightTriggered = false;
    state.LeftHandAction = llaNone;
    EXPECT_TRUE(Step());
    EXPECT_EQ(emitting, (std::vector<bool>{true, false}));
    EXPECT_EQ(gravity.size(), 1u);
}

} // namespace
} // namespace lw
