// Layer and artwork operations of the simulation module: reordering (cycle, move, swap, shift),
// merging, crop/expand, flips and the layer count, each saved for undo first; the undo history's
// replays of them; the layer visibility overrides.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uHookCall.h"

namespace lw {

namespace {

// Runs the closing call on every exit of the scope.
class TBracket {
public:
    // The opening call is optional and runs last in the constructor. If it throws, the object was
    // never completed and the closing call does not run. The closing call is held as a copy, so
    // rebinding the hook meanwhile has no effect on this scope.
    TBracket(const std::function<void()>& open, std::function<void()> close) : FClose(std::move(close)) {
        if (open) open();
    }
    ~TBracket() {
        if (FClose) FClose();
    }
    TBracket(const TBracket&) = delete;
    TBracket& operator=(const TBracket&) = delete;

private:
    std::function<void()> FClose;
};

// Called ahead of the change it describes, so that the history can record the state before it. The
// two parameters are whatever the replay of that action needs, such as a pair of layer indices.
void SaveUndo(TUndoAction action, int32_t p = 0, int32_t p2 = 0, bool wholeDryMask = false) {
    if (!UndoManager) return;
    TUndoOperation op;
    op.ActionType = action;
    op.Param = p;
    op.Param2 = p2;
    op.WholeDryMask = wholeDryMask;
    UndoManager->SaveToUndo(true, op, true);
}

// Only flags the caches as stale, whereas UpdateAllCaches has them updated on the spot.
void MarkCachesDirty() {
    if (CacheManager) CacheManager->SetDirtyByContent(true);
}

void UpdateAllCaches() {
    if (CacheManager) CacheManager->UpdateAllCache();
}

void DebugLine(const std::string& text, uint8_t color = 0) {
    if (Console && Console->InDebugMode) Console->Display(text, color);
}

// Gives 0 without a paper or layer manager, so loops over the layers simply do not run.
int32_t LayerCount() {
    return Paper && Paper->LayerManager ? Paper->LayerManager->Count() : 0;
}

// A true result also proves that Paper and its layer manager exist, since the count would
// otherwise be 0. Callers rely on this and use Paper without another test.
bool ValidIndex(int32_t i) {
    return i >= 0 && i < LayerCount();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Swaps and reorderings

void TModPaintSim::SwapLayersAndRefresh(int32_t Index0, int32_t Index1, bool refreshUI, bool restoreWater,
                                        bool swapLayerColour) {
    if (!Paper) return;
    Paper->ClearSupPaintMap();
    Paper->SwapLayers(Index0, Index1);
    // The flag is raised for the one LBM render that follows the exchange and lowered again even
    // if that throws. Left up, it would affect later renders. With the LBM pass disabled nothing
    // is drawn and the flag just goes up and down.
    if (restoreWater) {
        FRestoreWater = true;
        try {
            if (SimStepper.LBMPassEnabled && RenderPass) RenderPass->Render(FBOLBMUpdate);
        } catch (...) {
            FRestoreWater = false;
            throw;
        }
        FRestoreWater = false;
    }
    // Both indices now hold another layer's content, so both distance maps are made again, after
    // the exchange.
    CallHook(Host.GenerateDistanceMap, Index0);
    CallHook(Host.GenerateDistanceMap, Index1);
    // Without refreshUI the caches, thumbnails and rows are left alone. That suits a temporary
    // exchange which is soon reversed; a caller that keeps the new order has to refresh them
    // itself.
    if (refreshUI) {
        MarkCachesDirty();
        CallHook(LayerOps.RefreshSettingsThumbnails);
        CallHook(LayerOps.SwapLayerRows, Index0, Index1, swapLayerColour);
    }
}

// The short form exchanges the top two layers, restores the water and leaves the interface alone.
void TModPaintSim::SwapLayersAndRefresh() {
    SwapLayersAndRefresh(0, 1, false, true, false);
}

// Only the top three layers take part; with two layers the cycle is one swap, with one nothing.
void TModPaintSim::LayerCycle(bool Doforward) {
    const int32_t n = std::min(LayerCount(), 3);
    if (n < 2) return;
    if (n == 2) {
        SwapLayersAndRefresh(0, 1, true, true, true);
    } else if (Doforward) {
        // Forward brings the third layer to the top: A, B, C becomes A, C, B and then C, A, B.
        SwapLayersAndRefresh(1, 2, true, true, true);
        SwapLayersAndRefresh(0, 1, true, true, true);
    } else {
        // Backward sends the top layer to third place: A, B, C becomes B, A, C and then B, C, A.
        // The same two swaps in the opposite order make this the exact inverse of the forward
        // cycle.
        SwapLayersAndRefresh(0, 1, true, true, true);
        SwapLayersAndRefresh(1, 2, true, true, true);
    }
    for (int32_t i = 0; i < LayerCount(); ++i)
        CallHook(Host.GenerateDistanceMap, i);
}

// The shared core of a user's move and its replay: it saves no undo step and does not check the
// indices, so both callers do that beforehand.
void TModPaintSim::LayerMove(int32_t SrcIndex, int32_t DstIndex) {
    if (!Paper) return;
    Paper->ClearSupPaintMap();
    Paper->MoveLayer(SrcIndex, DstIndex);
    DebugLine("Layer Moved " + std::to_string(SrcIndex) + ", " + std::to_string(DstIndex));
    // Only the top layer's distance map is renewed here. UserMoveLayer adds those of the source
    // and destination.
    CallHook(Host.GenerateDistanceMap, 0);
    MarkCachesDirty();
    CallHook(LayerOps.RefreshSettingsThumbnails);
}

// The debug planes follow the stack only in the console's debug mode and while they are on show;
// otherwise this costs nothing.
void TModPaintSim::AfterUserReorder() {
    if (Console && Console->InDebugMode && LayerOps.DebugPlanesVisible && LayerOps.DebugPlanesVisible() &&
        Paper)
        CallHook(LayerOps.RebuildDebugPlanes, Paper->PaintSimDimensons.TargetPaintMapDim);
}

void TModPaintSim::UserCycleLayers(bool Doforward) {
    // Tested before saving, so a cycle that would change nothing leaves neither an undo step nor a
    // recorded command.
    if (LayerCount() < 2) return;
    // The history undoes uaLayerCycle with a backward cycle and uaLayerCycleRev with a forward one.
    SaveUndo(Doforward ? uaLayerCycle : uaLayerCycleRev, Doforward ? 1 : 0);
    LayerCycle(Doforward);
    // In an 'L' command a first value of 1 marks a cycle and the second its direction. Moves and
    // swaps record 0 first, followed by their two indices.
    RecordCommand('L', {1.0f, Doforward ? 1.0f : 0.0f});
    AfterUserReorder();
}

// Entry for the undo history. It goes straight to LayerCycle, since saving or recording here would
// turn a replay into a new action.
void TModPaintSim::OnDoLayerCycle(bool aForward) {
    LayerCycle(aForward);
}

void TModPaintSim::UserMoveLayer(int32_t SrcIndex, int32_t DstIndex) {
    // Both indices are checked before the save, so a refused move leaves no trace in the history.
    if (!ValidIndex(SrcIndex) || !ValidIndex(DstIndex)) return;
    SaveUndo(uaLayerMove, SrcIndex, DstIndex);
    {
        // The viewer is frozen for this inner block alone and melts again, also after an
        // exception, before the distance maps are renewed and the command is recorded.
        TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
        LayerMove(SrcIndex, DstIndex);
    }
    CallHook(Host.GenerateDistanceMap, SrcIndex);
    CallHook(Host.GenerateDistanceMap, DstIndex);
    RecordCommand('L', {0.0f, float(SrcIndex), float(DstIndex)});
    AfterUserReorder();
}

void TModPaintSim::PerformUndoLayerMove(int32_t i, int32_t j, bool Reverse) {
    if (!ValidIndex(i) || !ValidIndex(j)) return;
    // The inverse of a move is the move back: one from 0 to 2 is undone as one from 2 to 0.
    if (Reverse) std::swap(i, j);
    TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
    LayerMove(i, j);
}

// The same sequence as a move: check, save for undo, change with the viewer frozen, record. The
// refresh is asked for in full, because the new order stays.
void TModPaintSim::UserSwapLayers(int32_t Index0, int32_t Index1) {
    if (!ValidIndex(Index0) || !ValidIndex(Index1)) return;
    SaveUndo(uaLayerSwap, Index0, Index1);
    {
        TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
        SwapLayersAndRefresh(Index0, Index1, true, true, true);
    }
    RecordCommand('L', {0.0f, float(Index0), float(Index1)});
    AfterUserReorder();
}

// Exchanging the same two layers again restores the order, so one call serves undo and redo and
// needs no direction.
void TModPaintSim::PerformUndoLayerSwap(int32_t i, int32_t j) {
    if (!ValidIndex(i) || !ValidIndex(j)) return;
    {
        TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
        SwapLayersAndRefresh(i, j, true, true, true);
    }
    TLayerManager& lm = *Paper->LayerManager;
    // In this mode the selection has to be applied again after the exchange. With layers 0 and 2
    // swapped and 0 active, the hook gets (0, 2); in any other case it gets (2, 0).
    if (lm.SelectActiveLayerMode()) {
        if (lm.ActiveLayerIndex() == i)
            CallHook(LayerOps.ReapplyActiveLayer, i, j);
        else
            CallHook(LayerOps.ReapplyActiveLayer, j, i);
    }
}

// The bottom layer comes to the top and the others move down one.
void TModPaintSim::ShiftLayersDown() {
    TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
    // Works from the bottom upward, carrying the last layer along: A, B, C, D becomes A, B, D, C,
    // then A, D, B, C, then D, A, B, C. Running the loop the other way would move the top layer
    // down instead.
    for (int32_t n = LayerCount() - 1; n >= 1; --n)
        SwapLayersAndRefresh(n, n - 1, true, true, true);
}

// The top layer goes to the bottom.
void TModPaintSim::ShiftLayersUp() {
    // The inverse of ShiftLayersDown, carrying the top layer along: A, B, C becomes B, A, C and
    // then B, C, A. With one layer or none the loop does not run.
    for (int32_t n = 1; n < LayerCount(); ++n)
        SwapLayersAndRefresh(n, n - 1, true, true, true);
}

// ---------------------------------------------------------------------------------------------------
// Merging

namespace {

// The common end of both merge methods, to be called after the layer manager has merged, since it
// clears paint whose content must already be in the other layer.
void AfterMerge(TModPaintSim& sim, int32_t upper, int32_t lower) {
    CallHook(sim.Host.GenerateDistanceMap, upper);
    CallHook(sim.Host.GenerateDistanceMap, lower);
    Paper->ClearContent(true, pcWetPaint | pcSettledPaint);
    MarkCachesDirty();
    // An artwork of version 15 or lower triggers the version hook after a merge; one of version 16
    // does not. With no version hook bound the step is skipped.
    if (sim.LayerOps.ArtworkFileVersion && sim.LayerOps.ArtworkFileVersion() < 16)
        CallHook(sim.LayerOps.FileVersionToSave);
}

} // namespace

void TModPaintSim::MergeLayers(bool ForceSettle) {
    if (!Paper || LayerCount() < 2) return;
    // The active layer merges into the one below it; the bottom layer has none (an added layer
    // leaves the active layer anywhere in the stack).
    const int32_t act = Paper->LayerManager->ActiveLayerIndex();
    // In a stack of three, an active index of 2 has nothing below it and stops here, before the
    // wait cursor and the undo step.
    if (act < 0 || act >= LayerCount() - 1) return;
    TWaitCursorHook wait(LayerOps.WaitCursor);
    // Taken ahead of the settling as well as the merge, because settling already alters both
    // layers.
    SaveUndo(uaMergeLayer, 0, 0, true);
    {
        TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
        // The brackets close in reverse order: the tree ends its update first and the viewer melts
        // after it, so the view comes back with the rows already up to date.
        TBracket tree(LayerOps.BeginTreeUpdate, LayerOps.EndTreeUpdate);
        if (ForceSettle)
            for (int k = 0; k < 2; ++k) {
                // Each round exchanges the pair, then fills the mask and settles. The first round
                // does so with the lower layer in the active place, the second with the original
                // layer back there. Two exchanges cancel out, so the merge finds the original
                // order.
                SwapLayersAndRefresh(act, act + 1, false, true, false);
                CallHook(LayerOps.DryMaskFill);
                CallHook(LayerOps.SettleTopLayer);
            }
        Paper->LayerManager->MergeLayers(GetMemViewer());
        // Inside the tree's update: the rows refresh once the merged layer is cleared.
        AfterMerge(*this, act, act + 1);
    }
    // Runs after the brackets have closed, so the caches are updated from the merged stack with
    // the viewer live again.
    if (CacheManager) CacheManager->UpdateAllCache();
}

void TModPaintSim::MergeLayersNew(bool ForceSettle) {
    if (!Paper) return;
    TLayerManager& lm = *Paper->LayerManager;
    const int32_t act = lm.ActiveLayerIndex();
    // The bottom layer has nothing beneath it to merge into, so the method ends before any undo
    // step is saved.
    if (act >= lm.Count() - 1) return;
    TWaitCursorHook wait(LayerOps.WaitCursor);
    SaveUndo(uaMergeLayer, 0, 0, true);
    {
        TBracket frozen(LayerOps.FreezeViewer, LayerOps.MeltViewer);
        TBracket tree(LayerOps.BeginTreeUpdate, LayerOps.EndTreeUpdate);
        // The earlier state is remembered so that a simulation the user had already paused stays
        // paused after the merge.
        const bool wasPaused = FPaintSystemPaused;
        // Declared last and so closed first: the simulation returns to its former state before the
        // tree and the viewer are released, also when a settle or the merge throws.
        TBracket pause([this] { SetPaintSystemPaused(true); },
                       [this, wasPaused] { SetPaintSystemPaused(wasPaused); });
        if (ForceSettle) {
            // The active layer settles in place; the one below is brought up to settle and put back.
            CallHook(LayerOps.DryMaskFill);
            CallHook(LayerOps.SettleTopLayer);
            // An uneven number of exchanges would leave the pair reversed for the merge, so this
            // one is matched by another after the lower layer has settled.
            SwapLayersAndRefresh(act, act + 1, false, true, false);
            CallHook(LayerOps.DryMaskFill);
            CallHook(LayerOps.SettleTopLayer);
            SwapLayersAndRefresh(act, act + 1, false, true, false);
        }
        lm.MergeLayers(GetMemViewer());
        AfterMerge(*this, act, act + 1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Paper size and flips

void TModPaintSim::UserCropExpand(const TMargin4i& LDelta) {
    UserCropExpand(LDelta.Left, LDelta.Top, LDelta.Right, LDelta.Bottom);
}

void TModPaintSim::UserCropExpand(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    if (!Paper) return;
    TWaitCursorHook wait(LayerOps.WaitCursor);
    CallHook(LayerOps.ScreenHint, std::string(_("Changing paper dimensions.")));
    if (UndoManager) {
        TUndoOperation op;
        op.ActionType = uaCropExpand;
        // The margins are stored with the step, as the replay works from them by way of
        // OnUndoRedoCropExpand. The save must happen while the paper still has its old size.
        op.Delta.Assign(Left, Top, Right, Bottom);
        op.WholeDryMask = true;
        UndoManager->SaveToUndo(true, op, true);
    }
    CallHook(LayerOps.ScreenHint, std::string(_("Changing paper dimensions..")));
    CallHook(LayerOps.UpdateReferenceDimScale);
    Paper->CropExpand(Left, Top, Right, Bottom);
    // The resize leaves the active layer with new dry mask content, so its mipmaps are brought up
    // to date before the caches and the render use them.
    if (TCustomPaintLayer* a = Paper->ActiveLayer()) a->UpdateDryMaskMapMipmap(true);
    CallHook(LayerOps.ScreenHintDone, std::string(_("Paper crop/expand done")));
    UpdateAllCaches();
    CallHook(LayerOps.RenderNow);
}

void TModPaintSim::OnUndoRedoCropExpand(const TMargin4i& Delta) {
    // The replay changes the paper and nothing else: no new undo step, hints or cache update,
    // which belong to the user's operation.
    if (Paper) Paper->CropExpand(Delta);
}

// Takes no undo step of its own. A flip is its own inverse, so the undo history calls this same
// method through OnDoFlipH to go back or forward.
void TModPaintSim::FlipArtworkHorizontal(bool AllLayers) {
    if (!Paper) return;
    Paper->FlipHorizontal(AllLayers);
    // The reference pictures turn only together with the whole stack; flipping them for a single
    // layer would put them out of line with the others.
    if (AllLayers) CallHook(LayerOps.FlipReferenceImages, false);
    UpdateAllCaches();
    CallHook(LayerOps.RefreshSettingsThumbnails);
}

void TModPaintSim::FlipArtworkVertical(bool AllLayers) {
    if (!Paper) return;
    Paper->FlipVertical(AllLayers);
    if (AllLayers) CallHook(LayerOps.FlipReferenceImages, true);
    UpdateAllCaches();
    CallHook(LayerOps.RefreshSettingsThumbnails);
}

// ---------------------------------------------------------------------------------------------------
// Layer count and format

void TModPaintSim::UserSetLayerCount(int32_t aCount) {
    // Setting the present count again is a no-op, so neither the thumbnails nor the layer toggles
    // are reset by it.
    if (!Paper || aCount == LayerCount()) return;
    CallHook(LayerOps.SetThumbnailLayerCount, aCount);
    Paper->LayerManager->SetLayerCount(aCount);
    // The count is read back from the layer manager instead of using aCount, so the toggles match
    // the layers that really exist.
    InitLayerToggle(LayerCount());
}

void TModPaintSim::ConvertOldLayerFormat() {
    if (Console) Console->Display("ConvertOldLayerFormat", 3);
    FConvertLayerFormat = true;
    try {
        // The conversion happens as a side effect of an ordinary exchange made while the flag is
        // up. The plain exchange at the end then puts the two layers back in order, and the flag
        // must be down by then.
        SwapLayersAndRefresh(0, 1, false, true, false);
    } catch (...) {
        FConvertLayerFormat = false;
        throw;
    }
    FConvertLayerFormat = false;
    SwapLayersAndRefresh(0, 1, false, true, false);
}

// ---------------------------------------------------------------------------------------------------
// Events

void TModPaintSim::OnPaperHasContentChange(bool aHasContent) {
    CallHook(LayerOps.SetFileStatus, aHasContent);
}

void TModPaintSim::OnActiveLayerIndexChange(int32_t aActiveLayerIndex) {
    // The cache manager learns of the new index before the layer row is selected, so anything the
    // row's hook sets off meets caches that already know it.
    if (CacheManager) CacheManager->OnActiveLayerIndexChange(aActiveLayerIndex);
    CallHook(LayerOps.SelectLayerRow, aActiveLayerIndex);
}

// ---------------------------------------------------------------------------------------------------
// Layer visibility overrides

// A layer without a value in aLayerAlphas keeps its toggle (and its saved value is its own).
void TModPaintSim::PushLayerToggles(const std::vector<float>& aLayerAlphas) {
    const int32_t n = LayerCount();
    // There is one saved set, not a stack: a second push before the pop would overwrite the
    // original toggles with the overrides. Pushes and pops must therefore come in strict pairs.
    FSaveLayerToggles.resize(static_cast<size_t>(n), 1.0f);
    for (int32_t i = 0; i < n; ++i) {
        TPaintLayerInfo& l = Paper->LayerManager->Layer(i).PaintLayerInfo;
        FSaveLayerToggles[size_t(i)] = l.LayerToggle;
        // With three layers and {0.5}, layer 0 gets 0.5 while layers 1 and 2 keep their toggles.
        if (size_t(i) < aLayerAlphas.size()) l.LayerToggle = aLayerAlphas[size_t(i)];
    }
}

void TModPaintSim::PopLayerToggles() {
    // The smaller of the two counts is used, so a layer added or removed since the push cannot
    // lead past the end of either list.
    const int32_t n = std::min<int32_t>(LayerCount(), int32_t(FSaveLayerToggles.size()));
    for (int32_t i = 0; i < n; ++i)
        Paper->LayerManager->Layer(i).PaintLayerInfo.LayerToggle = FSaveLayerToggles[size_t(i)];
}

float TModPaintSim::GetLayerAlpha(int32_t index) const {
    // An index outside the stack counts as invisible, which also covers the time before a paper
    // exists.
    if (index < 0 || index >= LayerCount()) return 0.0f;
    const TPaintLayerInfo& l = Paper->LayerManager->Layer(index).PaintLayerInfo;
    // When layers are output one by one, the toggle alone decides; the layer's own alpha is left
    // out of the result.
    if (FlagOutputIndividualLayers) return l.LayerToggle;
    return l.LayerAlphaWithToggle();
}

// ---------------------------------------------------------------------------------------------------
// Wiring

void TModPaintSim::BindLayerOpEvents() {
    // Replays are wired to the variants that save no undo step. Binding the User methods here
    // would make every undo add a new entry to the history.
    if (UndoManager) {
        TUndoManager& u = *UndoManager;
        u.OnDoLayerSwap = [this](int32_t i, int32_t j) { PerformUndoLayerSwap(i, j); };
        u.OnDoLayerMove = [this](int32_t i, int32_t j, bool r) { PerformUndoLayerMove(i, j, r); };
        u.OnShiftLayersUp = [this] { PerformShiftLayersUp(); };
        u.OnDoLayerCycle = [this](bool forward) { OnDoLayerCycle(forward); };
        // The scope is asked for at the moment of the replay. With no hook bound it counts as
        // false, and the reference pictures are not flipped.
        u.OnDoFlipH = [this] { FlipArtworkHorizontal(Host.ApplyToAllLayers && Host.ApplyToAllLayers()); };
        u.OnDoFlipV = [this] { FlipArtworkVertical(Host.ApplyToAllLayers && Host.ApplyToAllLayers()); };
        u.OnDoCropExpand = [this](const TMargin4i& d) { OnUndoRedoCropExpand(d); };
        // Undoing an RGBA conversion puts the artwork back into alpha-from-RGB mode.
        if (!u.MainWindow.SetArtworkAlphaMode)
            u.MainWindow.SetArtworkAlphaMode = [](bool alphaMode) {
                AlphaModeMan.SetAlphaMode(alphaMode ? laPreMultipliedRGBA : laAlphaFromRGB);
            };
    }
    if (BrushHead && BrushHead->BrushLoading) AlphaModeMan.ApplyTo(*BrushHead->BrushLoading);
    if (Paper) {
        Paper->OnHasContentChange = [this](bool has) { OnPaperHasContentChange(has); };
        // The simulation textures follow the paper's dimensions (cropped or expanded in place when
        // the operation says so); the paper-operations panel adds its size display to this.
        Paper->OnUpdateSimDimensons = [this](const TPaintSimDimensons& dims, const TCropExpandOp& op) {
            InitTextures(dims, true, false, op);
        };
        if (Paper->LayerManager)
            Paper->LayerManager->OnActiveLayerIndexChange = [this](int32_t i) {
                OnActiveLayerIndexChange(i);
            };
    }
}

} // namespace lw

namespace lw {

// ---------------------------------------------------------------------------------------------------
// Format conversions between alpha-from-RGB and RGBA

bool TModPaintSim::ConvertFormatToRGBA(float value) {
    // The value is handed to the conversion shader as the first component of its parameter; the
    // way back passes 0 there.
    return ConvertAllLayersFormat(4, value, "ConvertFormatTo RGBA all layers...");
}

bool TModPaintSim::ConvertFormatToRGB() {
    return ConvertAllLayersFormat(5, 0.0f, "ConvertFormat back to RGB all layers...");
}

// True means there is no layer besides the active one. False is returned when others were visited
// too, but also when nothing was done for lack of a paper or TexOp, so it does not by itself
// signal a failure.
bool TModPaintSim::ConvertAllLayersFormat(int32_t mode, float value, const char* consoleLine) {
    if (!Paper || !TexOp) return false;
    if (Console) Console->Display(consoleLine);
    TFormatConverter c;
    c.FConvertFormatMode = mode;
    c.FConvertFormatParam = {value, 0.0f, 0.0f, 0.0f};
    auto convert = [this, &c](TGLTexture& src, TGLTexture& dst) {
        c.FConvertFormatSource = {&src};
        c.FConvertFormatTarget = {&dst};
        // The frame buffer takes the target's size before each render, because one converter and
        // one buffer serve maps that may differ in size.
        FBOConvertFormat.SetSize({dst.Width(), dst.Height()});
        TexOp->RenderPass(FBOConvertFormat, TGLTextureArray{&dst}, c);
    };
    TLayerManager& lm = *Paper->LayerManager;
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    for (auto [set, name] : {std::pair{s.PaintMap, "PaintMap"}, std::pair{s.DryPaint, "DryPaintMap"}}) {
        if (!set) continue;
        const int i = set->IndexOf(name);
        // A shader must not sample the texture it draws into, so the result goes to pong and is
        // copied back. Ping remains the current side, now in the new format, and no flip is
        // needed.
        convert(*set->PingTex(i), *set->PongTex(i));
        set->CopyPongToPing(i);
    }
    // An inactive layer keeps its wet paint too ("Ly0PaintMap" holds the paint map as it was): both
    // of its maps go the same way, or its wet paint would stay in the other format.
    TGLMaterialLibrary temp{"MLConvertTemp"};
    // One scratch texture serves every inactive map in turn; it goes away with the local library
    // at the end of the method.
    TGLTexture& tmp = temp.Add("Temp").Texture;
    bool other = false;
    for (int32_t k = 0; k < lm.Count(); ++k) {
        // The active layer's maps were converted above through its ping-pong sets. Taking it again
        // here could apply the conversion twice.
        if (k == lm.ActiveLayerIndex()) continue;
        other = true;
        TCustomPaintLayer& l = lm.Layer(k);
        for (TGLTexture* t : {l.PaintMap(), l.DryPaintMap()}) {
            if (!t || t->Width() <= 0) continue;
            // These maps have no second side, so the old content is cloned first and the
            // conversion then draws from the clone into the original.
            TexOp->CloneTex(tmp, *t);
            convert(tmp, *t);
        }
    }
    return !other;
}

} // namespace lw
