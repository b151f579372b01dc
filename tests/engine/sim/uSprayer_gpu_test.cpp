// Ink drops through the started module on llvmpipe: sprayed drops leave paint where they land and
// nowhere else, drops above the paper leave none, a seeded spray lands the same way twice, and the
// dripper's drops fall under gravity onto the paper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uDripper.h"
#include "uPaintSimParticles.h"
#include "uPaper.h"
#include "uSimDeposition.h"
#include "uSimStepper.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr int W = 320, H = 240;

struct TLanding {
    glm::vec3 Pos;
    // Scene units: the widest a drop is drawn while it crosses the surface (before landing divides
    // its size code by ten), and a frame's travel.
    float Radius;
};

class SprayerGpu : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({W, H}));
        ps = sim->Particles();
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(Sprayer, nullptr);
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        SimStepper.StepEnabled = true;
        ps->Seed(11);
        plane = sim->GLPaperSize();
    }
    void TearDown() override {
        SimStepper.FixedTimeStep = 0.0;
        SimModuleTest::TearDown();
    }
    // The brush held up: its tip at height y over (x, z), upright.
    void HoldBrush(float x, float y, float z) {
        TBrushHead& h = *BrushHead;
        h.SetPressure(0.0f);
        const T3DFrame f = BrushFrameFromAngles(0, 0, 0);
        const TVector3f tip(x, y, z);
        h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    }
    // One frame, noting every drop of the manager as it lands.
    void Frame(TGLParticleManager& m) {
        SimStepper.Step(0.0, false);
        for (const TGLParticle& p : m.Particles())
            if (p.CreationTime == -1.0)
                landed.push_back({p.Position, 0.08f * TSprayer::InkDropSize(p.Tag * 10 + 9) + 0.1f});
    }
    // Steps until the manager is empty (or the frames run out).
    void StepUntilSettled(TGLParticleManager& m, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && (m.Count() > 0 || i < 2); ++i)
            Frame(m);
    }
    int Emit(TGLParticleManager& m, std::function<bool()>& shooting, int drops) {
        int created = 0;
        auto prev = m.OnCreateParticle;
        m.OnCreateParticle = [&created, prev](TGLParticle& p) {
            prev(p);
            ++created;
        };
        shooting = [&created, drops] { return created < drops; };
        for (int i = 0; i < 600 && created < drops; ++i)
            Frame(m);
        shooting = nullptr;
        m.OnCreateParticle = prev;
        return created;
    }
    glm::vec2 Texel(glm::vec3 p) const { return {(p.x / plane.x + 0.5f) * W, (0.5f - p.z / plane.y) * H}; }
    std::vector<glm::vec4> PaintMap() {
        TGLMatLibPingPong* pm = Paper->LayerManager->ActiveMLPPSet().PaintMap;
        return ReadTexels(*pm->PingTex(pm->IndexOf("PaintMap")));
    }
    // Texels with pigment.
    static std::vector<glm::ivec2> Painted(const std::vector<glm::vec4>& t) {
        std::vector<glm::ivec2> out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (t[size_t(y) * W + x].a > 0.02f) out.push_back({x, y});
        return out;
    }
    float TexelsPerUnit() const { return W / plane.x; }

    TSimParticles* ps = nullptr;
    TVector2f plane{10.0f, 10.0f};
    std::vector<TLanding> landed;
};

TEST_F(SprayerGpu, SprayedDropsLeavePaintOnlyWhereTheyLand) {
    settings.SetIndex(settings.Resolve("ComboBoxEx_DepositionMode"), 1);
    settings.SetFloat(settings.Resolve("FrameImageSlider_Sprayer_Dispersion"), 1.0f);
    ASSERT_TRUE(BrushHead->IsInSprayerMode());
    ASSERT_FLOAT_EQ(Sprayer->GetDispersion(), 4.0f);
    HoldBrush(2.5f, TSprayer::GetSourceHeight(1.0f), -1.5f); // off the centre: a mirrored deposit misses
    ASSERT_EQ(Painted(PaintMap()).size(), 0u);

    const int drops = Emit(ps->SprayerManager, ps->Host.SprayerShooting, 300);
    ASSERT_GE(drops, 300);
    StepUntilSettled(ps->SprayerManager);
    EXPECT_EQ(ps->SprayerManager.Count(), 0) << "every drop landed and went";
    ASSERT_EQ(landed.size(), size_t(drops));

    // The colour the footprint pass laid (the supplied paint, before the flow moves it).
    const std::vector<glm::vec4> sup = ReadTexels(*Paper->SupPaintMap());
    const std::vector<glm::ivec2> painted = Painted(sup);
    ASSERT_GT(painted.size(), 0u);
    // Every painted texel lies under a drop.
    const float k = TexelsPerUnit();
    int stray = 0;
    for (const glm::ivec2& t : painted) {
        const glm::vec2 c(t.x + 0.5f, t.y + 0.5f);
        bool near = false;
        for (const TLanding& l : landed)
            near = near || glm::length(Texel(l.Pos) - c) <= l.Radius * k + 1.0f;
        if (!near) ++stray;
    }
    EXPECT_EQ(stray, 0) << "of " << painted.size() << " painted texels";
    // In the brush's colour (its gradient has one colour), and the flow carries it into the paint.
    const TVector4f want = BrushHead->BrushLoading->GetColorAt(0.0f);
    const glm::vec4 got = sup[size_t(painted[0].y) * W + painted[0].x];
    EXPECT_NEAR(got.r, want.r, 1.5f / 255.0f);
    EXPECT_NEAR(got.g, want.g, 1.5f / 255.0f);
    EXPECT_NEAR(got.b, want.b, 1.5f / 255.0f);
    EXPECT_GT(Painted(PaintMap()).size(), 0u);
}

TEST_F(SprayerGpu, DropsAboveThePaperLeaveNothing) {
    settings.SetIndex(settings.Resolve("ComboBoxEx_DepositionMode"), 1);
    HoldBrush(0.0f, TSprayer::GetSourceHeight(1.0f), 0.0f);
    TGLParticleManager& m = ps->SprayerManager;
    const glm::vec3 accel = m.Acceleration;
    m.Acceleration = glm::vec3(0.0f); // hanging still over the paper
    for (int i = 0; i < 50; ++i)
        m.CreateParticle({-2.0f + 0.08f * i, 0.02f + 0.01f * (i % 5), 1.0f}, glm::vec3(0.0f));
    for (int i = 0; i < 10; ++i)
        SimStepper.Step(0.0, false);
    EXPECT_EQ(Painted(PaintMap()).size(), 0u);
    EXPECT_EQ(m.Count(), 50);
    // Let go: they fall onto the paper and paint it.
    m.Acceleration = glm::vec3(0.0f, -20.0f, 0.0f);
    StepUntilSettled(m);
    m.Acceleration = accel;
    EXPECT_EQ(landed.size(), 50u);
    EXPECT_GT(Painted(PaintMap()).size(), 0u);
}

TEST_F(SprayerGpu, TheSameSeedSpraysTheSameDrops) {
    settings.SetIndex(settings.Resolve("ComboBoxEx_DepositionMode"), 1);
    HoldBrush(0.0f, TSprayer::GetSourceHeight(1.0f), 0.0f);
    std::vector<std::vector<TLanding>> runs;
    for (int run = 0; run < 2; ++run) {
        ps->Seed(99);
        landed.clear();
        Emit(ps->SprayerManager, ps->Host.SprayerShooting, 40);
        StepUntilSettled(ps->SprayerManager);
        runs.push_back(landed);
    }
    ASSERT_GE(runs[0].size(), 40u);
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_EQ(runs[0][i].Pos, runs[1][i].Pos) << i;
}

// Sprayer mode keeps the deposition passes to the rectangle of what they draw: drops falling far
// apart onto the paper paint it, every pass wrote less than the whole map, and every painted texel
// lies inside what the passes wrote.
TEST_F(SprayerGpu, DepositionKeepsToTheDropsRectangle) {
    settings.SetIndex(settings.Resolve("ComboBoxEx_DepositionMode"), 1);
    ASSERT_TRUE(sim->FootprintScissoringEnabled());
    HoldBrush(0.0f, TSprayer::GetSourceHeight(1.0f), 0.0f);
    TGLParticleManager& m = ps->SprayerManager;
    const glm::vec3 accel = m.Acceleration;
    m.Acceleration = glm::vec3(0.0f, -20.0f, 0.0f);
    for (glm::vec2 at : {glm::vec2(-3.5f, 2.5f), glm::vec2(3.0f, -2.0f)})
        m.CreateParticle(glm::vec3(at.x, 0.03f, at.y), glm::vec3(0.0f));
    TSimDeposition& dep = *sim->Deposition();
    std::vector<bool> written(size_t(W) * H, false);
    int passes = 0;
    for (int i = 0; i < 60 && (m.Count() > 0 || i < 2); ++i) {
        Frame(m);
        const TMyRect r = dep.WrittenRect();
        const TDim2D d = dep.WrittenDim();
        if (r.IsEmpty()) continue;
        ++passes;
        EXPECT_LT(r.Width() * r.Height(), d.Width * d.Height / 2) << "frame " << i;
        // The rectangle on the paint map (the last pass may be the dry mask's, at its own size).
        for (int y = r.Top * H / d.Height; y < (r.Bottom * H + d.Height - 1) / d.Height; ++y)
            for (int x = r.Left * W / d.Width; x < (r.Right * W + d.Width - 1) / d.Width; ++x)
                written[size_t(y) * W + x] = true;
    }
    m.Acceleration = accel;
    EXPECT_GT(passes, 0);
    ASSERT_EQ(landed.size(), 2u);
    const std::vector<glm::ivec2> painted = Painted(ReadTexels(*Paper->SupPaintMap()));
    ASSERT_GT(painted.size(), 0u);
    for (const glm::ivec2& t : painted)
        EXPECT_TRUE(written[size_t(t.y) * W + t.x]) << t.x << "," << t.y;
}

TEST_F(SprayerGpu, DripperDropsFallByGravityOntoThePaper) {
    BrushHead->SetIsInDripperMode(true);
    HoldBrush(-1.0f, 6.0f, 1.0f);
    TGLParticleManager& m = ps->DripperManager;
    const int drops = Emit(m, ps->Host.DripperDripping, 20);
    ASSERT_GE(drops, 20);
    // In flight each drop speeds up downwards.
    ASSERT_GT(m.Count(), 0);
    const TGLParticle first = m.Particle(m.Count() - 1);
    ASSERT_GT(first.CreationTime, 0.0);
    Frame(m);
    const TGLParticle* after = nullptr;
    for (const TGLParticle& p : m.Particles())
        if (p.Id == first.Id) after = &p;
    ASSERT_NE(after, nullptr);
    ASSERT_GT(after->CreationTime, 0.0) << "still falling";
    EXPECT_NEAR(after->Velocity.y - first.Velocity.y, -0.2f / 60.0f, 1e-4f);
    EXPECT_LT(after->Position.y, first.Position.y);
    StepUntilSettled(m);
    EXPECT_EQ(landed.size(), size_t(drops));
    // They drip straight down the upright brush: they land under its tip.
    for (const TLanding& l : landed) {
        EXPECT_NEAR(l.Pos.x, -1.0f, 0.5f);
        EXPECT_NEAR(l.Pos.z, 1.0f, 0.5f);
    }
}

} // namespace
} // namespace lw
