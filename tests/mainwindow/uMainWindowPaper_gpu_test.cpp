// The paper-size change through the main window on the started module: while the textures change
// the viewer keeps its picture and the simulation is paused; afterwards an artwork of another size
// shows fitted (from any zoom), the brush head has its scale for the new paper, the grid is laid out
// for it and the simulation runs again; the paper's grain covers the new paper as it does when the
// program starts with that size.
#include <gtest/gtest.h>

#include "SimModuleTest.h"
#include "LoadingGradients.h"
#include "uBrushHead.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uPaper.h"
#include "uCacheManager.h"
#include "uViewCache.h"

namespace lw {
namespace {

class MainWindowPaperTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
};

TEST_F(MainWindowPaperTest, AnotherPaperSizeOpensFittedWithTheBrushScaledForIt) {
    NewModule();
    win = std::make_unique<TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return TDim2D{400, 300}; };
    win->FormCreate();
    test::BindLoadingGradients(); // the colour panel binds its own before the module starts
    ASSERT_TRUE(win->InitModule());
    win->InitFirst();
    win->Init();
    win->FormShow();
    TViewControl& v = win->View;
    v.SetSceneScale(v.SceneScale() * 3);
    ASSERT_EQ(v.InZoomToAll, -1);

    bool frozenDuring = false, pausedDuring = false;
    auto fit = sim->Host.SetGLPaperDimension;
    sim->Host.SetGLPaperDimension = [&](TDim2D d) {
        frozenDuring = win->Viewer.Frozen();
        pausedDuring = win->SimulationPausedByUser();
        fit(d);
    };
    ASSERT_TRUE(sim->SetPaintSimDimensons(512, 256, 1, 2, 1, 1.0f));
    EXPECT_TRUE(frozenDuring);
    EXPECT_TRUE(pausedDuring);
    EXPECT_FALSE(win->Viewer.Frozen());
    EXPECT_FALSE(win->SimulationPausedByUser());

    EXPECT_EQ(v.InZoomToAll, 0);
    EXPECT_FLOAT_EQ(v.SceneScale(), v.FFitSceneScale);
    EXPECT_FLOAT_EQ(win->Scene.GLPaper->Width, 20.0f);
    EXPECT_FLOAT_EQ(win->Scene.GLPaper->Height, 10.0f);
    EXPECT_EQ(v.PaperGrid.GLPaperGridUnit.CellsX(), 8);
    EXPECT_EQ(v.PaperGrid.GLPaperGridUnit.CellsY(), 4);
    // 512 / 256: the brush covers as many texels of the new paper, so half as much of it in GL.
    EXPECT_NEAR(BrushHead->AbsoluteLength() / BrushHead->AbsoluteLengthInGLSpace(), 2.0f, 1e-5f);

    // The same size again keeps the user's zoom.
    v.SetSceneScale(v.SceneScale() * 2);
    ASSERT_TRUE(sim->SetPaintSimDimensons(512, 256, 1, 2, 1, 1.0f));
    EXPECT_EQ(v.InZoomToAll, -1);
}

// A window over a new module on a 400 x 300 canvas with a striped paper grain; the paper gets
// 512 x 384 before the window shows (as a stored size at start) or afterwards (a size change).
TPixels32 PaperAfterSizeChange(std::unique_ptr<TMainWindow>& win,
                               const std::unique_ptr<TModPaintSim>& sim, bool atStart) {
    win = std::make_unique<TMainWindow>(*sim);
    win->Host.ViewerSize = [] { return TDim2D{400, 300}; };
    win->FormCreate();
    test::BindLoadingGradients();
    EXPECT_TRUE(win->InitModule());
    win->InitFirst();
    auto resize = [&] { EXPECT_TRUE(sim->SetPaintSimDimensons(512, 384, 1, 2, 1, 1.0f)); };
    if (atStart) resize();
    win->Init();
    win->FormShow();
    TPixels32 grain;
    grain.SetSize(512, 512, 0xFF000000u);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if ((x / 4 + y / 4) % 2) grain.Pixels[size_t(y) * 512 + x] = 0xFFFFFFFFu;
    sim->Tex("MLInput", "PaperHeightField").SetPicture(grain);
    sim->PrepPaperTextureMap();
    if (!atStart) resize();
    win->RenderViewer();
    return win->Viewer.Snapshot();
}

TEST_F(MainWindowPaperTest, PaperGrainCoversTheWholePaperAfterASizeChangeAsAtStart) {
    NewModule();
    const TPixels32 changed = PaperAfterSizeChange(win, sim, false);
    // The screen cache took the paper's new aspect.
    ASSERT_TRUE(ScreenCaching);
    EXPECT_EQ(ScreenCaching->Width() * 3, ScreenCaching->Height() * 4);
    win.reset();
    sim.reset();
    NewModule();
    const TPixels32 atStart = PaperAfterSizeChange(win, sim, true);
    ASSERT_EQ(changed.Width, atStart.Width);
    ASSERT_EQ(changed.Height, atStart.Height);
    // Grain in every band of rows across the paper, and the same picture as at start.
    auto rowSpread = [](const TPixels32& p, int y) {
        int lo = 255, hi = 0;
        for (int x = p.Width / 4; x < 3 * p.Width / 4; ++x) {
            const int g = (p.Pixels[size_t(y) * p.Width + x] >> 8) & 0xFF;
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
        return hi - lo;
    };
    for (int y = 20; y < changed.Height - 20; y += 20) {
        EXPECT_GT(rowSpread(changed, y), 20) << "no grain in row " << y << " after the change";
        EXPECT_GT(rowSpread(atStart, y), 20) << "no grain in row " << y << " at start";
    }
    int differing = 0;
    for (size_t i = 0; i < changed.Pixels.size(); ++i)
        differing += changed.Pixels[i] != atStart.Pixels[i];
    EXPECT_LT(differing, static_cast<int>(changed.Pixels.size() / 100)) << "pixels unlike the start-up picture";
}

} // namespace
} // namespace lw
