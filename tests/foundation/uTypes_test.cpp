// Sizes, rectangles and hexadecimal colour text.
#include <gtest/gtest.h>

#include "uTypes.h"

namespace lw {
namespace {

// A tie goes to the even neighbour, so 2.5 drops to 2 while 3.5 rises to 4, and negative ties
// mirror this.
TEST(RoundHalfEven, HalvesGoToEvenAndRangeIsClamped) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    // A double outside the int32 range has no defined conversion in C++, so the value must be
    // clamped before the cast; 1e12 ends as INT32_MAX.
    EXPECT_EQ(RoundHalfEven(1e12), INT32_MAX);
    EXPECT_EQ(RoundHalfEven(-1e12), INT32_MIN);
}

struct ScaleCase {
    TDim2D size;
    float scale;
    TDim2D expected;
};

TEST(TDim2D, ScaleRoundsHalfToEven) {
    const ScaleCase cases[] = {
        {{5, 3}, 0.5f, {2, 2}},                                  // 2.5 -> 2, 1.5 -> 2
        {{7, 9}, 0.5f, {4, 4}},                                  // 3.5 -> 4, 4.5 -> 4
        {{1000, 500}, 0.3f, {300, 150}}, {{3, 1}, 1.5f, {4, 2}}, // 4.5 -> 4, 1.5 -> 2
        {{100, 100}, 0.0f, {0, 0}},
    };
    for (const auto& c : cases) {
        // Scaled returns a new size and Scale changes its own object; checking both against one
        // expected value keeps the two in step.
        EXPECT_EQ(c.size.Scaled(c.scale), c.expected) << c.size.AsText() << " x " << c.scale;
        TDim2D d = c.size;
        d.Scale(c.scale);
        EXPECT_EQ(d, c.expected);
    }
}

TEST(TDim2D, ScaleToMax) {
    // The smaller of the two ratios wins so that both sides fit: 400/1000 = 0.4 beats 400/500 =
    // 0.8, giving 400 x 200. A single argument bounds both sides.
    EXPECT_EQ(TDim2D::Create(1000, 500).ScaleToMax(400), TDim2D::Create(400, 200));
    EXPECT_EQ(TDim2D::Create(1000, 500).ScaleToMax(TDim2D{300, 300}), TDim2D::Create(300, 150));
    EXPECT_EQ(TDim2D::Create(1000, 500).ScaleToMax(300, 300), TDim2D::Create(300, 150));
    EXPECT_EQ(TDim2D::Create(100, 50).ScaleToMax(400), TDim2D::Create(400, 200)); // enlarges
    // The ratios are 400/50 = 8 and 100/100 = 1, so the height holds the size unchanged although
    // the width has room.
    EXPECT_EQ(TDim2D::Create(50, 100).ScaleToMax(TDim2D{400, 100}), TDim2D::Create(50, 100));
    // The scale is a 32-bit float taken from a double quotient: 1/3 as float times 3000 is 1000.
    EXPECT_FLOAT_EQ(TDim2D::Create(3000, 1500).GetMaxScale(1000), 1.0f / 3.0f);
    EXPECT_EQ(TDim2D::Create(3000, 1500).ScaleToMax(1000), TDim2D::Create(1000, 500));
}

TEST(TDim2D, CropExpandKeepsAtLeast64) {
    TDim2D d{150, 80};
    // The first and third arguments add to the width, the second and fourth to the height: 150 -
    // 100 - 100 = -50 is raised to 64, while 80 + 0 + 0 stays.
    d.CropExpand(-100, 0, -100, 0);
    EXPECT_EQ(d, TDim2D::Create(64, 80));
    d = {100, 100};
    d.CropExpand(10, -20, 5, -100);
    EXPECT_EQ(d, TDim2D::Create(115, 64));
}

TEST(TDim2D, SmallQueries) {
    EXPECT_EQ(TDim2D::Create(1920, 1080).AsText(), "1920 x 1080");
    EXPECT_EQ(TDim2D::Create(-5, 0).AsText(), "-5 x 0");
    EXPECT_FLOAT_EQ(TDim2D::Create(1920, 1080).AspectRatio(), 1920.0f / 1080.0f);
    EXPECT_TRUE(TDim2D::Create(0, 10).HasZero());
    EXPECT_FALSE(TDim2D::Create(1, 10).HasZero());
    EXPECT_TRUE(TDim2D::Create(1, 10).IsDifferent(TDim2D{1, 11}));
    EXPECT_FALSE(TDim2D::Create(1, 10).IsDifferent(TDim2D{1, 10}));
    const TVector2f v = TDim2D::Create(3, 4).AsVector2f();
    EXPECT_EQ(v, TVector2f(3.0f, 4.0f));
}

TEST(TDim2D, FitSizeIntoDoesNotRound) {
    float w = 300, h = 200;
    // Width and height are overwritten in place. The scale is 100/300, and the height stays at
    // 66.67 where TDim2D would round it to 67.
    FitSizeInto(w, h, 100, 100);
    EXPECT_FLOAT_EQ(w, 100.0f);
    EXPECT_FLOAT_EQ(h, 200.0f / 3.0f);
    w = 10, h = 20;
    FitSizeInto(w, h, 100, 100); // enlarges too
    EXPECT_FLOAT_EQ(w, 50.0f);
    EXPECT_FLOAT_EQ(h, 100.0f);
}

TEST(TMyRect, Constructors) {
    EXPECT_EQ(TMyRect::Create(TPoint{3, 4}), (TMyRect{3, 4, 3, 4}));
    // The fields are left, top, right, bottom, so a width of 10 from left 3 puts the right edge at
    // 13.
    EXPECT_EQ(TMyRect::Create(TPoint{3, 4}, 10, 20), (TMyRect{3, 4, 13, 24}));
    EXPECT_EQ(TMyRect::CreateWH(3, 4, 10, 20), (TMyRect{3, 4, 13, 24}));
    // With false the corners are stored as given, even reversed; with true each axis is put in
    // ascending order.
    EXPECT_EQ(TMyRect::Create(TPoint{10, 20}, TPoint{0, 5}, false), (TMyRect{10, 20, 0, 5}));
    EXPECT_EQ(TMyRect::Create(TPoint{10, 20}, TPoint{0, 5}, true), (TMyRect{0, 5, 10, 20}));
    EXPECT_EQ(TMyRect::Create(TMyRect{10, 0, 0, 10}, true), (TMyRect{0, 0, 10, 10}));
    EXPECT_EQ(TMyRect::Empty(), (TMyRect{0, 0, 0, 0}));
    TMyRect r{1, 2, 3, 4};
    // The left and top edges stay put and the far edges move: 1 + 10 = 11 and 2 + 20 = 22.
    r.SetWidth(10);
    r.SetHeight(20);
    EXPECT_EQ(r, (TMyRect{1, 2, 11, 22}));
    EXPECT_EQ(r.MaxDim(), 20);
    EXPECT_NE(r, (TMyRect{1, 2, 11, 23}));
}

struct RectPairCase {
    TMyRect a, b, expected;
};

TEST(TMyRect, IntersectKeepsZeroWidthAndZeroesNoOverlap) {
    // The result takes the larger left and the smaller right. Touching edges give left 10 and
    // right 10, which is kept; a left of 11 past a right of 10 is no overlap, and the whole
    // rectangle becomes zero.
    const RectPairCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMyRect::Intersect(c.a, c.b), c.expected);
        EXPECT_EQ(c.a * c.b, c.expected);
        TMyRect r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected);
    }
}

// The operands are not interchangeable: an empty first rectangle still pulls the result to its
// corner, as the origin does in the first row, whereas an empty second one is ignored.
TEST(TMyRect, UnionTakesEmptyFirstButSkipsEmptySecond) {
    const RectPairCase cases[] = {
        {{0, 0, 0, 0}, {10, 10, 20, 20}, {0, 0, 20, 20}},
        {{10, 10, 20, 20}, {5, 5, 5, 5}, {10, 10, 20, 20}},
        {{10, 10, 20, 20}, {0, 15, 12, 30}, {0, 10, 20, 30}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{5, 5, 5, 5}, {3, 3, 3, 9}, {0, 0, 0, 0}}, // both empty: zeroed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMyRect::Union(c.a, c.b), c.expected);
        EXPECT_EQ(c.a + c.b, c.expected);
    }
}

TEST(TMyRect, UnionOfPointsIsTheBoundingBox) {
    EXPECT_EQ(TMyRect::Union(std::vector<TPoint>{}), (TMyRect{0, 0, 0, 0}));
    EXPECT_EQ(TMyRect::Union(std::vector<TPoint>{{5, 7}}), (TMyRect{5, 7, 5, 7}));
    // Each edge is found on its own, so the corners need not be input points: x runs from -1 to 5
    // and y from -2 to 9.
    EXPECT_EQ(TMyRect::Union(std::vector<TPoint>{{5, 7}, {-1, 9}, {3, -2}}), (TMyRect{-1, -2, 5, 9}));
}

TEST(TMyRect, ContainsAndIntersectsWith) {
    const TMyRect r{0, 0, 10, 10};
    // For points the left and top edges are inside and the right and bottom edges outside, so 9 is
    // in and 10 is out.
    EXPECT_TRUE(r.Contains(TPoint{0, 0}));
    EXPECT_TRUE(r.Contains(TPoint{9, 9}));
    EXPECT_FALSE(r.Contains(TPoint{10, 5}));
    EXPECT_FALSE(r.Contains(TPoint{5, 10}));
    EXPECT_FALSE(r.Contains(r)); // the outside edges are not contained
    EXPECT_TRUE(r.Contains(TMyRect{1, 1, 9, 9}));
    // Unlike Contains, this test counts the far edges, so sharing the single point 10, 10 is
    // enough; a left edge at 11 is not.
    EXPECT_TRUE(r.IntersectsWith(TMyRect{10, 10, 20, 20})); // touching corners
    EXPECT_FALSE(r.IntersectsWith(TMyRect{11, 0, 20, 10}));
    EXPECT_FALSE(r.IntersectsWith(TMyRect{0, -10, 10, -1}));
}

TEST(TMyRect, EmptyInflateCenter) {
    EXPECT_TRUE((TMyRect{0, 0, 0, 5}).IsEmpty());
    // A right edge lying before the left one counts as empty too, not just a zero width.
    EXPECT_TRUE((TMyRect{5, 0, 0, 5}).IsEmpty());
    EXPECT_FALSE((TMyRect{0, 0, 1, 1}).IsEmpty());
    TMyRect r{0, 0, 10, 10};
    // A positive amount pushes both edges of an axis outwards and a negative one pulls them in: x
    // becomes -2 to 12, y becomes 3 to 7.
    r.Inflate(2, -3);
    EXPECT_EQ(r, (TMyRect{-2, 3, 12, 7}));
    // The result fits left plus half the width, -3 + 3/2 = -3 + 1 = -2. Truncating half the sum of
    // the edges, (-3 + 0)/2, would give -1 instead.
    EXPECT_EQ((TMyRect{-3, -3, 0, 0}).CenterPoint(), (TPoint{-2, -2})); // truncating division
    EXPECT_EQ((TMyRect{0, 0, 5, 7}).CenterPoint(), (TPoint{2, 3}));
    r.NormalizeRect();
    EXPECT_EQ(r, (TMyRect{-2, 3, 12, 7}));
    TMyRect s{10, 10, 0, 0};
    s.NormalizeRect();
    EXPECT_EQ(s, (TMyRect{0, 0, 10, 10}));
}

TEST(HexText, IsHexTextIsUpperCaseOnly) {
    // Empty text passes because it holds no wrong character, so a caller that needs digits must
    // check the length itself.
    EXPECT_TRUE(IsHexText(""));
    EXPECT_TRUE(IsHexText("0123456789ABCDEF"));
    EXPECT_FALSE(IsHexText("ff"));
    EXPECT_FALSE(IsHexText("#FF"));
    EXPECT_FALSE(IsHexText("G0"));
}

TEST(HexText, HexTextToRGB) {
    // Exactly six upper-case digits are accepted. Other text sets the three outputs to 0, so a
    // caller cannot tell a bad colour from black.
    struct Case {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"FF8000", 255, 128, 0}, {"ff8000", 0, 0, 0},    {"#FF8000", 0, 0, 0}, {"FF800", 0, 0, 0},
        {"FF80001", 0, 0, 0},    {"0A0B0C", 10, 11, 12}, {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that rejected text really writes zeros; outputs left untouched
        // would fail the check.
        int r = -1, g = -1, b = -1;
        HexTextToRGB(c.text, r, g, b);
        EXPECT_EQ(r, c.r) << c.text;
        EXPECT_EQ(g, c.g) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
}

} // namespace
} // namespace lw
