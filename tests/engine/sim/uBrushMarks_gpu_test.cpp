// Brush marks on llvmpipe. The deposition passes sweeping a wide footprint: every input of the
// footprint-streak, hair-map, split, side-stroke and paper groups changes what a drying brush lays; a
// wet brush at the defaults lays one continuous stroke, a dry brush leaves bare paper inside its
// outline. A stroke played through the bristle head as the program plays it: a pressure ramp widens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "BrushPlayer.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "SimModuleTest.h"
#include "uPaintSim.h"
#include "uBrushLoading.h"
#include "uFlowProbe.h"
#include "uPaper.h"
#include "uSimDeposition.h"
#include "uSimLayers.h"

namespace lw {
namespace {

constexpr int kPaper = 192;

struct TStroke {
    std::vector<glm::vec4> Paint;   // PaintMap, paint-map size
    std::vector<glm::vec4> DryMask; // DryMaskMap, dry-mask size
    int W = 0, H = 0;
    float Amount(int x, int y) const { return Paint[size_t(y) * size_t(W) + size_t(x)].a; }
};

// A relief of value noise, as a cold-press paper: height in red.
void MakeRoughPaper(TGLTexture& hf) {
    const int w = hf.Width(), h = hf.Height();
    std::vector<float> px(size_t(w) * size_t(h) * 4);
    auto hash = [](int x, int y) {
        uint32_t v = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
        v = (v ^ (v >> 13)) * 1274126177u;
        return float((v ^ (v >> 16)) & 0xffff) / 65535.0f;
    };
    auto noise = [&](float x, float y) {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float tx = x - float(x0), ty = y - float(y0);
        const float a = hash(x0, y0) + (hash(x0 + 1, y0) - hash(x0, y0)) * tx;
        const float b = hash(x0, y0 + 1) + (hash(x0 + 1, y0 + 1) - hash(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = 0.6f * noise(float(x) / 3.0f, float(y) / 3.0f) + 0.4f * noise(float(x) / 1.5f, float(y) / 1.5f);
            float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 1.0f;
        }
    hf.WriteRegion(0, 0, w, h, ttFloat, px.data());
}

struct TStrokeSetup {
    std::function<void(TBrushPlayer&)> Before; // settings, wetness, paper
    float Turn = 0.0f;                         // the brush's turn (90: moving sideways, a side stroke)
    float PressureFrom = -1.0f;                // >= 0: a pressure ramp from this to 1 instead of the script's
};

TStroke Paint(const TStrokeSetup& setup) {
    TBrushPlayer player(kPaper);
    if (setup.Before) setup.Before(player);
    std::vector<TPoseSample> script = ScriptedStroke(player.PaperScene(), kPaper, 110, 36);
    const int dragFirst = 8, dragLast = 8 + 36 - 1;
    for (int i = 0; i < int(script.size()); ++i) {
        TPoseSample& p = script[size_t(i)];
        p.Turn = setup.Turn;
        if (setup.PressureFrom >= 0 && i >= dragFirst && i <= dragLast)
            p.Pressure = setup.PressureFrom + (1.0f - setup.PressureFrom) * float(i - dragFirst) / float(dragLast - dragFirst);
    }
    for (const TPoseSample& p : script)
        player.Play(p);
    player.Steps(20);
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    TStroke r;
    TGLTexture& pm = *set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap"));
    r.Paint = FlowReadTexels(pm);
    r.W = pm.Width();
    r.H = pm.Height();
    r.DryMask = FlowReadTexels(*set.DryPaint->PingTex(set.DryPaint->IndexOf("DryMaskMap")));
    return r;
}

// Texels of the two strokes whose paint amount or dry-brush mark differ by more than 0.02.
int Differing(const TStroke& a, const TStroke& b) {
    int n = 0;
    for (size_t i = 0; i < a.Paint.size(); ++i)
        n += std::fabs(a.Paint[i].a - b.Paint[i].a) > 0.02f;
    for (size_t i = 0; i < a.DryMask.size(); ++i)
        n += std::fabs(a.DryMask[i].g - b.DryMask[i].g) > 0.02f;
    return n;
}

// Per column inside the stroke's middle: painted texels across it, and bare ones between its
// outermost painted texels.
struct TColumns {
    std::vector<int> Covered, Holes;
};
TColumns Columns(const TStroke& s, float thres = 0.01f) {
    int x0 = s.W, x1 = -1;
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x)
            if (s.Amount(x, y) > thres) x0 = std::min(x0, x), x1 = std::max(x1, x);
    TColumns c;
    if (x1 < x0) return c;
    const int len = x1 - x0;
    for (int x = x0 + len / 5; x <= x1 - len / 5; ++x) {
        int top = -1, bottom = -1, covered = 0;
        for (int y = 0; y < s.H; ++y)
            if (s.Amount(x, y) > thres) {
                if (top < 0) top = y;
                bottom = y;
                ++covered;
            }
        c.Covered.push_back(covered);
        c.Holes.push_back(top < 0 ? 0 : bottom - top + 1 - covered);
    }
    return c;
}

class BrushMarksTest : public test::GLTest {};

// The deposition passes alone, sweeping a wide flat footprint along +x as the link mesh does: each
// frame a quad from the last footprint line (link blend 0) to the current one (1), the lateral index
// running 0 .. 1 across it.
class SweepTest : public test::SimModuleTest {
protected:
    static constexpr int kSize = 128;
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(kSize, kSize, 1, 2, 1, 1.0f));
        dep = sim->Deposition();
        dep->Host = {};
        dep->FootprintMesh().Mesh = nullptr;
        sim->Host.GetBrushDepositRect = [this](TDim2D d, int m) { return dep->DepositRect(d, m); };
        dep->Host.Wetness = [this] { return wetness; };
        dep->Host.MasterWetness = [this] { return wetness; };
        dep->Host.FeibaiModulation = [this] { return modulation; };
        dep->Host.BrushMarkState = [this] { return state; };
        dep->Host.PaperHeight = [this]() -> TGLTexture* { return rough ? &sim->Tex("MLInput", "PaperHeightField") : nullptr; };
        MakeRoughPaper(sim->Tex("MLInput", "PaperHeightField"));
    }
    void TearDown() override {
        dep = nullptr;
        SimModuleTest::TearDown();
    }
    // Clears the maps and sweeps the footprint from x = -3 to 3 scene units, 2.4 units wide.
    TStroke Sweep() {
        const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
        for (TGLMatLibPingPong* p : {set.LBM, set.WetMask, set.PaintMap, set.DryPaint}) p->ClearAllTextures();
        TexOp->ClearTexture(*Paper->SupPaintMap(), glm::vec4(0.0f));
        const float step = 0.15f;
        for (float x = -3.0f; x < 3.0f; x += step) {
            state.RootXZ = {x, 0.0f};
            auto v = [](float px, float pz, float lateral, float link) {
                TTuftMeshVertexData d;
                d.Vertex = {px, 0.0f, pz};
                d.Color = {0.1f, 0.2f, 0.6f, 1.0f};
                d.TexCoord = {0.0f, 0.0f, link};
                d.Attrib = {lateral, 0.0f, 0.0f, 0.0f};
                d.SetDepth(0.05f);
                return d;
            };
            dep->FootprintMesh().SetStrip({v(x, -1.2f, 0, 0), v(x + step, -1.2f, 0, 1), v(x, 1.2f, 1, 0), v(x + step, 1.2f, 1, 1)});
            RenderPass->Render(sim->FBODryMaskUpdate);
            RenderPass->Render(sim->FBOFootprintUpdate);
            state.Last = state.Now;
        }
        TStroke r;
        TGLTexture& d0 = *set.LBM->PingTex(set.LBM->IndexOf("Dist0Map"));
        r.W = d0.Width();
        r.H = d0.Height();
        // The surface water the brush laid stands for the paint it carries.
        for (const glm::vec4& v : FlowReadTexels(d0)) r.Paint.push_back(glm::vec4(0.0f, 0.0f, 0.0f, v.b));
        r.DryMask = FlowReadTexels(*set.DryPaint->PingTex(set.DryPaint->IndexOf("DryMaskMap")));
        return r;
    }
    // A drying brush: the feibai modulation at 0.4, on rough paper.
    void Dry() {
        modulation = 0.4f;
        wetness = 0.3f;
        rough = true;
    }

    TSimDeposition* dep = nullptr;
    float wetness = 0.5f, modulation = 1.0f;
    bool rough = false;
    TBrushMarkState state;
};

TEST_F(SweepTest, EveryInputChangesADryBrushStroke) {
    Dry();
    const TStroke base = Sweep();
    struct Case {
        const char* Name;
        std::function<void()> Change;
    };
    auto set = [this](TSettingId id, float v) { return [this, id, v] { settings.SetFloat(id, v); }; };
    using B = TBrushCtl;
    const Case cases[] = {
        {"feibai", set(B::FrameSlider_Feibai, 1.0f)},
        {"streakiness", set(B::FrameSlider_FeiBai_Streakiness, 0.1f)},
        {"scale across", set(B::FrameSlider_Dry_TC_Scale, 9.0f)},
        {"scale along", set(B::FrameSlider_Dry_TC_Scale2, 9.0f)},
        {"scale multiplier", set(B::FrameSlider_Dry_TC_Scale_Multiplier, 1.5f)},
        {"scale 2 multiplier", set(B::FrameSlider_Dry_TC_Scale2_Multiplier, 1.5f)},
        {"hair map scale", set(B::FrameSlider_HairMap_Scale, 0.05f)},
        {"footprint mode", set(B::scGPComboBox_Footprint, 1.0f)},
        {"footprint scale", set(B::FrBarSpinEdit_FootprintScale, 3.0f)},
        {"tip split", [this] {
             settings.SetBool(B::CheckBox_Tip_Split_Manual, true);
             settings.SetFloat(B::FrameSlider_Tip_Split_Manual, 4.0f);
         }},
        {"fine split", set(TSettingsCtl::FrameSlider_Dab_FeiBai_Thres, 2.0f)},
        {"bulk variation", [this] { state.Now.x = state.Last.x = 0.5f; }},
        {"side streakiness", [this] {
             state.SideStrokeDegree = 1.0f;
             state.Now.y = state.Last.y = 1.0f;
         }},
        {"aperture", [this] { state.Now.z = state.Last.z = 0.5f; }},
        {"last frame's values", [this] { state.Last = {0.8f, 0.0f, 0.5f}; }},
        {"side-stroke degree", [this] { state.SideStrokeDegree = 1.0f; }},
        {"hair spread", [this] {
             state.SideStrokeDegree = 0.5f;
             state.Now.y = state.Last.y = 1.0f;
             state.TipSpread = 1.0f;
         }},
        {"feibai modulation", [this] { modulation = 0.7f; }},
        {"paper relief", [this] { rough = false; }},
    };
    const TBrushMarkState keep = state;
    for (const Case& c : cases) {
        settings.ResetToDefaults(TSettingOwner::soBrush);
        settings.ResetToDefaults(TSettingOwner::soSettings);
        state = keep;
        Dry();
        c.Change();
        // A change of the last frame's values shows against the same sweep with them kept.
        const TStroke s = Sweep();
        EXPECT_GT(Differing(s, base), 20) << c.Name;
    }
    // The split width: against a split tip.
    settings.ResetToDefaults(TSettingOwner::soBrush);
    state = keep;
    settings.SetBool(B::CheckBox_Tip_Split_Manual, true);
    settings.SetFloat(B::FrameSlider_Tip_Split_Manual, 4.0f);
    const TStroke split = Sweep();
    settings.SetFloat(B::FrameSlider_Tip_Split_Width, 10.0f);
    EXPECT_GT(Differing(Sweep(), split), 20) << "tip split width";
}

// Inside the sweep's middle: the share of bare texels per column, and how much it varies.
struct TGaps {
    int BareColumns = 0, Columns = 0;
    double Spread = 0; // standard deviation of the covered count per column
};
TGaps Gaps(const TStroke& s) {
    TGaps g;
    std::vector<int> covered;
    // Scene x -2 .. 2, z -1 .. 1 (inside the 2.4-unit band) on the 128-texel map of 10 units.
    for (int x = 38; x <= 89; ++x) {
        int c = 0, bare = 0;
        for (int y = 52; y <= 75; ++y) {
            const bool wet = s.Amount(x, y) > 0.01f;
            c += wet;
            bare += !wet;
        }
        covered.push_back(c);
        g.BareColumns += bare > 0;
        ++g.Columns;
    }
    double mean = 0, var = 0;
    for (int c : covered) mean += c;
    mean /= double(covered.size());
    for (int c : covered) var += (c - mean) * (c - mean);
    g.Spread = std::sqrt(var / double(covered.size()));
    return g;
}

TEST_F(SweepTest, WetBrushIsContinuousAndDryBrushHasGaps) {
    const TGaps wet = Gaps(Sweep());
    EXPECT_EQ(wet.BareColumns, 0);
    rough = true; // a wet brush fills the paper's valleys too
    EXPECT_EQ(Gaps(Sweep()).BareColumns, 0);
    Dry();
    settings.SetFloat(TBrushCtl::FrameSlider_Feibai, 1.0f);
    const TGaps dry = Gaps(Sweep());
    EXPECT_GT(dry.BareColumns, dry.Columns / 2);
    EXPECT_GT(dry.Spread, 0.5) << "the coverage across the stroke varies along it";
}

TEST_F(BrushMarksTest, PressureRampWidensTheStroke) {
    const TColumns c = Columns(Paint({nullptr, 0.0f, 0.2f}));
    ASSERT_GT(c.Covered.size(), 30u);
    const size_t n = c.Covered.size();
    double early = 0, late = 0;
    for (size_t i = 0; i < n / 4; ++i)
        early += c.Covered[i], late += c.Covered[n - 1 - i];
    EXPECT_GT(late, early * 1.15) << "early " << early << " late " << late;
}


// The gallery's dry-brush mark (sepia, wetness 0.16, Feibai 0.7, a big brush, 170 texels on rough
// paper of 256): the hairs that miss the paper leave bare paper inside the stroke's outline (the
// painted texels closed over 2 texels), and the flow does not fill it in.
TEST_F(BrushMarksTest, ADryBrushLeavesBarePaperInsideItsOutline) {
    constexpr int kSize = 256;
    TBrushPlayer p(kSize);
    MakeRoughPaper(p.Sim().Tex("MLInput", "PaperHeightField"));
    p.Head().BrushLoading->UserSetSingleColor({0.45f, 0.3f, 0.2f, 1.0f});
    p.Head().BrushLoading->MasterWetness().SetWetness(0.16f);
    p.Sim().Settings.SetFloat(TBrushCtl::FrameSlider_Feibai, 0.7f);
    p.Sim().Settings.SetFloat(TBrushCtl::FrameSlider_Brush_Size, 6.0f);
    p.Head().PhysicsUpdate(false);
    p.Head().GetUpHeight(0.3f, true);
    for (const TPoseSample& pose : ScriptedStroke(p.PaperScene(), kSize, 170, 40))
        p.Play(pose);
    p.Steps(30);
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    const std::vector<glm::vec4> paint = FlowReadTexels(*set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap")));
    std::vector<uint8_t> on(paint.size());
    int x0 = kSize, x1 = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if ((on[size_t(y) * kSize + size_t(x)] = paint[size_t(y) * kSize + size_t(x)].a > 0.01f))
                x0 = std::min(x0, x), x1 = std::max(x1, x);
    ASSERT_GE(x1 - x0, kSize / 3) << "a stroke over a third of the paper";
    // Closing: dilate by 2, then erode by 2.
    auto morph = [&](const std::vector<uint8_t>& in, bool dilate) {
        std::vector<uint8_t> out(in.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool any = false, all = true;
                for (int j = -2; j <= 2; ++j)
                    for (int i = -2; i <= 2; ++i) {
                        const int u = std::clamp(x + i, 0, kSize - 1), v = std::clamp(y + j, 0, kSize - 1);
                        const bool b = in[size_t(v) * kSize + size_t(u)] != 0;
                        any |= b, all &= b;
                    }
                out[size_t(y) * kSize + size_t(x)] = dilate ? any : all;
            }
        return out;
    };
    const std::vector<uint8_t> inside = morph(morph(on, true), false);
    int area = 0, bare = 0;
    for (size_t i = 0; i < on.size(); ++i)
        if (inside[i]) ++area, bare += !on[i];
    ASSERT_GT(area, 0);
    EXPECT_GE(double(bare) / area, 0.03) << bare << " of " << area;
}

} // namespace
} // namespace lw
