#pragma once
// The main window's logic (its Qt shell is TFormMain in src/forms): the main scene and the viewer
// buffer, the frame clock and the frame loop, the window's timers, its three set-up stages, showing,
// idling and waking, the pauses, the resize pass and the way out. Neighbours that are not built yet
// are reached through TMainWindowHost: an empty entry does nothing or gives the default noted.
//
// Main thread only; the GL work needs the program's context current.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uAppActionManager.h"
#include "uCursorManager.h"
#include "uBrushVisuals.h"
#include "uGLCadencer.h"
#include "uGeometricAid.h"
#include "uGradientRamp.h"
#include "uKeyPoll.h"
#include "uMainScene.h"
#include "uBrushPose.h"
#include "uAutoSaver.h"
#include "uOverlayStage.h"
#include "uPanelCommands.h"
#include "uPerFrameModes.h"
#include "uPointerToStroke.h"
#include "uRecorderPlayback.h"
#include "uPointerDispatch.h"
#include "uTypes.h"
#include "uUtilsColor.h"
#include "uViewControl.h"

namespace lw {

class TBrushPenEllipse;
class TDeviceFeeds;
class TGravitySensor;
class TTouchInput;
class TBrushPenManager;
class TBrushSkeletonView;
class TTextureVis;
class TEyeDropperControl;
class TMainHUD;
class TMainWindowKeys;
class TShortcutSetup;
class TModPaintSim;
class TPaperMaterialValues;
class TSimComposition;
class TSettingsModel;
class TTimer;

// Private messages the window posts to itself (the work runs after the current event).
enum : uint32_t {
    WM_REFRESH_AFTER_SHOW = 0x52C,
    WM_REFRESH_LAYOUT_AND_CACHE = 0x52E,
    WM_UPDATE_SIZE_BOX = 0x530,
    WM_MOVE_ATTACHED_FORMS = 0x531,
};

enum TCheckUpdate { cuAlways, cuWeekly, cuDaily, cuNever };
enum TPromptType { ptQuit, ptPaperChange, ptLoadNew };
enum TMouseControlMode { mcSceneSpace, mcScreenSpace };

struct TMainWindowHost {
    // ---- the Qt shell
    std::function<void(uint32_t msg)> PostMessage;      // the message is handled at once
    std::function<void()> ProcessMessages;              // nothing
    std::function<void()> Terminate;                    // the application ends its message loop
    std::function<void(const std::string&)> SetCaption; // the styled caption bar
    std::function<bool()> FormInFocus;                  // false
    std::function<void(bool visible)> SetViewerVisible; // the canvas
    std::function<void()> InvalidateViewer;             // the canvas repaints
    std::function<TDim2D()> ViewerSize;                 // device pixels: 1024 x 768
    std::function<void()> UpdateSizeBoxVisibility;      // the size grip
    std::function<void()> BringToFront;
    std::function<void(const std::string& caption, const std::string& text)> ErrorBox; // ShowErrorBox
    std::function<void(const std::string& title, const std::string& text)> ShowNotification;
    // The one-line screen hint over the canvas (autoHide: gone after 1250 ms); empty text hides it.
    std::function<void(const std::string& text, bool autoHide)> DisplayHint;
    std::function<void(bool show)> WaitCursor;

    // ---- input devices (the input manager and the stylus handler)
    std::function<bool()> ProcessBrushControllerInput; // input arrived: false
    std::function<bool()> ProcessPenInput;             // false
    std::function<bool()> NoInputForAWhile;            // false
    std::function<void()> AcknowledgeOtherInput;
    std::function<void()> InputFinalize;
    std::function<bool()> PenInProximity; // false
    std::function<void(float sceneScale, float deltaTime)> KeyPoll;

    // ---- brush pose and pointer (later parts of the main window)
    std::function<bool()> CursorCanStartStroke; // true
    std::function<bool()> IsCursorDrivingBrush; // true
    std::function<bool()> CursorLeftButtonDown; // false
    std::function<void(bool pressed, bool immediate)> UpdateBrushHeightByPressState;
    std::function<void(bool onlyIfPosDeltaBigEnough, bool skipDeform)> UpdateBrushPosture;
    std::function<void()> TrackBrushUp;
    std::function<void(float pitch, float roll, float turn)> SetBrushOrientation;
    std::function<void(float dx, float dy, bool updateStroke, bool snapAngle)> SetViewAngleDelta;
    std::function<void(float x, float y)> CatchAllPointerDown; // client pixels
    std::function<void(float x, float y)> CatchAllPointerUp;
    std::function<TVector2f()> MouseClientPos; // the canvas centre
    std::function<void()> RecorderFrame;       // the recorder's per-frame step
    std::function<bool()> RecorderInControl;   // false
    std::function<bool()> HandTrackingStep;    // hands present: false
    std::function<bool()> DialPoll;            // input: false
    std::function<bool()> ColorCapturePoll;    // input: false
    std::function<void(float delta)> UserLightnessAdjust;
    std::function<void()> RecordPendingColorLoading; // at a stroke's start: the colour panel

    // ---- overlays
    std::function<void(bool idle)> SetObjectIsIdle;
    std::function<void(double dt, double newTime)> OverlayProgress; // colour pick-up, icons, eyedropper
    std::function<bool()> IconsGotInput;                            // false
    std::function<void()> GetBrushUp;
    std::function<void()> ScaleBrushHandle; // the handle model follows the brush head's scale

    // ---- simulation neighbours not built yet
    std::function<void()> QuickStrokePreStep, QuickStrokePostStep;
    std::function<bool()> QuickStrokeEnabled; // false
    std::function<void(int passes)> SmoothenAggreMap;
    std::function<void()> FixLastDab;
    std::function<bool()> SFXActive;            // false
    std::function<bool()> AutoSettlerCanGoIdle; // true
    std::function<bool()> ShouldRenderThumb;    // false

    // ---- files, saving and quitting
    std::function<bool()> AutoSavingInProgress; // false
    std::function<void()> MarkAutoSaverChanged;
    std::function<void()> ClearAutoSaverChanged;
    std::function<void(int olderThanDays)> ClearAutoSaveFolder;
    std::function<bool()> ZipThreadIsRunning; // false
    // Gives up an auto-save whose pack still runs (the way out): its partial file goes, the last
    // complete auto-save stays.
    std::function<void()> AbandonAutoSave;
    std::function<bool()> IsSavingArtwork;    // false
    std::function<bool()> FileIOBusy;         // false
    std::function<void(bool)> SetZipUseThread;
    std::function<bool(TPromptType)> PromptSaveArtwork; // true (go on)
    std::function<bool()> PromptQuit;                   // false for Cancel: true
    std::function<void()> QuitSteps;          // settings timers, language, brush panel, storages, Files.cfg
    std::function<void()> OnQuit;             // usage session end and the user data's quit step
    std::function<std::string()> ArtworkName; // "Untitled"
    std::function<int()> ArtworkFileVersion;  // 0

    // ---- the settings windows
    std::function<bool()> AutoAdjustQuality; // "Auto" of the zoom-out quality: true
    std::function<bool()> ScreenIconAutoHide; // the icons hide while a stroke lasts: true
    std::function<void(int step)> AdjustBlurSpeed;
    std::function<float()> AverageFPS;       // the overall running average: the usage averages'
    std::function<int()> UserLevel;          // 0
    std::function<bool()> DebugMode;         // false
    std::function<bool()> CompatibilityMode; // the "comp" switch: false
    std::function<int()> AutoSaveKeepDays;   // 30
    std::function<void()> AfterAppStart;     // the rest of the after-start work
    std::function<bool()> SplashCloseStep;   // the splash closed (or is gone): true
    std::function<void(bool paused)> PauseSensors;
    std::function<void(bool paused)> PauseSettingsUI;
    std::function<void(bool suspended)> SuspendHotkeys;
    std::function<void()> StopSprayer;
};

class TMainWindow {
public:
    // The module must outlive the window; the window reads the module's settings model.
    explicit TMainWindow(TModPaintSim& sim);
    ~TMainWindow(); // FormDestroy: unhooks the module from this window
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    TMainWindowHost Host;
    // The host entries still empty.
    std::vector<std::string> EmptyHostHooks() const;
    // The program's composition root for the painting (the panels' value objects and every engine
    // hook whose owner exists); made by FormCreate, nullptr before.
    TSimComposition* Composition() { return FComposition.get(); }
    TMainScene Scene;
    TSceneViewerBuffer Viewer;
    // The canvas view (zoom, pan, rotation) and, from FormCreate, the cursor manager and the pointer's
    // move dispatch over the canvas.
    TViewControl View{Scene};
    std::unique_ptr<TCursorManager> CursorManager;
    // Writes the painting into the auto-save folder while the user rests (made by FormCreate).
    std::unique_ptr<TAutoSaver> AutoSaver;
    std::unique_ptr<TPointerDispatch> Pointer;
    // The frame loop's key poll (arrow keys, the modifier keys' states), made with the cursor manager.
    std::unique_ptr<TKeyPoll> KeyPoller;
    // The view actions: the reset cycle (F10) and the rotation steps the next frame applies.
    void ActionViewReset();
    void ActionViewRotateLeft();
    void ActionViewRotateRight();
    float FRotateAngleStep = 2.5f; // degrees
    // The paper's size is about to change: the viewer keeps its picture, the simulation pauses, the
    // brush lifts and takes its scale for the new paper.
    void OnPaperDimBeforeChange();
    // The scene follows the paper's size (pixels): paper planes, table, walls, zoom limit, fit.
    void SetGLPaperDimension(TDim2D paintDim);
    // The paper's size changed: caches, fit and (doResetView) a fitted view; the simulation resumes
    // and the viewer shows live pictures again.
    void OnPaperDimAfterChange(bool doResetView);
    // The brush over the paper and the canvas scene's render callbacks (from FormCreate).
    std::unique_ptr<TBrushVisuals> BrushVisuals;
    // The flying drops as one caster of the brush's shadow (drawn by the shadow plane only).
    TGLDirectOpenGL ShadowInkDrops{"DGLShadowInkDrops"};
    // The developer's "Shadow": the viewer's stencil buffer and the shadow plane.
    void SetShadowVisible(bool on);
    TGLCadencer GLCadencer;

    // ---- painting on the canvas: the brush pose, the pointer's stroke funnel, the per-frame mode
    // records and the recorder's playback (made by FormCreate, bound to the frame loop's entries).
    std::unique_ptr<TBrushPose> BrushPose;
    std::unique_ptr<TPointerToStroke> Stroke;
    std::unique_ptr<TRecorderPlayback> Playback;
    TPerFrameModes Modes;
    // The frame loop's overlay stage; Host.OverlayProgress runs it unless a test replaces it.
    TOverlayStage Overlay;
    // The HUD over the canvas: icon bar, brush label and loading swatch, fader, screen hint (from
    // FormCreate).
    std::unique_ptr<TMainHUD> HUD;
    // The panels' operations the keys, wheel, dial and menus run (bound by the composition root).
    TPanelCommands Panels;
    // Keys, characters, the wheel with the middle-button HUD menu and the dial (from FormCreate).
    std::unique_ptr<TMainWindowKeys> Keys;
    // The triggers bound to painting commands (controller, pen and mouse buttons, media keys): the
    // shortcut dialog's logic, for the window's lifetime.
    std::unique_ptr<TShortcutSetup> Shortcuts;
    // The brush panel's size slider takes newSize (its limits apply); the brush's posture follows.
    void UserSetBrushSize(int newSize);
    // The brush head straightens (height adjusted); recorded as "S" while the recorder records.
    void StraightenBrush();
    // A brush parameter changed (size, width, length, mode, display level): unless the pointer rests
    // on a HUD icon, the brush moves to the view's centre when asked and shows at once.
    void OnBrushParamChange(bool MoveBrushScreenCenter);
    // While the window shows and the pointer does not drive the brush (or is off the canvas), the
    // brush and the dot cursor go under the canvas centre and show at once; with NeedUpdateTuftPos
    // the brush's posture follows now.
    void PositionBrushToScreenCenter(bool NeedUpdateTuftPos);
    // The mouse moves the brush in screen space (to the pointer) or in scene space (by its
    // deltas); scene space starts with the brush at the canvas centre.
    void SetMouseControlMode(bool ScreenSpace);
    TMouseControlMode MouseControlMode() const { return FMouseControlMode; }
    // The active layer becomes aToIndex; a hidden active layer gives the no-entry cursor and no strokes.
    void SetActiveLayer(int aToIndex);
    void UpdateCursorIfActiveLayerInvisible();
    // Touch on the canvas (gestures, the one-finger modes, the touch modifier), the other device
    // feeds with the interaction queries, and the computer's gravity sensor (from FormCreate).
    std::unique_ptr<TTouchInput> Touch;
    std::unique_ptr<TDeviceFeeds> Feeds;
    std::unique_ptr<TGravitySensor> GravitySensor;
    // The eyedropper's ring over the canvas and the window's calls into it (from FormCreate).
    std::unique_ptr<TEyeDropperControl> EyeDropperCtl;
    // Undo and redo of the user (guarded, with the window's follow-ups); the ready check of user
    // operations; the undo and redo actions' enabled state goes to OnUndoRedoEnabled.
    bool UserUndo();
    bool UserRedo();
    void PerformUserUndo();
    void PerformUserRedo();
    void UpdateUndoRedoEnabled();
    bool IsReadyForUserOperation() const;
    // Long user operations (clears) are marked here; the ready check refuses others during the mark
    // and its 750 ms rest.
    TAppActionManager ActionManager;
    // The screen hint: a progress text (stays), a done text (a check mark appended, hides by itself).
    void DisplayHint(const std::string& text);
    void DisplayHintDone(const std::string& text);
    // The canvas keeps its last picture while frozen (layers being exchanged).
    void FreezeViewBuffer() { Viewer.Freeze(); }
    void MeltViewBuffer() { Viewer.Melt(); }
    bool IsUserUndoRedoing() const { return FIsUserUndoRedoing; }
    std::function<void(bool canUndo, bool canRedo)> OnUndoRedoEnabled;
    // The stroke start of the simulation (caption caution, first footprint, quick stroke begin).
    void OnStrokeStart();

    // ---- set-up (three stages, in this order)
    // FormCreate: defaults, timers, the module's simulation objects over this window's scene.
    void FormCreate();
    // InitFirst: after TModPaintSim::Init (which FormCreate's caller runs).
    void InitFirst();
    // Init: the rest of the wiring; Initialized becomes true.
    void Init();
    // The module's start-up for this window: FormCreate's simulation objects, then Init and the
    // brush's start values (what start-up runs between FormCreate and InitFirst); the result of Init.
    bool InitModule(TDim2D paperSize = {0, 0});

    // ---- showing
    void FormShow();
    // The after-show work (message 0x52C).
    void WMRefreshAfterShow();
    void HandleMessage(uint32_t msg);
    // Renders the scene into the viewer buffer (the canvas calls this before it draws).
    void RenderViewer();

    // ---- the frame loop
    void GLCadencerProgress(double deltaTime, double newTime);
    // Wet paint followed by the wet area that has not come to rest yet.
    bool PaintMoving() const;
    bool CanIdleForPowerSaving() const;
    // The frame clock on and one frame step at once (simulation and display): whole-file playback,
    // batches and effect runs drive the loop themselves.
    void AdvanceSimAndVisual();
    void ResetIdle();
    void WakeFromIdle();

    // ---- the view moving
    // The screen cache holds the painting in paper space, so a moving view shows the cached picture
    // through the new camera at once; what depends on the view is rendered again once, when the
    // view rests. ViewMoved notes a pan, zoom or turn; ViewMoving: a drag, a touch manipulation or
    // the view feedback (250 ms after the last step) is still under way.
    void ViewMoved() { FViewRenderPending = true; }
    bool ViewMoving() const;
    bool ViewRenderPending() const { return FViewRenderPending; }
    // A touch manipulation moved the view and its rest render is due.
    bool ManipulationRenderPending() const;
    // Once the view rests after a move: the view-dependent caches are marked dirty and the screen
    // cache renders now; the touch manipulation's pending render is done. True when it rendered.
    bool RenderViewAfterMove();
    // How many times the view's rest render ran.
    int ViewRestRenders() const { return FViewRestRenders; }
    // The loop rests with the paint still while the automatic settler counts down: it ticks on for
    // the countdown alone (nothing simulated), and its driver paces those ticks at the display's
    // refresh. Parked (cmManual) once the settler has nothing left to count.
    bool RestTicking() const { return FRestTicking; }
    // While resting the loop ticks kRestTickInterval apart, and each tick counts the frames that
    // passed at the display's pace (RestFrameInterval, which the canvas driver sets from the screen's
    // refresh rate): the countdown keeps the frame rate's pace with a few wake-ups a second.
    static constexpr double kRestTickInterval = 0.1;
    double RestFrameInterval = 1.0 / 60.0;
    // The last tick changed what the canvas shows (every tick that steps; a resting one only when a
    // settle ran or the view's rest render did): its driver draws a frame for it.
    bool LastTickChangedView() const { return FLastTickChangedView; }
    // The pointer left the canvas (or the canvas moved from under it): the brush it drives fades out
    // at once instead of staying drawn where the pointer was; a move over the canvas brings it back.
    void PointerLeftCanvas();
    void PointerOverCanvas() { FPointerOffCanvas = false; }
    // Where the pointer is now: off the canvas, the brush goes as at a leave. Asked when the canvas
    // moved on the screen (the window aligned, moved or resized) under a pointer that did not move,
    // and every second by the misc timer: a pointer warped or moved during a grab leaves without
    // the canvas hearing of it.
    void CheckPointerOverCanvas();
    bool PointerOffCanvas() const { return FPointerOffCanvas; }

    // ---- quarter mode
    // The paper's quarter mode on this window: its guide lines under a node of the scene, the
    // quarter under the brush on every pointer move, the guide-line setting. Bound by Init, unbound
    // when the window goes.
    void BindQuarterMode();
    void UnbindQuarterMode();
    // The user's choice: -1 switches quarter mode off, 0..2 (flips, rotate 90, rotate 90 with flips)
    // selects that mode and switches it on.
    void SetUserQuarterMode(int mode);
    // -1 while quarter mode is off, else the mode.
    int UserQuarterMode() const;

    // ---- lifecycle
    bool AppExit(bool NoNeedPromptSave, bool NoNeedConfirm);
    void FormResize();
    void DoOnResize();
    void PreloadQSMShaders();
    bool NeedCheckUpdateOnStart() const;
    void ResetLastCheckTime();
    void UpdateStateWithinMomentSinceStroking();
    void ClearNeedPromptSave();
    // The sample-artwork folder (the documents folder's "Lumiwash/Samples"), made when missing;
    // raises ELumiwash "Cannot create folder <path>" when it cannot be made.
    std::filesystem::path LoadSampleArtworkFiles();

    // ---- pauses
    void SetPauseSystem(bool Value, bool PauseStylus, bool DoGSensor);
    bool PauseForDialogInteraction() const { return FPauseForDialogInteraction; }
    void SetPauseForDialogInteraction(bool v);
    void PushPauseGPU();
    void PopPauseGPU();
    int PauseGPUStackCount() const { return FPauseGPUStackCount; }

    // ---- housekeeping
    void UpdateFPSOrZoomDisplay();
    std::string BuildCaption(int32_t frameCount) const;
    void UpdateCaption(int32_t frameCount);

    // ---- properties
    int GLSceneFPSLimit() const { return FGLSceneFPSLimit; }
    void SetGLSceneFPSLimit(int v);
    bool SimulationPausedByUser() const { return FSimPaused; }
    void SetSimulationPausedByUser(bool v);
    bool CadencerPaused() const { return FCadencerPaused; }
    void SetCadencerPaused(bool v) { FCadencerPaused = v; }
    bool Idling() const { return FIdling; }
    void SetIdling(bool v);
    bool NeedPromptSave() const { return FNeedPromptSave; }
    void SetNeedPromptSave(bool v);
    const std::string& CaptionMsg() const { return FCaptionMsg; }
    void SetCaptionMsg(const std::string& v);
    // The canvas's display options (uMainWindowDisplay.cpp).
    // The paper shows the active layer's cache buffer alone ("CacheDirect", its program loaded the
    // first time) instead of the composite ("CacheComposite").
    bool DirectShowActiveLayerCache() const { return FDirectShowActiveLayerCache; }
    void SetDirectShowActiveLayerCache(bool v);
    // Quick stroke mode: while a stroke is laid the paper plane shows the stroke's own layer over
    // the picture taken when it began; with scissoring only the stroke's box is drawn again.
    bool NewStrokeRender() const { return FNewStrokeRender; }
    void ShowNewStrokeRender(bool newStroke);
    bool QuickStrokeScissor() const { return FQuickStrokeScissor; }
    void SetQuickStrokeScissor(bool v) { FQuickStrokeScissor = v; }
    // Lite mode hides the on-canvas settle icon.
    bool LiteMode() const { return FLiteMode; }
    void SetLiteMode(bool v);
    // 0 normal, 1 advanced, 2 precise, 3 developer: the zoom limit follows the developer level.
    int UserLevel() const { return FUserLevel; }
    void SetUserLevel(int level);
    // 4x multisampling of the canvas's scene.
    bool Antialiasing() const { return Viewer.Antialiasing(); }
    void SetAntialiasing(bool on);
    // The canvas's background (a 0x00BBGGRR colour).
    void SetGLSceneBackgroundColor(TColor NewColor);
    // The canvas draws again.
    void RenderNow();
    TCheckUpdate CheckUpdateOnStart = cuWeekly;
    std::chrono::system_clock::time_point AppUpdateLastCheckTime{};

    // ---- state the loop reads and writes (other parts set the pending fields)
    bool Initialized = false;
    bool FAfterFormShow = false;
    bool FFormShown = false;
    bool FFullScreen = false;
    bool FPauseDeposition = false;
    bool FEnableTrackBrushUp = false;
    bool FLNPCompatible = false;
    // A released stroke whose brush still touches the paper after a moment is lifted and ended (a pen
    // that left without a last packet would otherwise keep it down).
    bool FlagMakeSureBrushIsUp = true;
    bool UserPanning = false;
    bool FViewRenderPending = false;
    int FViewRestRenders = 0;
    bool BrushDrivingEnabled = true;
    bool DidFactoryReset = false;
    bool FDoOnResizePending = false;
    bool FCalledResizeOnce = false;
    // Resize passes run so far and the canvas size of the last: a pass nested in another (the
    // messages it handles first) leaves the outer one nothing to do at the same size.
    uint64_t FResizePasses = 0;
    TDim2D FLastResizePassSize{0, 0};
    bool FQSMShaderPreloaded = false;
    bool FAppStarted = false;
    bool FPendingIdleReset = false;
    bool FWithinMomentSinceStroking = false;
    bool FBrushAngleUpdatePending = false;
    bool FBrushPressureUpdatePending = false;
    float FPressureUpdatePending = 0.0f;
    TVector3f FBrushPostUpdatePendingAngles{0.0f}; // pitch, roll, turn of the pending pose
    float FPendingCameraRoateAngle = 0.0f;
    int FDialWheelDelta = 0;
    int FCadencerCount = 0;
    int FSoftenAggrePendingPassCount = 0;
    TMouseControlMode FMouseControlMode = mcScreenSpace;
    float NonIdleFPS = 0.0f;
    int FDPI = 96;
    float FDPIScale = 1.0f;
    TGLDummyCube* FDCQuarterLines = nullptr; // parent of the quarter mode's guide lines
    int FQuarterGridLinesToken = -1;
    // Module-level flags of the loop.
    bool FFixLastDabRequest = false;
    bool FKeepBrushShown = false;
    bool FPrevHadInput = false;
    bool FPointerOffCanvas = false;

    // ---- the window's timers (the program's clock)
    TTimer& TimerMisc() { return *FTimerMisc; }
    TTimer& TimerSplashCloseAnimation() { return *FTimerSplashCloseAnimation; }
    TTimer& Timer_StartupShortlyAfter() { return *FTimerStartupShortlyAfter; }
    TTimer& Timer_CmdLine20Sec() { return *FTimerCmdLine20Sec; }
    TTimer& Timer_AutoAdjustSettings() { return *FTimerAutoAdjustSettings; }
    TTimer& Timer_MomentAfterStroke() { return *FTimerMomentAfterStroke; }
    TTimer& TimerIdleWatcher() { return *FTimerIdleWatcher; }
    TTimer& Timer_RecreateScreenCacheRelay() { return *FTimerRecreateScreenCacheRelay; }
    TTimer& FProximityTimer() { return *FTimerProximity; }

    TModPaintSim& Sim() { return FSim; }

    // ---- the geometric drawing aid (uMainWindowAid.cpp): its target sprite and drawing node in the
    // HUD (DCTargetHint, shown while the aid is on), bound to the pointer, the key poll and the
    // panels' Esc step by FormCreate.
    TGeometricAid GeometricAid;
    TGLDummyCube* DCTargetHint = nullptr;
    TGLHUDSprite* HUDTarget = nullptr;
    TGLDirectOpenGL* DGLRotateCircleHint = nullptr;
    // The App Menu's "Aid" button (and the View menu's item): the aid on or off.
    void SetGeometricAid(bool enabled);
    bool GeometricAidEnabled() const { return GeometricAid.Enabled; }
    // The aid's drawing for this frame (the node's render; public for the tests).
    void DGLRotateCircleHintRender(const TGLRenderInfo& ri);

    // ---- the developer's views (uMainWindowDebugViews.cpp, made by FormCreate)
    // The brush's skeleton drawings: the spine and frames (SetSkeletonVisible), the lateral lines
    // and link-mesh rims (SetSkeletonDetailsVisible); while either shows the tuft meshes take the
    // hidden-line shader, else the simple one. The ghost brush's group follows ShowGhostBrush.
    std::unique_ptr<TBrushSkeletonView> SkeletonView;
    void SetSkeletonVisible(bool visible);
    void SetSkeletonDetailsVisible(bool visible);
    bool ShowGhostBrush() const { return FShowGhostBrush; }
    void SetShowGhostBrush(bool show);
    // Every simulation texture laid out as labelled planes left of the paper.
    std::unique_ptr<TTextureVis> TextureVis;
    // The planes rebuilt for the paper's size (flipPingPong: the pong halves shown).
    void UpdateDebugPlanes(bool flipPingPong);
    void RebuildDebugPlanes();
    bool DebugPlanesVisible() const;
    // The channel the planes' vis shader shows (0 RGB .. 4 A) with its label; the planes' group
    // shown or hidden; moved out of sight (Z -500) or back.
    void SetDebugShowChannel(int mode);
    void SetDebugGroupVisible(bool visible);
    void SetDebugPlaneHidingPosition(bool hiding);
    // The planes shown in place for a render that reads them back (the auto-save's), without a rebuild.
    bool RenderHiddenDebugPlane() const { return FRenderHiddenDebugPlane; }
    void SetRenderHiddenDebugPlane(bool on);
    // The planes show their textures through the texture-visualisation shader; a change rebuilds them.
    bool CacheUseVisShader() const;
    void SetCacheUseVisShader(bool on);

    // ---- the brush-pen sensor (uMainWindowBrushPen.cpp): the manager and its footprint ring, made
    // by FormCreate; StartBrushPen loads the library after Init (false when it did not load) and
    // registers the window for its app messages; the window's destruction stops and unloads it.
    std::unique_ptr<TBrushPenManager> BrushPen;
    std::unique_ptr<TBrushPenEllipse> BrushPenEllipse;
    bool StartBrushPen();
    uint32_t BrushPenToken() const { return FBrushPenToken; }
    // The app message 0x8000 (the simulation not paused by the user, the device enabled).
    void OnBrushPenAppMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam);

private:
    void CreateTimers();
    void BindSimHost();
    void UnbindSimHost();
    void InputStage(double deltaTime, bool& brushMoved);
    void ParkOrStep(double deltaTime, double newTime);
    void RestTick(double deltaTime, bool viewRendered);
    bool BrushIdleTest() const;
    void InitPaintMapAfterShow();
    void RunQuitSequence();
    void TimerMiscTimer();
    void TimerSplashCloseAnimationTimer();
    void Timer_StartupShortlyAfterTimer();
    void Timer_AutoAdjustSettingsTimer();
    void Timer_CmdLine20SecTimer();
    void Timer_MomentAfterStrokeTimer();
    void Post(uint32_t msg);
    bool BrushStroking() const;
    void FitScreenCache();
    void BindView();
    void BindStroke();
    void UnbindStroke();
    bool FIsUserUndoRedoing = false;
    void BindRender();
    void UnbindRender();
    // The engine hooks the window answers itself (uMainWindowEngineHooks.cpp).
    void BindEngineHooks();
    void BindAutoSaver();
    void UnbindAutoSaver();
    void UnbindEngineHooks();
    bool FEngineHooksBound = false;
    void CreateBrushPen();
    // The touch handling, the device feeds and the gravity sensor with their bindings inside this
    // layer (uMainWindowTouch.cpp).
    void CreateTouchAndFeeds();
    void BindAid();
    void UnbindAid();
    void BindDebugViews();
    void UnbindDebugViews();
    bool FShowGhostBrush = false;
    bool FRenderHiddenDebugPlane = false;
    bool FDebugGroupWanted = false;
    TBrushShader FBrushShaderBeforeSkeleton = bsOutlined;
    void ApplySkeletonBrushShader(bool wasShown);
    bool FDebugPlanesParked = true; // until the settings window says the developer level
    void ApplyDebugGroupVisibility();
    void BindBrushPenReaders();
    void StopBrushPen();
    void BrushPenInputStage(bool& brushMoved);
    uint32_t FBrushPenToken = 0;

    TModPaintSim& FSim;
    TSettingsModel* FSettings;
    std::unique_ptr<TSimComposition> FComposition;
    std::unique_ptr<TTimer> FTimerMisc, FTimerSplashCloseAnimation, FTimerStartupShortlyAfter,
        FTimerCmdLine20Sec, FTimerAutoAdjustSettings, FTimerMomentAfterStroke, FTimerIdleWatcher,
        FTimerRecreateScreenCacheRelay, FTimerProximity;
    int FGLSceneFPSLimit = 0;
    bool FDirectShowActiveLayerCache = false;
    bool FNewStrokeRender = false;
    bool FQuickStrokeScissor = false;
    void UpdatePaperDisplayMaterial();
    bool FLiteMode = false;
    int FUserLevel = 0;
    bool FSimPaused = false;
    bool FCadencerPaused = false;
    bool FIdling = true;
    bool FRestTicking = false;
    double FRestFrames = 0.0; // frames owed to the countdown, a fraction carried to the next tick
    bool FLastTickChangedView = true;
    bool FNeedPromptSave = false;
    bool FPauseForDialogInteraction = false;
    std::vector<int> FAutoSaverSubscriptions; // the auto-saver's options in the settings model
    bool FPauseGPU = false;
    int FPauseGPUStackCount = 0;
    std::string FCaptionMsg;
    int FMiscTickCount = 0;
    float FLastAdjustFPS = 0.0f;
    int64_t FFPSStartMs = 0;
    int FFPSStartRenders = 0;
    bool FSimHostBound = false;
    bool FViewerFrozenForPaper = false;
    bool FOwnsCaches = false;
};

// Program-wide flags of the main window.
extern bool AppUIReady;
// Set once a system pause could not wait for the simulation's step to end; nothing pauses again.
extern bool SystemPauseFailed;

} // namespace lw
