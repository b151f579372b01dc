// The paper-size change through the main window on the started module: while the textures change
// the viewer keeps its picture and the simulation is paused; afterwards an artwork of another size
// shows fitted (from any zoom), the brush head has its scale for the new paper, the grid is laid out
// for it and the simulation runs again.
#include <gtest/gtest.h>

#include "SimModuleTest.h"
#include "LoadingGradients.h"
#include "uBrushHead.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uPaper.h"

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

} // namespace
} // namespace lw
