// The module's layer reorderings reach the stroke recording through the recorder binding, and only
// while the recorder records.
#include <gtest/gtest.h>

#include "SimModuleTest.h"
#include "uPaintSim.h"
#include "uStrokeRecorder.h"
#include "uStrokeRecorderBinding.h"

namespace lw {
namespace {

class RecorderBindingTest : public test::SimModuleTest {};

TEST_F(RecorderBindingTest, LayerReorderingsAreRecordedAsLOnlyWhileRecording) {
    FatalGPUError = false;
    ASSERT_TRUE(StartModule());
    TStrokeRecorder recorder;
    TStrokeRecorderBinding binding(recorder, *sim);

    sim->UserCycleLayers(true);
    sim->UserSwapLayers(0, 1);
    EXPECT_EQ(recorder.StrokeFrameList.Count(), 0) << "not recording";

    recorder.State = srRecording;
    sim->UserCycleLayers(false);
    sim->UserMoveLayer(0, 2);
    sim->UserSwapLayers(0, 9); // outside the list: nothing
    ASSERT_EQ(recorder.StrokeFrameList.Count(), 2);
    const TStrokeFrame& cycle = recorder.StrokeFrameList[0];
    EXPECT_EQ(cycle.Command, 'L');
    EXPECT_EQ(cycle.Params[0], 1.0f);
    EXPECT_EQ(cycle.Params[1], 0.0f);
    const TStrokeFrame& move = recorder.StrokeFrameList[1];
    EXPECT_EQ(move.Command, 'L');
    EXPECT_EQ(move.Params[0], 0.0f);
    EXPECT_EQ(move.Params[1], 0.0f);
    EXPECT_EQ(move.Params[2], 2.0f);
    recorder.State = srNotLoaded;
}

} // namespace
} // namespace lw
