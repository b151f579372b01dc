#pragma once
// The main window's layer operations: add, delete and duplicate a layer (each undoable, and run
// again by the undo history with a stored index to restore), move and swap layers, select the layer
// above or below, and merge. The layer panels that are not built yet are reached through
// TLayerOpsWindowHost: an empty entry gives the default noted.
//
// Main thread only; the GL work needs the program's context current.
#include <cstdint>
#include <functional>

namespace lw {

class TMainWindow;
class TModPaintSim;

struct TLayerOpsWindowHost {
    // The layer list's selected row (-1: none): the active layer in select-active-layer mode.
    std::function<int32_t()> SelectedLayerRow;
    // The thumbnail list's own selection moves (true when it moved); empty: the active layer moves
    // one up or down through the undoable layer switch.
    std::function<bool()> SelectLayerAbove, SelectLayerBelow;
    std::function<void()> RefreshThumbnails; // the layer thumbnails and the settings window's
    std::function<void()> AfterLayerChange;  // caches and the canvas
};

class TLayerOps {
public:
    static constexpr int32_t kLayerChangeRestFrames = 100;

    TLayerOps(TMainWindow& window, TModPaintSim& sim);
    ~TLayerOps(); // unbinds the undo history's entries
    TLayerOps(const TLayerOps&) = delete;
    TLayerOps& operator=(const TLayerOps&) = delete;

    TLayerOpsWindowHost Host;
    // The undo history restores layer additions, deletions, duplicates and switches through these
    // operations (once the module's undo history exists).
    void BindUndoHistory();

    // Index -1: the chosen layer (the selected row in select-active-layer mode, else, or with no
    // row selected, the last layer). The new layer takes the index, above the layer that had it,
    // and becomes active and empty; restoring a deletion (fromRestoreDelete) only puts it back.
    void UserAddLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool fromRestoreDelete);
    // The layer above the deleted one (or the new top) becomes active. The last layer stays.
    void UserDeleteLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool fromRestoreAdd);
    // A new layer at the index holding a copy of the layer it was added above.
    void UserDuplicateLayer(bool aSaveUndo, int32_t asUndoRedoRestoringLayerIndex, bool fromRestoreDuplicate);
    // Ignored while a stroke is in progress; the simulation rests 100 frames afterwards.
    void UserLayerMove(int32_t SrcIndex, int32_t DstIndex);
    void UserLayerSwap(int32_t Index0, int32_t Index1);
    // The undoable switch of the active layer (the layer list's selection).
    void UserSetActiveLayer(bool aSaveUndo, int32_t aFrIndex, int32_t aToIndex);

    // The actions.
    void ActionLayerAdd();
    void ActionLayerDelete();
    void ActionLayerDuplicate();
    void ActionLayerSwap();       // layers 0 and 1, only when the layers cycle (no selection mode)
    void ActionLayerBelow();      // the simulation rests 100 frames
    void ActionLayerAbove();
    void ActionLayerMerge();

private:
    int32_t ChosenLayer() const;
    void SaveLayerUndo(int actionType, int32_t param, int32_t param2);
    void Changed();
    bool SelectByStep(int step);
    TMainWindow& FWindow;
    TModPaintSim& FSim;
    bool FBound = false;
};

} // namespace lw
