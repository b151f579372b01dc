// How the factory brush's stroke looks once it has dried, played through the bristle head on
// llvmpipe as the program plays it, on the factory papers as the paper panel loads them, and left to
// dry by the paper's own evaporation (no dryer), with the distance map made every frame as the screen
// makes it: colour across the whole width with a modestly darker edge; on "Rough" the pigment lies
// in the paper's valleys; a flat or missing height field dries the same way, without granulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "TestSupport.h"
#include "uCacheManager.h"
#include "uFlowProbe.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperTextures.h"
#include "uSimStepper.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
constexpr int kW = 256, kH = 256, kStroke = 170;

fs::path FactoryPaperFolder(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default" / "Data" /
           "Paper" / name;
}

// Optical density of a texel of straight colour and amount: the mean over the three channels of
// -ln(colour) x amount.
double Density(const glm::vec4& c) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
        s += -std::log(std::max(double(c[i]), 1.0 / 255.0)) * double(std::max(c.a, 0.0f));
    return s / 3.0;
}

// A dried stroke across its width, over the columns of its middle third: its density by texels from
// the nearer edge (0 the outermost painted texel), the mean of its inner half and the mean of its
// rim (the densest texel of each outer half).
struct TProfile {
    std::vector<double> FromEdge;
    double Inner = 0, Rim = 0, Width = 0;
    std::string Text() const {
        char b[96];
        std::snprintf(b, sizeof b,
                      "width %.1f, inner %.3f, rim %.3f (inner / rim %.2f); from the edge:", Width, Inner,
                      Rim, Rim > 0 ? Inner / Rim : 0.0);
        std::string s = b;
        for (double v : FromEdge) {
            std::snprintf(b, sizeof b, " %.3f", v);
            s += b;
        }
        return s;
    }
};

TProfile Profile(const std::vector<double>& d) {
    TProfile p;
    std::vector<double> sum(64, 0.0);
    std::vector<int> cnt(64, 0);
    double inner = 0, rim = 0;
    int nInner = 0, nRim = 0, columns = 0;
    for (int x = kW / 2 - kStroke / 6; x < kW / 2 + kStroke / 6; ++x) {
        double peak = 0;
        for (int y = 0; y < kH; ++y)
            peak = std::max(peak, d[size_t(y) * kW + size_t(x)]);
        int y0 = -1, y1 = -1;
        for (int y = 0; y < kH; ++y)
            if (peak > 0 && d[size_t(y) * kW + size_t(x)] > 0.1 * peak) {
                if (y0 < 0) y0 = y;
                y1 = y;
            }
        const double half = 0.5 * double(y1 - y0 + 1), mid = 0.5 * double(y0 + y1 + 1);
        if (y0 < 0 || half < 2) continue;
        ++columns;
        p.Width += 2 * half;
        double rimLo = 0, rimHi = 0;
        for (int y = y0; y <= y1; ++y) {
            const double v = d[size_t(y) * kW + size_t(x)];
            if (std::fabs(double(y) + 0.5 - mid) < 0.5 * half) {
                inner += v;
                ++nInner;
            } else {
                (double(y) + 0.5 < mid ? rimLo : rimHi) = std::max(double(y) + 0.5 < mid ? rimLo : rimHi, v);
            }
            const size_t e = size_t(std::min(y - y0, y1 - y));
            if (e < sum.size()) sum[e] += v, ++cnt[e];
        }
        rim += rimLo + rimHi;
        nRim += 2;
    }
    p.Inner = nInner ? inner / nInner : 0;
    p.Rim = nRim ? rim / nRim : 0;
    p.Width = columns ? p.Width / columns : 0;
    for (size_t e = 0; e < sum.size() && cnt[e] > columns / 2; ++e)
        p.FromEdge.push_back(sum[e] / cnt[e]);
    return p;
}

class DriedStrokeTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!fs::is_regular_file(FactoryPaperFolder("Rough") / "PaperData1.qim"))
            GTEST_SKIP() << "no factory papers built";
    }
    void TearDown() override {
        player.reset();
        GLTest::TearDown();
    }
    // A new start-up with the paper of the folder loaded as the paper panel loads it.
    void Start(const fs::path& folder) {
        player.reset();
        player = std::make_unique<TBrushPlayer>(TDim2D{kW, kH}, TDim2D{kW, kH});
        if (!folder.empty()) player->Startup().Composition().PaperTextures.LoadPaperTextures(folder, 2);
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    std::vector<glm::vec4> Read(TGLMatLibPingPong* pp, const char* name) {
        return FlowReadTexels(*pp->PingTex(pp->IndexOf(name)));
    }
    // The screen shows every frame, as the program's does (the distance map follows it).
    void Step() {
        if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
        player->Steps(1);
    }
    // The tool's scripted stroke, its pressure scaled (a mouse presses at full pressure).
    void Stroke(float pressure) {
        for (TPoseSample p : ScriptedStroke(player->PaperScene(), kW, kStroke, 80)) {
            if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
            p.Pressure = std::min(1.0f, p.Pressure * pressure);
            player->Play(p);
        }
    }
    // A flat wash, painted as the gallery paints one (ten overlapping bands of a big, wet brush,
    // each laid while the ones before are still wet) or flooded (a disc of water carrying pigment
    // evenly, laid at once on the dry paper, as a loaded brush floods a shape).
    void Wash(bool flooded) {
        if (flooded) {
            TFlowDeposit d;
            d.CenterX = d.CenterY = kW / 2.0f;
            d.RadiusX = d.RadiusY = 50.0f;
            d.Water = 0.3f;
            d.Color = {0.15f, 0.25f, 0.75f};
            d.Concentration = 0.5f;
            d.Softness = 0.05f;
            FlowDeposit(Set(), player->Sim().Tex("MLPaintMap2", "SupPaintMap"), d);
            SimStepper.SetPaperWet(true);
            return;
        }
        player->Head().BrushLoading->MasterWetness().SetWetness(0.6f);
        player->Sim().Settings.SetFloat(TBrushCtl::FrameSlider_Brush_Size, 6.0f);
        player->Head().PhysicsUpdate(false);
        player->Head().GetUpHeight(0.3f, true);
        for (float z = -0.9f; z <= 0.91f; z += 0.2f)
            for (TPoseSample p : ScriptedStroke(player->PaperScene(), kW, kStroke, 40)) {
                if (ScreenCaching) ScreenCaching->SetRenderFlag(true);
                p.Z += z;
                player->Play(p);
            }
    }
    bool Lite() { return player->Sim().LiteMode(); }
    // The water left on the paper: the flow's depth and the brush's surface water (in lite mode the
    // wet mask's own water).
    double Water() {
        double s = 0;
        if (Lite()) {
            for (const glm::vec4& m : Read(Set().WetMask, "MaskMap"))
                s += double(std::max(0.0f, m.r));
            return s;
        }
        for (const glm::vec4& d : Read(Set().LBM, "Dist0Map"))
            s += double(std::max(0.0f, d.r)) + double(std::max(0.0f, d.b));
        return s;
    }
    // Lets the stroke dry by the paper's evaporation alone; the frames it took.
    int DryByItself(int maxFrames) {
        int n = 0;
        while (n < maxFrames && Water() >= 1e-3) {
            for (int i = 0; i < 50; ++i)
                Step();
            n += 50;
        }
        return n;
    }
    // Density of every paint texel: the wet paint and the settled paint under it.
    std::vector<double> Densities() {
        const std::vector<glm::vec4> wet = Read(Set().PaintMap, "PaintMap");
        if (Lite()) {
            // Lite ink: CMY density, the mean of its channels.
            std::vector<double> d(wet.size());
            for (size_t i = 0; i < wet.size(); ++i)
                d[i] = (double(wet[i].r) + double(wet[i].g) + double(wet[i].b)) / 3.0;
            return d;
        }
        const std::vector<glm::vec4> dry = Read(Set().DryPaint, "DryPaintMap");
        const TDim2D dm = Paper->PaintSimDimensons.GetDryMaskDim();
        const int r = dm.Width / kW;
        std::vector<double> d(wet.size());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double s = 0;
                for (int j = 0; j < r; ++j)
                    for (int i = 0; i < r; ++i)
                        s += Density(dry[size_t(y * r + j) * size_t(dm.Width) + size_t(x * r + i)]);
                d[size_t(y) * kW + size_t(x)] = Density(wet[size_t(y) * kW + size_t(x)]) + s / double(r * r);
            }
        return d;
    }
    // The paper's height over each paint texel: the mean of the loaded picture's texels under it.
    std::vector<double> HeightOverTexels() {
        const TPixels32& pic = *player->Sim().Tex("MLInput", "PaperHeightField").Picture();
        std::vector<double> h(size_t(kW) * kH, 0.0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int x0 = x * pic.Width / kW, x1 = std::max(x0 + 1, (x + 1) * pic.Width / kW);
                const int y0 = y * pic.Height / kH, y1 = std::max(y0 + 1, (y + 1) * pic.Height / kH);
                double s = 0;
                for (int j = y0; j < y1; ++j)
                    for (int i = x0; i < x1; ++i)
                        s += double((pic.At(i, j) >> 16) & 0xFF) / 255.0;
                h[size_t(y) * kW + size_t(x)] = s / double((x1 - x0) * (y1 - y0));
            }
        return h;
    }
    bool EveryMapFinite() {
        const TActiveLayerMLPPSet s = Set();
        for (TGLMatLibPingPong* pp : {s.PaintMap, s.LBM, s.WetMask, s.DryPaint})
            for (int i = 0; i < pp->TextureCount(); ++i)
                for (const glm::vec4& t : FlowReadTexels(*pp->PingTex(i)))
                    if (!std::isfinite(t.r) || !std::isfinite(t.g) || !std::isfinite(t.b) ||
                        !std::isfinite(t.a))
                        return false;
        return true;
    }
    // Paints and lets the stroke dry: the profiles at release and dried, and the dried densities.
    struct TDried {
        TProfile Painted, Dried;
        std::vector<double> Densities;
    };
    enum TMark { mkStroke, mkPaintedWash, mkFloodedWash };
    TDried PaintAndDry(const std::string& what, float pressure = 1.0f, TMark mark = mkStroke, int maxFrames = 6000) {
        TDried r;
        if (mark == mkStroke)
            Stroke(pressure);
        else
            Wash(mark == mkFloodedWash);
        r.Painted = Profile(Densities());
        const int frames = DryByItself(maxFrames);
        r.Densities = Densities();
        SaveDensities(what, r.Densities);
        r.Dried = Profile(r.Densities);
        std::printf("%s, at release: %s\n%s, dried after %d frames: %s\n", what.c_str(),
                    r.Painted.Text().c_str(), what.c_str(), frames, r.Dried.Text().c_str());
        EXPECT_LT(Water(), 1e-3) << "dried within the frames";
        EXPECT_GT(r.Dried.Width, 4.0) << "the stroke painted";
        EXPECT_TRUE(EveryMapFinite());
        return r;
    }
    // The dried densities as a grey picture (white 0, black 4 and more) in the artifacts folder, named
    // after the case: build/artifacts/dried-<case>.png.
    static void SaveDensities(const std::string& what, const std::vector<double>& d) {
        TPixels32 pic;
        pic.SetSize(kW, kH, 0xFFFFFFFFu);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t g =
                    uint32_t(std::lround(255.0 * (1.0 - std::clamp(d[size_t(y) * kW + size_t(x)] / 4.0, 0.0, 1.0))));
                pic.At(x, y) = 0xFF000000u | g << 16 | g << 8 | g;
            }
        std::string name = "dried-";
        for (const char c : what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(static_cast<unsigned char>(c))) : '-';
        std::ofstream(test::Artifacts() / (name + ".png"), std::ios::binary) << EncodePNG(pic);
    }
    // Colour across the width, with a darker edge.
    static void ExpectPaintedLook(const TProfile& p) {
        EXPECT_GE(p.Inner, 0.6 * p.Rim) << p.Text();
        EXPECT_GE(p.Rim, 1.05 * p.Inner) << p.Text();
    }
    std::unique_ptr<TBrushPlayer> player;
};

// The factory brush on the default paper ("Xuan"), as scripted and pressed harder (a wider, wetter
// stroke, as a mouse paints it), and on "Rough": the dried stroke's inner half keeps at least 60 % of
// its rim's density, and the rim stays at least 5 % darker than the inner half. On "Rough" the
// pigment inside the stroke follows the paper's relief as the paper shows it (the mean height over
// each texel): density and height correlate at -0.2 or lower.
TEST_F(DriedStrokeTest, ADriedStrokeKeepsItsColourAcrossItsWidthWithADarkerEdge) {
    struct TCase {
        const char* Paper;
        float Pressure;
        bool Lite;
    };
    for (const TCase c : {TCase{"Xuan", 1.0f, false}, TCase{"Xuan", 1.5f, false}, TCase{"Rough", 1.0f, false},
                          TCase{"Xuan", 1.0f, true}}) {
        const std::string what =
            std::string(c.Paper) + (c.Pressure > 1.0f ? ", pressed" : "") + (c.Lite ? ", lite mode" : "");
        SCOPED_TRACE(what);
        Start(FactoryPaperFolder(c.Paper));
        if (c.Lite) player->Sim().SetSystemMode(smLite);
        const TDried r = PaintAndDry(what, c.Pressure);
        ExpectPaintedLook(r.Dried);
        if (std::string(c.Paper) != "Rough") continue;
        const std::vector<double>& d = r.Densities;
        const std::vector<double> h = HeightOverTexels();
        double peak = 0;
        for (double v : d)
            peak = std::max(peak, v);
        double sd = 0, sh = 0, sdd = 0, shh = 0, sdh = 0;
        int n = 0;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] < 0.1 * peak) continue;
            sd += d[i], sh += h[i], sdd += d[i] * d[i], shh += h[i] * h[i], sdh += d[i] * h[i];
            ++n;
        }
        ASSERT_GT(n, 500);
        const double corr = (sdh - sd * sh / n) / std::sqrt((sdd - sd * sd / n) * (shh - sh * sh / n));
        std::printf("Rough: density against height inside the stroke r = %.3f over %d texels\n", corr, n);
        EXPECT_LE(corr, -0.2) << "the pigment lies in the paper's valleys";
    }
}

// A flat wash on the default paper dries as a stroke does, with colour across it and a slightly
// darker rim (at most 1.5 times the inside): painted (ten overlapping bands, about 5000 frames to dry) and flooded (a deep disc
// evaporating only at its rim, up to 9000 frames). Both stay wet long after their water stopped
// running in: the pigment settles onto the fibres with time, so the rim's long drying does not carry
// the wash's pigment into a dark ring around a pale band.
TEST_F(DriedStrokeTest, AFlatWashDriesWithASlightlyDarkerRim) {
    for (const TMark mark : {mkPaintedWash, mkFloodedWash}) {
        const std::string what = mark == mkPaintedWash ? "Xuan, painted wash" : "Xuan, flooded wash";
        SCOPED_TRACE(what);
        Start(FactoryPaperFolder("Xuan"));
        const TProfile p = PaintAndDry(what, 1.0f, mark, mark == mkFloodedWash ? 9000 : 6000).Dried;
        ExpectPaintedLook(p);
        // A mild rim: a wash dries evenly, its edge at most half as dark again as its inside.
        EXPECT_LE(p.Rim, 1.5 * p.Inner) << p.Text();
    }
}

// A paper height field that is flat (one grey level, as a picture of the paper's size), all one value
// at its extreme, or missing (no paper data loaded: the blank maps the start-up makes): the stroke
// dries with every map finite and drying does not hollow it (without relief the front pins less,
// so without any paper data the stroke spreads further while it is painted); a flat picture dries
// with the painted look.
TEST_F(DriedStrokeTest, AFlatOrMissingHeightFieldDriesWithoutGranulation) {
    struct TCase {
        const char* Name;
        int Size;
        uint32_t Colour;
    };
    for (const TCase c :
         {TCase{"grey", 2048, 0xFF808080u}, TCase{"white", 2048, 0xFFFFFFFFu}, TCase{"missing", 0, 0}}) {
        SCOPED_TRACE(c.Name);
        fs::path folder;
        if (c.Size > 0) {
            folder = test::TempHome() / (std::string("paper-") + c.Name);
            fs::create_directories(folder);
            TPixels32 pic;
            pic.SetSize(c.Size, c.Size, c.Colour);
            std::ofstream(folder / "PaperData1.png", std::ios::binary) << EncodePNG(pic);
        }
        Start(folder);
        if (c.Size > 0) {
            ASSERT_EQ(player->Sim().Tex("MLInput", "PaperHeightField").Width(), c.Size);
        }
        const TDried r = PaintAndDry(c.Name);
        EXPECT_GE(r.Dried.Inner / r.Dried.Rim, 0.85 * r.Painted.Inner / r.Painted.Rim);
        if (c.Size > 0) ExpectPaintedLook(r.Dried);
    }
}

// Once the water has drained from a stroke its pigment has settled onto the fibres: while the paper
// under it goes on drying (the wet area's edge drawing in texel by texel) no pigment moves across
// that edge any more, so paint that has come to rest stays at rest, and the frame loop may park
// while the paper is still wet. The pressed stroke on "Xuan": once no texel's pigment changes by a
// step of the settled maps (1/255) in 30 frames, none does in any later 30 frames.
TEST_F(DriedStrokeTest, PigmentAtRestStaysAtRestWhileThePaperDries) {
    Start(FactoryPaperFolder("Xuan"));
    Stroke(1.5f);
    // The largest change of a texel's pigment, as premultiplied colour and amount.
    auto largestChange = [](const std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b) {
        float m = 0.0f;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int c = 0; c < 3; ++c)
                m = std::max(m, std::fabs(a[i][c] * a[i].a - b[i][c] * b[i].a));
            m = std::max(m, std::fabs(a[i].a - b[i].a));
        }
        return m;
    };
    auto wetTexels = [&] {
        int n = 0;
        for (const glm::vec4& m : Read(Set().WetMask, "MaskMap"))
            n += m.r >= 0.5f;
        return n;
    };
    std::vector<glm::vec4> last = Read(Set().PaintMap, "PaintMap");
    int restedAt = -1;
    for (int frame = 30; frame <= 1500; frame += 30) {
        for (int i = 0; i < 30; ++i)
            Step();
        const std::vector<glm::vec4> now = Read(Set().PaintMap, "PaintMap");
        const float change = largestChange(now, last);
        last = now;
        if (restedAt >= 0) {
            EXPECT_LT(change, 1.0f / 255.0f) << "frame " << frame << ", at rest since frame " << restedAt;
        } else if (change < 1.0f / 255.0f) {
            restedAt = frame;
            EXPECT_GT(wetTexels(), 100) << "the paper still wet under the paint at rest";
        }
    }
    std::printf("pigment at rest from frame %d on\n", restedAt);
    ASSERT_GE(restedAt, 0) << "the pigment never came to rest";
    EXPECT_TRUE(SimStepper.Stillness.Still());
    EXPECT_TRUE(EveryMapFinite());
}

} // namespace
} // namespace lw
