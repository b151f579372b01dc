/*
 * Carries out the user's commands on the paint: clearing, drying, wetting, settling, lifting,
 * snapping layers down and flipping. A command typically checks that no stroke is in the way,
 * saves undo while the old paint is still there, hands the work to the simulation or one of its
 * helpers, and ends in Changed so that the window and host catch up. Most collaborators are
 * globals or optional hooks, tested before use. Clean-up that must happen on every exit sits in
 * destructors of small local structs.
 */
#include "uPaintOps.h"

#include <chrono>
#include <cstdio>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uClock.h"
#include "uConsole.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uMainWindow.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPanelValues.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUsageLog.h"
#include "uHookCall.h"

namespace lw {

namespace {

bool Recording() {
    return StrokeRecorder && StrokeRecorder->IsRecording();
}

bool Stroking() {
    return BrushHead && BrushHead->IsStroking();
}

void Log(const std::string& text) {
    if (Console) Console->Display(text);
}

} // namespace

TPaintOps::TPaintOps(TMainWindow& window, TModPaintSim& sim) : FWindow(window), FSim(sim) {}

TPaintOps::~TPaintOps() = default;

// Has to run before the paint is altered, as it stores the present state. The operation covers the
// whole texture. Without an undo manager the command still goes ahead, with nothing to undo.
void TPaintOps::SaveUndo(int actionType, bool wholeDryMask, bool asNewAction) {
    if (!UndoManager) return;
    UndoManager->SaveToUndo(asNewAction,
                            MakeUndoOperation(static_cast<TUndoAction>(actionType), kWholeTextureRect,
                                              wholeDryMask, qtUndefined, 0),
                            true);
}

void TPaintOps::Changed() {
    FWindow.UpdateUndoRedoEnabled();
    if (Host.AfterPaintChange) Host.AfterPaintChange();
}

// ---- clearing

void TPaintOps::UserClearPaper(bool ClearActiveLayerOnly, bool ClearUnderLayToo,
                               TPaperClearFlagSet aClearFlagSet) {
    if (!Paper || !Paper->LayerManager) return;
    TWaitCursorHook wait(FWindow.Host.WaitCursor);
    // The two clears are alternatives, whatever the parameter's name suggests: with
    // ClearUnderLayToo set, the paint stays as it is and only a loaded underlay is cleared.
    if (!ClearUnderLayToo) {
        const auto start = std::chrono::steady_clock::now();
        SaveUndo(ClearActiveLayerOnly ? uaActiveLayer : uaAllLayersSanRef, true, false);
        Paper->ClearContent(ClearActiveLayerOnly, aClearFlagSet);
        // Nothing is left to lose only when every layer lost its wet and its settled paint; a clear
        // of one layer (of several) or of one kind of paint keeps the question at quit.
        const bool everything = (aClearFlagSet & pcWetPaint) && (aClearFlagSet & pcSettledPaint) &&
                                (!ClearActiveLayerOnly || Paper->LayerManager->Count() == 1);
        if (everything) FWindow.ClearNeedPromptSave();
        if (CacheManager) {
            CacheManager->SetDirtyByContent(true);
            if (!ClearActiveLayerOnly) CacheManager->UpdateAllCache();
        }
        SimStepper.SetPaperWet(false);
        FWindow.UpdateFPSOrZoomDisplay();
        // Comes after the clear so that it wets the emptied paper. It makes its own readiness
        // check and its own undo save.
        if (SuminagashiAutoWetPaper(FSim.Settings)) ActionWetWholePaper();
        const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
        // The longer text has 30 characters besides the number, so even a 20-character count fits
        // with its terminator.
        char line[64];
        std::snprintf(line, sizeof line, ClearActiveLayerOnly ? "Clear ClearActiveLayerOnly %ld ms" : "Clear %ld ms",
                      ms);
        Log(line);
    } else if (Host.UnderlayLoaded && Host.UnderlayLoaded() && Host.ClearUnderlay) {
        Host.ClearUnderlay();
    }
    // From here on the steps are shared by both branches, and they run even if no underlay was
    // there to clear.
    if (Host.LastArtworkCleared) Host.LastArtworkCleared();
    if (Recording()) StrokeRecorder->RecordCommand('c', std::vector<float>{});
    if (ModUserData) ModUserData->UsageLog.LogClear();
    // Changes what the next press means: while the flag holds, ActionClearActiveLayer clears all
    // layers and ClearFromIconOrPlayback turns to the underlay.
    ClearPresser.SetJustPressed(true);
    if (Host.RefreshThumbnails) Host.RefreshThumbnails();
    Changed();
}

void TPaintOps::ActionClearArtwork() {
    if (!FWindow.IsReadyForUserOperation()) {
        if (Stroking()) Log("Action_Clear blocked as BrushHead.IsStroking = true");
        return;
    }
    TActionBracket bracket(FWindow.ActionManager);
    UserClearPaper(false, false, pcWetPaint | pcSettledPaint);
}

void TPaintOps::ActionClearActiveLayer() {
    if (!FWindow.IsReadyForUserOperation()) return;
    TActionBracket bracket(FWindow.ActionManager);
    // The first press clears the active layer; another one while JustPressed still holds clears
    // them all.
    UserClearPaper(!ClearPresser.JustPressed(), false, pcWetPaint | pcSettledPaint);
}

void TPaintOps::ActionClearActiveLayerWetPaintOnly() {
    UserClearPaper(true, false, pcWetPaint);
}

void TPaintOps::ActionClearActiveLayerSettledPaintOnly() {
    UserClearPaper(true, false, pcSettledPaint);
}

void TPaintOps::ClearFromIconOrPlayback() {
    // The first call clears the paint of all layers, and a repeat while JustPressed holds clears
    // the underlay instead.
    UserClearPaper(false, ClearPresser.JustPressed(), pcWetPaint | pcSettledPaint);
}

// ---- drying and wetting

void TPaintOps::ActionDryPaper() {
    if (!FWindow.IsReadyForUserOperation() || !PaperDryer) return;
    PaperDryer->UserClickDryButton();
    FWindow.ResetIdle();
    Changed();
}

// A request made at a busy moment is kept and retried instead of being dropped. Asking again
// during the wait only restarts the count, so the paper is dried once.
void TPaintOps::ActionDryCompletely() {
    if (!PaperDryer) return;
    if (FWindow.IsReadyForUserOperation()) {
        DryCompletelyNow();
        return;
    }
    // Every 100 ms until ready, at most 100 times.
    if (!FDryWhenReady) {
        // Created on first need and reused afterwards; the handler reads the members, so resetting
        // FDryWaits gives each request its full 100 tries.
        FDryWhenReady = Clock().CreateTimer();
        FDryWhenReady->SetInterval(100);
        FDryWhenReady->OnTimer = [this](TTimer& t) {
            if (FWindow.IsReadyForUserOperation()) {
                t.SetEnabled(false);
                DryCompletelyNow();
            } else if (++FDryWaits >= 100) {
                t.SetEnabled(false);
            }
        };
    }
    FDryWaits = 0;
    FDryWhenReady->SetEnabled(false);
    FDryWhenReady->SetEnabled(true);
}

void TPaintOps::DryCompletelyNow() {
    // Cancels a waiting request, so that drying directly is not followed by a second run from the
    // timer.
    if (FDryWhenReady) FDryWhenReady->SetEnabled(false);
    if (!PaperDryer) return;
    PaperDryer->UserDryCompletely();
    FWindow.ResetIdle();
    Changed();
}

void TPaintOps::ActionRewetStrokes() {
    if (!PaperDryer) return;
    SaveUndo(uaActiveLayer, false, false);
    PaperDryer->RewetPaintedArea(0.05f);
    FWindow.ResetIdle();
    Changed();
}

void TPaintOps::ActionWetWholePaper() {
    if (!FWindow.IsReadyForUserOperation() || !PaperDryer) return;
    SaveUndo(uaActiveLayer, false, false);
    PaperDryer->WetWholePaper();
    FWindow.ResetIdle();
    Changed();
}

void TPaintOps::ActionResetActiveLayer() {
    SaveUndo(uaActiveLayer, true, false);
    FSim.ResetSimTextureMap();
    Changed();
}

// ---- settling and lifting

void TPaintOps::ActionSettlePaint() {
    // SettlePaint tests IsSettling as well, but the OverlaySettlePaint path does not pass through
    // it here.
    if (Stroking() || !PaintSettler || PaintSettler->IsSettling()) return;
    if (Host.OverlaySettlePaint)
        Host.OverlaySettlePaint();
    else
        SettlePaint(Host.SettleDegree ? Host.SettleDegree() : 1.0f, true, false, true);
    if (CacheManager) CacheManager->UpdateAllCache();
    if (Host.RefreshThumbnails) Host.RefreshThumbnails();
    Changed();
}

void TPaintOps::SettlePaint(float aDegree, bool aSaveUndo, bool OverrideRegional, bool DisplayScreenHint) {
    if (!PaintSettler || PaintSettler->IsSettling()) return;
    if (DisplayScreenHint) FWindow.DisplayHint(_("Settling paint..."));
    {
        TWaitCursorHook wait(FWindow.Host.WaitCursor);
        // Assigned on every call, so a value from an earlier settling never carries over.
        PaintSettler->OverrideRegional = OverrideRegional;
        // The destructor runs when the block closes, even if settling throws. Being declared after
        // the wait cursor, it is destroyed first, so the distance map is still made under that
        // cursor.
        struct TAfter {
            TModPaintSim& Sim;
            ~TAfter() {
                if (CacheManager) CacheManager->SetDirtyByContent(true);
                if (Sim.Host.GenerateDistanceMap && Paper && Paper->LayerManager)
                    Sim.Host.GenerateDistanceMap(Paper->LayerManager->ActiveLayerIndex());
            }
        } after{FSim};
        PaintSettler->SettlePaint(aDegree, aSaveUndo, false);
    }
    // Settled paint needs the newer artwork format.
    if (CurrentArtworkFile.FFileVersion < 16) CurrentArtworkFile.FileVersionToSave(true);
    if (DisplayScreenHint) FWindow.DisplayHintDone(_("Paint settled"));
}

void TPaintOps::ActionLiftPaint() {
    if (Stroking()) return;
    // Without the host's hooks the lift is limited to the wet area and uses degree 1.
    LiftPaint(Host.GlobalLift && Host.GlobalLift(), Host.LiftDegree ? Host.LiftDegree() : 1.0f, true);
    Changed();
}

void TPaintOps::LiftPaint(bool aisGlobal, float aDegree, bool aSaveUndo) {
    if (!PaintLifter) return;
    FWindow.DisplayHint(_("Lifting paint..."));
    {
        struct TAfter {
            TModPaintSim& Sim;
            ~TAfter() {
                if (CacheManager) CacheManager->SetDirtyByContent(true);
                if (Sim.Host.GenerateDistanceMap) Sim.Host.GenerateDistanceMap(0);
            }
        } after{FSim};
        PaintLifter->Rewet(aisGlobal, aDegree, aSaveUndo);
    }
    FWindow.DisplayHintDone(aisGlobal ? _("Paint lifted for whole paper") : _("Paint lifted on wet area"));
}

// ---- snapping down

void TPaintOps::ActionSnapDown(bool fromControl) {
    // Stops a second snap from starting while the first is still at work or waiting in its
    // question box. The reset struct below clears the flag on every way out, including the return
    // on Cancel.
    if (FSnappingDown || Stroking()) return;
    FSnappingDown = true;
    struct TReset {
        bool& F;
        ~TReset() { F = false; }
    } reset{FSnappingDown};
    // Only the hotkey path asks, and it also asks when no SnapDownConfirm hook is bound.
    if (!fromControl && (!Host.SnapDownConfirm || Host.SnapDownConfirm())) {
        TTaskRequest r;
        r.Title = _("Confirm");
        r.Instruction = _("You pressed hotkey for Snap Down");
        r.Content = _("Shall we proceed to Snap Down?");
        r.VerificationText = _("Don't ask again");
        r.Buttons = {{_("&Yes"), mrYes}, {_("&Cancel"), mrCancel}};
        r.DefaultResult = mrCancel;
        const TTaskResult answer = Prompter().TaskBox(r);
        // Stored before the answer is looked at, so ticking the box and then cancelling still
        // turns the question off.
        if (Host.SetSnapDownConfirm) Host.SetSnapDownConfirm(!answer.VerificationChecked);
        if (answer.Result != mrYes) return;
    }
    FWindow.DisplayHint(_("Snapping layers down..."));
    if (Underlay && Paper) {
        const float scale = FSim.Settings.Float(TLayersCtl::FrameSlider_Underlay_Scale);
        Underlay->TargetDim = Paper->PaintSimDimensons.GetScaledPaintDim(scale);
    }
    // Without a composition, the one-layer mode is used.
    switch (FWindow.Composition() ? FWindow.Composition()->Layers.SnapDownMode() : sdOneLayer) {
    case sdOneLayer:
        UserSnapDown(false);
        break;
    case sdAllLayers:
        UserSnapDown(true);
        break;
    case sdAllLayersAsFile:
        // The layers are merged only after the save reports success; otherwise they are left as
        // they are.
        if (Host.SaveArtworkForSnapDown && Host.SaveArtworkForSnapDown()) UserSnapDown(true);
        break;
    }
    FWindow.DisplayHintDone(_("Layers snapped down"));
}

void TPaintOps::UserSnapDown(bool SnapAllLayers) {
    FSim.UserSnapDown(SnapAllLayers);
    if (CacheManager) CacheManager->SetDirtyByContent(true);
    Changed();
}

// ---- flips

void TPaintOps::ActionFlipH() {
    if (Stroking()) return;
    // Saved with asNewAction true, unlike the clearing, rewetting and wetting commands above,
    // which pass false.
    SaveUndo(uaFlipH, false, true);
    FSim.FlipArtworkHorizontal(Host.ApplyToAllLayers && Host.ApplyToAllLayers());
    Changed();
}

void TPaintOps::ActionFlipV() {
    if (Stroking()) return;
    SaveUndo(uaFlipV, false, true);
    FSim.FlipArtworkVertical(Host.ApplyToAllLayers && Host.ApplyToAllLayers());
    Changed();
}

// ---- the pigment adjuster

void TPaintOps::ActionCyclePigmentAdjuster() {
    if (!BrushHead) return;
    // A held adjuster button is released and blender mode is left before cycling.
    if (Host.PigmentAdjusterButtonDown && Host.PigmentAdjusterButtonDown()) {
        if (Host.ReleaseSprayerButton) Host.ReleaseSprayerButton();
        BrushHead->SetBlenderMode(false);
    }
    // If cycling leads back into this method, the inner call skips the cycle, so one press moves
    // the adjuster one step.
    if (!FCyclingAdjuster) {
        FCyclingAdjuster = true;
        struct TReset {
            bool& F;
            ~TReset() { F = false; }
        } reset{FCyclingAdjuster};
        BrushHead->CyclePigmentAmountAdjuster();
    }
    // Recorded after cycling, so the command carries the newly chosen mode rather than the old
    // one.
    if (Recording())
        StrokeRecorder->RecordCommand('h', {3.0f, static_cast<float>(BrushHead->PigmentAdjusterMode())});
}

} // namespace lw
