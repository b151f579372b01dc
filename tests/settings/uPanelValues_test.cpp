// Engine inputs computed from the panels' values, and the rules that tie the values together.
#include "uPanelValues.h"
#include "uPaperMatValues.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using P = TPaperMatCtl;
using S = TSettingsCtl;

TEST(PaperMaterialValues, EasySlidersSetTheAdvancedOnes) {
    TSettingsModel m;
    TPaperMaterialValues pm(m);
    float absorbance = 0.5f;
    // The two hooks stand in for the paper: the getter returns whatever the setter last stored.
    pm.Hooks.SetAbsorbance = [&](float v) { absorbance = v; };
    pm.Hooks.GetAbsorbance = [&] { return absorbance; };
    std::vector<float> evaporation;
    pm.Hooks.SetEvaporationBoundary = [&](float v) { evaporation.push_back(v); };

    // Absorbency 0.5 with Roughness 0.5: E(0.5, 0.5) = 1.0; Roughness 0.5: E(0, 0.5) = 1.2.
    m.SetFloat(P::FrameImageSlider_Absorbance, 0.2f);
    // The slider was moved to 0.2 first, so 0.5 arrives as a change whatever the starting value
    // is.
    m.SetFloat(P::FrameImageSlider_Absorbance, 0.5f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_EvaporBoundary), 1.0f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Base), 0.65f); // 0.1 + 1.1 x (1 - 0.5)
    m.SetFloat(P::FrameImageSlider_Boundary_Roughness, 0.4f);
    m.SetFloat(P::FrameImageSlider_Boundary_Roughness, 0.5f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_EvaporBoundary), 1.2f);
    // The hook does not get the slider value itself but 0.005 times it: 1.2 arrives as 0.006.
    EXPECT_FLOAT_EQ(evaporation.back(), 0.005f * 1.2f); // the paper follows the slider
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Rougher_Degree), 0.125f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Disorder), 0.0f);
    m.SetFloat(P::FrameImageSlider_Boundary_Roughness, 0.999f);
    // Disorder is a step at the very end of the range, not a ramp: 0.999 still gives 0 and only
    // 1.0 gives 0.03.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Disorder), 0.0f);
    m.SetFloat(P::FrameImageSlider_Boundary_Roughness, 1.0f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Disorder), 0.03f);
    // More roughness does not always mean a higher boundary: with Absorbency still at 0.5,
    // roughness 0.5 gave 1.2 and 1.0 gives 0.8.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_EvaporBoundary), 0.8f);

    // Absorbency at 1 pins the base at the bottom of its range; at 0 at the top.
    m.SetFloat(P::FrameImageSlider_Absorbance, 1.0f);
    // The formula above at its two ends: 0.1 + 1.1 x 0 = 0.1 here, and 0.1 + 1.1 x 1 = 1.2 for an
    // absorbency of 0.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Base), 0.1f);
    m.SetFloat(P::FrameImageSlider_Absorbance, 0.0f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Base), 1.2f);

    // Boundary darkening: 0.5 gives 0.075, 1 gives 0.5.
    m.SetFloat(P::FrameImageSlider_Boundary_Darkening, 1.0f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_BoundaryDarkening), 0.5f);
    m.SetFloat(P::FrameImageSlider_Boundary_Darkening, 0.5f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_BoundaryDarkening), 0.075f);

    // Viscosity and the hindrance base mirror each other.
    m.SetFloat(P::FrameImageSlider_Viscosity, 0.6f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Hindrance_Base), 0.6f);
    m.SetFloat(P::FrameSlider_Hindrance_Base, 0.3f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameImageSlider_Viscosity), 0.3f);
    // The getter returns a derived value, so it must not be compared with the slider's 0.3
    // directly.
    EXPECT_FLOAT_EQ(pm.GetHindranceBase(), 0.001f); // (0.3 / 3)^3
}

// With the flag set, boundary darkening no longer moves its advanced slider, while pigment
// hindrance, deposit on saturated paper and absorbency still take effect.
TEST(PaperMaterialValues, SkipApplySavedParamsHoldsBackAllButFour) {
    TSettingsModel m;
    TPaperMaterialValues pm(m);
    // None of the values expected below is -1, so a hook that was not called is noticed.
    float hindrance = -1, seep = -1, recorded = -1;
    pm.Hooks.SetPigmentHindrance = [&](float v) { hindrance = v; };
    pm.Hooks.SetColorSeepDegree = [&](float v) { seep = v; };
    pm.Hooks.RecordDeposition = [&](float v) { recorded = v; };
    pm.SkipApplySavedParams = true;
    m.SetFloat(P::FrameImageSlider_Boundary_Darkening, 1.0f);
    // Without the flag a darkening of 1.0 would have set this slider to 0.5, as the test before
    // shows.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_BoundaryDarkening), 0.15f); // untouched
    m.SetFloat(P::FrameImageSlider_Pigment_Hindrance, 0.5f);
    m.SetFloat(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper, 0.25f);
    m.SetFloat(P::FrameImageSlider_Absorbance, 1.0f);
    EXPECT_FLOAT_EQ(hindrance, 0.16f);
    // One slider feeds two hooks, the seep degree and the deposition record, and both get its
    // value unchanged.
    EXPECT_FLOAT_EQ(seep, 0.25f);
    EXPECT_FLOAT_EQ(recorded, 0.25f);
    // No absorbance hooks are set in this test, yet the pinning base still follows: 0.1 + 1.1 x (1
    // - 1) = 0.1.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Pinning_Base), 0.1f);
}

TEST(PaperMaterialValues, GettersFollowTheirSwitches) {
    TSettingsModel m;
    TPaperMaterialValues pm(m);
    // The third component comes to 0.97 from the starting values.
    EXPECT_EQ(pm.GetBoundaryDarkening(), TVector3f(1.5f, 1.05f, 1.0f - 0.1f * 0.3f));
    m.SetBool(P::CheckBox_boundaryTrimming, false);
    m.SetBool(P::CheckBox_Darken_Gradual, false);
    // With both switches off the first component falls to 0 and the third becomes 2, while the
    // second keeps its 1.05.
    EXPECT_EQ(pm.GetBoundaryDarkening(), TVector3f(0.0f, 1.05f, 2.0f));
    EXPECT_FLOAT_EQ(pm.BoundaryThreshold(), 0.0f);

    EXPECT_EQ(pm.GetFBSamplingDry4(), TVector4f(1.1f, 1.4f, 0.9f, 0.7f));
    EXPECT_EQ(pm.GetFBSamplingDry4x(), TVector4f(1.2f, 0.8f, 0.7f, 1.3f));
    m.SetBool(P::CheckBox_SDF_Dry_Sample_Vary, false);
    // Without variation the two getters fall back differently: this one repeats its first
    // component, 1.1, in all four places, while the x variant becomes a neutral 1.0.
    EXPECT_EQ(pm.GetFBSamplingDry4(), TVector4f(1.1f));
    EXPECT_EQ(pm.GetFBSamplingDry4x(), TVector4f(1.0f));
    m.SetBool(P::CheckBox_FB_SDF_Sample_Delta, false);
    m.SetBool(P::CheckBox_SDF_Dry_Sample_Vary, true);
    EXPECT_EQ(pm.GetFBSamplingDry4(), TVector4f(0.0f)); // "Enabled" off wins over "Vary"

    EXPECT_TRUE(pm.GranulationPerLayer());
    // The getter needs the switch to be enabled as well as on, so disabling it is enough and its
    // stored value need not change.
    m.SetEnabled(P::Switch_GranulationPerLayer, false); // outside RGBA mode
    EXPECT_FALSE(pm.GranulationPerLayer());

    // The boundary-pigment switch drives the settings window's check box.
    m.SetBool(P::Switch_BoundaryPigment, false);
    EXPECT_FALSE(m.Bool(S::CheckBox_PatchEdgeColor));
    // The dry-sampling switch and check box follow each other and reach the artwork.
    float remap = -1;
    pm.Hooks.SetDryTouchRemap = [&](float v) { remap = v; };
    m.SetBool(P::Switch_DrySampleRemap, false);
    EXPECT_FALSE(pm.GetDrySamplingRemap());
    // The hook takes a float, so the switch's off state arrives as 0.0; the -1 set beforehand
    // shows that it was called.
    EXPECT_FLOAT_EQ(remap, 0.0f);

    pm.SetBetaFeature(3);
    m.SetFloat(P::FrameSlider_Paper_Texture_Scale, 64.0f);
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Paper_Texture_Scale), 64.0f);
    pm.SetBetaFeature(2);
    // Lowering the feature level pulls the current value down at once: 64 was accepted at level 3
    // and becomes 32 at level 2 without another SetFloat.
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Paper_Texture_Scale), 32.0f);
}

TEST(PaperMaterialValues, StreakFactors) {
    TSettingsModel m;
    TPaperMaterialValues pm(m);
    int height = 512;
    // The height is captured by reference, so later assignments to the variable are what the next
    // computation sees.
    pm.Hooks.GetPaintMapHeight = [&] { return height; };
    pm.UpdateStreakFactors(); // before the page is initialised: nothing
    EXPECT_EQ(pm.Streak_Perturb_Factors(), TVector2f(0.0f));
    pm.SetInitialized(true);
    pm.UpdateStreakFactors();
    // These are the factors for the starting values at a height of 512; the first is twice the
    // second.
    EXPECT_NEAR(pm.Streak_Perturb_Factors().x, 0.0051f, 1e-7f);
    EXPECT_NEAR(pm.Streak_Perturb_Factors().y, 0.00255f, 1e-7f);
    EXPECT_TRUE(m.Bool(P::CheckBox_Enhancement_ScaleAdjusted));
    EXPECT_FLOAT_EQ(m.Float(P::FrameSlider_Enhancement_Streak_Scale), 0.01f);
    // A change of a control that feeds them recomputes them.
    m.SetBool(P::CheckBox_Streak_Enhancement, false);
    // Switching the enhancement off clears the first factor, with no explicit call to
    // UpdateStreakFactors.
    EXPECT_EQ(pm.Streak_Perturb_Factors().x, 0.0f);
    // Assigning the height alone notifies nobody; it is read when the next control change triggers
    // a computation.
    height = 1024;
    m.SetBool(P::scSwitch_ManualToggle, false); // "Manual" := 0
    EXPECT_EQ(pm.Streak_Perturb_Factors(), TVector2f(0.0f));
    m.SetFloat(P::FrameSlider_Render_Enhance_Master2, 2.0f);
    // The product is 0.00255, with the 2.0 being the master value just set. It is nonzero again,
    // so this change took the factors out of the zero state above.
    EXPECT_NEAR(pm.Streak_Perturb_Factors().y, 0.005f * 0.17f * 2.0f * 1.5f, 1e-7f);
    // No paint map yet: the factors stay as they are rather than dividing by zero.
    height = 0;
    m.SetFloat(P::FrameSlider_Flow_Dither_Factor2, 0.5f);
    EXPECT_NEAR(pm.Streak_Perturb_Factors().y, 0.005f * 0.17f * 2.0f * 1.5f, 1e-7f);
}

TEST(SettingsWindowValues, ReadersOfTheSettingsWindow) {
    TSettingsModel m;
    // The list order does not follow the numbers in the names: the starting entry is FlowVelMap2,
    // and index 1 is FlowVelMap1.
    EXPECT_EQ(FlowMaskVelocityTextureName(m), "FlowVelMap2");
    m.SetIndex(S::ComboBox_FlowMaskVelocityMode, 1);
    EXPECT_EQ(FlowMaskVelocityTextureName(m), "FlowVelMap1");
    m.SetIndex(S::ComboBox_FlowMaskVelocityMode, 2);
    EXPECT_EQ(FlowMaskVelocityTextureName(m), "FlowBump");

    m.SetFloat(S::FrameSlider_ws_Override, 0.8f);
    EXPECT_FLOAT_EQ(EffectiveStrokeWetness(m, 0.3f), 0.3f); // unchecked: the override does nothing
    m.SetBool(S::CheckBox_ws_override, true);
    // Once checked, the override takes the place of the wetness passed in: 0.8 comes back for 0.3.
    EXPECT_FLOAT_EQ(EffectiveStrokeWetness(m, 0.3f), 0.8f);

    EXPECT_TRUE(FootprintScissoringEnabled(m));
    m.SetBool(S::CheckBox_Scissoring, false);
    EXPECT_FALSE(FootprintScissoringEnabled(m));
    m.SetBool(S::CheckBox_Scissoring, true);

    EXPECT_FLOAT_EQ(m.Float(S::FrBarSpinEdit_BrushPenBrushScaleFactor), 1.0f);
    // The call also changes the model: besides returning a size it sets the brush scale factor.
    // Passing 6 returns 1 with a factor of 11, and passing 2 afterwards returns 4 and puts the
    // factor back to 1. Each factor check must therefore follow its own call.
    EXPECT_EQ(BrushPenSwitchSize(m, 6), 1);
    EXPECT_FLOAT_EQ(m.Float(S::FrBarSpinEdit_BrushPenBrushScaleFactor), 11.0f);
    EXPECT_EQ(BrushPenSwitchSize(m, 2), 4);
    EXPECT_FLOAT_EQ(m.Float(S::FrBarSpinEdit_BrushPenBrushScaleFactor), 1.0f);

    // This comes to 2.0 for 1280; a last argument of 0 gives a scale of 0.
    EXPECT_FLOAT_EQ(Stamp2DScale(m, 10.0f, 1280), 10.0f / 20.0f * 4.0f);
    EXPECT_FLOAT_EQ(Stamp2DScale(m, 10.0f, 0), 0.0f);
    // While the "always update" box is checked, 0.5 is allowed. Unchecked, the value itself
    // decides: 0.5 is refused and 0.19 passes.
    EXPECT_TRUE(DryMaskPassAllowed(m, 0.5f));
    m.SetBool(S::CheckBoxAlwaysUpdateDryMask, false);
    EXPECT_FALSE(DryMaskPassAllowed(m, 0.5f));
    EXPECT_TRUE(DryMaskPassAllowed(m, 0.19f));
    EXPECT_TRUE(SkipWetBlur(m, 0.7f, false));
    // The last argument overrules the value: the same 0.7 that allowed skipping no longer does.
    EXPECT_FALSE(SkipWetBlur(m, 0.7f, true));
    EXPECT_TRUE(PigmentAdjusterSyncDue(m, 0.21));
    // The limit is exclusive: exactly 0.2 is not yet due, 0.21 is.
    EXPECT_FALSE(PigmentAdjusterSyncDue(m, 0.2));
    EXPECT_TRUE(DebugTextureEyeOpen(m));
    m.SetIndex(S::ComboBox_Debug_Texture_Show_Channel, 6);
    EXPECT_FALSE(DebugTextureEyeOpen(m));
}

TEST(SFXValues, FlowMultiplierMarblingAndDisplayMode) {
    TSettingsModel m;
    // The rules are installed before any value changes, so the changes below run with them in
    // place.
    InstallSFXRules(m);
    EXPECT_FLOAT_EQ(GetFlowVectorMultipler(m), 1.0f);
    m.SetFloat(TSFXCtl::FrameSlider_SuperFlow, 5.0f);
    // The multiplier is 1 plus the slider, so 0 leaves the flow as it is and 5 gives 6.
    EXPECT_FLOAT_EQ(GetFlowVectorMultipler(m), 6.0f);
    EXPECT_FALSE(SuminagashiLUTEnabled(m));
    m.SetBool(TSFXCtl::scGPSwitch_Suminagashi, true);
    // Marbling replaces the super flow instead of adding to it: 1 + 100 from its own range, not
    // 106. A range of 150 then gives 151.
    EXPECT_FLOAT_EQ(GetFlowVectorMultipler(m), 101.0f);
    m.SetFloat(TSFXCtl::FrameSlider_SuminagashiFlowRange, 150.0f);
    EXPECT_FLOAT_EQ(GetFlowVectorMultipler(m), 151.0f);
    EXPECT_TRUE(SuminagashiLUTEnabled(m));
    EXPECT_TRUE(SuminagashiAutoWetPaper(m));

    // The result depends on both flags and on the selection. The starting selection gives 2 with
    // both flags set and 0 without the first; index 3, chosen below, gives 3 with only the second
    // flag and 0 with only the first.
    EXPECT_EQ(EffectiveSFXDisplayMode(m, true, true), 2);
    EXPECT_EQ(EffectiveSFXDisplayMode(m, false, true), 0);
    // A stored -3 restores as "Raw SFX Map".
    const auto r = m.Restore(TSettingOwner::soSFX, TSettingStore::stPreset, {{"SFXDisplay", "-3"}});
    EXPECT_TRUE(r.Errors.empty());
    // The stored number is not the list index: -3 becomes index 1, and the restore does not count
    // it as an error.
    EXPECT_EQ(m.Index(TSFXCtl::ComboBox_SFX_debugMode), 1);
    m.SetIndex(TSFXCtl::ComboBox_SFX_debugMode, 3);
    EXPECT_EQ(EffectiveSFXDisplayMode(m, true, false), 0);
    EXPECT_EQ(EffectiveSFXDisplayMode(m, false, true), 3);
    // Lists without a selection take their first item.
    m.SetIndex(TSFXCtl::ComboBox_SFX_Count_Mod_Channel, 2);
    // Index 2 is set first so that falling back to 0 can be told from a -1 that is simply ignored.
    m.SetIndex(TSFXCtl::ComboBox_SFX_Count_Mod_Channel, -1);
    EXPECT_EQ(m.Index(TSFXCtl::ComboBox_SFX_Count_Mod_Channel), 0);
}

TEST(LayersValues, StainBlendEnablingAndSnapDown) {
    TSettingsModel m;
    TLayersPanelValues layers(m);
    std::vector<std::pair<int, float>> blends;
    layers.Hooks.SetLayerBlend = [&](int i, float v) { blends.emplace_back(i, v); };
    for (float v : {0.0f, 0.5f, 1.0f}) {
        m.SetFloat(TLayersCtl::FrameImageSlider_Stain_fr_Bottom, v);
        // The handlers are run by hand because one of the values may equal the current one, and
        // the multiplier must be right then too. The three passes give 0.5, 0.75 and 1.
        m.RunChangeHandlers(TLayersCtl::FrameImageSlider_Stain_fr_Bottom);
        EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Stain_Src_Multiplier), 0.5f + 0.5f * v) << v;
    }
    layers.SetStainDelta(0.5f); // clamps at the top
    // The loop left the slider at 1.0, so adding 0.5 has nowhere to go.
    EXPECT_FLOAT_EQ(m.Float(TLayersCtl::FrameImageSlider_Stain_fr_Bottom), 1.0f);

    m.SetFloat(TLayersCtl::FrameImageSlider_Layer_Overall_Blend, 1.0f);
    // A full overall blend switches off both pale-colour sliders.
    EXPECT_FALSE(m.Enabled(TLayersCtl::FrameImageSlider_Layer_Pale_Transparency));
    EXPECT_FALSE(m.Enabled(TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres));
    m.SetFloat(TLayersCtl::FrameImageSlider_Layer_Overall_Blend, 0.9f);
    EXPECT_TRUE(m.Enabled(TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres));
    m.SetFloat(TLayersCtl::FrameImageSlider_Layer_Pale_Transparency, 0.0f);
    // The fade threshold needs two things: an overall blend below 1 and a pale transparency above
    // 0. Here the blend is 0.9, but the transparency is 0.
    EXPECT_FALSE(m.Enabled(TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres));
    m.SetFloat(TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres, 0.2f);
    // The threshold is disabled at this point, yet a value set from code still reaches the hook,
    // as layer blend number 2.
    EXPECT_EQ(blends.back(), (std::pair<int, float>(2, 0.2f)));

    EXPECT_EQ(layers.SnapDownMode(), sdOneLayer);
    layers.SetSnapDownMode(sdAllLayers);
    EXPECT_EQ(layers.SnapDownMode(), sdAllLayers);
    // Leaving the one-layer mode also clears its own menu item.
    EXPECT_FALSE(m.Bool(TLayersCtl::ShiftbyOne1));
    layers.SetSnapDownMode(sdAllLayersAsFile);
    EXPECT_EQ(layers.SnapDownMode(), sdAllLayersAsFile);

    // After a first-run restore the stain slider starts at 0 and the multiplier follows.
    layers.ApplyRestored(true);
    // The slider stood at 1.0 before, so this shows the reset: 0.5 + 0.5 x 0 = 0.5.
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Stain_Src_Multiplier), 0.5f);
}

TEST(ColorPanelValues, AlphaModesMasterAlphaAndBlends) {
    TSettingsModel m;
    TColorPanelValues colors(m);
    std::vector<int> modes;
    colors.Hooks.SetSourceAlphaMode = [&](int v) { modes.push_back(v); };
    float master = -1;
    colors.Hooks.SetMasterAlpha = [&](float v) { master = v; };

    colors.SetSourceAlphaMode(SourceAlphaUser);
    colors.SetUserAlpha(0.4f);
    EXPECT_TRUE(m.Enabled(TColorsCtl::FrameSlider_Alpha));
    colors.SetSourceAlphaMode(SourceAlphaRGBOnly); // leaving user alpha resets it to 1
    EXPECT_FLOAT_EQ(colors.UserAlpha(), 1.0f);
    EXPECT_FALSE(m.Enabled(TColorsCtl::FrameSlider_Alpha));
    colors.CycleAlphaMode(); // wraps from "RGB only" to "Auto alpha"
    EXPECT_EQ(colors.SourceAlphaMode(), SourceAlphaAuto);
    // Each change reaches the hook once and in order, the one made by cycling included.
    EXPECT_EQ(modes, (std::vector<int>{SourceAlphaUser, SourceAlphaRGBOnly, SourceAlphaAuto}));

    colors.UserMasterAlphaAdjust(-0.95f);
    // Adjusting adds to the current value: 1 - 0.95 = 0.05.
    EXPECT_FLOAT_EQ(colors.MasterAlpha(), 0.05f);
    EXPECT_FLOAT_EQ(master, -1.0f); // the settings window is not initialised yet
    colors.SettingsInitialized = true;
    colors.UserMasterAlphaAdjust(-0.1f);
    // 0.05 - 0.1 would fall below zero and is held at 0, and the hook gets the limited value.
    EXPECT_FLOAT_EQ(colors.MasterAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(master, 0.0f);

    colors.SetDepositionParam(0, 0.3f);
    EXPECT_EQ(colors.BlendParams(), TVector2f(0.3f, 0.0f));
    colors.SetDepositionParam(1, 0.7f);
    // Parameter 1 is kept in the paper material's slider, not in a colour panel control, so
    // setting it here changes the other page's value.
    EXPECT_FLOAT_EQ(m.Float(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper), 0.7f);
    colors.SetDepositionParam(5, 0.9f);
    // An unknown parameter number is ignored; the blend keeps the 0.3 set through number 0.
    EXPECT_FLOAT_EQ(colors.DepositionBlend(), 0.3f);

    const TLayerBlendParam lb = colors.GetLayerBlendParam();
    EXPECT_FLOAT_EQ(lb.OverallBlend, 0.5f);
    EXPECT_FLOAT_EQ(lb.GouacheOpaque, 0.5f);
    EXPECT_FLOAT_EQ(lb.PaleColorFade, 0.5f);
    m.SetFloat(TColorsCtl::FrameImageSlider_Layer_Overall_Blend, 1.0f);
    // The colour panel has its own set of these sliders and follows the same rule as the layers
    // panel.
    EXPECT_FALSE(m.Enabled(TColorsCtl::FrameImageSlider_Layer_Pale_Transparency));

    // An artwork in RGB mode turns the switch off and makes the panel RGB-only.
    colors.SetSourceAlphaMode(SourceAlphaUser);
    colors.OnAlphaModeChange(ArtworkAlphaFromRGB);
    EXPECT_FALSE(colors.InRGBAMode());
    EXPECT_EQ(colors.SourceAlphaMode(), SourceAlphaRGBOnly);
    colors.OnAlphaModeChange(ArtworkPreMultipliedRGBA);
    // The link works both ways: an RGBA artwork turns the switch on, and the settings window's
    // list follows the mode.
    EXPECT_TRUE(colors.InRGBAMode());
    EXPECT_EQ(m.Index(S::ComboBox_ArtworkAlphaMode), ArtworkPreMultipliedRGBA);

    // Being new and blank outweighs the version: 5 is below the limit but has nothing to convert.
    // For saved artworks 19 still asks and 20 does not.
    EXPECT_FALSE(RGBASwitchNeedsConversion(1, 0, 5, true));  // a new blank artwork
    EXPECT_TRUE(RGBASwitchNeedsConversion(1, 0, 19, false)); // a saved older one asks
    EXPECT_FALSE(RGBASwitchNeedsConversion(1, 0, 20, false));
    EXPECT_FALSE(RGBASwitchNeedsConversion(0, 1, 5, false)); // back to RGB never converts
}

} // namespace
} // namespace lw
