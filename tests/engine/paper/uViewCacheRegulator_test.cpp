// The cache regulator's pacing: drops at once, recovers after three good frames, ticks and timer.
#include <gtest/gtest.h>

#include "uClock.h"
#include "uViewCache.h"
#include "uViewCacheRegulator.h"

namespace lw {
namespace {

class RegulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        OnGetNonIdleFPS = [this] { return fps; };
        cache = std::make_unique<TViewCache>();
        cache->EmbeddedRendering = true; // a trigger only raises the render flag
        cache->SetEnabled(true);
        reg().SetTargetCachingFPS(20);
    }
    void TearDown() override { OnGetNonIdleFPS = nullptr; }
    TViewCacheRegulator& reg() { return *cache->Regulator; }

    TManualClock clock;
    TScopedClock scoped{clock};
    double fps = 60.0;
    std::unique_ptr<TViewCache> cache;
};

TEST_F(RegulatorTest, RateFollowsTheFrameRateTable) {
    struct Case {
        double fps;
        int rate;
        int okCount; // good frames counted after this frame (starting from a drop)
    };
    // Target 20, ratio 3. 59 / 3 rounds to 20 but is below the target: a bad frame.
    const Case cases[] = {{45, 15, 0}, {59, 20, 0}, {60, 20, 1}, {61, 20, 2}, {7.5, 2, 0}, {1.5, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        TViewCacheRegulator r(nullptr);
        r.SetTargetCachingFPS(20);
        r.RegulateCachingFPS(5.0); // start from a drop
        if (c.okCount > 0)
            for (int i = 1; i < c.okCount; ++i) r.RegulateCachingFPS(c.fps);
        r.RegulateCachingFPS(c.fps);
        if (c.okCount == 0) {
            EXPECT_EQ(r.CurrentCachingFPS(), c.rate) << c.fps;
        }
        EXPECT_EQ(r.OKFrameCount(), c.okCount) << c.fps;
        EXPECT_GT(r.RenderInterval(), 0.0f) << c.fps;
        EXPECT_NEAR(r.RenderInterval(), 1.0f / r.CurrentCachingFPS(), 1e-6f) << c.fps;
        EXPECT_EQ(r.TimerScreenCache().Interval(), static_cast<uint32_t>(RoundHalfEven(1000.0 / r.CurrentCachingFPS())));
    }
}

TEST_F(RegulatorTest, TargetReturnsOnlyOnTheThirdGoodFrame) {
    reg().RegulateCachingFPS(45.0);
    EXPECT_EQ(reg().CurrentCachingFPS(), 15);
    reg().RegulateCachingFPS(60.0);
    reg().RegulateCachingFPS(60.0);
    EXPECT_EQ(reg().CurrentCachingFPS(), 15);
    reg().RegulateCachingFPS(60.0);
    EXPECT_EQ(reg().CurrentCachingFPS(), 20);
    // A new target waits for the next regulation.
    reg().SetTargetCachingFPS(60);
    EXPECT_EQ(reg().CurrentCachingFPS(), 20);
    EXPECT_EQ(reg().TimerScreenCache().Interval(), 50u);
    fps = 240.0;
    reg().RegulateCachingFPS(fps);
    EXPECT_EQ(reg().CurrentCachingFPS(), 60);
}

TEST_F(RegulatorTest, TicksAccumulateUntilReadyAndTriggerAtMostOncePerTick) {
    cache->EmbeddedRendering = true;
    cache->Ready = false;
    reg().Progress(0.2, 0.2); // not ready: time still counts
    EXPECT_FALSE(cache->RenderFlag());
    EXPECT_DOUBLE_EQ(reg().TimeSinceLastRender(), 0.2);
    cache->Ready = true;
    cache->Progress(0.01, 0.21);
    EXPECT_TRUE(cache->RenderFlag()); // 0.21 s > 1 / 20 s at once
    EXPECT_DOUBLE_EQ(reg().TimeSinceLastRender(), 0.0);
    cache->SetRenderFlag(false);
    cache->Progress(0.03, 0.24);
    EXPECT_FALSE(cache->RenderFlag());
    cache->Progress(0.03, 0.27); // 0.06 > 0.05
    EXPECT_TRUE(cache->RenderFlag());
    // A disabled or self-timed cache is not ticked.
    cache->SetRenderFlag(false);
    cache->SetEnabled(false);
    cache->Progress(1.0, 1.27);
    EXPECT_FALSE(cache->RenderFlag());
}

TEST_F(RegulatorTest, OwnTimerTriggersOnlySelfTimedEnabledReadyCaches) {
    cache->Ready = true;
    int before = 0;
    reg().OnBeforeTriggerRender = [&](TViewCacheRegulator&) { ++before; };
    clock.Advance(100); // timer off: not self-timed
    EXPECT_EQ(before, 0);
    cache->SetUsingSelfTimer(true);
    EXPECT_TRUE(reg().TimerScreenCache().Enabled());
    clock.Advance(33);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(cache->RenderFlag());
    cache->SetEnabled(false);
    EXPECT_FALSE(reg().TimerScreenCache().Enabled());
    cache->SetPaused(false);
}

} // namespace
} // namespace lw
