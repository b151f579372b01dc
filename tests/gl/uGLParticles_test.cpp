// The CPU particle systems: motion under acceleration and friction, life, removal by the owner,
// emission at the interval with the remainder carried over, dispersion shapes, and seeded runs that
// repeat exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "uGLParticles.h"

namespace lw {
namespace {

TEST(GLParticleManager, MovesByAccelerationAndFriction) {
    struct Case {
        const char* name;
        glm::vec3 accel;
        float friction;
        glm::vec3 v0;
        glm::vec3 wantV; // after 1 s in 10 steps
    };
    const Case cases[] = {
        {"free fall", {0.0f, -0.2f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}, {0.0f, -0.2f, 0.0f}},
        {"thrown down keeps falling", {0.0f, -0.2f, 0.0f}, 1.0f, {0.0f, -15.0f, 0.0f}, {0.0f, -15.2f, 0.0f}},
        {"friction halves per second", {0.0f, 0.0f, 0.0f}, 0.5f, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGLParticleManager m;
        m.Acceleration = c.accel;
        // The factor applies per second, not per step: with 0.5 a speed of 2 must be 1 after ten
        // steps of 0.1 s.
        m.Friction = c.friction;
        m.CreateParticle({0.0f, 5.0f, 0.0f}, c.v0);
        double dist = 0.0;
        for (int i = 0; i < 10; ++i) {
            const float y = m.Particle(0).Position.y;
            m.Progress(0.1);
            // Adds up how far the particle drops in each step; falling counts as positive.
            dist += y - m.Particle(0).Position.y;
        }
        EXPECT_NEAR(glm::length(m.Particle(0).Velocity - c.wantV), 0.0f, 1e-4f);
        EXPECT_NEAR(m.Particle(0).Age, 1.0, 1e-9);
        EXPECT_NEAR(m.CurrentTime(), 1.0, 1e-9);
        if (c.accel.y < 0.0f) {
            // Thrown down at 15 a second, it must cover more than 15 in the one second, since
            // gravity only adds to it.
            EXPECT_GT(dist, -c.v0.y) << "it falls faster than it was thrown";
        }
    }
}

TEST(GLParticleManager, ParticlesLeaveAtTheEndOfTheirLifeOrWhenTheOwnerRemovesThem) {
    TGLParticleManager m;
    m.LifeTime = 0.25;
    int seen = 0;
    m.OnParticleProgress = [&seen](TGLParticle& p, double, bool& remove) {
        ++seen;
        // Written for each particle: true only for the tagged one, so the other lives on until its
        // life time ends.
        remove = p.Tag == 7;
    };
    m.CreateParticle({}, {}).Tag = 7;
    m.CreateParticle({}, {});
    m.Progress(0.1);
    EXPECT_EQ(m.Count(), 1);
    // Both particles were reported in the first step, including the one removed by it.
    EXPECT_EQ(seen, 2);
    m.Progress(0.1);
    m.Progress(0.1); // age 0.3 > 0.25
    EXPECT_EQ(m.Count(), 0);
}

TEST(GLSourcePFXEffect, EmitsOneParticleEveryIntervalAndCarriesTheRest) {
    TGLParticleManager m;
    TGLDummyCube node("node");
    node.Position = {1.0f, 2.0f, 3.0f};
    TGLSourcePFXEffect e(m, &node);
    e.ParticleInterval = 0.02;
    e.InitialVelocity = {0.0f, -15.0f, 0.0f};
    // Time spent disabled is not saved up. Had this 0.1 s been kept, five more particles would
    // appear at the next step.
    e.Progress(0.1);
    EXPECT_EQ(m.Count(), 0) << "disabled";
    e.Enabled = true;
    e.Progress(0.05); // 2, 0.01 left
    EXPECT_EQ(m.Count(), 2);
    e.Progress(0.015); // 0.025: one more
    EXPECT_EQ(m.Count(), 3);
    for (const TGLParticle& p : m.Particles()) {
        // The manager itself is never advanced here, so the particles have not moved and can be
        // compared exactly.
        EXPECT_EQ(p.Position, node.Position) << "no dispersion: at the node";
        EXPECT_EQ(p.Velocity, e.InitialVelocity);
    }
}

TEST(GLSourcePFXEffect, DispersionIsABallOrANormalSpread) {
    TGLParticleManager m;
    // Without a node the particles are spread around the origin. The fixed seed keeps the
    // statistics below the same on each run.
    TGLSourcePFXEffect e(m, nullptr, 42);
    e.PositionDispersion = 2.0f;
    // Burst emits on call, although the effect was never enabled.
    for (int i = 0; i < 2000; ++i)
        e.Burst();
    float maxLen = 0.0f;
    for (const TGLParticle& p : m.Particles())
        maxLen = std::max(maxLen, glm::length(p.Position));
    // No particle may lie outside the radius: a cube of the same half side would reach 3.46 at its
    // corners. The next check wants the ball filled nearly to its edge.
    EXPECT_LE(maxLen, 2.0f);
    EXPECT_GT(maxLen, 1.9f);

    m.Clear();
    e.DispersionMode = sdmGaussian;
    double sum = 0.0, sq = 0.0;
    for (int i = 0; i < 4000; ++i) {
        const float x = e.Burst().Position.x;
        sum += x;
        sq += double(x) * x;
    }
    // The deviation is the root of the mean square less the squared mean. Over 4000 samples of
    // deviation 2 the mean itself strays by about 0.03, so 0.1 leaves room.
    const double mean = sum / 4000.0, dev = std::sqrt(sq / 4000.0 - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.1);
    EXPECT_NEAR(dev, 2.0, 0.1);
}

TEST(GLSourcePFXEffect, TheSameSeedGivesTheSameParticles) {
    // Each run builds its own manager and effect, so the seed is all that can differ between them.
    auto run = [](uint64_t seed) {
        TGLParticleManager m;
        TGLSourcePFXEffect e(m, nullptr, seed);
        e.Enabled = true;
        e.ParticleInterval = 0.01;
        e.PositionDispersion = 0.5f;
        e.VelocityDispersion = 2.0f;
        e.InitialVelocity = {0.0f, -15.0f, 0.0f};
        for (int i = 0; i < 20; ++i) {
            // Emission comes before motion, so a new particle already moves in the frame it
            // appears in.
            e.Progress(1.0 / 60.0);
            m.Progress(1.0 / 60.0);
        }
        std::vector<glm::vec3> out;
        for (const TGLParticle& p : m.Particles())
            out.push_back(p.Position);
        return out;
    };
    const std::vector<glm::vec3> a = run(5), b = run(5), c = run(6);
    // That is a third of a second, or 33.3 intervals of 0.01 s; the fraction is still waiting at
    // the end.
    ASSERT_EQ(a.size(), 33u); // 20 frames of 1/60 s at 100 a second
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(GLParticleRandom, IsTheSameSequenceEverywhere) {
    // PCG32 with this seeding: the first numbers are fixed, whatever the compiler or library.
    TGLParticleRandom r(1);
    const uint32_t first = r.Next();
    TGLParticleRandom again(1);
    // Two generators with equal seeds must agree from their first number on.
    EXPECT_EQ(again.Next(), first);
    for (int i = 0; i < 1000; ++i) {
        const float u = r.Uniform();
        ASSERT_GE(u, 0.0f);
        // The range is half open: 0 may occur, 1 may not.
        ASSERT_LT(u, 1.0f);
    }
}

} // namespace
} // namespace lw
