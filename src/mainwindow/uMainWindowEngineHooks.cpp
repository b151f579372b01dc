// The engine hooks the main window answers itself: the viewer buffer's freeze and melt around layer,
// extra-image and bitmap renders, the current artwork file's version and status, the view's scale,
// zoom and checker size, the modifier keys, the window's undo state and start-up flag, the brush's
// height above the paper and its straightening after a stroke, and the brush-dimension change.
// Everything bound here is emptied again by UnbindEngineHooks (the window's end).
#include <glm/trigonometric.hpp>

#include "uBrushHead.h"
#include "uCacheCompositing.h"
#include "uFileIO.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPointerDispatch.h"
#include "uSimComposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uStrokeRecorder.h"
#include "uTexOpBindings.h"
#include "uUsageLog.h"
#include "uPaper.h"
#include "uPanelValues.h"
#include "uEffectorManager.h"
#include "uVisShaders.h"

namespace lw {

void TMainWindow::BindEngineHooks() {
    // The viewer buffer keeps its last picture while layers are exchanged, the painting renders into
    // the underlay or a bitmap is rendered off-screen.
    auto freeze = [this] { Viewer.Freeze(); };
    auto melt = [this] { Viewer.Melt(); };
    FSim.LayerOps.FreezeViewer = FSim.ExtraImageOps.FreezeViewer = CacheDisplayHost.FreezeViewer = freeze;
    FSim.LayerOps.MeltViewer = FSim.ExtraImageOps.MeltViewer = CacheDisplayHost.MeltViewer = melt;
    FSim.LayerOps.RenderNow = [this] { RenderViewer(); };
    // A long layer or paper operation shows the wait cursor and its progress in the screen hint line;
    // the closing line goes by itself.
    FSim.LayerOps.WaitCursor = [this](bool show) {
        if (Host.WaitCursor) Host.WaitCursor(show);
    };
    FSim.LayerOps.ScreenHint = [this](const std::string& text) {
        if (Host.DisplayHint) Host.DisplayHint(text, false);
    };
    FSim.LayerOps.ScreenHintDone = [this](const std::string& text) {
        if (Host.DisplayHint) Host.DisplayHint(text, true);
    };

    // The current artwork file: its version and the status the paper's content gives it. The content
    // an artwork brings while it loads leaves it "loaded" (start-up reads that to skip restoring the
    // last session over a file it was asked to open).
    FSim.LayerOps.ArtworkFileVersion = [] { return CurrentArtworkFile.FFileVersion; };
    FSim.LayerOps.FileVersionToSave = [] { CurrentArtworkFile.FileVersionToSave(true); };
    FSim.LayerOps.SetFileStatus = [this](bool hasContent) {
        if (FSim.ArtworkLoading) return;
        CurrentArtworkFile.FileStatus = hasContent ? fsUnSaved : fsNewBlank;
    };

    // The view: the user camera's scale, screen pixels per paper texel, the checker size, the
    // AA-snapped display and the panning state.
    FSim.TexOpHost.MainCameraSceneScale = [this] {
        return Scene.GLCameraUser ? Scene.GLCameraUser->SceneScale : 1.0f;
    };
    FSim.TexOpHost.RepaintMainViewer = [this] {
        if (Host.InvalidateViewer) Host.InvalidateViewer();
    };
    auto snapped = [this] { return Modes.AASnap.GetSnappedForAADisplay(); };
    FSim.TexOpHost.LayersSnappedForAA = CacheDisplayHost.LayersSnappedForAA = snapped;
    CacheDisplayHost.PixelScaling = [this] { return View.GetPixelScaling(); };
    CacheDisplayHost.CheckerScale = [this] { return View.FCheckerScale; };
    CacheDisplayHost.InUndoRedo = [this] { return IsUserUndoRedoing(); };
    VisDisplayHost.DPIScale = [this] { return FDPIScale; };
    VisDisplayHost.PanningOrTouchRender = [this] { return UserPanning || (Pointer && Pointer->UserPanning); };

    // The Ctrl key as the cursor manager last saw it (the wet-area lock and the flow pass read it).
    auto ctrl = [this] { return CursorManager && CursorManager->CtrlPressed; };
    SimStepper.Host.CtrlPressed = ctrl;
    // A press that moves a layer deposits nothing.
    SimStepper.Host.MovingLayer = [this] { return Pointer && Pointer->FSPanningLayer; };
    if (TSimFlowPasses* f = FSim.FlowPasses()) f->Host.CtrlPressed = ctrl;

    // The tool-switch hints wait for the start-up's end; every stroke counts in the usage log.
    if (TSimStrokeEvents* e = FSim.StrokeEvents()) {
        e->Host.StartedUp = [this] { return FAppStarted; };
        e->Host.CountStroke = [] {
            if (ModUserData) ModUserData->UsageLog.LogStrokeCount();
        };
    }

    if (BrushHead) {
        // After straightening the brush hangs just above the paper, then the head takes the pose.
        BrushHead->Host.AdjustBrushHeightAboveSurface = [this] {
            if (!BrushHead || !BrushPose) return;
            // A playing recording holds the brush: its next pose places the straightened head, as in
            // the replay tool.
            if (StrokeRecorder && StrokeRecorder->IsInControl()) return;
            BrushPose->SetGLBrushHeight(BrushHead->GetUpHeight(BrushPose->GLBrushHeight(), true));
            BrushPose->UpdateBrushPosture(false, false);
        };
        BrushHead->Host.DebugMode = [this] { return Host.DebugMode && Host.DebugMode(); };
        // A new head takes the view's current rotation; later turns reach it through the view.
        if (Scene.DCBrushPosAndViewAdjust && View.Host.BrushViewRotateAngle)
            View.Host.BrushViewRotateAngle(glm::radians(View.ViewRotateAngle()));
    }
    if (Scene.DCBrushPosAndViewAdjust && View.Host.FlowGravityViewAngle) {
        // So does the module's flow gravity.
        View.Host.FlowGravityViewAngle(View.ViewRotateAngle());
    }
    // At a frame's end after a stroke (with the stiffness at 1): the brush straightens unless the
    // pointer does not drive it, a stroke is open or the recorder holds the brush.
    SimStepper.Host.CheckStraightenBrush = [this] {
        if (!BrushHead || !BrushDrivingEnabled || BrushHead->IsStroking()) return;
        if (StrokeRecorder && StrokeRecorder->IsInControl()) return;
        BrushHead->Straighten(!BrushHead->IsInSprayerMode());
    };
    // The brush's size changed: its height (not in sprayer mode), handle model and apparent size.
    FSim.Host.OnBrushDimChange = [this] {
        if (!BrushHead) return;
        if (BrushPose && !BrushHead->IsInSprayerMode()) BrushPose->SetGLBrushHeight(BrushHead->AbsoluteLength() * 0.1f);
        if (BrushVisuals) BrushVisuals->OnBrushDimChange();
        if (BrushPose && Scene.GLCameraUser)
            BrushPose->UpdateBrushApparentSize(BrushHead->AbsoluteSize(), Scene.GLCameraUser->SceneScale);
        // The 2-D stamp keeps the brush's size on the paint map, times the developer's scaling.
        if (EffectorManager && EffectorManager->Stamp2D && Paper)
            EffectorManager->Stamp2D->SetScale(Stamp2DScale(FSim.Settings, BrushHead->UserScale(),
                                                            Paper->PaintSimDimensons.GetPaintMapDim().Height));
    };
    // A replayed 'd': the colour panel's values take the deposition slider's move.
    if (Playback)
        Playback->Host.SetDepositionParam = [this](int kind, float v) {
            if (FComposition) FComposition->Colors.SetDepositionParam(kind, v);
        };
    FEngineHooksBound = true;
}

void TMainWindow::UnbindEngineHooks() {
    if (!FEngineHooksBound) return;
    FEngineHooksBound = false;
    FSim.LayerOps.FreezeViewer = FSim.ExtraImageOps.FreezeViewer = CacheDisplayHost.FreezeViewer = nullptr;
    FSim.LayerOps.MeltViewer = FSim.ExtraImageOps.MeltViewer = CacheDisplayHost.MeltViewer = nullptr;
    FSim.LayerOps.RenderNow = nullptr;
    FSim.LayerOps.WaitCursor = nullptr;
    FSim.LayerOps.ScreenHint = FSim.LayerOps.ScreenHintDone = nullptr;
    FSim.LayerOps.ArtworkFileVersion = nullptr;
    FSim.LayerOps.FileVersionToSave = nullptr;
    FSim.LayerOps.SetFileStatus = nullptr;
    FSim.TexOpHost.MainCameraSceneScale = nullptr;
    FSim.TexOpHost.RepaintMainViewer = nullptr;
    FSim.TexOpHost.LayersSnappedForAA = CacheDisplayHost.LayersSnappedForAA = nullptr;
    CacheDisplayHost.PixelScaling = nullptr;
    CacheDisplayHost.CheckerScale = nullptr;
    CacheDisplayHost.InUndoRedo = nullptr;
    VisDisplayHost.DPIScale = nullptr;
    VisDisplayHost.PanningOrTouchRender = nullptr;
    SimStepper.Host.CtrlPressed = nullptr;
    SimStepper.Host.MovingLayer = nullptr;
    if (TSimFlowPasses* f = FSim.FlowPasses()) f->Host.CtrlPressed = nullptr;
    if (TSimStrokeEvents* e = FSim.StrokeEvents()) {
        e->Host.StartedUp = nullptr;
        e->Host.CountStroke = nullptr;
    }
    if (BrushHead) {
        BrushHead->Host.AdjustBrushHeightAboveSurface = nullptr;
        BrushHead->Host.DebugMode = nullptr;
    }
    SimStepper.Host.CheckStraightenBrush = nullptr;
    FSim.Host.OnBrushDimChange = nullptr;
    if (Playback) Playback->Host.SetDepositionParam = nullptr;
}

} // namespace lw
