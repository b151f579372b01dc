// A scripted stroke on the factory "Rough" paper, loaded as the program loads a preset's paper,
// against the same stroke on flat paper, through the headless start-up on llvmpipe: the paint
// differs, and where it differs it follows the height field: more pigment in its valleys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "TestSupport.h"
#include "uImageCodecs.h"
#include "uPaper.h"
#include "uPaperTextures.h"
#include "uSimStartup.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
constexpr int W = 256, H = 192;

fs::path RoughFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default" / "Data" / "Paper" /
           "Rough";
}

class PaperStroke : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!fs::is_regular_file(RoughFolder() / "PaperData1.qim")) GTEST_SKIP() << "no factory papers built";
    }
    // The paint map's pigment after one stroke on the paper of the folder.
    std::vector<glm::vec4> StrokeOn(const fs::path& folder) {
        bool down = false;
        EXPECT_TRUE(StartThroughStartup({W, H}));
        startup->Composition().PaperTextures.LoadPaperTextures(folder, 2);
        Height = *sim->Tex("MLInput", "PaperHeightField").Picture();
        auto pose = [&](float x, float p) { test::PoseBrush(*sim, down, x, 0, 25, 10, p); };
        const float x0 = -0.5f * sim->GLPaperSize().x * 0.4f, len = sim->GLPaperSize().x * 0.4f;
        for (int i = 1; i <= 5; ++i)
            pose(x0, 0.6f * float(i) / 5);
        for (int i = 1; i <= 30; ++i)
            pose(x0 + len * float(i) / 30, 0.6f);
        for (int i = 3; i >= 0; --i)
            pose(x0 + len, 0.6f * float(i) / 4);
        for (int i = 0; i < 40; ++i)
            pose(x0 + len, 0);
        const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
        return test::ReadTexels(*s.PaintMap->PingTex(s.PaintMap->IndexOf("PaintMap")));
    }
    // The height field's value over paint-map texel (x, y): the whole picture spans the paper.
    float HeightAt(int x, int y) const {
        const int hx = std::min(Height.Width - 1, int((x + 0.5) / W * Height.Width));
        const int hy = std::min(Height.Height - 1, int((y + 0.5) / H * Height.Height));
        return float((Height.At(hx, hy) >> 16) & 0xFF) / 255.0f;
    }
    TPixels32 Height;
};

TEST_F(PaperStroke, OnRoughPaperTheStrokeDiffersAndFollowsTheHeightField) {
    const fs::path flat = test::TempHome() / "flatpaper";
    fs::create_directories(flat);
    TPixels32 grey;
    grey.SetSize(256, 256, 0xFF808080u);
    std::ofstream(flat / "PaperData1.jpg", std::ios::binary) << EncodeJPEG(grey, 95);

    const std::vector<glm::vec4> onFlat = StrokeOn(flat);
    const std::vector<glm::vec4> onRough = StrokeOn(RoughFolder());
    ASSERT_EQ(onFlat.size(), onRough.size());
    ASSERT_EQ(Height.Width, 2048) << "the preset's own picture at the first level";

    // Where the rough stroke has pigment: the differences to the flat stroke and their correlation
    // with the relief.
    int painted = 0, differing = 0;
    double sh = 0, sd = 0, shh = 0, sdd = 0, shd = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            const float a = std::fabs(onRough[i].a), b = std::fabs(onFlat[i].a);
            if (std::max(a, b) < 0.02f) continue;
            ++painted;
            const double d = double(a) - double(b), h = HeightAt(x, y) - 0.5;
            differing += std::fabs(d) > 0.01;
            sh += h;
            sd += d;
            shh += h * h;
            sdd += d * d;
            shd += h * d;
        }
    ASSERT_GT(painted, 500) << "the stroke left paint";
    EXPECT_GT(differing, painted / 10) << "the rough paper changes the stroke";
    const double n = painted;
    const double corr = (shd - sh * sd / n) / std::sqrt((shh - sh * sh / n) * (sdd - sd * sd / n));
    // More pigment in the valleys, less on the crests (the wet front pins on dry paper, so the
    // relief shows mostly at the stroke's edge).
    EXPECT_LT(corr, -0.1) << "the differences follow the relief (" << painted << " texels painted)";
}

} // namespace
} // namespace lw
