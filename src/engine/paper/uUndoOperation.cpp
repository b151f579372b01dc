/*
 * Looks up the fixed table of undo actions by enumeration value, and fills, reverses and fits the
 * plain records that describe an operation. Nothing here keeps state: the reversal takes its
 * partner and its parameter swap from the same trait row that the lookup returns.
 */
#include "uUndoOperation.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace lw {

const TUndoActionTraits& UndoActionTraits(TUndoAction a) {
    const int i = static_cast<int>(a);
    if (i < 0 || i >= UndoActionCount) throw std::out_of_range("Not an undo action: " + std::to_string(i));
    return detail::UndoActionTraitRows[i];
}

std::string_view UndoActionName(TUndoAction a) {
    const int i = static_cast<int>(a);
    return i >= 0 && i < UndoActionCount ? detail::UndoActionTraitRows[i].Name : std::string_view("ua?");
}

void MakeUndoOperation(TUndoOperation& op, TUndoAction ActionType, const TMyRect& DryMaskRect,
                       bool WholeDryMask, TQuarter Quarter, int32_t Param) {
    op.ActionType = ActionType;
    op.DryMaskRect = DryMaskRect;
    op.WholeDryMask = WholeDryMask;
    op.Quarter = Quarter;
    op.Param = Param;
}

TUndoOperation ReverseUndoOperation(const TUndoOperation& op) {
    const TUndoActionTraits& t = UndoActionTraits(op.ActionType);
    TUndoOperation r = op;
    r.ActionType = t.Opposite;
    // With Param 0 and Param2 3, a reversed uaSelectActiveLayer carries 3 and 0.
    if (t.ReverseSwapsParams) std::swap(r.Param, r.Param2);
    return r;
}

TMyRect FitUndoRect(const TMyRect& r, TDim2D texDim) {
    const TMyRect whole{0, 0, texDim.Width, texDim.Height};
    if (IsWholeTextureRect(r)) return whole;
    TMyRect f = r;
    // Growth comes before clipping, so the result can be under the minimum: Left 90, Right 95
    // grows to 166 and is cut to 100 on a texture 100 wide.
    f.Right = std::max(f.Right, f.Left + MinUndoRectSide);
    f.Bottom = std::max(f.Bottom, f.Top + MinUndoRectSide);
    f.Left = std::clamp(f.Left, 0, texDim.Width);
    f.Top = std::clamp(f.Top, 0, texDim.Height);
    f.Right = std::clamp(f.Right, f.Left, texDim.Width);
    f.Bottom = std::clamp(f.Bottom, f.Top, texDim.Height);
    return f;
}

} // namespace lw
