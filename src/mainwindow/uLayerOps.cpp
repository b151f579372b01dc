/*
 * Turns layer commands into calls on the paper's layer manager and the simulation, and gives the
 * undo history the entry points it replays them through. Add, delete, duplicate and switch save
 * their undo step first, exchange the layers with the frame loop paused and the canvas frozen, and
 * end in Changed, which brings caches, thumbnails and undo buttons up to date. Move, swap, cycle
 * and merge go to the simulation and are refused during a stroke. The active layer works in shared
 * textures and the others rest in their own stores, so the active one is stored before another
 * takes the textures.
 */
#include "uLayerOps.h"

#include <string>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPanelValues.h"
#include "uPaper.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uTranslate.h"
#include "uUndoManager.h"

namespace lw {

namespace {

void DebugLine(const std::string& text) {
    if (Console && Console->InDebugMode) Console->Display(text);
}

// A brush that does not exist yet counts as not stroking.
bool Stroking() {
    return BrushHead && BrushHead->IsStroking();
}

// The pointer is borrowed from Paper and fetched anew by each operation. It is null while there is
// no paper, so callers test it first.
TLayerManager* Layers() {
    return Paper ? Paper->LayerManager.get() : nullptr;
}

// The GPU pause and the frozen canvas while layers are exchanged, released on every way out.
struct TLayerExchange {
    TMainWindow& W;
    // The pause comes first: once the window is initialised it waits for a simulation step in
    // progress to end and stops the frame loop, so no frame runs on half exchanged layers. Pauses
    // are counted, so this one may nest inside another.
    explicit TLayerExchange(TMainWindow& w) : W(w) {
        W.PushPauseGPU();
        W.FreezeViewBuffer();
    }
    // Released in reverse order, so the buffer takes renders again before the frame loop can
    // restart.
    ~TLayerExchange() {
        W.MeltViewBuffer();
        W.PopPauseGPU();
    }
};

// The simulation rests for a while after a layer change, also when the change raised.
struct TRestAfterLayerChange {
    // Set at both ends: whatever the change does to the counter in between, it stands at 100 when
    // the scope is left.
    TRestAfterLayerChange() { SimStepper.SkipFrameCounter = TLayerOps::kLayerChangeRestFrames; }
    ~TRestAfterLayerChange() { SimStepper.SkipFrameCounter = TLayerOps::kLayerChangeRestFrames; }
};

} // namespace

// Both references are kept, so the window and the simulation must outlive this object.
TLayerOps::TLayerOps(TMainWindow& window, TModPaintSim& sim) : FWindow(window), FSim(sim) {}

// Each entry passes false for aSaveUndo: a replayed operation must not save a new step while the
// history is stepping through its own. Without an undo manager nothing is bound and FBound stays
// false, so the call can be repeated later.
void TLayerOps::BindUndoHistory() {
    if (!UndoManager) return;
    TUndoMainWindowHooks& mw = UndoManager->MainWindow;
    mw.UserAddLayer = [this](int32_t i, bool fromRestoreDelete) { UserAddLayer(false, i, fromRestoreDelete); };
    mw.UserDeleteLayer = [this](int32_t i, bool fromRestoreAdd) { UserDeleteLayer(false, i, fromRestoreAdd); };
    mw.UserDuplicateLayer = [this](int32_t i) { UserDuplicateLayer(false, i, true); };
    mw.UserSetActiveLayer = [this](int32_t from, int32_t to, bool) { UserSetActiveLayer(false, from, to); };
    FBound = true;
}

// The bound entries capture this object, so they are emptied before it goes. FBound keeps an
// object that never bound anything from clearing entries that belong to another.
TLayerOps::~TLayerOps() {
    if (!UndoManager || !FBound) return;
    TUndoMainWindowHooks& mw = UndoManager->MainWindow;
    mw.UserAddLayer = nullptr;
    mw.UserDeleteLayer = nullptr;
    mw.UserDuplicateLayer = nullptr;
    mw.UserSetActiveLayer = nullptr;
}

// A row outside 0 to Count - 1, such as -1 for no selection, falls through to the last layer.
// Without a paper, or with no layers, the result is -1, which the callers reject.
int32_t TLayerOps::ChosenLayer() const {
    TLayerManager* lm = Layers();
    if (!lm) return -1;
    if (lm->SelectActiveLayerMode()) {
        const int32_t row = Host.SelectedLayerRow ? Host.SelectedLayerRow() : lm->ActiveLayerIndex();
        if (row >= 0 && row < lm->Count()) return row;
    }
    return lm->Count() - 1;
}

// The meaning of the two numbers depends on the action: add and delete store the layer's index and
// the layer that was active before, duplicate stores the index and 0, and a switch stores the old
// and the new active index.
void TLayerOps::SaveLayerUndo(int actionType, int32_t param, int32_t param2) {
    if (!UndoManager) return;
    TUndoOperation op =
        MakeUndoOperation(static_cast<TUndoAction>(actionType), kWholeTextureRect, true, qtUndefined, param);
    op.Param2 = param2;
    UndoManager->SaveToUndo(true, op, true);
}

// The last step of the operations here. The caches are marked dirty before they are updated, since
// the layers' content or order has changed; the host entries are optional.
void TLayerOps::Changed() {
    if (CacheManager) {
        CacheManager->SetDirtyByContent(true);
        CacheManager->UpdateAllCache();
    }
    if (Host.RefreshThumbnails) Host.RefreshThumbnails();
    FWindow.UpdateUndoRedoEnabled();
    if (Host.AfterLayerChange) Host.AfterLayerChange();
}

// ---- add, delete, duplicate

void TLayerOps::UserAddLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool fromRestoreDelete) {
    TLayerManager* lm = Layers();
    if (!lm) return;
    DebugLine("UserAddLayer(Index " + std::to_string(asUndoRedoRestoringLayerIndex) + ")");
    DebugLine("Before AddLayer: FrLayers.LayerCount = " + std::to_string(lm->Count()));
    const int32_t index =
        asUndoRedoRestoringLayerIndex >= 0 ? asUndoRedoRestoringLayerIndex : ChosenLayer();
    // An index equal to Count passes, unlike in delete and duplicate: a restored bottom layer goes
    // back behind the last one. With 2 layers left, index 2 is valid.
    if (index < 0 || index > lm->Count()) return;
    const int32_t active = lm->ActiveLayerIndex();
    // Saved before the insert, so that the step records the layer that was active before it (its
    // undo makes that layer active again); it keeps no textures.
    if (aSaveUndo) SaveLayerUndo(uaLayerAdd, index, active);
    {
        TLayerExchange exchange(FWindow);
        // The active layer's paint goes into its own store first (only the active layer's store
        // takes the shared textures: another layer's would be overwritten with them).
        if (!fromRestoreDelete) lm->ConvertLayerToInActive(active);
        lm->InsertNewLayer(index);
        // A new layer takes over the shared textures, which still hold the former active layer's
        // paint; they are cleared once the new layer owns them. A restored layer leaves the
        // textures and the active layer alone.
        if (!fromRestoreDelete) {
            lm->JustSetActiveLayerIndex(index);
            lm->ConvertLayerToActive(index);
            lm->MakeSureOnlyOneActiveLayer(index, true);
            Paper->ClearContent(true, pcWetPaint | pcSettledPaint);
        } else if (index <= active) {
            // The active layer moved one down with the insert: it stays the active one.
            lm->JustSetActiveLayerIndex(active + 1);
        }
    }
    DebugLine("After AddLayer: FrLayers.LayerCount = " + std::to_string(lm->Count()));
    Changed();
}

// The order is store, save the undo step, delete, then activate: the step needs the paint of the
// doomed layer, which may still be in the shared textures when that layer is the active one.
void TLayerOps::UserDeleteLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool) {
    TLayerManager* lm = Layers();
    if (!lm || lm->Count() <= 1) return; // the painting keeps one layer
    const int32_t index =
        asUndoRedoRestoringLayerIndex >= 0 ? asUndoRedoRestoringLayerIndex : ChosenLayer();
    if (index < 0 || index >= lm->Count()) return;
    const int32_t formerActive = lm->ActiveLayerIndex();
    // Every store current (the active layer's paint into its own), so the undo step holds it.
    lm->ConvertLayerToInActive(formerActive);
    int32_t beforeDeletion = 0;
    const int32_t next = lm->GetNextActiveLayerIndex(index, beforeDeletion);
    DebugLine("UserDeleteLayer(in param Index " + std::to_string(asUndoRedoRestoringLayerIndex) +
              ") To delete: " + std::to_string(index) + " New Active : " + std::to_string(next));
    if (aSaveUndo) SaveLayerUndo(uaLayerDelete, index, formerActive);
    {
        TLayerExchange exchange(FWindow);
        DebugLine("DoDeleteLayer index " + std::to_string(index));
        lm->DeleteLayer(index);
        // next counts in the list as it is after the deletion, so it is applied only once the
        // layer is gone.
        lm->JustSetActiveLayerIndex(next);
        lm->ConvertLayerToActive(next);
        lm->MakeSureOnlyOneActiveLayer(next, false);
        if (CacheManager) CacheManager->OnActiveLayerIndexChange(next);
        SimStepper.StepOnce();
    }
    Changed();
}

// Saves one step of its own and adds the layer without saving, so a single undo takes the whole
// duplicate back.
void TLayerOps::UserDuplicateLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool) {
    TLayerManager* lm = Layers();
    if (!lm) return;
    const int32_t index =
        asUndoRedoRestoringLayerIndex >= 0 ? asUndoRedoRestoringLayerIndex : ChosenLayer();
    if (index < 0 || index >= lm->Count()) return;
    if (aSaveUndo) SaveLayerUndo(uaLayerDuplicate, index, 0);
    // The new layer is made active (also when a redo restores it), then takes the stored paint of
    // the layer it was added above.
    UserAddLayer(false, index, false);
    // The insert at index pushed the source down by one: duplicating layer 2 puts the copy at 2
    // and leaves the source at 3. UserAddLayer stored the active layer's paint first, so the
    // source's store is current even if it was the active layer.
    lm->AssignInactivetoActive(index + 1);
    // Needed again although UserAddLayer has called it: at that time the new layer was still
    // empty.
    Changed();
}

// ---- move, swap, select

void TLayerOps::UserLayerMove(int32_t SrcIndex, int32_t DstIndex) {
    if (Stroking()) return;
    {
        TRestAfterLayerChange rest;
        FSim.UserMoveLayer(SrcIndex, DstIndex);
    }
    // In the mode that wets the paper by itself, the whole paper is wetted again after the layers
    // have changed places.
    if (SuminagashiAutoWetPaper(FSim.Settings) && PaperDryer) PaperDryer->WetWholePaper();
    if (CacheManager) CacheManager->UpdateAllCache();
    FWindow.DisplayHintDone(_("Layers moved"));
    Changed();
}

void TLayerOps::UserLayerSwap(int32_t Index0, int32_t Index1) {
    if (Stroking()) return;
    {
        TRestAfterLayerChange rest;
        FSim.UserSwapLayers(Index0, Index1);
    }
    if (SuminagashiAutoWetPaper(FSim.Settings) && PaperDryer) PaperDryer->WetWholePaper();
    FWindow.DisplayHintDone(_("Layers swapped"));
    Changed();
}

// aFrIndex only goes into the undo step; the switch itself looks at aToIndex alone. Choosing the
// layer that is already active saves and exchanges nothing but still refreshes the display.
void TLayerOps::UserSetActiveLayer(bool aSaveUndo, int32_t aFrIndex, int32_t aToIndex) {
    TLayerManager* lm = Layers();
    if (!lm || aToIndex < 0 || aToIndex >= lm->Count()) return;
    // Only a choice that changes the active layer is a step: Ctrl+Z never takes back nothing.
    if (aSaveUndo && aToIndex != lm->ActiveLayerIndex())
        SaveLayerUndo(uaSelectActiveLayer, aFrIndex, aToIndex);
    if (aToIndex != lm->ActiveLayerIndex()) {
        TLayerExchange exchange(FWindow);
        lm->SetActiveLayerIndex(aToIndex);
    }
    FWindow.UpdateCursorIfActiveLayerInvisible();
    Changed();
}

// Index 0 is the top layer, so +1 goes down and -1 goes up. With 3 layers and layer 2 active, +1
// gives 3, which is refused, and the caller reports that the bottom is reached.
bool TLayerOps::SelectByStep(int step) {
    TLayerManager* lm = Layers();
    if (!lm) return false;
    const int32_t from = lm->ActiveLayerIndex(), to = from + step;
    if (to < 0 || to >= lm->Count()) return false;
    UserSetActiveLayer(true, from, to);
    return true;
}

void TLayerOps::ActionLayerAdd() {
    // The index -1 asks for the chosen layer, and true makes the command an undo step.
    UserAddLayer(true, -1, false);
    FWindow.DisplayHintDone(_("Layer added"));
}

void TLayerOps::ActionLayerDelete() {
    UserDeleteLayer(true, -1, false);
    FWindow.DisplayHintDone(_("Layer deleted"));
}

void TLayerOps::ActionLayerDuplicate() {
    UserDuplicateLayer(true, -1, false);
    FWindow.DisplayHintDone(_("Layer duplicated"));
}

void TLayerOps::ActionLayerSwap() {
    TLayerManager* lm = Layers();
    if (!lm || lm->SelectActiveLayerMode()) return;
    UserLayerSwap(0, 1);
}

void TLayerOps::ActionLayerBelow() {
    if (Stroking()) return;
    // Declared before the branch, so the rest covers both selecting and cycling, and starts afresh
    // after the refresh in Changed.
    TRestAfterLayerChange rest;
    TLayerManager* lm = Layers();
    if (lm && lm->SelectActiveLayerMode()) {
        // The fallback goes through UserSetActiveLayer, which saves the step and calls Changed
        // itself; the cycling branch has to call Changed on its own.
        const bool moved = Host.SelectLayerBelow ? Host.SelectLayerBelow() : SelectByStep(+1);
        FWindow.DisplayHintDone(moved ? _("Selected the layer below") : _("Already selected the bottom layer"));
    } else {
        FSim.UserCycleLayers(true);
        FWindow.DisplayHintDone(_("Layers cycled"));
        Changed();
    }
}

void TLayerOps::ActionLayerAbove() {
    if (Stroking()) return;
    TLayerManager* lm = Layers();
    if (lm && lm->SelectActiveLayerMode()) {
        const bool moved = Host.SelectLayerAbove ? Host.SelectLayerAbove() : SelectByStep(-1);
        FWindow.DisplayHintDone(moved ? _("Selected the layer above") : _("Already selected the top layer"));
    } else {
        FSim.UserCycleLayers(true);
        FWindow.DisplayHintDone(_("Layers cycled"));
        Changed();
    }
}

void TLayerOps::ActionLayerMerge() {
    TLayerManager* lm = Layers();
    if (!lm || Stroking()) return;
    FWindow.DisplayHint(_("Merging Layers..."));
    // Without a composition the layers merge without settling first.
    const bool settle = FWindow.Composition() && FWindow.Composition()->Layers.GetSettleBeforeMerge();
    if (lm->SelectActiveLayerMode())
        FSim.MergeLayersNew(settle);
    else
        FSim.MergeLayers(settle);
    Changed();
    FWindow.DisplayHintDone(_("Layers merged"));
}

} // namespace lw
