#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "uBrushFootprint.h"
#include "uBrushLoading.h"
#include "uGradientStorage.h"

using namespace lw;

namespace {

struct MapStorage : TGradientStorage {
    std::map<std::string, std::string> values;
    std::optional<std::string> ReadString(const std::string& k) const override {
        auto it = values.find(k);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void WriteString(const std::string& k, const std::string& v) override { values[k] = v; }
};

// Four stops 0, 1/3, 2/3, 1: black, red, green, blue (opaque), user alpha kept.
struct LoadingFixture {
    TGradientRamp work, base;
    TBrushLoading loading;
    double now = 100;
    int notified = 0;
    LoadingFixture() {
        base.SetGradient({0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, {0, 1.0f / 3, 2.0f / 3, 1});
        loading.Clock = [this] { return now; };
        loading.Init(&work, &base);
        loading.SetSourceAlphaMode(aaUserAlpha);
        loading.ResetAdjustment(true);
        loading.SetInitialized(true);
        loading.OnNotifyColorChange = [this] { ++notified; };
    }
};

} // namespace

TEST(GradientRamp, RampBytesOfTheLoadingTexture) {
    LoadingFixture f;
    f.base.SetGradient({0xFF000000u, 0xFFFFFFFFu}, {0, 1});
    f.loading.ResetAdjustment(true);
    const TLoadingTexture& tex = f.loading.LoadingTexture();
    ASSERT_EQ(tex.Width, 128);
    ASSERT_EQ(tex.Height, 1);
    ASSERT_EQ(tex.Bytes.size(), 128u * 4);
    // Column x of the strip weighs 2x out of 255 (the tail's first column, 128, lies outside);
    // bytes R, G, B, A.
    const int texels[] = {0, 1, 64, 127};
    const uint8_t grey[] = {0, 2, 128, 254};
    for (int k = 0; k < 4; ++k) {
        const size_t i = size_t(texels[k]) * 4;
        EXPECT_EQ(tex.Bytes[i], grey[k]) << texels[k];
        EXPECT_EQ(tex.Bytes[i + 1], grey[k]);
        EXPECT_EQ(tex.Bytes[i + 2], grey[k]);
        EXPECT_EQ(tex.Bytes[i + 3], 255);
    }
    // The separate mono mode holds one texel of the deposit colour.
    f.loading.SetColorMode(mcMonoSeparate);
    f.loading.Reload();
    EXPECT_EQ(tex.Width, 1);
    EXPECT_EQ(tex.Bytes, (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(BrushLoading, SingleColourLoadsEveryStopIncludingTheTip) {
    LoadingFixture f;
    f.loading.UserSetSingleColor(TVector4f(1, 0, 0, 1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.base.GetColor(i), 0xFFFF0000u) << i;
        EXPECT_EQ(f.work.GetColor(i), 0xFFFF0000u) << i;
    }
    EXPECT_EQ(f.loading.DepositColor32(), 0xFFFF0000u);
    EXPECT_GT(f.notified, 0);
}

TEST(BrushLoading, DabLoadingAmounts) {
    // Pressure 0.5: q = 0.125, only t < 0.25 loads (stop 0, fully with strength x time >= 1).
    {
        LoadingFixture f;
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 0.5f, 1.0, laAlphaFromRGB, false, false);
        EXPECT_EQ(f.base.GetColor(0), 0xFFFFFFFFu);
        EXPECT_EQ(f.base.GetColor(1), 0xFFFF0000u);
        EXPECT_EQ(f.base.GetColor(3), 0xFF0000FFu);
    }
    // Pressure 0.9: q = 0.729, lo = 0.458; stops at t <= lo get Clamp(15 x 0.01) = 0.15.
    {
        LoadingFixture f;
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 0.9f, 0.01, laAlphaFromRGB, false, false);
        EXPECT_EQ(f.base.GetColor(0), VectorToColor32(TVector4f(0.15f, 0.15f, 0.15f, 1)));
        EXPECT_EQ(f.base.GetColor(1), VectorToColor32(TVector4f(1, 0.15f, 0.15f, 1)));
        EXPECT_EQ(f.base.GetColor(3), 0xFF0000FFu); // the tip keeps its colour below full strength
    }
    // Half-way sampling needs a stroke; the delay holds light pressure for 150 ms.
    {
        LoadingFixture f;
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 2, 1, laAlphaFromRGB, false, true);
        EXPECT_EQ(f.base.GetColor(0), 0xFF000000u);
        f.loading.SetNeedDelay(true);
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 0.3f, 1, laAlphaFromRGB, false, false);
        EXPECT_EQ(f.base.GetColor(0), 0xFF000000u);
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 0.5f, 1, laAlphaFromRGB, false, false);
        EXPECT_EQ(f.base.GetColor(0), 0xFFFFFFFFu);
        f.base.SetColor(0xFF000000u, 0);
        f.now += 0.2;
        f.loading.DabLoadColor(TVector4f(1, 1, 1, 1), 0.3f, 1, laAlphaFromRGB, false, false);
        EXPECT_EQ(f.base.GetColor(0), 0xFFFFFFFFu);
    }
}

TEST(BrushLoading, DepositedPremultipliedPaintBecomesOpaque) {
    LoadingFixture f;
    f.loading.SetSourceAlphaMode(aaAutoAlpha);
    f.loading.DabLoadColor(TVector4f(0.25f, 0, 0, 0.5f), 0.5f, 0.0, laPreMultipliedRGBA, true, false);
    const TVector4f c = f.loading.LastDabColor();
    EXPECT_FLOAT_EQ(c.r, 0.75f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1);
}

// Paint read back from the canvas may hold a channel above its alpha (red 1.0 at alpha 0.93): held
// for many frames, the loading reaches red and stays there, never wrapping past a byte to black.
TEST(BrushLoading, DepositedPaintBrighterThanItsAlphaLoadsWithoutWrapping) {
    for (TSourceAlphaMode mode : {aaAutoAlpha, aaUserAlpha, aaRGBOnly}) {
        LoadingFixture f;
        f.loading.SetSourceAlphaMode(mode);
        for (int frame = 0; frame < 60; ++frame) {
            f.loading.DabLoadColor(TVector4f(1.0f, 0.06f, 0.06f, 0.93f), 1.0f, 1.0 / 60, laPreMultipliedRGBA, true,
                                   false);
            const TVector4f c = Color32ToVector4f(f.base.GetColor(0));
            ASSERT_GE(c.r, c.b) << "mode " << int(mode) << ", frame " << frame;
        }
        const TVector4f c = Color32ToVector4f(f.base.GetColor(0));
        EXPECT_GT(c.r, 0.95f) << "mode " << int(mode);
        EXPECT_LT(c.g, 0.2f) << "mode " << int(mode);
    }
}

TEST(BrushLoading, Adjustments) {
    LoadingFixture f;
    // Shift 0.25 of four stops rotates by one; -0.25 the other way; Flipped reverses.
    f.loading.SetAdjustColorGrdientShift(0.25f);
    EXPECT_EQ(f.work.GetColor(0), 0xFFFF0000u);
    EXPECT_EQ(f.work.GetColor(3), 0xFF000000u);
    f.loading.SetAdjustColorGrdientShift(-0.25f);
    EXPECT_EQ(f.work.GetColor(0), 0xFF0000FFu);
    f.loading.SetAdjustColorGrdientShift(0);
    f.loading.SetFlipped(true);
    EXPECT_EQ(f.work.GetColor(0), 0xFF0000FFu);
    EXPECT_EQ(f.work.GetColor(3), 0xFF000000u);
    f.loading.SetFlipped(false);

    // Lightness -1 (no colour) is all white; switching back restores the two-decimal lightness.
    f.loading.SetAdjustColorGrdient(0.123f);
    EXPECT_FLOAT_EQ(f.loading.AdjustmentLightness.FAdjustment, 0.123f);
    EXPECT_FLOAT_EQ(f.loading.AdjustmentLightness.FAdjustmentRounded, 0.12f);
    const TColor32 before = f.work.GetColor(1);
    f.loading.SetTempNoColor(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.work.GetColor(i), 0xFFFFFFFFu);
    f.loading.SetTempNoColor(false);
    EXPECT_FLOAT_EQ(f.loading.AdjustmentLightness.FAdjustmentRounded, 0.12f);
    EXPECT_EQ(f.work.GetColor(1), before);

    f.loading.SetAdjustments(1.5f, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(f.loading.AdjustmentSaturation.FAdjustment, 1.0f);
    // Hue +1 turns red half way round the wheel: cyan.
    f.loading.SetAdjustments(0, 0, 1, 0, 1);
    EXPECT_EQ(f.work.GetColor(1), 0xFF00FFFFu);

    f.loading.SetAdjustments(0, 0, 0, 0, 1);
    EXPECT_EQ(f.loading.ConsolidatedAdjustmentAsString(), "   ");
    f.loading.SetAdjustments(0, -0.5f, 0, 0.25f, 1);
    EXPECT_EQ(f.loading.ConsolidatedAdjustmentAsString(), "   L - 0.50   F + 0.25   ");
    EXPECT_EQ(f.loading.GetAdjustmentSatHueString(), "S 0.00   H 0.00");
}

TEST(BrushLoading, DeriveAlpha) {
    const TVector4f pm = TBrushLoading::DeriveAlphaFromRGB(TVector3f(0.5f, 1, 1));
    EXPECT_EQ(pm, TVector4f(0, 1, 1, 0.5f));
    EXPECT_EQ(TBrushLoading::DeriveAlphaFromRGB(TVector3f(1, 1, 1)), TVector4f(1, 1, 1, 0));
}

TEST(BrushLoading, GradientKeysRoundTrip) {
    LoadingFixture f;
    MapStorage s;
    f.loading.SaveColorGradient(s);
    EXPECT_EQ(s.values["GradientEditor_Color_NodeCount"], "4");
    EXPECT_EQ(s.values["GradientEditor_Color_Color1"], "$FFFF0000");
    EXPECT_EQ(s.values["GradientEditor_Color_Stop1"], "0.333");

    LoadingFixture g;
    g.base.SetGradient({0xFF123456u}, {0});
    s.values["GradientEditor_Color_Stop2"] = "0,667"; // a comma reads as the decimal point
    ASSERT_TRUE(g.loading.LoadColorGradient(s));
    ASSERT_EQ(g.base.StopCount(), 4);
    EXPECT_EQ(g.base.GetColor(2), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(g.base.GetStop(2), 0.667f);
    EXPECT_EQ(g.work.StopCount(), 4);

    // Missing count: nothing changes. Fewer keys than the count: refused, nothing changes.
    MapStorage empty;
    EXPECT_FALSE(g.loading.LoadColorGradient(empty));
    s.values["GradientEditor_Color_NodeCount"] = "5";
    EXPECT_FALSE(g.loading.LoadColorGradient(s));
    EXPECT_EQ(g.base.StopCount(), 4);
    s.values["GradientEditor_Color_NodeCount"] = "4";
    s.values["GradientEditor_Color_Color0"] = "$XYZ";
    EXPECT_FALSE(g.loading.LoadColorGradient(s));
    EXPECT_EQ(g.base.GetColor(0), 0xFF000000u);
    // A colour text that is neither "$" hex nor an integer keeps the old gradient; an integer is
    // a colour; a stop that is not a number reads 0.
    s.values["GradientEditor_Color_Color0"] = "red";
    EXPECT_FALSE(g.loading.LoadColorGradient(s));
    EXPECT_EQ(g.base.GetColor(0), 0xFF000000u);
    s.values["GradientEditor_Color_Color0"] = "255";
    s.values["GradientEditor_Color_Stop1"] = "half";
    ASSERT_TRUE(g.loading.LoadColorGradient(s));
    EXPECT_EQ(g.base.GetColor(0), 255u);
    EXPECT_EQ(g.base.GetStop(1), 0.0f);
    // Counts outside 1 .. 1024.
    for (const char* n : {"0", "1025", "-3"}) {
        s.values["GradientEditor_Color_NodeCount"] = n;
        EXPECT_FALSE(g.loading.LoadColorGradient(s)) << n;
    }
}

// Stops of every float class: what is written is always a stop of the ramp ("0.000" .. "1.000"),
// never more than the number's own text; on reading, a stop outside the ramp is clamped and one that
// is no finite number leaves the gradient as it was.
TEST(BrushLoading, GradientStopsOfEveryFloatClass) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct TRow {
        float Stop;
        const char* Written;
    };
    const TRow rows[] = {{1e30f, "1.000"}, {-1e30f, "0.000"}, {3.4e38f, "1.000"}, {1e-45f, "0.000"},
                         {-0.0f, "0.000"}, {nan, "0.000"},    {inf, "1.000"},     {-inf, "0.000"},
                         {0.5f, "0.500"},  {1.0f, "1.000"}};
    for (const TRow& r : rows) {
        LoadingFixture f;
        f.base.SetGradient({0xFF000000u, 0xFFFFFFFFu}, {0.0f, r.Stop});
        MapStorage s;
        f.loading.SaveColorGradient(s);
        EXPECT_EQ(s.values["GradientEditor_Color_Stop1"], r.Written) << r.Stop;
    }
    struct TReadRow {
        const char* Text;
        bool Loads;
        float Stop;
    };
    const TReadRow reads[] = {{"1e30", true, 1.0f}, {"-1e30", true, 0.0f}, {"1.5", true, 1.0f},
                              {"-0", true, 0.0f},   {"1e-45", true, 0.0f}, {"inf", false, 0},
                              {"nan", false, 0},    {"-inf", false, 0},    {"0.25", true, 0.25f}};
    for (const TReadRow& r : reads) {
        LoadingFixture f;
        MapStorage s;
        f.loading.SaveColorGradient(s);
        s.values["GradientEditor_Color_Stop2"] = r.Text;
        EXPECT_EQ(f.loading.LoadColorGradient(s), r.Loads) << r.Text;
        EXPECT_FLOAT_EQ(f.base.GetStop(2), r.Loads ? r.Stop : 2.0f / 3) << r.Text;
        for (int i = 0; i < f.base.StopCount(); ++i) {
            EXPECT_GE(f.base.GetStop(i), 0.0f) << r.Text;
            EXPECT_LE(f.base.GetStop(i), 1.0f) << r.Text;
        }
    }
}

// The brush loading and a marbling palette share one stored form: what either writes, the other
// reads back node for node, and a store they cannot use leaves a palette as it was.
TEST(BrushLoading, RecordedNodesMakeTheRecordedGradientWhateverItHeld) {
    // A played run of nodes 0..n-1 leaves n nodes spread evenly, the longer or shorter gradient
    // before it notwithstanding; a node out of range or past the end (a gap) changes nothing.
    struct Case {
        std::vector<TColor32> before;
        std::vector<TColor32> played;
        std::vector<float> stops;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0xFF264DBFu, 0xFF264DBFu}, {0, 1}},
        {{1, 2}, {10, 20, 30}, {0, 0.5f, 1}},
        {{1, 2}, {10}, {0}},
    };
    for (const Case& c : cases) {
        TGradientRamp g;
        std::vector<float> evenly;
        for (size_t i = 0; i < c.before.size(); ++i)
            evenly.push_back(float(i) / float(c.before.size() - 1));
        g.SetGradient(c.before, evenly);
        for (size_t i = 0; i < c.played.size(); ++i)
            EXPECT_TRUE(TBrushLoading::LoadRecordedNode(g, int(i), c.played[i]));
        std::vector<TColor32> colors;
        std::vector<float> stops;
        g.AquireGradient(colors, stops);
        EXPECT_EQ(colors, c.played);
        EXPECT_EQ(stops, c.stops);
    }
    TGradientRamp g;
    g.SetGradient({1, 2}, {0, 1});
    for (int node : {-1, 3, TBrushLoading::kMaxRecordedNodes, std::numeric_limits<int>::max()})
        EXPECT_FALSE(TBrushLoading::LoadRecordedNode(g, node, 7)) << node;
    EXPECT_EQ(g.StopCount(), 2);
    EXPECT_EQ(g.GetColor(1), 2u);
}

TEST(GradientStorage, BrushLoadingAndPaletteReadWhatTheOtherWrote) {
    LoadingFixture f;
    MapStorage fromBrush;
    f.loading.SaveColorGradient(fromBrush);
    TGradientRamp palette;
    ASSERT_TRUE(LoadColorGradient(palette, fromBrush));
    std::vector<TColor32> c1, c2;
    std::vector<float> s1, s2;
    f.base.AquireGradient(c1, s1);
    palette.AquireGradient(c2, s2);
    EXPECT_EQ(c2, c1);
    ASSERT_EQ(s2.size(), s1.size());
    for (size_t i = 0; i < s1.size(); ++i)
        EXPECT_NEAR(s2[i], s1[i], 0.0005f) << i;

    // The palette's own keys, in order, are the brush loading's keys.
    palette.SetGradient({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, {0.0f, 0.4f, 1.0f});
    TGradientPairsStorage fromPalette;
    SaveColorGradient(palette, fromPalette);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"GradientEditor_Color_NodeCount", "3"}, {"GradientEditor_Color_Color0", "$FFFF0000"},
        {"GradientEditor_Color_Stop0", "0.000"}, {"GradientEditor_Color_Color1", "$FF00FF00"},
        {"GradientEditor_Color_Stop1", "0.400"}, {"GradientEditor_Color_Color2", "$FF0000FF"},
        {"GradientEditor_Color_Stop2", "1.000"}};
    EXPECT_EQ(fromPalette.Written, expected);
    LoadingFixture g;
    ASSERT_TRUE(g.loading.LoadColorGradient(fromPalette));
    EXPECT_EQ(g.base.StopCount(), 3);
    EXPECT_EQ(g.base.GetColor(1), 0xFF00FF00u);
    EXPECT_FLOAT_EQ(g.base.GetStop(1), 0.4f);

    // Unusable stores keep the palette.
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"GradientEditor_Color_NodeCount", "0"},
             {"GradientEditor_Color_NodeCount", "99999"},
             {"GradientEditor_Color_Color1", "green"},
             {"GradientEditor_Color_Stop1", "nan"}}) {
        TGradientPairsStorage bad = fromPalette;
        for (auto& kv : bad.Written)
            if (kv.first == key) kv.second = text;
        int changes = 0;
        palette.OnChange = [&changes] { ++changes; };
        EXPECT_FALSE(LoadColorGradient(palette, bad)) << key << " " << text;
        EXPECT_EQ(changes, 0) << key << " " << text;
        EXPECT_EQ(palette.StopCount(), 3);
        palette.OnChange = nullptr;
    }
    TGradientPairsStorage missing;
    EXPECT_FALSE(LoadColorGradient(palette, missing));
}

TEST(LinkStripe, Quads) {
    TTuftMesh mesh;
    TLinkStripe s(nullptr, mesh);
    EXPECT_EQ(s.GetWidths(0), 0);
    EXPECT_FLOAT_EQ(s.WidthAA(), 0.02f);
    EXPECT_TRUE(s.MainMeshEnabled());
    EXPECT_FALSE(s.WideMeshEnabled());
    EXPECT_THROW(s.GetWidths(2), EAssertionFailed);

    // Along +x from (0, 0) to (1, 0), pressure 1 at both ends.
    s.Update(TVector3f(0, 0, 0), 1);
    s.Update(TVector3f(1, 0, 0), 1);
    const auto& m = s.FMesh.Data();
    ASSERT_EQ(m.size(), 4u);
    // Start pulled back by a fifth of its width; sides 0.01 off the centre line.
    EXPECT_NEAR(m[0].Vertex.x, -0.002f, 1e-6);
    EXPECT_NEAR(m[0].Vertex.z, -0.01f, 1e-6);
    EXPECT_NEAR(m[1].Vertex.z, 0.01f, 1e-6);
    EXPECT_NEAR(m[2].Vertex.x, 1, 1e-6);
    EXPECT_NEAR(m[3].Vertex.z, 0.01f, 1e-6);
    EXPECT_EQ(m[3].TexCoord, TVector3f(1, 1, 0));
    EXPECT_EQ(m[2].Normal, TVector3f(1, 0, 0));
    EXPECT_EQ(m[0].Normal, TVector3f(0, 0, 0));
    EXPECT_NEAR(s.FWideMesh.Data()[3].Vertex.z, 0.02f, 1e-6); // max(0.02, 0.0025)

    // Pressure 0 at the start: 0.005 to each side, 0.001 back.
    s.Update(TVector3f(2, 0, 0), 0);
    s.Update(TVector3f(3, 0, 0), 1);
    EXPECT_NEAR(m[0].Vertex.x, 2 - 0.001f, 1e-6);
    EXPECT_NEAR(m[1].Vertex.z, 0.005f, 1e-6);
    EXPECT_FLOAT_EQ(s.BoundingRect().Right, 3);

    // WidthAA alone moves nothing; the start point collapses the next quad onto the new point.
    s.SetWidthAA(0.5f);
    EXPECT_NEAR(s.FWideMesh.Data()[3].Vertex.z, 0.02f, 1e-6);
    s.StartPoint = true;
    s.Update(TVector3f(5, 0, 5), 1);
    for (const auto& v : m) {
        EXPECT_FLOAT_EQ(v.Vertex.x, 5);
        EXPECT_FLOAT_EQ(v.Vertex.z, 5);
    }
}

TEST(Footprint, DepthDivisorOfZeroCountsAsOne) {
    TFootprintHull full;
    for (auto [x, z] : {std::pair{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}}) {
        TTuftMeshVertexData v;
        v.Vertex = TVector3f(x, -0.1f, z);
        full.Nodes.Add(v);
    }
    full.ConvertConvexHull(0);
    const float divisors[] = {0, -1, 2};
    const float middle[] = {1, 1, 0.5f};
    for (int k = 0; k < 3; ++k) {
        TFootprintOptions options;
        options.FootprintDepthMaxDelta = divisors[k];
        TFootprintHalfHull front;
        front.UpdateFromFullHull(full, csFrontfacing, TVector3f(-1, 0, 0), options);
        ASSERT_EQ(front.Count(), 3);
        EXPECT_FLOAT_EQ(front.Nodes[0].Depth(), 0);
        EXPECT_FLOAT_EQ(front.Nodes[1].Depth(), middle[k]) << divisors[k];
        EXPECT_FLOAT_EQ(front.Nodes[1].Vertex.x, -1); // the leading side of a move along -x
        EXPECT_FLOAT_EQ(front.Nodes[2].Depth(), 0);
    }
}
