// Recording a frame allocates nothing: frames are plain values copied into room the recorder
// reserves when a recording starts.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "uStrokeRecorder.h"

namespace lw {
namespace {

TEST(StrokeRecorderAlloc, RecordingFramesAllocatesNothingWithinTheReservedRoom) {
    TStrokeRecorder r;
    r.StartRecording();
    const int room = r.StrokeFrameList.Capacity();
    ASSERT_GE(room, 4000) << "a recording starts with room for a while of painting";
    TStrokeFrame f;
    f.Command = 's';
    test::alloc::Count = 0;
    test::alloc::Counting = true;
    // Strokes with pauses between them (hover skipping at work), commands and poses.
    for (int i = 0; r.GetFrameCount() < room - 2; ++i) {
        f.BrushPost.Pos.x = float(i);
        f.BrushPost.Pressure = (i / 50) % 2 == 0 ? 0.5f : 0.0f;
        r.RecordPost(f);
        if (i % 97 == 0) r.RecordCommand('w', {0.5f});
    }
    test::alloc::Counting = false;
    EXPECT_EQ(test::alloc::Count.load(), 0);
}

} // namespace
} // namespace lw
