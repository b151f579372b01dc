// A new user's first stroke in the main window under Xvfb: the factory paper's data in place, a
// 240-pixel mouse drag across the middle of the paper with the factory brush; the band stays about as
// wide as it was at release while it dries (screenshots build/artifacts/first-stroke-0.png at release
// and first-stroke-45.png after 45 s of frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FactoryPaper.h"
#include "MainWindowFixture.h"

namespace lw {
namespace {

class FirstStroke : public TMainWindowFixture {
protected:
    // Mean width in paint texels of the band of paint (wet, or settled by the automatic settler) over
    // columns x0 .. x1.
    double BandWidth(int x0, int x1) {
        const TLayerTexels l = ReadLayer();
        const std::vector<glm::vec4>& paint = l.Maps[0];
        const std::vector<glm::vec4>& settled = l.Maps[2];
        const int r = std::max(1, static_cast<int>(std::lround(std::sqrt(double(settled.size()) / paint.size()))));
        double n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < l.Height; ++y) {
                const float wet = paint[size_t(y) * size_t(l.Width) + size_t(x)].a;
                const float dry = settled[size_t(y * r) * size_t(l.Width * r) + size_t(x * r)].a;
                n += std::max(wet, dry) > 0.005f ? 1 : 0;
            }
        return n / double(x1 - x0);
    }
};

TEST_F(FirstStroke, ADragOnDryPaperDriesAboutAsWideAsItWasPainted) {
    GL->MakeCurrent();
    TGLTexture* pm = Paper->LayerManager->ActiveLayer()->PaintMap();
    test::FillFactoryPaper(Sim->Tex("MLInput", "PaperHeightField"), Sim->Tex("MLInput", "DisorderMap"),
                           test::kFactoryPapers[0], pm->Width(), pm->Height());
    for (int i = 0; i < 5; ++i)
        Frame();
    const int w = Canvas->width(), h = Canvas->height();
    const QPoint from(w / 2 - 120, h / 2), to(w / 2 + 120, h / 2);
    Drag(from, to, 40);
    Shot("first-stroke-0.png");
    // The drag's middle third, in paint-map columns (the paper fills the canvas's width or height).
    const TLayerTexels l = ReadLayer();
    std::vector<int> cols(size_t(l.Width), 0);
    for (int y = 0; y < l.Height; ++y)
        for (int x = 0; x < l.Width; ++x)
            cols[size_t(x)] += l.Maps[0][size_t(y) * size_t(l.Width) + size_t(x)].a > 0.02f;
    int first = -1, last = -1;
    for (int x = 0; x < l.Width; ++x)
        if (cols[size_t(x)] > 0) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GE(first, 0) << "the drag painted";
    const int x0 = first + (last - first) / 3, x1 = last - (last - first) / 3;
    const double atRelease = BandWidth(x0, x1);
    for (int i = 0; i < 45 * 60; ++i)
        Frame();
    Shot("first-stroke-45.png");
    const double after = BandWidth(x0, x1);
    std::printf("band %d..%d of %d texels: %.1f texels wide at release, %.1f after 45 s\n", first, last, l.Width,
                atRelease, after);
    EXPECT_LE(after, 1.4 * atRelease);
}

} // namespace
} // namespace lw
