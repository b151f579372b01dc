#pragma once
// The grids over the paper: a unit grid (one cell per 64 x 64 paint-map pixels) and a fine grid
// (16 x 16), each sampled over -1 .. 1 in x and y and scaled to the paper's half width and height,
// laid on the paper's x-z plane. Both hang under one group that shows or hides them together (the
// user's "Paper Grid" toggle; hidden at start); their lines fade in with the zoom (the view sets the
// alpha).
#include <glm/vec2.hpp>

#include "uTypes.h"

namespace lw {

class TGLBaseSceneObject;
class TGLDummyCube;
class TGLLines;

// One grid: X and Y sampling steps over -1 .. 1 and the scale that maps that square onto the paper.
struct TPaperGridLines {
    TGLLines* Lines = nullptr;
    float XStep = 2.0f, YStep = 2.0f;
    glm::vec2 Scale{1.0f};
    // Rebuilds the line nodes: x lines at -1, -1 + XStep, ... 1 and likewise in y, in paper x, z.
    void Changed();
    int CellsX() const;
    int CellsY() const;
};

class TPaperGrid {
public:
    // Adds the group and both grids under root.
    explicit TPaperGrid(TGLBaseSceneObject& root);

    TGLDummyCube* DCGridOnMainPaper = nullptr;
    TPaperGridLines GLPaperGridUnit, GLPaperGridUnitFine;

    // A grid's steps: aCellsX and aCellsY cells over -1 .. 1; its x scale := aValue.
    static void SetGridSteps(TPaperGridLines& grid, float cellsX, float cellsY, float value);
    // Both grids for a paint-map dimension over a paper plane of w x h scene units.
    void SetPaperGridUnits(TDim2D paintMapDim, float w, float h);
    // Both grids' line alpha; each is drawn only when visible.
    void SetLineAlpha(float alpha, bool visible);
};

} // namespace lw
