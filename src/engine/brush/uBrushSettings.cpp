/*
 * Connects the settings model to the brush head, so that a changed setting reaches the tufts,
 * solver, wetness and stripe code. The constructor registers one handler after another, and
 * ApplyAll then pushes the starting values in that same order. Some handlers derive other settings
 * and write them back to the model, which sets off further handlers: the easy dry-brush slider
 * sets the detailed one, which in turn sets the stripe multiplier. Handlers that alter the brush's
 * shape or energy often end in Refresh, which reruns the physics once the main window is ready.
 * The handlers hold references to the model, the head and this binding, so both model and head
 * must outlive it.
 */
#include "uBrushSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "uBrushFootprint.h"
#include "uBrushHead.h"
#include "uBrushParams.h"
#include "uBrushSkeleton.h"
#include "uBrushPaper.h"

namespace lw {

using S = TSettingsCtl;
using B = TBrushCtl;

// Scratchiness picks a point between two bounds that rise as the brush dries. At wetness 0.1 or
// more they are 0.2 and 0.55, so scratchiness 0.5 gives 0.375; at wetness 0 both are 1 and
// scratchiness no longer matters. Each bound is continuous at its threshold, for example 1 - 0.8 =
// 0.2 at 0.07.
float FeibaiFromScratchiness(float Scratchiness, float MasterWetness) {
    const float w = MasterWetness;
    const float a = w > 0.07f ? 0.2f : 1.0f - 0.8f * w / 0.07f;
    const float b = w > 0.1f ? 0.55f : 1.0f - 0.45f * w / 0.1f;
    return a + (b - a) * Scratchiness;
}

// Levels 0 and 1 use a fixed multiplier. Above them it falls from 0.8 at dry-brush value 0.2 to
// 0.5 at 0.66, with the clamp holding both ends; 0.43 lies halfway and gives 0.65.
float StripeMultiplier(int MasterWetnessEasyLevel, float Feibai) {
    if (MasterWetnessEasyLevel <= 1) return 0.45f;
    const float t = std::clamp((Feibai - 0.2f) / 0.46f, 0.0f, 1.0f);
    return 0.8f - 0.3f * t;
}

// Registers handlers without running them; the head is not changed until ApplyAll or a later
// change in the model. A handler may derive a setting that is bound further down, so all of them
// must exist first.
TBrushSettingsBinding::TBrushSettingsBinding(TSettingsModel& model, TBrushHead& head, TBrushSettingsHost host)
    : FModel(model), FHead(head), FHost(std::move(host)) {
    TSettingsModel& m = FModel;
    TBrushHead& h = FHead;
    // These readers are copied into the handlers. They and the captured h refer to the model and
    // head themselves, not to locals of this constructor, so they stay valid after it returns.
    auto F = [&m](TSettingId i) { return m.Float(i); };
    auto I = [&m](TSettingId i) { return m.Int(i); };
    auto On = [&m](TSettingId i) { return m.Bool(i); };

    // ---- settings window: brush simulation
    Bind(S::CheckBox_RootTurn_Lock, [&h, On](TSettingId i) { h.SetAutoRootTurnLock(On(i)); });
    Bind(S::CheckBox_DabEnabled, [&h, On](TSettingId i) { h.SetDabEnabled(On(i)); });
    // An unset SettingsInitialized hook counts as initialised. Before initialisation the division
    // count is not even stored on the tufts.
    Bind(S::FrameSlider_BrushMesh_Divisions, [this, &h, I](TSettingId i) {
        // Only once the window is initialised.
        if (h.Host.SettingsInitialized && !h.Host.SettingsInitialized()) return;
        ForEachTuft([&](TTuft& t) { t.Surface->SetDivision(I(i)); });
        h.UpdateStructure();
    });
    // Unlike the divisions, the sector count is stored on every tuft at once, and just the
    // structure update waits for the window.
    Bind(S::FrameSlider_BrushMesh_Sectors, [this, &h, I](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Surface->SetSlices(I(i)); });
        if (!h.Host.SettingsInitialized || h.Host.SettingsInitialized()) h.UpdateStructure();
    });
    Bind(S::FrameSlider_Motion_Vector_Lerp,
         [&h, F](TSettingId i) { h.MotionVector.SetSmoothingFactor(0, F(i)); });
    // TStart::Always makes ApplyAll run the handler even if the setting's definition has no
    // storage.
    Bind(
        S::FrameSlider_Motion_Vector_Lerp_Feibai_Speed,
        [&h, F](TSettingId i) { h.MotionVector.SetSmoothingFactor(1, F(i)); }, TStart::Always);
    Bind(S::FrameSlider_Motion_Thres, [&h, F](TSettingId i) { h.SetMotionThreshold(F(i) * 0.1f); });
    // Reads the minimum width by its own id and ignores the id passed in, so it can also serve as
    // the handler of another setting.
    auto stripeMin = [this, &h, &m](TSettingId) {
        if (h.Tufts->Count() > 0)
            h.MainTuft().Surface->SetStripeMin(m.Float(S::FrameSlider_Stripe_Min_Width) * StripeWidthScale());
    };
    Bind(S::FrameSlider_Stripe_Min_Width, stripeMin);
    // A change here applies the minimum width again. At start the line above has done that
    // already, hence TStart::Never.
    Bind(S::FrameSlider_Stripe_Pos_Lerp, stripeMin, TStart::Never);
    Bind(S::FrameSlider_Stripe_Max_Width, [this, &h, F](TSettingId i) {
        if (h.Tufts->Count() > 0) h.MainTuft().Surface->SetStripeMax(F(i) * StripeWidthScale());
    });
    Bind(S::FrameSlider_Stripe_AA_Width, [this, &h, F](TSettingId i) {
        if (h.Tufts->Count() > 0) h.MainTuft().Surface->SetStripeAA(F(i) * StripeWidthScale());
    });
    Bind(S::FrameSlider_Stripe_ShiftScale, [&h, F](TSettingId i) { h.StripeShiftScale = F(i); });
    Bind(S::CheckBox_LinkStripe_Enabled,
         [&h, On](TSettingId i) { h.TipStripeManager.FMasterStripeEnabled = On(i); });
    Bind(S::CheckBox_ContHessianUpdate, [&h, On](TSettingId i) { h.SQPSolver->SetContUpdate(On(i)); });
    Bind(S::CheckBox_NormalizeAngles,
         [&h, On](TSettingId i) { h.BrushSkeletonOptions.NormalizeAnglesOnStrokeUp = On(i); });
    Bind(S::FrameSlider_Jump_Threshold, [&m, &h, F](TSettingId i) {
        // The slider reads "Off" at its maximum: any value that rounds to it switches detection off.
        const float off = std::nearbyint(static_cast<float>(m.Max(i)));
        h.BrushSkeletonOptions.JumpThreshold = F(i);
        h.BrushSkeletonOptions.DetectJumps = std::nearbyint(F(i)) != off;
    });
    Bind(S::CheckBox_Brush_Avoid_Spread_Fluctuate,
         [&h, On](TSettingId i) { h.BrushSkeletonOptions.AvoidSpreadFluctuate = On(i); });
    Bind(S::SpinEdit_SQPTol, [&h, F](TSettingId i) { h.SQPSolver->SetSQPTol(F(i)); });
    Bind(S::SpinEdit_SQP_FD_Tol, [&h, F](TSettingId i) { h.SQPSolver->SetFD_TOL(F(i)); });
    Bind(S::SpinEdit_SQP_Mach_EPS, [&h, F](TSettingId i) { h.SQPSolver->SetMACH_EPS(F(i)); });
    Bind(S::FrameSlider_SQP_IterationLimit, [&h, I](TSettingId i) { h.SQPSolver->MAX_ITT_SQP = I(i); });
    // The footprint divides its curved depth by this; the slider stops above 0 (and a zero would count as 1
    // there).
    auto depth = [&m, &h](TSettingId) {
        h.FootprintOptions.FootprintDepthMaxDelta = m.Float(S::FrameSlider_Depth_Max_Delta);
    };
    Bind(S::FrameSlider_Depth_Max_Delta, depth);
    Bind(S::FrameSlider_Dab_FeiBai_Thres, depth, TStart::Never);
    Bind(S::CheckBox_Dotted_Line, [&h, On](TSettingId i) { h.DottedLine.FEnabled = On(i); });
    // The slider counts in tenths of a scene unit: 5 gives a dash length of 0.5.
    Bind(S::FrameSlider_Dotted_Line, [&h, F](TSettingId i) { h.DottedLine.SetDashLength(F(i) * 0.1f); });
    Bind(S::CheckBox_Fix_Cross_Chain,
         [&h, On](TSettingId i) { h.FootprintOptions.FootprintFixCrossChain = On(i); });

    // ---- settings window: brush loading and very easy wetness
    Bind(S::FrBarSpinEdit_DabLoadStrength, [&h, F](TSettingId i) { h.BrushLoading->DabLoadStrength = F(i); });
    // Not applied at start; the head keeps its own very easy wetness until the setting changes.
    Bind(
        S::FrameSlider_VeryEasyWetness, [&h, F](TSettingId i) { h.VeryEasyWetness.SetVeryEasyWetness(F(i)); },
        TStart::Never);
    Bind(S::FrameSlider_ConsumeRateWet,
         [&h, F](TSettingId i) { h.VeryEasyWetness.SetConsumptionRate(F(i)); });
    Bind(S::FrameSlider_ConsumeRateDry,
         [&h, F](TSettingId i) { h.VeryEasyWetness.SetDeltaDistanceFactorForDry(F(i)); });

    // ---- brush panel: structure and deformation (every tuft)
    Bind(B::FrameSlider_Manual_Spread, [this, &h, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->SetFlatness(F(i)); });
        Refresh();
        if (h.Tufts->Count() > 0)
            h.BrushLoading->UpdateFineSplitTCMultipler(0, h.MainTuft().Skeleton->Flatness());
    });
    // The size goes first because the later steps read it back from the head. The stripe width is
    // derived before Refresh, and the host is told once the physics has been rerun.
    Bind(B::FrameSlider_Brush_Size, [this, &h, I](TSettingId i) {
        h.SetSize(I(i));
        // The spread value itself has not changed, so the model would raise nothing; its handler
        // is run directly to apply it at the new size.
        RunHandlers(B::FrameSlider_Manual_Spread);
        UpdateStripeSize(h.RelativeSize());
        Refresh();
        if (FHost.BrushParamChange) FHost.BrushParamChange();
        h.UpdateIdleModuation(h.BrushLoading->MasterWetness().FValue, h.GetScale());
    });
    Bind(B::Button_Brush_Rewet, [&h, On](TSettingId i) { h.SetRewetting(On(i)); });
    Bind(B::CheckBox_Splitting_Auto, [&h, On](TSettingId i) { h.SetAutoSplit(On(i)); });
    Bind(B::JvSpinEdit_Tuft_Count, [&h, I](TSettingId i) { h.SetActiveTuftCount(I(i)); });
    // Starts at tuft 1, so the main tuft keeps its segment count.
    Bind(B::JvSpinEdit_ActriveNodeCount, [this, &h, I](TSettingId i) {
        for (int k = 1; k < h.Tufts->Count(); ++k)
            (*h.Tufts)[k].Skeleton->SetActSegCount(I(i));
        Refresh();
    });
    Bind(B::CheckBox_ConstrainTip, [&h, On](TSettingId i) { h.SetUseTipConstraint(On(i)); });
    // The slider is in degrees and the paper takes radians: 90 becomes about 1.571. With no paper
    // bound the value is not passed on.
    Bind(B::FrameSlider_TipConstraint_AngleUpperLimit, [&h, F](TSettingId i) {
        if (h.Paper) h.Paper->PoreParameters().EffIncidAngleUpLimit = F(i) * std::numbers::pi_v<float> / 180.0f;
    });
    Bind(B::FrameSlider_TipConstraint_KineticLead, [&h, F](TSettingId i) {
        if (h.Paper) h.Paper->PoreParameters().KineticMargin = F(i);
    });
    // The slider is a percentage: 50 gives a factor of 0.5.
    Bind(B::FrameSlider_Adhesion, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.EnergyEvaluator->AdhesionFactor = F(i) / 100.0f; });
    });
    Bind(B::FrameSlider_Bend_Weakening, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->BendWeakening = F(i); });
    });
    Bind(B::FrameSlider_Buckle_Factor, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->SetBendSpreadFactor(F(i) * 3.0f); });
    });
    Bind(B::FrameSlider_Root_Stiff, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->SetRootStiffnessBoost(F(i)); });
        Refresh();
    });
    Bind(B::FrameSlider_Squeeze, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->SetSqueezeFactor(F(i)); });
    });
    Bind(B::FrameSlider_WeakerTowardsTip, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->SetWeakerTowardsTip(F(i)); });
    });
    Bind(B::FrameSlider_Bend_Swell, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Surface->BendSwell = F(i); });
        Refresh();
    });
    Bind(B::FrameSlider_Rigid_Scaling, [&h, F](TSettingId i) { h.SetRigidScaleFactor(F(i)); });
    Bind(B::FrameSlider_BoneProportion, [this, F](TSettingId i) {
        ForEachTuft([&](TTuft& t) { t.Skeleton->Spine->SetBoneLengthRatio(F(i)); });
        Refresh();
    });
    Bind(B::FrameSlider_BrushLength, [this, &h, F](TSettingId i) {
        h.SetBaseLength(F(i));
        if (FHost.BrushParamChange) FHost.BrushParamChange();
    });
    Bind(B::FrameSlider_BrushWidth, [this, &h, F](TSettingId i) {
        h.SetBaseWidth(F(i));
        Refresh();
        if (FHost.BrushParamChange) FHost.BrushParamChange();
    });
    Bind(
        B::ComboBox_Effector_Type,
        [&h, I](TSettingId i) {
            // A negative index means that nothing is selected; the head then keeps its current
            // effector.
            if (I(i) >= 0) h.SetEffectorType(static_cast<TEffectorType>(I(i)));
        },
        TStart::Always);
    Bind(B::ComboBoxEx_BrushAspect, [this, &m, I](TSettingId i) {
        static constexpr float ratios[] = {0.5f, 0.75f, 1.1f, 1.5f};
        const int k = I(i);
        // An index outside the table falls back to 0.75. The length is the ratio divided by 0.2
        // times the width: ratio 0.75 and width 0.2 give length 0.75.
        const float r = k >= 0 && k < 4 ? ratios[k] : 0.75f;
        // Goes through the length setting rather than the head, so the panel's slider follows and
        // its handler sets the head.
        Derive(B::FrameSlider_BrushLength, r / 0.2f * m.Float(B::FrameSlider_BrushWidth));
    });

    // ---- brush panel: energy weights (every tuft, then the physics refresh)
    auto weight = [this](TSettingId id, std::function<void(TTuft&, float)> set) {
        Bind(id, [this, set](TSettingId i) {
            const float v = FModel.Float(i);
            ForEachTuft([&](TTuft& t) { set(t, v); });
            Refresh();
        });
    };
    weight(B::FrameSlider_BendWT, [](TTuft& t, float v) { t.EnergyEvaluator->MainEnergyWeights.BendWT = v; });
    weight(B::FrameSlider_TurnWT, [](TTuft& t, float v) { t.EnergyEvaluator->MainEnergyWeights.TurnWT = v; });
    weight(B::FrameSlider_LatWT, [](TTuft& t, float v) { t.EnergyEvaluator->MainEnergyWeights.LatWT = v; });
    weight(B::FrameSlider_FrictWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->MainEnergyWeights.SetFrictWTRaw(v); });
    weight(B::FrameSlider_AbsTurnWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->TurningEnergyWeights.AbsTurnWT = v; });
    weight(B::FrameSlider_DeltaTurnWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->TurningEnergyWeights.DeltaTurnWT = v; });
    // Some weights are scaled from slider to solver units: here 0.5 becomes 50, for the stretch
    // weight below it becomes 5, and for the side bend weight 0.05.
    weight(B::FrameSlider_RootDeltaTurnWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->TurningEnergyWeights.RootDeltaTurnWT = v * 100.0f; });
    weight(B::FrameSlider_LatTwistWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->LateralEnergyWeights.TwistWT = v; });
    weight(B::FrameSlider_LatStretchWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->LateralEnergyWeights.StretchWT = v * 10.0f; });
    weight(B::FrameSlider_SideBendWT,
           [](TTuft& t, float v) { t.EnergyEvaluator->LateralEnergyWeights.SideBendWT = v / 10.0f; });

    // ---- brush panel: feibai, wetness modulation, tip stripe, eraser, pressing
    Bind(B::FrameSlider_Feibai, [this, &h, F](TSettingId i) {
        h.Feibai.FeiBaiValue = F(i);
        UpdateStripeParam(h.BrushLoading->MasterWetness().FEasyLevel, F(i));
    });
    Bind(B::FrameSlider_Feibai_Pressure, [&h, F](TSettingId i) { h.Feibai.PressVarDeg = F(i); });
    Bind(B::FrameSlider_Feibai_SideStroke_Streak,
         [&h, F](TSettingId i) { h.Feibai.SideStrokeStreakiness = F(i); });
    Bind(B::FrameSlider_Feibai_Speed, [&h, F](TSettingId i) { h.Feibai.SpeedVarDeg = F(i); });
    // Also moves the dry-brush speed slider to the same value. That slider can still be changed on
    // its own afterwards, until this one changes again.
    Bind(B::FrameSlider_WetnessMod_via_Speed, [this, &h, F](TSettingId i) {
        h.Expression.FSpeedModDegree = F(i);
        Derive(B::FrameSlider_Feibai_Speed, F(i));
    });
    // Wetness enters the result as well, so the same slider position gives a higher dry-brush
    // value on a nearly dry brush.
    Bind(B::FrameImageSlider_Feibai_Easy,
         [this, &h, F](TSettingId i) { UpdateFeibai(F(i), h.BrushLoading->MasterWetness().FValue); });
    Bind(B::FrameImageSlider_Brush_Streak_Easy,
         [this, F](TSettingId i) { Derive(B::FrameSlider_Feibai_SideStroke_Streak, F(i) * 0.75f); });
    // One slider drives three settings. At 0.4 squeeze is 0.12, buckling 0.4 and manual spread 0;
    // at 1 squeeze is 0, buckling 1 and spread 0.7.
    Bind(B::FrameImageSlider_Brush_Spread_Easy, [this, &h, F](TSettingId i) {
        const float x = F(i);
        Derive(B::FrameSlider_Squeeze, x <= 0.5f ? x * 0.3f : 0.0f);
        Derive(B::FrameSlider_Buckle_Factor, x);
        Derive(B::FrameSlider_Manual_Spread, (x - 0.5f) * 2.0f * 0.7f); // clamped to 0..1
        // Comes last because manual spread turns the stripe off, so the decision needs the new
        // spread.
        h.TipStripeManager.UpdateStripeEnabled();
    });
    Bind(B::FrameImageSlider_Brush_Stiffness, [this, &m, F](TSettingId i) {
        // Rounds the slider to three steps: 0 gives 0, 0.5 gives 1 and 1 gives 2.
        const int k = static_cast<int>(std::nearbyint(F(i) * 2.0f)); // 0 flexible, 1 medium, 2 rigid
        if (k != 2)
            Derive(B::ComboBox_Effector_Type, etDeformableTuft);
        else if (m.Index(B::ComboBox_Effector_Type) == etDeformableTuft)
            Derive(B::ComboBox_Effector_Type, etFixedTuft);
        // Flexible sets plasticity to 1 and medium to 0; rigid leaves it alone.
        if (k != 2) Derive(B::FrameSlider_Brush_Plasticity, k == 0 ? 1.0f : 0.0f);
    });
    Bind(B::FrameSlider_Brush_Plasticity, [&h, F](TSettingId i) { h.SetPlasticity(F(i)); });
    Bind(B::ComboBoxEx_DepositionMode, [&h, I](TSettingId i) { h.SetIsInSprayerMode(I(i) == 1); });
    Bind(B::Switch_AutoSettle, [&h, On](TSettingId i) { h.AutoSettleEnabled = On(i); });
    // Both thresholds are 0 in a new head, where any positive slant or dry-brush value would turn
    // the automatic stripe off. They are therefore applied at start whatever their storage.
    Bind(
        B::FrameSlider_HideTip_Thres_Feibai, [&h, F](TSettingId i) { h.TipStripeManager.ThresFeibai = F(i); },
        TStart::Always);
    Bind(
        B::FrameSlider_HideTip_Thres_Angle,
        [&h, F](TSettingId i) { h.TipStripeManager.ThresSlantAngle = F(i); }, TStart::Always);
    Bind(B::FrameSlider_Eraser_Strength, [&h, F](TSettingId i) { h.Eraser.Strength = F(i); });
    Bind(B::FrameSlider_Press_Range, [&h, F](TSettingId i) { h.PressRange.RangeLo = F(i); });
    Bind(B::FrameSlider_Press_Range_High, [&h, F](TSettingId i) { h.PressRange.RangeHi = F(i); });
    Bind(B::FrameSlider_Press_Range_LowPt, [&h, F](TSettingId i) { h.PressRange.LoPt = F(i); });
    // Slider value 1 becomes 0.05, which GetCollision then multiplies by the brush's size. The
    // inking level below uses the same scale.
    Bind(B::FrameSlider_GroundLevel, [&h, F](TSettingId i) { h.GroundLevel.SetCollision(F(i) * 0.05f); });
    Bind(B::FrameSlider_GroundLevelInking, [&h, F](TSettingId i) { h.GroundLevel.SetInking(F(i) * 0.05f); });
}

// The model may outlive this binding, so its handlers must be removed before the references they
// hold go stale.
TBrushSettingsBinding::~TBrushSettingsBinding() {
    Unbind();
}

void TBrushSettingsBinding::Bind(TSettingId id, TApply apply, TStart start) {
    // The model gets a copy of the handler here, before the original is moved into the list below.
    FTokens.push_back(FModel.OnChange(id, apply));
    // ByStorage applies a setting at start if its definition has a store; Never fails both tests
    // and so waits for a change.
    const bool atStart = start == TStart::Always || (start == TStart::ByStorage &&
                                                     TSettingsModel::Def(id).Store != TSettingStore::stNone);
    FAppliers.push_back({id, std::move(apply), atStart});
}

// Runs this binding's own handlers without touching the model or its other subscribers. Handlers
// must not bind or unbind, because that would change the list during the loop.
void TBrushSettingsBinding::RunHandlers(TSettingId id) {
    for (const TApplier& a : FAppliers)
        if (a.Id == id) a.Apply(id);
}

void TBrushSettingsBinding::Derive(TSettingId id, double value) {
    // The model may hold the value already (it outlives the head: a second module over the same
    // settings); no change is raised then, yet the head must follow the model all the same.
    const double before = FModel.Value(id);
    FModel.SetValue(id, value);
    // Compares the value after the model has taken it, so clamping counts too: deriving -0.14
    // where 0 is stored leaves 0, and the handlers run from here. When the value did change, the
    // model has already raised them and a second run is avoided.
    if (FModel.Value(id) == before) RunHandlers(id);
}

// Runs in binding order, so a later handler that derives an earlier setting has the last word on
// it at start.
void TBrushSettingsBinding::ApplyAll() {
    for (const TApplier& a : FAppliers)
        if (a.AtStart) a.Apply(a.Id);
}

// Clearing both lists makes a second call harmless, so the destructor can follow an explicit
// Unbind.
void TBrushSettingsBinding::Unbind() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
    FTokens.clear();
    FAppliers.clear();
}

void TBrushSettingsBinding::Refresh() {
    // An unset hook counts as not ready here, the reverse of SettingsInitialized in the mesh
    // handlers. Without it neither the physics nor the activity callback runs.
    if (!FHost.MainWindowInitialized || !FHost.MainWindowInitialized()) return;
    FHead.PhysicsUpdate(false);
    if (FHost.Activity) FHost.Activity();
}

void TBrushSettingsBinding::ForEachTuft(const std::function<void(TTuft&)>& fn) const {
    for (int k = 0; k < FHead.Tufts->Count(); ++k)
        fn((*FHead.Tufts)[k]);
}

// The host's height hook takes precedence over the paper, even when it returns 0.
float TBrushSettingsBinding::StripeWidthScale() const {
    int h = 0;
    if (FHost.PaintMapHeight)
        h = FHost.PaintMapHeight();
    else if (FHead.Paper)
        h = FHead.Paper->TargetPaintMapHeight();
    // Widths shrink as the map gets taller, which keeps a stripe in proportion to it: 768 rows
    // give 0.1 and 1536 give 0.05. A height below 1 falls back to 0.1 and avoids a division by
    // zero.
    return h < 1 ? 0.1f : 0.1f * 768.0f / static_cast<float>(h);
}

// The width handlers multiply by StripeWidthScale, so they must run again when the map height
// changes although the sliders have not moved.
void TBrushSettingsBinding::UpdateStripeWidths() {
    FModel.RunChangeHandlers(S::FrameSlider_Stripe_AA_Width);
    FModel.RunChangeHandlers(S::FrameSlider_Stripe_Max_Width);
    FModel.RunChangeHandlers(S::FrameSlider_Stripe_Min_Width);
}

void TBrushSettingsBinding::UpdateStripeParam(int MasterWetnessEasyLevel, float Feibai) {
    // No handler is bound to the multiplier here, so an unchanged value has no further effect.
    Derive(S::FrameSlider_Stripe_Mul, StripeMultiplier(MasterWetnessEasyLevel, Feibai));
}

void TBrushSettingsBinding::UpdateStripeSize(float BrushRelativeSize) {
    // A relative size of 0.75 gives a maximum width of 0.9, and 1 gives 1.2. The setting's handler
    // then scales this to the map height.
    Derive(S::FrameSlider_Stripe_Max_Width, BrushRelativeSize * 0.9f / 0.75f);
    // The automatic stripe decision depends on the brush's size, so it is made again after a size
    // change.
    FHead.TipStripeManager.UpdateStripeEnabled();
}

void TBrushSettingsBinding::UpdateFeibai(float Scratchiness, float MasterWetness) {
    Derive(B::FrameSlider_Feibai, FeibaiFromScratchiness(Scratchiness, MasterWetness));
}

std::unique_ptr<TBrushSettingsBinding> BindBrushSettings(TSettingsModel& model, TBrushHead& head,
                                                         TBrushSettingsHost host) {
    auto b = std::make_unique<TBrushSettingsBinding>(model, head, std::move(host));
    // The starting values are pushed once every handler is registered. The caller owns the result
    // and must keep it for as long as the head should follow the settings.
    b->ApplyAll();
    return b;
}

} // namespace lw
