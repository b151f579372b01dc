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
    // The developer's conversion of an RGBA artwork back to RGB: both directions keep every copy, so
    // the textures and the artwork's alpha mode always come back together.
    uaToRGBMode,
    uaToRGBModeRev,
};
inline constexpr int UndoActionCount = uaToRGBModeRev + 1;

// Which parts of the active layer an active-layer copy holds (a combination of the two).
enum TActiveLayerIncludeItem : unsigned { icWet = 1u, icDry = 2u };
using TActiveLayerInclude = unsigned;

// Which inactive layers a slot copies.
enum TUndoLayerCopies : uint8_t {
    lcNone,
    lcAll,          // every layer (layers 1 to n - 1 when layer 0 is active)
    lcBelowActive,  // the layer below the active one (active index + 1)
    lcParamLayer,   // the layer Param (saved before it is deleted)
};

// What a restore runs besides writing its copies back: an event of the manager or a main-window
// operation (called with its save-undo flag off).
enum TUndoRestoreStep : uint8_t {
    rsNone,
    rsLayerSwap,         // OnDoLayerSwap(Param, Param2)
    rsLayerCycle,        // OnDoLayerCycle(false)
    rsLayerCycleRev,     // OnDoLayerCycle(true)
    rsLayerMove,         // OnDoLayerMove(Param, Param2, true)
    rsLayerMoveRev,      // OnDoLayerMove(Param, Param2, false)
    rsFlipH,             // OnDoFlipH
    rsFlipV,             // OnDoFlipV
    rsCropExpand,        // OnDoCropExpand(Delta)
    rsShiftLayersUp,     // OnShiftLayersUp, for a snap-down of one layer (Param not 1)
    rsSnapDown,          // OnDoSnapDown(Param = 1)
    rsUnderlayToggleClear,
    rsLiftPaint,         // OnDoLiftPaint(FloatParam)
    rsDeleteAddedLayer,  // UserDeleteLayer(Param) as an add's restore, then select Param
    rsAddLayer,          // UserAddLayer(Param), then a new layer-panel row
    rsReAddDeletedLayer, // UserAddLayer(Param) as a delete's restore with the layer's copies
    rsDeleteLayer,       // UserDeleteLayer(Param)
    rsDuplicateLayer,    // UserDuplicateLayer(Param), a new row and its thumbnail
    rsAlphaModeOff,      // SetArtworkAlphaMode(false)
    rsAlphaModeOn,       // SetArtworkAlphaMode(true)
    rsSelectActiveLayer, // UserSetActiveLayer(Param2, Param)
};

// What must exist for a slot of the action to restore anything.
enum TUndoNeed : uint8_t {
    unShared = 1,   // the shared set of the active layer
    unLayers = 2,   // the layers
    unUnderlay = 4,
    unOverlay = 8,
    unStepHook = 16, // the event or main-window operation of the restore step
};

// Everything the history decides by the kind of an operation, in one row per action.
struct TUndoActionTraits {
    TUndoAction Action;
    std::string_view Name;      // as written in console lines ("uaActiveLayer")
    TUndoAction Opposite;       // the operation that walks the history the other way
    bool ReverseSwapsParams;    // the opposite exchanges Param and Param2
    bool ActiveLayerRestore;    // restores the shared set (its dry-mask rectangle is fitted first)
    TActiveLayerInclude Active; // copies of the active layer (0: none)
    bool ActiveOnlyWithParam1;  // the active layer is kept (and written back) only when Param is 1
    TUndoLayerCopies Layers;
    bool Underlay;
    bool Overlay;
    TUndoRestoreStep Step;
    bool StepAfterWrites;   // the step runs after the copies are written back (else before)
    bool StepWritesCopies;  // the step itself writes the copies back at its own moment
    uint8_t Needs;          // TUndoNeed flags; 0: a slot of the action restores nothing
};

namespace detail {
inline constexpr TActiveLayerInclude kBoth = icWet | icDry;
// clang-format off
inline constexpr TUndoActionTraits UndoActionTraitRows[] = {
//  action               name                    opposite             swap   shared  active ParamOnly layers        U      O      step                   after  own    needs
    {uaActiveLayer,       "uaActiveLayer",       uaActiveLayer,       false, true,  kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaAllLayers,         "uaAllLayers",         uaAllLayers,         false, true,  kBoth, false, lcAll,         true,  true,  rsNone,                false, false, unShared | unLayers},
    {uaLayerSwap,         "uaLayerSwap",         uaLayerSwap,         false, false, 0,     false, lcNone,        false, false, rsLayerSwap,           false, false, unStepHook},
    {uaLayerCycle,        "uaLayerCycle",        uaLayerCycleRev,     false, false, 0,     false, lcNone,        false, false, rsLayerCycle,          false, false, unStepHook},
    {uaLayerCycleRev,     "uaLayerCycleRev",     uaLayerCycle,        false, false, 0,     false, lcNone,        false, false, rsLayerCycleRev,       false, false, unStepHook},
    {uaLayerMove,         "uaLayerMove",         uaLayerMoveRev,      false, false, 0,     false, lcNone,        false, false, rsLayerMove,           false, false, unStepHook},
    {uaLayerMoveRev,      "uaLayerMoveRev",      uaLayerMove,         false, false, 0,     false, lcNone,        false, false, rsLayerMoveRev,        false, false, unStepHook},
    {uaClearActive,       "uaClearActive",       uaClearActive,       false, true,  0,     false, lcNone,        false, false, rsNone,                false, false, 0},
    {uaClearAll,          "uaClearAll",          uaClearAll,          false, true,  0,     false, lcNone,        false, false, rsNone,                false, false, 0},
    {uaFlipH,             "uaFlipH",             uaFlipH,             false, false, 0,     false, lcNone,        false, false, rsFlipH,               false, false, unStepHook},
    {uaFlipV,             "uaFlipV",             uaFlipV,             false, false, 0,     false, lcNone,        false, false, rsFlipV,               false, false, unStepHook},
    {uaCropExpand,        "uaCropExpand",        uaCropExpand,        false, true,  kBoth, false, lcAll,         true,  true,  rsCropExpand,          false, false, unShared | unLayers},
    {uaSnapDown,          "uaSnapDown",          uaSnapDownRev,       false, true,  kBoth, true,  lcAll,         true,  false, rsShiftLayersUp,       false, false, unShared | unLayers},
    {uaSnapDownRev,       "uaSnapDownRev",       uaSnapDown,          false, false, 0,     false, lcNone,        false, false, rsSnapDown,            false, false, unStepHook},
    {uaUnderlayOnly,      "uaUnderlayOnly",      uaUnderlayOnly,      false, false, 0,     false, lcNone,        true,  false, rsNone,                false, false, unUnderlay},
    {uaUnderlayClear,     "uaUnderlayClear",     uaUnderlayClear,     false, false, 0,     false, lcNone,        false, false, rsUnderlayToggleClear, false, false, unStepHook},
    {uaOverlayOnly,       "uaOverlayOnly",       uaOverlayOnly,       false, false, 0,     false, lcNone,        false, true,  rsNone,                false, false, unOverlay},
    // The cleared picture comes back from its copy.
    {uaOverlayClear,      "uaOverlayClear",      uaOverlayClear,      false, false, 0,     false, lcNone,        false, true,  rsNone,                false, false, unOverlay},
    {uaAllLayersSanRef,   "uaAllLayersSanRef",   uaAllLayersSanRef,   false, true,  kBoth, false, lcAll,         true,  false, rsNone,                false, false, unShared | unLayers},
    {uaSettledPaintOnly,  "uaSettledPaintOnly",  uaSettledPaintOnly,  false, false, icDry, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaActiveLayerSanSP,  "uaActiveLayerSanSP",  uaActiveLayerSanSP,  false, true,  icWet, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaSettle,            "uaSettle",            uaSettleRev,         false, true,  kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaSettleRev,         "uaSettleRev",         uaSettle,            false, true,  kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaDryStrokeAndSettle,"uaDryStrokeAndSettle",uaDryStrokeAndSettle,false, false, 0,     false, lcNone,        false, false, rsNone,                false, false, 0},
    {uaLiftGlobal,        "uaLiftGlobal",        uaLiftGlobalRev,     false, false, kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaLiftGlobalRev,     "uaLiftGlobalRev",     uaLiftGlobal,        false, false, 0,     false, lcNone,        false, false, rsLiftPaint,           false, false, unStepHook},
    {uaLift,              "uaLift",              uaLiftRev,           false, false, kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaLiftRev,           "uaLiftRev",           uaLift,              false, false, kBoth, false, lcNone,        false, false, rsNone,                false, false, unShared},
    {uaMergeLayer,        "uaMergeLayer",        uaMergeLayer,        false, true,  kBoth, false, lcBelowActive, false, false, rsNone,                false, false, unShared | unLayers},
    {uaLayerAdd,          "uaLayerAdd",          uaLayerAddRev,       false, false, 0,     false, lcNone,        false, false, rsDeleteAddedLayer,    false, false, unStepHook},
    {uaLayerAddRev,       "uaLayerAddRev",       uaLayerAdd,          false, false, 0,     false, lcNone,        false, false, rsAddLayer,            false, false, unStepHook},
    {uaLayerDelete,       "uaLayerDelete",       uaLayerDeleteRev,    false, false, 0,     false, lcParamLayer,  false, false, rsReAddDeletedLayer,   false, true,  unLayers | unStepHook},
    {uaLayerDeleteRev,    "uaLayerDeleteRev",    uaLayerDelete,       false, false, 0,     false, lcNone,        false, false, rsDeleteLayer,         false, false, unStepHook},
    {uaLayerDuplicate,    "uaLayerDuplicate",    uaLayerDuplicateRev, false, false, 0,     false, lcNone,        false, false, rsDeleteAddedLayer,    false, false, unStepHook},
    {uaLayerDuplicateRev, "uaLayerDuplicateRev", uaLayerDuplicate,    false, false, 0,     false, lcNone,        false, false, rsDuplicateLayer,      false, false, unStepHook},
    {uaToRGBAMode,        "uaToRGBAMode",        uaToRGBAModeRev,     false, true,  kBoth, false, lcAll,         true,  false, rsAlphaModeOff,        true,  false, unShared | unLayers},
    {uaToRGBAModeRev,     "uaToRGBAModeRev",     uaToRGBAMode,        false, false, 0,     false, lcNone,        false, false, rsAlphaModeOn,         false, false, unStepHook},
    {uaSelectActiveLayer, "uaSelectActiveLayer", uaSelectActiveLayer, true,  false, 0,     false, lcNone,        false, false, rsSelectActiveLayer,   false, false, unStepHook},
    {uaToRGBMode,         "uaToRGBMode",         uaToRGBModeRev,      false, true,  kBoth, false, lcAll,         true,  false, rsAlphaModeOn,         true,  false, unShared | unLayers},
    {uaToRGBModeRev,      "uaToRGBModeRev",      uaToRGBMode,         false, true,  kBoth, false, lcAll,         true,  false, rsAlphaModeOff,        true,  false, unShared | unLayers},
};
// clang-format on
constexpr bool TraitRowsInOrder() {
    int i = 0;
    for (const TUndoActionTraits& t : UndoActionTraitRows)
        if (static_cast<int>(t.Action) != i++) return false;
    return i == UndoActionCount;
}
static_assert(TraitRowsInOrder(), "one trait row per undo action, in the order of the actions");
constexpr bool OppositesPairUp() {
    for (const TUndoActionTraits& t : UndoActionTraitRows)
        if (UndoActionTraitRows[t.Opposite].Opposite != t.Action) return false;
    return true;
}
static_assert(OppositesPairUp(), "an action is the opposite of its opposite");
} // namespace detail

// The row of an action (a value outside the enumeration raises std::out_of_range).
const TUndoActionTraits& UndoActionTraits(TUndoAction a);

// The identifier of an action as written in console lines ("uaActiveLayer"); "ua?" outside the
// enumeration.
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
inline bool RequireActiveLayerRestore(TUndoAction a) {
    return UndoActionTraits(a).ActiveLayerRestore;
}
// A slot of the action keeps copies of layers (the active one, inactive ones, or both).
inline bool UsesLayerBuffers(TUndoAction a) {
    const TUndoActionTraits& t = UndoActionTraits(a);
    return t.Active != 0 || t.Layers != lcNone;
}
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
