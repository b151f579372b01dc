// Regions of rectangles checked against a bitmap of the same texels: adding, widening and scaling
// keep exactly (or, scaled, at least) the texels they should, the area counts each texel once, and
// simplifying only ever adds texels, merges what is close and keeps far parts apart.
#include <gtest/gtest.h>

#include <vector>

#include "uRectRegion.h"

namespace lw {
namespace {

constexpr int W = 40, H = 30;

struct TBits {
    std::vector<int> Count = std::vector<int>(W * H, 0);
    void Add(const TMyRect& r, int by = 1) {
        for (int y = std::max(0, r.Top); y < std::min(H, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(W, r.Right); ++x)
                Count[y * W + x] += by;
    }
};

// The texels of the region (1 each, however many of its rectangles hold them); its area agrees.
TBits Paint(const TRectRegion& g) {
    TBits b;
    for (const TMyRect& r : g.Rects()) {
        EXPECT_FALSE(r.IsEmpty());
        b.Add(r);
    }
    for (int& c : b.Count)
        c = c > 0 ? 1 : 0;
    EXPECT_EQ(g.Area(), std::count(b.Count.begin(), b.Count.end(), 1));
    return b;
}

const std::vector<TMyRect> kShapes{{2, 2, 10, 8}, {6, 5, 14, 12}, {30, 20, 38, 28}, {0, 10, 40, 11},
                                   {7, 3, 9, 4},  {20, 0, 21, 30}, {12, 12, 12, 20}};

TEST(RectRegion, AddingWideningAndCoveringMatchABitmap) {
    TRectRegion g;
    TBits want;
    for (const TMyRect& r : kShapes) {
        g.Add(r);
        want.Add(r);
    }
    const TBits got = Paint(g);
    for (int i = 0; i < W * H; ++i)
        EXPECT_EQ(got.Count[i], want.Count[i] > 0 ? 1 : 0) << i % W << "," << i / W;
    EXPECT_EQ(g.Bounds(), (TMyRect{0, 0, 40, 30}));
    EXPECT_TRUE(g.Covers(TMyRect{6, 5, 10, 8}));
    EXPECT_TRUE(g.Covers(TMyRect{3, 3, 13, 11}) == false); // (11, 3) is outside
    EXPECT_TRUE(g.Covers(TRectRegion({30, 20, 35, 25})));

    // Widening by 2, clipped: a texel is in when one of the shapes' grown boxes holds it.
    const TMyRect clip{0, 0, 36, 30};
    g.Widen(2, clip);
    TBits grown;
    for (const TMyRect& r : kShapes)
        if (!r.IsEmpty()) grown.Add((TMyRect{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}) * clip);
    const TBits widened = Paint(g);
    for (int i = 0; i < W * H; ++i)
        EXPECT_EQ(widened.Count[i], grown.Count[i] > 0 ? 1 : 0) << i % W << "," << i / W;
}

TEST(RectRegion, SimplifyMergesNearPartsKeepsFarOnesAndOnlyAddsTexels) {
    struct TCase {
        std::vector<TMyRect> Parts;
        int MaxRects;
        int64_t Waste;
        size_t Want; // rectangles after
    };
    const TCase cases[] = {
        {{{0, 0, 4, 4}, {5, 0, 9, 4}}, 8, 8, 1},                      // a one-texel gap: 4 texels wasted
        {{{0, 0, 4, 4}, {30, 20, 34, 24}}, 8, 8, 2},                  // far apart
        {{{0, 0, 4, 4}, {30, 20, 34, 24}, {0, 26, 3, 29}}, 2, 8, 2}, // too many: the cheapest pair goes
        {{{0, 0, 40, 2}, {0, 2, 2, 30}, {38, 2, 40, 30}}, 8, 8, 3},   // a frame: its box wastes the middle
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 8, 8, 2},                  // overlapping, but their box wastes 50
        {{{0, 0, 10, 10}, {2, 2, 5, 5}}, 8, 0, 1},                    // one inside the other
    };
    for (const TCase& c : cases) {
        TRectRegion g;
        TBits before;
        for (const TMyRect& r : c.Parts) {
            g.Add(r);
            before.Add(r);
        }
        g.Simplify(c.MaxRects, c.Waste);
        SCOPED_TRACE(testing::Message() << c.Parts.size() << " parts, at most " << c.MaxRects);
        EXPECT_EQ(g.Rects().size(), c.Want);
        const TBits after = Paint(g);
        for (int i = 0; i < W * H; ++i)
            if (before.Count[i] > 0) {
                EXPECT_EQ(after.Count[i], 1) << "lost " << i % W << "," << i / W;
            }
    }
}

TEST(RectRegion, ScalingCoversEveryTouchedTexelOfTheOtherMap) {
    TRectRegion g;
    g.Add({1, 1, 3, 3});
    g.Add({10, 0, 11, 5});
    // To a map half the size: texel 1..2 touches 0..1, 10 touches 5.
    const TRectRegion half = g.Scaled(0.5, 0.5, {0, 0, 20, 15});
    EXPECT_TRUE(half.Covers(TMyRect{0, 0, 2, 2}));
    EXPECT_TRUE(half.Covers(TMyRect{5, 0, 6, 3}));
    EXPECT_EQ(half.Area(), 4 + 3);
    Paint(half);
    // Twice the size, clipped.
    const TRectRegion twice = g.Scaled(2.0, 2.0, {0, 0, 21, 8});
    EXPECT_EQ(twice.Area(), 16 + 1 * 8);
    Paint(twice);
}

TEST(RectRegion, SubtractLeavesTheRestAsDisjointPieces) {
    const TMyRect a{0, 0, 10, 10};
    for (const TMyRect& b : {TMyRect{2, 3, 5, 7}, TMyRect{-5, -5, 3, 20}, TMyRect{20, 20, 30, 30}, TMyRect{0, 0, 10, 10}}) {
        TBits got;
        for (const TMyRect& p : SubtractRect(a, b))
            got.Add(p);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(got.Count[y * W + x], b.Contains(TPoint{x, y}) ? 0 : 1) << x << "," << y;
    }
}

} // namespace
} // namespace lw
