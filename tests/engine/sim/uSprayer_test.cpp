// The sprayer's rules without a GL context: drop sizes and codes, the landing states, the emission
// interval, dispersion and emitting, the aim along the brush node and the ring's glow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "uDripper.h"
#include "uSprayer.h"

namespace lw {
namespace {

class SprayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sprayer = &sprayer;
        sprayer.Init(&effect, &node, &ring);
    }
    void TearDown() override { Sprayer = nullptr; }

    TGLParticleManager manager;
    TGLDummyCube node{"DCBrushTurnAndBase"};
    TGLSourcePFXEffect effect{manager, &node};
    TSprayerRing ring;
    TSprayer sprayer;
};

TEST_F(SprayerTest, DropSizeAndCode) {
    EXPECT_FLOAT_EQ(TSprayer::InkDropSize(255), 0.2f);
    EXPECT_FLOAT_EQ(TSprayer::InkDropSize(0), 0.0f);
    // Without size variation the code is Round(255 x (p b w 5 + 1)), halves to even (382.5 -> 382).
    sprayer.SetSizeVariation(0.0f);
    struct Case {
        float p, b, w;
        int32_t code;
    };
    for (const Case& c :
         {Case{0.5f, 1.0f, 0.4f, 510}, Case{0.0f, 3.0f, 1.0f, 255}, Case{1.0f, 1.0f, 0.1f, 382}}) {
        TGLParticle p;
        sprayer.PFXManCreateParticle(p, c.p, c.b, c.w);
        EXPECT_EQ(p.Tag, c.code) << c.p << " " << c.b << " " << c.w;
        EXPECT_EQ(p.CreationTime, kDropInFlight);
    }
    // The variation scales a random factor in [-2, 0): at 0.5 the codes span [0, 510).
    sprayer.SetSizeVariation(0.5f);
    int lo = 1000, hi = -1000;
    for (int i = 0; i < 400; ++i) {
        TGLParticle p;
        sprayer.PFXManCreateParticle(p, 0.5f, 1.0f, 0.4f);
        lo = std::min(lo, p.Tag);
        hi = std::max(hi, p.Tag);
    }
    EXPECT_GE(lo, 0);
    EXPECT_LT(lo, 20);
    EXPECT_LE(hi, 510);
    EXPECT_GT(hi, 490);
}

TEST_F(SprayerTest, ADropLandsOnceThenSurvivesTwoChecksAndIsRemoved) {
    TGLParticle p;
    p.Tag = 255;
    p.CreationTime = kDropInFlight;
    p.Position = {1.0f, 0.5f, 2.0f};
    p.Velocity = {0.0f, -15.0f, 3.0f};
    bool remove = false;
    sprayer.PFXManParticleProgress(p, remove);
    EXPECT_EQ(p.CreationTime, kDropInFlight) << "above the paper: still flying";
    EXPECT_EQ(p.Tag, 255);

    p.Position.y = -0.05f; // at -s for code 255 (s = 0.2 / 4)
    sprayer.PFXManParticleProgress(p, remove);
    EXPECT_FALSE(remove);
    EXPECT_EQ(p.CreationTime, -1.0);
    EXPECT_EQ(p.Tag, 25);
    EXPECT_FLOAT_EQ(p.Position.y, -0.05f);
    EXPECT_NEAR(
        std::sqrt(p.Velocity.x * p.Velocity.x + p.Velocity.y * p.Velocity.y + p.Velocity.z * p.Velocity.z),
        1e-5f, 1e-9f);
    EXPECT_LT(p.Velocity.y, 0.0f) << "its direction stays";

    sprayer.PFXManParticleProgress(p, remove);
    EXPECT_FALSE(remove);
    EXPECT_EQ(p.CreationTime, -2.0);
    EXPECT_EQ(p.Tag, 2);
    sprayer.PFXManParticleProgress(p, remove);
    EXPECT_TRUE(remove);
}

TEST_F(SprayerTest, EmissionDispersionAndEmitting) {
    sprayer.SetEmission(0.0f);
    EXPECT_DOUBLE_EQ(effect.ParticleInterval, 0.02);
    sprayer.SetEmission(1.0f);
    EXPECT_DOUBLE_EQ(effect.ParticleInterval, 1.0 / 550.0);
    EXPECT_FLOAT_EQ(sprayer.GetEmission(), 1.0f);

    sprayer.SetDispersion(0.5f);
    EXPECT_FLOAT_EQ(sprayer.GetDispersion(), 2.0f);
    EXPECT_FALSE(sprayer.GetGaussian());
    sprayer.SetGaussian(true);
    EXPECT_EQ(effect.DispersionMode, sdmGaussian);
    sprayer.Init(&effect, &node, &ring);
    EXPECT_EQ(effect.DispersionMode, sdmIsotropic) << "Init starts isotropic";
    EXPECT_FLOAT_EQ(sprayer.GetSizeVariation(), 0.5f);

    // The dripper's emitting also lights the program-wide sprayer's ring.
    TGLParticleManager dm;
    TGLSourcePFXEffect de(dm, &node);
    TDripper dripper;
    dripper.Init(&de, &node, &ring);
    dripper.SetEmitting(true, 0.3f);
    EXPECT_TRUE(dripper.GetIsEmitting());
    EXPECT_FALSE(sprayer.GetIsEmitting());
    EXPECT_FLOAT_EQ(de.PositionDispersion, 0.3f);
    EXPECT_TRUE(sprayer.GlowSprayerRing);
    dripper.SetEmitting(false, 0.9f);
    EXPECT_FLOAT_EQ(de.PositionDispersion, 0.3f) << "the radius is taken only while shooting";
    EXPECT_FALSE(sprayer.GlowSprayerRing);
    EXPECT_FLOAT_EQ(TSprayer::GetSourceHeight(2.0f), 7.0f);
}

TEST_F(SprayerTest, DropsLeaveAlongTheNodeAndTheRingGlows) {
    node.SetPitchAngle(90.0f); // the node's Y axis turns from +y toward the scene's z axis
    sprayer.GlowSprayerRing = true;
    sprayer.PFXManProgress(0.25);
    const glm::vec3 y(node.AbsoluteMatrix()[1]);
    EXPECT_NEAR(effect.InitialVelocity.x, y.x * -15.0f, 1e-4f);
    EXPECT_NEAR(effect.InitialVelocity.y, y.y * -15.0f, 1e-4f);
    EXPECT_NEAR(effect.InitialVelocity.z, y.z * -15.0f, 1e-4f);
    EXPECT_NEAR(std::abs(effect.InitialVelocity.z), 15.0f, 1e-3f);
    // Half of the way to the glow colour after a quarter second (2 x dt).
    const glm::vec4 want = ring.DefaultColor + (ring.GlowColor - ring.DefaultColor) * 0.5f;
    EXPECT_NEAR(ring.Color.a, want.a, 1e-6f);
    sprayer.GlowSprayerRing = false;
    for (int i = 0; i < 10; ++i)
        sprayer.PFXManProgress(0.5);
    EXPECT_NEAR(ring.Color.a, ring.DefaultColor.a, 1e-6f);
}

} // namespace
} // namespace lw
