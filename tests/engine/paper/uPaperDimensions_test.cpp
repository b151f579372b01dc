/*
 * Checks the size record that a paint simulation derives its texture dimensions from. A paint map
 * size, three integer ratios and an output scale go in through Assign, and the getters compute the
 * dependent sizes from them. Assign clamps ratios and scale, throws on sizes it cannot accept, and
 * otherwise returns whether the record changed. Expected values are written as literals, so a
 * change in rounding or limits shows up here. The texture limit is static state, not part of a
 * record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "uPaperDimensions.h"

using namespace lw;

namespace {

// Passes no texture limit, so the default one applies and must admit the largest mask built here:
// 3000 wide at dry ratio 4 is 12000 texels. Assign's result is dropped because a record equal to a
// fresh one would report no change.
TPaintSimDimensons Make(int w, int h, int lbm, int dry, int drySR, float scale) {
    TPaintSimDimensons d;
    d.Assign(w, h, lbm, dry, drySR, scale);
    return d;
}

// The lattice size divides the paint size by its ratio, the dry mask multiplies it, and drySR
// multiplies the dry mask again. For recovery, 768 x 4 = 3072, then 3072 x 4 = 12288.
struct DerivedCase {
    const char* name;
    TPaintSimDimensons dims;
    TDim2D lbm, dry, drySR, dbl, scaled15, preview;
    float aspect;
};

} // namespace

TEST(PaintSimDimensons, DerivedSizesTable) {
    const DerivedCase cases[] = {
        {"defaults", TPaintSimDimensons::Defaults(), {256, 256}, {1024, 1024}, {1024, 1024}, {512, 512},
         {384, 384}, {1440, 1440}, 1.0f},
        {"recovery", TPaintSimDimensons::RecoveryDims(), {768, 512}, {3072, 2048}, {12288, 8192}, {1536, 1024},
         {1152, 768}, {1440, 960}, 1.5f},
        // 500.5 and 499.5 both go to the even 500.
        {"odd lbm halves", Make(1001, 999, 2, 1, 1, 1.0f), {500, 500}, {1001, 999}, {1001, 999}, {2002, 1998},
         {1502, 1498}, {1440, 1437}, 1001.0f / 999.0f},
        {"wide preview", Make(2000, 1000, 4, 2, 3, 2.0f), {500, 250}, {4000, 2000}, {12000, 6000}, {4000, 2000},
         {3000, 1500}, {1440, 720}, 2.0f},
        {"tall preview", Make(300, 600, 3, 3, 2, 1.0f), {100, 200}, {900, 1800}, {1800, 3600}, {600, 1200},
         {450, 900}, {720, 1440}, 0.5f},
        // 64 / 3 = 21.33 and 65 * 1.5 = 97.5 (halves to even: 98), 64 * 1.5 = 96.
        {"smallest", Make(64, 65, 3, 1, 1, 1.0f), {21, 22}, {64, 65}, {64, 65}, {128, 130}, {96, 98}, {1418, 1440},
         64.0f / 65.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dims.GetPaintMapDim(), c.dims.TargetPaintMapDim);
        EXPECT_EQ(c.dims.GetLBMDim(), c.lbm);
        EXPECT_EQ(c.dims.GetDryMaskDim(), c.dry);
        EXPECT_EQ(c.dims.GetDryMaskSRDim(), c.drySR);
        EXPECT_EQ(c.dims.GetDoublePaintDim(), c.dbl);
        // Halves round to even here too: 1001 x 1.5 = 1501.5 gives 1502, while 999 x 1.5 = 1498.5
        // gives 1498.
        EXPECT_EQ(c.dims.GetScaledPaintDim(1.5f), c.scaled15);
        // The longer side becomes 1440 and the other follows the aspect ratio, rounded: 1440 x 999
        // / 1001 = 1437.1 gives 1437.
        EXPECT_EQ(c.dims.GetPreviewDim(), c.preview);
        EXPECT_FLOAT_EQ(c.dims.GetAspectRatio(), c.aspect);
    }
}

TEST(PaintSimDimensons, DefaultAndRecoveryValues) {
    const auto d = TPaintSimDimensons::Defaults();
    EXPECT_EQ(d.TargetPaintMapDim, (TDim2D{256, 256}));
    EXPECT_EQ(d.LBMRatio, 1);
    EXPECT_EQ(d.DryMaskRatio, 4);
    EXPECT_EQ(d.DryMaskSRRatio, 1);
    EXPECT_EQ(d.OutputScale, 4.0f);
    const auto r = TPaintSimDimensons::RecoveryDims();
    EXPECT_EQ(r.TargetPaintMapDim, (TDim2D{768, 512}));
    EXPECT_EQ(r.LBMRatio, 1);
    EXPECT_EQ(r.DryMaskRatio, 4);
    EXPECT_EQ(r.DryMaskSRRatio, 4);
    EXPECT_EQ(r.OutputScale, 4.0f);
}

TEST(PaintSimDimensons, MaxOutputScaleAndUnits) {
    EXPECT_EQ(Make(1000, 800, 1, 4, 1, 4).GetMaxOutputScaleFactor(4096), 4);
    // The longer side decides, whichever it is: 4096 / 3000 = 1.37 gives 1.
    EXPECT_EQ(Make(3000, 800, 1, 4, 1, 4).GetMaxOutputScaleFactor(4096), 1);
    EXPECT_EQ(Make(800, 3000, 1, 4, 1, 4).GetMaxOutputScaleFactor(4096), 1);
    // 5000 / 2000 = 2.5 goes to the even 2.
    EXPECT_EQ(Make(2000, 100, 1, 4, 1, 4).GetMaxOutputScaleFactor(5000), 2);
    EXPECT_EQ(TPaintSimDimensons::PixelsToUnits(1000), 15);
    EXPECT_EQ(TPaintSimDimensons::PixelsToUnits(63), 0);
    // Conversion truncates toward zero; rounding down would give -2 here.
    EXPECT_EQ(TPaintSimDimensons::PixelsToUnits(-100), -1);
}

TEST(PaintSimDimensons, AssignReportsChangesAndClampsRatios) {
    TPaintSimDimensons d = TPaintSimDimensons::Defaults();
    EXPECT_FALSE(d.Assign(TPaintSimDimensons::Defaults()));

    // Only the super-resolution ratio: a change for Assign, none for IsDifferent.
    TPaintSimDimensons sr = TPaintSimDimensons::Defaults();
    sr.DryMaskSRRatio = 2;
    EXPECT_FALSE(d.IsDifferent(sr));
    EXPECT_TRUE(d.Assign(sr));
    EXPECT_EQ(d.DryMaskSRRatio, 2);

    // Each call alters one argument against the stored 256 x 256, 1, 4, 4.0, so every compared
    // field is proven on its own.
    EXPECT_TRUE(d.IsDifferent({256, 255}, 1, 4, 4.0f));
    EXPECT_TRUE(d.IsDifferent({256, 256}, 2, 4, 4.0f));
    EXPECT_TRUE(d.IsDifferent({256, 256}, 1, 3, 4.0f));
    EXPECT_TRUE(d.IsDifferent({256, 256}, 1, 4, 3.5f));
    EXPECT_FALSE(d.IsDifferent({256, 256}, 1, 4, 4.0f));

    // The lattice ratio is capped at 4, the two mask ratios are raised to 1, and the scale is held
    // to 1 through 4.
    EXPECT_TRUE(d.Assign(256, 256, 6, 0, -3, 0.5f));
    EXPECT_EQ(d.LBMRatio, 4);
    EXPECT_EQ(d.DryMaskRatio, 1);
    EXPECT_EQ(d.DryMaskSRRatio, 1);
    EXPECT_EQ(d.OutputScale, 1.0f);
    // Clamped values equal to the stored ones are no change.
    EXPECT_FALSE(d.Assign(256, 256, 9, -1, 0, 0.1f));
    EXPECT_TRUE(d.Assign(256, 256, 4, 1, 1, 9.0f));
    EXPECT_EQ(d.OutputScale, 4.0f);
}

TEST(PaintSimDimensons, InvalidSizesAreRefusedAndKeepTheRecord) {
    const int32_t limit = 4096; // a GPU whose textures end at 4096 texels
    const TPaintSimDimensons before = TPaintSimDimensons::Defaults();
    struct Bad {
        int w, h, dry;
        float scale;
    } bad[] = {
        {63, 256, 4, 4.0f},     // below the smallest side
        {256, 0, 4, 4.0f},      //
        {-256, 256, 4, 4.0f},   //
        {4097, 256, 1, 4.0f},   // above the texture limit
        {2048, 256, 4, 4.0f},   // dry mask 8192 wide
        {2049, 64, 1, 1.0f},    // flow mask 4098 wide
        {256, 256, 4, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << b.w << " x " << b.h << " dry " << b.dry);
        TPaintSimDimensons d = before;
        // Sizes and scale must be checked before any field is written, or the record would be left
        // half changed after the throw. NaN is refused, not clamped.
        EXPECT_THROW(d.Assign(b.w, b.h, 1, b.dry, 1, b.scale, limit), EInvalidDimensions);
        EXPECT_EQ(d, before);
    }
    TPaintSimDimensons d = before;
    // The doubled flow mask is also 4096 high, so both checks must accept equality.
    EXPECT_TRUE(d.Assign(1024, 2048, 1, 2, 1, 4.0f, limit)); // dry mask 4096 high: at the limit
    EXPECT_TRUE(d.Assign(64, 64, 1, 4, 1, 4.0f, limit));
    // A limit below the smallest paper is refused and the GPU's stays.
    const int32_t gpu = TPaintSimDimensons::MaxTextureSize();
    EXPECT_THROW(TPaintSimDimensons::SetMaxTextureSize(10), EInvalidDimensions);
    EXPECT_EQ(TPaintSimDimensons::MaxTextureSize(), gpu);
}
