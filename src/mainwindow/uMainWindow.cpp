// The main window's logic: set-up, frame loop, timers, pauses and lifecycle.
#include "uMainWindow.h"
#include "uDeviceFeeds.h"
#include "uGravitySensor.h"
#include "uTouchInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushPen.h"
#include "uBrushPenEllipse.h"
#include "uBrushSkeletonView.h"
#include "uBrushSettings.h"
#include "uCacheManager.h"
#include "uClock.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDebugPlanes.h"
#include "uErrors.h"
#include "uEyeDropperControl.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uShortcuts.h"
#include "uSimComposition.h"
#include "uSimMisc.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uViewCacheRegulator.h"
#include "uSimStrokeEvents.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"
#include "uUsageLog.h"
#include "uUtilsFiles.h"
#include "uViewCache.h"

namespace lw {

bool AppUIReady = false;
bool SystemPauseFailed = false;

namespace {

template <class R, class F> R Ask(const F& f, R def) {
    return f ? f() : def;
}
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

std::string Format(const char* fmt, double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

void Log(const std::string& text, uint8_t color = 0) {
    if (Console) Console->Display(text, color);
}

} // namespace

TMainWindow::TMainWindow(TModPaintSim& sim) : FSim(sim), FSettings(&sim.Settings) {
    Shortcuts = std::make_unique<TShortcutSetup>();
    GLCadencer.OnProgress = [this](double dt, double t) { GLCadencerProgress(dt, t); };
    // The paper keeps its picture between renders. The composite reads the screen cache's layers and
    // the active layer's maps at the paper's texture coordinates, each texel with its filter's
    // neighbours (while an export tile renders, the layers show another part of the paper).
    Viewer.PaperPlane = Scene.GLPaper;
    Viewer.PaperSource.PlaneMap = [](TGLTexture& t, TGLTexture*& twin) {
        twin = nullptr;
        if (ScreenCaching) {
            TGLMaterialLibrary& layers = ScreenCaching->MLCache();
            for (int i = 0; i < layers.Count(); ++i)
                if (&layers[i].Texture == &t) return true;
        }
        return ViewCacheServices.LayerMapTwin && ViewCacheServices.LayerMapTwin(t, twin);
    };
    // While the view moves the paper shows its picture in paper space: the screen cache's camera
    // frames the paper at the cache's size.
    Viewer.PaperCamera = [this] { return FSim.GLCameraSim; };
    Viewer.PaperPictureSize = [] {
        return ScreenCaching ? TDim2D{ScreenCaching->Width(), ScreenCaching->Height()} : TDim2D{0, 0};
    };
    Viewer.PaperSource.Reach = [this](TGLSLShader& s) {
        const bool composite = &s == &FSim.Sh("ShCacheComposite") || &s == &FSim.Sh("ShCacheCompositeEx");
        // Minified, the composite reads a footprint of up to 2.5 texels around the pixel.
        return composite && CacheStackWindow == glm::vec4(0.0f) ? 3 : -1;
    };
}

TMainWindow::~TMainWindow() {
    // FormDestroy: the input manager finalises with the quit sequence; what is bound to this window
    // is unbound here.
    GLCadencer.SetEnabled(false);
    GLCadencer.OnProgress = nullptr;
    StopBrushPen();
    OnGetNonIdleFPS = nullptr;
    UnbindQuarterMode();
    UnbindAutoSaver();
    UnbindAid();
    UnbindDebugViews();
    Keys.reset();
    EyeDropperCtl.reset();
    HUD.reset();
    UnbindEngineHooks();
    UnbindStroke();
    UnbindRender();
    FComposition.reset();
    UnbindSimHost();
    if (ViewCacheServices.PaintLayerObject == Scene.DGLPaintLayer)
        ViewCacheServices.PaintLayerObject = nullptr;
    if (BrushHead) BrushHead->BrushLoading->Init(nullptr, nullptr);
    if (FOwnsCaches) FreeGlobalViewCaches();
}

// ---------------------------------------------------------------------------------------------
// set-up

void TMainWindow::FormCreate() {
    // Defaults (the frame clock starts disabled, stepping at no less than 1/200 s).
    SetGLSceneFPSLimit(200);
    Initialized = false;
    FIdling = true;
    SetNeedPromptSave(false);
    FDPIScale = 1.0f;
    CreateTimers();
    BindView();
    // The view caches, then the module's simulation objects over this window's scene.
    if (!CacheManager) {
        CreateGlobalViewCaches();
        FOwnsCaches = true;
    }
    BindSimHost();
    // The view caches pace their renders by this window's frame rate.
    OnGetNonIdleFPS = [this] { return static_cast<double>(NonIdleFPS); };
    // The brush-pen manager first: the brush's main tuft fills its footprint ring.
    CreateBrushPen();
    if (!BrushHead) FSim.CreateSimulationObjects(nullptr, nullptr, &BrushPenEllipse->OwnNodes());
    // The stepper's entries after the simulation objects: making them starts the stepper afresh.
    TSimStepperHost& s = SimStepper.Host;
    s.UserPanning = [this] { return UserPanning || (Pointer && Pointer->UserPanning); };
    s.UpdateCaption = [this](int32_t frame) { UpdateCaption(frame); };
    if (!FComposition) FComposition = std::make_unique<TSimComposition>(FSim);
    FComposition->OnDryPaperResetIdle = [this] { ResetIdle(); };
    FComposition->OnDryingFlashChanged = [this] { ResetIdle(); };
    FComposition->OnDisplayModeChanged = [this] {
        ViewMoved();
        ResetIdle();
    };
    if (TSimParticles* p = FSim.Particles())
        p->Host.PenInProximity = [this] { return Host.PenInProximity && Host.PenInProximity(); };
    FComposition->BindObjects();
    BindRender();
    if (TSimStrokeEvents* e = FSim.StrokeEvents())
        e->Host.RequestFixLastDab = [this] { FFixLastDabRequest = true; };
    // The loading's own bindings (its water); the colour panel gives it its gradients when the
    // panel initialises.
    if (BrushHead && !BrushHead->BrushLoading->GradientEditorColorBase()) {
        BrushHead->BrushLoading->Init(nullptr, nullptr);
        BrushHead->BrushLoading->SetInitialized(true);
    }
    BindStroke();
    BindEngineHooks();
    BindAutoSaver();
    // What the pointer, the stroke and the brush's render read of the brush-pen device.
    BindBrushPenReaders();
    if (!HUD) HUD = std::make_unique<TMainHUD>(*this);
    if (!Keys) Keys = std::make_unique<TMainWindowKeys>(*this);
    if (!EyeDropperCtl) EyeDropperCtl = std::make_unique<TEyeDropperControl>(*this);
    CreateTouchAndFeeds();
    BindAid();
    BindDebugViews();
    // An effect sequence animates the paper: the loop does not park while it runs.
    if (!Host.SFXActive) Host.SFXActive = [] { return SFXMan.IsActive(); };
}

void TMainWindow::CreateTimers() {
    auto make = [](uint32_t interval, bool enabled, std::function<void()> fn) {
        std::unique_ptr<TTimer> t = Clock().CreateTimer();
        t->SetEnabled(false);
        t->SetInterval(interval);
        t->OnTimer = [fn = std::move(fn)](TTimer&) { fn(); };
        t->SetEnabled(enabled);
        return t;
    };
    FTimerRecreateScreenCacheRelay = make(1000, false, [this] {
        FTimerRecreateScreenCacheRelay->SetEnabled(false);
        SetPauseForDialogInteraction(true);
        try {
            if (ScreenCaching) ScreenCaching->SetDirty(true);
        } catch (...) {
            SetPauseForDialogInteraction(false);
            throw;
        }
        SetPauseForDialogInteraction(false);
    });
    FTimerSplashCloseAnimation = make(20, false, [this] { TimerSplashCloseAnimationTimer(); });
    FTimerMisc = make(1000, true, [this] { TimerMiscTimer(); });
    FTimerCmdLine20Sec = make(20000, true, [this] { Timer_CmdLine20SecTimer(); });
    FTimerAutoAdjustSettings = make(20000, true, [this] { Timer_AutoAdjustSettingsTimer(); });
    FTimerMomentAfterStroke = make(500, false, [this] { Timer_MomentAfterStrokeTimer(); });
    FTimerProximity = make(1000, false, [this] { FTimerProximity->SetEnabled(false); });
    FTimerStartupShortlyAfter = make(1000, false, [this] { Timer_StartupShortlyAfterTimer(); });
    // While parked, the idle watcher is the only periodic work besides the misc timer; the pointer
    // handling that answers it belongs to the canvas's pointer code (a move over the canvas flags a
    // pending idle reset that the display update applies).
    FTimerIdleWatcher = make(500, false, [this] { Run(Host.DialPoll); });
}

void TMainWindow::BindSimHost() {
    TPaintSimHost& h = FSim.Host;
    h.GLPaper = &Scene.PaperVis.Root;
    h.ViewerSize = Ask(Host.ViewerSize, TDim2D{1024, 768});
    h.SetGLPaperDimension = [this](TDim2D paint) {
        Scene.PaperVis.FitToPaper(paint, *FSim.GLCameraSim);
        SetGLPaperDimension(paint);
    };
    h.OnPaperDimBeforeChange = [this] { OnPaperDimBeforeChange(); };
    h.OnPaperDimAfterChange = [this](bool reset) { OnPaperDimAfterChange(reset); };
    h.SetPaperGrid = [this](TDim2D paint) { View.SetPaperGrid(paint); };
    h.ResetView = [this](int level) { View.ResetView(level); };
    h.ClearPromptToSave = [this] { ClearNeedPromptSave(); };
    h.SetPromptToSave = [this] { SetNeedPromptSave(true); };
    h.SetCadencerEnabled = [this](bool on) { GLCadencer.SetEnabled(on); };
    // The shader preloading warms the quick stroke up when that mode is on.
    h.PreloadQuickStrokeShaders = [this] {
        if (Ask(Host.QuickStrokeEnabled, false)) PreloadQSMShaders();
    };
    h.PushPauseGPU = [this] { PushPauseGPU(); };
    h.PopPauseGPU = [this] { PopPauseGPU(); };
    h.MainWindowInitialized = [this] { return Initialized; };
    h.NonIdleFrameRate = [this] { return NonIdleFPS; };
    if (!h.ClearUndoHistory)
        h.ClearUndoHistory = [] {
            if (UndoManager) UndoManager->Clear();
        };
    CacheDisplayHost.CacheCompositeMaterial = Scene.PaperVis.Library.Find("CacheComposite");
    FSimHostBound = true;
}

void TMainWindow::UnbindSimHost() {
    if (!FSimHostBound) return;
    FSimHostBound = false;
    TPaintSimHost& h = FSim.Host;
    h.GLPaper = nullptr;
    h.SetGLPaperDimension = nullptr;
    h.OnPaperDimBeforeChange = nullptr;
    h.OnPaperDimAfterChange = nullptr;
    h.SetPaperGrid = nullptr;
    h.ResetView = nullptr;
    h.ClearPromptToSave = h.SetPromptToSave = nullptr;
    h.SetCadencerEnabled = nullptr;
    h.PreloadQuickStrokeShaders = nullptr;
    h.PushPauseGPU = h.PopPauseGPU = nullptr;
    h.MainWindowInitialized = nullptr;
    h.NonIdleFrameRate = nullptr;
    if (CacheDisplayHost.CacheCompositeMaterial == Scene.PaperVis.Library.Find("CacheComposite"))
        CacheDisplayHost.CacheCompositeMaterial = nullptr;
    SimStepper.Host.UserPanning = nullptr;
    SimStepper.Host.UpdateCaption = nullptr;
    if (TSimStrokeEvents* e = FSim.StrokeEvents()) e->Host.RequestFixLastDab = nullptr;
    if (OnSimFatalHalt) OnSimFatalHalt = nullptr;
}

bool TMainWindow::InitModule(TDim2D paperSize) {
    const bool met = FSim.Init();
    if (!FSim.Initialized()) return met;
    ViewCacheServices.PaintLayerObject = Scene.DGLPaintLayer;
    if (paperSize.Width > 0 && paperSize.Height > 0)
        FSim.SetPaintSimDimensons(paperSize.Width, paperSize.Height, 1, 2, 1, 1.0f);
    else
        FSim.Host.SetGLPaperDimension(Paper->PaintSimDimensons.GetPaintMapDim());
    TSimStartup::ApplyBrushDefaults(*BrushHead);
    if (TBrushSettingsBinding* b = FSim.BrushSettings()) b->ApplyAll();
    if (FComposition) FComposition->BindInitialised();
    return met;
}

void TMainWindow::InitFirst() {
    // The input manager, the recent-files list and the devices' events belong to their owners;
    // what this stage does of the window's own: the fatal latch's quit path.
    OnSimFatalHalt = [this] {
        SystemPauseFailed = true;
        AppQuitting = true;
        Run(Host.OnQuit);
        Run(Host.Terminate);
    };
}

void TMainWindow::Init() {
    // A fatal failure before the window was ready: nothing below runs.
    if (SystemPauseFailed) {
        Run(Host.OnQuit);
        Run(Host.Terminate);
        return;
    }
    // The stepper follows the user's pause (not paused at start).
    SetSimulationPausedByUser(FSimPaused);
    Run(Host.SetViewerVisible, false); // shown after the first show
    FTimerMisc->SetEnabled(true);
    FTimerSplashCloseAnimation->SetEnabled(true);
    BindQuarterMode();
    Initialized = true;
}

// ---------------------------------------------------------------------------------------------
// showing

void TMainWindow::FormShow() {
    if (FFormShown || FPauseForDialogInteraction) return;
    FFormShown = true;
    GLCadencer.SetEnabled(true);
    if (Paper) Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    if (UndoManager && FSim.Initialized()) {
        UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0),
                                true);
        UndoManager->Clear();
        if (UndoManager->FlagSaveUnodoOnStrokeUp)
            UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0),
                                    true);
    }
    Run(Host.SetViewerVisible, true);
    if (Ask(Host.QuickStrokeEnabled, false)) PreloadQSMShaders();
    Run(Host.BringToFront);
    Post(WM_REFRESH_AFTER_SHOW);
}

void TMainWindow::Post(uint32_t msg) {
    if (Host.PostMessage)
        Host.PostMessage(msg);
    else
        HandleMessage(msg);
}

void TMainWindow::HandleMessage(uint32_t msg) {
    switch (msg) {
    case WM_REFRESH_AFTER_SHOW:
        WMRefreshAfterShow();
        break;
    case WM_REFRESH_LAYOUT_AND_CACHE:
        if (FIdling && CacheManager) CacheManager->UpdateAllCache();
        break;
    case WM_UPDATE_SIZE_BOX:
        Run(Host.UpdateSizeBoxVisibility);
        ResetIdle();
        break;
    default:
        break;
    }
}

void TMainWindow::InitPaintMapAfterShow() {
    AppUIReady = true;
    if (!Paper || !FSim.Initialized()) return;
    const TPaintSimDimensons own = Paper->PaintSimDimensons;
    if (own.GetPaintMapDim() == TDim2D{256, 256} && FSim.TexturesFreshFor(own)) {
        // The panels' restore made the textures for this very paper and nothing has painted since:
        // they are of the paper's own size already, and the one-texel set that would make that
        // size a change (and clear them) is not needed.
        FSim.InitTextures(own, true, true);
    } else if (own.GetPaintMapDim() == TDim2D{256, 256}) {
        // A one-texel set first, so that the paper's own size is a real change.
        TPaintSimDimensons tiny;
        tiny.TargetPaintMapDim = {1, 1};
        tiny.LBMRatio = tiny.DryMaskRatio = tiny.DryMaskSRRatio = 1;
        tiny.OutputScale = 1.0f;
        FSim.InitTextures(tiny, true, true);
        FSim.InitTextures(own, true, true);
    }
}

void TMainWindow::WMRefreshAfterShow() {
    InitPaintMapAfterShow();
    DoOnResize();
    FAfterFormShow = true;
}

void TMainWindow::FitScreenCache() {
    // The screen cache renders the paper as the simulation camera frames it: a buffer of the paper's
    // aspect that fits the canvas.
    if (!ScreenCaching || !Paper) return;
    const TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
    const TDim2D p = Paper->PaintSimDimensons.GetPaintMapDim();
    if (v.Width <= 0 || v.Height <= 0 || p.Width <= 0 || p.Height <= 0) return;
    const double s = std::min(double(v.Width) / p.Width, double(v.Height) / p.Height);
    const TDim2D d{std::max(1, static_cast<int32_t>(std::lround(p.Width * s))),
                   std::max(1, static_cast<int32_t>(std::lround(p.Height * s)))};
    if (d.Width != ScreenCaching->Width() || d.Height != ScreenCaching->Height())
        ScreenCaching->SetDimension(d);
}

void TMainWindow::RenderViewer() {
    const TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
    Viewer.SetSize(v.Width, v.Height);
    Viewer.ViewMoving = ViewMoving();
    if (Scene.DGLPaintLayer->Visible) {
        Scene.DGLPaintLayer->Visible = false;
        if (ScreenCaching) ScreenCaching->Render();
    }
    Viewer.Render(Scene.Root, *Scene.GLCameraUser);
}

// ---------------------------------------------------------------------------------------------
// the frame loop

bool TMainWindow::BrushStroking() const {
    return BrushHead && BrushHead->IsStroking();
}

bool TMainWindow::CanIdleForPowerSaving() const {
    // A stroke file playing back is the user's painting going on without their hands. A drying run
    // dries by its frames: parked, it would end on its timer with the paint still wet.
    return Ask(Host.NoInputForAWhile, false) && FSim.FPowerSavingMode && !Ask(Host.SFXActive, false) &&
           !(Playback && Playback->Playing()) && !(PaperDryer && PaperDryer->DryingInProgress());
}

void TMainWindow::GLCadencerProgress(double deltaTime, double newTime) {
    if (FCadencerPaused || Ask(Host.AutoSavingInProgress, false)) return;
    try {
        bool brushMoved = false;
        InputStage(deltaTime, brushMoved);
        // Overlay stage.
        Run(Host.SetObjectIsIdle, BrushIdleTest());
        Run(Host.OverlayProgress, deltaTime, newTime);
        if (BrushVisuals) BrushVisuals->GLSprayerAimProgress(deltaTime);
        if (Ask(Host.IconsGotInput, false)) Run(Host.GetBrushUp);
        ParkOrStep(deltaTime, newTime);
        if (FDialWheelDelta != 0) Run(Host.UserLightnessAdjust, FDialWheelDelta > 0 ? 0.1f : -0.1f);
        FDialWheelDelta = 0;
        if (FFixLastDabRequest) {
            FFixLastDabRequest = false;
            if (Host.FixLastDab)
                Run(Host.FixLastDab);
            else
                FSim.FixLastDab();
        }
    } catch (const std::exception& e) {
        char buf[1024];
        std::snprintf(buf, sizeof buf, _("CadencerProgress: %s"), e.what());
        if (Host.ErrorBox)
            Host.ErrorBox("Lumiwash", buf);
        else
            ShowErrorBox("Lumiwash", buf);
    }
}

void TMainWindow::InputStage(double deltaTime, bool& brushMoved) {
    if (Ask(Host.FormInFocus, false) || FLNPCompatible)
        Run(Host.KeyPoll, Scene.GLCameraUser->SceneScale, static_cast<float>(deltaTime));
    const bool hadInput = Ask(Host.ProcessBrushControllerInput, false);
    const bool inputJustStopped = FPrevHadInput && !hadInput;
    FPrevHadInput = hadInput;
    brushMoved = hadInput;
    if (Ask(Host.CursorCanStartStroke, true) && Ask(Host.IsCursorDrivingBrush, true) &&
        FMouseControlMode == mcScreenSpace && !Ask(Host.PenInProximity, false)) {
        Run(Host.UpdateBrushHeightByPressState, Ask(Host.CursorLeftButtonDown, false), false);
        brushMoved = true;
    } else if (EyeDropperCtl) {
        EyeDropperCtl->MousePress();
    }
    FBrushPressureUpdatePending = false;
    if (Ask(Host.ProcessPenInput, false)) ResetIdle();
    if (!UserPanning) Run(Host.RecorderFrame);
    if (FPendingCameraRoateAngle != 0.0f) {
        Run(Host.SetViewAngleDelta, FPendingCameraRoateAngle, 0.0f, true, true);
        FPendingCameraRoateAngle = 0.0f;
    }
    if (FPauseDeposition) brushMoved = false;
    brushMoved = brushMoved || FBrushAngleUpdatePending || FBrushPressureUpdatePending;
    if (Ask(Host.HandTrackingStep, false)) brushMoved = true;
    BrushPenInputStage(brushMoved);
    // A controller's held pan button counts as the pan key.
    if (CursorManager) CursorManager->UpdateRemoteState(Shortcuts->PanKeyPressed);
    if (FBrushAngleUpdatePending) {
        FBrushAngleUpdatePending = false;
        // The tilt feed keeps its first angle in the roll field: it becomes the brush's pitch.
        Run(Host.SetBrushOrientation, FBrushPostUpdatePendingAngles.y, FBrushPostUpdatePendingAngles.x, 0.0f);
    }
    if (!FSimPaused) {
        if (brushMoved || Ask(Host.RecorderInControl, false)) {
            Run(Host.UpdateBrushPosture, true, false);
        } else if (FEnableTrackBrushUp && BrushPose && BrushHead && BrushHead->DepositionMode() != dmSprayer) {
            // A released stroke's brush rises until it has left the paper though no input comes (a pen
            // lifted out of range sends none), as each hover packet of a pen in range raises it.
            BrushPose->AutoAdjustHeight();
            Run(Host.UpdateBrushPosture, true, false);
        }
        if (inputJustStopped && BrushHead) BrushHead->MotionVector.ClearMotionVector();
        if (FEnableTrackBrushUp) Run(Host.TrackBrushUp);
    }
    const bool cachesBusy = CacheManager && CacheManager->IsBusy();
    if (!cachesBusy) {
        if (Ask(Host.DialPoll, false)) ResetIdle();
        if (Ask(Host.ColorCapturePoll, false)) ResetIdle();
    }
}

bool TMainWindow::BrushIdleTest() const {
    // A loop resting for a settle countdown is idle to the brush as a parked one is.
    bool result = FIdling && (FRestTicking || Ask(Host.AutoSettlerCanGoIdle, true));
    if (!Ask(Host.CursorCanStartStroke, true) && !BrushStroking()) result = true;
    if (FPointerOffCanvas && !BrushStroking()) result = true;
    if (FEnableTrackBrushUp || FKeepBrushShown) result = false;
    return result;
}

bool TMainWindow::PaintMoving() const {
    return SimStepper.WetAreaScissor && SimStepper.WetArea.LastWet() && !SimStepper.Stillness.Still();
}

void TMainWindow::ParkOrStep(double deltaTime, double newTime) {
    // A brush on the paper (held still, or waiting to lift) keeps the loop running: its stroke is
    // not done. So does wet paint that still moves while the wet area is followed: the paint goes on
    // flowing after the user rests, and the loop rests once it has come to rest (dry or not).
    const bool paintMoving = PaintMoving();
    const bool viewRendered = RenderViewAfterMove();
    FLastTickChangedView = true;
    const bool rest = CanIdleForPowerSaving() && !BrushStroking() && !FEnableTrackBrushUp && !paintMoving;
    if (rest && Ask(Host.AutoSettlerCanGoIdle, true)) {
        FRestTicking = false;
        Run(Host.SetObjectIsIdle, SimStepper.StepEnabled);
        GLCadencer.SetMode(cmManual);
        FTimerIdleWatcher->SetEnabled(true);
        SetIdling(true);
        return;
    }
    if (rest) {
        RestTick(deltaTime, viewRendered);
        return;
    }
    if (FRestTicking) {
        FRestTicking = false;
        SetIdling(false);
    }
    if (!(UndoManager && UndoManager->IsBusy())) {
        Run(Host.QuickStrokePreStep);
        if (FSim.Initialized()) SimStepper.Step(deltaTime, false);
    }
    Run(Host.QuickStrokePostStep);
    if (ScreenCaching) ScreenCaching->Progress(deltaTime, newTime);
    if (Ask(Host.ShouldRenderThumb, false)) {
        if (Thumbnailing) Thumbnailing->Progress(deltaTime, newTime);
        if (Thumbnailing2) Thumbnailing2->Progress(deltaTime, newTime);
    }
    const bool soften = FSettings ? FSettings->Bool(TSettingsCtl::CheckBox_SoftenAggreAfterStroke) : true;
    // The softening passes owed after a stroke fall on every fifth frame counted from the stroke's end
    // (the stroke's end restarts the count): a recording replays alike whenever it is played.
    if (soften && !BrushStroking() && FSoftenAggrePendingPassCount > 0 && FCadencerCount % 5 == 0) {
        Run(Host.SmoothenAggreMap, 1);
        --FSoftenAggrePendingPassCount;
    }
    ++FCadencerCount;
    Run(Host.InvalidateViewer);
}

void TMainWindow::RestTick(double deltaTime, bool viewRendered) {
    // The paint is at rest, but the automatic settler counts frames: the loop ticks on for its
    // countdown alone. Nothing is simulated and the canvas is drawn only when something on it
    // changed; the countdown's circle and bars are widgets of their own.
    if (!FRestTicking) {
        FRestTicking = true;
        FRestFrames = 0.0;
        Run(Host.SetObjectIsIdle, SimStepper.StepEnabled);
        SetIdling(true);
    }
    // The frames the display showed since the last tick (a long stall counts at most half a second).
    const double interval = std::max(RestFrameInterval, 1.0 / 1000.0);
    FRestFrames = std::min(FRestFrames + std::max(deltaTime, 0.0) / interval, std::ceil(0.5 / interval));
    const int frames = static_cast<int>(std::floor(FRestFrames + 1e-6));
    FRestFrames = std::max(0.0, FRestFrames - frames);
    bool settled = false;
    if (!(UndoManager && UndoManager->IsBusy())) {
        const uint64_t before = PaintSettler ? PaintSettler->SettleCount() : 0;
        for (int i = 0; i < frames && !settled; ++i) {
            SimStepper.RestFrame();
            settled = PaintSettler && PaintSettler->SettleCount() != before;
        }
    }
    if (settled) {
        // The settle rendered the view caches (the overlay's settle does): the canvas shows the
        // settled paint in this tick's frame. The paint left wet is looked at again: the loop steps
        // until it has come to rest (a repeat's countdown then goes on resting).
        SimStepper.Stillness.Moved();
        Run(Host.InvalidateViewer);
    }
    FLastTickChangedView = settled || viewRendered;
}

bool TMainWindow::ViewMoving() const {
    if (UserPanning || (Pointer && Pointer->UserPanning)) return true;
    if (Touch && Touch->FManipulationRenderUpdatePending && Touch->AnyContactDown()) return true;
    if (CursorManager && CursorManager->SingleTouchPanning) return true;
    return HUD && HUD->Feedback.AnyViewFeedback();
}

bool TMainWindow::ManipulationRenderPending() const {
    return Touch && Touch->FManipulationRenderUpdatePending;
}

bool TMainWindow::RenderViewAfterMove() {
    if (!(FViewRenderPending || ManipulationRenderPending()) || ViewMoving()) return false;
    FViewRenderPending = false;
    if (CacheManager) CacheManager->SetDirtyByView(true);
    if (ScreenCaching && ScreenCaching->Initialized()) ScreenCaching->RenderNow(false);
    if (Touch) Touch->FManipulationRenderUpdatePending = false;
    ++FViewRestRenders;
    Run(Host.InvalidateViewer);
    return true;
}

void TMainWindow::AdvanceSimAndVisual() {
    GLCadencer.SetEnabled(true);
    GLCadencer.ForceProgress(std::max(GLCadencer.MinDeltaTime(), 1.0 / 200.0));
}

void TMainWindow::ResetIdle() {
    // Activity always wakes a parked loop: the test that parked it may no longer hold (power saving
    // turned off, an effect started), and the loop must not stay parked for that.
    if (BrushPen) BrushPen->OnResetIdle();
    if (CanIdleForPowerSaving() || GLCadencer.Mode() == cmManual) WakeFromIdle();
}

void TMainWindow::PointerLeftCanvas() {
    // A stroke dragged off the canvas keeps its brush until it ends.
    if (BrushStroking() || FEnableTrackBrushUp) return;
    const bool was = FPointerOffCanvas;
    FPointerOffCanvas = true;
    if (was) return;
    if (BrushVisuals && BrushVisuals->DotCursorVisible()) {
        BrushVisuals->HideDotCursorUntilPlaced();
        if (FIdling && Pointer && Pointer->Host.RenderNow) Pointer->Host.RenderNow();
    }
    // A parked loop draws the fade's frames through the fader; a running one in its ticks.
    if (HUD && !HUD->Fader.IsHidden()) HUD->Fader.FadeOutNow();
}

void TMainWindow::CheckPointerOverCanvas() {
    if (!Host.MouseClientPos || FPointerOffCanvas) return;
    const TVector2f p = Host.MouseClientPos();
    if (p.x < 0 || p.y < 0 || p.x >= Viewer.Width() || p.y >= Viewer.Height()) PointerLeftCanvas();
}

void TMainWindow::WakeFromIdle() {
    GLCadencer.SetMode(cmApplicationIdle);
    GLCadencer.Reset();
    FRestTicking = false;
    SetIdling(false);
    Run(Host.AcknowledgeOtherInput);
    FTimerIdleWatcher->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// properties

void TMainWindow::SetGLSceneFPSLimit(int v) {
    if (v == FGLSceneFPSLimit) return;
    FGLSceneFPSLimit = v;
    if (!FSimPaused) GLCadencer.SetMinDeltaTime(v > 0 ? 1.0 / v : 0.00125);
}

void TMainWindow::SetSimulationPausedByUser(bool v) {
    FSimPaused = v;
    SimStepper.StepEnabled = !v;
    GLCadencer.SetMinDeltaTime(v ? 0.033 : (FGLSceneFPSLimit > 0 ? 1.0 / FGLSceneFPSLimit : 0.00125));
}

void TMainWindow::SetIdling(bool v) {
    if (v == FIdling) return;
    FIdling = v;
    if (v) Log("AvgFPSIdle " + Format("%.1f", Ask(Host.AverageFPS, AverageFPS.Overall.Value())));
}

void TMainWindow::SetNeedPromptSave(bool v) {
    FNeedPromptSave = v;
    if (v) Run(Host.MarkAutoSaverChanged);
}

void TMainWindow::ClearNeedPromptSave() {
    FNeedPromptSave = false;
    Run(Host.ClearAutoSaverChanged);
}

void TMainWindow::SetCaptionMsg(const std::string& v) {
    FCaptionMsg = v;
    UpdateCaption(SimStepper.FrameCount);
    if (HUD) HUD->UpdateZoomDisplay();
}

// ---------------------------------------------------------------------------------------------
// pauses

void TMainWindow::SetPauseSystem(bool Value, bool, bool DoGSensor) {
    if (SystemPauseFailed || !Initialized) return;
    FPauseForDialogInteraction = Value;
    for (int round = 0; SimStepper.FrameInProgress; ++round) {
        if (round >= 50) {
            // The step never ended: nothing can be trusted to pause; the program ends.
            SystemPauseFailed = true;
            if (Host.ErrorBox)
                Host.ErrorBox("Lumiwash", _("Error in simulation cycle"));
            else
                ShowErrorBox("Lumiwash", _("Error in simulation cycle"));
            AppQuitting = true;
            Run(Host.OnQuit);
            Run(Host.Terminate);
            return;
        }
        Run(Host.ProcessMessages);
        Log("Waiting till end of sim cycle");
    }
    if (DoGSensor) Run(Host.PauseSensors, Value);
    GLCadencer.SetEnabled(!Value);
    FTimerAutoAdjustSettings->SetEnabled(!Value);
    FSim.SetPaintSystemPaused(Value);
    Run(Host.PauseSettingsUI, Value);
    Run(Host.SuspendHotkeys, Value);
    Run(Host.StopSprayer);
}

void TMainWindow::SetPauseForDialogInteraction(bool v) {
    SetPauseSystem(v, true, true);
}

void TMainWindow::PushPauseGPU() {
    ++FPauseGPUStackCount;
    const bool p = FPauseGPUStackCount > 0;
    if (p != FPauseGPU) {
        FPauseGPU = p;
        SetPauseSystem(p, true, false);
    }
}

void TMainWindow::PopPauseGPU() {
    if (FPauseGPUStackCount > 0) --FPauseGPUStackCount;
    const bool p = FPauseGPUStackCount > 0;
    if (p != FPauseGPU) {
        FPauseGPU = p;
        SetPauseSystem(p, true, false);
    }
}

// ---------------------------------------------------------------------------------------------
// resizing

void TMainWindow::FormResize() {
    if (!FDoOnResizePending && Initialized) {
        FDoOnResizePending = true;
        DoOnResize();
    }
    Post(WM_UPDATE_SIZE_BOX);
}

void TMainWindow::DoOnResize() {
    if (AppQuitting) {
        FDoOnResizePending = false;
        return;
    }
    FCalledResizeOnce = true;
    PushPauseGPU();
    try {
        const uint64_t passes = FResizePasses;
        Run(Host.ProcessMessages);
        const TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
        // A pass that ran in the messages just handled (the first show's) fitted everything to
        // this very size: another one now would render the same picture again.
        if (FResizePasses != passes && v == FLastResizePassSize) {
            PopPauseGPU();
            FDoOnResizePending = false;
            return;
        }
        Log("Window resize to " + std::to_string(v.Width) + " x " + std::to_string(v.Height));
        FSim.Host.ViewerSize = v;
        FitScreenCache();
        Viewer.SetSize(v.Width, v.Height);
        // A fitted view stays fitted; any other zoom keeps its scale (the limits apply at the next
        // zoom step).
        View.UpdateFitSceneScale();
        View.ResetViewIfFitToZoomAll();
        if (HUD) HUD->OnWindowResize(v.Width, v.Height);
        GeometricAid.Resize(static_cast<float>(v.Width), static_cast<float>(v.Height));
        if (ScreenCaching && ScreenCaching->Initialized()) ScreenCaching->RenderNow(true);
        ++FResizePasses;
        FLastResizePassSize = v;
    } catch (...) {
        PopPauseGPU();
        FDoOnResizePending = false;
        throw;
    }
    PopPauseGPU();
    FDoOnResizePending = false;
}

// ---------------------------------------------------------------------------------------------
// timers

void TMainWindow::TimerSplashCloseAnimationTimer() {
    if (!Ask(Host.SplashCloseStep, true)) return;
    FTimerSplashCloseAnimation->SetEnabled(false);
    FTimerStartupShortlyAfter->SetEnabled(true);
}

std::filesystem::path TMainWindow::LoadSampleArtworkFiles() {
    const std::string docs = GetMyDocumentsFolder();
    const std::filesystem::path folder = std::filesystem::path(docs) / "Lumiwash" / "Samples";
    std::error_code ec;
    if (docs.empty() || (!std::filesystem::create_directories(folder, ec) && !std::filesystem::is_directory(folder)))
        throw ELumiwash(std::string(_("Cannot create folder ")) + folder.string());
    return folder;
}

void TMainWindow::Timer_StartupShortlyAfterTimer() {
    FTimerStartupShortlyAfter->SetEnabled(false);
    try {
        LoadSampleArtworkFiles();
    } catch (const std::exception& e) {
        Log(e.what());
    }
    if (ScreenCaching) ScreenCaching->Ready = true;
    if (Thumbnailing) Thumbnailing->Ready = true;
    if (Thumbnailing2) Thumbnailing2->Ready = true;
    Run(Host.AfterAppStart);
    if (!FCalledResizeOnce) FormResize();
    if (Console) Console->SetTimeStamped(true);
    FAppStarted = true;
}

void TMainWindow::TimerMiscTimer() {
    if (AppQuitting || !Initialized) return;
    if (FPauseForDialogInteraction) return;
    ++FMiscTickCount;
    FSim.ReportArtworkMemoryUsage();
    if (FMiscTickCount % 2 == 0) {
        const int64_t now = Clock().MonotonicMs();
        if (!FIdling && now > FFPSStartMs)
            NonIdleFPS =
                static_cast<float>((Viewer.RenderCount() - FFPSStartRenders) * 1000.0 / (now - FFPSStartMs));
        FFPSStartMs = now;
        FFPSStartRenders = Viewer.RenderCount();
        if (!FSimPaused && !Ask(Host.FileIOBusy, false)) UpdateFPSOrZoomDisplay();
    }
    FKeepBrushShown = false;
    CheckPointerOverCanvas();
    // Without a running frame loop the picture still follows the painting.
    if (!GLCadencer.Enabled() && ScreenCaching) {
        ScreenCaching->RenderNow(false);
        Run(Host.InvalidateViewer);
    }
}

void TMainWindow::UpdateFPSOrZoomDisplay() {
    if (FPendingIdleReset) {
        WakeFromIdle();
        FPendingIdleReset = false;
    }
    UpdateCaption(SimStepper.FrameCount);
    // The usage averages leave out the rates of a loop parked for power saving.
    if (!(FSim.FPowerSavingMode && Ask(Host.NoInputForAWhile, false)))
        AverageFPS.UpdateNewValue(NonIdleFPS, BrushHead && BrushHead->IsStroking());
    if (Console) {
        const int caching =
            ScreenCaching && ScreenCaching->Regulator ? ScreenCaching->Regulator->CurrentCachingFPS() : 0;
        char caption[96];
        std::snprintf(caption, sizeof caption, "Sim/Display: %.0f Stroking: %.0f Render cache: %d FPS",
                      double(NonIdleFPS), double(AverageFPS.Stroking.Value()), caching);
        Console->SetCaptionText(caption);
    }
}

std::string TMainWindow::BuildCaption(int32_t frameCount) const {
    const std::string sep = " - ";
    std::string name = Ask(Host.ArtworkName, std::string(_("Untitled")));
    TDim2D dm{0, 0};
    if (Paper) dm = Paper->PaintSimDimensons.GetDryMaskDim();
    std::string c = name + " (" + std::to_string(dm.Width) + " x " + std::to_string(dm.Height) + ")";
    if (Ask(Host.UserLevel, 0) > 1) c += " (v" + std::to_string(Ask(Host.ArtworkFileVersion, 0)) + ")";
    c += Format(" Zoom %.1fx", View.GetPixelScaling());
    if (!FCaptionMsg.empty()) c += sep + FCaptionMsg;
    if (Ask(Host.DebugMode, false)) {
        const TDim2D v = Ask(Host.ViewerSize, TDim2D{1024, 768});
        c += sep + "win (" + std::to_string(v.Width) + " x " + std::to_string(v.Height) + ")";
        if (!BrushDrivingEnabled) c += " (Mouse not moving brush)";
        if (SimStepper.SingleFrameMode) c += " (Single-Frame mode - press Space to step)";
        c += sep + "Frame " + std::to_string(frameCount);
    }
    if (Ask(Host.CompatibilityMode, false)) c += sep + _("Compatibility mode");
    // Wet paint that still flows keeps the loop running after the input has rested: the caption
    // says so rather than idling.
    if (CanIdleForPowerSaving())
        c += sep + (PaintMoving() ? std::string(_("Paint flowing")) : std::string(_("Idling")));
    else
        c += sep + Format("%.0f FPS", NonIdleFPS);
    if (FSimPaused) c += " (paused)";
    c += sep + "Lumiwash";
    if (FSim.SystemMode() == smLite) c += std::string(" (Lite ") + _("Mode") + ")";
    if (FSim.SystemMode() == smLitePlus) c += std::string(" (Lite+ ") + _("Mode") + ")";
    return c;
}

void TMainWindow::UpdateCaption(int32_t frameCount) {
    if (FFullScreen) return;
    Run(Host.SetCaption, BuildCaption(frameCount));
}

void TMainWindow::Timer_AutoAdjustSettingsTimer() {
    if (!Initialized || Ask(Host.FileIOBusy, false) || FPauseForDialogInteraction) return;
    FTimerAutoAdjustSettings->SetInterval(60000);
    if (!Ask(Host.AutoAdjustQuality, true)) return;
    const float fps = Ask(Host.AverageFPS, AverageFPS.Overall.Value());
    if (fps == FLastAdjustFPS) return;
    Log(Format("AutoAdjustSettings %.0f FPS", fps));
    if (fps > 120) Run(Host.AdjustBlurSpeed, -1);
    if (fps < 80) Run(Host.AdjustBlurSpeed, +1);
    FLastAdjustFPS = fps;
}

void TMainWindow::Timer_CmdLine20SecTimer() {
    if (Ask(Host.FileIOBusy, false)) return; // fires again in 20 s
    FTimerCmdLine20Sec->SetEnabled(false);
}

void TMainWindow::Timer_MomentAfterStrokeTimer() {
    FTimerMomentAfterStroke->SetEnabled(false);
    FWithinMomentSinceStroking = false;
}

void TMainWindow::UpdateStateWithinMomentSinceStroking() {
    FTimerMomentAfterStroke->SetEnabled(false);
    FTimerMomentAfterStroke->SetEnabled(true);
}

bool TMainWindow::NeedCheckUpdateOnStart() const {
    switch (CheckUpdateOnStart) {
    case cuAlways:
        return true;
    case cuNever:
        return false;
    default:
        break;
    }
    const auto m =
        std::chrono::duration_cast<std::chrono::minutes>(Clock().WallNow() - AppUpdateLastCheckTime).count();
    return CheckUpdateOnStart == cuWeekly ? m > 10080 : m > 1440;
}

void TMainWindow::ResetLastCheckTime() {
    AppUpdateLastCheckTime = Clock().WallNow();
}

// ---------------------------------------------------------------------------------------------
// warm-up

void TMainWindow::PreloadQSMShaders() {
    if (FQSMShaderPreloaded) return;
    // Only the start-up warm-up (before the window has shown anything of the user's) strokes and
    // then clears the history; a later one (the option turned on while painting) leaves the painting,
    // its history and its unsaved mark alone.
    const bool atStartUp = !FAfterFormShow;
    try {
        if (atStartUp) {
            const TVector2f p = Ask(Host.MouseClientPos, TVector2f(0.0f));
            Run(Host.CatchAllPointerDown, p.x, p.y);
            GLCadencerProgress(0.01, 0.01);
            Viewer.Render(Scene.Root, *Scene.GLCameraUser);
            Run(Host.CatchAllPointerUp, p.x, p.y);
        }
    } catch (...) {
        if (BrushHead) BrushHead->RecoverFromBrushDown();
        FQSMShaderPreloaded = true;
        if (atStartUp) {
            if (UndoManager) UndoManager->Clear();
            ClearNeedPromptSave();
        }
        throw;
    }
    if (atStartUp && BrushHead) BrushHead->RecoverFromBrushDown();
    FQSMShaderPreloaded = true;
    if (atStartUp) {
        if (UndoManager) UndoManager->Clear();
        ClearNeedPromptSave();
    }
}

// ---------------------------------------------------------------------------------------------
// the way out

bool TMainWindow::AppExit(bool NoNeedPromptSave, bool NoNeedConfirm) {
    // The way out is already taken (a close event after a forced exit asks nothing).
    if (AppQuitting) return true;
    SetPauseForDialogInteraction(true);
    bool result = true;
    // An auto-save still packing is only a recovery copy: it does not hold the way out.
    Run(Host.AbandonAutoSave);
    if (Ask(Host.ZipThreadIsRunning, false) || Ask(Host.IsSavingArtwork, false)) {
        Run(Host.ShowNotification, std::string(_("File saving is in progress.")),
            std::string(_("Please wait for it to finish.")));
        SetPauseForDialogInteraction(false);
        return false;
    }
    if (NoNeedPromptSave) {
        // A forced exit closes without waiting for the user.
        RunQuitSequence();
        return true;
    }
    if (FNeedPromptSave) {
        Run(Host.SetZipUseThread, false);
        bool go = false;
        try {
            go = Host.PromptSaveArtwork ? Host.PromptSaveArtwork(ptQuit) : true;
        } catch (...) {
            Run(Host.SetZipUseThread, true);
            throw;
        }
        Run(Host.SetZipUseThread, true);
        if (go)
            RunQuitSequence();
        else {
            result = false;
            SetPauseForDialogInteraction(false);
        }
        return result;
    }
    if (Ask(Host.PromptQuit, true) || NoNeedConfirm)
        RunQuitSequence();
    else {
        result = false;
        SetPauseForDialogInteraction(false);
    }
    return result;
}

void TMainWindow::RunQuitSequence() {
    if (AppQuitting) return;
    AppQuitting = true;
    for (TTimer* t :
         {FTimerMisc.get(), FTimerAutoAdjustSettings.get(), FTimerCmdLine20Sec.get(),
          FTimerMomentAfterStroke.get(), FTimerSplashCloseAnimation.get(),
          FTimerRecreateScreenCacheRelay.get(), FTimerIdleWatcher.get(), FTimerStartupShortlyAfter.get()})
        if (t) t->SetEnabled(false);
    GLCadencer.SetEnabled(false);
    AppUIReady = false;
    Run(Host.ClearAutoSaveFolder, Ask(Host.AutoSaveKeepDays, 30));
    if (Console) Console->NowQuitting = true;
    try {
        Run(Host.SetViewerVisible, false);
        Run(Host.QuitSteps);
        Run(Host.InputFinalize);
    } catch (...) {
        try {
            Run(Host.OnQuit);
        } catch (...) {
        }
        Run(Host.Terminate);
        throw;
    }
    try {
        Run(Host.OnQuit);
    } catch (...) {
        Run(Host.Terminate);
        throw;
    }
    Run(Host.Terminate);
}

} // namespace lw
