// The paper grids: one unit cell per 64 x 64 paint-map pixels and one fine cell per 16 x 16, the
// -1 .. 1 grid scaled onto the whole paper plane; the lines follow the zoom's fade.
#include <gtest/gtest.h>

#include <algorithm>

#include "uGLLines.h"
#include "uMainScene.h"
#include "uViewControl.h"

namespace lw {
namespace {

TEST(PaperGrid, A2048By1536PaintMapGetsUnitAndFineCellsOverTheWholePaper) {
    TMainScene scene;
    TViewControl view(scene);
    view.Host.PaintMapDim = [] { return TDim2D{2048, 1536}; };
    view.SetGLPaperDimension(2048, 1536);
    view.SetPaperGrid({2048, 1536});
    TPaperGrid& g = view.PaperGrid;
    EXPECT_EQ(g.GLPaperGridUnit.CellsX(), 32);
    EXPECT_EQ(g.GLPaperGridUnit.CellsY(), 24);
    EXPECT_EQ(g.GLPaperGridUnitFine.CellsX(), 128);
    EXPECT_EQ(g.GLPaperGridUnitFine.CellsY(), 96);
    // 33 lines across and 25 down, each a pair of nodes, spanning the paper's 13.33 x 10 units.
    const std::vector<glm::vec3>& n = g.GLPaperGridUnit.Lines->Nodes;
    ASSERT_EQ(n.size(), 2u * (33 + 25));
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const glm::vec3& p : n) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    EXPECT_NEAR(maxX - minX, scene.GLPaper->Width, 1e-4f);
    EXPECT_NEAR(maxZ - minZ, 10.0f, 1e-4f);
    EXPECT_NEAR(n[2].x - n[0].x, scene.GLPaper->Width / 32, 1e-4f) << "one cell per 64 pixels";

    // The lines take the zoom's alpha and show only above 0.1.
    view.UpdatePaperGridVisibility(3.0f);
    EXPECT_TRUE(g.GLPaperGridUnitFine.Lines->Visible);
    EXPECT_NEAR(g.GLPaperGridUnitFine.Lines->LineColor.a, 0.15f, 1e-6f);
    view.UpdatePaperGridVisibility(1.0f);
    EXPECT_FALSE(g.GLPaperGridUnit.Lines->Visible);
}

} // namespace
} // namespace lw
