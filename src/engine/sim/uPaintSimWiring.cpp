// The simulation module's program-wide objects and how they are wired: the paper, the brush head and
// its events, the eye dropper, the effector manager, the frame stepper with the deposition and fluid
// passes, the stroke events, the undo manager with its events and restore handlers, and the view
// caches the module sets up at start-up.
#include <algorithm>
#include <cmath>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushPaperBinding.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uClock.h"
#include "uConsole.h"
#include "uEffectorManager.h"
#include "uEyeDropper.h"
#include "uImageImporter.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPanelValues.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStillness.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uTuftMesh.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"
#include "uHookCall.h"

namespace lw {

// Null until CreateSimulationObjects makes the eye dropper. Hooks that may be called without one
// have to test this pointer first.
TEyeDropper* EyeDropper = nullptr;

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

void TModPaintSim::CreateSimulationObjects(TTuftMesh* TuftMesh, TTuftMesh* TuftLinkMesh,
                                           TEllipseNodes* EllipseNodes) {
    // Every step here runs only if its object is missing, so a repeated call keeps what exists and
    // fills the gaps. The order matters: the brush adapter wraps the paper, and BindStepper and
    // BindStrokeEvents capture the brush head pointer as it stands when they run.
    if (!Paper) Own(FPaper, Paper);
    BindServices();

    if (!BrushHead) {
        // A mesh passed in by the caller stays the caller's. For a null argument the module makes
        // its own and keeps it in the FOwn member, so the plain pointers stored below stay valid
        // until DestroyPaintObjects.
        if (!TuftMesh) {
            FOwnTuftMesh = std::make_unique<TTuftMesh>("TuftMesh");
            TuftMesh = FOwnTuftMesh.get();
        }
        if (!TuftLinkMesh) {
            FOwnTuftLinkMesh = std::make_unique<TTuftMesh>("TuftLinkMesh");
            TuftLinkMesh = FOwnTuftLinkMesh.get();
        }
        FTuftMesh = TuftMesh;
        FTuftLinkMesh = TuftLinkMesh;
        // The adapter is built on the paper and handed to the head as a plain pointer. It
        // therefore has to outlive the head and go before the paper, which is the order
        // DestroyPaintObjects follows.
        FPaperForBrush = Paper ? std::make_unique<TPaperForBrush>(*Paper) : nullptr;
        Own(FBrushHead, BrushHead, 5, 6, *FTuftMesh, *FTuftLinkMesh, EllipseNodes, FPaperForBrush.get());
        BindBrushUndo(*BrushHead, {});
        // Needs the head made above, because it dereferences BrushHead at once to attach the
        // events.
        BindBrushHead();
    }
    if (!PaperDryer) Own(FPaperDryer, PaperDryer);
    if (!RenderPass) Own(FRenderPass, RenderPass);
    if (!EyeDropper) {
        // The rings, the half-way part, the sample material and the brush hint are the main window's.
        Own(FEyeDropper, EyeDropper, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Switched off before OnEnabledChange is attached, so this first change does not reach the
        // host.
        EyeDropper->SetEnabled(false);
        EyeDropper->OnEnabledChange = [this](TEyeDropper* e) {
            CallHook(Host.OnEyeDropperEnabledChange, e->Enabled());
        };
        EyeDropper->PaintMapClearColor = [this] { return GetPaintMapClearColor(); };
        EyeDropper->AlphaMode = [] { return AlphaModeMan.GetAlphaMode(); };
    }
    if (!EffectorManager) Own(FEffectorManager, EffectorManager);
    // FDeposition stands for everything BindStepper sets up, including the flow passes, the frame
    // passes and the stepper host. Whoever resets it must reset those too, or the next call builds
    // them over live ones.
    if (!FDeposition) BindStepper();
    if (!FStrokeEvents) BindStrokeEvents();
    CreateParticleSystems();
    // Comes after BindStepper, since the stepper gets its settings only if SimStepper.Module is
    // already this module, and the brush settings need a head.
    BindSettingsModel();
}

// Ties the stepper, the brush head and the debug display to the settings model. FBoundSettings
// records which model is bound: a second call with the same one does nothing, while another one
// first releases the old subscriptions.
void TModPaintSim::BindSettingsModel() {
    if (FBoundSettings == &Settings) return;
    UnbindSettingsModel();
    FBoundSettings = &Settings;
    TSettingsModel& m = Settings;
    // The stepper is shared by the whole program, so it is bound only while it belongs to this
    // module. UnbindSettingsModel makes the same test.
    if (SimStepper.Module == this) SimStepper.BindSettings(m);
    if (BrushHead) {
        // The master wetness works in easy levels before the stored values come back.
        BrushHead->BrushLoading->SetEasyWetnessLevels(true);
        TBrushSettingsHost h;
        // Without a host hook the answer is false, so the window counts as not yet initialized.
        h.MainWindowInitialized = [this] {
            return Host.MainWindowInitialized && Host.MainWindowInitialized();
        };
        h.Activity = [this] { CallHook(Host.BrushActivity); };
        h.BrushParamChange = [this] { CallHook(Host.BrushParamChange); };
        FBrushSettings = BindBrushSettings(m, *BrushHead, std::move(h));
    }
    // The debug display follows the combo (no item selected: the normal display).
    FDebugVisToken = m.OnChange(TSettingsCtl::ComboBox_Debug_Paper_Vis, [this](TSettingId i) {
        // A negative index becomes mode 0, while index 2 stays mode 2. FBoundSettings is read when
        // the change arrives, so a change after unbinding is ignored.
        if (FBoundSettings) SetDebugVisMode(std::max(0, FBoundSettings->Index(i)));
    });
}

// Can be called with nothing bound, as each step checks its own state. The token has to be
// returned to the model that issued it, so FBoundSettings is cleared last.
void TModPaintSim::UnbindSettingsModel() {
    if (FBoundSettings && FDebugVisToken >= 0) FBoundSettings->Unsubscribe(FDebugVisToken);
    FDebugVisToken = -1;
    // Releases the brush binding while the head it was made on still exists.
    FBrushSettings.reset();
    if (FBoundSettings && SimStepper.Module == this) SimStepper.UnbindSettings();
    FBoundSettings = nullptr;
}

// Lets SkipEarlyExit last for a limited number of counted frames. Calls 1 to 10 only raise the
// count; the 11th makes it 11, which clears the flag and sets the count back to 0 for the next
// time.
void TModPaintSim::CountEarlyExitSkippedFrame() {
    if (!SkipEarlyExit) return;
    if (++FEarlyExitSkippedFrameCount > 10) {
        SkipEarlyExit = false;
        FEarlyExitSkippedFrameCount = 0;
    }
}

// Returns frames per second, with 0 meaning that no rate is known. A fixed step of 0.02 gives 50
// without asking the host.
float TModPaintSim::NonIdleFrameRate() const {
    // While the frames have a fixed step (playback, benchmarks, scripted strokes) a frame stands for
    // that step whatever the wall clock says: the window's measured rate would make the same strokes
    // paint differently from run to run.
    if (SimStepper.FixedTimeStep > 0.0) return static_cast<float>(1.0 / SimStepper.FixedTimeStep);
    if (Host.NonIdleFrameRate) {
        const float r = Host.NonIdleFrameRate();
        // A zero or negative measurement counts as unknown and falls through to 0.
        if (r > 0.0f) return r;
    }
    return 0.0f;
}

// Undoes CreateSupportObjects. It belongs before DestroyPaintObjects, because the undo manager was
// built on the paper's layer manager and the restore handlers on the paper itself.
void TModPaintSim::DestroySupportObjects() {
    // The subscription was made for this undo manager, so it ends before the manager is freed; a
    // later change of the undo level would otherwise reach a dead object.
    if (UndoManager && FUndoLevelToken >= 0) Settings.Unsubscribe(FUndoLevelToken);
    FUndoLevelToken = -1;
    FImageImporter.reset();
    FPigmentBlender.reset();
    FPaintLifter.reset();
    FPaintSettler.reset();
    FUndoRestore.reset();
    Free(FUndoManager, UndoManager);
    // Takes the camera away first, so the viewer is destroyed with no camera set.
    if (FGenMemViewer) FGenMemViewer->Camera = nullptr;
    FGenMemViewer.reset();
}

// Takes things down from the users to the used: settings bindings, stepper hooks, stroke events
// and passes, then the head, its paper adapter and the paper. Many hooks hold the head as a plain
// pointer, so freeing it earlier would leave them dangling.
void TModPaintSim::DestroyPaintObjects() {
    UnbindSettingsModel(); // the brush binding goes before the head
    // The program-wide stepper outlives the module: it must not call into what goes away here.
    if (SimStepper.Module == this) {
        // Replacing the host with an empty one drops all the lambdas that captured this module or
        // its head. Passes is a plain pointer to FFramePasses, so it is cleared before that object
        // is reset.
        SimStepper.Host = {};
        SimStepper.Passes = nullptr;
        SimStepper.Module = nullptr;
        SimStepper.Settings = nullptr;
    }
    FStrokeEvents.reset();
    FDeposition.reset();
    FFlowPasses.reset();
    FPaintChange.reset();
    FFramePasses.reset();
    Free(FBrushHead, BrushHead);
    FPaperForBrush.reset();
    Free(FPaper, Paper);
    Free(FPaperDryer, PaperDryer);
    Free(FRenderPass, RenderPass);
    Free(FEyeDropper, EyeDropper);
    DestroyParticleSystems();
    Free(FEffectorManager, EffectorManager);
    // The module's own meshes go after the head and the deposition, both of which were given plain
    // pointers to them.
    FOwnTuftMesh.reset();
    FOwnTuftLinkMesh.reset();
    // These may point to the caller's meshes, so they are only forgotten here, never deleted.
    FTuftMesh = FTuftLinkMesh = nullptr;
}

// Builds the objects that work on a finished simulation. Paper is dereferenced without a test, so
// CreateSimulationObjects has to run first. As there, existing objects are kept.
void TModPaintSim::CreateSupportObjects() {
    RecreateMemViewer();
    if (!UndoManager) {
        CreateExtraImages();
        Own(FUndoManager, UndoManager, Set(), Paper->LayerManager.get(), Overlay, Underlay);
        BindUndoEvents();
        // The token is kept because DestroySupportObjects needs it to end the subscription before
        // the undo manager goes.
        FUndoLevelToken = BindUndoLevelSetting(Settings, *UndoManager);
    }
    if (!FImageImporter) {
        FImageImporter = std::make_unique<TImageImporter>(*this);
        FImageImporter->Init();
    }
    // The settler pointer guards the lifter as well. Both are constructed before either is
    // initialized, and both are reset together in DestroySupportObjects.
    if (!FPaintSettler) {
        FPaintSettler = std::make_shared<TPaintSettler>(*this);
        FPaintLifter = std::make_shared<TPaintLifter>(*this);
        FPaintSettler->Init();
        FPaintLifter->Init();
    }
    if (!FPigmentBlender) {
        FPigmentBlender = std::make_unique<TPigmentBlender>(*this, MLPickup, Sh("ShPickup"));
        FPigmentBlender->SetDimensions(128, 128);
        FPigmentBlender->Init();
    }
    // The automatic settler joins here as it is built.
}

// ---------------------------------------------------------------------------------------------------
// Brush head

TVector2f TModPaintSim::GLPaperSize() const {
    // The host's plane comes before the module's own. If there is none, or the object is not a
    // TGLPlane, the cast gives null and the size falls back to 10 x 10.
    const TGLPlane* p = dynamic_cast<const TGLPlane*>(Host.SimPaper ? Host.SimPaper : SimPaper);
    return p ? TVector2f(p->Width, p->Height) : TVector2f(10.0f, 10.0f);
}

bool TModPaintSim::FootprintScissoringEnabled() const {
    // The lw:: is needed: inside the class the plain name finds this member, which takes no
    // argument, and the call would not compile.
    return lw::FootprintScissoringEnabled(Settings);
}

// Connects the head's events to the module and lends the module's host some answers from the head.
// FStrokeEvents is tested at each call because it is created after this binding and reset before
// the head is freed, so events can arrive while it is null.
void TModPaintSim::BindBrushHead() {
    TBrushHead& h = *BrushHead;
    h.OnBrushDimChange = [this](TBrushHead*) { OnBrushAbsWidthChange(); };
    h.OnDepositModeChange = [this](TBrushHead*) { OnDepositionModeChange(); };
    h.Tufts->OnTuftLengthChange = [this](TTuftList*) { CallHook(Host.OnTuftLengthChange); };
    h.BrushLoading->OnDepositColorChange = [this](TBrushLoading*) { OnDepositColorChange(); };
    h.BrushLoading->OnMasterWetnessChange = [this](float w) { OnMasterWetnessChange(w); };
    h.BrushLoading->OnBaseColorChange = [this](TBrushLoading*) { OnLoadingBaseColorChange(); };
    // The dab-loading delay counts frame time while the frames have a fixed step (playback,
    // benchmarks), so a replay loads alike however fast it runs; else the program's clock.
    h.BrushLoading->Clock = [] {
        // Both branches have to be in the same unit, so the clock's milliseconds are divided down
        // to seconds: 2500 becomes 2.5.
        return SimStepper.FixedTimeStep > 0.0 ? SimStepper.ElapsedTime
                                              : static_cast<double>(Clock().MonotonicMs()) / 1000.0;
    };
    h.VeryEasyWetness.FOnVeryEasyLevelConsumed = [this](float v) { OnVeryEasyLevelConsumed(v); };
    h.Eraser.FEraserModeChange = [this](TEraserControl c, bool onDown) {
        if (FStrokeEvents) FStrokeEvents->OnEraserModeChange(c, onDown);
    };
    h.OnPigmentAdjusterModeChange = [this](TPigmentAdjusterMode m, bool onEnable) {
        if (FStrokeEvents) FStrokeEvents->OnPigmentAdjusterModeChange(m, onEnable);
    };
    h.OnBlenderModeChange = [this](bool on) {
        if (FStrokeEvents) FStrokeEvents->OnBlenderModeChange(on);
    };
    h.OnEffectorTypeChange = [](TEffectorType t) {
        if (EffectorManager) EffectorManager->OnEffectorTypeChange(t);
    };
    // The simulation scissors its deposition passes to the head's deposit rectangle.
    Host.GetBrushDepositRect = [this](TDim2D mapDim, int margin) {
        // The plane's size is read at each call, so the rectangle follows a plane that is replaced
        // or resized.
        const TVector2f g = GLPaperSize();
        return BrushHead->BoundingRect.GetDepositRect(mapDim, g.x, g.y, margin).Rect;
    };
    // This hook and the next one read the program-wide pointer instead of a captured one, and
    // answer false when there is no head.
    Host.BrushInSprayerMode = [] { return BrushHead && BrushHead->IsInSprayerMode(); };
    Host.BrushPigmentAdjusterOn = [] { return BrushHead && BrushHead->PigmentAdjusterMode() != paOff; };
}

void TModPaintSim::OnBrushAbsWidthChange() {
    CallHook(Host.OnBrushDimChange);
}

// Finds the moment the sprayer is left by comparing with the mode remembered from the last call.
// Going from sprayer to brush gives leaving = true; brush to brush, or brush to sprayer, gives
// false.
void TModPaintSim::OnDepositionModeChange() {
    const bool sprayer = BrushHead && BrushHead->IsInSprayerMode();
    const bool leaving = FWasSprayerMode && !sprayer;
    // Stored before the conditions below are checked, so a change that skips the dry mask fix, for
    // instance while erasing, is not caught up by a later call.
    FWasSprayerMode = sprayer;
    // Leaving the sprayer, the dry mask is fixed from the paint densities the drops laid (not
    // while the eraser erases).
    if (leaving && FInitialized && Paper && Paper->LayerManager->Initialized() &&
        !BrushHead->Eraser.IsErasing())
        DryMaskFix(dfFillFromMxRho, true);
    // Sent on every deposition mode change, even when the sprayer state is the same as before, so
    // the host must accept repeated values.
    CallHook(Host.OnSprayerModeChange, sprayer);
}

void TModPaintSim::OnDepositColorChange() {
    if (!BrushHead) return;
    // The vector's r, g and b fields carry cyan, magenta and yellow here, not red, green and blue.
    const TVector4f cmya = BrushHead->BrushLoading->DepositColorCMYA();
    SetCalliColorCMY(cmya.r, cmya.g, cmya.b);
    CallHook(Host.DepositColorChange);
    // A missing hook counts as initialized. Only a hook that answers false holds back the head's
    // notification; the simulation colour and the host were already updated above.
    if (!BrushHead->Host.SettingsInitialized || BrushHead->Host.SettingsInitialized())
        BrushHead->NotifyColorChange();
}

void TModPaintSim::OnLoadingBaseColorChange() {
    CallHook(Host.LoadingBaseColorChange);
}

void TModPaintSim::OnMasterWetnessChange(float w) {
    // The loading has updated its fine-split multiplier before it raised the change.
    if (BrushHead) BrushHead->UpdateIdleModuation(w, BrushHead->GetScale());
    // Runs after the head's idle modulation has been updated, so the stroke events see a head that
    // already matches the new wetness.
    if (FStrokeEvents) FStrokeEvents->OnMasterWetnessChange(w);
}

void TModPaintSim::OnVeryEasyWetnessChange(float a) {
    if (FStrokeEvents) FStrokeEvents->OnVeryEasyWetnessChange(a);
}

void TModPaintSim::OnVeryEasyLevelConsumed(float v) {
    CallHook(Host.VeryEasyLevelConsumed, v);
}

// ---------------------------------------------------------------------------------------------------
// Stepper, deposition and fluid passes

void TModPaintSim::BindStepper() {
    // Most hooks below capture this pointer by value and use it untested. The head must exist now,
    // and a new head needs the hooks bound again, which happens once DestroyPaintObjects has reset
    // FDeposition.
    TBrushHead* head = BrushHead;
    FDeposition = std::make_unique<TSimDeposition>(*this);
    FDeposition->Bind();
    // The footprint pass draws the head's link mesh: footprint hulls, links and tip stripes; and its
    // tuft skins while the brush dabs (the "Main Mesh" check box, the head's dab and a footprint
    // above the stepper's main-mesh threshold this frame).
    FDeposition->FootprintMesh().Mesh = FTuftLinkMesh;
    FDeposition->MainMesh().Mesh = FTuftMesh;
    // The hooks are asked while the passes run, so each answer is the head's state at that moment,
    // not a copy taken at binding time.
    TDepositionHost& d = FDeposition->Host;
    // All three conditions must hold. The stepper's flag belongs to the current frame, so the
    // answer can change from frame to frame within one stroke.
    d.MainMeshInUse = [this, head] {
        return SettingBool(TSettingsCtl::CheckBox_Tuft_Mesh) && head->ShouldRenderMainMesh() &&
               SimStepper.FootprintAboveMainMeshThres;
    };
    d.EraserActive = [head] { return head->Eraser.IsActive(); };
    d.PigmentAdjusterOn = [head] { return head->PigmentAdjusterMode() != paOff; };
    d.SprayerMode = [head] { return head->IsInSprayerMode(); };
    d.PusherMode = [head] { return head->PusherMode(); };
    d.Wetness = [head] { return head->WetnessOrStrengthAsSimInput(); };
    d.MasterWetness = [head] { return head->BrushLoading->MasterWetness().GetWetness(); };
    d.Pressure = [head] { return head->Pressure(); };
    d.MotionAlpha = [head] { return head->MotionAlpha(); };
    d.FeibaiModulation = [head] { return head->Feibai.GetFeibaiModulation(0.2f); };
    d.GroundLevel = [head] { return head->GroundLevel.GetCollision(); };
    // Takes x and z of the smoothed motion and leaves out y, giving the two components that lie in
    // the paper plane.
    d.MotionVector = [head] {
        return glm::vec2(head->MotionVector.FSmoothed[0].Vector.x, head->MotionVector.FSmoothed[0].Vector.z);
    };
    d.FirstFrameOfStroke = [head] { return head->IsFirstFrameOfStroke(); };
    d.RenderingLinkMesh = [] { return true; };
    d.LowestPointColorIndex = [head] { return head->MainTuft().Surface->LowestPtColorIndex(); };
    d.ColorAt = [head](float t) { return head->BrushLoading->GetColorAt(t); };
    d.DepositColor = [head] { return head->BrushLoading->DepositColorRGBA(); };
    d.LoadingPremultiplied = [head] { return head->BrushLoading->PreMultiplyAlphaMode; };
    d.AlphaMode = [] { return static_cast<int32_t>(AlphaModeMan.GetAlphaMode()); };
    d.PaperPlaneSize = [this] { return GLPaperSize(); };
    // Without an effector manager the identity matrix is used, which changes nothing when
    // multiplied in.
    d.EffectorMatrix = [] {
        return EffectorManager ? EffectorManager->GetEffectorModelMatrix() : glm::mat4(1.0f);
    };
    d.NonIdleFrameRate = [this] { return NonIdleFrameRate(); };

    FFlowPasses = std::make_unique<TSimFlowPasses>(*this);
    FFlowPasses->Bind();
    FPaintChange = std::make_unique<TSimPaintChange>(*this);
    TFlowPassHost& f = FFlowPasses->Host;
    // True for any active pigment adjuster mode, in addition to what the head's combined test
    // reports.
    f.BrushEraserOrAdjuster = [head] {
        return head->GetEraserOrPigmentAdjusterMode() || head->PigmentAdjusterMode() != paOff;
    };
    f.BrushPusherMode = [head] { return head->PusherMode(); };
    f.BrushSimWetness = [head] { return head->WetnessOrStrengthAsSimInput(); };
    f.BrushTempNoColor = [head] { return head->BrushLoading->TempNoColor(); };
    f.BrushRewetting = [head] { return head->Rewetting(); };
    // Evaporation is scaled by the window's measured rate only: 0 (not known) leaves it unscaled.
    // With a fixed frame step it stays unscaled, as in a playback without a window: a measured rate
    // would make the same strokes dry differently from run to run.
    f.FramesPerSecond = [this] {
        // Differs from the NonIdleFrameRate member on purpose: with a fixed step of 0.02 that one
        // returns 50, while this returns 0. Using the member here would bring the scaling back
        // into playback.
        if (SimStepper.FixedTimeStep > 0.0) return 0.0f;
        return Host.NonIdleFrameRate ? std::max(0.0f, Host.NonIdleFrameRate()) : 0.0f;
    };

    // From here the shared stepper works for this module. Its passes, settings and host are filled
    // in afterwards, and all of them are cleared again in DestroyPaintObjects.
    SimStepper.Init(this);
    FFramePasses = std::make_unique<TModuleFramePasses>(*this);
    SimStepper.Passes = FFramePasses.get();
    SimStepper.Settings = &Settings;
    TSimStepperHost& s = SimStepper.Host;
    // Starts from an empty host, so no hook left from an earlier binding survives where nothing is
    // assigned below.
    s = {};
    // The paper is looked up through the program-wide pointer at each call, and a missing paper
    // counts as not busy.
    s.PaperBusy = [] { return Paper && Paper->IsBusy(); };
    s.BrushStroking = [head] { return head->IsStroking(); };
    s.BrushTouching = [head] { return head->IsTouching(); };
    s.SprayerMode = [head] { return head->IsInSprayerMode(); };
    s.Simple2D = [head] { return head->IsUsingSimple2D(); };
    s.PigmentAdjusterOn = [head] { return head->PigmentAdjusterMode() != paOff; };
    s.BlenderOn = [head] { return head->BlenderMode(); };
    s.PusherMode = [head] { return head->PusherMode(); };
    s.EraserErasing = [head] { return head->Eraser.IsErasing(); };
    s.NeedsSettledPaintRefresh = [head] { return head->InModesThatNeedSettledPaintRefresh(); };
    s.BrushSimWetness = [head] { return head->WetnessOrStrengthAsSimInput(); };
    s.MotionLength = [head] { return HorizontalLength(head->MotionVector.FVector); };
    s.OnStrokeProgress = [head](float len) { head->BrushLoading->OnStrokeProgress(len); };
    s.TickExpression = [head] { head->Expression.Tick(); };
    s.UpdateFeibai = [head] { head->Feibai.UpdateFeibaiVariation(); };
    s.FeibaiKeepLast = [head] { head->Feibai.SaveLastFeibaiVariation(); };
    s.ResetUpdating = [head] { head->BrushLoading->ResetUpdating(); };
    s.StrokeRect = [this, head](TDim2D dim) {
        const TVector2f g = GLPaperSize();
        return head->BoundingRect.GetStrokeRect(dim, g.x, g.y).Rect;
    };
    // Each frame's stripe decision and main-mesh threshold come from the head.
    s.ShouldUseStripe = [head](TDim2D dim, TDim2D plane, int32_t thres, int32_t thresMain, float mul) {
        // The pair's order is part of the contract: first whether to render the stripe, then
        // whether to render the main mesh.
        const TStripeRendering r = head->ShouldUseStripe(
            dim, static_cast<float>(plane.Width), static_cast<float>(plane.Height), thres, thresMain, mul);
        return std::pair{r.ShouldRenderStripe, r.ShouldRenderMainMesh};
    };
    s.PaperPlaneSize = [this] {
        // Rounds to the nearest whole unit instead of cutting off, so 9.99 gives 10. In the
        // default rounding mode halves go to the even number: 10.5 gives 10 and 11.5 gives 12.
        const TVector2f g = GLPaperSize();
        return TDim2D{static_cast<int>(std::nearbyint(g.x)), static_cast<int>(std::nearbyint(g.y))};
    };
    // Comes last, when the deposition, the flow passes and the stepper's host are all in place to
    // be connected.
    ConnectSimStepper(SimStepper, *this, *FDeposition, FFlowPasses.get());
}

// ---------------------------------------------------------------------------------------------------
// Strokes

void TModPaintSim::BindStrokeEvents() {
    FStrokeEvents = std::make_unique<TSimStrokeEvents>(SimStepper);
    TSimStrokeHost& e = FStrokeEvents->Host;
    // Captured by value like in BindStepper, so these hooks too must be gone before the head is
    // freed.
    TBrushHead* head = BrushHead;
    e.MasterWetnessOrStrength = [head] { return head->MasterWetnessOrStrength(); };
    // The start point is marked before the head is told of the stroke. The plane size is fetched
    // at each stroke, so a changed plane is taken into account.
    e.BrushStrokeDown = [this, head](bool canStart) {
        head->MarkStartPoint();
        const TVector2f g = GLPaperSize();
        head->OnStrokeDown(1e-4f, canStart, g.x, g.y);
    };
    e.BrushStrokeUp = [this, head](bool scissoring) {
        const TVector2f g = GLPaperSize();
        // Without a paper an absorbance of 0.5 is used.
        head->OnStrokeUp(scissoring, g.x, g.y, Paper ? Paper->Absorbance : 0.5f);
        // Restarted here and again in DoStrokeDown, so the colour smoothing does not run on from
        // one stroke into the next.
        if (FDeposition) FDeposition->RestartSmoothedColor();
    };
    e.BrushStroking = [head] { return head->IsStroking(); };
    e.LoadingStart = [head] { head->BrushLoading->OnStrokeDown(); };
    e.LoadingStartWithColor = [head](TVector4f c, float amount) {
        head->BrushLoading->OnStrokeDown(c, amount);
    };
    e.LoadingStrokeEnd = [head] { head->BrushLoading->OnStrokeUp(); };
    // Loading from the eye dropper needs it to be enabled and the pointer to be over the canvas. A
    // host without the pointer hook counts as over the canvas.
    e.EyeDropperCanLoad = [this] {
        return EyeDropper && EyeDropper->Enabled() && (!Host.PointerOverCanvas || Host.PointerOverCanvas());
    };
    // Reads the pointer without a test, unlike its neighbours, so it may be called only while an
    // eye dropper exists, as EyeDropperCanLoad establishes.
    e.EyeDropperColor = [] { return EyeDropper->CurrentColor(); };
    e.EyeDropperHalfWay = [] { return EyeDropper && EyeDropper->SampleHalfWay(); };
    e.SetEyeDropperStrokeDown = [](bool down) {
        if (EyeDropper) EyeDropper->SetStrokeDown(down);
    };
    e.SetPromptToSave = [this] { CallHook(Host.SetPromptToSave); };
    e.OnStrokeStart = [this] { CallHook(Host.OnStrokeStart); };
    e.FullMode = [this] { return FullMode(); };
    e.CaptureAdjusterSource = [this] {
        if (FFramePasses) FFramePasses->CaptureAdjusterSource();
    };
    e.ClearSupPaintMap = [this] { ClearSupPaintMap(); };
    // Sets the level first and then returns the wetness that results, so the caller gets the value
    // in force and not the level it passed.
    e.SetFloatingPointEasyWetness = [head](float level) {
        TMasterWetness& w = head->BrushLoading->MasterWetness();
        w.SetFloatingPointEasyWetness(level);
        return w.GetWetness();
    };
    e.SetNewStrokeEraserMode = [](bool on) {
        if (ScreenCaching) ScreenCaching->SetNewStrokeEraserMode(on);
    };
    e.UpdateCacheCompositeShader = [this] { CallHook(Host.UpdateCacheCompositeShader); };
    e.RefreshAllViewCaches = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    // The content and wetness marks are set before the paper hears of the stroke. A stroke without
    // wet paint leaves SomePartIsWet as it was, since earlier paint may still be wet.
    e.PaperStrokeDown = [](bool someWet) {
        if (!Paper) return;
        Paper->SetHasContent(true);
        if (someWet) Paper->SomePartIsWet = true;
        Paper->OnStrokeDown();
    };
    e.PaperStrokeUp = [] {
        if (Paper) Paper->OnStrokeUp();
    };
    e.Scissoring = [this] { return FootprintScissoringEnabled(); };
}

// Throws if the stroke events do not exist, that is before CreateSimulationObjects or after
// DestroyPaintObjects. The smoothed colour is restarted before the event, so the stroke's first
// footprint already starts afresh.
void TModPaintSim::DoStrokeDown(bool CursorCanStartStroke) {
    if (!FStrokeEvents) throw ELumiwash("The simulation objects do not exist");
    if (FDeposition) FDeposition->RestartSmoothedColor();
    FStrokeEvents->DoStrokeDown(CursorCanStartStroke);
}

// Has the same precondition as DoStrokeDown. The smoothed colour is not restarted here, because
// the BrushStrokeUp hook does that.
void TModPaintSim::DoStrokeUp() {
    if (!FStrokeEvents) throw ELumiwash("The simulation objects do not exist");
    FStrokeEvents->DoStrokeUp();
}

// ---------------------------------------------------------------------------------------------------
// Undo

void TModPaintSim::BindUndoEvents() {
    TUndoManager& u = *UndoManager;
    // The layer reorderings, flips and crop/expand replay through the layer operations; the
    // snap-down, settle and lift replays join with their operations (until then the manager refuses
    // to save those actions).
    BindLayerOpEvents();
    u.OnAfterGPUOperation = [this](TUndoManager*) { CallHook(Host.PopPauseGPU); };
    // Pushes the pause that the hook above pops, so the two must stay a pair around each GPU
    // operation.
    u.OnBeforeGPUOperation = [this](TUndoManager*) { CallHook(Host.PushPauseGPU); };

    // Built on the paper, so it must be reset before the paper is freed.
    FUndoRestore = std::make_unique<TUndoRestoreHandlers>(*Paper, FindShader("ShUndoDist"));
    TUndoRestoreHooks& r = FUndoRestore->Hooks;
    // Asks the host for a map of every layer, from index 0 to Count() - 1. Without the host's hook
    // or a paper it does nothing.
    r.GenerateAllDistanceMaps = [this] {
        if (!Host.GenerateDistanceMap || !Paper) return;
        for (int i = 0; i < Paper->LayerManager->Count(); ++i)
            Host.GenerateDistanceMap(i);
    };
    r.MarkCachesDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    // This hook and the next one bracket a rendering to a bitmap and pass the same flag, so a
    // change to one needs the same change in the other.
    r.BeforeRenderToBitmap = [this] { ScreenCacheBeforeRenderToBitmap(*this, true); };
    r.AfterRenderToBitmap = [this] { ScreenCacheAfterRenderToBitmap(*this, true); };
}

// ---------------------------------------------------------------------------------------------------
// View caches

void TModPaintSim::InitViewCaches() {
    // Without the host's paper plane or a cache manager there is nothing to build on, and no cache
    // is created.
    if (!Host.GLPaper || !CacheManager) return;
    // One setup serves both thumbnail caches and the screen cache, so it is filled completely
    // before the first of them uses it.
    TScreenCacheSetup setup;
    setup.MainViewCamera = Host.MainViewCamera;
    setup.PaperPlane = Host.GLPaper;
    setup.SnapshotRoot = Host.SnapshotRoot;
    setup.FBOBrushLayer = Host.FBOBrushLayer;
    setup.ViewerSize = Host.ViewerSize;
    setup.LayerCount = DefaultLayerCount();
    // The two thumbnail caches are optional and differ only in the flag: true for the first, false
    // for the second.
    if (Thumbnailing) InitThumbnailCache(*this, *Thumbnailing, true, setup);
    if (Thumbnailing2) InitThumbnailCache(*this, *Thumbnailing2, false, setup);
    if (Console) Console->Display("@ReCreateScreenCache");
    // The refresh limit is 20 per second if the host sets none, or one refresh in 50 ms. A value
    // from the host is passed on unchanged.
    const int fps = Host.ScreenCacheRefreshFPSLimit ? Host.ScreenCacheRefreshFPSLimit() : 20;
    ReCreateScreenCache(*this, fps, SettingBool(TSettingsCtl::CheckBox_Cache_Use_EmbeddedRendering),
                        SettingBool(TSettingsCtl::CheckBox_Cache_User_Timer), setup);
}

} // namespace lw
