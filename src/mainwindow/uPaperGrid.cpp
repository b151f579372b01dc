// The grids over the paper.
#include "uPaperGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uGLLines.h"
#include "uGLScene.h"

namespace lw {

namespace {
constexpr float kGridHeight = 0.002f; // just above the paper
constexpr int kMaxCells = 4096;       // a bound on lines for absurd steps
int Cells(float step) {
    // Written as a negation so that NaN is caught along with zero and negative steps. One cell
    // leaves just the two border lines in that direction.
    if (!(step > 0.0f) || !std::isfinite(step)) return 1;
    return std::clamp(static_cast<int>(std::lround(2.0f / step)), 1, kMaxCells);
}
} // namespace

int TPaperGridLines::CellsX() const {
    return Cells(XStep);
}
int TPaperGridLines::CellsY() const {
    return Cells(YStep);
}

// Each pair of nodes is one line's two end points. Positions come from i / cx rather than from
// adding up the step, so the last line lands exactly on the paper's edge. A step that does not
// divide 2 evenly is stretched: 0.128 gives 15.625, rounded to 16 equal cells and 17 lines.
void TPaperGridLines::Changed() {
    if (!Lines) return;
    std::vector<glm::vec3>& n = Lines->Nodes;
    n.clear();
    const int cx = CellsX(), cy = CellsY();
    // The grid's x runs along the paper's x, its y along the paper's z (top of the paper at -z).
    for (int i = 0; i <= cx; ++i) {
        const float x = (-1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(cx)) * Scale.x;
        n.emplace_back(x, 0.0f, -Scale.y);
        n.emplace_back(x, 0.0f, Scale.y);
    }
    for (int j = 0; j <= cy; ++j) {
        const float z = (-1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(cy)) * Scale.y;
        n.emplace_back(-Scale.x, 0.0f, z);
        n.emplace_back(Scale.x, 0.0f, z);
    }
}

TPaperGrid::TPaperGrid(TGLBaseSceneObject& root) {
    DCGridOnMainPaper = &root.AddChild<TGLDummyCube>("DCGridOnMainPaper");
    DCGridOnMainPaper->Position = {0.0f, kGridHeight, 0.0f};
    // Shown only while the user's "Paper Grid" toggle is down (up at start).
    DCGridOnMainPaper->Visible = false;
    GLPaperGridUnit.Lines = &DCGridOnMainPaper->AddChild<TGLLines>("GLPaperGridUnit");
    GLPaperGridUnitFine.Lines = &DCGridOnMainPaper->AddChild<TGLLines>("GLPaperGridUnitFine");
    for (TPaperGridLines* g : {&GLPaperGridUnit, &GLPaperGridUnitFine}) {
        g->Lines->LineWidth = 1.0f;
        // Alpha starts at 0, so the lines stay clear until SetLineAlpha gives them a value.
        g->Lines->LineColor = {0.25f, 0.25f, 0.3f, 0.0f};
        g->Lines->Visible = false;
    }
}

void TPaperGrid::SetGridSteps(TPaperGridLines& g, float cellsX, float cellsY, float value) {
    g.XStep = 2.0f / cellsX;
    g.YStep = 2.0f / cellsY;
    g.Scale.x = value;
    g.Changed();
}

void TPaperGrid::SetPaperGridUnits(TDim2D dim, float w, float h) {
    if (dim.Width <= 0 || dim.Height <= 0) return;
    // One unit cell is 64 pixels: 1024 x 768 gives 16 x 12 cells, a step of 0.125 in x, and 64 x
    // 48 cells in the fine grid.
    const float cx = static_cast<float>(dim.Width) / 64.0f, cy = static_cast<float>(dim.Height) / 64.0f;
    const float aspect = static_cast<float>(dim.Width) / static_cast<float>(dim.Height);
    SetGridSteps(GLPaperGridUnit, cx, cy, aspect);
    SetGridSteps(GLPaperGridUnitFine, 4 * cx, 4 * cy, aspect);
    for (TPaperGridLines* g : {&GLPaperGridUnit, &GLPaperGridUnitFine}) {
        // Replaces the aspect scale set just above with the plane's half extents, so the nodes
        // have to be rebuilt to span the w x h plane.
        g->Scale = {w / 2, h / 2};
        g->Changed();
    }
}

void TPaperGrid::SetLineAlpha(float alpha, bool visible) {
    for (TPaperGridLines* g : {&GLPaperGridUnit, &GLPaperGridUnitFine}) {
        g->Lines->LineColor.a = alpha;
        // Touches the lines only, not their group, so the user's toggle keeps its own state and
        // both must be on for a grid to show.
        g->Lines->Visible = visible;
    }
}

} // namespace lw
