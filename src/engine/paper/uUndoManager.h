#pragma once
// The undo and redo history of the painting: two bounded stacks of slots holding snapshots of GPU
// textures (uUndoSlot.h). Before an operation changes the painting its caller saves what the
// operation touches; undo writes the snapshot back, after saving the present state for redo. Some
// operations are undone by running their opposite through events (layer swaps, moves, cycles,
// flips, crop/expand, snap-down, global lift, the layer commands). Main thread only.
//
// A brush stroke saves in two parts: at stroke-down the wet textures are copied and the three
// dry-mask textures wait whole in the memory viewers of the manager's own texture operations; at
// stroke-up only the stroke's rectangle of them is cut into the slot (SaveToUndoPart2). A slot whose
// second part never comes is completed with the whole dry masks before the viewers are reused or
// the slot is restored, so it never writes back a placeholder.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uSimBase.h"
#include "uSimLayers.h"
#include "uTypes.h"
#include "uUndoOperation.h"
#include "uUndoSlot.h"

namespace lw {

class TSettingsModel;

enum TIsUndoRedo { umIsUndo, umIsRedo };

// What restores need of the main window and its layer panel; an unassigned hook does nothing.
// Actions that restore through a hook are saved only while it is assigned.
struct TUndoMainWindowHooks {
    // Inserts a layer at the index and makes it active (fromRestoreDelete: the restore of a delete,
    // which keeps the active layer's content where it is).
    std::function<void(int32_t Index, bool FromRestoreDelete)> UserAddLayer;
    std::function<void(int32_t Index, bool FromRestoreAdd)> UserDeleteLayer;
    std::function<void(int32_t Index)> UserDuplicateLayer;
    std::function<void(int32_t FromIndex, int32_t ToIndex, bool FromInternal)> UserSetActiveLayer;
    // The colour panel's artwork alpha mode (true: alpha mode on).
    std::function<void(bool AlphaMode)> SetArtworkAlphaMode;
    // The layer panel: update bracket, a new row, selecting a row, one row's thumbnail.
    std::function<void()> LayerPanelBeginUpdate;
    std::function<void()> LayerPanelEndUpdate;
    std::function<void()> LayerPanelAddOneLayer;
    std::function<void(int32_t Row)> LayerPanelSelectRow;
    std::function<void(int32_t Row)> LayerPanelRefreshThumbnail;
    // Handles pending window messages.
    std::function<void()> ProcessMessages;
};

class TUndoManager;

// A stack of owned slots; index 0 is the oldest, the end is the top.
class TUndoSlotStack {
public:
    explicit TUndoSlotStack(TUndoManager* aUndoManager) : FUndoManager(aUndoManager) {}
    TUndoSlotStack(const TUndoSlotStack&) = delete;
    TUndoSlotStack& operator=(const TUndoSlotStack&) = delete;

    // Drops (frees) the oldest slot first while the stack holds MaxHeight slots or more.
    void Push(std::unique_ptr<TUndoSlot> Value);
    // Frees the top slot; an empty stack raises std::out_of_range.
    void Pop();
    TUndoSlot* Peek() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TUndoSlot& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }

    int32_t MaxHeight() const { return FMaxHeight; }
    // Frees the oldest slots until no more than the new height remain.
    void SetMaxHeight(int32_t Value);

    // Creates a slot for the operation with the present active layer index, fills it, then pushes
    // it (the new slot is filled before the oldest is dropped). Returns the slot.
    TUndoSlot* SaveToStack(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers,
                           TUndoImage* aOverlay, TUndoImage* aUnderlay, const TUndoOperation& Operation,
                           bool SaveInOneGo);
    // Part 2 of the top slot; with an empty stack the notification "Warning" / "Undo slot count is
    // zero" is shown instead.
    void SaveToStackPart2(const TMyRect& aRect);

    // GPU memory of every slot's buffers, in bytes.
    int64_t GetMemoryBytes() const;
    int32_t GetMemoryUsage() const; // MB
    // Debug view: one buffer library of slot StackIndex (-2 overlay, -1 underlay, 0 active layer,
    // n > 0 the n-th entry of the layer list), or nullptr.
    TGLMaterialLibrary* GetMLUndoBufferSlot(int StackIndex, int LayerIndex) const;
    // The same for the oldest slot that holds such a buffer.
    TGLMaterialLibrary* GetFirstMemUndoBufferML(int LayerIndex) const;

private:
    std::vector<std::unique_ptr<TUndoSlot>> FItems;
    int32_t FMaxHeight = 5;
    TUndoManager* FUndoManager;
};

class TUndoManager {
public:
    using TSimpleEvent = std::function<void()>;
    using TSimpleFloatEvent = std::function<void(float aFloatParam)>;
    using TSimpleBoolEvent = std::function<void(bool aTag)>;
    using TSnapDownEvent = std::function<void(bool AllLayers)>;
    using TUndoRedoEvent = std::function<void(const TUndoOperation& LRestoredOp, TIsUndoRedo IsUndoRedo)>;
    using TSwapEvent = std::function<void(int32_t i, int32_t j)>;
    using TLayerMoveEvent = std::function<void(int32_t i, int32_t j, bool Reverse)>;
    using TCropExpandEvent = std::function<void(const TMargin4i& Delta)>;
    using TBufferStackChangeEvent = std::function<void(bool aTag, bool aNeedRecreateUnodBuffer)>;
    using TQuarterEvent = std::function<void(TQuarter aQuarter)>;
    using TNotifyEvent = std::function<void(TUndoManager* Sender)>;
    // A notification to the user (caption, text).
    using TNotificationEvent = std::function<void(const std::string& Caption, const std::string& Text)>;

    // Over the shared set of the active layer, the layers (their manager), and the overlay and
    // underlay images (none of them owned; any may be null where its actions are not needed).
    TUndoManager(const TActiveLayerMLPPSet& aActiveLayerMLPPSet, TLayerManager* Layers, TUndoImage* aOverlay,
                 TUndoImage* aUnderlay);
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // --- level and state
    int32_t LevelOfUndo() const { return FLevelOfUndo; }
    // A negative value counts as 0; a change re-bounds both stacks and fires
    // OnBufferStackChange(false, true); Enabled follows the level in every case.
    void SetLevelOfUndo(int32_t v);
    // GPU tier 1, 2, 3 give 10, 20, 30; any other tier 5. Sets and returns the level.
    int32_t AutoUpdateUndoLevel(int32_t GPUTier);
    bool AutoUndoLevel() const { return FAutoUndoLevel; }
    void SetAutoUndoLevel(bool v) { FAutoUndoLevel = v; }
    // Applies the automatic level when it is chosen and due; true when it did.
    bool RefreshAutoUndoLevel(int32_t GPUTier);
    bool NeedRefreshAutoUndoLevel = false;
    bool FlagSaveUnodoOnStrokeUp = false;

    bool Enabled() const { return FEnabled && !FDisabledForStrokePlayBack; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool DisabledForStrokePlayBack() const { return FDisabledForStrokePlayBack; }
    void SetDisabledForStrokePlayBack(bool v) { FDisabledForStrokePlayBack = v; }
    bool IsBusy() const { return FIsBusy || FWithinBusyTail; }
    bool CanUndo() const { return UndoStack.Count() > 0; }
    bool CanRedo() const { return RedoStack.Count() > 0; }
    int TotalBufferUsed() const { return UndoStack.Count() + RedoStack.Count(); }
    int AllocatedSlotCount() const { return TotalBufferUsed(); }
    bool UseSubCopy() const { return FUseSubCopy; }
    // Also clears both stacks.
    void SetUseSubCopy(bool v);
    int32_t BusyTailTimeInMilliSecond() const { return FBusyTailMs; }
    void SetBusyTailTimeInMilliSecond(int32_t ms) { FBusyTailMs = ms; }
    // Ends the busy tail (what the ready timer does when it fires).
    void EndBusyTail() { FWithinBusyTail = false; }

    // --- history
    // Saves what the operation will touch; false when nothing was saved (disabled, or an action
    // whose restore would do nothing here).
    bool SaveToUndo(bool AsNewAction, const TUndoOperation& Operation, bool SaveInOneGo);
    // The stroke's rectangle (dry-mask texels) of the top slot's waiting dry-mask copies.
    void SaveToUndoPart2(const TMyRect& aRect);
    bool SaveToRedo(const TUndoOperation& Operation);
    bool UserUndo();
    bool UserRedo();
    void Clear();
    // Drops the slot the last SaveToUndo pushed, when it is still the top one.
    void CancelLastSaveUndo();
    // Whether a slot of the operation would restore anything (buffers, or an assigned event).
    bool CanRestore(const TUndoOperation& Operation) const;
    // The event or main-window operation behind a restore step is assigned.
    bool RestoreStepAvailable(TUndoRestoreStep step) const;

    // --- memory and debug view
    int64_t GetMemoryBytes() const { return UndoStack.GetMemoryBytes() + RedoStack.GetMemoryBytes(); }
    int32_t GetMemoryUsage() const; // MB
    TGLMaterialLibrary* MLUndoBufferPeek() const;
    TGLMaterialLibrary* MLRedoBufferPeek() const;

    // --- what slots use
    const TActiveLayerMLPPSet& TextureSource() const { return FTextureSource; }
    void SetTextureSource(const TActiveLayerMLPPSet& s) { FTextureSource = s; }
    TLayerManager* Layers() const { return FLayers; }
    TUndoImage* Overlay() const { return FOverlay; }
    TUndoImage* Underlay() const { return FUnderlay; }
    bool LiteMode() const;
    const std::array<TTextureOp*, 3>& SubCopyOps() const { return FSubCopyOpPtrs; }
    // The slots' texel copies and the storage kept from dropped copies.
    TUndoCopier& Copier() { return FCopier; }
    // The slot whose dry-mask copies wait in the memory viewers (nullptr when none).
    TUndoSlot* SubCopyOwner() const { return FSubCopyOwner; }
    void SlotFreed(TUndoSlot* slot);

    // Fired by slots during a restore (each does nothing when unassigned).
    void DoLayerSwap(int32_t i, int32_t j) {
        if (OnDoLayerSwap) OnDoLayerSwap(i, j);
    }
    void DoLayerMove(int32_t i, int32_t j, bool r) {
        if (OnDoLayerMove) OnDoLayerMove(i, j, r);
    }
    void DoLayerCycle(bool r) {
        if (OnDoLayerCycle) OnDoLayerCycle(r);
    }
    void DoSnapDown(bool all) {
        if (OnDoSnapDown) OnDoSnapDown(all);
    }
    void DoUnderlayToggleClear() {
        if (OnUnderlayToggleClear) OnUnderlayToggleClear();
    }
    void DoOverlayToggleClear() {
        if (OnOverlayToggleClear) OnOverlayToggleClear();
    }
    void DoFlipH() {
        if (OnDoFlipH) OnDoFlipH();
    }
    void DoFlipV() {
        if (OnDoFlipV) OnDoFlipV();
    }
    void DoCropExpand(const TMargin4i& d) {
        if (OnDoCropExpand) OnDoCropExpand(d);
    }
    void DoShiftLayersUp() {
        if (OnShiftLayersUp) OnShiftLayersUp();
    }
    void DoLiftPaint(float f) {
        if (OnDoLiftPaint) OnDoLiftPaint(f);
    }
    void DoSettlePaint(float f) {
        if (OnDoSettlePaint) OnDoSettlePaint(f);
    }
    void DoPerformTempQuarterRender(TQuarter q) {
        if (FDoPerformTempQuarterRender) FDoPerformTempQuarterRender(q);
    }
    // The paper's ClearSurfaceWetness (after a wet restore outside lite mode).
    static void DoClearSurfaceWetness();
    // Console lines: always, or in debug mode only.
    static void ConsoleLine(const std::string& text, uint8_t color = 0);
    static void DebugLine(const std::string& text, uint8_t color = 0);
    void Notify(const std::string& caption, const std::string& text) const;

    TUndoSlotStack UndoStack{this};
    TUndoSlotStack RedoStack{this};

    // Events.
    TBufferStackChangeEvent OnBufferStackChange;
    TUndoRedoEvent OnAfterUndoRedoRestore, OnBeforeUndoRedoRestore;
    TSwapEvent OnDoLayerSwap;
    TLayerMoveEvent OnDoLayerMove;
    TSnapDownEvent OnDoSnapDown;
    TSimpleEvent OnUnderlayToggleClear;
    TSimpleEvent OnDoFlipH;
    TCropExpandEvent OnDoCropExpand;
    TSimpleEvent OnOverlayToggleClear;
    TNotifyEvent OnBeforeGPUOperation, OnAfterGPUOperation;
    TSimpleEvent OnShiftLayersUp;
    TSimpleFloatEvent OnDoSettlePaint;
    TQuarterEvent FDoPerformTempQuarterRender;
    TSimpleFloatEvent OnDoLiftPaint;
    TSimpleBoolEvent OnDoLayerCycle;
    TSimpleEvent OnDoFlipV;
    // The notification of a part 2 without a slot; when unassigned it goes to the console.
    TNotificationEvent OnNotification;
    TUndoMainWindowHooks MainWindow;

private:
    struct TBusy;
    void FitRect(TUndoOperation& op) const;
    void FinishPendingPart2();
    void AfterSave(TUndoSlot* slot);
    void StackChanged(bool aTag, bool aNeedRecreate) {
        if (OnBufferStackChange) OnBufferStackChange(aTag, aNeedRecreate);
    }

    bool FEnabled = true;
    bool FIsBusy = false;
    bool FWithinBusyTail = false;
    TActiveLayerMLPPSet FTextureSource;
    TLayerManager* FLayers = nullptr;
    TUndoImage* FOverlay = nullptr;
    TUndoImage* FUnderlay = nullptr;
    std::array<std::unique_ptr<TTextureOp>, 3> FTextureOp;
    TUndoCopier FCopier;
    std::array<TTextureOp*, 3> FSubCopyOpPtrs{nullptr, nullptr, nullptr};
    int32_t FLevelOfUndo = 5;
    bool FAutoUndoLevel = false;
    bool FUseSubCopy = true;
    bool FBusyTailEnabled = false;
    int32_t FBusyTailMs = 100;
    bool FDisabledForStrokePlayBack = false;
    TUndoSlot* FSubCopyOwner = nullptr;
    TUndoSlot* FLastSaved = nullptr;
    // While an undo or redo runs: the active layer as it was before the restore began (-1 outside),
    // which the opposite slot records even when the before-restore handler moves it.
    int32_t FActiveBeforeRestore = -1;
    struct TActiveBeforeRestore;
    friend class TUndoSlotStack;
};

// The program's undo manager (nullptr until the simulation module creates it).
extern TUndoManager* UndoManager;

// "Auto(N)": the first entry of the undo-level list while the automatic level is chosen.
std::string AutoUndoLevelCaption(int32_t Level);
// Binds the settings window's undo controls to the manager: "ComboBox_UndoLevel" item 0 chooses
// the automatic level (applied by RefreshAutoUndoLevel), any other item the number in its caption.
// Returns the subscription token.
int BindUndoLevelSetting(TSettingsModel& Model, TUndoManager& Manager);

} // namespace lw
