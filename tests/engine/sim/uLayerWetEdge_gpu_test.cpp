// A wet stroke's wet mask through layer switches on llvmpipe, with the lattice coarser than the paint
// map: the compact layer form keeps the mask per paint texel, so the stroke's wet edge comes back as
// it was and switching back and forth does not wear it down. The stroke is the brush tool's, played
// as the program plays it, on a factory paper.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "FactoryPaper.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimStepper.h"

namespace lw {
namespace {

constexpr int W = 256, H = 192;

std::filesystem::path ArtifactFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = self.parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Wet masks side by side as grey pictures (white = wet), each texel shown as 2 x 2 pixels.
void WriteMasks(const std::filesystem::path& file, const std::vector<std::vector<float>>& masks) {
    const int s = 2, gap = 4, n = static_cast<int>(masks.size());
    const int pw = n * W * s + (n - 1) * gap, ph = H * s;
    std::vector<unsigned char> px(size_t(pw) * ph, 96);
    for (int k = 0; k < n; ++k)
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < W * s; ++x) {
                const float v = std::clamp(masks[size_t(k)][size_t(y / s) * W + size_t(x / s)], 0.0f, 1.0f);
                px[size_t(y) * pw + size_t(k * (W * s + gap) + x)] =
                    static_cast<unsigned char>(v * 255.0f + 0.5f);
            }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(pw);
    img.height = static_cast<png_uint_32>(ph);
    img.format = PNG_FORMAT_GRAY;
    EXPECT_NE(png_image_write_to_file(&img, file.c_str(), 0, px.data(), 0, nullptr), 0) << file;
}

float Byte(float v) {
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

class LayerWetEdge : public test::GLTest {
protected:
    void TearDown() override {
        player.reset();
        GLTest::TearDown();
    }
    TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }

    // The program started on the cold-pressed factory paper with a lattice `ratio` times coarser than
    // the paint map; then the brush tool's stroke of 150 texels across the middle, nothing
    // evaporating, and a second for its water to settle.
    void WetStroke(int ratio) {
        player.reset();
        player = std::make_unique<TBrushPlayer>(TDim2D{W, H}, TDim2D{W, H});
        TModPaintSim& sim = player->Sim();
        const TPaintSimDimensons d = Paper->PaintSimDimensons;
        ASSERT_TRUE(sim.SetPaintSimDimensons(W, H, ratio, d.DryMaskRatio, d.DryMaskSRRatio, d.OutputScale));
        ASSERT_EQ(Paper->PaintSimDimensons.LBMRatio, ratio);
        test::FillFactoryPaper(sim.Tex("MLInput", "PaperHeightField"), sim.Tex("MLInput", "DisorderMap"),
                               test::kFactoryPapers[1], W, H);
        Paper->Evaporation = {0.0f, 0.0f};
        for (const TPoseSample& p : ScriptedStroke(player->PaperScene(), W, 150, 40))
            player->Play(p);
        player->Steps(60);
    }
    std::unique_ptr<TBrushPlayer> player;
};

TEST_F(LayerWetEdge, AWetStrokesMaskComesBackWholeAfterManyLayerSwitches) {
    constexpr int kSwitches = 6, ratio = 2;
    WetStroke(ratio);
    if (HasFatalFailure()) return;
    TLayerManager& lm = *Paper->LayerManager;
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    const int LW = W / ratio, LH = H / ratio;
    ASSERT_EQ(Ping(s.LBM, "Dist0Map").Dim(), (TDim2D{LW, LH}));
    ASSERT_EQ(lm.Layer(1).BufferTex(LyFlowMap)->Dim(), (TDim2D{W, H}));

    const auto mask0 = test::ReadTexels(Ping(s.WetMask, "MaskMap"));
    const auto dist0 = test::ReadTexels(Ping(s.LBM, "Dist0Map"));
    std::vector<float> wet0(mask0.size()), blockMean(mask0.size()), kept(mask0.size());
    // What the form keeps: the mask to 8 bits, its strength where water stands in the lattice texel
    // (all over a fresh stroke's wet area), and once more where the block's mean strength, the
    // surface water the load rebuilds, still counts as standing water.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            const glm::vec4 d = dist0[size_t(y / ratio) * LW + size_t(x / ratio)];
            wet0[i] = mask0[i].r;
            kept[i] = d.r + d.b > 1e-3f ? Byte(wet0[i]) : 0.0f;
        }
    for (int by = 0; by < LH; ++by)
        for (int bx = 0; bx < LW; ++bx) {
            double m = 0;
            for (int y = by * ratio; y < by * ratio + ratio; ++y)
                for (int x = bx * ratio; x < bx * ratio + ratio; ++x)
                    m += kept[size_t(y) * W + x];
            m /= ratio * ratio;
            for (int y = by * ratio; y < by * ratio + ratio; ++y)
                for (int x = bx * ratio; x < bx * ratio + ratio; ++x) {
                    blockMean[size_t(y) * W + x] = float(m);
                    if (m <= 1e-3) kept[size_t(y) * W + x] = 0.0f;
                }
        }
    double keptSum = 0, wetSum = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        keptSum += kept[i];
        wetSum += Byte(wet0[i]);
    }
    ASSERT_GT(wetSum, 300.0) << "the stroke wetted the paper";

    std::vector<float> after(mask0.size());
    for (int k = 0; k < kSwitches; ++k) {
        lm.SetActiveLayerIndex(1);
        lm.SetActiveLayerIndex(0);
        const auto m = test::ReadTexels(Ping(s.WetMask, "MaskMap"));
        for (size_t i = 0; i < m.size(); ++i)
            after[i] = m[i].r;
        // Every switch gives the same mask back, texel for texel: nothing blurs or wears away.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = size_t(y) * W + x;
                ASSERT_NEAR(after[i], kept[i], 0.5f / 255.0f + 1e-5f)
                    << "switch " << k << " at " << x << "," << y;
                ASSERT_NEAR(m[i].g, Byte(mask0[i].g), 0.5f / 255.0f + 1e-5f) << x << "," << y;
            }
    }
    double afterSum = 0;
    for (float v : after)
        afterSum += v;
    EXPECT_GT(afterSum, 0.99 * wetSum) << "the wet area's strength wore down";
    RecordProperty("WetSum" + std::to_string(ratio),
                   std::to_string(wetSum) + " -> " + std::to_string(afterSum));
    // Before, after the switches, and the block means a form per lattice texel would bring back.
    WriteMasks(ArtifactFolder() / ("wet_mask_layer_switch_ratio" + std::to_string(ratio) + ".png"),
               {wet0, after, blockMean});
}

} // namespace
} // namespace lw
