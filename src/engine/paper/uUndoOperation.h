#pragma once
// The description of one undoable operation of the painting: its kind, the part of the dry-mask
// textures it keeps, and its parameters. Plain values, no GL: the brush, the settler, the lifter,
// the importer and the main window build these and hand them to the undo manager (uUndoManager.h).
#include <cstdint>
#include <string_view>

#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

// The quarter of the paper being worked on in quarter mode.
enum TQuarter { qtUndefined, qtTopRight, qtBottomRight, qtTopLeft, qtBottomLeft };

// The kinds of undoable operation (the values are stable: 0 to 37).
enum TUndoAction {
    uaActiveLayer,
    uaAllLayers,
    uaLayerSwap,
    uaLayerCycle,
    uaLayerCycleRev,
    uaLayerMove,
    uaLayerMoveRev,
    uaClearActive,
    uaClearAll,
    uaFlipH,
    uaFlipV,
    uaCropExpand,
    uaSnapDown,
    uaSnapDownRev,
    uaUnderlayOnly,
    uaUnderlayClear,
    uaOverlayOnly,
    uaOverlayClear,
    uaAllLayersSanRef,
    uaSettledPaintOnly,
    uaActiveLayerSanSP,
    uaSettle,
    uaSettleRev,
    uaDryStrokeAndSettle,
    uaLiftGlobal,
    uaLiftGlobalRev,
    uaLift,
    uaLiftRev,
    uaMergeLayer,
    uaLayerAdd,
    uaLayerAddRev,
    uaLayerDelete,
    uaLayerDeleteRev,
    uaLayerDuplicate,
    uaLayerDuplicateRev,
    uaToRGBAMode,
    uaToRGBAModeRev,
    uaSelectActiveLayer,
};
inline constexpr int UndoActionCount = uaSelectActiveLayer + 1;

// The identifier of an action as written in console lines ("uaActiveLayer").
std::string_view UndoActionName(TUndoAction a);

struct TUndoOperation {
    TUndoAction ActionType = uaActiveLayer;
    // The area of the dry-mask textures to keep; kWholeTextureRect (-1, 0, 0, 0) is all of them.
    TMyRect DryMaskRect = kWholeTextureRect;
    TMargin4i Delta;      // crop/expand margins (uaCropExpand)
    int32_t Param = 0;    // layer index, snap-down mode (1: all layers)
    int32_t Param2 = 0;   // second layer index
    float FloatParam = 0; // degree of a settle or lift
    bool WholeDryMask = false;
    TQuarter Quarter = qtUndefined;
};

// Fills the five fields of op and leaves Delta, Param2 and FloatParam as they were.
void MakeUndoOperation(TUndoOperation& op, TUndoAction ActionType, const TMyRect& DryMaskRect,
                       bool WholeDryMask, TQuarter Quarter, int32_t Param);
inline TUndoOperation MakeUndoOperation(TUndoAction ActionType, const TMyRect& DryMaskRect, bool WholeDryMask,
                                        TQuarter Quarter, int32_t Param) {
    TUndoOperation op;
    MakeUndoOperation(op, ActionType, DryMaskRect, WholeDryMask, Quarter, Param);
    return op;
}

// The operation restores the active layer's shared textures (its dry-mask rectangle is fitted
// before the save).
bool RequireActiveLayerRestore(TUndoAction a);
// A slot of the action keeps copies of layers (the active one, inactive ones, or both).
bool UsesLayerBuffers(TUndoAction a);
// The operation that walks the history the other way: Rev partners exchanged, the two layer
// indices of uaSelectActiveLayer exchanged, every other operation unchanged.
TUndoOperation ReverseUndoOperation(const TUndoOperation& op);

// The smallest side a kept dry-mask rectangle has.
inline constexpr int32_t MinUndoRectSide = 76;
// Fits a dry-mask rectangle to a texture of texDim: the whole-texture marker becomes the whole
// texture; any other rectangle keeps its top-left corner, grows to at least 76 x 76 and is then
// clipped to the texture (so it never reaches outside it).
TMyRect FitUndoRect(const TMyRect& r, TDim2D texDim);

} // namespace lw
