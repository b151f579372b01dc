// Painting on the canvas from the main window's side: the brush pose and the pointer's stroke funnel
// bound to the frame loop, the simulation's stroke start, the quick-stroke records bound to the
// screen cache and the stepper, the recorder's frame step and playback, and the user's undo and redo.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uFileIO.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSCursor.h"
#include "uSimDeposition.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uStrokeFrame.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uViewCache.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class H, class F> void BindIfEmpty(H& hook, F&& f) {
    if (!hook) hook = std::forward<F>(f);
}
void Log(const std::string& text, uint8_t color = 0) {
    if (Console) Console->Display(text, color);
}
} // namespace

void TMainWindow::BindStroke() {
    BrushPose = std::make_unique<TBrushPose>(*this);
    Stroke = std::make_unique<TPointerToStroke>(*this);
    Playback = std::make_unique<TRecorderPlayback>(FSim);
    TBrushPose& pose = *BrushPose;
    TPointerToStroke& stroke = *Stroke;
    pose.Host.ResetIdle = [this] { ResetIdle(); };
    pose.Host.SetCursorPressure = [](float p) { SceneCursor.SetPressure(p); };
    pose.Host.DebugMode = [this] { return Host.DebugMode && Host.DebugMode(); };
    pose.Host.CursorClientPos = [this] {
        return Host.MouseClientPos ? Host.MouseClientPos() : TVector2f(0.0f);
    };
    stroke.StylusShift = [] { return 0.0f; };
    stroke.Host.CursorCanStartStroke = [this] { return Pointer->CursorCanStartStroke(false, false); };
    stroke.Host.RefreshUndoRedoEnabled = [this] { UpdateUndoRedoEnabled(); };
    stroke.Host.UserPanningOrManipulationPage = [this] {
        return UserPanning || ManipulationRenderPending();
    };
    stroke.Host.PaintSettlerOnStrokeUp = [] {
        if (PaintSettler) PaintSettler->DoOnStrokeUp();
    };
    stroke.MouseClientPos = [this] { return Host.MouseClientPos ? Host.MouseClientPos() : TVector2f(0.0f); };
    // The developer's frame-clock mode applies while the loop runs; a loop parked for power saving
    // wakes through its own path (the idle state and the clock's restart go with it).
    stroke.Host.SetCadencerMode = [this](int mode) {
        if (GLCadencer.Mode() == cmManual) return;
        if (mode >= cmManual && mode <= cmApplicationIdle) GLCadencer.SetMode(static_cast<TGLCadencerMode>(mode));
    };

    // The frame loop's entries of the brush and the pointer.
    TMainWindowHost& h = Host;
    BindIfEmpty(h.CursorCanStartStroke,
                [this] { return Pointer->CursorCanStartStroke(false, false); });
    BindIfEmpty(h.IsCursorDrivingBrush, [this] {
        return !UserPanning && BrushDrivingEnabled && !(StrokeRecorder && StrokeRecorder->IsInControl());
    });
    BindIfEmpty(h.CursorLeftButtonDown, [] { return SceneCursor.FLeftMouseButtonDown; });
    BindIfEmpty(h.UpdateBrushHeightByPressState, [this](bool pressed, bool immediate) {
        BrushPose->UpdateBrushHeightByPressState(pressed, immediate);
    });
    BindIfEmpty(h.UpdateBrushPosture, [this](bool onlyIfBig, bool skipDeform) {
        // A playing recording places the head from its poses as the replay tool does; the scene's
        // brush follows the pose's lifted tip.
        if (StrokeRecorder && StrokeRecorder->IsInControl() && Playback && Playback->PlayedPose()) {
            if (Playback->UpdatePlayedPosture(onlyIfBig, skipDeform))
                BrushPose->SetBrushPos(Playback->PlayedPose()->Pos);
            return;
        }
        BrushPose->UpdateBrushPosture(onlyIfBig, skipDeform);
    });
    BindIfEmpty(h.TrackBrushUp, [this] { Stroke->TrackBrushUp(); });
    BindIfEmpty(h.OverlayProgress, [this](double dt, double newTime) { Overlay.Progress(dt, newTime); });
    TOverlayStageHooks& o = Overlay.Hooks;
    BindIfEmpty(o.BrushStroking, [this] { return BrushStroking(); });
    BindIfEmpty(o.PressureHoverMode, [this] { return Modes.StylusInput.Mode == 1; });
    BindIfEmpty(o.MainWindowHasFocus, [this] { return Host.FormInFocus && Host.FormInFocus(); });
    BindIfEmpty(h.GetBrushUp, [this] { Stroke->GetBrushUp(); });
    BindIfEmpty(h.SetBrushOrientation, [this](float pitch, float roll, float turn) {
        BrushPose->SetBrushOrientation(pitch, roll, turn);
    });
    BindIfEmpty(h.CatchAllPointerDown, [this](float x, float y) {
        Stroke->CatchAllPointerDown(ssLeft, static_cast<int>(x), static_cast<int>(y), ptMouse);
    });
    BindIfEmpty(h.CatchAllPointerUp, [this](float x, float y) {
        Stroke->CatchAllPointerUp(ssLeft, static_cast<int>(x), static_cast<int>(y), ptMouse);
    });
    BindIfEmpty(h.QuickStrokeEnabled, [this] { return Modes.QuickStroke.Enabled; });
    BindIfEmpty(h.QuickStrokePreStep, [this] { Modes.QuickStroke.PreStep(); });
    BindIfEmpty(h.QuickStrokePostStep, [this] { Modes.QuickStroke.PostStep(); });

    // The simulation's stroke start and the brush's tuft length.
    FSim.Host.OnStrokeStart = [this] { OnStrokeStart(); };
    FSim.Host.OnTuftLengthChange = [this] { BrushPose->OnTuftLengthChange(); };
    if (BrushHead) Scene.DCBrushTurnAndBase->Position.y = BrushHead->Tufts->TuftLength();
    SimStepper.Host.QuickStroke = [this] { return Modes.QuickStroke.InNewStrokeMode; };
    // The footprint pass draws a quick-stroke stroke with its own programs, into the screen cache's
    // new-stroke layer while that is on.
    if (TSimDeposition* d = FSim.Deposition()) {
        d->Host.QuickStroke = [this] { return Modes.QuickStroke.InNewStrokeMode; };
        d->Host.NewStrokeMode = [] { return ScreenCaching && ScreenCaching->NewStrokeMode(); };
    }

    // Quick stroke mode over the screen cache and the stepper.
    TQuickStrokeModeHost& q = Modes.QuickStroke.Host;
    q.SetScreenCacheNewStrokeMode = [](bool v) {
        if (ScreenCaching) ScreenCaching->SetNewStrokeMode(v);
    };
    q.SetExtraBufferEnabled = [](bool v) {
        if (ScreenCaching) ScreenCaching->SetExtraBufferEnabled(v);
    };
    q.EraserActive = [] { return BrushHead && BrushHead->Eraser.FControl != ecOff; };
    q.ShowNewStrokeRender = [this](bool v) { ShowNewStrokeRender(v); };
    q.SetScissorObjectsVisible = [this](bool v) { SetQuickStrokeScissor(v); };
    q.ClearSupPaintMapLeavingWetBits = [this] {
        if (FSim.Initialized()) FSim.ClearSupPaintMapLeavingWetBits();
    };
    q.StepZero = [this] {
        if (FSim.Initialized()) SimStepper.Step(0, false);
    };
    q.GenerateSDF = [this](int layer) { Run(FSim.Host.GenerateDistanceMap, layer); };
    q.RenderScreenNow = [] {
        if (ScreenCaching) ScreenCaching->RenderNow(true);
    };
    q.RenderScreenContent = [] {
        if (ScreenCaching) ScreenCaching->RenderScreenContent(false);
    };
    q.CheckAndFixTextureSize = [] {
        if (ScreenCaching) ScreenCaching->CheckAndFixTextureSize();
    };
    q.BrushSpeed = [] {
        if (!BrushHead) return 0.0f;
        const TVector3f v = BrushHead->MotionVector.FVector;
        return std::sqrt(v.x * v.x + v.z * v.z);
    };
    q.WetStroke = [] { return BrushHead && BrushHead->IsWetstroke(); };
    q.SetFluidFrame = [](bool v) { SimStepper.SetFluidFrame(v); };
    q.DebugLine = [](const char* text) {
        if (Console) Console->DebugMsg(text);
    };
    // The view caches' whole update renders only while the window shows.
    if (!ViewCacheServices.MainWindowShowing)
        ViewCacheServices.MainWindowShowing = [this] { return FFormShown; };
    // With quick-stroke scissoring the stroke's layer is drawn again only over the stroke so far.
    ViewCacheServices.NewStrokeSceneRect = [this](glm::vec4& r) {
        if (!FQuickStrokeScissor || !FNewStrokeRender || !BrushHead || !FSim.FootprintScissoringEnabled())
            return false;
        const TSceneSpaceRect& s = BrushHead->BoundingRect.FStrokeRect;
        if (s.IsEmpty()) return false;
        r = glm::vec4(s.Left, s.Bottom, s.Right, s.Top);
        return true;
    };
    Modes.AASnap.Host.UpdateAllCache = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    Modes.AASnap.Host.DebugLine = q.DebugLine;

    // The recorder: "s" frames while recording, its playback while playing, its handlers.
    BindIfEmpty(h.RecorderFrame, [this] {
        if (!StrokeRecorder) return;
        if (StrokeRecorder->IsRecording()) {
            TStrokeFrame f;
            BrushPose->GetStrokeFrame(f);
            const bool first = !StrokeRecorder->PoseRecorded();
            StrokeRecorder->RecordPost(f);
            // The recording's first pose: the brush rests there, as its playback will start from it.
            if (first && StrokeRecorder->PoseRecorded() && Playback) Playback->RestAt(f.BrushPost);
        } else if (StrokeRecorder->IsPlaying()) {
            StrokeRecorder->ProgressPlaying();
        }
    });
    BindIfEmpty(h.RecorderInControl, [] { return StrokeRecorder && StrokeRecorder->IsInControl(); });
    TRecorderPlaybackHost& r = Playback->Host;
    r.SetBrush6DOF = [this](const TBrushPost& p, bool physics) {
        BrushPose->SetBrush6DOF(p, false, physics);
    };
    r.EndStroke = [this] { Stroke->EndStroke(); };
    r.OnRecorderStop = [this] { UpdateStateWithinMomentSinceStroking(); };
    r.UserUndo = [this] { return UserUndo(); };
    r.UserRedo = [this] { return UserRedo(); };
    r.ReadyForUserOperation = [this] { return IsReadyForUserOperation(); };
    if (StrokeRecorder) Playback->Bind(*StrokeRecorder);
}

void TMainWindow::UnbindStroke() {
    if (Playback) Playback->Unbind();
    FSim.Host.OnStrokeStart = nullptr;
    FSim.Host.OnTuftLengthChange = nullptr;
    SimStepper.Host.QuickStroke = nullptr;
    if (TSimDeposition* d = FSim.Deposition()) d->Host.QuickStroke = d->Host.NewStrokeMode = nullptr;
    ViewCacheServices.MainWindowShowing = nullptr;
    ViewCacheServices.NewStrokeSceneRect = nullptr;
}

void TMainWindow::OnStrokeStart() {
    // The on-canvas icons keep hidden until a moment after the stroke, unless the user keeps them.
    if (!Host.ScreenIconAutoHide || Host.ScreenIconAutoHide()) FWithinMomentSinceStroking = true;
    // A loading changed since it was last recorded goes into the recording before the stroke.
    if (Host.RecordPendingColorLoading) Host.RecordPendingColorLoading();
    if (Paper && Paper->LayerManager) {
        const TCustomPaintLayer* layer = Paper->LayerManager->ActiveLayer();
        if (layer && layer->PaintLayerInfo.LayerAlpha == 0.0f)
            SetCaptionMsg(_("[Caution] Active Layer Alpha = 0"));
    }
    if (Modes.QuickStroke.Enabled && BrushHead && !BrushHead->PusherMode() &&
        BrushHead->PigmentAdjusterMode() == paOff)
        Modes.QuickStroke.BeginStep();
}

// ---------------------------------------------------------------------------------------------
// undo and redo

bool TMainWindow::IsReadyForUserOperation() const {
    if (BrushHead && BrushHead->IsStroking()) return false;
    if (UndoManager && UndoManager->IsBusy()) return false;
    if (Paper && Paper->IsBusy()) return false;
    if (FileIOManager.IsBusy()) return false;
    if (ActionManager.IsWorking()) return false;
    return true;
}

void TMainWindow::DisplayHint(const std::string& text) {
    if (HUD && HUD->ScreenHint.HasLabel())
        HUD->ScreenHint.DisplayHint(text, false, true, true);
    else if (Host.DisplayHint)
        Host.DisplayHint(text, false);
}

void TMainWindow::DisplayHintDone(const std::string& text) {
    if (HUD && HUD->ScreenHint.HasLabel())
        HUD->ScreenHint.DisplayHintDone(text);
    else if (Host.DisplayHint)
        Host.DisplayHint(text + " \u2714", true);
}

void TMainWindow::UpdateUndoRedoEnabled() {
    const bool canUndo = UndoManager && UndoManager->CanUndo();
    const bool canRedo = UndoManager && UndoManager->CanRedo();
    if (OnUndoRedoEnabled) OnUndoRedoEnabled(canUndo, canRedo);
    if (HUD) HUD->UpdateUndoRedoEnabled(canUndo, canRedo);
}

namespace {
// What always follows an undo or redo, also when it failed.
struct TUndoRedoFollowUp {
    TMainWindow& W;
    bool Melt;
    ~TUndoRedoFollowUp() {
        if (Melt) W.Viewer.Melt();
        W.UpdateUndoRedoEnabled();
        W.ResetIdle();
        if (CacheManager) CacheManager->UpdateAllCache();
        if (W.Host.InvalidateViewer) W.Host.InvalidateViewer();
    }
};
} // namespace

bool TMainWindow::UserUndo() {
    if (!IsReadyForUserOperation() || FIsUserUndoRedoing) {
        Log("UNDO blocked", 1);
        return false;
    }
    FIsUserUndoRedoing = true;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    Viewer.Freeze();
    {
        TUndoRedoFollowUp after{*this, true};
        try {
            done = UndoManager && UndoManager->UserUndo();
            if (done && StrokeRecorder && StrokeRecorder->IsRecording())
                StrokeRecorder->RecordCommand('u', {});
        } catch (...) {
            FIsUserUndoRedoing = false;
            throw;
        }
        FIsUserUndoRedoing = false;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Log("Undo " + std::to_string(ms.count()) + " ms");
    if (BrushHead) BrushHead->ResetLastUndoActionWasSettle();
    return done;
}

bool TMainWindow::UserRedo() {
    if (!IsReadyForUserOperation() || FIsUserUndoRedoing) {
        if (Host.DebugMode && Host.DebugMode()) Log("REDO blocked", 1);
        return false;
    }
    FIsUserUndoRedoing = true;
    bool done = false;
    {
        TUndoRedoFollowUp after{*this, false};
        try {
            done = UndoManager && UndoManager->UserRedo();
            if (done) {
                if (CacheManager) CacheManager->SetDirtyByContent(true);
                if (StrokeRecorder && StrokeRecorder->IsRecording()) StrokeRecorder->RecordCommand('r', {});
            }
        } catch (...) {
            FIsUserUndoRedoing = false;
            throw;
        }
        FIsUserUndoRedoing = false;
    }
    return done;
}

void TMainWindow::PerformUserUndo() {
    if (IsReadyForUserOperation()) UserUndo();
}

void TMainWindow::PerformUserRedo() {
    if (IsReadyForUserOperation()) UserRedo();
}

} // namespace lw
