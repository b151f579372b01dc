// The colour swatch: half-transparent colours over the checkerboard, no colour, the block size at a
// DPI scale, and its change events.
#include <gtest/gtest.h>

#include "../QtTestApp.h"
#include "uColorPreview.h"

namespace lw {
namespace {

TEST(ColorPreview, HalfRedShowsTheColourMixedWithWhiteAndWithSilver) {
    test::QtApp();
    TmbColorPreview p;
    p.SetDPIScale(1.0f);
    p.resize(68, 32);
    p.SetColor(clRed);
    p.SetOpacity(50);
    const QImage img = p.Render();
    // Inside the frame: row 1 holds blocks at odd columns (the fill) and even (the checker).
    EXPECT_EQ(img.pixelColor(7, 2), QColor(224, 96, 96)) << "a checker block";
    EXPECT_EQ(img.pixelColor(2, 2), QColor(255, 128, 128)) << "the fill";
    EXPECT_EQ(TmbColorPreview::Blend(clRed, clWhite, 50), RGBColor(255, 128, 128));
    // Opacity 0 and no colour show the white and silver checker.
    p.SetOpacity(0);
    const QImage none = p.Render();
    EXPECT_EQ(none.pixelColor(7, 2), QColor(192, 192, 192));
    EXPECT_EQ(none.pixelColor(2, 2), QColor(255, 255, 255));
    p.SetOpacity(100);
    p.SetColor(clNone);
    EXPECT_EQ(p.Render().pixelColor(7, 2), QColor(192, 192, 192));
}

TEST(ColorPreview, BlocksScaleWithDPIAndChangesAreCountedOnce) {
    test::QtApp();
    TmbColorPreview p;
    p.SetDPIScale(1.5f);
    EXPECT_EQ(p.ScaledBlockSize(), 9);
    p.SetBlockSize(0);
    p.SetBlockSize(-3);
    EXPECT_EQ(p.BlockSize(), 6);
    EXPECT_EQ(p.ScaledBlockSize(), 9);
    int colour = 0, opacity = 0;
    p.OnColorChange = [&](TmbColorPreview*) { ++colour; };
    p.OnOpacityChange = [&](TmbColorPreview*) { ++opacity; };
    p.SetColor(clBlue);
    p.SetColor(clBlue);
    p.SetOpacity(40);
    p.SetOpacity(40);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(opacity, 1);
}

} // namespace
} // namespace lw
