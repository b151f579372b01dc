// Every control's name, kind, range, default and storage, written out here from the panels'
// descriptions and checked against the model's tables.
#include "uSettingsModel.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

constexpr auto S = TSettingOwner::soSettings;
constexpr auto P = TSettingOwner::soPaperMat;
constexpr auto O = TSettingOwner::soPaperOp;
constexpr auto skBool = TSettingKind::skBool;
constexpr auto skInt = TSettingKind::skInt;
constexpr auto skFloat = TSettingKind::skFloat;
constexpr auto skChoice = TSettingKind::skChoice;
constexpr auto stNone = TSettingStore::stNone;
constexpr auto stMain = TSettingStore::stMain;
constexpr auto stExtra = TSettingStore::stExtra;
constexpr auto stBoth = TSettingStore::stBoth;
constexpr auto stPreset = TSettingStore::stPreset;

struct TRow {
    TSettingOwner Owner;
    const char* Name;
    TSettingKind Kind;
    double Min, Default, Max;
    TSettingStore Store;
};

// clang-format off
const TRow Rows[] = {
        // ---- settings window: controls other subsystems read
        // group scExPanel_Input
        {S, "CheckBox_BarrelButton_AdjustBrushTilt", skBool, 0, 1, 1, stExtra},
        {S, "CheckBox_Dial_Enabled", skBool, 0, 1, 1, stBoth},
        {S, "CheckBox_Multitouch_Gesture", skBool, 0, 1, 1, stBoth},
        {S, "ComboBoxEx_SurfaceTiltMode", skChoice, -1, 0, 5, stBoth}, // kept as the named value "ControllerMode",
        {S, "RadioButton_OneFinger_Pan", skBool, 0, 1, 1, stNone},
        // group scExPanel_BrushPen
        {S, "CheckBox_BrushPen_FillStrokeEnd", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_BrushPen_FeibaiScale", skFloat, 0.1, 1, 3, stNone},
        {S, "FrBarSpinEdit_BrushPen_Smoothing_BrushBig", skFloat, 0.01, 1, 15, stExtra},
        {S, "FrBarSpinEdit_BrushPen_Smoothing_BrushSmall", skFloat, 0.01, 11, 15, stExtra},
        {S, "FrBarSpinEdit_BrushPenBrushScaleFactor", skFloat, 0.01, 1, 15, stExtra},
        {S, "scGPToggleSwitch_BrushPen_Enabled", skBool, 0, 0, 1, stExtra},
        // group scExPanel_Rendering_Adv
        {S, "FrameSlider_AlphaMask_Modulation", skFloat, 0, 0.2, 1, stBoth},
        {S, "FrameSlider_wetDarkening", skFloat, 0, 0.2, 1, stBoth},
        {S, "Switch_WetDarkening_UnsettledPaint", skBool, 0, 0, 1, stExtra},
        // group scExPanel_UI_Adv
        {S, "CheckBox_Brush_Vis_Checker", skBool, 0, 1, 1, stExtra},
        {S, "CheckBox_Brush_Vis_Tex", skBool, 0, 1, 1, stNone},
        // group scExPanel_HiddenFeatures
        {S, "BMDSpinEdit_Fix_mx_rho_Max", skFloat, 0, 1, 1, stNone},
        {S, "BMDSpinEdit_Fix_mx_rho_thres", skFloat, 0.0001, 0.0001, 0.01, stNone},
        // group scExPanel_Debug_Brush_Sim
        {S, "CheckBox_Depth_Test", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_Link_Mesh", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Stripe_Footprint_Center", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_Tuft_Mesh", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_Pusher_Deg", skFloat, 0, 0.8, 1, stBoth},
        {S, "FrameSlider_Stripe_Mul", skFloat, 0, 1, 5, stBoth},
        {S, "FrameSlider_Stripe_Pos_Lerp", skFloat, 0, 1, 1, stNone},
        {S, "FrameSlider_Stripe_Rect_Thres", skFloat, 3, 30, 30, stBoth},
        {S, "FrameSlider_Stripe_Rect_Thres_MainMesh", skFloat, 3, 5, 10, stBoth},
        {S, "FrameSlider_Stripe_Thres_Low", skFloat, 0, 0.5, 1, stBoth},
        {S, "FrameSlider_Stripe_Thres_Up", skFloat, 0, 1, 2, stBoth},
        // group scExPanel_Debug_Brush_Sim_Advanced
        {S, "FrameSlider_Dab_FeiBai_Thres", skFloat, -1, 1, 2, stNone},
        {S, "FrameSlider_Rubber_Degree", skFloat, 0, 0.75, 1, stNone},
        {S, "FrameSlider_Rubber_Lerp", skFloat, 0, 0.5, 1, stNone},
        {S, "FrameSlider_rubber_Sync_Freq", skFloat, 1, 20, 50, stNone},
        // group scExPanel_Debug_Paint_Sim
        {S, "CheckBox_MultiPass_FB", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_MultiPass_Footprint", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_ws_override", skBool, 0, 0, 1, stNone},
        {S, "CheckBoxAlwaysUpdateDryMask", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_Aggre_Update_Frequency", skFloat, 1, 5, 10, stBoth},
        {S, "FrameSlider_Fill_Thres", skFloat, 0, 0.65, 1, stBoth},
        {S, "FrameSlider_Fill_Thres2", skFloat, 0, 0.7, 1, stBoth},
        {S, "FrameSlider_FPSMod", skFloat, 0, 1, 2, stBoth},
        {S, "FrameSlider_FPSMod_PressMod", skFloat, 0, 0.45, 3, stBoth},
        {S, "FrameSlider_Stain_DryMask_Thres", skFloat, 0, 0.6, 1, stNone},
        {S, "FrameSlider_Stain_Src_Multiplier", skFloat, 0, 0, 1, stNone},
        {S, "FrameSlider_ws_Override", skFloat, 0, 0, 1, stBoth},
        {S, "FrBarSpinEdit_Apart_Scale", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_Apart_Scale_forStripe", skFloat, 0, 0.25, 1, stNone},
        // group scExPanel_Debug__Paint_Sim_Advanced
        {S, "CheckBox_FlowVector_Normalized", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_PusherUpdatesAggre", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_SoftenAggreAfterArtworkLoad", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_SoftenAggreAfterStroke", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_Blur_Wetness_Thres", skFloat, 0, 0.65, 1, stNone},
        {S, "FrameSlider_WetMask_Sync_F0_Multiplier", skFloat, 0, 0.04, 1, stBoth},
        {S, "FrameSlider_WetMask_Sync_Thres", skFloat, 0, 0, 1, stBoth},
        {S, "FrBarSpinEdit_AggreSoften_Thres", skFloat, 0.1, 0.23, 2, stNone},
        {S, "SpinEdit_Blur_Pass_Count", skInt, 0, 3, 8, stNone},
        // group scExPanel_Debug_Performance
        {S, "CheckBox_Cache_Use_EmbeddedRendering", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Cache_User_Timer", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_PatchEdgeColor", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Scissoring", skBool, 0, 1, 1, stBoth},
        {S, "ComboBox_Cadencer", skChoice, -1, 1, 2, stNone},
        {S, "SpinEdit_PatchIndex", skInt, 0, 0, 8, stNone},
        // group scExPanel_Debug_UI
        {S, "CheckBox_WetAreaVis_combine", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_Flash", skFloat, 0, 0.4, 1, stNone},
        {S, "FrameSlider_WetVisThres", skFloat, 0, 0.6, 1, stNone},
        {S, "FrameSlider_WetVisWeight", skFloat, 0, 0.5, 1, stNone},
        // group scExPanel_PaintSettling
        {S, "CheckBox_ClearFBOnSettlingWetPaint", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_onSettling_DryMaskFill", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_SP_AlphaFix", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_SP_AlphaFix_thinOnly", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_SP_FB_Remap", skBool, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_ClearFB_onsettlingWetPaint_Thres", skFloat, 0, 0.75, 1, stNone},
        {S, "FrBarSpinEdit_DryUpStrokeMaskingThress", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_FB_reduce_multiplier_bottom", skFloat, 0, 0.95, 1, stNone},
        {S, "FrBarSpinEdit_FB_reduce_multiplier_LayerMerge", skFloat, 0, 0.93, 1.2, stNone},
        {S, "FrBarSpinEdit_FB_reduce_multiplier_top", skFloat, 0, 0.93, 1, stNone},
        {S, "FrBarSpinEdit_SP_FB_Remap0", skFloat, 0, 0.25, 1, stNone},
        {S, "FrBarSpinEdit_SP_FB_Remap1", skFloat, 0, 0.5, 4, stNone},
        {S, "FrBarSpinEdit_SP_Patch_Remap0", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_SP_Patch_Remap1", skFloat, 0, 0.1, 1, stNone},
        {S, "FrBarSpinEdit_SP_SettleThre0", skFloat, 0, 0.3, 1, stNone},
        {S, "FrBarSpinEdit_SP_SettleThre1", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_SP_SettleThre2", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_SP_WetRange", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_SP_WetThres", skFloat, 0, 0.25, 1, stNone},
        // group scExPanel_PremulAlpha
        {S, "ComboBox_ArtworkAlphaMode", skChoice, -1, 0, 3, stNone},
        // group scExPanel_Granulation
        {S, "CheckBox_FullPageGranulation", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_OneMoreBacking", skBool, 0, 0, 1, stNone},
        {S, "ComboBox_Debug_Granulation", skChoice, -1, 0, 5, stNone},
        {S, "ComboBox_Granulation_AlphaMode", skChoice, -1, 2, 2, stNone},
        {S, "FrBarSpinEdit_Granulation_Debug_ClampThres", skFloat, 0, 0.01, 1, stNone},
        {S, "FrBarSpinEdit_Granulation_Mode", skFloat, 0, 0.5, 1, stNone},
        // group scExPanel_VexelRendering
        {S, "CheckBox_ApplyPaperTex", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_CleanColorDebug", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_Vexel_B", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Vexel_DiamondSampling", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_Vexel_L", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Vexel_O", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Vexel_R", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Vexel_T", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Vexel_V4_5_BlendEnabled", skBool, 0, 1, 1, stNone},
        {S, "ComboBox_SettledPaintRenderMode", skChoice, -1, 4, 7, stNone},
        {S, "ComboBox_SettledPaintRenderMode2", skChoice, -1, 1, 1, stNone},
        {S, "FrameSlider_Graininess", skFloat, 0, 1, 1, stNone},
        {S, "FrameSlider_NewRender_ColorDiffThres", skFloat, 0, 0, 1, stNone},
        {S, "FrameSlider_Softness", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_CleanFBApart", skFloat, 0, 1, 5, stNone},
        {S, "FrBarSpinEdit_CleanFBHiddenColorT0", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_CleanFBHiddenColorT1", skFloat, 0, 0.65, 1, stNone},
        {S, "FrBarSpinEdit_CleanFBHiddenColorWetThres", skFloat, 0, 0.1, 1, stNone},
        {S, "FrBarSpinEdit_CleanFBLOD", skFloat, 0, 2, 5, stNone},
        {S, "FrBarSpinEdit_SP_Apart", skFloat, -1, 1, 1, stNone},
        {S, "FrBarSpinEdit_SP_wetDryTransit", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_Vexel45_Blend", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_Vexel_central_mask", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEditSettleKnob0", skFloat, 0, 0.25, 1, stNone},
        {S, "FrBarSpinEditSettleKnob1", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEditSettleKnob1_vexel5", skFloat, 0, 0.15, 1, stNone},
        {S, "FrBarSpinEditSettleKnob2", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEditSettleKnob2_Vexel5", skFloat, 0, 0.2, 1, stNone},
        {S, "FrBarSpinEditSettleKnob3", skFloat, 0, 1, 1, stNone},
        // group scExPanel_Stamp2D
        {S, "FrBarSpinEdit_FallOffP0", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_FallOffP1", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_Stamp2D_Scaling", skFloat, 0, 4, 100, stNone},
        // group scExPanel_FlowMask
        {S, "CheckBox_Flow_bump_Applied", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_FlowBump_Enabled", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FlowBump_Vis", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FlowMask_Mincut", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_FlowMask_Render_ValueBoost", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_FlowMask_SharpRemap", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_FlowMask_Streams_DebugGenHF", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FlowMask_Streams_DebugRemap", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FlowMask_Streams_Remap", skBool, 0, 1, 1, stNone},
        {S, "ComboBox_Flow_Bump_debug", skChoice, -1, 0, 2, stNone},
        {S, "ComboBox_FlowBump_BulkMode", skChoice, -1, 0, 1, stNone},
        {S, "ComboBox_FlowMask_debug", skChoice, -1, 0, 1, stNone},
        {S, "ComboBox_FlowMask_Preset", skChoice, -1, 0, 1, stNone},
        {S, "ComboBox_FlowMaskVelocityMode", skChoice, -1, 0, 2, stNone},
        {S, "ComboBox_FlowPattern_Mode", skChoice, -1, 0, 2, stNone},
        {S, "ComboBox_FlowPatternType", skChoice, -1, 0, 2, stExtra},
        {S, "FrBarSpinEdit_Flow_Bump_Advect_Scaler", skFloat, 0, 1, 2, stNone},
        {S, "FrBarSpinEdit_Flow_Bump_Attenuation", skFloat, 0, 5, 40, stNone},
        {S, "FrBarSpinEdit_Flow_Bump_Delta", skFloat, 0, 0.16, 1, stNone},
        {S, "FrBarSpinEdit_Flow_Bump_DownStream_Multiplier", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_Flow_Bump_Size", skFloat, 0, 0.15, 1, stNone},
        {S, "FrBarSpinEdit_Flow_Bump_TCScale", skFloat, 1, 25, 100, stNone},
        {S, "FrBarSpinEdit_FlowAngle", skFloat, 0, 0, 360, stNone},
        {S, "FrBarSpinEdit_FlowBump_Bulk_Strength", skFloat, 0, 0.22, 5, stNone},
        {S, "FrBarSpinEdit_FlowBump_u_Scale", skFloat, 1, 16, 50, stNone},
        {S, "FrBarSpinEdit_FlowBump_Vis_ArrowTCScale", skFloat, 1, 20, 20, stNone},
        {S, "FrBarSpinEdit_FlowBump_Vis_VectorScale", skFloat, 1, 50, 100, stNone},
        {S, "FrBarSpinEdit_FlowMask_Advect_Correction", skFloat, 0, 0.5, 2, stNone},
        {S, "FrBarSpinEdit_FlowMask_boundary_pad_thres", skFloat, 0, 0.5, 2, stNone},
        {S, "FrBarSpinEdit_FlowMask_darken_boost", skFloat, 0, 1.15, 2, stNone},
        {S, "FrBarSpinEdit_FlowMask_EroItt", skFloat, 0, 2, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_F0Scale", skFloat, 0, 3, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_fgcolor_remap_thres", skFloat, 0, 0.35, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_GradientScale", skFloat, 0.01, 2, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_MinCut", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_Preset", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_Render_ValueBoost", skFloat, -1, 400, 2000, stNone},
        {S, "FrBarSpinEdit_FlowMask_Rougher_Bias", skFloat, -1, 1.1, 2, stNone},
        {S, "FrBarSpinEdit_FlowMask_Rougher_Scale", skFloat, 0, 5, 10, stNone},
        {S, "FrBarSpinEdit_FlowMask_Rougher_TCScale", skFloat, 0, 1.5, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_SharpRemap0", skFloat, 0, 0.01, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_SharpRemap1", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_SrcStrength", skFloat, 0, 0.05, 0.1, stNone},
        {S, "FrBarSpinEdit_FlowMask_SrcThres", skFloat, 0, 0.35, 0.7, stNone},
        {S, "FrBarSpinEdit_FlowMask_VelMapRemapScaleX", skFloat, 0, 1, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_VelMapRemapScaleY", skFloat, 0, 1, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_VelMapRemapShiftX", skFloat, 0, 0.55, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_VelMapRemapShiftY", skFloat, 0, 0.58, 1, stNone},
        {S, "FrBarSpinEdit_FlowMask_wet_extent_thres", skFloat, 0, 1.58, 5, stNone},
        {S, "FrBarSpinEdit_FlowMaskDissipateRate", skFloat, 0, 0, 0.5, stNone},
        {S, "FrBarSpinEdit_FlowMaskVelMapTCScale", skFloat, 0.1, 10, 30, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Multipler", skFloat, 1, 1, 3, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Noise_Ampitude", skFloat, 0, 0.6, 5, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Noise_Octaves", skFloat, 1, 2, 5, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Remap0", skFloat, 0, 0.55, 1, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Remap1", skFloat, 0, 0.8, 3, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Seed0", skFloat, 0, 0.48, 1, stNone},
        {S, "FrBarSpinEdit_FlowPattern_Seed1", skFloat, 0, 0.68, 1, stNone},
        // group scExPanel_GenApart
        {S, "CheckBox_GenApart_Blur_AutoUpdate_Edge", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_GenApart_Remap", skBool, 0, 0, 1, stNone},
        {S, "ComboBox_GenApart_Blur_Mode", skChoice, -1, 1, 1, stExtra},
        {S, "ComboBox_GenApart_Edge_Mode", skChoice, -1, 2, 5, stNone},
        {S, "FrBarSpinEdit_GenApart_BlurClamp", skFloat, 0, 0.45, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_BlurDirCount", skFloat, 16, 16, 64, stNone},
        {S, "FrBarSpinEdit_GenApart_BlurQual", skFloat, 1, 4, 60, stNone},
        {S, "FrBarSpinEdit_GenApart_BlurSize", skFloat, 0, 18.5, 60, stNone},
        {S, "FrBarSpinEdit_GenApart_laplace_mul", skFloat, 0, 0.2, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Mask_Range0", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Mask_Range0_p2", skFloat, 0, 0.4, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Mask_Range1", skFloat, 0, 0.15, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Mask_Range1_p2", skFloat, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Remap0", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Remap1", skFloat, 0, 0.75, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Thres0", skFloat, 0, 0.45, 1, stNone},
        {S, "FrBarSpinEdit_GenApart_Thres1", skFloat, 0, 0.65, 1, stNone},
        // group scExPanel_Debug
        {S, "CheckBox_CheckerBoard_Shifting", skBool, 0, 1, 1, stExtra},
        {S, "CheckBox_DebugUndoBuffer", skBool, 0, 1, 1, stMain},
        {S, "CheckBox_useBiasScale", skBool, 0, 0, 1, stBoth},
        {S, "CheckBox_UseSpecialVis", skBool, 0, 1, 1, stBoth},
        {S, "CheckBox_UseSpecialVis_Negate", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_Vis_Tex_Interpolate", skBool, 0, 0, 1, stBoth},
        {S, "ComboBox_Debug_Paper_Vis", skChoice, -1, -1, 9, stNone},
        {S, "ComboBox_Debug_Texture_Show_Channel", skChoice, -1, 0, 6, stBoth},
        {S, "FrBarSpinEdit_alpha", skFloat, 0, 1, 2, stNone},
        {S, "FrBarSpinEdit_ApartDefaultValue0", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_ApartDefaultValue1", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_ConvertRGBA_Opaque", skFloat, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_RemoveLaidPureWaterSpread", skFloat, 1, 1, 8, stNone},
        {S, "SpinEdit_ArtworkFileVersion", skInt, -2147483648.0, 0, 2147483647.0, stNone},
        {S, "SpinEdit_vis_bias", skFloat, -4, 0, 4, stBoth},
        {S, "SpinEdit_vis_scale", skFloat, -10, 1, 50, stBoth},
        // ---- paper-material panel
        {P, "FrameImageSlider_Granulation", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_Paper_Texture", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_GranulationBias", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_Boundary_Roughness", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_Absorbance", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_Boundary_Darkening", skFloat, 0, 0.5, 1, stPreset},
        {P, "FrameImageSlider_Pigment_Hindrance", skFloat, 0, 0.3, 1, stPreset},
        {P, "FrameImageSlider_Viscosity", skFloat, 0, 0.2, 1, stPreset},
        {P, "FrameImageSlider_Color_Deposit_On_Saturated_Paper", skFloat, 0, 0.5, 1, stPreset},
        {P, "Switch_GranulationPerLayer", skBool, 0, 1, 1, stNone},
        {P, "Switch_DrySampleRemap", skBool, 0, 1, 1, stNone},
        {P, "Switch_BoundaryPigment", skBool, 0, 1, 1, stPreset},
        {P, "mbColorPalette_Paper_Tint", skChoice, -1, 0, 9, stPreset},
        {P, "FrameSlider_PaperTexShiftX", skFloat, 0, 0, 1, stNone},
        {P, "FrameSlider_PaperTexShiftY", skFloat, 0, 0, 1, stNone},
        {P, "scSwitch_PaperTextue_FlipXY", skBool, 0, 0, 1, stPreset},
        {P, "FrameSlider_Paper_Texture_Scale", skFloat, 1, 8.13, 32, stPreset},
        {P, "FrameSlider_DisorderMap_Scale", skFloat, 1, 2, 3, stPreset},
        {P, "FrameSlider_PinningTextureScale", skFloat, 1, 2, 4, stPreset},
        {P, "CheckBox_PinningMap_Debug", skBool, 0, 0, 1, stNone},
        {P, "FrameSlider_MarkTex_Blank_Mod", skFloat, 0, 0.2, 1, stNone},
        {P, "FrameSlider_MarkTex_Pale_Mod", skFloat, 0, 0.5, 1, stNone},
        {P, "FrameSlider_HighLight_Alpha", skFloat, 0, 0.7, 1, stPreset},
        {P, "FrameSlider_Hightlight_Threshold", skFloat, 0, 0.7, 1, stPreset},
        {P, "FrameSlider_Graininess", skFloat, 0, 0.7, 1, stPreset},
        {P, "FrameSlider_Imprint_Fill", skFloat, 0, 0, 1, stPreset},
        {P, "FrameSlider_Softness", skFloat, 0, 0.2, 0.5, stPreset},
        {P, "CheckBox_boundaryTrimming", skBool, 0, 1, 1, stNone},
        {P, "FrameSlider_Boundary_Softness", skFloat, 0, 1, 1, stNone},
        {P, "FrameSlider_Boundary_Threshold", skFloat, 0, 0.3, 1, stNone},
        {P, "CheckBox_Fibrous_Edge", skBool, 0, 1, 1, stNone},
        {P, "FrameSlider_Fibrous_Min_Cut", skFloat, 0, 0.15, 1, stPreset},
        {P, "CheckBox_Edge_Rougher", skBool, 0, 1, 1, stPreset},
        {P, "FrameSlider_Rougher_Bias", skFloat, 0, 0.02, 1, stPreset},
        {P, "FrameSlider_Rougher_Degree", skFloat, 0, 0.25, 0.5, stPreset},
        {P, "FrameSlider_Rougher_Scale", skFloat, 2.5, 3.5, 4.5, stPreset},
        {P, "CheckBox_BoundaryDarkening", skBool, 0, 1, 1, stPreset},
        {P, "FrameSlider_BoundaryDarkening", skFloat, 0, 0.15, 0.5, stPreset},
        {P, "FrameSlider_BoundaryDarkeningWidth", skFloat, 0.6, 1.05, 1.05, stPreset},
        {P, "FrameSlider_Darken_Thres", skFloat, 0.1, 0.3, 0.3, stNone},
        {P, "CheckBox_Darken_Gradual", skBool, 0, 1, 1, stNone},
        {P, "FrBarSpinEdit_EdgeDarken_Thres0", skFloat, 0, 0.5, 1, stNone},
        {P, "FrBarSpinEdit_EdgeDarken_Thres1", skFloat, 0, 1, 1, stNone},
        {P, "FrameSlider1", skFloat, 0, 0.25, 0.5, stNone},
        {P, "CheckBox_GSampleDelta_Diagonal", skBool, 0, 0, 1, stPreset},
        {P, "FrameSlider_SDF_Gen_sample_delta", skFloat, 0, 1.3, 2, stPreset},
        {P, "FrameSlider_FeiBai_Dry_Thres", skFloat, 0, 0.25, 0.5, stPreset},
        {P, "CheckBox_SDF_Soak_New", skBool, 0, 0, 1, stNone},
        {P, "FrameSlider_SDF_Usage_sample_delta", skFloat, 0, 0.8, 2, stPreset},
        {P, "CheckBox_FB_SDF_Sample_Delta", skBool, 0, 1, 1, stNone},
        {P, "CheckBox_SDF_Dry_Sample_Vary", skBool, 0, 1, 1, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry0", skFloat, 0, 1.1, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry0x", skFloat, 0, 1.2, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry1", skFloat, 0, 1.4, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry1x", skFloat, 0, 0.8, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry2", skFloat, 0, 0.9, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry2x", skFloat, 0, 0.7, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry3", skFloat, 0, 0.7, 2, stPreset},
        {P, "FrameSlider_SDF_Sample_Delta_Dry3x", skFloat, 0, 1.3, 2, stPreset},
        {P, "FrameSlider_Dry_Thin_Focus", skFloat, 0, 1.5, 20, stMain},
        {P, "CheckBox_DrySampleRemap", skBool, 0, 1, 1, stNone},
        {P, "FrBarSpinEdit_DrySampleRemap0", skFloat, 0, 0.05, 1, stNone},
        {P, "FrBarSpinEdit_DrySampleRemap1", skFloat, 0, 1, 1, stNone},
        {P, "FrameSlider_FeiBai_Mask_Thres", skFloat, 0, 0, 1, stPreset},
        {P, "FrameSlider_FeiBai_Wet_Mod_Dry", skFloat, 0, 0, 1, stPreset},
        {P, "FrameSlider_FeiBai_Wet_Dry_Transit", skFloat, 0, 0.49999997, 0.99, stPreset},
        {P, "CheckBox_Hide_Dry_Layer", skBool, 0, 0, 1, stPreset},
        {P, "CheckBox_Hide_Wet_Layer", skBool, 0, 0, 1, stNone},
        {P, "CheckBox_Trim_Wet", skBool, 0, 1, 1, stNone},
        {P, "FrameSlider_Pinning_Base", skFloat, 0.1, 0.2, 1.2, stPreset},
        {P, "FrameSlider_Pinning_Disorder", skFloat, 0, 0, 0.03, stPreset},
        {P, "FrameSlider_Hindrance_Base", skFloat, 0, 0, 1, stPreset},
        {P, "FrameSlider_Hindrance_Disorder", skFloat, 0, 2, 5, stPreset},
        {P, "FrameSlider_Hindrance_Upper_Limit", skFloat, 0.5, 0.9, 1, stPreset},
        {P, "FrameSlider_Hindrance_Pigment", skFloat, 0, 0, 0.03, stNone},
        {P, "FrameSlider_Surf_Capacity", skFloat, 0.1, 1, 1, stPreset},
        {P, "FrameSlider_evapor_Surf", skFloat, 0, 0, 1, stNone},
        {P, "FrameSlider_EvaporBoundary", skFloat, 0, 1, 2, stPreset},
        {P, "FrameSlider_AdvectMod", skFloat, 0, 0.24, 1, stPreset},
        {P, "FrameSlider_Omega", skFloat, 0, 0.5, 1, stPreset},
        {P, "CheckBox_Paper_Wrap_Around", skBool, 0, 0, 1, stPreset},
        {P, "CheckBox_MaskmrhoRemap", skBool, 0, 1, 1, stNone},
        {P, "FrBarSpinEdit_Mask_MaxRho_Remap0", skFloat, 0, 0.37, 1, stNone},
        {P, "FrBarSpinEdit_Mask_MaxRho_Remap1", skFloat, 0, 0.32, 1, stNone},
        {P, "CheckBox_Streak_Enhancement", skBool, 0, 1, 1, stPreset},
        {P, "ComboBox_Streak_Mode", skChoice, -1, 2, 4, stNone},
        {P, "CheckBox_StreakNew", skBool, 0, 0, 1, stNone},
        {P, "BarSpinEdit_Streak_NormalizedDeg", skFloat, 0.01, 0.3, 2, stMain},
        {P, "BarSpinEdit_Streak_ScaleNew", skFloat, 0.01, 0.04, 2, stMain},
        {P, "FrameSlider_Streak_Perturb_Factor2", skFloat, 0, 0.17, 1, stNone},
        {P, "ComboBox_StreakHQ", skChoice, -1, 0, 2, stNone},
        {P, "FrameSlider_Enhancement_Streak_Scale", skFloat, 0, 0.2, 1, stNone},
        {P, "CheckBox_RenderWithDither", skBool, 0, 1, 1, stPreset},
        {P, "FrameSlider_Flow_Dither_Factor2", skFloat, 0, 0.17, 1, stNone},
        {P, "FrameSlider_Flow_Dither_Thres_Exp", skFloat, 0.01, 0.01, 0.1, stNone},
        {P, "CheckBox_Dithering_Experiment_thres", skBool, 0, 0, 1, stNone},
        {P, "CheckBox_Render_Enhance_Auto_Feather", skBool, 0, 1, 1, stNone},
        {P, "CheckBox_Render_Enhance_Auto_Dither", skBool, 0, 0, 1, stNone},
        {P, "CheckBox_Enhancement_ScaleAdjusted", skBool, 0, 0, 1, stNone},
        {P, "CheckBox_Streak_TC_Center", skBool, 0, 0, 1, stNone},
        {P, "FrameSlider_Render_Enhance_Master2", skFloat, 0, 1, 2, stNone},
        {P, "scSwitch_ManualToggle", skBool, 0, 1, 1, stNone},
        {P, "scGPSwitch_Streaks_animated", skBool, 0, 0, 1, stNone},
        {P, "CheckBox_Render_Enhance_Backtrace", skBool, 0, 0, 1, stNone},
        {P, "FrameSlider_BacktraceDryThres", skFloat, 0, 0.08, 0.15, stMain},
        // ---- settings window: the footprint's depth divisor (the slider stops above 0: it divides)
        {S, "FrameSlider_Depth_Max_Delta", skFloat, 0.01, 1, 2, stNone},
        // ---- paper-operations panel: the paper-format presets (every value read is also written)
        {O, "PaintMapDim_Width", skInt, 1, 256, 2147483647.0, stPreset},
        {O, "PaintMapDim_Height", skInt, 1, 256, 2147483647.0, stPreset},
        {O, "LBMRatio", skInt, 1, 1, 4, stPreset},
        {O, "DMRatio", skInt, 1, 4, 4, stPreset},
        {O, "SRRatio", skInt, 1, 4, 4, stPreset},
        {O, "OutputScale", skFloat, 1, 1, 4, stPreset},
};
// clang-format on

TEST(SettingRows, EveryRowMatchesItsControl) {
    TSettingsModel m;
    for (const TRow& r : Rows) {
        const auto id = m.Find(r.Owner, r.Name);
        ASSERT_TRUE(id) << SettingOwnerName(r.Owner) << "." << r.Name << " is missing";
        const TSettingDef& d = SettingDef(*id);
        EXPECT_EQ(d.Kind, r.Kind) << r.Name;
        EXPECT_EQ(d.Min, r.Min) << r.Name;
        EXPECT_EQ(d.Default, r.Default) << r.Name;
        EXPECT_EQ(d.Max, r.Max) << r.Name;
        EXPECT_EQ(d.Store, r.Store) << r.Name;
    }
}

TEST(SettingRows, EveryPaperMaterialAndFormatControlIsListed) {
    // The paper-material page and the format presets are listed here in full; a row the model adds
    // without a line above has no checked range.
    for (TSettingOwner owner : {P, O})
        for (const TSettingDef& d : SettingDefsOf(owner)) {
            bool listed = false;
            for (const TRow& r : Rows)
                listed = listed || (r.Owner == owner && std::string_view(r.Name) == d.Name);
            EXPECT_TRUE(listed) << SettingOwnerName(owner) << "." << d.Name;
        }
}

} // namespace
} // namespace lw
