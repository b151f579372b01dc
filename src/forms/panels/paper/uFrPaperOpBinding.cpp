/*
 * Wires the paper page to the rest of the program by storing small callbacks on both sides. The
 * page calls out through its Host into the simulation, the paper, the dryer, the settle overlay
 * and the undo and cache managers. In the other direction, painting, playback, the overlay and the
 * thumbnail reach the page through callbacks that hold a guarded pointer to it. Most of the
 * services are globals tested for null when a callback runs, so a missing one usually turns the
 * call into a no-op or a neutral answer. Calls that work on textures make the program's GL context
 * current first.
 */
#include "uFrPaperOpBinding.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

#include "uArtworkOps.h"
#include "uAutoSettler.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uDialogSetPaperSize.h"
#include "uExtraImage.h"
#include "uPaperDimensionOps.h"
#include "uPixels32.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uBrushSettings.h"
#include "uSystemInfo.h"
#include "uUndoManager.h"
#include "uWin7Taskbar.h"
#include "uExPanel.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uGravitySensor.h"
#include "uFrPaperOp.h"
#include "uGLContext.h"
#include "uGLTexture.h"
#include "uPaintOps.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uQtTranslate.h"
#include "uQuarterModeMan.h"
#include "uSimLayers.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uStrokeRecorder.h"
#include "uThumbMoisture.h"
#include "GLMatLibPingPong.h"

namespace lw {

namespace {

// False when there is no recorder at all, so callers need no null test of their own.
bool Recording() {
    return StrokeRecorder && StrokeRecorder->IsRecording();
}

// A texture of the active layer's ping set, when it exists on the GPU (0: none).
uint32_t ActiveTexture(TGLMatLibPingPong* TActiveLayerMLPPSet::*Set, const char* Name) {
    // The layer manager must be initialized before its active set is asked for. The member pointer
    // picks which ping-pong library of that set to search, so one lookup serves both the LBM and
    // the wet mask textures.
    if (!Paper || !Paper->LayerManager || !Paper->LayerManager->Initialized()) return 0;
    TGLMatLibPingPong* p = Paper->LayerManager->ActiveMLPPSet().*Set;
    if (!p) return 0;
    const int i = p->IndexOf(Name);
    if (i < 0) return 0;
    TGLTexture* t = p->PingTex(i);
    // Both tests belong to the condition: a texture object that exists but has no GPU storage yet
    // also yields 0, never a stale handle.
    return t && t->IsAllocated() ? t->GLHandle() : 0;
}

} // namespace

// Meant to run once, after the paper, the playback and the pointer, stroke and key-poll objects
// exist: their hooks are installed only if the object is there at this moment. A second run would
// wrap the chained handlers again, so the page would hear each quarter-mode change twice, and
// would add a second action on the K key.
void BindPaperOpPanel(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    // The cast gives null when the settings window has no such page or it is of another type;
    // nothing is bound then.
    auto* frame = qobject_cast<TFrPaperOp*>(Settings.Frame(mtPaperOp));
    if (!frame) return;
    // The callbacks below are stored in objects and globals that can outlive the page. QPointer
    // turns null when the page is destroyed, which is why each callback tests f before using it.
    QPointer<TFrPaperOp> f(frame);
    TMainWindow& w = Main.Logic();
    TPaintOps& ops = Main.PaintOps();
    TGLContext* gl = Main.ProgramContext();
    // Copied by value into the callbacks, so it stays usable after this function returns. Without
    // a context it does nothing.
    auto current = [gl] {
        if (gl) gl->MakeCurrent();
    };

    // ---- the page's host
    TFrPaperOpHost& h = frame->Host;
    TSettingsModel& m = Sim.Settings;
    // Kept as a pointer and captured by value. The references captured with & (w, m, Sim) stand
    // for the objects themselves and stay valid after the return, but a captured reference to this
    // local pointer would dangle.
    TFormSettings* s = &Settings;
    h.UserDryCompletely = [current] {
        current();
        if (PaperDryer) PaperDryer->UserDryCompletely();
    };
    h.UserClickDryButton = [current] {
        current();
        if (PaperDryer) PaperDryer->UserClickDryButton();
    };
    h.WetAreaLock = [] { return SimStepper.WetAreaLock; };
    h.SetWetAreaLock = [current](int mode) {
        current();
        SimStepper.SetWetAreaLock(mode, true);
    };
    h.ResetIdle = [&w] { w.ResetIdle(); };
    h.Recording = [] { return Recording(); };
    h.RecordCommand = [](char c, const std::vector<float>& p) {
        if (StrokeRecorder) StrokeRecorder->RecordCommand(c, p);
    };
    h.SettlePaint = [&ops, current](float d, bool undo, bool regional, bool hint) {
        current();
        ops.SettlePaint(d, undo, regional, hint);
    };
    h.LiftPaint = [&ops, current](bool global, float d, bool undo) {
        current();
        ops.LiftPaint(global, d, undo);
    };
    // The page's settle button and degree slider go through the settle-paint overlay, which keeps
    // the page's slider and countdown bar in step with its own.
    h.OverlaySettlePaint = [current](bool force, bool regional, bool hint, bool skip) {
        current();
        SettleOverlay.SettlePaint(force, regional, hint, skip);
    };
    h.OverlaySettleDegree = [](int position, int maximum) {
        // Turns a slider position into a fraction: 30 of 120 gives 0.25. A maximum of zero is
        // skipped, as it would divide by zero.
        if (maximum > 0) SettleOverlay.SetSettleDegree(float(position) / float(maximum));
    };
    SettleOverlay.Host.PaperOpSettleDegree = [f](float degree) {
        if (f) f->SetSettleDegree(degree);
    };
    SettleOverlay.Host.PaperOpProgress = [f](int32_t maximum, int32_t value) {
        if (!f || !f->AutoSettleBar()) return;
        // The maximum is kept at 1 or more because a QProgressBar whose minimum and maximum are
        // both 0 shows a busy animation instead of a value. It is set before the value because the
        // bar ignores values outside its current range.
        f->AutoSettleBar()->setMaximum(std::max(1, maximum));
        f->AutoSettleBar()->setValue(value);
    };
    h.SetLifterDegree = [](float d) {
        if (PaintLifter) PaintLifter->LiftDegree = d;
    };
    h.SetLayerPanning = [&w](bool on) {
        w.ResetIdle();
        (void)on; // read through the key poll's panning-layer question
    };
    h.SetSelectionVisible = [&w](bool on) {
        w.Scene.DCSelection->Visible = on;
        w.ResetIdle();
    };
    h.SetWrapAround = [](bool on) {
        if (Paper) Paper->SetWrapAround(on);
    };
    h.SetWetAreaVisOn = [&Sim, &w](bool on) {
        Sim.FWetAreaVisOn = on;
        w.ResetIdle();
    };
    h.SetQuarterMode = [&w](int mode) {
        if (!Paper) return;
        Paper->ArtworkInfo.QuarterModeMan.SetQuarterMode(static_cast<TQuarterMode>(mode));
        w.ResetIdle();
    };
    h.SetQuarterEnabled = [&w](bool on) {
        if (!Paper) return;
        Paper->ArtworkInfo.QuarterModeMan.SetEnabled(on);
        w.ResetIdle();
    };
    // Without a paper the answer is mode 0 and disabled.
    h.QuarterState = []() -> std::pair<int, bool> {
        if (!Paper) return {0, false};
        const TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
        return {static_cast<int>(q.QuarterMode()), q.Enabled()};
    };
    h.SetQuarterToBrush = [&w] {
        if (Paper && w.BrushPose)
            Paper->ArtworkInfo.QuarterModeMan.SetCurrentQuarter(static_cast<TQuarter>(w.BrushPose->BrushQuarter()));
    };
    const TSettingId tiltMode = TSettingsCtl::ComboBoxEx_SurfaceTiltMode;
    // When the setting already holds this index nothing is written, and the page's button is
    // refreshed directly; otherwise the change goes through the settings model.
    h.SetSettingsTiltMode = [&m, f, tiltMode](int i) {
        if (m.Index(tiltMode) == i) {
            if (f) f->UpdateTiltControllerButton(i, true);
        } else {
            m.SetIndex(tiltMode, i);
        }
    };
    h.GravitySensorEnabled = [&w] { return w.GravitySensor && w.GravitySensor->GSensorEnabled(); };
    h.SetTiltControllerEnabled = [](bool on) { ThumbMoistureProxy.Enabled = on; };
    h.MainPageIsPaperOp = [s] { return s->MainTabIndex() == mtPaperOp; };
    h.HostShowing = [s] {
        TToolHost* host = s->MainTabInfo(mtPaperOp);
        return host && host->isVisible();
    };
    h.FullMode = [&Sim] { return !Sim.LiteMode(); };
    h.LiteMode = [&Sim] { return Sim.LiteModeOnly(); };
    h.CreateThumbnail = [](QWidget* panel) {
        if (Paper) {
            // The size is taken from the paint map before the thumbnail is created. Without a
            // paper the proxy keeps the size it had.
            const TDim2D d = Paper->PaintSimDimensons.GetPaintMapDim();
            ThumbMoistureProxy.SetThumbSize(d.Width, d.Height);
        }
        ThumbMoistureProxy.CreateThumbnail(panel);
    };
    h.CommandTilt = [](float x, float y) { ThumbMoistureProxy.CommandTilt(x, y); };
    // ---- the format: presets, new dimensions and the paper size dialog
    h.PaperDims = []() -> TPaintSimDimensons* { return Paper ? &Paper->PaintSimDimensons : nullptr; };
    h.ApplyPaperDims = [current] {
        current();
        if (Paper) Paper->ApplyPaintSimDimensons();
    };
    // Clears wet and settled paint without an undo step; ClearWithUndo below is the variant that
    // can be taken back. The caches are marked dirty before the update so that they are rebuilt
    // from the emptied layers.
    h.ClearPaperContent = [current] {
        current();
        if (!Paper || !Paper->LayerManager) return;
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        if (CacheManager) {
            CacheManager->SetDirtyByContent(true);
            CacheManager->UpdateAllCache();
        }
    };
    h.ClearNeedPromptSave = [&w] { w.ClearNeedPromptSave(); };
    h.ReDeriveTilt = [&w] { ThumbMoistureProxy.UpdateGravityFromView(w.View.ViewRotateAngle()); };
    TArtworkOps* artwork = &Main.ArtworkOps();
    h.PromptSaveForPaperChange = [artwork] { return artwork->PromptSaveArtwork(ptPaperChange); };
    h.NeedRawUnit = [] { return Paper && Paper->NeedRawUnit(); };
    h.SetPaperRawUnit = [](bool v) {
        if (Paper) Paper->SetRawUnit(v);
    };
    h.ConsoleLine = [](const std::string& line) {
        if (Console) Console->Display(line);
    };
    h.InitTextures = [&Sim, current](const TPaintSimDimensons& dims, const TCropExpandOp& op) {
        current();
        Sim.InitTextures(dims, SystemInfo.NoClearIssue(), false, op);
    };
    h.SetUnderlayTarget = [&m](const TPaintSimDimensons& dims) {
        if (!Underlay) return;
        // The scale is rounded to a whole number first, so 99.6 is used as 100.
        const float scale = std::round(m.Float(TLayersCtl::FrameSlider_Underlay_Scale));
        Underlay->TargetDim = dims.GetScaledPaintDim(scale);
    };
    h.RefreshThumbnails = [s] { s->RefreshThumbnails(false, false); };
    // New paper dimensions: the zoomed-out quality choice again, on the new textures.
    h.MipMapChange = [&m] { m.RunChangeHandlers(TSystemSettingsCtl::ComboBox_Rendering_MipMap); };
    h.UpdateStripeWidths = [&Sim] {
        if (TBrushSettingsBinding* b = Sim.BrushSettings()) b->UpdateStripeWidths();
    };
    // A loaded underlay or overlay counts as content even on an unpainted paper, but without a
    // paper the answer is false.
    h.HasContent = [] {
        return Paper && (Paper->HasContent() || (Underlay && Underlay->Loaded) || (Overlay && Overlay->Loaded));
    };
    h.UserLevel = [s] { return s->UserLevel(); };
    // Falls back to 16384 when no positive limit was reported for the GPU.
    h.MaxOutputSize = [] { return SystemInfo.GPUInfo.MaxOutputSize > 0 ? SystemInfo.GPUInfo.MaxOutputSize : 16384; };
    h.UserCropExpand = [&Sim, current](const TMargin4i& margins) {
        current();
        Sim.UserCropExpand(margins);
    };
    h.AfterCropExpand = [&w, current] {
        current();
        // Light boxing is applied again only to an overlay that already has it, now against the
        // cropped or expanded paper.
        if (Overlay && Overlay->Loaded && Overlay->LightBoxed()) Overlay->ApplyLightBoxing();
        w.View.ResetViewIfFitToZoomAll();
        w.UpdateUndoRedoEnabled();
    };
    h.ClearWithUndo = [&w, current] {
        current();
        if (!Paper || !Paper->LayerManager) return;
        // The snapshot has to come before ClearContent, or undo would bring back an empty paper.
        if (UndoManager)
            UndoManager->SaveToUndo(true, MakeUndoOperation(uaAllLayersSanRef, TMyRect{}, true, qtUndefined, 0),
                                    true);
        Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        if (CacheManager) {
            CacheManager->SetDirtyByContent(true);
            CacheManager->UpdateAllCache();
        }
        w.UpdateUndoRedoEnabled();
        w.ResetIdle();
    };
    h.SetTaskbarBusy = [](bool busy) { SetTaskbarProgressState(busy ? tpsIndeterminate : tpsNone); };
    h.CloseStartPage = [artwork] {
        if (artwork->Host.CloseStartPage) artwork->Host.CloseStartPage();
    };
    h.ReportRefusedFormat = [](const std::string& why) {
        TMessageRequest r;
        r.Kind = TMsgKind::mkWarning;
        r.Caption = "Lumiwash";
        r.Text = std::string(_("This paper format cannot be used:")) + "\n" + why;
        r.Buttons = {StandardButton(mrOk)};
        Prompter().MessageBox(r);
    };
    h.InitProfileManagers = [f] {
        if (f && ProfileSets) f->InitProfileManagers(ProfileSets->PaperUsage());
        return true;
    };
    // Every new size of the paper reaches the panel, which has the textures follow.
    if (Paper) {
        auto was = Paper->OnUpdateSimDimensons;
        Paper->OnUpdateSimDimensons = [f, was](const TPaintSimDimensons& dims, const TCropExpandOp& op) {
            if (f)
                f->OnUpdatePaintSimDimensions(dims, op);
            else if (was)
                was(dims, op);
        };
    }
    PaperDimensionHost.UpdatePaperDimensonsDisplay = [f] {
        if (f && Paper) f->UpdatePaperDimensonsDisplay(Paper->PaintSimDimensons, false);
    };
    // Ctrl+N asks for the new paper's size.
    artwork->Host.ShowSetPaperSizeDialog = [f] { return f && f->ShowSetPaperSizeDialog(true); };
    // The dialog's thumbnail comes from the screen cache.
    DialogSetPaperSizeHost.RenderThumbnail = [current](int width, int height) {
        current();
        // Failures leave here as exceptions, so the caller has to be ready to catch ELumiwash. The
        // text is the cache's last render error, or "render failed" when that is empty.
        if (!ScreenCaching) throw ELumiwash("no screen cache");
        TPixels32 pixels;
        if (!ScreenCaching->RenderToBitmap(width, height, pixels, false, false, false))
            throw ELumiwash(ScreenCaching->LastRenderError.empty() ? "render failed" : ScreenCaching->LastRenderError);
        // This QImage only wraps the local pixel buffer, which is freed on return; copy() gives
        // the result its own memory. The stride is four bytes per pixel, so a 200 pixel wide
        // thumbnail has rows of 800 bytes.
        return QImage(reinterpret_cast<const uchar*>(pixels.Pixels.data()), pixels.Width, pixels.Height,
                      pixels.Width * 4, QImage::Format_ARGB32)
            .copy();
    };
    DialogSetPaperSizeHost.ConsoleLine = [](const std::string& line) {
        if (Console) Console->Display(line);
    };
    DialogSetPaperSizeHost.Notify = [&w](const std::string& title, const std::string& text) {
        if (w.Host.ShowNotification)
            w.Host.ShowNotification(title, text);
        else if (Console)
            Console->Display(title + ": " + text);
    };

    frame->SetActions({Main.ActionFlipH, Main.ActionFlipV, Main.Action_Rewet_Strokes, Main.Action_WetWholePaper,
                       Main.Action_DryPaper, Main.Action_DryCompletely});
    // Comes after every Host callback has been filled in, so whatever the page calls through Host
    // while binding finds its target.
    frame->Bind(m);
    // The settings window's 100 ms step in full mode: the thumbnail repaints while it can be seen.
    Settings.Host.RepaintTiltThumbnail = [f] {
        if (f && f->MoistureThumbVisible()) ThumbMoistureProxy.Repaint();
    };
    // Chained rather than replaced: the page stores its state first, then the earlier save runs.
    // The earlier one may be empty, and calling an empty std::function would throw.
    auto save = Settings.Storages.Save;
    Settings.Storages.Save = [f, save] {
        if (f) f->SaveState();
        if (save) save();
    };

    // ---- the quarter-mode manager's change reaches the page too
    if (Paper) {
        TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
        // Unlike the size handler above, both run here: the earlier listener first, then the page.
        auto was = q.OnQuarterModeChange;
        q.OnQuarterModeChange = [was, f](TQuarterModeMan* sender) {
            if (was) was(sender);
            if (f) f->OnQuarterModeChange();
        };
    }

    // ---- readers of the page's buttons
    ops.Host.GlobalLift = [f] { return f && f->GlobalLift(); };
    // Reads as full degree, 1.0, once the page is gone.
    ops.Host.LiftDegree = [f] { return f ? f->LiftDegree() : 1.0f; };
    ops.Host.ApplyToAllLayers = [f] { return f && f->ApplyToAllLayers(); };
    // Filled in only when nobody has supplied a settle degree yet; an existing source keeps
    // priority over the page's slider.
    if (!ops.Host.SettleDegree) ops.Host.SettleDegree = [f] { return f ? f->SettleDegree() : 1.0f; };
    Sim.Host.ApplyToAllLayers = [f] { return f && f->ApplyToAllLayers(); };
    if (w.Pointer) w.Pointer->Host.ApplyAllLayers = [f] { return f && f->ApplyToAllLayers(); };
    if (w.Stroke) w.Stroke->Host.ApplyAllLayers = [f] { return f && f->ApplyToAllLayers(); };
    if (w.KeyPoller) {
        auto panning = w.KeyPoller->Host.PanningLayer;
        // Panning holds if either the earlier source says so or the page's Translate button is
        // down.
        w.KeyPoller->Host.PanningLayer = [panning, f] { return (panning && panning()) || (f && f->TranslateDown()); };
    }
    // Painting releases "Translate".
    auto strokeStart = Sim.Host.OnStrokeStart;
    Sim.Host.OnStrokeStart = [strokeStart, f] {
        if (strokeStart) strokeStart();
        if (f && f->TranslateDown()) {
            // setChecked does not emit clicked, so the click handler is called by hand afterwards
            // to carry out the release. The TranslateDown test keeps this from running on strokes
            // made while the button is already up.
            if (QToolButton* b = f->Button("SpdBtn_Edit_Translate")) b->setChecked(false);
            f->SpdBtn_Edit_TranslateClick();
        }
    };

    // ---- K: the wet-area lock
    auto* lock = new QAction(Tr("Lock wet area"), &Main);
    lock->setObjectName("Action_LockWetArea");
    lock->setShortcut(QKeySequence(Qt::Key_K));
    // Adding the action to the main window keeps the K shortcut working even when no MenuPaint
    // menu is found.
    Main.addAction(lock);
    if (auto* paint = Main.menuBar()->findChild<QMenu*>("MenuPaint")) paint->addAction(lock);
    QObject::connect(lock, &QAction::triggered, &Main, [f, &w] {
        if (!f) return;
        QToolButton* b = f->Button("SpdBtn_WetArea_Lock");
        if (!b) return;
        // The key acts as a click on the page's button: flip the state, then run the click
        // handler. The hint is built afterwards and so reports the state the handler left behind.
        b->setChecked(!b->isChecked());
        f->SpdBtn_WetArea_LockClick();
        w.DisplayHint(_("Wet Area Lock: ") + std::string(b->isChecked() ? _("ON") : _("OFF")));
    });

    // ---- playback
    if (w.Playback) {
        TRecorderPlaybackHost& p = w.Playback->Host;
        p.CommandMoist = [f](int v) {
            if (f) f->CommandMoist(v);
        };
        p.SetLockAreaMode = [f](int v) {
            if (f) f->SetLockAreaMode(v);
        };
        p.CommandTilt = [f](float x, float y) {
            if (f) f->CommandTilt(x, y);
        };
    }

    // ---- the tilt thumbnail
    TThumbMoistureHost& t = ThumbMoistureProxy.Host;
    // One half of a loop: a tilt made on the thumbnail goes into the simulation's flow gravity
    // here, and the gravity's change handler at the end hands the resulting angle back to the
    // thumbnail.
    t.SetFlowGravity = [&Sim, &w](glm::vec2 v) {
        Sim.FlowGravity.SetVector(v);
        w.ResetIdle();
    };
    t.FlowGravityRotated = [&Sim] { return Sim.FlowGravity.GetVector(); };
    t.FlowGravityIsZero = [&Sim] { return Sim.FlowGravity.IsZero(); };
    t.Recording = [] { return Recording(); };
    t.RecordCommand = [](char c, float x, float y) {
        if (StrokeRecorder) StrokeRecorder->RecordCommand(c, {x, y});
    };
    // An empty string tells the thumbnail that the shader was not found.
    t.MoistureFragmentProgram = [&Sim]() -> std::string {
        TGLSLShader* s = Sim.FindShader("ShThumbMoisture");
        return s ? s->FragmentProgram() : std::string();
    };
    // Looked up again on each call, since the active layer and the current ping texture can change
    // between repaints; a stored handle could point at the wrong texture.
    t.Dist0Map = [] { return ActiveTexture(&TActiveLayerMLPPSet::LBM, "Dist0Map"); };
    t.MaskMap = [] { return ActiveTexture(&TActiveLayerMLPPSet::WetMask, "MaskMap"); };
    ThumbMoistureProxy.OnChange = [&w] { w.ResetIdle(); };
    auto gravityView = Sim.FlowGravity.OnChange;
    // The earlier gravity listener still runs, before the thumbnail gets the new angle.
    Sim.FlowGravity.OnChange = [gravityView](float angle) {
        if (gravityView) gravityView(angle);
        ThumbMoistureProxy.SetViewAngle(angle);
    };
}

} // namespace lw
