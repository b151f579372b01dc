#include "uUndoOperation.h"

#include <algorithm>

namespace lw {

std::string_view UndoActionName(TUndoAction a) {
    static constexpr std::string_view Names[UndoActionCount] = {
        "uaActiveLayer",
        "uaAllLayers",
        "uaLayerSwap",
        "uaLayerCycle",
        "uaLayerCycleRev",
        "uaLayerMove",
        "uaLayerMoveRev",
        "uaClearActive",
        "uaClearAll",
        "uaFlipH",
        "uaFlipV",
        "uaCropExpand",
        "uaSnapDown",
        "uaSnapDownRev",
        "uaUnderlayOnly",
        "uaUnderlayClear",
        "uaOverlayOnly",
        "uaOverlayClear",
        "uaAllLayersSanRef",
        "uaSettledPaintOnly",
        "uaActiveLayerSanSP",
        "uaSettle",
        "uaSettleRev",
        "uaDryStrokeAndSettle",
        "uaLiftGlobal",
        "uaLiftGlobalRev",
        "uaLift",
        "uaLiftRev",
        "uaMergeLayer",
        "uaLayerAdd",
        "uaLayerAddRev",
        "uaLayerDelete",
        "uaLayerDeleteRev",
        "uaLayerDuplicate",
        "uaLayerDuplicateRev",
        "uaToRGBAMode",
        "uaToRGBAModeRev",
        "uaSelectActiveLayer",
    };
    const int i = static_cast<int>(a);
    return i >= 0 && i < UndoActionCount ? Names[i] : std::string_view("ua?");
}

void MakeUndoOperation(TUndoOperation& op, TUndoAction ActionType, const TMyRect& DryMaskRect,
                       bool WholeDryMask, TQuarter Quarter, int32_t Param) {
    op.ActionType = ActionType;
    op.DryMaskRect = DryMaskRect;
    op.WholeDryMask = WholeDryMask;
    op.Quarter = Quarter;
    op.Param = Param;
}

bool RequireActiveLayerRestore(TUndoAction a) {
    switch (a) {
    case uaActiveLayer:
    case uaAllLayers:
    case uaClearActive:
    case uaClearAll:
    case uaCropExpand:
    case uaSnapDown:
    case uaAllLayersSanRef:
    case uaActiveLayerSanSP:
    case uaSettle:
    case uaSettleRev:
    case uaMergeLayer:
    case uaToRGBAMode:
        return true;
    default:
        return false;
    }
}

bool UsesLayerBuffers(TUndoAction a) {
    switch (a) {
    case uaActiveLayer:
    case uaAllLayers:
    case uaCropExpand:
    case uaSnapDown:
    case uaAllLayersSanRef:
    case uaSettledPaintOnly:
    case uaActiveLayerSanSP:
    case uaSettle:
    case uaSettleRev:
    case uaLiftGlobal:
    case uaLift:
    case uaLiftRev:
    case uaMergeLayer:
    case uaLayerDelete:
    case uaToRGBAMode:
        return true;
    default:
        return false;
    }
}

TUndoOperation ReverseUndoOperation(const TUndoOperation& op) {
    static constexpr TUndoAction Pairs[][2] = {
        {uaLayerCycle, uaLayerCycleRev},
        {uaLayerMove, uaLayerMoveRev},
        {uaSnapDown, uaSnapDownRev},
        {uaSettle, uaSettleRev},
        {uaLiftGlobal, uaLiftGlobalRev},
        {uaLift, uaLiftRev},
        {uaLayerAdd, uaLayerAddRev},
        {uaLayerDelete, uaLayerDeleteRev},
        {uaLayerDuplicate, uaLayerDuplicateRev},
        {uaToRGBAMode, uaToRGBAModeRev},
    };
    TUndoOperation r = op;
    for (const auto& p : Pairs) {
        if (op.ActionType == p[0])
            r.ActionType = p[1];
        else if (op.ActionType == p[1])
            r.ActionType = p[0];
    }
    if (op.ActionType == uaSelectActiveLayer) std::swap(r.Param, r.Param2);
    return r;
}

TMyRect FitUndoRect(const TMyRect& r, TDim2D texDim) {
    const TMyRect whole{0, 0, texDim.Width, texDim.Height};
    if (IsWholeTextureRect(r)) return whole;
    TMyRect f = r;
    f.Right = std::max(f.Right, f.Left + MinUndoRectSide);
    f.Bottom = std::max(f.Bottom, f.Top + MinUndoRectSide);
    f.Left = std::clamp(f.Left, 0, texDim.Width);
    f.Top = std::clamp(f.Top, 0, texDim.Height);
    f.Right = std::clamp(f.Right, f.Left, texDim.Width);
    f.Bottom = std::clamp(f.Bottom, f.Top, texDim.Height);
    return f;
}

} // namespace lw
