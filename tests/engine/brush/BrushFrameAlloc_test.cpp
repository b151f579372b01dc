// A whole brush-head frame (the tufts solved, their skins, footprints, link meshes and stripes, the
// rectangles) allocates nothing once the head has run a few frames of the stroke: the per-frame
// lists keep their storage.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "BrushTestHead.h"

namespace lw {
namespace {

using test::HeadFixture;

TEST(BrushFrame, PressedStrokeFramesDoNotAllocate) {
    HeadFixture f(5);
    f.Head->SetMeshInUse(uhBackAndFront);
    f.Head->MainTuft().Surface->LinkMesh->SetSelfHullEnabled(true); // the self strip is built too
    f.Head->MainTuft().Surface->SetUseStripe(usNormal);
    f.Pose(0, 0, -0.3f, 25, 0);
    f.Head->OnStrokeDown(0.6f, true, 10, 10);
    // Press in and drag: the lists reach their working sizes.
    int k = 0;
    auto frame = [&] {
        const float depth = std::min(0.04f * float(k + 1), 0.2f);
        f.Pose(0.04f * float(k), 0.01f * float(k % 3), depth, 25, 0);
        ++k;
    };
    for (int i = 0; i < 12; ++i)
        frame();
    ASSERT_TRUE(f.Head->IsTouching());
    test::alloc::Count = 0;
    test::alloc::Counting = true;
    for (int i = 0; i < 10; ++i)
        frame();
    test::alloc::Counting = false;
    EXPECT_EQ(test::alloc::Count.load(), 0);
    EXPECT_TRUE(f.Head->IsTouching());
    // The counter does see the head's allocations: a change of the ring count rebuilds the lists.
    test::alloc::Counting = true;
    for (int i = 0; i < 5; ++i)
        (*f.Head->Tufts)[i].Surface->SetSlices(16);
    frame();
    test::alloc::Counting = false;
    EXPECT_GT(test::alloc::Count.load(), 0);
}

} // namespace
} // namespace lw
