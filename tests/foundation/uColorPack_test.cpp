// The picker family's colour arithmetic and the RYB display mapping.
#include <gtest/gtest.h>

#include "uColorPack.h"
#include "uRGBRYBUtils.h"

namespace lw {
namespace {

// Plain int channels let the tables be written without casts and the expected values print as
// numbers.
struct TRGB {
    int R, G, B;
};
// Narrows each channel to a byte, so the tables must stay within 0..255; 256 would become 0.
TColor C(TRGB c) {
    return RGBColor(uint8_t(c.R), uint8_t(c.G), uint8_t(c.B));
}
// Compares channel by channel, so a failure shows which one is off and in which case.
void ExpectColor(TColor got, TRGB want, const std::string& what) {
    EXPECT_EQ(GetRValue(got), want.R) << what;
    EXPECT_EQ(GetGValue(got), want.G) << what;
    EXPECT_EQ(GetBValue(got), want.B) << what;
}

// The first eight rows are the corners of the RGB cube and give the table's own colours. Grey 128
// lies almost at the centre, where all eight count about equally: the reds on the right add up to
// 1241, and 1241 / 8 is 155.
TEST(RYBColor, CornersAndMixturesMapAsThePainterSeesThem) {
    const struct {
        const char* Name;
        TRGB In, Out;
    } cases[] = {
        {"white", {255, 255, 255}, {255, 255, 255}},  {"black", {0, 0, 0}, {51, 24, 0}},
        {"red", {255, 0, 0}, {255, 128, 0}},           {"green", {0, 255, 0}, {0, 168, 51}},
        {"blue", {0, 0, 255}, {128, 0, 128}},          {"cyan", {0, 255, 255}, {42, 95, 153}},
        {"magenta", {255, 0, 255}, {255, 0, 0}},       {"yellow", {255, 255, 0}, {255, 255, 0}},
        {"grey 128", {128, 128, 128}, {155, 116, 74}},
    };
    for (const auto& c : cases) {
        ExpectColor(ColorToRYB(C(c.In)), c.Out, c.Name);
        // The pixel form reads and writes red in bits 16-23 and ignores alpha.
        const TColor32 px = 0x80000000u | (uint32_t(c.In.R) << 16) | (uint32_t(c.In.G) << 8) | uint32_t(c.In.B);
        const uint32_t ryb = Color32ToRYB(px);
        // The result has 0 in its top byte whatever the input's alpha; the Color32 form below sets
        // it to 255. Red, 0x80FF0000, gives 0x00FF8000 and then 0xFFFF8000.
        EXPECT_EQ(ryb, (uint32_t(c.Out.R) << 16) | (uint32_t(c.Out.G) << 8) | uint32_t(c.Out.B)) << c.Name;
        EXPECT_EQ(Color32ToRYBColor32(px), 0xFF000000u | ryb) << c.Name;
    }
}

// The table is shared by the whole program, so a test that changes it has to reset it or the tests
// after it see other colours.
TEST(RYBColor, TheCornerTableCanBeChangedAndReset) {
    TRYBCorners c = DefaultRYBCorners();
    c[7] = TVector3f(0, 0, 0); // black stays black
    SetRYBCorners(c);
    ExpectColor(ColorToRYB(clBlack), {0, 0, 0}, "changed table");
    ResetRYBCorners();
    ExpectColor(ColorToRYB(clBlack), {51, 24, 0}, "after reset");
}

TEST(RYBColor, EachCornerPointGivesItsCornerAndEveryColourStaysInRange) {
    // Any table: the cube's corners give their own vectors exactly (one weight is 1, the rest 0).
    TRYBCorners t;
    for (int i = 0; i < 8; ++i)
        t[size_t(i)] = TVector3f(0.11f * float(i + 1), 0.9f - 0.1f * float(i), float(i % 2));
    // The order is not binary counting: corners 4, 5 and 6 are the points with two ones, and 7 is
    // black in the default table. The eight vectors above all differ, so two exchanged corners
    // would show.
    const TRYBPoint points[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        const TVector3f v = RYBCubeInterpolate(points[i], t);
        EXPECT_EQ(v.x, t[size_t(i)].x) << "corner " << i;
        EXPECT_EQ(v.y, t[size_t(i)].y) << "corner " << i;
        EXPECT_EQ(v.z, t[size_t(i)].z) << "corner " << i;
    }
    // Every colour maps inside 0..255 and the pixel forms agree, whatever the alpha.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                // Steps of 15 hit both 0 and 255 and give 18 values per channel, 5832 colours in
                // all.
                const TColor32 px = 0x40000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
                const TColor ryb = ColorToRYB(RGBColor(uint8_t(r), uint8_t(g), uint8_t(b)));
                // TColor holds red in its low byte and the pixel holds it in bits 16-23, so the
                // channels are put together again in the other order.
                const uint32_t want = (uint32_t(GetRValue(ryb)) << 16) | (uint32_t(GetGValue(ryb)) << 8) | GetBValue(ryb);
                ASSERT_EQ(Color32ToRYB(px), want) << r << "," << g << "," << b;
                ASSERT_EQ(Color32ToRYB(px | 0xFF000000u), want);
                ASSERT_EQ(Color32ToRYBKeepAlpha(px), 0x40000000u | want);
            }
}

TEST(RYBColor, CornerButtonsRoundTripTheTable) {
    // A button showing a default corner's colour gives that corner exactly; any other colour is
    // taken as it is; an index outside the cube writes nothing.
    const TColor shown[8] = {0xFFFFFF, 0x0000FF, 0x995F2A, 0x00FFFF, 0x0080FF, 0x33A800, 0x800080, 0x001833};
    for (int i = 0; i < 8; ++i) {
        const TVector3f& d = DefaultRYBCorners()[size_t(i)];
        // The constants read blue, green, red: 0x995F2A is red 42, green 95, blue 153, the colour
        // that cyan maps to.
        EXPECT_EQ(RYBCornerToColor(d), shown[i]) << "corner " << i;
        // A byte divided by 255 need not equal the table's float, so an unchanged button must give
        // back the stored corner itself; otherwise just opening and closing an editor would shift
        // the colours.
        const TVector3f back = RYBCornerFromColor(i, shown[i]);
        EXPECT_TRUE(back.x == d.x && back.y == d.y && back.z == d.z) << "corner " << i;
    }
    const TVector3f green = RYBCornerFromColor(5, clGreen); // the layout's green, not the table's
    EXPECT_FLOAT_EQ(green.y, 128.0f / 255.0f);
    SetRYBCorner(7, TVector3f(0, 0, 0));
    ExpectColor(ColorToRYB(clBlack), {0, 0, 0}, "near-black made black");
    // 8 and -1 lie just outside the valid 0..7 on either side.
    SetRYBCorner(8, TVector3f(1, 1, 1));
    SetRYBCorner(-1, TVector3f(1, 1, 1));
    ExpectColor(ColorToRYB(clWhite), {255, 255, 255}, "white untouched");
    ResetRYBCorners();
}

// At 59 the green channel is one step short of full: 255 * 59 / 60 is 250.75, rounded to 251. 360
// gives the same red as 0.
TEST(HSVColor, SectorEdgesAndTheirInverse) {
    const struct {
        int H;
        TRGB Rgb;
    } cases[] = {{0, {255, 0, 0}},   {59, {255, 251, 0}}, {60, {255, 255, 0}}, {120, {0, 255, 0}},
                 {180, {0, 255, 255}}, {240, {0, 0, 255}}, {300, {255, 0, 255}}, {360, {255, 0, 0}}};
    for (const auto& c : cases) {
        ExpectColor(HSVtoColor(c.H, 255, 255), c.Rgb, "hue " + std::to_string(c.H));
        // Only the sector edges go back exactly. 59 is left out because of that rounding, and 360
        // because its colour is also that of hue 0.
        if (c.H % 60 == 0 && c.H < 360) {
            EXPECT_EQ(RGBToHSV(C(c.Rgb)).H, c.H);
            EXPECT_EQ(RGBToHSVInt(C(c.Rgb)).H, c.H);
        }
    }
    // Out-of-range arguments are clamped, greys have no hue.
    ExpectColor(HSVtoColor(400, 300, -5), {0, 0, 0}, "clamped");
    EXPECT_EQ(RGBToHSV(C({128, 128, 128})).S, 0);
    EXPECT_EQ(RGBToHSV(C({128, 128, 128})).H, 0);
}

TEST(HSLColor, SectorEdgesGreysAndInverse) {
    // Lightness 128 is just over half of 255, so the low channels are 2 * 128 - 255 = 1 and not 0.
    ExpectColor(HSLtoColor(120, 255, 128), {1, 255, 1}, "green");
    ExpectColor(HSLtoColor(60, 255, 128), {255, 255, 1}, "yellow edge");
    ExpectColor(HSLtoColor(0, 0, 128), {128, 128, 128}, "grey");
    ExpectColor(HSLtoColor(0, 255, 300), {255, 255, 255}, "lightness clamped");
    for (TRGB c : {TRGB{255, 0, 0}, TRGB{0, 128, 255}, TRGB{200, 100, 50}}) {
        const THSL h = RGBToHSL(C(c));
        const TColor back = HSLtoColor(h.H, h.S, h.L);
        // Hue, saturation and lightness are rounded to whole numbers, so the way back may miss by
        // up to 2.
        EXPECT_NEAR(GetRValue(back), c.R, 2);
        EXPECT_NEAR(GetGValue(back), c.G, 2);
        EXPECT_NEAR(GetBValue(back), c.B, 2);
    }
}

TEST(ColorText, WebSafeHexCmykAndHint) {
    // Web-safe channels are multiples of 51 and the nearest one wins: 25 falls to 0, 26 rises to
    // 51.
    ExpectColor(GetWebSafe(C({25, 26, 255})), {0, 51, 255}, "web-safe");
    EXPECT_EQ(ColorToHex(clBlack), "000000");
    EXPECT_EQ(ColorToHex(C({255, 128, 1})), "FF8001");
    const TCMYK k = RGBToCMYK(C({255, 128, 0}));
    EXPECT_EQ(k.C, 0);
    // 255 - 128 = 127. The brightest channel is 255, so no black is taken out.
    EXPECT_EQ(k.M, 127);
    EXPECT_EQ(k.Y, 255);
    EXPECT_EQ(k.K, 0);
    // %hex has to be replaced before %h, or the hue would take its first two characters and leave
    // "ex" behind.
    EXPECT_EQ(FormatHintText("RGB(%r, %g, %b)\rHex: #%hex", C({255, 128, 0})), "RGB(255, 128, 0)\rHex: #FF8000");
    // Every occurrence, whatever the case; the longer names go before their prefixes.
    EXPECT_EQ(FormatHintText("%R %r %HSVh %h %V", C({255, 0, 0})), "255 255 0 0 255");
    EXPECT_EQ(FormatHintText("%cieL %cieA %cieB %cieY", clWhite), "100 0 0 100");
    // Black goes wholly into %k, and the other three stay 0 instead of 255.
    EXPECT_EQ(FormatHintText("%c %m %y %k", clBlack), "0 0 0 255");
}

} // namespace
} // namespace lw
