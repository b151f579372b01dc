#pragma once
// Quarter mode: the paper is divided into four quarters around its centre; what is painted in one
// quarter is reproduced into the other three by mirroring (qmFlips), by rotation in steps of 90
// degrees (qmRotate90) or by rotation with mirroring (qmRotate90Flips). The manager keeps the mode,
// whether it is on and the quarter the brush is in, hands the quarter pass its texture-coordinate
// transforms (GetParam), asks for a square paper when a rotating mode needs one and keeps two sets
// of guide lines over the paper.
//
// Texture space: "top" is the half with v >= 0.5, "right" the half with u >= 0.5.
#include <cstdint>
#include <functional>
#include <string>

#include "uSimBase.h" // TMargin4i
#include "uTypes.h"
#include "uUndoOperation.h" // TQuarter

namespace lw {

class TGLBaseSceneObject;
class TGLLines;

enum TQuarterMode : int32_t { qmFlips, qmRotate90, qmRotate90Flips };

// A transform vector (s, o, t, p) maps (u, v) to (s u + o, t v + p). Transpose holds per quarter
// (top-left, top-right, bottom-left, bottom-right) 0, 1 (reflect across the quarter's diagonal
// through the paper's centre before the transform) or 2 (that, and LS after the transform, taken in
// the coordinates of the painted quarter folded onto the top-right one).
struct TQuarterParam {
    TVector4f TL{0.0f}, TR{0.0f}, BL{0.0f}, BR{0.0f};
    TVector4f LS{0.0f};
    TVector4f Transpose{0.0f};
    friend bool operator==(const TQuarterParam&, const TQuarterParam&) = default;
};

class TQuarterModeMan {
public:
    using TNotifyEvent = std::function<void(TQuarterModeMan* Sender)>;

    TQuarterModeMan() = default;
    ~TQuarterModeMan();
    TQuarterModeMan(const TQuarterModeMan&) = delete;
    TQuarterModeMan& operator=(const TQuarterModeMan&) = delete;

    // Keeps the parent of the guide lines (made when shown) and allows the square-paper prompt.
    void Init(TGLBaseSceneObject* aDCQuarterLines);
    // Frees both line objects.
    void Finalize();

    TQuarterMode QuarterMode() const { return FQuarterMode; }
    // A new mode is stored, applied and announced; the present one changes nothing.
    void SetQuarterMode(TQuarterMode m);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool ShowGridlines() const { return FShowGridlines; }
    void SetShowGridlines(bool v);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float v) { FDPIScale = v; }
    TQuarter CurrentQuarter() const { return FCurrentQuarter; }
    void SetCurrentQuarter(TQuarter q);

    TQuarterParam GetParam(TQuarter aBrushQuarter) const;
    TQuarterParam GetParam() const { return GetParam(FCurrentQuarter); }
    std::string GetModeName() const;
    static std::string ModeName(int32_t aMode);
    TQuarter GetUndoQuarter() const { return FEnabled ? FCurrentQuarter : qtUndefined; }
    bool QuaterModeRequireSquare() const {
        return FQuarterMode == qmRotate90 || FQuarterMode == qmRotate90Flips;
    }
    // Asks for a square paper when the mode needs one (sizes in units of 64 texels unless RawUnit).
    void ApplyQuarterMode(bool RawUnit);
    void RenderLines() {}

    // The margins that make a W x H paper square: left/right split the width's growth, bottom/top
    // the height's (the odd texel goes right and top).
    static TMargin4i SquarePaperMargin(int32_t W, int32_t H);

    TNotifyEvent OnQuarterModeChange;
    bool AutoSetSquarePaper = false;

    // What the manager reads and asks of the paper and the main window.
    std::function<TDim2D()> PaintMapDim;   // the paint map's size
    std::function<bool()> RawUnit;         // false
    std::function<void()> MakeSquarePaper; // the paper made square as a user operation
    std::function<void()> ResetIdle;       // the main window: the user was active

    TGLLines* AxisLines() const { return FGLLinesAxis; }
    TGLLines* ActiveQuarterLines() const { return FGLLinesActiveQuarter; }

private:
    void MakeLines();
    void FreeLines();
    void PlaceMarker();

    TGLLines* FGLLinesAxis = nullptr; // children of FDCQuarterLines
    TGLLines* FGLLinesActiveQuarter = nullptr;
    TGLBaseSceneObject* FDCQuarterLines = nullptr;
    TQuarterMode FQuarterMode = qmFlips;
    bool FEnabled = false;
    TQuarter FCurrentQuarter = qtUndefined;
    bool FShowGridlines = false;
    float FDPIScale = 1.0f;
};

} // namespace lw
