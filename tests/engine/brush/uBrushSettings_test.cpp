// Brush settings: a control written through the settings model reaches the brush head, its tufts,
// solver, loading, very easy wetness and the head's options records; restores run the handlers; the
// simple controls drive the advanced ones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BrushTestHead.h"
#include "uBrushFootprint.h"
#include "uBrushSettings.h"
#include "uBrushSkeleton.h"

namespace lw {
namespace {

using S = TSettingsCtl;
using B = TBrushCtl;

// Drives settings through a model and reads the result off a real brush head. SetUp binds the two,
// after which a test writes a control in the model and looks at the head, its tufts or the model's
// other controls, since some handlers write further controls. The host callbacks read fields of
// the fixture when called, so a test can change the paper height or the window state midway.
// GoogleTest builds a new fixture per test, so no value carries over. The binding is declared
// after the head and the model it joins and is therefore destroyed before them.
struct BrushSettingsTest : ::testing::Test {
    test::HeadFixture f;
    TSettingsModel model;
    std::unique_ptr<TBrushSettingsBinding> binding;
    // Read through the host callback, so assigning it moves nothing by itself: the stripe widths
    // take the new height when UpdateStripeWidths is called.
    int mapHeight = 768;
    bool mainWindowReady = false;
    // Counts calls of the host's Activity callback, the trace that a physics refresh leaves in
    // these tests.
    int refreshes = 0;

    // Binding already pushes the stored defaults into the head, so a test body starts from the
    // settings' values and not from whatever the head fixture set up.
    void SetUp() override {
        TBrushSettingsHost host;
        host.PaintMapHeight = [this] { return mapHeight; };
        host.MainWindowInitialized = [this] { return mainWindowReady; };
        host.Activity = [this] { ++refreshes; };
        binding = BindBrushSettings(model, *f.Head, host);
    }
    TBrushHead& H() { return *f.Head; }
    // The fixture's head has five tufts, so i runs from 0 to 4. The tests read different indices
    // on purpose: a handler that reached the first tuft alone would fail on the others.
    TTuft& Tuft(int i) { return (*f.Head->Tufts)[i]; }
};

TEST_F(BrushSettingsTest, ModelWritesReachTheBrush) {
    // One row writes value to a control and compares what read finds with expect. Flags and counts
    // are cast to float so that a single comparison serves the whole table.
    struct Case {
        const char* what;
        TSettingId id;
        double value;
        std::function<float(BrushSettingsTest&)> read;
        float expect;
    };
    // The rows run in order on one head, so a row sees what earlier rows left behind; keep that in
    // mind when adding or moving one. Expected values carry the handler's scaling or rounding:
    // 14.4 iterations become 14, a load strength of 7.6 becomes 8, and a root turn weight of 3
    // becomes 300. The two mesh rows add up tufts 0 and 4, so 20 sectors on both read as 40.
    const Case cases[] = {
        {"root lock", S::CheckBox_RootTurn_Lock, 1, [](auto& t) { return float(t.H().AutoRootTurnLock()); },
         1},
        {"dab", S::CheckBox_DabEnabled, 0, [](auto& t) { return float(t.H().DabEnabled()); }, 0},
        {"motion thres x 0.1", S::FrameSlider_Motion_Thres, 0.5,
         [](auto& t) { return t.H().MotionThreshold(); }, 0.05f},
        {"link mesh lerp", S::FrameSlider_Motion_Vector_Lerp, 1,
         [](auto& t) { return t.H().MotionVector.FSmoothed[0].Factor; }, 1},
        {"feibai lerp", S::FrameSlider_Motion_Vector_Lerp_Feibai_Speed, 0.25,
         [](auto& t) { return t.H().MotionVector.FSmoothed[1].Factor; }, 0.25f},
        {"shift scale", S::FrameSlider_Stripe_ShiftScale, -1.5,
         [](auto& t) { return t.H().StripeShiftScale; }, -1.5f},
        {"link stripe", S::CheckBox_LinkStripe_Enabled, 0,
         [](auto& t) { return float(t.H().TipStripeManager.FMasterStripeEnabled); }, 0},
        {"iteration limit", S::FrameSlider_SQP_IterationLimit, 14.4,
         [](auto& t) { return float(t.H().SQPSolver->MAX_ITT_SQP); }, 14},
        {"normalize angles", S::CheckBox_NormalizeAngles, 0,
         [](auto& t) { return float(t.H().BrushSkeletonOptions.NormalizeAnglesOnStrokeUp); }, 0},
        {"avoid spread fluctuation", S::CheckBox_Brush_Avoid_Spread_Fluctuate, 0,
         [](auto& t) { return float(t.H().BrushSkeletonOptions.AvoidSpreadFluctuate); }, 0},
        {"depth max delta", S::FrameSlider_Depth_Max_Delta, 1.5,
         [](auto& t) { return t.H().FootprintOptions.FootprintDepthMaxDelta; }, 1.5f},
        // The footprint divides by it: a 0 or a negative value stops at the slider's lowest step.
        {"depth max delta 0", S::FrameSlider_Depth_Max_Delta, 0,
         [](auto& t) { return t.H().FootprintOptions.FootprintDepthMaxDelta; }, 0.01f},
        {"depth max delta below 0", S::FrameSlider_Depth_Max_Delta, -1,
         [](auto& t) { return t.H().FootprintOptions.FootprintDepthMaxDelta; }, 0.01f},
        {"cross chain", S::CheckBox_Fix_Cross_Chain, 1,
         [](auto& t) { return float(t.H().FootprintOptions.FootprintFixCrossChain); }, 1},
        {"dotted line", S::CheckBox_Dotted_Line, 1, [](auto& t) { return float(t.H().DottedLine.FEnabled); },
         1},
        {"dash x 0.1", S::FrameSlider_Dotted_Line, 0.5, [](auto& t) { return t.H().DottedLine.FDashLength; },
         0.05f},
        {"dab load strength", S::FrBarSpinEdit_DabLoadStrength, 7.6,
         [](auto& t) { return t.H().BrushLoading->DabLoadStrength; }, 8},
        {"very easy wetness", S::FrameSlider_VeryEasyWetness, 6,
         [](auto& t) { return t.H().VeryEasyWetness.FVeryEasyWetness; }, 6},
        {"consume rate", S::FrameSlider_ConsumeRateWet, 1,
         [](auto& t) { return t.H().VeryEasyWetness.FConsumeDistanceDenom; }, 25},
        {"dry consume factor", S::FrameSlider_ConsumeRateDry, 1,
         [](auto& t) { return t.H().VeryEasyWetness.FDeltaDistanceFactorForDry; }, 1.25f},
        {"sectors, every tuft", S::FrameSlider_BrushMesh_Sectors, 20,
         [](auto& t) { return float(t.Tuft(0).Surface->Slices() + t.Tuft(4).Surface->Slices()); }, 40},
        {"divisions, every tuft", S::FrameSlider_BrushMesh_Divisions, 5,
         [](auto& t) { return float(t.Tuft(0).Surface->Division() + t.Tuft(4).Surface->Division()); }, 10},
        {"bend weight", B::FrameSlider_BendWT, 0.5,
         [](auto& t) { return t.Tuft(3).EnergyEvaluator->MainEnergyWeights.BendWT; }, 0.5f},
        {"root turn x 100", B::FrameSlider_RootDeltaTurnWT, 3,
         [](auto& t) { return t.Tuft(0).EnergyEvaluator->TurningEnergyWeights.RootDeltaTurnWT; }, 300},
        {"lateral stretch x 10", B::FrameSlider_LatStretchWT, 2,
         [](auto& t) { return t.Tuft(1).EnergyEvaluator->LateralEnergyWeights.StretchWT; }, 20},
        {"side bend / 10", B::FrameSlider_SideBendWT, 5,
         [](auto& t) { return t.Tuft(2).EnergyEvaluator->LateralEnergyWeights.SideBendWT; }, 0.5f},
        {"adhesion / 100", B::FrameSlider_Adhesion, 0.5,
         [](auto& t) { return t.Tuft(4).EnergyEvaluator->AdhesionFactor; }, 0.005f},
        {"buckle x 3", B::FrameSlider_Buckle_Factor, 0.25,
         [](auto& t) { return t.Tuft(0).Skeleton->Spine->BendSpreadFactor(); }, 0.75f},
        {"bone ratio", B::FrameSlider_BoneProportion, 0.5,
         [](auto& t) { return t.Tuft(4).Skeleton->Spine->BoneLengthRatio(); }, 0.5f},
        {"bend swell", B::FrameSlider_Bend_Swell, 0.3, [](auto& t) { return t.Tuft(2).Surface->BendSwell; },
         0.3f},
        {"manual spread", B::FrameSlider_Manual_Spread, 0.4,
         [](auto& t) { return t.Tuft(0).Skeleton->Flatness(); }, 0.4f},
        {"feibai", B::FrameSlider_Feibai, 0.3, [](auto& t) { return t.H().Feibai.FeiBaiValue; }, 0.3f},
        {"feibai pressure", B::FrameSlider_Feibai_Pressure, 0.9,
         [](auto& t) { return t.H().Feibai.PressVarDeg; }, 0.9f},
        {"eraser strength", B::FrameSlider_Eraser_Strength, 0.2,
         [](auto& t) { return t.H().Eraser.Strength; }, 0.2f},
        {"press range lo", B::FrameSlider_Press_Range, 0.25, [](auto& t) { return t.H().PressRange.RangeLo; },
         0.25f},
        {"hide tip angle", B::FrameSlider_HideTip_Thres_Angle, 1.5,
         [](auto& t) { return t.H().TipStripeManager.ThresSlantAngle; }, 1.5f},
        {"tuft count", B::JvSpinEdit_Tuft_Count, 3, [](auto& t) { return float(t.H().ActiveTuftCount()); },
         3},
        {"tip constraint", B::CheckBox_ConstrainTip, 1,
         [](auto& t) { return float(t.H().UseTipConstraint()); }, 1},
        {"sprayer mode", B::ComboBoxEx_DepositionMode, 1,
         [](auto& t) { return float(t.H().IsInSprayerMode()); }, 1},
        {"effector", B::ComboBox_Effector_Type, 2,
         [](auto& t) { return float(t.Tuft(0).Skeleton->IsRigid()); }, 1},
        {"base width", B::FrameSlider_BrushWidth, 0.3, [](auto& t) { return t.H().BaseWidth(); }, 0.3f},
        {"size", B::FrameSlider_Brush_Size, 2, [](auto& t) { return float(t.H().Size()); }, 2},
    };
    for (const Case& c : cases) {
        model.SetValue(c.id, c.value);
        // The tolerance grows with the expected value but not below 1e-6: an expected 300 may be
        // off by 0.0003, an expected 0.005 by 0.000001. The read follows the write directly, so a
        // handler that put its work off would fail here.
        EXPECT_NEAR(c.read(*this), c.expect, 1e-6f * std::max(1.0f, std::fabs(c.expect))) << c.what;
    }
}

TEST_F(BrushSettingsTest, StartUpAppliesStoredValuesOnly) {
    // Stored controls reached the head at bind time with their defaults.
    EXPECT_FLOAT_EQ(H().MotionThreshold(), 0.1f * 0.1f);
    // No test line has written a control yet, so these numbers come from the defaults applied
    // while binding. They sample separate targets: the tuft mesh, the solver, the loading and the
    // energy weights.
    EXPECT_EQ(Tuft(0).Surface->Slices(), 12);
    EXPECT_EQ(H().SQPSolver->MAX_ITT_SQP, 10);
    EXPECT_FLOAT_EQ(H().BrushLoading->DabLoadStrength, 15);
    EXPECT_FLOAT_EQ(Tuft(1).EnergyEvaluator->MainEnergyWeights.BendWT, 0.04f);
    EXPECT_FLOAT_EQ(H().TipStripeManager.ThresFeibai, 0.71f); // re-applied after start
    EXPECT_TRUE(H().BrushSkeletonOptions.DetectJumps);
    EXPECT_FLOAT_EQ(H().BrushSkeletonOptions.JumpThreshold, 30);
    // The composite sliders ran: scratchiness 0.5 at the head's wetness, spread 0.5.
    EXPECT_FLOAT_EQ(model.Float(B::FrameSlider_Feibai),
                    FeibaiFromScratchiness(0.5f, H().BrushLoading->MasterWetness().FValue));
    // A spread of 0.5 gives a squeeze of 0.5 x 0.3 = 0.15, written back into the model by the
    // simple slider's handler.
    EXPECT_FLOAT_EQ(model.Float(B::FrameSlider_Squeeze), 0.15f);
    // Unstored controls with side effects wait for a change: the fixture's five tufts stay active.
    EXPECT_EQ(H().ActiveTuftCount(), 5);
}

TEST_F(BrushSettingsTest, RestoreRunsHandlersAndUnbindStops) {
    // A restore takes text under names of the form control.property, and the handlers must run for
    // it just as for a direct write. The three entries land in different places: an energy weight
    // in the tufts, the spine's root stiffness and the head's size.
    const TRestoreReport r = model.Restore(TSettingOwner::soBrush, TSettingStore::stPreset,
                                           {{"FrameSlider_BendWT.Value", "0.7"},
                                            {"FrameSlider_Root_Stiff.Value", "6"},
                                            {"FrameSlider_Brush_Size.Value", "5"}});
    // An entry that could not be applied would be reported here, which tells a bad name or text
    // apart from a handler that did not run.
    EXPECT_TRUE(r.Errors.empty());
    EXPECT_FLOAT_EQ(Tuft(2).EnergyEvaluator->MainEnergyWeights.BendWT, 0.7f);
    EXPECT_FLOAT_EQ(Tuft(0).Skeleton->Spine->RootStiffnessBoost(), 6);
    EXPECT_EQ(H().Size(), 5);
    // The same path for another owner and store, to show that restoring is not tied to brush
    // presets.
    model.Restore(TSettingOwner::soSettings, TSettingStore::stMain,
                  {{"FrameSlider_BrushMesh_Sectors.Value", "16"}, {"SpinEdit_SQPTol.Value", "0.005"}});
    EXPECT_EQ(Tuft(3).Surface->Slices(), 16);
    binding->Unbind();
    // The model still accepts the write after Unbind, but the tuft must keep the 0.7 from the
    // restore and not take 0.1.
    model.SetFloat(B::FrameSlider_BendWT, 0.1f);
    EXPECT_FLOAT_EQ(Tuft(2).EnergyEvaluator->MainEnergyWeights.BendWT, 0.7f);
}

TEST_F(BrushSettingsTest, StripeWidthsFollowThePaintMapHeight) {
    mapHeight = 1536;
    // Needed because a new paper height raises no change in the model. At height 1536 the sliders
    // are scaled by 0.05, so a maximum of 0.15 becomes 0.0075.
    binding->UpdateStripeWidths();
    model.SetFloat(S::FrameSlider_Stripe_Max_Width, 0.15f);
    EXPECT_FLOAT_EQ(H().MainTuft().Surface->StripeMax(), 0.0075f);
    // Minimum and antialiasing width were not written here, so their defaults 0.04 and 0.07 are
    // scaled by the same 0.05, giving 0.002 and 0.0035.
    EXPECT_FLOAT_EQ(H().MainTuft().Surface->StripeMin(), 0.04f * 0.05f);
    EXPECT_FLOAT_EQ(H().MainTuft().Surface->StripeAA(), 0.07f * 0.05f);
    mapHeight = 0; // no paper yet: the slider values x 0.1
    // With height 0 there is nothing to scale by, so the fixed factor 0.1 applies and the
    // unchanged slider value 0.15 now gives 0.015.
    binding->UpdateStripeWidths();
    EXPECT_FLOAT_EQ(H().MainTuft().Surface->StripeMax(), 0.015f);
    // A brush size change moves the maximum slider to size x 1.2 (clamped to its range).
    model.SetFloat(B::FrameSlider_Brush_Size, 1);
    // 0.9 / 0.75 is the factor 1.2, and 5 is the top of the slider's range. The relative size is
    // asked of the head, so the test does not depend on how the head derives it from size 1.
    EXPECT_FLOAT_EQ(model.Float(S::FrameSlider_Stripe_Max_Width),
                    std::min(5.0f, H().RelativeSize() * 0.9f / 0.75f));
}

TEST_F(BrushSettingsTest, JumpDetectionIsOffWhereTheSliderReadsOff) {
    // The two values straddle the switch-over: 99.4 must still detect jumps and pass its threshold
    // on unrounded, while 99.5, which rounds to 100, must turn detection off.
    model.SetFloat(S::FrameSlider_Jump_Threshold, 99.4f);
    EXPECT_TRUE(H().BrushSkeletonOptions.DetectJumps);
    EXPECT_FLOAT_EQ(H().BrushSkeletonOptions.JumpThreshold, 99.4f);
    model.SetFloat(S::FrameSlider_Jump_Threshold, 99.5f);
    EXPECT_FALSE(H().BrushSkeletonOptions.DetectJumps);
}

TEST_F(BrushSettingsTest, OptionsBelongToTheHeadAndReachItsTufts) {
    // The tufts read their own head's options (the skeleton and the footprint take them from there);
    // a second head keeps its defaults.
    test::HeadFixture other;
    // The four values differ from the defaults, so a record shared between heads would show up in
    // the second head below.
    model.SetValue(S::FrameSlider_Jump_Threshold, 12);
    model.SetValue(S::CheckBox_Brush_Avoid_Spread_Fluctuate, 0);
    model.SetValue(S::FrameSlider_Depth_Max_Delta, 1.5);
    model.SetValue(S::CheckBox_Fix_Cross_Chain, 1);
    // Read through the tuft's own accessors and not through the head, which proves that the tuft
    // looks at the record the settings wrote.
    const TTuft& t = Tuft(3);
    EXPECT_FLOAT_EQ(t.SkeletonOptions().JumpThreshold, 12);
    EXPECT_FALSE(t.SkeletonOptions().AvoidSpreadFluctuate);
    EXPECT_FLOAT_EQ(t.FootprintOptions().FootprintDepthMaxDelta, 1.5f);
    EXPECT_TRUE(t.FootprintOptions().FootprintFixCrossChain);
    const TTuft& o = (*other.Head->Tufts)[3];
    // Compared with a freshly made record, so a changed default does not break the test. The
    // second head was not bound to a model, so nothing but its own initial values can be there.
    EXPECT_FLOAT_EQ(o.SkeletonOptions().JumpThreshold, TBrushSkeletonOptions{}.JumpThreshold);
    EXPECT_TRUE(o.SkeletonOptions().AvoidSpreadFluctuate);
    EXPECT_FLOAT_EQ(o.FootprintOptions().FootprintDepthMaxDelta, 1);
    EXPECT_FALSE(o.FootprintOptions().FootprintFixCrossChain);
}

TEST_F(BrushSettingsTest, SimpleControlsDriveTheAdvancedOnes) {
    struct Spread {
        float x, squeeze, buckle, manual;
    };
    // Squeeze is not monotonic: it is 0.15 at the middle and 0 at both ends, while manual spread
    // is 0 at the middle and 0.7 at full spread. The order matters too: going from 1 to 0 proves
    // that the manual spread is cleared again and does not stay at 0.7.
    for (const Spread s : {Spread{0.5f, 0.15f, 0.5f, 0}, Spread{1, 0, 1, 0.7f}, Spread{0, 0, 0, 0}}) {
        model.SetFloat(B::FrameImageSlider_Brush_Spread_Easy, s.x);
        EXPECT_FLOAT_EQ(model.Float(B::FrameSlider_Squeeze), s.squeeze) << s.x;
        EXPECT_FLOAT_EQ(model.Float(B::FrameSlider_Buckle_Factor), s.buckle) << s.x;
        EXPECT_NEAR(model.Float(B::FrameSlider_Manual_Spread), s.manual, 1e-6f) << s.x;
        // Follows the whole chain: the simple slider writes the manual spread control, whose own
        // handler then sets the tuft's flatness.
        EXPECT_NEAR(Tuft(0).Skeleton->Flatness(), s.manual, 1e-6f) << s.x;
    }
    // Stiffness: rigid turns a deformable tuft into a rigid one but keeps a rigid stick.
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 0);
    // Effector index 0 is the deformable tuft, 1 the rigid tuft and 2 the rigid stick.
    EXPECT_EQ(model.Index(B::ComboBox_Effector_Type), 0);
    EXPECT_FLOAT_EQ(model.Float(B::FrameSlider_Brush_Plasticity), 1);
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 1);
    EXPECT_EQ(model.Index(B::ComboBox_Effector_Type), 1);
    model.SetIndex(B::ComboBox_Effector_Type, 2);
    // The slider already stands at 1, and writing an equal value raises no change. Going through
    // 0.5 makes the next write count, and it also replaces the stick with a deformable tuft, so
    // the choice of 2 is forgotten.
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 0.5f);
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 1);
    EXPECT_EQ(model.Index(B::ComboBox_Effector_Type), 1) << "medium made it deformable, rigid a rigid tuft";
    model.SetIndex(B::ComboBox_Effector_Type, 2);
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 0.9f); // still rigid
    // 0.9 is a real change but stays in the rigid range, and index 2 is rigid already, so the
    // handler must leave the stick alone.
    EXPECT_EQ(model.Index(B::ComboBox_Effector_Type), 2);
    // Aspect "long" with width 0.2 gives length 1.1; the streak slider sets the side streak x 0.75;
    // the speed modulation writes the feibai speed too.
    model.SetFloat(B::FrameSlider_BrushWidth, 0.2f);
    model.SetIndex(B::ComboBoxEx_BrushAspect, 2);
    EXPECT_FLOAT_EQ(H().BaseLength(), 1.1f);
    model.SetFloat(B::FrameImageSlider_Brush_Streak_Easy, 1);
    EXPECT_FLOAT_EQ(H().Feibai.SideStrokeStreakiness, 0.75f);
    model.SetFloat(B::FrameSlider_WetnessMod_via_Speed, 0.8f);
    EXPECT_FLOAT_EQ(H().Expression.FSpeedModDegree, 0.8f);
    EXPECT_FLOAT_EQ(H().Feibai.SpeedVarDeg, 0.8f);
}

TEST_F(BrushSettingsTest, ANewHeadOverTheSameModelTakesTheDerivedValuesItAlreadyHolds) {
    // The model outlives a head (a second module start): the simple controls' start-up writes values
    // the model holds already, which raises no change, yet the new head must take them.
    model.SetFloat(B::FrameImageSlider_Brush_Streak_Easy, 1);
    // Gives a squeeze of 0.2 x 0.3 = 0.06, a value the default spread of 0.5 would not produce, so
    // the new head can have it from the model alone.
    model.SetFloat(B::FrameImageSlider_Brush_Spread_Easy, 0.2f);
    // The first binding goes before the second is made, leaving the model with its values but
    // without the old connection.
    binding.reset();
    test::HeadFixture g;
    // The host is empty here, so binding has to work without callbacks. The result is kept in a
    // variable because a discarded one would be destroyed at the end of this statement.
    auto second = BindBrushSettings(model, *g.Head, {});
    EXPECT_FLOAT_EQ(g.Head->Feibai.SideStrokeStreakiness, 0.75f);
    EXPECT_FLOAT_EQ((*g.Head->Tufts)[0].Skeleton->Spine->SqueezeFactor(), 0.06f);
    // The feibai value also depends on the head's wetness, so it is compared with what the model
    // holds after binding and not with a fixed number.
    EXPECT_FLOAT_EQ(g.Head->Feibai.FeiBaiValue, model.Float(B::FrameSlider_Feibai));
}

TEST_F(BrushSettingsTest, StructureChangesRefreshThePhysicsOnlyOnceTheMainWindowIsUp) {
    // Changes a structure value while the main window is not up; the count must stay at 0.
    model.SetFloat(B::FrameSlider_Root_Stiff, 3);
    EXPECT_EQ(refreshes, 0);
    mainWindowReady = true;
    model.SetFloat(B::FrameSlider_Root_Stiff, 4);
    model.SetFloat(B::FrameSlider_TurnWT, 0.2f);
    // Two writes, two refreshes. A count of 3 would mean that the refresh skipped earlier had been
    // made up for later.
    EXPECT_EQ(refreshes, 2);
    // Mesh divisions wait for the settings window; sectors are set at once.
    H().Host.SettingsInitialized = [] { return false; };
    model.SetFloat(S::FrameSlider_BrushMesh_Divisions, 7);
    model.SetFloat(S::FrameSlider_BrushMesh_Sectors, 30);
    // The write of 7 did not reach the mesh, which keeps its 2 divisions, whereas the sector count
    // written next arrives.
    EXPECT_EQ(Tuft(0).Surface->Division(), 2);
    EXPECT_EQ(Tuft(0).Surface->Slices(), 30);
}

TEST(BrushSettingsValues, FeibaiAndStripeMultiplier) {
    // Feibai falls in a straight line as wetness, the second argument, rises, then stays level. At
    // scratchiness 0 it drops by 0.8 up to wetness 0.07, so 0.5 still gives 0.2; at scratchiness 1
    // it drops by 0.45 up to 0.1, so 0.05 gives 0.775 and 0.1 gives 0.55. The bend point is tested
    // because both branches must agree there.
    EXPECT_FLOAT_EQ(FeibaiFromScratchiness(0, 0), 1);
    EXPECT_FLOAT_EQ(FeibaiFromScratchiness(1, 0.05f), 1 - 0.45f * 0.05f / 0.1f);
    EXPECT_FLOAT_EQ(FeibaiFromScratchiness(0, 0.07f), 1 - 0.8f * 0.07f / 0.07f); // still the linear branch
    EXPECT_FLOAT_EQ(FeibaiFromScratchiness(1, 0.1f), 0.55f);
    EXPECT_FLOAT_EQ(FeibaiFromScratchiness(0, 0.5f), 0.2f);
    // Both arguments count: 0.9 gives 0.45 with a first argument of 1 but 0.5 with 3. With 3, the
    // result falls as the second argument rises, from 0.8 at 0.1 to 0.5 at 0.9.
    EXPECT_FLOAT_EQ(StripeMultiplier(1, 0.9f), 0.45f);
    EXPECT_FLOAT_EQ(StripeMultiplier(2, 0.43f), 0.65f);
    EXPECT_FLOAT_EQ(StripeMultiplier(3, 0.1f), 0.8f);
    EXPECT_FLOAT_EQ(StripeMultiplier(3, 0.9f), 0.5f);
}

} // namespace
} // namespace lw
