// The pigment blender and the apart generator on llvmpipe, started through the program's start-up:
// the pickup sized to the stamp's cover and filled with the settled paint under it, the blending
// program keeping the pigment it mixes, and the apart passes rising at a settled wash's rim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uApartGenerator.h"
#include "uEffectorManager.h"
#include "uGLTexture.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uSimStepper.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr int W = 128, H = 96;

class PigmentBlenderTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({W, H}));
        blender = PigmentBlender;
        ASSERT_NE(blender, nullptr);
        ASSERT_EQ(blender, sim->Blender());
        ASSERT_TRUE(EffectorManager && EffectorManager->Stamp2D);
        stamp = EffectorManager->Stamp2D.get();
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    static TGLTexture& Ping(TGLMatLibPingPong* s, const char* n) { return *s->PingTex(s->IndexOf(n)); }
    static TGLTexture& Pong(TGLMatLibPingPong* s, const char* n) { return *s->PongTex(s->IndexOf(n)); }
    template <class F> static void Write(TGLTexture& t, F f) {
        std::vector<float> d(static_cast<size_t>(t.Width()) * t.Height() * 4);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const glm::vec4 c = f(x, y, t.Width(), t.Height());
                for (int k = 0; k < 4; ++k)
                    d[(static_cast<size_t>(y) * t.Width() + x) * 4 + k] = c[k];
            }
        t.WriteRegion(0, 0, t.Width(), t.Height(), ttFloat, d.data());
    }
    // The stamp centred on the paper, covering `texels` of a map of the given height.
    void PlaceStamp(int texels, int mapHeight) {
        const float paperH = sim->GLPaperSize().y;
        stamp->SetScenePos({0.0f, 0.0f, 0.0f});
        stamp->SetScale(static_cast<float>(texels) * paperH / static_cast<float>(mapHeight));
    }
    // Density sums (-ln C x a per channel, a) of a straight-colour map.
    static glm::dvec4 Density(TGLTexture& t) {
        glm::dvec4 s(0.0);
        for (const glm::vec4& c : ReadTexels(t)) {
            const double a = std::max(c.a, 0.0f);
            for (int k = 0; k < 3; ++k)
                s[k] += -std::log(std::clamp(double(c[k]), 1.0 / 255.0, 1.0)) * a;
            s[3] += a;
        }
        return s;
    }

    TPigmentBlender* blender = nullptr;
    TStamp2D* stamp = nullptr;
};

TEST_F(PigmentBlenderTest, PickupTakesTheStampsCoverAndTheSettledPaintUnderIt) {
    EXPECT_EQ(blender->PickupDim(), (TDim2D{128, 128})); // made at start-up
    TGLTexture& dry = Ping(Set().DryPaint, "DryPaintMap");
    const int dw = dry.Width(), dh = dry.Height();
    // Settled paint: red on the left half of the paper, blue on the right.
    Write(dry, [](int x, int, int w, int) {
        return x < w / 2 ? glm::vec4(0.9f, 0.1f, 0.1f, 0.8f) : glm::vec4(0.1f, 0.1f, 0.9f, 0.8f);
    });
    PlaceStamp(40, dh);
    blender->PickupPaint();
    EXPECT_EQ(stamp->TargetMode(), stBrush);
    ASSERT_EQ(blender->PickupDim(), (TDim2D{40, 40}));
    const std::vector<glm::vec4> pick = ReadTexels(blender->GetPickupMap(false));
    ASSERT_EQ(pick.size(), 1600u);
    // The stamp's height peaks at its centre: there the pickup holds the paint under it, left red
    // and right blue as on the paper; its corners pick up (almost) nothing.
    const glm::vec4 left = pick[20 * 40 + 17], right = pick[20 * 40 + 22];
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
    EXPECT_GT(left.a, 0.4f);
    EXPECT_LT(pick[0].a, 0.1f);
    (void)dw;

    blender->SetDimensions(64, 64); // the settings' pickup size
    EXPECT_EQ(blender->PickupDim(), (TDim2D{64, 64}));
    EXPECT_EQ(blender->GetPickupMap(true).Width(), 64);
    blender->ClearPickup();
    for (const glm::vec4& t : ReadTexels(blender->GetPickupMap(false)))
        ASSERT_EQ(t, glm::vec4(0.0f));
}

TEST_F(PigmentBlenderTest, BlendingMixesUnderTheStampAndKeepsThePigment) {
    TGLTexture& wet = Ping(Set().PaintMap, "PaintMap");
    // Stripes of two paints of different amounts, and a gap without paint.
    Write(wet, [](int x, int, int, int) {
        if (x % 8 == 7) return glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
        return (x / 8) % 2 ? glm::vec4(0.8f, 0.2f, 0.1f, 0.6f) : glm::vec4(0.1f, 0.5f, 0.9f, 0.3f);
    });
    PlaceStamp(48, H);
    BrushHead->SetPressure(1.0f);
    SimStepper.LastDeltaTime = 0.1; // a full blend rate
    const std::vector<glm::vec4> before = ReadTexels(wet);
    const glm::dvec4 d0 = Density(wet);
    TGLSLShader& blend = sim->Sh("ShPigmentBlend");
    for (int frame = 0; frame < 6; ++frame) {
        SimStepper.FrameCount = frame; // both exchange patterns
        TexOp->ProcessTexture(Pong(Set().PaintMap, "PaintMap"), blend, false);
        Set().PaintMap->CopyPongToPing("PaintMap");
    }
    const std::vector<glm::vec4> after = ReadTexels(wet);
    const glm::dvec4 d1 = Density(wet);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(d1[k], d0[k], 1e-4 * d0[k]) << "channel " << k;
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = static_cast<size_t>(y) * W + x;
            const bool differs = glm::any(glm::greaterThan(glm::abs(after[i] - before[i]), glm::vec4(1e-5f)));
            const bool inside = std::abs(x + 0.5f - W / 2.0f) < 24 && std::abs(y + 0.5f - H / 2.0f) < 24;
            (inside ? changedInside : changedOutside) += differs;
        }
    EXPECT_GT(changedInside, 500) << "nothing mixed under the stamp";
    EXPECT_EQ(changedOutside, 0) << "paint outside the stamp changed";
}

TEST_F(PigmentBlenderTest, ApartRisesAtASettledWashsRimAndStaysOutsideIt) {
    TGLTexture& dry = Ping(Set().DryPaint, "DryPaintMap");
    TGLTexture& attrib = Ping(Set().DryPaint, "DryAttribMap");
    const int dw = dry.Width(), dh = dry.Height();
    const float r0 = dh * 0.3f;
    auto inDisc = [&](int x, int y) { return std::hypot(x + 0.5f - dw / 2.0f, y + 0.5f - dh / 2.0f) < r0; };
    Write(dry, [&](int x, int y, int, int) {
        return inDisc(x, y) ? glm::vec4(0.3f, 0.5f, 0.8f, 0.9f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    });
    Write(attrib, [](int, int, int, int) { return glm::vec4(0.5f, 0.2f, 0.4f, 0.6f); });
    ApartGenerator.GenerateDefault(false, true);
    ApartGenerator.RunPass4(1);
    const std::vector<glm::vec4> a = ReadTexels(attrib);
    auto at = [&](int x, int y) { return a[static_cast<size_t>(y) * dw + x]; };
    const int cy = dh / 2;
    const int rim = dw / 2 - static_cast<int>(r0) + 1, centre = dw / 2;
    EXPECT_GT(at(rim, cy).r, at(centre, cy).r + 0.2f)
        << "rim " << at(rim, cy).r << " centre " << at(centre, cy).r;
    for (int y = 0; y < dh; y += 7)
        for (int x = 0; x < dw; x += 7) {
            const glm::vec4 t = at(x, y);
            ASSERT_NEAR(t.g, 0.2f, 1.0f / 255) << "g changed at " << x << "," << y;
            ASSERT_NEAR(t.b, 0.4f, 1.0f / 255);
            ASSERT_NEAR(t.a, 0.6f, 1.0f / 255);
            if (std::hypot(x + 0.5f - dw / 2.0f, y + 0.5f - dh / 2.0f) > r0 + 2) {
                ASSERT_NEAR(t.r, 0.5f, 1.0f / 255) << "apart changed off the paint at " << x << "," << y;
            }
        }
}

} // namespace
} // namespace lw
