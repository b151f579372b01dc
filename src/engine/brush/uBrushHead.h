#pragma once
// The brush head: the one virtual brush. It owns the bristle tufts, the SQP solver that bends each
// tuft every frame, the paint on the brush and the parameter records. A brush pose (base frame, base
// and tip position, pressure) becomes deformed tufts, skin meshes, footprint meshes and footprint
// rectangles that the simulation renders and deposits from. It maps pen pressure to brush height and
// back, keeps the tool modes, and at stroke-down and stroke-up chooses and saves the stroke's undo
// action. One instance, BrushHead, created by the simulation module. Main thread only.
//
// What the head asks of the undo history, the paper's textures, the 2-D stamp and the panels goes
// through TBrushHeadHost; the head reports its stroke's edges there and the simulation saves the undo
// steps. An empty paper entry falls back to the head's paper (IBrushPaper), the 2-D stamp to the
// program's EffectorManager, anything else to the default noted beside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SQP.h"
#include "uBrushBase.h"
#include "uBrushConsoleLines.h"
#include "uBrushLoading.h"
#include "uBrushPaper.h"
#include "uBrushParams.h"
#include "uBrushRects.h"
#include "uTuft.h"
#include "uTuftSolvePool.h"
#include "uVeryEasyWetness.h"

namespace lw {

enum TEffectorType : uint8_t { etDeformableTuft, etFixedTuft, etFixedStick, etStamp2D, etSimpleBendTuft };
enum TDepositionMode : uint8_t { dmNormal, dmSprayer };
enum TToolMode : uint8_t { tmPaint, tmErase, tmLighten, tmDarken, tmPush, tmBlend };
enum TPigmentAdjusterMode : uint8_t { paOff, paLighten, paDarken };

using TBooleanNotifyEvent = std::function<void(bool Value)>;
using TPaintModifierChangeEvent = std::function<void(TPigmentAdjusterMode NewMode, bool OnEnable)>;
using TOnEffectorTypeChangeEvent = std::function<void(TEffectorType aEffectorType)>;
using THeadNotifyEvent = std::function<void(TBrushHead* Sender)>;

// Sizes every tuft's optimisation vector; lmFull once a head exists.
extern TLateralMode BrushLateralMode;

// The undo step a stroke asks its host for: the kind of stroke (the history chooses the action it
// saves for it) and whether the whole dry mask goes with it (the first of a run of settling strokes).
enum TBrushUndoKind : uint8_t { buActiveLayer, buLift, buSettle, buActiveLayerSanSP };
struct TBrushUndoStep {
    TBrushUndoKind Kind = buActiveLayerSanSP;
    bool WholeDryMask = false;
};

struct TBrushHeadHost {
    // Undo history (empty: no history, nothing is saved).
    std::function<bool()> UndoEnabled;
    std::function<bool()> UndoSavesAtStrokeUp; // FlagSaveUnodoOnStrokeUp
    std::function<void(const TBrushUndoStep& Step)> SaveStrokeUndo;
    std::function<void(const TMyRect& R)> SaveToUndoPart2;
    // Paper (empty: the head's paper).
    std::function<TDim2D()> DryMaskDim;        // the paper's dry-mask size
    std::function<TDim2D()> DryMaskTextureDim; // the active set's "DryMaskMap" texture size
    std::function<void(const TMyRect& R)> CopyDryMaskPingToPong;
    std::function<void()> ClearAfterErasing; // surface wetness and supplementary paint
    // The 2-D stamp (empty: the program's EffectorManager).
    std::function<bool()> Stamp2DEnabled;
    std::function<TSceneSpaceRect()> Stamp2DRect;
    // Panels and main window.
    std::function<bool()> SettingsInitialized;                  // true
    std::function<bool()> DebugMode;                            // false
    std::function<void()> AdjustBrushHeightAboveSurface;        // nothing
    std::function<void(const std::string& Text)> ShowRenderDab; // the brush panel's label
};

class TBrushHead {
public:
    // At least 5 tufts (fewer raise a list index error).
    TBrushHead(int aTuftCount, int aSegCount, TTuftMesh& aGLMainMesh, TTuftMesh& aGLLinkMesh,
               TEllipseNodes* aEllipseNodes, IBrushPaper* aPaper);
    ~TBrushHead();
    TBrushHead(const TBrushHead&) = delete;
    TBrushHead& operator=(const TBrushHead&) = delete;

    TBrushHeadHost Host;
    // What the settings window and the main window write into the brush: the skeleton's options
    // (read by every tuft), the dotted line the tip drives, the footprint's switches.
    TBrushSkeletonOptions BrushSkeletonOptions;
    TDottedLine DottedLine;
    TFootprintOptions FootprintOptions;

    // ---- per frame
    void Update(const T3DFrame& NewFrame, const TVector3f& aNewTipPos, const TVector3f& aNewBasePos,
                float PitchAngle, bool SkipDeform, float StripePosLerp, bool UseFootprintCenter);
    void PhysicsUpdate(bool SkipDeform);
    void UpdatePosForEffect(const T3DFrame& NewFrame, const TVector3f& NewPos);
    void UpdateStructure();
    void Straighten(bool AutoAdjustHeight);
    // Places the head at a pose as if it had always rested there: straight tufts, no motion behind
    // it, the stripe and the brush's regions where the pose puts them. What the head does next then
    // depends on nothing it did before (a recording and its playback start from it).
    void ComeToRestAt(const T3DFrame& NewFrame, const TVector3f& aNewTipPos, const TVector3f& aNewBasePos,
                      float PitchAngle, bool UseFootprintCenter);
    void NotifyColorChange();
    void OnRecreateSQPProblems(TSQPSolver& Solver);
    void OnTuftSetActNodeCount(int TuftIndex, int NewActNodeCount);
    void SetUseTipConstraint(bool Value);
    bool UseTipConstraint() const { return FUseTipConstraint; }
    void SetActiveTuftCount(int Value);
    int ActiveTuftCount() const { return Tufts->ActiveCount(); }
    TTuft& MainTuft() const { return (*Tufts)[0]; }
    void SpreadALittle();
    // Attempts of the last solve per tuft (0: not solved), for diagnostics.
    int LastAttempts(int TuftIndex) const;
    // Threads besides the caller that solve the tufts side by side (0: one after the other). The
    // result is the same bits either way. The head starts with one fewer than the processors it may
    // run on, at most 4.
    void SetSolveHelpers(int Helpers);
    int SolveHelpers() const;

    // ---- stroke
    void OnStrokeDown(float aPressure, bool CursorCanStartStroke, float GLPaperWidth, float GLPaperHeight);
    void OnStrokeUp(bool ApplyScissoring, float GLPaperWidth, float GLPaperHeight, float aPaperAbsorbance);
    void RecoverFromBrushDown() { FIsStroking = false, FPressure = 0; }
    bool WithinInitialDab();
    bool ShouldRenderMainMesh();
    TStripeRendering ShouldUseStripe(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight,
                                     int RectSizeThres, int RectSizeThresForMainMesh, float StripeNultiplier);
    TTexelRect TightFootprintRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight) const;
    float GetSideStrokeDegree() const;
    void SetStartPoint(const TVector3f& newPoint) { MainTuft().Surface->SetStartPoint(newPoint); }
    void MarkStartPoint() { MainTuft().Surface->MarkStartPoint(); }
    // The undo action of a stroke in the present modes.
    TBrushUndoKind StrokeUndoKind() const;
    // Whether the stroke keeps the whole dry masks for undo: every auto-settle stroke does, as the
    // settles that follow it reach paint outside its rectangle and are undone with it. Remembers
    // whether the last stroke was one.
    bool FirstSettleTest(TBrushUndoKind Kind);

    // ---- pressure and height (scene units, y above the paper)
    void SetPressure(float x) { FPressure = x; }
    float Pressure() const { return FPressure; }
    static float NormalizedPressureFromPressureHover(float pressure, float hover, float HoverContribution);
    float GetHeightFromPressure(float pressure, float hover, float HoverContribution) const;
    float GetHeightFromPressure() const { return GetHeightFromPressure(FPressure, 0, 0); }
    float GetHeightFromPressureDelta(float aPressure, float aCurrentBrushHeight);
    float GetDownHeight();
    float GetUpHeight(float GLBrushPosY, bool DoUpdateMesh);
    // 0.75 x (1 - (height - down) / (up - down)), clamped to 0..1; 0 below 0.001, when the range up -
    // down is not positive, or when height is not a number.
    float GetPressureFromHeight(float height, bool MouseInput = false) const;
    // The inverse of GetPressureFromHeight on the stored up/down range (scripted poses, playback).
    float GetHeightForPressure(float pressure) const;
    float UpHeight() const { return FUpHeight; }
    float DownHeight() const { return FDownHeight; }
    uint32_t GetIdleCheckTime() const;
    void UpdateIdleModuation(float Wetness, float BrushSizeScale);
    int IdleModuation() const { return FIdleModuation; }

    // ---- size and scale
    static float SizeToScale(int aSize);
    void SetSize(int Value);
    int Size() const { return FSize; }
    void SetPaperRelativeScaleFactor(float x);
    void SetBrushPenScaleFactor(float x);
    void SetBaseWidth(float x);
    void SetBaseLength(float x);
    float BaseWidth() const { return FBaseWidth; }
    float BaseLength() const { return FBaseLength; }
    void SetWidth(float x);
    float Width() const { return FWidth; }
    void SetLength(float x) { Tufts->SetTuftLength(x); }
    float Length() const { return Tufts->TuftLength(); }
    void BeginUpdate() { FParamSettingInProgress = true; }
    void EndUpdate();
    float GetScale() const { return FFinalScale; }
    float GetNormalizedSize(bool AcrossAllBrushes) const;
    void SetPlasticity(float value);
    void SetRigidScaleFactor(float x) { FRigidScaleFactor = x; }
    void SetAutoSplit(bool v) { FAutoSplit = v; }
    void SetIsInDripperMode(bool v) { FIsInDripperMode = v; }
    bool IsInDripperMode() const { return FIsInDripperMode; }
    void SetRewetting(bool v) { FRewetting = v; }
    bool Rewetting() const { return FRewetting; }
    void SetMinAparture(int v);
    int MinAparture() const { return FMinAparture; }
    void SetMeshInUse(TMeshInUse Value);
    TMeshInUse MeshInUse() const { return FMeshInUse; }
    void SetEnabled(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetMasterWetness(float value) { BrushLoading->MasterWetness().SetWetness(value); }
    void AdjustMasterWetness(float delta);

    // ---- tool modes
    bool GetEraserOrPigmentAdjusterMode() const { return Eraser.FControl != ecOff; }
    bool IsInNormalPaintingMode() const;
    bool BrushModeNeedsSettling() const { return IsInNormalPaintingMode(); }
    bool InModesThatNeedSettledPaintRefresh() const;
    bool InPigmentAdjustmentOrBlenderModes() const { return FPigmentAdjusterMode != paOff || FBlenderMode; }
    void SetPigmentAdjusterMode(TPigmentAdjusterMode Value);
    TPigmentAdjusterMode PigmentAdjusterMode() const { return FPigmentAdjusterMode; }
    void CyclePigmentAmountAdjuster();
    void TogglePigmentAmountAdjusterDec();
    void TogglePigmentAmountAdjusterInc();
    void DisablePigmentAmountAdjuster() { SetPigmentAdjusterMode(paOff); }
    void SetPusherMode(bool Value);
    bool PusherMode() const { return FPusherMode; }
    void CyclePusher();
    void SetBlenderMode(bool Value);
    bool BlenderMode() const { return FBlenderMode; }
    void ResetModeToNormal();
    void UpdateToolMode();
    void SetEffectorType(TEffectorType Value);
    TEffectorType EffectorType() const { return FEffectorType; }
    void SetDepositionMode(TDepositionMode Value);
    TDepositionMode DepositionMode() const { return FDepositionMode; }
    void ToggleSprayer();
    void SetIsInSprayerMode(bool Value);
    void ResetLastUndoActionWasSettle() { FLastUndoActionWasSettle = false; }
    bool HasManualSpread() const;
    void SetOnToolModeChange(THeadNotifyEvent E) { FOnToolModeChange = std::move(E); }

    // ---- derived values
    float AbsoluteLength() const { return Tufts->TuftLength(); }
    float AbsoluteRadius() const { return MainTuft().Radius(); }
    float AbsoluteSize() const;
    float RelativeScale() const;
    // The scale the user's brush size gives (before the paper's and the brush pen's factors).
    float UserScale() const { return FUserScale; }
    float RelativeSize() const { return AbsoluteSize() * RelativeScale(); }
    float AbsoluteLengthInGLSpace() const { return AbsoluteLength() / FScaleFactor; }
    float AbsoluteRadiusInGLSpace() const { return AbsoluteRadius() / FScaleFactor; }
    float DimLengthScale() const { return AbsoluteLength() * RelativeScale() / 0.75f; }
    float DimRadiusScale() const { return AbsoluteRadius() * RelativeScale() / 0.1f; }
    float MaxDimScale() const;
    float FrictModulation() const { return (1 - 0.5f * FSlantedAngle) / MaxDimScale(); }
    float MinBrushPaperSeparation() const { return AbsoluteSize() * 0.025f; }
    float MaxScale() const { return SizeToScale(MaxSize); }
    float StylusHeightRange() const { return AbsoluteLength() * PressRange.GetPressRange(FPressure, 0); }
    float MotionAlpha() const;
    bool IsFirstFrameOfStroke() const { return FIsTouching && !FWasTouching; }
    bool IsInSprayerMode() const { return FDepositionMode == dmSprayer; }
    bool IsRigid() const { return MainTuft().Skeleton->IsRigid(); }
    bool IsSimulatedTuft() const { return FEffectorType == etDeformableTuft; }
    bool IsSimpleTuft() const { return FEffectorType == etFixedTuft; }
    bool IsStick() const { return FEffectorType == etFixedStick; }
    bool IsTuft() const;
    bool IsUsingSimple2D() const { return FPigmentAdjusterMode != paOff || FBlenderMode; }
    float MasterWetnessOrStrength();
    float WetnessOrStrengthAsSimInput();
    bool IsWetstroke() { return MasterWetnessOrStrength() > 0.06f; }
    float LowestHeight() const;
    float Aparture();
    TVector2f FootprintCenter() const { return MainTuft().Surface->FootprintCenter(); }
    const T3DFrame& BaseFrame() const { return MainTuft().Skeleton->BaseFrame(); }
    float BearingAngle() const;
    bool RootTurnLocked() const { return MainTuft().RootTurnLocked(); }
    const TVector3f& BaseOrigin() const { return FBaseOrigin; }
    bool UpdateInProgress() const { return FUpdateInProgress; }
    bool IsStroking() const { return FIsStroking; }
    bool IsTouching() const { return FIsTouching; }
    bool WasTouching() const { return FWasTouching; }
    float SlantedAngle() const { return FSlantedAngle; }
    bool IsPlastic() const { return FIsPlastic; }
    bool Straightened() const { return FStraightened; }
    void SetStraightened(bool v) { FStraightened = v; }
    IBrushPaper* GetPaper() const { return Paper; }
    bool Freezed() const { return FFreezed; }
    void SetFreezed(bool v) { FFreezed = v; }
    bool SimEnabled() const { return FSimEnabled; }
    void SetSimEnabled(bool v) { FSimEnabled = v; }
    bool AutoRootTurnLock() const { return FAutoRootTurnLock; }
    void SetAutoRootTurnLock(bool v) { FAutoRootTurnLock = v; }
    bool DabEnabled() const { return FDabEnabled; }
    void SetDabEnabled(bool v) { FDabEnabled = v; }
    float MotionThreshold() const { return FMotionThreshold; }
    void SetMotionThreshold(float v) { FMotionThreshold = v; }
    float AbsStrokeDistance() const { return FAbsStrokeDistance; }

    // The 2-D stamp is the effector, and its footprint.
    bool Stamp2DEnabled() const;
    TSceneSpaceRect Stamp2DRect() const;

    // ---- events
    THeadNotifyEvent OnBrushDimChange;
    THeadNotifyEvent OnDepositModeChange;
    TBooleanNotifyEvent OnEnabledChange;
    TPaintModifierChangeEvent OnPigmentAdjusterModeChange;
    TOnEffectorTypeChangeEvent OnEffectorTypeChange;
    TBooleanNotifyEvent OnBlenderModeChange;

    // ---- owned parts and records
    std::unique_ptr<TTuftList> Tufts;
    std::unique_ptr<TSQPSolver> SQPSolver;
    std::unique_ptr<TBrushLoading> BrushLoading;
    IBrushPaper* Paper = nullptr;
    TGroundLevel GroundLevel;
    TEraser Eraser;
    TFeibai Feibai;
    TMotionVector3f MotionVector;
    TPressRange PressRange;
    TTipResistance TipResistance;
    TBrushBoundingRect BoundingRect;
    TTouchRecord TouchRecord;
    int MaxSize = 7;
    int TightFootprintSize = 0;
    TTipStripeManager TipStripeManager;
    bool StrokeTailAllowed = false;
    TExpression Expression;
    bool AutoSettleEnabled = false;
    TVeryEasyWetness VeryEasyWetness;
    TStrokeDistance StrokeDistance;
    float StripeShiftScale = 1.0f;
    TDepositionMode SaveDepositionModeForSprayer = dmNormal;

private:
    void ApplyScales();
    void SolveTufts(bool First);
    static void SolveJob(void* Head, int Slot);
    // What follows a tuft's solve and touches only that tuft: a failed shape discarded, the
    // skeleton's last state, the skin, the footprint and the link meshes. Side by side it runs in the
    // solve's job, and what it says on the console is kept for the caller.
    void AfterSolveOwn(int Slot);
    // On the calling thread, in index order: the console lines of the tuft's solve and of the work
    // after it, and the head told of an active constraint.
    static void AfterSolveJob(void* Head, int Slot);
    void UpdateTouchState();
    void SaveStrokeUndo(bool WholeDryMask, TBrushUndoKind Kind);
    bool UndoEnabled() const;
    bool UndoSavesAtStrokeUp() const;
    TDim2D DryMaskDim() const;
    TDim2D DryMaskTextureDim() const;
    bool IsDebugMode() const { return Host.DebugMode && Host.DebugMode(); }

    TVector3f FBaseOrigin{};
    TEffectorType FEffectorType = etDeformableTuft;
    bool FUpdateInProgress = false;
    float FPressure = 0;
    float FLastPressure = 0;
    bool FIsStroking = false;
    TDepositionMode FDepositionMode = dmNormal;
    bool FIsTouching = false, FWasTouching = false;
    float FMotionThreshold = 0.025f;
    int FSize = 4;
    bool FEnabled = true;
    int FSegCount = 6;
    TTuftMesh* FGLMainMesh;
    TTuftMesh* FGLLinkMesh;
    bool FAutoSplit = false;
    bool FStraightened = false;
    int FMinAparture = 1;
    float FSlantedAngle = 0;
    float FWidth = 0, FBaseWidth = 0;
    bool FUseTipConstraint = false;
    float FBaseLength = 1.0f;
    bool FParamSettingInProgress = false;
    TMeshInUse FMeshInUse = uhFront;
    float FUpHeight = 0, FDownHeight = 0;
    float FUserScale = 1.0f, FScaleFactor = 1.0f, FFinalScale = 1.0f;
    bool FAutoRootTurnLock = false;
    bool FFreezed = false;
    bool FSimEnabled = true;
    float FRigidScaleFactor = 0;
    float FActualyRigidScale = 1.0f;
    TVector3f FStrokeStartPos{};
    bool FStartofStroke = false, FWithinInitialDab = false;
    float FAbsStrokeDistance = 0;
    bool FIsPlastic = false;
    TPigmentAdjusterMode FPigmentAdjusterMode = paOff;
    bool FPusherMode = false;
    THeadNotifyEvent FOnToolModeChange;
    int FIdleModuation = 1;
    bool FIsInDripperMode = false;
    bool FRewetting = false;
    bool FBlenderMode = false;
    bool FLastUndoActionWasSettle = false;
    bool FStrokeUndoWhole = false; // the open stroke's undo step holds the whole dry masks
    float FBrushPenScaleFactor = 1.0f;
    bool FDabEnabled = true;
    std::vector<int> FLastAttempts;
    // The tufts solved this frame, in index order (their slots), and what each solve is given.
    struct TSolveSlot {
        int Tuft = 0;
        bool SetLxxIdentity = false;
    };
    std::vector<TSolveSlot> FSolveSlots;
    // Per slot: what the work after a solve run on a helper said, for the console.
    std::vector<TBrushConsoleLines> FSolveLines;
    // This frame: the work after each solve runs in the solve's job; the skins are built.
    bool FAfterInJobs = false;
    bool FBuildMeshes = true;
    std::vector<int> FSolveOrder;
    int FSolveSlotCount = 0;
    std::unique_ptr<TTuftSolvePool> FSolvePool;
};

// The base frame of a brush held at the given angles (degrees): upright, e1 points straight down the
// brush axis, e0 along +x and e2 along +z; the turn spins the frame about the axis (y), then the
// pitch turns it about x (a positive pitch tilts the axis towards -z) and the roll about z.
// Scripted poses use it.
T3DFrame BrushFrameFromAngles(float PitchDeg, float RollDeg, float TurnDeg);

// The program's brush head (nullptr until the simulation module creates it).
extern TBrushHead* BrushHead;

} // namespace lw
