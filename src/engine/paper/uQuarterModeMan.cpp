/*
 * Keeps the quarter-mode state and turns it into transform vectors for the quarter pass, guide
 * lines in the scene and a prompt for square paper. Changing the mode or switching it on ends in
 * ApplyQuarterMode, which reaches the paper and main window through callbacks and does nothing
 * while the mode is off. The lines are made when the mode and the gridlines are both on and freed
 * otherwise. Init must supply their parent first, and Finalize must run while that parent exists,
 * since the destructor frees nothing.
 */
#include "uQuarterModeMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uGLLines.h"
#include "uPaperDimensions.h"
#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

namespace {

const TVector4f I(1, 0, 1, 0);    // identity
const TVector4f X(-1, 1, 1, 0);   // mirrored left-right
const TVector4f Y(1, 0, -1, 1);   // mirrored top-bottom
const TVector4f XY(-1, 1, -1, 1); // mirrored both ways
// Maps v to 1.5 - v, turning the upper half over in itself: 0.5 goes to 1 and 1 to 0.5. The next
// constant does the same to u in the right half.
const TVector4f E(1, 0, -1, 1.5f);
const TVector4f F(-1, 1.5f, 1, 0);
const TVector4f Z(0, 0, 0, 0);

} // namespace

// The line objects belong to their parent in the scene; Finalize frees them while it exists.
TQuarterModeMan::~TQuarterModeMan() = default;

void TQuarterModeMan::Init(TGLBaseSceneObject* aDCQuarterLines) {
    FDCQuarterLines = aDCQuarterLines;
    AutoSetSquarePaper = true;
}

void TQuarterModeMan::Finalize() {
    FreeLines();
    FDCQuarterLines = nullptr;
}

// The mode is stored before it is applied, so the prompt names the new one, and it stays set when
// the user declines. While the manager is off no prompt appears, but the change is still
// announced.
void TQuarterModeMan::SetQuarterMode(TQuarterMode m) {
    if (m == FQuarterMode) return;
    FQuarterMode = m;
    ApplyQuarterMode(RawUnit && RawUnit());
    if (OnQuarterModeChange) OnQuarterModeChange(this);
}

// Runs in full even for an unchanged state, because SetShowGridlines relies on it to make or free
// the lines; the notification goes out only on a real change, after the rest is done.
void TQuarterModeMan::SetEnabled(bool v) {
    const bool changed = v != FEnabled;
    FEnabled = v;
    if (!v) {
        FCurrentQuarter = qtUndefined;
        FreeLines();
    } else if (FShowGridlines) {
        MakeLines();
    } else {
        FreeLines();
    }
    if (FGLLinesAxis) FGLLinesAxis->Visible = v;
    if (FGLLinesActiveQuarter) FGLLinesActiveQuarter->Visible = v;
    if (FDCQuarterLines) FDCQuarterLines->Visible = v && FShowGridlines;
    // Switching on a mode that needs square paper asks for it, as choosing the mode does.
    if (v) ApplyQuarterMode(RawUnit && RawUnit());
    if (changed && OnQuarterModeChange) OnQuarterModeChange(this);
}

void TQuarterModeMan::SetShowGridlines(bool v) {
    FShowGridlines = v;
    // Re-applying the present state must not ask for square paper again.
    const bool was = AutoSetSquarePaper;
    AutoSetSquarePaper = false;
    try {
        SetEnabled(FEnabled);
    } catch (...) {
        // Without this a raised error would leave the square-paper prompt switched off.
        AutoSetSquarePaper = was;
        throw;
    }
    AutoSetSquarePaper = was;
}

void TQuarterModeMan::SetCurrentQuarter(TQuarter q) {
    FCurrentQuarter = q;
    PlaceMarker();
}

// The marker's nodes are laid out for the bottom-left quarter (x below 0, z above 0), and negative
// scales mirror it into the others. An undefined quarter gets the bottom-left placement.
void TQuarterModeMan::PlaceMarker() {
    if (!FGLLinesActiveQuarter) return;
    float sx = 1.0f, sz = 1.0f;
    switch (FCurrentQuarter) {
    case qtTopRight:
        sx = -1.0f, sz = -1.0f;
        break;
    case qtBottomRight:
        sx = -1.0f, sz = 1.0f;
        break;
    case qtTopLeft:
        sx = 1.0f, sz = -1.0f;
        break;
    default:
        break;
    }
    FGLLinesActiveQuarter->Scale.x = sx;
    FGLLinesActiveQuarter->Scale.z = sz;
}

// The painted quarter gets the identity, its side neighbour the left-right mirror, the one above
// or below the top-bottom mirror and the opposite one both. With top-right painted, the point
// (0.25, 0.75) in the top-left maps through X to (0.75, 0.75).
TQuarterParam TQuarterModeMan::GetParam(TQuarter aBrushQuarter) const {
    TQuarterParam p;
    // Columns TL, TR, BL, BR by the painted quarter; the same in every mode.
    switch (aBrushQuarter) {
    case qtTopRight:
        p.TL = X, p.TR = I, p.BL = XY, p.BR = Y;
        break;
    case qtBottomRight:
        p.TL = XY, p.TR = Y, p.BL = X, p.BR = I;
        break;
    case qtTopLeft:
        p.TL = I, p.TR = X, p.BL = Y, p.BR = XY;
        break;
    case qtBottomLeft:
        p.TL = Y, p.TR = XY, p.BL = I, p.BR = X;
        break;
    default:
        return p; // all zero
    }
    // The quarters next to the painted one are turned (and in qmRotate90Flips also mirrored).
    const bool diagonalTLBR = aBrushQuarter == qtTopRight || aBrushQuarter == qtBottomLeft;
    // Marks, in TL, TR, BL, BR order, the two quarters sharing an edge with the painted one:
    // painting top-right marks top-left and bottom-right.
    const TVector4f adjacent = diagonalTLBR ? TVector4f(1, 0, 0, 1) : TVector4f(0, 1, 1, 0);
    switch (FQuarterMode) {
    case qmFlips:
        p.Transpose = Z;
        break;
    case qmRotate90:
        p.Transpose = adjacent;
        break;
    case qmRotate90Flips:
        p.Transpose = adjacent * 2.0f;
        p.LS = diagonalTLBR ? F : E;
        break;
    }
    return p;
}

std::string TQuarterModeMan::ModeName(int32_t aMode) {
    switch (aMode) {
    case qmFlips:
        return N_("Flips");
    case qmRotate90:
        return N_("Rotate 90");
    case qmRotate90Flips:
        return N_("Rotate 90 Flip");
    default:
        return N_("None");
    }
}

std::string TQuarterModeMan::GetModeName() const {
    return ModeName(FQuarterMode);
}

TMargin4i TQuarterModeMan::SquarePaperMargin(int32_t W, int32_t H) {
    const int32_t m = std::max(W, H);
    TMargin4i d;
    d.Left = (m - W) / 2;
    // Taken as the remainder, so the two sides add up exactly: W 100 and H 103 give left 1 and
    // right 2.
    d.Right = (m - W) - d.Left;
    d.Bottom = (m - H) / 2;
    d.Top = (m - H) - d.Bottom;
    return d;
}

void TQuarterModeMan::ApplyQuarterMode(bool aRawUnit) {
    if (!FEnabled) return;
    const TDim2D d = PaintMapDim ? PaintMapDim() : TDim2D{};
    if (QuaterModeRequireSquare() && d.Width != d.Height && AutoSetSquarePaper) {
        // A 768 x 512 paper is announced as 12 x 12 units, or as 768 x 768 when raw. The number
        // serves the message alone; MakeSquarePaper gets no size.
        int32_t s = std::max(d.Width, d.Height);
        if (!aRawUnit) s = TPaintSimDimensons::PixelsToUnits(s);
        char text[256];
        std::snprintf(text, sizeof text,
                      _("The Quarter Mode %s requires square paper. Do you want to make paper %d x %d?"),
                      _(GetModeName().c_str()), s, s);
        if (ShowMessageBox(TMsgKind::mkConfirmation, _("Quarter Mode"), text, {mrYes, mrCancel}) == mrYes &&
            MakeSquarePaper)
            MakeSquarePaper();
    }
    if (ResetIdle) ResetIdle();
}

void TQuarterModeMan::MakeLines() {
    if (!FDCQuarterLines) return;
    // At least 1 after rounding. The scale is read only when lines are made, so a later
    // SetDPIScale shows when they are next built.
    const float width = std::max(1.0f, std::nearbyint(1.0f * FDPIScale));
    if (!FGLLinesAxis) {
        TGLLines& l = FDCQuarterLines->AddChild<TGLLines>("QuarterAxis");
        l.Visible = false;
        l.LineWidth = width;
        l.LineColor = TVector4f(0.0f, 0.0f, 0.0f, 0.4f);
        l.StipplePattern = 255;
        l.Nodes = {{-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 10.0f}};
        FGLLinesAxis = &l;
    }
    if (!FGLLinesActiveQuarter) {
        TGLLines& l = FDCQuarterLines->AddChild<TGLLines>("QuarterActive");
        l.Visible = false;
        l.LineWidth = width;
        l.LineColor = TVector4f(1.0f, 0.0f, 0.0f, 0.4f);
        l.Nodes = {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        FGLLinesActiveQuarter = &l;
        // SetCurrentQuarter may have run while no marker existed, so a new one must be placed now.
        PlaceMarker();
    }
}

void TQuarterModeMan::FreeLines() {
    for (TGLLines** l : {&FGLLinesAxis, &FGLLinesActiveQuarter}) {
        if (*l && (*l)->Parent()) (*l)->Parent()->RemoveChild(*l); // the returned owner frees it
        *l = nullptr;
    }
}

} // namespace lw
