/*
 * Keeps bounded undo and redo histories and moves the painting between them. A save checks that
 * the operation can be restored, completes any dry-mask copy still waiting from an earlier stroke,
 * then has the stack create, fill and push a slot. An undo or redo first saves the present state
 * to the opposite stack, then restores the top slot and pops it. Both stacks share the manager's
 * texture operations, copier and pending-slot pointer, so the order of these steps matters. The
 * end of the code ties the history's depth to the settings model.
 */
#include "uUndoManager.h"

#include "uTranslate.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uUsageLog.h"

namespace lw {

TUndoManager* UndoManager = nullptr;

namespace {
constexpr uint8_t kRed = 1;
}

// ---------------------------------------------------------------------------------------------------
// TUndoSlotStack

void TUndoSlotStack::Push(std::unique_ptr<TUndoSlot> Value) {
    // A stack of height 0 keeps nothing: the new slot is dropped at once.
    if (FMaxHeight <= 0) return;
    // Makes room before adding: at height 5 with 5 slots held, the oldest goes and the new one
    // brings the count back to 5.
    while (Count() >= FMaxHeight)
        FItems.erase(FItems.begin());
    FItems.push_back(std::move(Value));
}

void TUndoSlotStack::Pop() {
    if (FItems.empty()) throw std::out_of_range("Undo stack is empty");
    FItems.pop_back();
}

void TUndoSlotStack::SetMaxHeight(int32_t Value) {
    FMaxHeight = std::max(Value, 0);
    // Trims from the old end, so the steps nearest the present survive: lowering 8 held slots to 5
    // frees indexes 0 to 2.
    while (Count() > FMaxHeight)
        FItems.erase(FItems.begin());
}

TUndoSlot* TUndoSlotStack::SaveToStack(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers,
                                       TUndoImage* aOverlay, TUndoImage* aUnderlay,
                                       const TUndoOperation& Operation, bool SaveInOneGo) {
    int32_t active = Layers ? Layers->ActiveLayerIndex() : 0;
    // During an undo or redo the before-restore handler may already have moved the active layer,
    // so the index remembered by TActiveBeforeRestore wins over the present one.
    if (FUndoManager && FUndoManager->FActiveBeforeRestore >= 0) active = FUndoManager->FActiveBeforeRestore;
    auto slot = std::make_unique<TUndoSlot>(Operation, MainTextures, Layers, aOverlay, aUnderlay,
                                            *FUndoManager, active);
    slot->Save(MainTextures, Layers, SaveInOneGo);
    TUndoSlot* p = slot.get();
    Push(std::move(slot));
    // At height 0 Push has already destroyed the slot. The raw pointer is therefore only compared
    // with the top, not dereferenced, and the caller gets nullptr.
    return Peek() == p ? p : nullptr;
}

void TUndoSlotStack::SaveToStackPart2(const TMyRect& aRect) {
    if (FItems.empty()) {
        FUndoManager->Notify("Warning", "Undo slot count is zero");
        return;
    }
    Peek()->SavePart2(aRect);
}

int64_t TUndoSlotStack::GetMemoryBytes() const {
    return SumMemoryBytes(FItems);
}

int32_t TUndoSlotStack::GetMemoryUsage() const {
    return BytesToMB(GetMemoryBytes());
}

TGLMaterialLibrary* TUndoSlotStack::GetMLUndoBufferSlot(int StackIndex, int LayerIndex) const {
    if (StackIndex < 0 || StackIndex >= Count()) return nullptr;
    TUndoSlot& s = *FItems[static_cast<size_t>(StackIndex)];
    if (LayerIndex == -2) return s.MemBuffer4 ? &s.MemBuffer4->Library() : nullptr;
    if (LayerIndex == -1) return s.MemBuffer3 ? &s.MemBuffer3->Library() : nullptr;
    // The overlay and underlay were answered above and do not depend on this test; it guards only
    // the active layer's buffer and the layer list.
    if (!s.UsingMemBuffer()) return nullptr;
    if (LayerIndex == 0) return s.MemBuffer ? &s.MemBuffer->Library() : nullptr;
    // Index 0 means the active layer, so the list is shifted by one: LayerIndex 1 reads entry 0,
    // and with 3 entries the highest valid LayerIndex is 3.
    if (LayerIndex > 0 && s.MemBuffer2 && LayerIndex - 1 < s.MemBuffer2->Count())
        return &(*s.MemBuffer2)[LayerIndex - 1].Library();
    return nullptr;
}

TGLMaterialLibrary* TUndoSlotStack::GetFirstMemUndoBufferML(int LayerIndex) const {
    for (int i = 0; i < Count(); ++i) {
        // For the active layer the oldest slot using memory buffers decides the result; for other
        // indexes the search goes on until a library is found.
        if (LayerIndex == 0 && FItems[static_cast<size_t>(i)]->UsingMemBuffer())
            return GetMLUndoBufferSlot(i, 0);
        if (TGLMaterialLibrary* lib = GetMLUndoBufferSlot(i, LayerIndex)) return lib;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TUndoManager

TUndoManager::TUndoManager(const TActiveLayerMLPPSet& aActiveLayerMLPPSet, TLayerManager* Layers,
                           TUndoImage* aOverlay, TUndoImage* aUnderlay)
    : FTextureSource(aActiveLayerMLPPSet), FLayers(Layers), FOverlay(aOverlay), FUnderlay(aUnderlay) {
    // FTextureOp owns the operations; FSubCopyOpPtrs holds plain pointers to the same three, in
    // the same order, for SubCopyOps to hand to slots.
    for (size_t i = 0; i < FTextureOp.size(); ++i) {
        FTextureOp[i] = std::make_unique<TTextureOp>();
        FSubCopyOpPtrs[i] = FTextureOp[i].get();
    }
}

// The stacks are declared before the copier and the texture operations, so as plain members they
// would be destroyed after them. Clearing here frees the slots while those still exist.
TUndoManager::~TUndoManager() {
    // The slots report their end to the manager: free them while it is whole.
    UndoStack.Clear();
    RedoStack.Clear();
}

void TUndoManager::ConsoleLine(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}

void TUndoManager::DebugLine(const std::string& text, uint8_t color) {
    if (Console && Console->InDebugMode) Console->Display(text, color);
}

void TUndoManager::Notify(const std::string& caption, const std::string& text) const {
    if (OnNotification)
        OnNotification(caption, text);
    else
        ConsoleLine(caption + ": " + text, kRed);
}

void TUndoManager::DoClearSurfaceWetness() {
    if (Paper && Paper->LayerManager) Paper->ClearSurfaceWetness();
}

// Without layers, or with no IsLiteMode service assigned, the answer is false, meaning full
// behaviour.
bool TUndoManager::LiteMode() const {
    return FLayers && FLayers->Services.IsLiteMode ? FLayers->Services.IsLiteMode() : false;
}

void TUndoManager::SetLevelOfUndo(int32_t v) {
    if (v < 0) v = 0;
    if (v != FLevelOfUndo) {
        FLevelOfUndo = v;
        UndoStack.SetMaxHeight(v);
        RedoStack.SetMaxHeight(v);
        // Comes after both stacks have shrunk, so storage the copier kept from the slots just
        // dropped is released too.
        FCopier.ReleaseKept();
        StackChanged(false, true);
    }
    // Runs even when the level is unchanged: setting 5 again after SetEnabled(false) turns undo
    // back on, and level 0 turns it off.
    FEnabled = FLevelOfUndo > 0;
}

int32_t TUndoManager::AutoUpdateUndoLevel(int32_t GPUTier) {
    int32_t level = 5;
    switch (GPUTier) {
    case 1:
        level = 10;
        break;
    case 2:
        level = 20;
        break;
    case 3:
        level = 30;
        break;
    default:
        break;
    }
    SetLevelOfUndo(level);
    return level;
}

// Works once per request: the flag is cleared after the level is applied, so later calls return
// false until something sets it again.
bool TUndoManager::RefreshAutoUndoLevel(int32_t GPUTier) {
    if (!FAutoUndoLevel || !NeedRefreshAutoUndoLevel) return false;
    AutoUpdateUndoLevel(GPUTier);
    NeedRefreshAutoUndoLevel = false;
    return true;
}

void TUndoManager::SetUseSubCopy(bool v) {
    FUseSubCopy = v;
    Clear();
}

// Both members are plain pointers that do not own the slot. Forgetting it here keeps
// FinishPendingPart2 from using a freed slot and CancelLastSaveUndo from matching a new slot at
// the same address.
void TUndoManager::SlotFreed(TUndoSlot* slot) {
    if (FSubCopyOwner == slot) FSubCopyOwner = nullptr;
    if (FLastSaved == slot) FLastSaved = nullptr;
}

// Fits the rectangle to the size of the current dry-mask texture. With no dry paint set or no
// "DryMaskMap" in it, the rectangle stays as given.
void TUndoManager::FitRect(TUndoOperation& op) const {
    TGLMatLibPingPong* dry = FTextureSource.DryPaint;
    if (!dry) return;
    const int i = dry->IndexOf("DryMaskMap");
    if (i < 0) return;
    op.DryMaskRect = FitUndoRect(op.DryMaskRect, dry->PongTex(i)->Dim());
}

// A forward step and its reverse share one hook, so a single assignment makes both available.
// CanRestore relies on this to refuse slots whose restore would have no effect.
bool TUndoManager::RestoreStepAvailable(TUndoRestoreStep step) const {
    const TUndoMainWindowHooks& mw = MainWindow;
    switch (step) {
    case rsNone:
        return false;
    case rsLayerSwap:
        return bool(OnDoLayerSwap);
    case rsLayerCycle:
    case rsLayerCycleRev:
        return bool(OnDoLayerCycle);
    case rsLayerMove:
    case rsLayerMoveRev:
        return bool(OnDoLayerMove);
    case rsFlipH:
        return bool(OnDoFlipH);
    case rsFlipV:
        return bool(OnDoFlipV);
    case rsCropExpand:
        return bool(OnDoCropExpand);
    case rsShiftLayersUp:
        return bool(OnShiftLayersUp);
    case rsSnapDown:
        return bool(OnDoSnapDown);
    case rsUnderlayToggleClear:
        return bool(OnUnderlayToggleClear);
    case rsLiftPaint:
        return bool(OnDoLiftPaint);
    case rsDeleteAddedLayer:
    case rsDeleteLayer:
        return bool(mw.UserDeleteLayer);
    case rsAddLayer:
    case rsReAddDeletedLayer:
        return bool(mw.UserAddLayer);
    case rsDuplicateLayer:
        return bool(mw.UserDuplicateLayer);
    case rsAlphaModeOff:
    case rsAlphaModeOn:
        return bool(mw.SetArtworkAlphaMode);
    case rsSelectActiveLayer:
        return bool(mw.UserSetActiveLayer);
    }
    return false;
}

bool TUndoManager::CanRestore(const TUndoOperation& Operation) const {
    // Needs is a set of bits, one for each resource the restore depends on. Zero means the action
    // has nothing to restore; otherwise one missing resource is enough to refuse it.
    const TUndoActionTraits& t = UndoActionTraits(Operation.ActionType);
    if (t.Needs == 0) return false;
    if ((t.Needs & unShared) && !FTextureSource.IsSet()) return false;
    if ((t.Needs & unLayers) && !FLayers) return false;
    if ((t.Needs & unUnderlay) && !FUnderlay) return false;
    if ((t.Needs & unOverlay) && !FOverlay) return false;
    if ((t.Needs & unStepHook) && !RestoreStepAvailable(t.Step)) return false;
    return true;
}

void TUndoManager::FinishPendingPart2() {
    TUndoSlot* owner = FSubCopyOwner;
    // The claim on the viewers is given up first, whether or not the slot still needs its second
    // part, so no stale owner remains afterwards.
    FSubCopyOwner = nullptr;
    if (!owner || !owner->Part2Pending()) return;
    // The stroke-up part never came: keep the whole dry masks rather than nothing.
    DebugLine("Undo: completing a stroke-down save with the whole dry masks");
    owner->SavePart2(kWholeTextureRect);
}

// Both callers run FinishPendingPart2 before saving, so no earlier owner is overwritten here. A
// null or already complete slot leaves the owner empty.
void TUndoManager::AfterSave(TUndoSlot* slot) {
    if (slot && slot->Part2Pending()) FSubCopyOwner = slot;
}

bool TUndoManager::SaveToUndo(bool AsNewAction, const TUndoOperation& Operation, bool SaveInOneGo) {
    // A cancel after a save that kept nothing must not drop an older step.
    FLastSaved = nullptr;
    if (!Enabled()) return false;
    DebugLine("SaveToUndo " + std::string(UndoActionName(Operation.ActionType)));
    TUndoOperation op = Operation;
    if (RequireActiveLayerRestore(op.ActionType)) FitRect(op);
    // A new action ends the redo history even when it cannot be saved itself.
    const bool redoDropped = AsNewAction && RedoStack.Count() > 0;
    if (AsNewAction) RedoStack.Clear();
    if (!CanRestore(op)) {
        DebugLine("SaveToUndo: nothing to keep for " + std::string(UndoActionName(op.ActionType)));
        // The guard that reports stack changes is not yet in place on this path, so the loss of
        // the redo history is reported here.
        if (redoDropped) StackChanged(false, false);
        return false;
    }
    // Must precede SaveToStack: the new save may reuse the viewers that still hold the previous
    // stroke's dry masks.
    FinishPendingPart2();
    if (OnBeforeGPUOperation) OnBeforeGPUOperation(this);
    // A destructor does the closing work, so OnAfterGPUOperation pairs with the event above and
    // the stack change is reported even if the save throws.
    struct TAfter {
        TUndoManager* M;
        ~TAfter() {
            if (M->OnAfterGPUOperation) M->OnAfterGPUOperation(M);
            M->StackChanged(false, false);
        }
    } after{this};
    TUndoSlot* slot = UndoStack.SaveToStack(FTextureSource, FLayers, FOverlay, FUnderlay, op,
                                            SaveInOneGo && RequireActiveLayerRestore(op.ActionType));
    FLastSaved = slot;
    AfterSave(slot);
    return slot != nullptr;
}

void TUndoManager::SaveToUndoPart2(const TMyRect& aRect) {
    // An empty rectangle, such as Left 10 and Right 10, is ignored and the slot stays pending;
    // FinishPendingPart2 later completes it with the whole masks.
    if (!FUseSubCopy || !Enabled() || aRect.Right <= aRect.Left || aRect.Bottom <= aRect.Top) return;
    TUndoOperation op;
    op.DryMaskRect = aRect;
    FitRect(op);
    TUndoSlot* top = UndoStack.Peek();
    if (top && (top != FSubCopyOwner || !top->Part2Pending())) {
        // Another save came between the two parts: the viewers do not hold this slot's copies.
        ConsoleLine("SaveToUndoPart2: the top undo slot has no dry-mask copies waiting", kRed);
        return;
    }
    // An empty stack also gets this far, and the call then shows the user a notification instead
    // of saving.
    UndoStack.SaveToStackPart2(op.DryMaskRect);
    if (top) FSubCopyOwner = nullptr;
    StackChanged(true, false);
}

// Does not report the stack change itself; in UserUndo the end of TBusy does that once the whole
// undo is finished.
bool TUndoManager::SaveToRedo(const TUndoOperation& Operation) {
    if (!Enabled()) return false;
    TUndoOperation op = Operation;
    FitRect(op);
    char buf[160];
    std::snprintf(buf, sizeof buf, "SaveToRedo %s [Rect %d x %d]",
                  std::string(UndoActionName(op.ActionType)).c_str(), op.DryMaskRect.Width(),
                  op.DryMaskRect.Height());
    DebugLine(buf);
    if (!CanRestore(op)) return false;
    FinishPendingPart2();
    TUndoSlot* slot = RedoStack.SaveToStack(FTextureSource, FLayers, FOverlay, FUnderlay, op,
                                            RequireActiveLayerRestore(op.ActionType) && FUseSubCopy);
    AfterSave(slot);
    return slot != nullptr;
}

// Marks the manager busy while an undo or redo restores, and reports the stacks' change after.
struct TUndoManager::TBusy {
    TUndoManager* M;
    explicit TBusy(TUndoManager* m) : M(m) {
        M->FIsBusy = true;
        if (M->FBusyTailEnabled) M->FWithinBusyTail = true;
    }
    ~TBusy() {
        // Busy ends before the change is reported, so a listener sees the final state. If the busy
        // tail was started, IsBusy stays true until EndBusyTail.
        M->FIsBusy = false;
        M->StackChanged(false, false);
    }
};

// The opposite slot of a restore records the active layer of the state it keeps: the one before the
// before-restore handler ran (a redo of a deletion moves it off the layer to be deleted).
struct TUndoManager::TActiveBeforeRestore {
    TUndoManager& M;
    explicit TActiveBeforeRestore(TUndoManager& m) : M(m) {
        M.FActiveBeforeRestore = M.FLayers ? M.FLayers->ActiveLayerIndex() : -1;
    }
    // Called as soon as the opposite slot is saved, so the remembered index does not leak into
    // later saves. The destructor covers an early exit by exception.
    void Done() { M.FActiveBeforeRestore = -1; }
    ~TActiveBeforeRestore() { Done(); }
};

bool TUndoManager::UserUndo() {
    if (!Enabled() || !CanUndo() || IsBusy()) {
        ConsoleLine("UNDO blocked", kRed);
        return false;
    }
    {
        TBusy busy(this);
        // A stroke-down save still waiting for its dry masks is completed before anything else
        // may reuse the viewers.
        FinishPendingPart2();
        const TUndoOperation op = UndoStack.Peek()->Operation();
        TActiveBeforeRestore keep(*this);
        if (OnBeforeUndoRedoRestore) OnBeforeUndoRedoRestore(op, umIsUndo);
        // Has to run before Restore overwrites the state it records. Its result is not checked: if
        // nothing could be saved, the undo still proceeds but leaves no redo step.
        SaveToRedo(ReverseUndoOperation(op));
        keep.Done();
        UndoStack.Peek()->Restore(FTextureSource, FLayers);
        if (OnAfterUndoRedoRestore) OnAfterUndoRedoRestore(op, umIsUndo);
        // Popped last because the slot must live through its own Restore. With steps A, B, C,
        // undoing C leaves A and B here and C's reverse on the redo stack.
        UndoStack.Pop();
    }
    if (ModUserData) ModUserData->UsageLog.LogUndo();
    return true;
}

bool TUndoManager::UserRedo() {
    if (!Enabled() || !CanRedo() || IsBusy()) {
        ConsoleLine("REDO blocked", kRed);
        return false;
    }
    TBusy busy(this);
    FinishPendingPart2();
    const TUndoOperation op = RedoStack.Peek()->Operation();
    TActiveBeforeRestore keep(*this);
    if (OnBeforeUndoRedoRestore) OnBeforeUndoRedoRestore(op, umIsRedo);
    // AsNewAction must be false: true would clear the redo stack and free the very slot restored
    // below. This save also reports a stack change while IsBusy is still true.
    SaveToUndo(false, ReverseUndoOperation(op), true);
    keep.Done();
    // The slot redo saved is not one a caller may cancel.
    FLastSaved = nullptr;
    RedoStack.Peek()->Restore(FTextureSource, FLayers);
    if (OnAfterUndoRedoRestore) OnAfterUndoRedoRestore(op, umIsRedo);
    RedoStack.Pop();
    return true;
}

void TUndoManager::Clear() {
    // A handler may call this in the middle of a restore; clearing then would free the slot being
    // restored, so the request is ignored.
    if (IsBusy()) return;
    FIsBusy = true;
    UndoStack.Clear();
    RedoStack.Clear();
    FCopier.ReleaseKept();
    FIsBusy = false;
    StackChanged(false, true);
}

// A second call does nothing, since the pointer is reset. Redo steps that the cancelled save
// cleared, or an oldest slot it pushed out, do not come back.
void TUndoManager::CancelLastSaveUndo() {
    // Only the slot the last save pushed: when that save kept nothing, an older step stays.
    if (FLastSaved && UndoStack.Peek() == FLastSaved) {
        UndoStack.Pop();
        StackChanged(false, false);
    }
    FLastSaved = nullptr;
}

int32_t TUndoManager::GetMemoryUsage() const {
    return BytesToMB(GetMemoryBytes());
}

TGLMaterialLibrary* TUndoManager::MLUndoBufferPeek() const {
    TUndoSlot* s = UndoStack.Peek();
    return s ? s->GetDebugMemBufferML() : nullptr;
}

TGLMaterialLibrary* TUndoManager::MLRedoBufferPeek() const {
    TUndoSlot* s = RedoStack.Peek();
    return s ? s->GetDebugMemBufferML() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Settings

std::string AutoUndoLevelCaption(int32_t Level) {
    return FormatTr(_("Auto(%s)"), {std::to_string(Level)});
}

// The handler keeps references to the model and the manager, so both must outlive the
// subscription.
int BindUndoLevelSetting(TSettingsModel& Model, TUndoManager& Manager) {
    const TSettingId id = TSettingsCtl::ComboBox_UndoLevel;
    auto apply = [&Model, &Manager, id](TSettingId) {
        const int32_t item = Model.Index(id);
        if (item < 0) return;
        // The GPU tier is not known here, so the automatic choice only sets flags; the level
        // itself changes at the next RefreshAutoUndoLevel.
        if (item == 0) {
            Manager.SetAutoUndoLevel(true);
            Manager.NeedRefreshAutoUndoLevel = true;
            return;
        }
        std::istringstream items(TSettingsModel::Def(id).Items);
        std::string caption;
        // Reads lines up to and including the chosen one: for item 2 it reads three, and caption
        // ends up holding the third.
        for (int32_t i = 0; i <= item && std::getline(items, caption, '\n'); ++i) {
        }
        Manager.SetAutoUndoLevel(false);
        // The caption must begin with a number, because std::stoi throws otherwise.
        Manager.SetLevelOfUndo(std::stoi(caption));
    };
    // Applied once straight away, so the manager matches the stored setting before the first
    // change arrives.
    apply(id);
    return Model.OnChange(id, apply);
}

} // namespace lw
