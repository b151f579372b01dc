// A whole brush-head frame (the tufts solved, their skins, footprints, link meshes and stripes, the
// rectangles) allocates nothing once the head has run a few frames of the stroke: the per-frame
// lists keep their storage.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BrushTestHead.h"

// Every allocation goes through malloc and free here, counted while gCounting is set.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 10; ++i)
        frame();
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_TRUE(f.Head->IsTouching());
    // The counter does see the head's allocations: a change of the ring count rebuilds the lists.
    gCounting = true;
    for (int i = 0; i < 5; ++i)
        (*f.Head->Tufts)[i].Surface->SetSlices(16);
    frame();
    gCounting = false;
    EXPECT_GT(gAllocations.load(), 0);
}

} // namespace
} // namespace lw
