/*
 * Drives the whole brush: each pointer frame it places the tufts, bends them, and derives the
 * touch state, bounds and tool values that painting reads. Update is the frame's entry; it records
 * the motion, moves skeletons and stripes, and passes to PhysicsUpdate, which refreshes the skins
 * as they stand or has SolveTufts run the optimiser, one tuft after another or on a pool.
 * OnStrokeDown and OnStrokeUp bracket a stroke and share its undo and distance state with the
 * frames between them. Sizes meet in the product FFinalScale, and the tool modes switch one
 * another off through their setters.
 */
#include "uBrushHead.h"

#include "uTranslate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uBrushAssert.h"
#include "uConsole.h"
#include "uEffectorManager.h"
#include "uSQPConsole.h"
#include "uUtilsMath.h"

namespace lw {

TBrushHead* BrushHead = nullptr;
TLateralMode BrushLateralMode = lmFull;

namespace {

constexpr const char* kModule = "uBrushHead";

// Through the brush's console capture: the work after a tuft's solve may run on a solve helper.
void Say(const std::string& s, uint8_t color = 0) {
    BrushConsoleDisplay(s, color);
}

// Text longer than 159 characters is cut, since snprintf never writes past the buffer and keeps
// room for the closing zero.
std::string Fmt(const char* f, auto... a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

TGLMatLibPingPong* ActiveDryPaint(IBrushPaper* p) {
    return p ? p->ActiveDryPaint() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

TBrushHead::TBrushHead(int aTuftCount, int aSegCount, TTuftMesh& aGLMainMesh, TTuftMesh& aGLLinkMesh,
                       TEllipseNodes* aEllipseNodes, IBrushPaper* aPaper)
    : FSegCount(aSegCount), FGLMainMesh(&aGLMainMesh), FGLLinkMesh(&aGLLinkMesh) {
    BrushLateralMode = lmFull;
    // Made before the tufts, because each surface is initialised with this object and its colour
    // callback keeps the raw pointer.
    BrushLoading = std::make_unique<TBrushLoading>();
    VeryEasyWetness.Init(BrushLoading->MasterWetness());
    Tufts = std::make_unique<TTuftList>(this);
    Paper = aPaper;
    for (int i = 0; i < aTuftCount; ++i) {
        auto t = std::make_unique<TTuft>(Tufts.get(), i, aSegCount, aGLMainMesh, aGLLinkMesh, aEllipseNodes,
                                         BrushLateralMode, i);
        t->Skeleton->SetOnSetActNodeCount([this](int ti, int n) { OnTuftSetActNodeCount(ti, n); });
        t->Surface->Init(BrushLoading.get());
        TBrushLoading* bl = BrushLoading.get();
        t->Surface->OnGetColorAt = [bl](float x) { return bl->GetColorAt(x); };
        Tufts->Add(std::move(t));
    }
    // Tuft 0 alone starts enabled. The shifts below address tufts 1 to 4 without a test, so the
    // head has to be built with at least five tufts.
    for (int i = 1; i < aTuftCount; ++i)
        (*Tufts)[i].SetEnabled(false);
    (*Tufts)[1].FBaseShift.Assign(0, 0.85f);
    (*Tufts)[2].FBaseShift.Assign(std::numbers::pi_v<float>, 0.85f);
    (*Tufts)[3].FBaseShift.Assign(0, 0.5f);
    (*Tufts)[4].FBaseShift.Assign(std::numbers::pi_v<float>, 0.5f);

    // The variable count is taken for the full segment count; OnTuftSetActNodeCount later lowers
    // or raises n of a single problem as its skeleton's active nodes change.
    SQPSolver =
        std::make_unique<TSQPSolver>(GetOptVariableCount(aSegCount, BrushLateralMode), 0, 1, aTuftCount);
    BindSQPConsole(*SQPSolver);
    OnRecreateSQPProblems(*SQPSolver);
    FLastAttempts.assign(size_t(aTuftCount), 0);
    // These arrays get one element per tuft here, so the jobs of a frame can write to their own
    // elements without any array growing under them.
    FSolveSlots.assign(size_t(aTuftCount), {});
    FSolveLines.resize(size_t(aTuftCount));
    FSolveOrder.assign(size_t(aTuftCount), 0);
    SetSolveHelpers(TTuftSolvePool::HelpersForThisMachine(4));

    PressRange.Init(0.25f, 0.34f, 0.5f);
    GroundLevel.SetCollision(0);
    GroundLevel.SetInking(0.05f);
    Eraser.Strength = 0.85f;
    FMotionThreshold = 0.025f;
    StripeShiftScale = 1;
    MaxSize = 7;
    BoundingRect.Init(this);
    SetMinAparture(1);
    GroundLevel.Init(this);
    Feibai.Init(this);
    Expression.Init();
    TipStripeManager.Init(this);
    BrushLoading->OnAdvanceStrokeDistance = [this](float d) { StrokeDistance.OnStrokeProgress(d); };
    BrushLoading->VeryEasyWetness = &VeryEasyWetness;
}

TBrushHead::~TBrushHead() {
    // The order matters: the pool goes first so that no job can outlive what it works on, the
    // solver next because its objective functions hold raw tuft pointers, then the tufts, and the
    // loading last because their colour callbacks point to it.
    FSolvePool.reset();
    SQPSolver.reset();
    Tufts.reset();
    BrushLoading.reset();
}

// ---------------------------------------------------------------------------------------------------
// Neighbours

bool TBrushHead::UndoEnabled() const {
    // A host callback that is not set counts as false.
    return Host.UndoEnabled && Host.UndoEnabled();
}

bool TBrushHead::UndoSavesAtStrokeUp() const {
    return Host.UndoSavesAtStrokeUp && Host.UndoSavesAtStrokeUp();
}

TDim2D TBrushHead::DryMaskDim() const {
    // The host's answer wins over the paper's; with neither, the size is an empty TDim2D.
    if (Host.DryMaskDim) return Host.DryMaskDim();
    return Paper ? Paper->DryMaskDim() : TDim2D{};
}

TDim2D TBrushHead::DryMaskTextureDim() const {
    if (Host.DryMaskTextureDim) return Host.DryMaskTextureDim();
    // Without a host callback the size is read from the ping texture itself, and DryMaskDim stands
    // in when no dry paint is active.
    if (TGLMatLibPingPong* dp = ActiveDryPaint(Paper)) {
        const TGLTexture* t = dp->PingTex(dp->IndexOf("DryMaskMap"));
        return t->Dim();
    }
    return DryMaskDim();
}

bool TBrushHead::Stamp2DEnabled() const {
    if (Host.Stamp2DEnabled) return Host.Stamp2DEnabled();
    return EffectorManager && EffectorManager->Stamp2DEnabled();
}

TSceneSpaceRect TBrushHead::Stamp2DRect() const {
    if (Host.Stamp2DRect) return Host.Stamp2DRect();
    TSceneSpaceRect r;
    if (EffectorManager) r = EffectorManager->Stamp2D->GetFloatBoundingRect();
    return r;
}

// ---------------------------------------------------------------------------------------------------
// Per frame

void TBrushHead::Update(const T3DFrame& NewFrame, const TVector3f& aNewTipPos, const TVector3f& aNewBasePos,
                        float PitchAngle, bool SkipDeform, float StripePosLerp, bool UseFootprintCenter) {
    FUpdateInProgress = true;
    // Has to come before FBaseOrigin is overwritten further down, or the motion would always be
    // zero.
    MotionVector.Update(aNewBasePos - FBaseOrigin);
    // The first frame after OnStrokeDown fixes the starting point, so the stroke distance of that
    // frame is 0.
    if (FStartofStroke) {
        FStrokeStartPos = aNewBasePos;
        FStartofStroke = false;
    }
    const TVector3f d = aNewBasePos - FStrokeStartPos;
    // This is the straight distance from the starting point, not the length of the path: a stroke
    // that circles back brings it down to 0 again.
    FAbsStrokeDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);

    const int count = Tufts->Count();
    if (FAutoRootTurnLock) {
        const bool up = MotionVector.IsUpward();
        for (int i = 0; i < count; ++i)
            (*Tufts)[i].SetRootTurnLocked(up);
    }
    for (int i = 0; i < count; ++i)
        (*Tufts)[i].SetRootTurnLocked(FAutoRootTurnLock);

    FBaseOrigin = aNewBasePos;
    DottedLine.Update(aNewTipPos.x, aNewTipPos.z);

    for (int i = 0; i < count; ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        // The frame and the pitch go in before the skeleton's Update, which places the nodes from
        // them; the stripe width and the curvature below are then read for this frame.
        t.Skeleton->SetBaseFrame(NewFrame);
        t.Skeleton->SetPitchAngle(PitchAngle);
        t.Skeleton->Update(true);
        const float w = t.Surface->GetStripeWidth();
        TVector3f dir = aNewBasePos - aNewTipPos;
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // With tip and base at the same point there is no direction; dir stays zero and the stripe
        // sits at the tip itself.
        if (len > 0) dir = dir / len;
        // The stripe is moved from the tip towards the base by its own width times
        // StripeShiftScale: with the tip at the origin, the base straight above, a scale of 1 and
        // a width of 0.02, P is (0, 0.02, 0).
        const TVector3f P = aNewTipPos + dir * (StripeShiftScale * w);
        if (FEffectorType != etDeformableTuft)
            t.Surface->UpdateStripePos(P);
        else
            t.Surface->UpdateStripePosDeformable(P, t.Skeleton->GetCurvature(),
                                                 t.Skeleton->Plasticity() == 1.0f, StripePosLerp,
                                                 UseFootprintCenter);
    }

    const TVector3f& e1 = NewFrame.e1;
    // The angle between e1 and straight down: e1 = (0, -1, 0) gives atan2(0, 1) = 0, and a
    // horizontal e1 gives a quarter turn.
    FSlantedAngle = std::atan2(std::sqrt(e1.x * e1.x + e1.z * e1.z), -e1.y);

    if (FEnabled) PhysicsUpdate(SkipDeform);

    // Runs after the physics, which is what renews the footprints for this frame.
    BoundingRect.UpdateFromFootprint();
    FUpdateInProgress = false;
}

void TBrushHead::PhysicsUpdate(bool SkipDeform) {
    if (!FEnabled) return;
    if (SkipDeform || IsRigid() || FFreezed || FEffectorType == etSimpleBendTuft) {
        // A tuft bent without the optimiser keeps the rigid path: its skin follows the skeleton
        // that Update has just placed.
        if (FEffectorType == etFixedTuft && FRigidScaleFactor > 0)
            for (int i = 0; i < Tufts->Count(); ++i)
                (*Tufts)[i].Surface->RadiusScaleFactor = FRigidScaleFactor;
        Tufts->UpdateTuftSurfaces();
    } else {
        SolveTufts(IsFirstFrameOfStroke());
    }
    // Both branches end here, because the touch state is read from the skins they have just
    // renewed.
    UpdateTouchState();
}

// Collects the tufts to solve into slots, decides whether the slots may run side by side, then
// either loops over them here or hands them to the pool. Either way each slot goes through
// SolveJob and AfterSolveOwn, and a tuft with active constraints clears the straightened flag.
void TBrushHead::SolveTufts(bool First) {
    // The tufts to solve, in index order. A tuft's solve reads only its own skeleton and surface and
    // the head's state of this frame, and writes only its own tuft and problem; so does the work
    // after it (skin, footprint, link meshes: each tuft has its own objects in the shared meshes).
    // So each tuft's solve and the work after it may run side by side with the others', with the
    // same result as one tuft after the other; what they say on the console is kept and shown in
    // index order afterwards.
    FBuildMeshes = !Host.SettingsInitialized || Host.SettingsInitialized();
    // While this is false SolveJob stops after the solve, and the plain loop below calls
    // AfterSolveOwn itself. It turns true just for the pooled run, where the job does both.
    FAfterInJobs = false;
    FSolveSlotCount = 0;
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        // Reset before the lock test, so a tuft with locked deformation reports 0 attempts. A
        // disabled tuft has been skipped already and keeps its earlier number.
        FLastAttempts[size_t(i)] = 0;
        if (t.Skeleton->DeformationLocked()) continue;
        TSQPProblem& pr = *SQPSolver->Problem(i);
        t.Skeleton->UpdateSQPDataArray();
        // Slots are packed while tuft indices may have gaps: with tufts 0 and 2 to be solved, slot
        // 1 holds tuft 2. The second value asks for an identity start, which a problem with
        // continuous update gets just on a stroke's first frame and another problem gets each
        // time.
        FSolveSlots[size_t(FSolveSlotCount++)] = {i, !pr.ContinuousUpdate() || First};
    }

    // Side by side only when a solve keeps nothing for the next frame: with the continuous Hessian
    // update a failed run's solver-wide reset would reach the tufts solved after it in this frame.
    bool sideBySide = FSimEnabled && FSolveSlotCount > 1 && FSolvePool && FSolvePool->Helpers() > 0 &&
                      !SQPSolver->ContUpdate();
    // One problem with continuous update is enough to send the whole frame through the plain loop.
    for (int k = 0; k < FSolveSlotCount && sideBySide; ++k)
        sideBySide = !SQPSolver->Problem(FSolveSlots[size_t(k)].Tuft)->ContinuousUpdate();
    if (!sideBySide) {
        for (int k = 0; k < FSolveSlotCount; ++k) {
            const TSolveSlot& slot = FSolveSlots[size_t(k)];
            TSQPProblem& pr = *SQPSolver->Problem(slot.Tuft);
            if (pr.ContinuousUpdate() && slot.SetLxxIdentity) Say("CHU: setting id");
            SolveJob(this, k);
            AfterSolveOwn(k);
            // Straighten returns at once while the flag is set, so it has to be cleared as soon as
            // constraints have bent a tuft.
            if (pr.ActConstCount > 0) SetStraightened(false);
        }
        return;
    }
    // A scope guard: the destructor lifts the isolation and FAfterInJobs even when Run throws, so
    // the next frame does not start in the pooled state. WideResetAsked is cleared on entry but
    // not on leaving, which keeps what the runs asked for.
    struct TIsolation {
        TBrushHead& H;
        explicit TIsolation(TBrushHead& h) : H(h) { Set(true); }
        ~TIsolation() {
            Set(false);
            H.FAfterInJobs = false;
            for (int k = 0; k < H.FSolveSlotCount; ++k) // a run that threw leaves its lines
                H.FSolveLines[size_t(k)].Flush();
        }
        void Set(bool v) {
            for (int k = 0; k < H.FSolveSlotCount; ++k) {
                TSQPProblem& pr = *H.SQPSolver->Problem(H.FSolveSlots[size_t(k)].Tuft);
                pr.Isolated = v;
                if (v) pr.WideResetAsked = false;
            }
        }
    } isolation(*this);
    FAfterInJobs = true;
    // The resets a failed run asks for touch only the problems' working state for the next runs,
    // which the work after a solve does not read, so they are applied once every tuft is done.
    FSolvePool->Run(FSolveSlotCount, &TBrushHead::SolveJob, this, &TBrushHead::AfterSolveJob);
    // ApplyIsolatedResets is given tuft numbers, not slot numbers, so the slots are translated
    // first.
    for (int k = 0; k < FSolveSlotCount; ++k)
        FSolveOrder[size_t(k)] = FSolveSlots[size_t(k)].Tuft;
    // Called while the guard is still alive, so the problems count as isolated until their resets
    // have been applied.
    SQPSolver->ApplyIsolatedResets(FSolveOrder.data(), FSolveSlotCount);
}

// A static function with a void pointer, because the pool takes a plain function pointer and a
// context. With the simulation off it records 0 attempts, and the work after the solve still
// follows, so the skin keeps up with the skeleton.
void TBrushHead::SolveJob(void* Head, int Slot) {
    TBrushHead& h = *static_cast<TBrushHead*>(Head);
    const TSolveSlot& s = h.FSolveSlots[size_t(Slot)];
    TTuft& t = (*h.Tufts)[s.Tuft];
    h.FLastAttempts[size_t(s.Tuft)] =
        h.FSimEnabled ? h.SQPSolver->Problem(s.Tuft)->Solve(t.Skeleton->SQPDataArray, s.SetLxxIdentity) : 0;
    if (h.FAfterInJobs) {
        // Whatever AfterSolveOwn says while this object lives goes into the slot's own lines,
        // which AfterSolveJob shows later.
        TBrushConsoleCapture capture(h.FSolveLines[size_t(Slot)]);
        h.AfterSolveOwn(Slot);
    }
}

// Reacts to the number of attempts: 1 passes silently, 2 is reported, and 3 or more is reported
// and also straightens the tuft. Then it lets the tuft do its work after the physics. It may run
// on a helper, so it leaves the head's shared flags alone.
void TBrushHead::AfterSolveOwn(int Slot) {
    const int i = FSolveSlots[size_t(Slot)].Tuft;
    TTuft& t = (*Tufts)[i];
    const int attempts = FLastAttempts[size_t(i)];
    if (attempts > 1) Say(Fmt("%d attempts for tuft %d", attempts, i));
    if (attempts > 2) {
        // The failed shape is discarded before the skin and the footprint are built from it.
        t.Skeleton->Straighten(true);
        if (Console) {
            TConsoleSpine cs;
            t.Skeleton->Spine->FillConsoleSpine(cs);
            BrushConsoleOptData(cs);
        }
    }
    // The first argument tells the tuft whether its solve ended with active constraints.
    // FBuildMeshes is false as long as the host says that its settings are not initialised.
    t.PostPhysicsUpdateOwn(SQPSolver->Problem(i)->ActConstCount > 0, FBuildMeshes);
}

// Shows the solver's lines before those of the work after it, the order in which they arose. The
// straightened flag is cleared here and not in AfterSolveOwn, because it belongs to the whole head
// and several tufts could write it at once.
void TBrushHead::AfterSolveJob(void* Head, int Slot) {
    TBrushHead& h = *static_cast<TBrushHead*>(Head);
    TSQPProblem& pr = *h.SQPSolver->Problem(h.FSolveSlots[size_t(Slot)].Tuft);
    pr.FlushConsoleLines();
    h.FSolveLines[size_t(Slot)].Flush();
    if (pr.ActConstCount > 0) h.SetStraightened(false);
}

// A count of 0 or less drops the pool, after which SolveTufts takes its plain loop. It must not be
// called while a solve is running, since the pool in use would be destroyed.
void TBrushHead::SetSolveHelpers(int Helpers) {
    if (Helpers == SolveHelpers()) return;
    FSolvePool = Helpers > 0 ? std::make_unique<TTuftSolvePool>(Helpers) : nullptr;
}

int TBrushHead::SolveHelpers() const {
    return FSolvePool ? FSolvePool->Helpers() : 0;
}

// An index outside the tufts throws, as at() checks the range.
int TBrushHead::LastAttempts(int TuftIndex) const {
    return FLastAttempts.at(size_t(TuftIndex));
}

// Moves the current answer to FWasTouching, then gathers a new one: a single enabled tuft that
// touches is enough. The shared record starts from the main tuft's ground level and takes in the
// enabled tufts one by one.
void TBrushHead::UpdateTouchState() {
    FWasTouching = FIsTouching;
    FIsTouching = false;
    TouchRecord.Init(MainTuft().Surface->TouchRecord.GroundLevel);
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        TouchRecord.Update(t.Surface->TouchRecord);
        // The surface's touch record describes the tip ring alone. A tuft pressed so deep that its
        // tip curls up off the paper still lies on it with its belly: its skin reaches below the
        // ground level, and the brush touches.
        const TTuftSurface& s = *t.Surface;
        FIsTouching = FIsTouching || TouchRecord.Touching || s.LowestHeight() < s.TouchRecord.GroundLevel;
    }
}

// Moves the skeletons alone: no motion is recorded, no stripe placed, no solve run and no touch
// state renewed. The tip position is not used.
void TBrushHead::UpdatePosForEffect(const T3DFrame& NewFrame, const TVector3f&) {
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        t.Skeleton->SetBaseFrame(NewFrame);
        t.Skeleton->Update(true);
    }
}

void TBrushHead::UpdateStructure() {
    if (!FEnabled) return;
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        // The skeleton comes first, because the surface mesh is built around it.
        t.Skeleton->Update(true);
        t.UpdateSurfaceMesh();
    }
}

void TBrushHead::Straighten(bool AutoAdjustHeight) {
    // Repeated calls cost nothing until something clears FStraightened, as a solve with active
    // constraints does.
    if (!FEnabled || FStraightened) return;
    FStraightened = true;
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].Straighten(true);
    // Extra tufts are switched off before UpdateStructure, which skips disabled ones and so
    // rebuilds just the first.
    if (FAutoSplit) SetActiveTuftCount(1);
    UpdateStructure();
    // Asked last, so the host finds the skins already rebuilt in their straight shape.
    if (AutoAdjustHeight && Host.AdjustBrushHeightAboveSurface) Host.AdjustBrushHeightAboveSurface();
}

void TBrushHead::ComeToRestAt(const T3DFrame& NewFrame, const TVector3f& aNewTipPos, const TVector3f& aNewBasePos,
                              float PitchAngle, bool UseFootprintCenter) {
    // This method calls Update itself, so a call arriving from inside Update is dropped rather
    // than nested.
    if (FUpdateInProgress) return;
    FStraightened = false;
    for (int i = 0; i < Tufts->Count(); ++i) {
        (*Tufts)[i].Straighten(false);
        // The stripe's width, which places the stripe, as the pressure now asks for.
        (*Tufts)[i].Surface->LinkStripe->HoldPressure(Pressure());
    }
    // Moved there without deforming, three times: the first step still links the earlier place (the
    // skin's sweep, the stripe from the last tip) and places the stripe by the earlier touch; the
    // second places it by the rested skin; the third links rested places only.
    for (int k = 0; k < 3; ++k)
        Update(NewFrame, aNewTipPos, aNewBasePos, PitchAngle, true, 1, UseFootprintCenter);
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        t.Surface->HoldStripePos();
        // No earlier frame behind the nodes: last is now, and nothing presses on them.
        for (TSpineNode& n : t.Skeleton->Spine->Nodes) {
            n.SaveLastPosition();
            n.OptData.Last = n.OptData.Current;
            n.FVerticalForce = 0;
        }
        // The bends' weakening as the straight tuft's spread makes it.
        t.Skeleton->Spine->UpdateWeakenFactors(t.Skeleton->Spine->BendWeakening);
        // The tip's heading as the rested tuft points it (a physics step would write it).
        t.TipAngle = t.Skeleton->Spine->Tip().UpdateOrientation();
    }
    // Without this the next frame's smoothed motion would still carry the movement that brought
    // the brush here.
    for (auto& st : MotionVector.FSmoothed) {
        st.Vector = {};
        st.Angle = 0;
    }
    MotionVector.FVector = {};
    MotionVector.FAngle = 0;
    // Last and current are made equal so that the next DottedLine.Update measures from this place
    // and not from the earlier one.
    DottedLine.FLastX = DottedLine.FCurrentX = aNewTipPos.x;
    DottedLine.FLastZ = DottedLine.FCurrentZ = aNewTipPos.z;
    DottedLine.FAccumulated = 0;
    BoundingRect.HoldStill();
    // The dry-brush streaks' variation as the rested brush gives it, and the same as the frame before.
    Feibai.UpdateFeibaiVariation();
    Feibai.SaveLastFeibaiVariation();
    // The solver starts its next runs afresh, not from what it learnt of the brush's earlier bends.
    if (SQPSolver) SQPSolver->ResetSolver();
    // Set by hand, since the tufts were straightened directly above; a later Straighten then has
    // nothing to do.
    FStraightened = true;
    UpdateStructure();
}

void TBrushHead::NotifyColorChange() {
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        t.Surface->NotifyColorChange();
        // The skeleton is left as it is; the skin is written again so that the new colours reach
        // its mesh.
        t.UpdateSurfaceMesh();
    }
}

// Gives each tuft's problem the two functions that evaluate that tuft. It has to be called again
// whenever the solver makes its problems anew, as SetUseTipConstraint does. The functions capture
// the tuft's address by value, so the tufts must stay where they are while the solver lives.
void TBrushHead::OnRecreateSQPProblems(TSQPSolver& Solver) {
    BrushAssert(Solver.ProbCount() >= Tufts->Count(), kModule, "a problem for every tuft");
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft* t = &(*Tufts)[i];
        Solver.Problem(i)->ObjectiveFunction.Set(
            [t](TSQPDataVector& g, const TSQPDataVector& x, bool first) { return t->ObjectiveFunction(g, x, first); },
            [t](TSQPDataVector& g, const TSQPDataVector& x, int last) {
                return t->PartialObjectiveFunction(g, x, last);
            });
    }
}

void TBrushHead::OnTuftSetActNodeCount(int TuftIndex, int NewActNodeCount) {
    if (!SQPSolver) return; // skeletons report their count while the head is being built
    SQPSolver->Problem(TuftIndex)->n = GetOptVariableCount(NewActNodeCount, BrushLateralMode);
}

void TBrushHead::SetUseTipConstraint(bool Value) {
    if (Value == FUseTipConstraint) return;
    FUseTipConstraint = Value;
    // The last count goes from the constructor's 1 to 2 while the tip constraint is in use. The
    // functions are bound again right after, before a solve can run.
    SQPSolver->SetVariableCounts(GetOptVariableCount(FSegCount, BrushLateralMode), 0, Value ? 2 : 1);
    OnRecreateSQPProblems(*SQPSolver);
}

// Values outside 1 to the number of tufts are ignored. The tuft list and the solver are told
// together so that their active counts stay equal.
void TBrushHead::SetActiveTuftCount(int Value) {
    if (Value <= 0 || Value > Tufts->Count()) return;
    Tufts->SetActiveCount(Value);
    SQPSolver->SetActiveProblemCount(Value);
}

// Widens the lateral deltas of the first four nodes by 1 percent at each call, so ten calls give a
// factor of about 1.105. A delta of 0 stays 0. Skeleton and skin are renewed after each node.
void TBrushHead::SpreadALittle() {
    Say("SpreadALittle");
    for (int i = 0; i < Tufts->Count(); ++i) {
        TTuft& t = (*Tufts)[i];
        if (!t.Enabled()) continue;
        for (int k = 0; k <= 3 && k < t.Skeleton->Spine->NodeCount(); ++k) {
            TNodeOptVariables& c = t.Skeleton->Spine->Nodes[size_t(k)].OptData.Current;
            c.LtLatDelta *= 1.01f;
            c.RtLatDelta *= 1.01f;
            t.Skeleton->Update(true);
            t.UpdateSurfaceMesh();
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Stroke

TBrushUndoKind TBrushHead::StrokeUndoKind() const {
    if (Eraser.FControl != ecOff || FBlenderMode || FPigmentAdjusterMode != paOff) return buActiveLayer;
    if (FRewetting) return buLift;
    if (AutoSettleEnabled) return buSettle;
    return buActiveLayerSanSP;
}

// Answers true for each settle stroke, whatever the stroke before it was, and notes in the flag
// whether this one was a settle.
bool TBrushHead::FirstSettleTest(TBrushUndoKind Kind) {
    if (Kind == buSettle) {
        FLastUndoActionWasSettle = true;
        return true;
    }
    FLastUndoActionWasSettle = false;
    return false;
}

void TBrushHead::SaveStrokeUndo(bool WholeDryMask, TBrushUndoKind Kind) {
    if (Host.SaveStrokeUndo) Host.SaveStrokeUndo(TBrushUndoStep{Kind, WholeDryMask});
}

// The dab and distance state is reset even when the cursor cannot start a stroke; FIsStroking and
// the undo step depend on CursorCanStartStroke.
void TBrushHead::OnStrokeDown(float aPressure, bool CursorCanStartStroke, float, float) {
    if (!FEnabled) return;
    FAbsStrokeDistance = 0;
    FWithinInitialDab = true;
    FStartofStroke = true;
    FPressure = aPressure;
    if (CursorCanStartStroke) {
        FIsStroking = true;
        // A host that saves at stroke up is served by OnStrokeUp instead, so a stroke asks for one
        // undo step and not two.
        if (!UndoSavesAtStrokeUp()) {
            const auto t0 = std::chrono::steady_clock::now();
            const TBrushUndoKind kind = StrokeUndoKind();
            const bool whole = FirstSettleTest(kind);
            // Remembered until OnStrokeUp, which then leaves out the rectangle. With undo off it
            // stays false, whatever the kind.
            FStrokeUndoWhole = whole && UndoEnabled();
            SaveStrokeUndo(whole, kind);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
            if (IsDebugMode() && UndoEnabled()) Say(Fmt("Save Undo %d ms", int(ms.count())));
        }
    }
    // Starts a new stroke rectangle, which OnStrokeUp reads through GetStrokeRect.
    BoundingRect.PrepareForStrokeRectUpdate();
}

// Works out the rectangle the stroke touched, hands it to undo, then copies it from ping to pong,
// and finishes with the angles and the eraser. R stays empty when there is neither scissoring nor
// a stroke.
void TBrushHead::OnStrokeUp(bool ApplyScissoring, float GLPaperWidth, float GLPaperHeight,
                            float aPaperAbsorbance) {
    if (!FEnabled) return;
    FPressure = 0;
    TMyRect R{};
    if (ApplyScissoring || FIsStroking) {
        const float w = BrushLoading->MasterWetness().FValue; // the water, not an easy level's place
        // Wet paint reaches past the footprint: a wetness of 0.9 and an absorbance of 0.5 give 0.9
        // x 84 x 0.5 = 37.8, so a margin of 38. At a wetness of 0.8 or less there is none.
        const int margin = w > 0.8f ? RoundHalfEven(double(w) * 84.0 * double(aPaperAbsorbance)) : 0;
        TDim2D map;
        // The sprayer takes the whole texture instead of the rectangle gathered from the
        // footprints.
        if (IsInSprayerMode()) {
            map = DryMaskTextureDim();
            R = TMyRect{0, 0, map.Width, map.Height};
        } else {
            map = DryMaskDim();
            R = BoundingRect.GetStrokeRect(map, GLPaperWidth, GLPaperHeight).Rect;
        }
        // An empty rectangle stays empty; inflating it would turn an untouched map into a region
        // to copy.
        if (!R.IsEmpty()) {
            // The margin never carries the rectangle off the map.
            R.Inflate(margin, margin);
            R.Intersect(TMyRect{0, 0, map.Width, map.Height});
        }
    }
    if (FIsStroking) {
        if (UndoSavesAtStrokeUp()) SaveStrokeUndo(false, StrokeUndoKind());
        // A stroke that kept the whole dry masks has no rectangle to cut.
        if (Host.SaveToUndoPart2 && !FStrokeUndoWhole) Host.SaveToUndoPart2(R);
        FStrokeUndoWhole = false;
    }
    if (ApplyScissoring && FIsStroking) {
        if (Host.CopyDryMaskPingToPong)
            Host.CopyDryMaskPingToPong(R);
        else if (TGLMatLibPingPong* dp = ActiveDryPaint(Paper))
            dp->CopyPingToPong("DryMaskMap", R);
    }
    if (BrushSkeletonOptions.NormalizeAnglesOnStrokeUp)
        for (int i = 0; i < Tufts->Count(); ++i)
            if ((*Tufts)[i].Enabled()) (*Tufts)[i].Skeleton->Spine->NormalizeAngles();
    // The host's callback replaces the paper's own clearing; the two never both run.
    if (Eraser.IsErasing()) {
        if (Host.ClearAfterErasing) {
            Host.ClearAfterErasing();
        } else if (Paper) {
            Paper->ClearAfterErasing();
        }
    }
    // Cleared this late because the undo and copy steps above still test it.
    FIsStroking = false;
    if (Console) Console->DebugMsg("OnStrokeUp FIsStroking := false", 3);
}

// True until the brush has gone a third of its size from the starting point: for a size of 0.3,
// while the distance is below 0.1. Going past that clears the flag, so the answer stays false for
// the rest of the stroke even if the brush comes back.
bool TBrushHead::WithinInitialDab() {
    const float d = AbsoluteSize() / 3;
    const bool r = FWithinInitialDab && FAbsStrokeDistance < d;
    if (FAbsStrokeDistance > d) FWithinInitialDab = false;
    return r;
}

// The dab is drawn while the brush stands still, where MotionAlpha is exactly 1, or while the
// stroke distance is below 0.01. A brush moving at half the threshold has m = 0.5 and so depends
// on the distance alone.
bool TBrushHead::ShouldRenderMainMesh() {
    const float m = MotionAlpha();
    const bool r = FDabEnabled && (m == 1 || StrokeDistance.Value() < 0.01f);
    if (Host.ShowRenderDab)
        Host.ShowRenderDab(Fmt(_("Dab = %d w = %.2f d = %.2f m = %.1f"), r ? 1 : 0,
                               double(WetnessOrStrengthAsSimInput()), double(StrokeDistance.Value()),
                               double(m)));
    return r;
}

TStripeRendering TBrushHead::ShouldUseStripe(const TDim2D& MapDim, float W, float H, int RectSizeThres,
                                             int RectSizeThresForMainMesh, float StripeNultiplier) {
    const int s = TightFootprintRect(MapDim, W, H).Size();
    TightFootprintSize = s;
    TStripeRendering r;
    // The two thresholds may overlap. With RectSizeThres 20 and RectSizeThresForMainMesh 10, a
    // size of 5 gives the stripe alone, 15 gives both and 30 the main mesh alone, provided
    // pressure and multiplier are above 0.
    r.ShouldRenderStripe = s < RectSizeThres && StripeNultiplier > 0 && FPressure > 0;
    r.ShouldRenderMainMesh = s > RectSizeThresForMainMesh;
    return r;
}

TTexelRect TBrushHead::TightFootprintRect(const TDim2D& MapDim, float W, float H) const {
    return MainTuft().Surface->TuftFootprintBoundingRect().AsTexelRect(MapDim, W, H);
}

// Folds the angle between the tuft and the smoothed motion into 1 for along the motion, either
// way, and 0 for across it. A difference of 0 runs 0, 2, 1 and gives 1; a quarter turn runs 1, 1,
// 0 and gives 0; a half turn runs 2, 0, -1 and gives 1. This holds for differences up to a full
// turn; beyond that the result exceeds 1.
float TBrushHead::GetSideStrokeDegree() const {
    float a = 0;
    if (FEffectorType == etDeformableTuft) {
        a = MainTuft().TipAngle;
    } else {
        // A copy, so that working out its orientation leaves the spine's own node unchanged.
        TSpineNode n = MainTuft().Skeleton->Spine->FixNode();
        a = n.UpdateOrientation();
    }
    const float m = MotionVector.SmoothedAngle(1);
    const double h = double(std::numbers::pi_v<float> / 2);
    // Each step is computed in double and rounded to float before the next; merging them into one
    // expression could change the last digits.
    float v = static_cast<float>(std::fabs(double(a) - double(m)));
    v = static_cast<float>(double(v) / h);
    v = static_cast<float>(double(v) - 2.0);
    v = static_cast<float>(std::fabs(double(v)));
    v = static_cast<float>(double(v) - 1.0);
    return static_cast<float>(std::fabs(double(v)));
}

// ---------------------------------------------------------------------------------------------------
// Pressure and height

float TBrushHead::NormalizedPressureFromPressureHover(float pressure, float hover, float HoverContribution) {
    // Blends the pen's pressure with one made from its hover: pressure 0.5, hover 0.2 and a
    // contribution of 0.5 give 0.5 + (0.6 - 0.5) x 0.5 = 0.55. A hover of 0.8 or more counts as no
    // pressure.
    return pressure + (std::max(0.8f - hover, 0.0f) - pressure) * HoverContribution;
}

float TBrushHead::GetHeightFromPressure(float pressure, float hover, float HoverContribution) const {
    const float a = HoverContribution > 0
                        ? NormalizedPressureFromPressureHover(pressure, hover, HoverContribution)
                        : 0.0f;
    return GroundLevel.GetCollision() + MinBrushPaperSeparation() - StylusHeightRange() * a;
}

// Moves the height by the change of pressure since the last call, so it depends on being given the
// samples in order. With a range of 2, going from 0.25 to 0.5 lowers the brush by 0.5.
float TBrushHead::GetHeightFromPressureDelta(float aPressure, float aCurrentBrushHeight) {
    float r = aCurrentBrushHeight;
    if (aPressure != FLastPressure)
        r = aCurrentBrushHeight - (aPressure - FLastPressure) * StylusHeightRange();
    FLastPressure = aPressure;
    return r;
}

// Besides returning the height it stores it. GetPressureFromHeight and GetHeightForPressure work
// from the stored down and up heights, so this and GetUpHeight must be called again after the size
// or the press range changes.
float TBrushHead::GetDownHeight() {
    FDownHeight = -0.5f * AbsoluteLength() * PressRange.GetPressRange(0.5f, 0);
    return FDownHeight;
}

float TBrushHead::GetUpHeight(float GLBrushPosY, bool DoUpdateMesh) {
    if (MainTuft().Surface->DirectEllipseMode || FEffectorType != etDeformableTuft) {
        FUpHeight = GroundLevel.GetCollision() + MinBrushPaperSeparation();
    } else {
        if (DoUpdateMesh) UpdateStructure();
        // Finds the height at which the lowest point of the skin clears the collision level by the
        // minimum separation. With the brush at 1, its lowest point at -0.1, a separation of 0.02
        // and the level at 0, the result is 1.12, which lifts that point to 0.02.
        FUpHeight = GroundLevel.GetCollision() + GLBrushPosY - (LowestHeight() - MinBrushPaperSeparation());
    }
    return FUpHeight;
}

// Linear between the stored heights: 0 at the up height, 0.75 at the down height, and more below
// it up to a cap of 1. With 1 and 0 as up and down, a height of 0.5 gives 0.375. Results under
// 0.001 count as no pressure.
float TBrushHead::GetPressureFromHeight(float height, bool) const {
    const float range = FUpHeight - FDownHeight;
    // Written as a negated comparison so that a range that is not a number is turned away along
    // with an empty or reversed one.
    if (!(range > 0) || std::isnan(height)) return 0;
    const float p = 0.75f * (1 - (height - FDownHeight) / range);
    if (!(p >= 0.001f)) return 0;
    return std::min(p, 1.0f);
}

// The inverse of GetPressureFromHeight without its cap and cut-off: 0.75 gives the down height and
// 0 the up height.
float TBrushHead::GetHeightForPressure(float pressure) const {
    return FDownHeight + (1 - pressure / 0.75f) * (FUpHeight - FDownHeight);
}

uint32_t TBrushHead::GetIdleCheckTime() const {
    const float w = BrushLoading->MasterWetness().GetSimWetness();
    // Grows with size and water: a dimension scale of 1 and a wetness of 0.5 give 1000 + 1500 =
    // 2500.
    if (w > 0) return uint32_t(1000 + RoundHalfEven(double(MaxDimScale()) * double(w) * 3000.0));
    return 1000;
}

void TBrushHead::UpdateIdleModuation(float Wetness, float BrushSizeScale) {
    // Never below 1, even for a dry brush: a wetness of 0.5 at scale 0.3 gives 30, and a wetness
    // of 0 gives 1.
    FIdleModuation = std::max(RoundHalfEven(double(Wetness) * double(BrushSizeScale) * 200.0), 1);
}

// ---------------------------------------------------------------------------------------------------
// Size and scale

float TBrushHead::SizeToScale(int aSize) {
    static constexpr float kTable[] = {0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.0f};
    if (aSize <= 0) return 0.1f;
    if (aSize <= 9) return kTable[aSize];
    return float(2 * aSize - 12);
}

void TBrushHead::ApplyScales() {
    // The product is stored first, because the base size setters reuse it without calling
    // ApplyScales. The friction weights are renewed for all tufts even when the width turns out
    // unchanged and SetWidth returns early.
    FFinalScale = FUserScale * FScaleFactor * FBrushPenScaleFactor;
    SetWidth(FBaseWidth * FFinalScale);
    SetLength(FBaseLength * FFinalScale);
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].EnergyEvaluator->MainEnergyWeights.UpdateFrictWTMod(FFinalScale);
}

void TBrushHead::SetSize(int Value) {
    FSize = Value;
    FUserScale = SizeToScale(Value);
    ApplyScales();
}

void TBrushHead::SetPaperRelativeScaleFactor(float x) {
    BrushAssert(x != 0, kModule, "paper-relative scale factor <> 0");
    FScaleFactor = x;
    ApplyScales();
}

void TBrushHead::SetBrushPenScaleFactor(float x) {
    BrushAssert(x != 0, kModule, "brush-pen scale factor <> 0");
    FBrushPenScaleFactor = x;
    ApplyScales();
}

void TBrushHead::SetBaseWidth(float x) {
    FBaseWidth = x;
    SetWidth(x * FFinalScale);
}

void TBrushHead::SetBaseLength(float x) {
    FBaseLength = x;
    SetLength(x * FFinalScale);
}

void TBrushHead::SetWidth(float x) {
    if (x == FWidth) return;
    FWidth = x;
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].SetRadius(i == 0 ? x / 2 : x / 2 * 0.33f);
    if (!FParamSettingInProgress && OnBrushDimChange) OnBrushDimChange(this);
}

void TBrushHead::EndUpdate() {
    FParamSettingInProgress = false;
    if (OnBrushDimChange) OnBrushDimChange(this);
}

float TBrushHead::GetNormalizedSize(bool AcrossAllBrushes) const {
    // Compares with the largest size of this brush, or with a fixed base width of 0.2 when brushes
    // are to be compared with each other. A base of 0.1, a maximum scale of 10 and a width of 0.5
    // at relative scale 1 give 0.5 and 0.25.
    const float denom = AcrossAllBrushes ? 0.2f * MaxScale() : FBaseWidth * MaxScale();
    return FWidth * RelativeScale() / denom;
}

void TBrushHead::SetPlasticity(float value) {
    FIsPlastic = value > 0;
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].Skeleton->SetPlasticity(value);
}

void TBrushHead::SetMinAparture(int v) {
    FMinAparture = v;
    BoundingRect.FMinAparture = v;
}

void TBrushHead::SetMeshInUse(TMeshInUse Value) {
    if (Value == FMeshInUse) return;
    FMeshInUse = Value;
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].Surface->SetMeshInUse(Value);
}

void TBrushHead::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    if (OnEnabledChange) OnEnabledChange(Value);
}

void TBrushHead::AdjustMasterWetness(float delta) {
    TMasterWetness& m = BrushLoading->MasterWetness();
    m.SetWetness(m.FValue + delta);
}

// ---------------------------------------------------------------------------------------------------
// Tool modes

bool TBrushHead::IsInNormalPaintingMode() const {
    return !FBlenderMode && !GetEraserOrPigmentAdjusterMode() && !FPusherMode;
}

bool TBrushHead::InModesThatNeedSettledPaintRefresh() const {
    return GetEraserOrPigmentAdjusterMode() || FPusherMode || FBlenderMode;
}

// Lightening and darkening work through the eraser's rub control, so they take the eraser over and
// end the pusher. Turning the mode off releases the eraser, except when it is set to ecErase,
// which is left running. OnEnable is true just when coming from paOff, not when going from one
// adjuster to the other.
void TBrushHead::SetPigmentAdjusterMode(TPigmentAdjusterMode Value) {
    if (Value == FPigmentAdjusterMode) return;
    const bool OnEnable = FPigmentAdjusterMode == paOff && Value != paOff;
    FPigmentAdjusterMode = Value;
    if (Value == paLighten || Value == paDarken) {
        Eraser.SetControl(ecRub);
        FPusherMode = false;
    } else if (Eraser.FControl != ecErase) {
        Eraser.SetControl(ecOff);
    }
    if (OnPigmentAdjusterModeChange) OnPigmentAdjusterModeChange(Value, OnEnable);
}

void TBrushHead::CyclePigmentAmountAdjuster() {
    switch (FPigmentAdjusterMode) {
    case paOff:
        SetPigmentAdjusterMode(paLighten);
        break;
    case paLighten:
        SetPigmentAdjusterMode(paDarken);
        break;
    case paDarken:
        SetPigmentAdjusterMode(paOff);
        break;
    }
}

void TBrushHead::TogglePigmentAmountAdjusterDec() {
    // Asking for the mode already in use turns it off; from darkening it goes straight to
    // lightening.
    SetPigmentAdjusterMode(FPigmentAdjusterMode != paLighten ? paLighten : paOff);
}

void TBrushHead::TogglePigmentAmountAdjusterInc() {
    SetPigmentAdjusterMode(FPigmentAdjusterMode != paDarken ? paDarken : paOff);
}

// The flag can be set first because switching the adjuster to paOff does not touch it. The
// listener is told even when the value is unchanged.
void TBrushHead::SetPusherMode(bool Value) {
    FPusherMode = Value;
    if (Value) {
        Eraser.SetControl(ecOff);
        SetPigmentAdjusterMode(paOff);
    }
    if (FOnToolModeChange) FOnToolModeChange(this);
}

void TBrushHead::CyclePusher() {
    FPusherMode = !FPusherMode;
    if (FPusherMode) {
        Eraser.SetControl(ecOff);
        SetPigmentAdjusterMode(paOff);
    }
}

void TBrushHead::SetBlenderMode(bool Value) {
    if (Value == FBlenderMode) return;
    FBlenderMode = Value;
    if (OnBlenderModeChange) OnBlenderModeChange(Value);
}

void TBrushHead::ResetModeToNormal() {
    SetPigmentAdjusterMode(paOff);
    SetBlenderMode(false);
    FPusherMode = false;
}

// Settles modes that are set at the same time: erasing ends both the adjuster and the pusher, and
// otherwise an active adjuster ends the pusher.
void TBrushHead::UpdateToolMode() {
    if (Eraser.IsErasing()) {
        SetPigmentAdjusterMode(paOff);
        FPusherMode = false;
    } else if (FPigmentAdjusterMode != paOff) {
        FPusherMode = false;
    }
    if (FOnToolModeChange) FOnToolModeChange(this);
}

void TBrushHead::SetEffectorType(TEffectorType Value) {
    FEffectorType = Value;
    // A simple-bend tuft does not count as rigid for its skeleton, although PhysicsUpdate keeps it
    // away from the solver too.
    const bool rigid = Value != etDeformableTuft && Value != etSimpleBendTuft;
    for (int i = 0; i < Tufts->Count(); ++i)
        (*Tufts)[i].Skeleton->SetIsRigid(rigid);
    if (OnEffectorTypeChange) OnEffectorTypeChange(Value);
}

void TBrushHead::SetDepositionMode(TDepositionMode Value) {
    FDepositionMode = Value;
    if (OnDepositModeChange) OnDepositModeChange(this);
}

// Entering remembers the current deposition mode and leaving brings it back. A disabled brush
// ignores the call, and with it SetIsInSprayerMode.
void TBrushHead::ToggleSprayer() {
    if (!FEnabled) return;
    if (FDepositionMode == dmSprayer) {
        FDepositionMode = SaveDepositionModeForSprayer;
    } else {
        SaveDepositionModeForSprayer = FDepositionMode;
        FDepositionMode = dmSprayer;
    }
    // Entering straightens the brush without asking the host to adjust its height.
    if (FDepositionMode == dmSprayer) Straighten(false);
    if (OnDepositModeChange) OnDepositModeChange(this);
    TipStripeManager.UpdateStripeEnabled();
}

void TBrushHead::SetIsInSprayerMode(bool Value) {
    if (Value != IsInSprayerMode()) ToggleSprayer();
}

bool TBrushHead::HasManualSpread() const {
    return MainTuft().Skeleton->Flatness() > 0;
}

// ---------------------------------------------------------------------------------------------------
// Derived values

float TBrushHead::AbsoluteSize() const {
    return std::max(2 * AbsoluteRadius(), AbsoluteLength());
}

float TBrushHead::RelativeScale() const {
    return Paper ? Paper->RelativeScale() : 1.0f;
}

float TBrushHead::MaxDimScale() const {
    return std::max(DimRadiusScale(), DimLengthScale());
}

float TBrushHead::MotionAlpha() const {
    // A brush at rest gives 1, falling to 0 at the threshold: with 0.025, a horizontal move of
    // 0.01 in the frame gives 0.6.
    return 1 - std::clamp(HorizontalLength(MotionVector.FVector) / FMotionThreshold, 0.0f, 1.0f);
}

bool TBrushHead::IsTuft() const {
    return FEffectorType == etDeformableTuft || FEffectorType == etFixedTuft ||
           FEffectorType == etSimpleBendTuft;
}

float TBrushHead::MasterWetnessOrStrength() {
    const float w = Eraser.IsErasing() ? Eraser.Strength : BrushLoading->MasterWetness().FValue;
    return Expression.SpeedModulated(MotionVector.SmoothedHorizontalLength(1), w);
}

// Differs from MasterWetnessOrStrength in taking the water through GetSimWetness; an eraser's
// strength enters both alike.
float TBrushHead::WetnessOrStrengthAsSimInput() {
    const float w = Eraser.IsErasing() ? Eraser.Strength : BrushLoading->MasterWetness().GetSimWetness();
    return Expression.SpeedModulated(MotionVector.SmoothedHorizontalLength(1), w);
}

float TBrushHead::LowestHeight() const {
    if (FEffectorType == etDeformableTuft) {
        float h = 1000;
        for (int i = 0; i < Tufts->Count(); ++i) {
            const TTuft& t = (*Tufts)[i];
            if (t.Enabled()) h = std::min(h, t.Surface->LowestHeight());
        }
        return h;
    }
    return FBaseOrigin.y + AbsoluteLength() * BaseFrame().e1.y;
}

float TBrushHead::Aparture() {
    // Copied again on each call, so the minimum held by the head is the one that counts; the
    // result is never below 0.5.
    BoundingRect.FMinAparture = FMinAparture;
    return std::max(BoundingRect.Aparture(), 0.5f);
}

float TBrushHead::BearingAngle() const {
    const T3DFrame& f = BaseFrame();
    // In degrees: e2 = (0, 0, 1) gives 0 and e2 = (-1, 0, 0) gives 90.
    return std::atan2(-f.e2.x, f.e2.z) * 180.0f / std::numbers::pi_v<float>;
}

// Turns the rest frame, whose middle axis points straight down, by the three angles in degrees.
// The rotations are computed in double and stored as float.
T3DFrame BrushFrameFromAngles(float PitchDeg, float RollDeg, float TurnDeg) {
    const double k = std::numbers::pi / 180.0;
    const double p = PitchDeg * k, r = RollDeg * k, t = TurnDeg * k;
    auto rotY = [&](TVector3f v) {
        return TVector3f(float(std::cos(t) * v.x + std::sin(t) * v.z), v.y,
                         float(-std::sin(t) * v.x + std::cos(t) * v.z));
    };
    auto rotX = [&](TVector3f v) {
        return TVector3f(v.x, float(std::cos(p) * v.y - std::sin(p) * v.z),
                         float(std::sin(p) * v.y + std::cos(p) * v.z));
    };
    auto rotZ = [&](TVector3f v) {
        return TVector3f(float(std::cos(r) * v.x - std::sin(r) * v.y),
                         float(std::sin(r) * v.x + std::cos(r) * v.y), v.z);
    };
    // The innermost call acts first, so turn about y comes before pitch about x and roll about z;
    // another order gives another frame. A pitch of 90 alone takes the downward axis (0, -1, 0) to
    // (0, 0, -1).
    auto all = [&](TVector3f v) { return rotZ(rotX(rotY(v))); };
    return T3DFrame{all({1, 0, 0}), all({0, -1, 0}), all({0, 0, 1})};
}

} // namespace lw
