// Colour forms, numbers, vectors and rectangle routines of the shared routine module.
#include <gtest/gtest.h>

#include <cmath>

#include "uErrors.h"
#include "uUtilsColor.h"
#include "uUtilsMath.h"

namespace lw {
namespace {

// The two packed forms order their bytes differently: TColor keeps red in the low byte, TColor32
// has alpha on top, then red, green and blue. Pure red is therefore 0x0000FF in one and 0x00FF0000
// in the other.
TEST(Color, VectorToColorForms) {
    EXPECT_EQ(VectorToColor(TVector4f(1, 0, 0, 1)), 0x0000FF);
    EXPECT_EQ(VectorToColor(TVector3f(0, 0, 1)), 0xFF0000);
    EXPECT_EQ(VectorToColor32(TVector4f(0.5f, 0.5f, 0.5f, 1)), 0xFF808080u); // 127.5 -> 128
    // Alpha 0 leaves the red byte at full value, so the colour is not multiplied by alpha.
    EXPECT_EQ(VectorToColor32(TVector4f(1, 0, 0, 0)), 0x00FF0000u);
    EXPECT_EQ(VectorToColor32(TVector4f(0, 0, 1, 1)), 0xFF0000FFu);
    // 0.5 x 255 on the way back from bytes: 128 / 255 maps back onto 128.
    EXPECT_EQ(VectorToColor32(Color32ToVector4f(0x80402010u)), 0x80402010u);
    // No clamping: 2.0 x 255 = 510 wraps to 254 within its byte.
    EXPECT_EQ(VectorToColor32(TVector4f(2.0f, 0, 0, 0)) >> 16, 0xFEu);
}

// The channels follow different formulas in v, so a swapped pair or an off-by-one in rounding
// shows up; the byte value is printed on failure.
TEST(Color, RoundTripsEveryByte) {
    for (int v = 0; v < 256; ++v) {
        const TColor c = RGBColor(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2));
        EXPECT_EQ(VectorToColor(ColorToVector4f(c)), c) << v;
        const TColor32 c32 =
            (uint32_t(v) << 24) | (uint32_t(255 - v) << 16) | (uint32_t(v) << 8) | uint32_t(v / 3);
        EXPECT_EQ(VectorToColor32(Color32ToVector4f(c32)), c32) << v;
    }
}

TEST(Color, WinColorAndColor32SwapRedAndBlue) {
    // The alpha 0x80 is lost on the way to TColor, which has no place for it. The way back
    // therefore fills in 0xFF.
    EXPECT_EQ(Color32ToWinColor(0x80112233u), 0x332211);
    EXPECT_EQ(WinColorToColor32(0x332211), 0xFF112233u);
    EXPECT_EQ(ColorToVector4f(0x0000FF), TVector4f(1, 0, 0, 1));
    EXPECT_EQ(ColorToVector4f(0x00FF00, 0.25f), TVector4f(0, 1, 0, 0.25f));
    EXPECT_EQ(ColorToVector3f(0xFF0000), TVector3f(0, 0, 1));
    EXPECT_EQ(BytesToColorVector(255, 0, 255), TVector4f(1, 0, 1, 1));
    // One step of a byte is 1 / 255 = 0.003921569.
    EXPECT_FLOAT_EQ(Color32ToVector4f(0x01000000u).a, 0.003921569f);
}

TEST(Color, SystemColorsResolve) {
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_FALSE(IsSystemColor(clWhite));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_FALSE(IsSystemColor(ColorToRGB(clBtnFace)));
    // WinColorToColor32 does not resolve: it only takes the low bytes.
    EXPECT_EQ(WinColorToColor32(clBtnFace), 0xFF0F0000u);

    // The resolver receives the bare index, 15 for clBtnFace, and replaces the built-in table
    // until it is cleared.
    SetSystemColorResolver([](int index) { return index == 15 ? TColor(0x123456) : clBlack; });
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x123456);
    EXPECT_EQ(VectorToColor(ColorToVector4f(clBtnFace)), 0x123456);
    // The resolver is shared by the whole process, so it is cleared here; clWindow then resolves
    // to white again.
    SetSystemColorResolver(nullptr);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
}

TEST(Color, VectorOps) {
    EXPECT_EQ(IntToHexText(0x00FF8000), "$00FF8000");
    // Negative numbers print as their 32-bit two's complement pattern, with eight digits.
    EXPECT_EQ(IntToHexText(-1), "$FFFFFFFF");
    EXPECT_EQ(IntToHexText(clNone), "$1FFFFFFF");
    EXPECT_EQ(InvertColorVector(TVector4f(1, 0.25f, 0, 0.5f)), TVector4f(0, 0.75f, 1, 0.5f));
    EXPECT_EQ(InvertVector3f(TVector4f(1, 0.25f, 0, 0.5f)), TVector3f(0, 0.75f, 1));
    EXPECT_EQ(InvertVector3f(TVector3f(1, 0.25f, 0)), TVector3f(0, 0.75f, 1));
    // Each channel becomes c x alpha + (1 - alpha): 0 gives 0.5, 0.5 gives 0.25 + 0.5 = 0.75, and
    // 1 stays 1. With alpha 0 the result is plain white.
    EXPECT_EQ(BlendOverWhite(TVector4f(0, 0.5f, 1, 0.5f)), TVector3f(0.5f, 0.75f, 1));
    EXPECT_EQ(BlendOverWhite(TVector4f(0, 0, 0, 0)), TVector3f(1, 1, 1));
}

TEST(Color, RingAndDiscTargets) {
    const TVector4f a(1, 0, 0, 1), b(0, 0, 1, 1);
    // Period 1: the target alternates every half second.
    EXPECT_EQ(BlinkTargetColor(0.25f, 1, a, b), b);
    EXPECT_EQ(BlinkTargetColor(0.75f, 1, a, b), a);
    EXPECT_EQ(BlinkTargetColor(1.25f, 1, a, b), b);
    EXPECT_EQ(BlinkTargetColor(1.75f, 1, a, b), a);
    EXPECT_EQ(AnnulusTargetColor(false, a), TVector4f(0, 0, 0, 1));
    EXPECT_EQ(AnnulusTargetColor(true, a), a);
    // The target is reached at 0.5 already, so a fraction of 0.25 has gone half the way.
    EXPECT_EQ(BlendTowardColor(TVector4f(0, 0, 0, 0), TVector4f(1, 1, 1, 1), 0.25f), TVector4f(0.5f));
    EXPECT_EQ(BlendTowardColor(TVector4f(0.2f), a, 0.5f), a);
}

TEST(Numbers, SmoothStep) {
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, -3), 0.0f);
    EXPECT_FLOAT_EQ(SmoothStep(0, 1, 3), 1.0f);
    // t = 0.5 / 2 = 0.25, and t x t x (3 - 2t) = 0.0625 x 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(SmoothStep(0, 2, 0.5f), 0.15625f);
    // Equal edges would divide by zero, so the answer is 0 on both sides and on the edge itself.
    for (float x : {-10.0f, 2.0f, 10.0f})
        EXPECT_EQ(SmoothStep(2, 2, x), 0.0f);
    for (float x : {-10.0f, 1.5f, 10.0f})
        EXPECT_EQ(SmoothStep(2, 1, x), 0.0f); // edge 0 > edge 1
}

TEST(Numbers, LerpsAndMod) {
    // (5 - 2) / (4 - 2) = 1.5: the result is not held to 0..1, unlike RemapClamped below.
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 5), 1.5f);
    EXPECT_FLOAT_EQ(RemapClamped(5, 0, 10, 100, 200), 150.0f);
    EXPECT_FLOAT_EQ(RemapClamped(-5, 0, 10, 100, 200), 100.0f);
    EXPECT_FLOAT_EQ(RemapClamped(50, 0, 10, 100, 200), 200.0f);
    EXPECT_FLOAT_EQ(FloatMod(5.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(FloatMod(-5.5f, 2), -1.5f); // the sign follows a
    EXPECT_TRUE(InRangeF(1, 1, 2));
    EXPECT_TRUE(InRangeF(2, 1, 2));
    EXPECT_FALSE(InRangeF(2.0001f, 1, 2));
}

TEST(Numbers, IntegerHelpers) {
    // Halves round to the even multiple, so 10 / 4 = 2.5 goes down to 8 while 14 / 4 = 3.5 goes up
    // to 16.
    EXPECT_EQ(RoundToMultiple(10, 4), 8);  // 2.5 -> 2
    EXPECT_EQ(RoundToMultiple(14, 4), 16); // 3.5 -> 4
    EXPECT_EQ(RoundToMultiple(13, 4), 12);
    EXPECT_TRUE(IsMultipleOf(12, 4));
    EXPECT_FALSE(IsMultipleOf(13, 4));
    EXPECT_THROW(IsMultipleOf(4, 0), EAssertionFailed);
    // With the limits the wrong way round the upper one wins, which means it is applied last.
    EXPECT_EQ(ClampInt(5, 10, 0), 0);
    EXPECT_EQ(ClampInt(-5, 0, 10), 0);
    EXPECT_EQ(ClampInt(15, 0, 10), 10);
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    // The second argument is the highest index, not the number of items: after 2 comes 0, and
    // going backwards 0 is followed by 2.
    EXPECT_EQ(CycleIndex(2, 2, false), 0);
    EXPECT_EQ(CycleIndex(1, 2, false), 2);
    EXPECT_EQ(CycleIndex(0, 2, true), 2);
    EXPECT_EQ(CycleIndex(2, 2, true), 1);
    int32_t a = 3, b = 4;
    SwapInt(a, b);
    EXPECT_EQ(a, 4);
    float x = 1, y = 2;
    SwapSingle(x, y);
    EXPECT_EQ(x, 2.0f);
}

// The value is taken by reference and clamped before the exception leaves, so a caller that
// catches it goes on with a value in range.
TEST(Numbers, AssertInRangeClampsThenRaises) {
    int32_t v = 5;
    EXPECT_EQ(AssertInRange(v, 0, 10), 5);
    v = -1;
    EXPECT_THROW(AssertInRange(v, 0, 10), EAssertionFailed);
    EXPECT_EQ(v, 0);
    v = 11;
    try {
        AssertInRange(v, 0, 10);
        // Reached when nothing was thrown.
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "Assertion failure");
    }
    EXPECT_EQ(v, 10);
    float f = 2.5f;
    EXPECT_THROW(AssertInRange(f, 0.0f, 1.0f), EAssertionFailed);
    EXPECT_EQ(f, 1.0f);
}

TEST(Vectors, AxisPairsAndScaledAdds) {
    EXPECT_EQ(SelectAxisPair(1, 2, 3, apXY), TVector2f(1, 2));
    EXPECT_EQ(SelectAxisPair(1, 2, 3, apXZ), TVector2f(1, 3));
    EXPECT_EQ(SelectAxisPair(1, 2, 3, apYZ), TVector2f(2, 3));
    // 1 + 1 x 2 = 3, 2 + 0 = 2 and 3 - 1 x 2 = 1.
    EXPECT_EQ(AddScaledVector3f(TVector3f(1, 2, 3), TVector3f(1, 0, -1), 2), TVector3f(3, 2, 1));
    TVector2f v(1, 1);
    AddScaledVector2f(v, TVector2f(2, -1), 0.5f);
    EXPECT_EQ(v, TVector2f(2, 0.5f));
    // The heights 100 and -7 do not count, which leaves the 3-4-5 triangle in x and z.
    EXPECT_FLOAT_EQ(DistanceXZ(TVector3f(0, 100, 0), TVector3f(3, -7, 4)), 5.0f);
    EXPECT_FLOAT_EQ(Distance2f(TVector2f(1, 1), TVector2f(4, 5)), 5.0f);
}

TEST(Vectors, RotateVector2fTurnsClockwiseForPositiveAngles) {
    // A quarter turn takes (1, 0) to (0, -1). The sine and cosine are not exact, hence the
    // tolerance.
    const TVector2f r = RotateVector2f(TVector2f(1, 0), float(M_PI / 2));
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, -1.0f, 1e-6f);
    const TVector2f s = RotateVector2f(TVector2f(3, 4), 0.7f);
    EXPECT_NEAR(std::hypot(s.x, s.y), 5.0f, 1e-5f);
}

TEST(Vectors, WorldToLocalXZForEveryAxisDirection) {
    const TVector3f origin(1, 9, 2);
    const TVector3f p(4, -3, 6); // d = (3, _, 4)
    // The result's x is the distance along the axis, and z the distance along its normal. For the
    // axis (0.6, 0.8), d = (3, 4) gives 1.8 + 3.2 = 5 along it and -2.4 + 2.4 = 0 across.
    struct Case {
        TVector3f axis;
        TVector3f expected;
    } cases[] = {
        {{1, 0, 0}, {3, 0, 4}},   {{-1, 0, 0}, {-3, 0, -4}},
        {{0, 0, 1}, {4, 0, -3}},                                // along z: finite, no "no answer" marker
        {{0, 0, -1}, {-4, 0, 3}}, {{0.6f, 5, 0.8f}, {5, 0, 0}}, // y of the axis is ignored
    };
    for (const auto& c : cases) {
        const TVector3f r = WorldToLocalXZ(p, origin, c.axis);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_EQ(r.y, 0.0f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
        // d is rebuilt from the axis and its normal (-a.z, a.x).
        const float ax = c.axis.x, az = c.axis.z;
        EXPECT_NEAR(r.x * ax - r.z * az, 3.0f, 1e-5f);
        EXPECT_NEAR(r.x * az + r.z * ax, 4.0f, 1e-5f);
    }
}

// The paper's centre is the origin, so u = x / width + 0.5 and v = 0.5 - y / height. The corner
// (5, 10) of a 10 x 20 paper gives (1, 0).
TEST(Vectors, PaperPosToTexCoordFlipsY) {
    EXPECT_EQ(PaperPosToTexCoord(TVector2f(0, 0), TVector2f(10, 20)), TVector2f(0.5f, 0.5f));
    EXPECT_EQ(PaperPosToTexCoord(TVector2f(5, 10), TVector2f(10, 20)), TVector2f(1.0f, 0.0f));
    EXPECT_EQ(PaperPosToTexCoord(TVector2f(-5, -10), TVector2f(10, 20)), TVector2f(0.0f, 1.0f));
}

TEST(Rects, RectUnion) {
    TMyRect r;
    // An empty first rectangle still gives its corner, so the union reaches back to 0, 0. An empty
    // second one is ignored, as the next case shows with 9, 9.
    EXPECT_TRUE(RectUnion(r, TMyRect{0, 0, 0, 0}, TMyRect{10, 10, 20, 20}));
    EXPECT_EQ(r, (TMyRect{0, 0, 20, 20}));
    EXPECT_TRUE(RectUnion(r, TMyRect{5, 5, 8, 8}, TMyRect{9, 9, 9, 9}));
    EXPECT_EQ(r, (TMyRect{5, 5, 8, 8}));
    // Both are empty, so the answer is false and the output is set to zeros instead of keeping its
    // old value.
    EXPECT_FALSE(RectUnion(r, TMyRect{5, 5, 5, 8}, TMyRect{1, 1, 1, 1}));
    EXPECT_EQ(r, (TMyRect{0, 0, 0, 0}));
}

TEST(Rects, SmallRectHelpers) {
    const TMyRect r{2, 3, 12, 8};
    EXPECT_EQ(RectWidth(r), 10);
    EXPECT_EQ(RectHeight(r), 5);
    // The vector holds left, top, width and height, not the right and bottom edges.
    EXPECT_EQ(RectToVector4i(r), TVector4i(2, 3, 10, 5));
    // The width 10 is enough, but the height 5 is not: the bottom moves to 3 + 8 = 11 while the
    // top left corner stays.
    EXPECT_EQ(EnsureMinRectSize(r, 8), (TMyRect{2, 3, 12, 11}));
    EXPECT_EQ(EnsureMinRectSize(r, 4), r);
    EXPECT_EQ(GetViewerClientRect(TDim2D{640, 480}), (TMyRect{0, 0, 640, 480}));
    // The sprite is centred on (10, 10) and measures 4 x 6, so it ends at x = 12 and y = 13. The
    // point 11.9, 12.9 is just inside, and x = 12 is already out.
    EXPECT_TRUE(IsPointInSprite(TVector2f(10, 10), TVector2f(4, 6), 11.9f, 12.9f));
    EXPECT_FALSE(IsPointInSprite(TVector2f(10, 10), TVector2f(4, 6), 12.0f, 10.0f)); // strict
}

TEST(ValueArray, SetValuesSharesTheArray) {
    TValueArray& a = SharedValueArray();
    std::vector<float>& v = a.SetValues(0.5f, 3);
    EXPECT_EQ(&v, &a.values);
    EXPECT_EQ(v, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    // This refills the same array, so the reference v from the first call now sees it empty. Zero
    // and negative counts both give an empty array.
    EXPECT_TRUE(a.SetValues(1.0f, 0).empty());
    EXPECT_TRUE(a.SetValues(1.0f, -2).empty());
}

} // namespace
} // namespace lw
