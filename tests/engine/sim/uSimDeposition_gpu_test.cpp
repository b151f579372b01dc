// The footprint and dry-mask passes on llvmpipe: a test footprint stamped on a 64 x 64 paper puts
// water and paint inside the deposit rectangle only, marks the dry mask where it touched, flips only
// what it wrote and keeps ping current; and the footprint-water table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uPaper.h"
#include "uSimDeposition.h"

namespace lw {
namespace {

using test::ReadTexels;

// Checks the footprint-water formula on plain numbers, then renders the footprint and dry-mask
// passes and reads the texels back. The fixture replaces the deposition's host callbacks with ones
// that read its own fields, so a test clears the maps to known values, sets the fields, renders
// and compares. Results are read from the current texture of each pair, because a pass flips what
// it writes. Texel (44, 38) lies at the centre of the test disc and (5, 5) well outside it; on the
// dry maps, twice as large, the centre is (89, 76).
TEST(FootprintWaterTest, Table) {
    struct Case {
        const char* name;
        TFootprintWaterInput in;
        float want;
    };
    // The adjuster sets both flags and the eraser only the first, which is how a wetness of 0.3
    // can give 5.4 for one and 10.4 for the other.
    auto in = [](float wetness, bool eraser, bool adjuster, bool lite) {
        TFootprintWaterInput i;
        i.Wetness = wetness;
        i.EraserOrAdjuster = eraser || adjuster;
        i.PigmentAdjusterOn = adjuster;
        i.LiteMode = lite;
        return i;
    };
    TFootprintWaterInput capacity = in(0.5f, false, false, false);
    capacity.SurfaceCapacity = 0.5f;
    capacity.FeibaiModulation = 0.8f;
    TFootprintWaterInput over = in(0.5f, false, false, false);
    over.Override = true;
    over.OverrideValue = 0.3f;
    // The rows around 0.05 bracket the lift of faint wetness: 0.04 is left alone, 0.05 goes up to
    // 0.074, and 0.074 is already there. The capacity row comes to 0.8 x 0.25 x 0.5 = 0.1.
    const Case cases[] = {
        {"dry brush, full mode", in(0.0f, false, false, false), -0.1f},
        {"dry brush, lite mode", in(0.0f, false, false, true), -0.0001f},
        {"0.05 is raised", in(0.05f, false, false, false), 0.074f},
        {"0.074 stays", in(0.074f, false, false, false), 0.074f},
        {"0.04 stays", in(0.04f, false, false, false), 0.04f},
        {"m x y x capacity", capacity, 0.8f * 0.25f * 0.5f},
        {"eraser", in(0.3f, true, false, false), 10.4f},
        {"pigment adjuster", in(0.3f, false, true, false), 5.4f},
        {"override", over, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FootprintWater(c.in), c.want) << c.name;
}

class DepositionTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        // Lattice ratio 1 and dry-mask ratio 2: the water and paint maps are 64 x 64, the dry maps
        // 128 x 128.
        ASSERT_TRUE(sim->SetPaintSimDimensons(64, 64, 1, 2, 1, 1.0f));
        // The module's own deposition passes, unplugged from its brush head: a test footprint.
        dep = sim->Deposition();
        // Drops all callbacks at once, so it has to come before the assignments below; one that is
        // not set again stays empty.
        dep->Host = {};
        dep->FootprintMesh().Mesh = nullptr;
        // Points the simulation's own host at the same deposition, so that it works from the
        // rectangle the tests check against.
        sim->Host.GetBrushDepositRect = [this](TDim2D d, int m) { return dep->DepositRect(d, m); };
        // The callbacks read the fixture's fields when they are called, so a test can change a
        // field and render again without rewiring.
        dep->Host.Wetness = [this] { return wetness; };
        dep->Host.MasterWetness = [this] { return wetness; };
        dep->Host.DryOnDry = [this] { return dryOnDry; };
        dep->Host.EraserActive = [this] { return eraser; };
        dep->Host.NewStrokeMode = [this] { return newStroke; };
        // A disc of radius 1 centred at scene (2, -1): texel centre (44.8, 38.4) on a 64 x 64 map.
        dep->FootprintMesh().SetStrip(MakeFootprintEllipse(2.0f, -1.0f, 1.0f, 1.0f, 0.05f, color));
        set = Paper->LayerManager->ActiveMLPPSet();
    }
    void TearDown() override {
        // Borrowed from the simulation, so the pointer is dropped before the base class takes the
        // module down.
        dep = nullptr;
        SimModuleTest::TearDown();
    }
    // Resolves the current texture at each call; a reference kept across a pass could show the
    // older side of the pair.
    static TGLTexture& Ping(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    // Texels lie row by row: (44, 38) in a map 64 wide is 38 * 64 + 44 = 2476. Both coordinates
    // must lie inside the map.
    static glm::vec4 At(const std::vector<glm::vec4>& t, int w, int x, int y) {
        return t[static_cast<size_t>(y) * w + x];
    }
    void Footprint() { RenderPass->Render(sim->FBOFootprintUpdate); }
    void DryMask() { RenderPass->Render(sim->FBODryMaskUpdate); }
    void SetScissoring(bool on) { settings.SetBool(settings.Resolve("CheckBox_Scissoring"), on); }

    TSimDeposition* dep = nullptr;
    TActiveLayerMLPPSet set;
    // Built into the footprint strip by SetUp; a test that changes it later also has to supply
    // Host.ColorAt, as the oil test does.
    TVector4f color{0.1f, 0.2f, 0.6f, 1.0f};
    float wetness = 0.5f;
    bool dryOnDry = false, eraser = false, newStroke = false;
};

TEST_F(DepositionTest, FootprintDepositsInsideTheRectangleOnly) {
    for (bool scissoring : {true, false}) {
        SCOPED_TRACE(scissoring ? "scissored" : "whole texture");
        SetScissoring(scissoring);
        // r is the water already in the flow, b the water lying on the surface, where the
        // footprint adds its own.
        set.LBM->ClearTexture("Dist0Map", glm::vec4(0.25f, 0.0f, 0.0f, 0.0f));
        set.LBM->ClearTexture("Dist1Map", glm::vec4(0.125f));
        TGLTexture& sup = *Paper->SupPaintMap();
        TexOp->ClearTexture(sup, glm::vec4(0.0f));
        const bool dist1Flipped = set.LBM->IsFlipped(set.LBM->IndexOf("Dist1Map"));
        Footprint();
        EXPECT_EQ(set.LBM->IsFlipped(set.LBM->IndexOf("Dist1Map")), dist1Flipped)
            << "only Dist0Map is flipped";
        const TMyRect r = dep->DepositRect({64, 64}, 0);
        const auto d0 = ReadTexels(Ping(set.LBM, "Dist0Map"));
        const auto sp = ReadTexels(sup);
        int inside = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const glm::vec4 d = At(d0, 64, x, y);
                const bool inRect = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                // The pass flips Dist0Map, so a texel it did not draw must hold the same water in
                // the texture that becomes current; otherwise older contents would show here.
                ASSERT_FLOAT_EQ(d.r, 0.25f) << x << "," << y << ": the rest of the map stays current";
                if (d.b > 0.0f) {
                    ++inside;
                    EXPECT_TRUE(inRect) << x << "," << y;
                    EXPECT_NEAR(At(sp, 64, x, y).b, color.b, 1.5f / 255.0f);
                } else {
                    EXPECT_EQ(At(sp, 64, x, y).a, 0.0f) << x << "," << y;
                }
            }
        // A disc of radius 6.4 texels: about 129 texels.
        EXPECT_NEAR(inside, 129, 20);
        // Full contact at the centre: the water is topped up to the footprint water (wetness 0.5 x
        // capacity 1), the 0.25 already there counting.
        EXPECT_NEAR(At(d0, 64, 44, 38).b, 0.5f - 0.25f, 1e-3f);
        EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.LBM, "Dist1Map")), 64, 44, 38).r, 0.125f);
    }
}

TEST_F(DepositionTest, APremultipliedLoadingIsLaidAsItsStraightColour) {
    // The same half-transparent blue as the loading holds it in each alpha mode: SupPaintMap gets
    // the straight colour and the alpha as concentration either way.
    struct Case {
        const char* Name;
        bool Premultiplied;
        TVector4f Loading;
    };
    // Dividing by alpha ties the cases together: 0.1, 0.2, 0.4 over 0.5 is 0.2, 0.4, 0.8, and over
    // an alpha of 1 the colour stays as it is.
    const Case cases[] = {
        {"straight", false, {0.2f, 0.4f, 0.8f, 0.5f}},
        {"premultiplied", true, {0.1f, 0.2f, 0.4f, 0.5f}},
        {"premultiplied, opaque", true, {0.2f, 0.4f, 0.8f, 1.0f}},
    };
    std::vector<glm::vec4> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dep->Host.ColorAt = [&c](float) { return c.Loading; };
        dep->Host.LoadingPremultiplied = [&c] { return c.Premultiplied; };
        // Comes after the new callbacks and before the render, so that no colour smoothed from the
        // previous case's loading gets into this one.
        dep->RestartSmoothedColor();
        TGLTexture& sup = *Paper->SupPaintMap();
        TexOp->ClearTexture(sup, glm::vec4(0.0f));
        Footprint();
        const glm::vec4 t = At(ReadTexels(sup), 64, 44, 38);
        EXPECT_NEAR(t.r, 0.2f, 1.5f / 255.0f);
        EXPECT_NEAR(t.g, 0.4f, 1.5f / 255.0f);
        EXPECT_NEAR(t.b, 0.8f, 1.5f / 255.0f);
        ASSERT_GT(t.a, 0.0f);
        // Only the two half-transparent cases are compared: the first stores its alpha and the
        // second must match it.
        if (c.Loading.a == 0.5f) {
            if (first.empty()) first.push_back(t);
            EXPECT_NEAR(t.a, first[0].a, 1e-3f) << "the same concentration";
        }
    }
}

TEST_F(DepositionTest, DryBrushAbsorbsWater) {
    wetness = 0.0f; // footprint water -0.1: everything under full contact is taken up
    set.LBM->ClearTexture("Dist0Map", glm::vec4(0.25f, 0.0f, 0.375f, 0.0f)); // exact in half floats
    Footprint();
    const glm::vec4 c = At(ReadTexels(Ping(set.LBM, "Dist0Map")), 64, 44, 38);
    EXPECT_NEAR(c.b, 0.0f, 1e-3f);
    // Half of the water in the flow goes too, 0.25 to 0.125, while the surface water is taken
    // whole.
    EXPECT_NEAR(c.r, 0.125f, 1e-3f);
    EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.LBM, "Dist0Map")), 64, 5, 5).b, 0.375f);
}

TEST_F(DepositionTest, DryOnDryAlsoWritesTheWetMask) {
    set.WetMask->ClearTexture("MaskMap", glm::vec4(0.75f, 0.0f, 0.0f, 0.0f));
    // The control render, with dryOnDry still false. The mask is not cleared again, so the second
    // render starts from the same 0.75 and halves it to 0.375.
    Footprint();
    EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.WetMask, "MaskMap")), 64, 44, 38).r, 0.75f)
        << "untouched outside dsDryOnDry";
    dryOnDry = true;
    Footprint();
    const auto m = ReadTexels(Ping(set.WetMask, "MaskMap"));
    EXPECT_NEAR(At(m, 64, 44, 38).r, 0.375f, 1e-3f);
    EXPECT_FLOAT_EQ(At(m, 64, 5, 5).r, 0.75f);
}

TEST_F(DepositionTest, OilLaysItsBodyColourIntoThePaintMap) {
    // The colour passes are off in oil mode: the footprint itself lays the paint, more with every
    // frame up to a full body, over the old colour, and nothing outside the brush.
    sim->SetRenderMode(rmOil);
    // White with alpha 0 holds no paint: the first touch must show the brush colour alone, with no
    // white mixed in.
    set.PaintMap->ClearTexture("PaintMap", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    Footprint();
    const glm::vec4 once = At(ReadTexels(Ping(set.PaintMap, "PaintMap")), 64, 44, 38);
    EXPECT_GT(once.a, 0.05f);
    EXPECT_NEAR(once.b, color.b, 2.0f / 255.0f);
    EXPECT_NEAR(once.r, color.r, 2.0f / 255.0f);
    for (int i = 0; i < 20; ++i) Footprint();
    const auto p = ReadTexels(Ping(set.PaintMap, "PaintMap"));
    EXPECT_NEAR(At(p, 64, 44, 38).a, 1.0f, 1e-3f) << "a full body, never more";
    EXPECT_EQ(At(p, 64, 5, 5).a, 0.0f);
    // Another colour over the full body: it takes the new colour bit by bit.
    color = {0.9f, 0.1f, 0.1f, 1.0f};
    dep->Host.ColorAt = [this](float) { return color; };
    for (int i = 0; i < 40; ++i) Footprint();
    const glm::vec4 over = At(ReadTexels(Ping(set.PaintMap, "PaintMap")), 64, 44, 38);
    EXPECT_GT(over.r, 0.6f);
    EXPECT_LT(over.b, 0.3f);
    sim->SetRenderMode(rmCache);
    // Cleared again because the oil frames left a full body here, which would hide whether
    // watercolour adds any.
    set.PaintMap->ClearTexture("PaintMap", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    Footprint();
    EXPECT_EQ(At(ReadTexels(Ping(set.PaintMap, "PaintMap")), 64, 44, 38).a, 0.0f)
        << "watercolour leaves the paint map to the colour passes";
}

TEST_F(DepositionTest, EraserWithoutNewStrokeModeWritesOnlyDist0Map) {
    eraser = true;
    set.LBM->ClearTexture("Dist0Map", glm::vec4(0.4f, 0.0f, 0.4f, 0.0f));
    // Alpha starts at 1 here and at 0 in SupPaintMap, so that erasing the one or painting the
    // other would show.
    set.PaintMap->ClearTexture("PaintMap", glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    TexOp->ClearTexture(*Paper->SupPaintMap(), glm::vec4(0.0f));
    Footprint();
    EXPECT_NEAR(At(ReadTexels(Ping(set.LBM, "Dist0Map")), 64, 44, 38).b, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.PaintMap, "PaintMap")), 64, 44, 38).a, 1.0f);
    EXPECT_EQ(At(ReadTexels(*Paper->SupPaintMap()), 64, 44, 38).a, 0.0f);
}

TEST_F(DepositionTest, DryMaskMarksWhereTheFootprintTouched) {
    const TDim2D dry = Paper->PaintSimDimensons.GetDryMaskDim();
    // Stops on any other size, since the probe texel and the touched count below hold only for 128
    // x 128.
    ASSERT_EQ(dry, (TDim2D{128, 128}));
    set.DryPaint->ClearTexture("DryMaskMap", glm::vec4(0.5f, 0.0f, 0.0f, 0.0f));
    set.DryPaint->ClearTexture("DryPaintMap", glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    const bool paintFlipped = set.DryPaint->IsFlipped(set.DryPaint->IndexOf("DryPaintMap"));
    DryMask();
    EXPECT_EQ(set.DryPaint->IsFlipped(set.DryPaint->IndexOf("DryPaintMap")), paintFlipped);
    const auto m = ReadTexels(Ping(set.DryPaint, "DryMaskMap"));
    const TMyRect r = dep->DepositRect(dry, 0);
    int touched = 0;
    for (int y = 0; y < dry.Height; ++y)
        for (int x = 0; x < dry.Width; ++x) {
            const glm::vec4 v = At(m, dry.Width, x, y);
            // The pass must leave r alone. 0.5 falls between two 8-bit steps (127.5 of 255), hence
            // the margin of one step.
            EXPECT_NEAR(v.r, 0.5f, 1.0f / 255.0f);
            if (v.b > 0.0f) {
                ++touched;
                EXPECT_TRUE(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) << x << "," << y;
                EXPECT_EQ(v.g, 0.0f) << "a wet brush reaches the paper everywhere: no dry-brush marks";
            }
        }
    EXPECT_NEAR(touched, 515, 40); // radius 12.8 texels
    // The disc centre scales with the map: 44.8 x 2 = 89.6 and 38.4 x 2 = 76.8, so texel (89, 76).
    EXPECT_GT(At(m, dry.Width, 89, 76).b, 0.99f);
    // The settled paint was not a target.
    EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.DryPaint, "DryPaintMap")), dry.Width, 89, 76).a, 1.0f);
}

TEST_F(DepositionTest, OilRidgeModesCombTheMarksTowardsTheGapsOfEachTouch) {
    // A dry brush over paper the brush already covered: watercolour marks only ever fill in, so
    // nothing appears; oil in a ridge mode combs new furrows where this touch left gaps.
    dep->Host.FeibaiModulation = [] { return 0.0f; };
    // Each call starts from the same mask, b at 1 for paper already covered and g, the marks, at
    // 0, so the runs do not depend on their order. It returns the sum of the marks and the
    // strongest one.
    const auto marks = [&](TRenderCacheMode mode, int ridge) {
        sim->SetRenderMode(mode);
        settings.SetInt(settings.Resolve("ComboBox_RidgeMode"), ridge);
        set.DryPaint->ClearTexture("DryMaskMap", glm::vec4(0.5f, 0.0f, 1.0f, 0.0f));
        DryMask();
        float sum = 0.0f, most = 0.0f;
        for (const glm::vec4& v : ReadTexels(Ping(set.DryPaint, "DryMaskMap"))) {
            sum += v.g;
            most = std::max(most, v.g);
        }
        return std::pair{sum, most};
    };
    // The two control runs each differ from the third in one input, the render mode or the ridge
    // mode, which shows that furrows need both.
    EXPECT_EQ(marks(rmCache, 1).first, 0.0f) << "watercolour paint ignores the oil panel's ridge mode";
    EXPECT_EQ(marks(rmOil, 0).first, 0.0f) << "the watercolour ridge mode fills in only";
    const auto [sum, most] = marks(rmOil, 1);
    EXPECT_GT(sum, 5.0f) << "the dry touch's gaps are furrowed";
    // One touch moves a mark by at most the accumulation rate (wetness 0.5, pressure 0.5: 0.275).
    EXPECT_LE(most, 0.275f + 1.0f / 255.0f);
}

TEST_F(DepositionTest, EraserOnSettledPaint) {
    eraser = true;
    const TDim2D dry = Paper->PaintSimDimensons.GetDryMaskDim();
    set.DryPaint->ClearTexture("DryPaintMap", glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    bool settled = false;
    // Captures settled by reference, so changing the variable is enough to switch the second pass.
    dep->Host.ApplyToSettledPaint = [&] { return settled; };
    DryMask();
    EXPECT_FLOAT_EQ(At(ReadTexels(Ping(set.DryPaint, "DryPaintMap")), dry.Width, 89, 76).a, 1.0f)
        << "without ApplyToSettledPaint only DryMaskMap is written";
    settled = true;
    DryMask();
    const auto p = ReadTexels(Ping(set.DryPaint, "DryPaintMap"));
    EXPECT_NEAR(At(p, dry.Width, 89, 76).a, 0.0f, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(At(p, dry.Width, 5, 5).a, 1.0f);
}

TEST_F(DepositionTest, LiteFootprintRaisesTheWater) {
    sim->FSystemMode = smLite;
    // Loads the programs for the mode, so FSystemMode is set first and both steps come before the
    // render.
    sim->LoadShadersForLiteMode();
    set.WetMask->ClearTexture("MaskMap", glm::vec4(0.0f));
    Footprint();
    const auto m = ReadTexels(Ping(set.WetMask, "MaskMap"));
    EXPECT_NEAR(At(m, 64, 44, 38).r, 0.5f, 1e-3f);
    EXPECT_NEAR(At(m, 64, 44, 38).g, 0.5f, 1e-3f);
    EXPECT_EQ(At(m, 64, 5, 5).r, 0.0f);
}

} // namespace
} // namespace lw
