// How the paper grows to hold an imported picture.
#include <gtest/gtest.h>

#include "uImageImporter.h"

namespace lw {
namespace {

// Only the second ratio varies between rows; the other ratios and the scale stay at 1, so a change
// in the result comes from the picture size or from dryRatio alone.
TPaintSimDimensons Dims(int w, int h, int dryRatio) {
    TPaintSimDimensons d;
    d.Assign(w, h, 1, dryRatio, 1, 1.0f);
    return d;
}

TEST(ImportGrowthTest, Table) {
    struct Row {
        const char* what;
        TDim2D picture;
        int dryRatio;
        bool needed, differs;
        TDim2D paint;
        TMargin4i delta;
    };
    // Delta runs left, top, right, bottom, and the growth is halved with the remainder going right
    // or bottom. For 266 x 256 at ratio 4, the width needs 67 texels, 3 more than 64, split 1 and
    // 2. The height needs exactly 64, so its margins stay 0.
    const Row rows[] = {
        {"fits: no growth", {256, 200}, 4, false, false, {64, 64}, {}},
        {"10 texels wider at ratio 4: ceil(266 / 4), odd texel right",
         {266, 256},
         4,
         true,
         true,
         {67, 64},
         {1, 0, 2, 0}},
        {"taller at ratio 4: odd texel at the bottom", {100, 261}, 4, true, true, {64, 66}, {0, 1, 0, 1}},
        // At ratio 2 the dry mask is 128 x 128; dividing by 4 would give 50 < 64 paint texels.
        {"ratio 2 divides by 2", {200, 100}, 2, true, true, {100, 64}, {18, 0, 18, 0}},
        {"one texel over at ratio 4 rounds up", {257, 257}, 4, true, true, {65, 65}, {0, 0, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TImportGrowth g = ComputeImportGrowth(r.picture, Dims(64, 64, r.dryRatio));
        EXPECT_EQ(g.Needed, r.needed);
        EXPECT_EQ(g.SizeDiffers, r.differs);
        EXPECT_EQ(g.NewPaintMapDim, r.paint);
        EXPECT_EQ(g.Delta, r.delta);
    }
}

} // namespace
} // namespace lw
