// The paper's grain in the fluid passes on llvmpipe: with granulation on, the pigment of a flat wash
// gathers in the paper's valleys (it correlates with the height map, negatively); off, it does not;
// a wet edge on rough paper is rougher than on flat paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSimFlowPasses.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

constexpr int kSize = 96;

float Hash(int x, int y) {
    uint32_t v = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    v = (v ^ (v >> 13)) * 1274126177u;
    return float((v ^ (v >> 16)) & 0xffff) / 65535.0f;
}

// Cold-press relief: value noise over cells of 3 and 1.5 texels.
float Relief(int x, int y) {
    auto noise = [](float fx, float fy) {
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const float tx = fx - float(x0), ty = fy - float(y0);
        const float a = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * tx;
        const float b = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    };
    return 0.6f * noise(float(x) / 3.0f, float(y) / 3.0f) + 0.4f * noise(float(x) / 1.5f, float(y) / 1.5f);
}

class PaperGrainTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
    }
    void TearDown() override {
        passes.reset();
        SimModuleTest::TearDown();
    }
    void Start(bool rough) {
        ASSERT_TRUE(sim->SetPaintSimDimensons(kSize, kSize, 1, 1, 1, 1.0f));
        FillTexture(sim->Tex("MLInput", "DisorderMap"), kSize, kSize, tfRGBA, [](int, int) { return glm::vec4(0.5f); });
        FillTexture(sim->Tex("MLInput", "PaperHeightField"), kSize, kSize, tfRGBAFloat16, [rough](int x, int y) {
            return glm::vec4(rough ? Relief(x, y) : 0.5f);
        });
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* p : {s.LBM, s.WetMask, s.PaintMap, s.DryPaint}) p->ClearAllTextures();
        for (const char* n : {"SupPaintMap", "PaintMapBar"}) TexOp->ClearTexture(sim->Tex("MLPaintMap2", n));
        TexOp->ClearTexture(sim->Tex("MLWetMask2", "SeepMap"));
        Paper->Evaporation = {0.0f, 0.0f};
        passes = std::make_unique<TSimFlowPasses>(*sim);
        passes->Host.FrameCount = [this] { return frame; };
        passes->Bind();
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    void Step(int n) {
        for (int i = 0; i < n; ++i, ++frame) passes->RenderFluidPasses();
    }
    std::unique_ptr<TSimFlowPasses> passes;
    int frame = 0;
};

TEST_F(PaperGrainTest, GranulationGathersPigmentInTheValleys) {
    for (float granulation : {1.0f, 0.0f}) {
        SCOPED_TRACE(granulation);
        settings.SetFloat(TPaperMatCtl::FrameImageSlider_Granulation, granulation);
        Start(true);
        TFlowDeposit d;
        d.CenterX = d.CenterY = kSize / 2.0f;
        d.RadiusX = d.RadiusY = 34.0f;
        d.Water = 0.15f;
        d.Softness = 0.1f;
        FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
        Step(200);
        const std::vector<glm::vec4> paint = ReadTexels(*Set().PaintMap->PingTex(0));
        // Correlation of the pigment amount with the height inside the wash.
        double sa = 0, sh = 0, saa = 0, shh = 0, sah = 0;
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float dx = float(x) + 0.5f - d.CenterX, dy = float(y) + 0.5f - d.CenterY;
                if (dx * dx + dy * dy > 24.0f * 24.0f) continue;
                const double a = paint[size_t(y) * kSize + size_t(x)].a, h = Relief(x, y);
                sa += a, sh += h, saa += a * a, shh += h * h, sah += a * h;
                ++n;
            }
        const double cov = sah / n - sa / n * sh / n;
        const double va = saa / n - sa / n * sa / n, vh = shh / n - sh / n * sh / n;
        ASSERT_GT(sa / n, 0.05) << "the wash holds pigment";
        const double r = va > 1e-12 ? cov / std::sqrt(va * vh) : 0.0;
        if (granulation > 0.0f)
            EXPECT_LT(r, -0.3) << "valleys hold more pigment";
        else
            EXPECT_GT(r, -0.1) << "no granulation, no pattern";
        passes.reset();
        frame = 0;
    }
}

// The wet area's perimeter over the perimeter of its outline smoothed by a 7 x 7 box.
double EdgeRoughness(const std::vector<glm::vec4>& mask) {
    auto wet = [&](const std::vector<float>& m, int x, int y) {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && m[size_t(y) * kSize + size_t(x)] >= 0.5f;
    };
    std::vector<float> raw(mask.size()), smooth(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        raw[i] = mask[i].r >= 0.5f ? 1.0f : 0.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float s = 0;
            for (int j = -3; j <= 3; ++j)
                for (int i = -3; i <= 3; ++i)
                    s += wet(raw, x + i, y + j) ? 1.0f : 0.0f;
            smooth[size_t(y) * kSize + size_t(x)] = s / 49.0f;
        }
    auto perimeter = [&](const std::vector<float>& m) {
        int p = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (wet(m, x, y))
                    p += !wet(m, x + 1, y) + !wet(m, x - 1, y) + !wet(m, x, y + 1) + !wet(m, x, y - 1);
        return double(p);
    };
    return perimeter(raw) / std::max(perimeter(smooth), 1.0);
}

TEST_F(PaperGrainTest, WetEdgeOnRoughPaperIsRougher) {
    double roughness[2] = {0, 0};
    for (int rough = 0; rough < 2; ++rough) {
        Start(rough == 1);
        TFlowDeposit d;
        d.CenterX = d.CenterY = kSize / 2.0f;
        d.RadiusX = d.RadiusY = 10.0f;
        d.Water = 0.4f;
        FlowDeposit(Set(), sim->Tex("MLPaintMap2", "SupPaintMap"), d);
        Step(300);
        roughness[rough] = EdgeRoughness(ReadTexels(*Set().WetMask->PingTex(Set().WetMask->IndexOf("MaskMap"))));
        passes.reset();
        frame = 0;
    }
    EXPECT_GT(roughness[1], roughness[0] * 1.1) << "flat " << roughness[0] << ", rough " << roughness[1];
}

// The wet mask works the paper's relief and disorder out once, not every frame: a height field or a
// disorder map written later (a paper loaded while painting) must reach the next frame, and going back
// must give back the first frame's mask exactly.
TEST_F(PaperGrainTest, WetMaskFollowsPaperMapsWrittenAfterTheFirstFrame) {
    settings.SetFloat(TPaperMatCtl::FrameImageSlider_Boundary_Roughness, 1.0f);
    Start(false);
    // The pinning threshold of the dry paper inside the unwettable outer ring: its spread over the
    // texels, and the values themselves.
    auto theta = [this] {
        const std::vector<glm::vec4> t = ReadTexels(*Set().WetMask->PingTex(Set().WetMask->IndexOf("MaskMap")));
        std::vector<float> v;
        for (int y = 2; y < kSize - 2; ++y)
            for (int x = 2; x < kSize - 2; ++x) v.push_back(t[static_cast<size_t>(y) * kSize + x].a);
        return v;
    };
    auto spread = [](const std::vector<float>& v) {
        float lo = v[0], hi = v[0];
        for (float x : v) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi - lo;
    };
    Step(1);
    const std::vector<float> flat = theta();
    EXPECT_EQ(spread(flat), 0.0f) << "flat paper and a uniform disorder map pin alike everywhere";
    FillTexture(sim->Tex("MLInput", "PaperHeightField"), kSize, kSize, tfRGBAFloat16,
                [](int x, int y) { return glm::vec4(Relief(x, y)); });
    Step(1);
    EXPECT_GT(spread(theta()), 0.05f) << "the relief written after the first frame";
    FillTexture(sim->Tex("MLInput", "PaperHeightField"), kSize, kSize, tfRGBAFloat16,
                [](int, int) { return glm::vec4(0.5f); });
    Step(1);
    EXPECT_EQ(theta(), flat) << "flat again";
    FillTexture(sim->Tex("MLInput", "DisorderMap"), kSize, kSize, tfRGBA,
                [](int x, int y) { return glm::vec4(Hash(x, y)); });
    Step(1);
    EXPECT_GT(spread(theta()), 0.05f) << "the disorder map written after the first frame";
}

} // namespace
} // namespace lw
