// The blender's 2-D stroke: the step-size rule and the stroke's delta.
#include <gtest/gtest.h>

#include "uConsole.h"
#include "uPigmentBlender.h"

namespace lw {
namespace {

TEST(Stroke2D, StepSizeTurnsIntoSceneUnitsOncePerNewValue) {
    TConsole console;
    console.InDebugMode = true;
    TConsole* saved = Console;
    Console = &console;
    TStroke2D s;
    s.SetStepSizeInTexel(8); // no paper size yet: stored only
    EXPECT_EQ(s.FStepSizeInTexel, 8);
    EXPECT_EQ(s.FStepInSceneSpace, 0.0f);
    s.FCurrentPaperDim = {6000, 4000};
    s.SetStepSizeInTexel(3);
    s.SetStepSizeInTexel(8);
    EXPECT_FLOAT_EQ(s.FStepInSceneSpace, 0.02f);
    const size_t lines = console.LineTexts().size();
    EXPECT_GE(lines, 2u);
    s.FStepInSceneSpace = -1.0f;
    s.SetStepSizeInTexel(8); // the same value again: nothing
    EXPECT_EQ(s.FStepInSceneSpace, -1.0f);
    EXPECT_EQ(console.LineTexts().size(), lines);
    Console = saved;
}

TEST(Stroke2D, DeltaAndLengthRunFromTheStartToTheEndNode) {
    TStroke2D s;
    s.FrNode.AssignPosPressure({1.0f, 9.0f, 2.0f}, 0.5f);
    s.ToNode.AssignPosPressure({4.0f, -3.0f, 6.0f}, 1.0f);
    EXPECT_EQ(s.vDelta(), glm::vec2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(s.Length(), 5.0f);
    int stamped = 0;
    s.FOnStamping = [&](void* sender) { stamped += sender == nullptr; };
    s.PerformStroke();
    EXPECT_EQ(stamped, 1);
}

} // namespace
} // namespace lw
