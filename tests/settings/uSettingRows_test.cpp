// Every control's name, kind, range, default and storage, written out here from the panels'
// descriptions and checked against the model's tables.
#include "uSettingsModel.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// The aliases from here to stPreset keep each entry of the table on one line, in the order owner,
// name, kind, minimum, default, maximum, storage. Settings window rows are spread over several
// stretches of the table, between those of other panels. That does no harm, since both tests match
// by owner and name and never by position.
constexpr auto S = TSettingOwner::soSettings;
constexpr auto P = TSettingOwner::soPaperMat;
// The rows of this panel all use stPreset and all have a minimum of 1, so no size, ratio or scale
// in them can be zero within its range. DMRatio and SRRatio default to 4, which is also their
// maximum, while LBMRatio defaults to 1.
constexpr auto O = TSettingOwner::soPaperOp;
// The channel defaults are indexes into a list of four, 0 to 3. Block starts at 0, Sink at 2 and
// Src at 1, which fits the "R", "B", "G" named beside the rows if the list begins R, G, B. These
// three use stNone, while the count channel, ComboBox_SFX_Count_Mod_Channel, uses stPreset.
constexpr auto F = TSettingOwner::soSFX;
// Rows of this panel use only stMain or stNone. That agrees with the table checker, which reports
// a layers row with stExtra as a problem, so a new line here with stExtra could not match a sound
// table.
constexpr auto L = TSettingOwner::soLayers;
// Three blend sliders have the same name and range here as in the layers panel:
// FrameImageSlider_Layer_Overall_Blend, FrameImageSlider_Layer_Pale_Transparency and
// FrameImageSlider_Pale_Color_Fade_Thres. Only the storage differs, stNone here and stMain there,
// so swapping the owners of a pair would show up in the storage comparison alone.
constexpr auto C = TSettingOwner::soColors;
// On/off settings are held as numbers like the rest, so their entries run from 0 to 1 and the
// default is 0 for off or 1 for on. The kind covers more than check boxes: switches, LED buttons,
// menu items and Button_ImportRunStage use it too.
constexpr auto skBool = TSettingKind::skBool;
// The kind cannot be told from the control's name. SpinEdit_Blur_Pass_Count is a whole number but
// SpinEdit_vis_bias is a float, and FrBarSpinEdit_Import_Stage is whole where the other
// FrBarSpinEdit rows are floats. A whole-number default must have no fraction: the table checker
// rejects 0.5 for this kind.
constexpr auto skInt = TSettingKind::skInt;
// Floats include settings that look like counts, such as FrameSlider_BrushMesh_Sectors with 2, 12
// and 64. The model rounds a float setting's value to single precision, but the tests here read
// the table row, which holds doubles. The numbers are therefore written as plain decimals, without
// an f suffix.
constexpr auto skFloat = TSettingKind::skFloat;
// The number is the index of the chosen item. The minimum is -1 in these rows, which stands for no
// item chosen, and ComboBox_Debug_Paper_Vis starts there. The maximum is the item count less one:
// ComboBox_GenApart_Edge_Mode has six items and a maximum of 5. Adding an item to a list therefore
// means raising the maximum here by one.
constexpr auto skChoice = TSettingKind::skChoice;
// Used by one row, FrColorButton_PaperBaseColor. Its range is 0 to 0xFFFFFF, or 16777215, which is
// three full bytes and fits a double exactly. The default equals the maximum, which is white
// whichever order the colour bytes are in.
constexpr auto skColor = TSettingKind::skColor;
// Marks a setting that the general storage does not keep, but read the note beside a row before
// taking its value as lost. ShowHintForAction_LayerMerge has stNone, yet its note says that it is
// kept in negated form under another name.
constexpr auto stNone = TSettingStore::stNone;
// Expected for rows of the settings window, the paper-material panel and the layers panel. In the
// settings window it is rare: CheckBox_DebugUndoBuffer is the row that has it, where its
// neighbours have stBoth, stExtra or stNone.
constexpr auto stMain = TSettingStore::stMain;
// Expected only in the settings window and the colour panel. The storage is compared as a whole
// value, so a setting that moves from stExtra to stBoth needs its line changed here even though
// its range stays as it was.
constexpr auto stExtra = TSettingStore::stExtra;
// A value of its own in the comparison: a row listed as stMain or stExtra does not match a model
// row with stBoth. Outside the settings window the only row that has it is
// FrameImageSlider_Color_Blend in the colour panel.
constexpr auto stBoth = TSettingStore::stBoth;
// Expected for paper-material, paper-operations and special-effects rows, and for no row of the
// settings window, layers or colour panel. In the colour panel the table checker reports it as a
// problem.
constexpr auto stPreset = TSettingStore::stPreset;

// One expected row, filled by position. The entries are typed out by hand so that they can
// disagree with the model; generating them from its tables would make the comparison prove
// nothing. To change a range or default on purpose, edit the model's table and the matching entry
// together.
struct TRow {
    // Together with Name this identifies the control, since a name may occur once in each of
    // several panels. A wrong owner makes the lookup fail as missing or, for a shared name,
    // compares the entry with the other panel's row.
    TSettingOwner Owner;
    // The bare control name without a panel prefix, because the owner is handed to the lookup
    // separately. It must match the model's spelling, including odd ones such as Paper_Textue or
    // Ampitude. The pointer refers to a string literal, which lives as long as the program, so
    // nothing has to own it.
    const char* Name;
    // Listed apart from the range because the range does not settle it: 0, 1, 1 appears on check
    // boxes and on float sliders alike, so a slider turned into a switch would otherwise pass
    // unnoticed.
    TSettingKind Kind;
    // The default stands in the middle, and as all three are doubles the compiler accepts them in
    // any order. FrameSlider_Stripe_Rect_Thres is written 3, 30, 30: minimum 3, default 30,
    // maximum 30. Doubles also hold the limits of a 32-bit integer exactly, which
    // SpinEdit_ArtworkFileVersion needs for its range of -2147483648 to 2147483647.
    double Min, Default, Max;
    // Closes the entry, so a line cut short still compiles: the storage would then be
    // value-initialised, as happens to members left out of a braced list. Write it out on each
    // line.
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
        {S, "scGPSwitch_BlackAndWhite", skBool, 0, 0, 1, stExtra},
        {S, "ComboBox_GrayScaleMode", skChoice, -1, 2, 2, stExtra},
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
        // group scExPanel_ImportSettledPaint
        {S, "CheckBox_Paste_Replace", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Import_AutoStage", skBool, 0, 1, 1, stNone},
        {S, "FrBarSpinEdit_Import_Stage", skInt, 0, 1, 10, stNone},
        {S, "Button_ImportRunStage", skBool, 0, 0, 1, stNone},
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
        {S, "CheckBox_FlowMask_Enabled", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FlowMask_2ndorder_correction", skBool, 0, 1, 1, stNone},
        {S, "ComboBox_FlowMask_Gen_Interval", skChoice, -1, 0, 5, stNone},
        {S, "FrBarSpinEdit_FlowMask_passcount", skFloat, 1, 1, 20, stNone},
        {S, "FrBarSpinEdit_FlowMask_PadCount", skFloat, 0, 5, 10, stNone},
        {S, "FrBarSpinEdit_FlowMask_Thres", skFloat, 0, 0, 3.5, stNone},
        {S, "FrBarSpinEdit_FlowMaskVelMul0", skFloat, 0, 0.5, 1, stNone},
        {S, "FrBarSpinEdit_FlowPattern_u_Normalized", skFloat, 0, 0.5, 1, stNone},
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
        // ---- settings window: controls with change handlers of their own that set engine state
        // group scExPanel_Input
        {S, "CheckBox_Windows_Ink", skBool, 0, 0, 1, stNone}, // follows the stylus API list, "Wintab" at first
        // group scExPanel_BrushPen
        {S, "FrameSlider_ConsumeRateWet", skFloat, 0.1, 0.5, 1, stExtra},
        {S, "FrameSlider_ConsumeRateDry", skFloat, 0.1, 0.5, 1, stExtra},
        // group scExPanel_System
        {S, "ComboBox_UndoLevel", skChoice, -1, 0, 12, stExtra},
        // group scExPanel_Debug_Brush_Sim
        {S, "CheckBox_RootTurn_Lock", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_MainBeforeLinkMesh", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_DabEnabled", skBool, 0, 1, 1, stNone},
        {S, "FrameSlider_BrushMesh_Divisions", skFloat, 1, 2, 10, stBoth},
        {S, "FrameSlider_BrushMesh_Sectors", skFloat, 2, 12, 64, stBoth},
        {S, "FrameSlider_Motion_Vector_Lerp", skFloat, 0, 0.95, 1, stBoth},
        {S, "FrameSlider_Motion_Vector_Lerp_Feibai_Speed", skFloat, 0, 0.5, 1, stNone},
        {S, "FrameSlider_Motion_Thres", skFloat, 0.01, 0.1, 0.5, stBoth},
        {S, "FrameSlider_Stripe_Min_Width", skFloat, 0, 0.04, 1, stBoth},
        {S, "FrameSlider_Stripe_Max_Width", skFloat, 0, 0.15, 5, stBoth},
        {S, "FrameSlider_Stripe_AA_Width", skFloat, 0, 0.07, 1, stBoth},
        {S, "FrameSlider_Stripe_ShiftScale", skFloat, -1.5, 1, 1.5, stNone},
        {S, "CheckBox_LinkStripe_Enabled", skBool, 0, 1, 1, stExtra},
        {S, "ComboBox_BrushStripe", skChoice, -1, 2, 2, stNone},
        // group scExPanel_Debug_Brush_Sim_Advanced
        {S, "CheckBox_ContHessianUpdate", skBool, 0, 0, 1, stBoth},
        {S, "CheckBox_NormalizeAngles", skBool, 0, 1, 1, stBoth},
        {S, "FrameSlider_Jump_Threshold", skFloat, 0.1, 30, 100, stBoth},
        {S, "CheckBox_Brush_Avoid_Spread_Fluctuate", skBool, 0, 1, 1, stNone},
        {S, "SpinEdit_SQPTol", skFloat, 0.0001, 0.0001, 0.01, stBoth},
        {S, "SpinEdit_SQP_FD_Tol", skFloat, 0.0001, 0.0001, 0.01, stBoth},
        {S, "SpinEdit_SQP_Mach_EPS", skFloat, 0.0001, 0.0001, 0.01, stBoth},
        {S, "FrameSlider_SQP_IterationLimit", skFloat, 1, 10, 20, stBoth},
        {S, "CheckBox_Dotted_Line", skBool, 0, 0, 1, stNone},
        {S, "FrameSlider_Dotted_Line", skFloat, 0.05, 0.1, 0.5, stNone},
        // group scExPanel_Debug_Paint_Sim
        {S, "CheckBox_singleFrameProgress", skBool, 0, 0, 1, stNone},
        {S, "FrameSlider_FlowSimFreq", skFloat, 1, 1, 10, stBoth},
        {S, "CheckBox_Color_Advection_Enabled", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Mask_Evolution_Enabled", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_WaterFlow_LBM_Enabled", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_Dry_Mask_Evolution_Enabled", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_DryOnDryModeEnabled", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FPS_Acc_Mod", skBool, 0, 1, 1, stNone},
        // group scExPanel_Debug__Paint_Sim_Advanced
        {S, "ComboBoxEx_Advection_Scheme", skChoice, -1, 1, 2, stNone},
        {S, "ComboBox_Texture_Precision", skChoice, -1, 1, 1, stBoth},
        {S, "FrameSlider_WetMask_Sync_Interval", skFloat, 1, 5, 10, stBoth},
        {S, "ComboBox_Blur_Mode", skChoice, -1, 4, 7, stBoth},
        {S, "CheckBox_BlurPassEnabled", skBool, 0, 1, 1, stNone},
        {S, "SpinEdit_FixAggrePassCount", skInt, 1, 3, 10, stNone},
        // group scExPanel_Debug_Performance
        {S, "CheckBox_Cache_Direct_Render", skBool, 0, 0, 1, stNone},
        {S, "ComboBox_CachedRendering", skChoice, -1, 0, 4, stNone},
        {S, "CheckBox_UndoSubCopy", skBool, 0, 0, 1, stBoth},
        {S, "CheckBox_SaveUndo_StrokeUp", skBool, 0, 0, 1, stNone},
        {S, "ComboBox_HQ_Mode", skChoice, -1, 2, 3, stNone},
        {S, "CheckBox_FileIO_Ind_Zip", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_FileIO_Pack_Zip", skBool, 0, 1, 1, stNone},
        {S, "CheckBox_ClearDryMaskzw", skBool, 0, 1, 1, stExtra},
        // group scExPanel_Debug_UI
        {S, "FrameSlider_Brush_Outline_Width", skFloat, 1, 4, 8, stNone},
        // group scExPanel_Debug
        {S, "CheckBox_Fix_Cross_Chain", skBool, 0, 0, 1, stNone},
        {S, "CheckBox_ScissorFlow", skBool, 0, 0, 1, stNone},
        {S, "FrBarSpinEdit_DabLoadStrength", skFloat, 1, 15, 20, stExtra},
        {S, "FrameSlider_VeryEasyWetness", skFloat, 1, 1, 12, stNone},
        // ---- paper-operations panel: the paper-format presets (every value read is also written)
        {O, "PaintMapDim_Width", skInt, 1, 256, 2147483647.0, stPreset},
        {O, "PaintMapDim_Height", skInt, 1, 256, 2147483647.0, stPreset},
        {O, "LBMRatio", skInt, 1, 1, 4, stPreset},
        {O, "DMRatio", skInt, 1, 4, 4, stPreset},
        {O, "SRRatio", skInt, 1, 4, 4, stPreset},
        {O, "OutputScale", skFloat, 1, 1, 4, stPreset},
        // ---- special-effects panel (stPreset: held by the "SFX" presets)
        // group Control Map (the three input channel lists start at "R", "B", "G" every run)
        {F, "FrLEDButton_SFX_Block", skBool, 0, 0, 1, stPreset},
        {F, "BMDSpinEdit_SFX_Block", skFloat, 0, 1, 1, stPreset},
        {F, "ComboBox_SFX_Block_Channel", skChoice, -1, 0, 3, stNone},
        {F, "FrLEDButton_SFX_Sink", skBool, 0, 0, 1, stPreset},
        {F, "BMDSpinEdit_SFX_Sink", skFloat, 0, 0, 1, stPreset},
        {F, "ComboBox_SFX_Sink_Channel", skChoice, -1, 2, 3, stNone},
        {F, "FrLEDButton_SFX_Src", skBool, 0, 0, 1, stPreset},
        {F, "BMDSpinEdit_SFX", skFloat, 0, 0.03, 1, stPreset},
        {F, "ComboBox_SFX_Src_Channel", skChoice, -1, 1, 3, stNone},
        {F, "FrLEDButton_SFX_GO1", skBool, 0, 0, 1, stNone},
        {F, "BMDSpinEdit_SFX_MaxFrameCount", skInt, 1, 5000, 10000, stPreset},
        {F, "BMDSpinEdit_SFX_MaxFrameCountDelta", skInt, -10000, 0, 10000, stPreset},
        {F, "ComboBox_SFX_Count_Mod_Channel", skChoice, -1, 0, 3, stPreset},
        {F, "FrLEDButton_MaxFrameCountMod", skBool, 0, 0, 1, stPreset},
        {F, "CheckBox_SFX_AlwaysApplyBlock", skBool, 0, 1, 1, stPreset},
        {F, "CheckBox_SFX_DryPaperWhenCounterStops", skBool, 0, 1, 1, stPreset},
        // group Src Color Map
        {F, "FrLEDButton_SFX_SrcColorMap", skBool, 0, 0, 1, stPreset},
        {F, "CheckBox_SFX_FillColorFirstFrame", skBool, 0, 1, 1, stPreset},
        // group Suminagashi (stored nowhere: marbling starts off every run; the palette scale is the
        // palette editor's own)
        {F, "scGPSwitch_Suminagashi", skBool, 0, 0, 1, stNone},
        {F, "CheckBox_LUT", skBool, 0, 1, 1, stNone},
        {F, "CheckBox_Suminagashi_AutoWetPaper", skBool, 0, 1, 1, stNone},
        {F, "FrameSlider_SuminagashiFlowRange", skFloat, 0, 100, 150, stNone},
        {F, "FrameSlider_SuminagashiLUTScale", skFloat, 1, 1, 50, stNone},
        // group Sequence Output
        {F, "CheckBox_SFX_Sequence_Frame_Anew", skBool, 0, 1, 1, stPreset},
        {F, "CheckBox_SFX_WetPaperFirst", skBool, 0, 0, 1, stPreset},
        {F, "ComboBox_SFX_Input_ColorMap_Mode", skChoice, -1, 0, 1, stPreset},
        // group Misc
        {F, "FrameSlider_SuperFlow", skFloat, 0, 0, 5, stPreset},
        {F, "ComboBox_SFX_debugMode", skChoice, -1, 2, 3, stPreset}, // kept as the named value "SFXDisplay"
        // ---- layers panel (stMain: the page's own storage in the main file)
        // group Ref. Image (External) (position and angle editors start at 0)
        {L, "BMDSpinEdit_BigRef_Pos_X", skFloat, -100, 0, 100, stNone},
        {L, "BMDSpinEdit_BigRef_Pos_Y", skFloat, -100, 0, 100, stNone},
        {L, "BMDSpinEdit_BigRef_Scale", skFloat, 0.1, 1, 50, stMain},
        {L, "BMDSpinEdit_BigRef_Angle", skFloat, -180, 0, 180, stNone},
        // group Layers (merge menu; "Show hint" is kept negated as the value "WarnLayerMerge")
        {L, "SettlePaintOnMerge", skBool, 0, 1, 1, stMain},
        {L, "ShowHintForAction_LayerMerge", skBool, 0, 1, 1, stNone},
        // group Controls (the stain slider is set to 0 on a first run)
        {L, "FrameImageSlider_Stain_fr_Bottom", skFloat, 0, 0, 1, stMain},
        {L, "FrameImageSlider_Layer_Overall_Blend", skFloat, 0, 0.5, 1, stMain},
        {L, "FrameImageSlider_Layer_Pale_Transparency", skFloat, 0, 0.5, 1, stMain},
        {L, "FrameImageSlider_Pale_Color_Fade_Thres", skFloat, 0, 0.5, 1, stMain},
        {L, "Switch_Layer_VisibleActivePaint", skBool, 0, 1, 1, stNone},
        {L, "Switch_Layer_VisibleSettledPaint", skBool, 0, 1, 1, stNone},
        // group Background (Underlay)
        {L, "ShiftbyOne1", skBool, 0, 1, 1, stMain},
        {L, "AllLayers1", skBool, 0, 0, 1, stMain},
        {L, "ShelveAlllayersasFile1", skBool, 0, 0, 1, stNone},
        {L, "FrameSlider_Underlay_Scale", skFloat, 1, 6, 16, stMain},
        {L, "FrameVisibilityIcon_BaseColor", skBool, 0, 1, 1, stNone},
        {L, "FrColorButton_PaperBaseColor", skColor, 0, 0xFFFFFF, 0xFFFFFF, stMain},
        // ---- colour panel: wetness, alpha modes, master alpha and blend controls
        // group Paint Load
        {C, "FrameSlider_Master_Wetness", skFloat, 0.01, 0.33, 1, stNone},
        {C, "ColorPickupBlend1", skBool, 0, 1, 1, stExtra},
        // group Alpha
        {C, "ComboBox_SourceAlphaMode", skChoice, -1, 0, 2, stNone},
        {C, "FrameSlider_Alpha", skFloat, 0, 1, 1, stExtra},
        {C, "Switch_RGBAMode", skBool, 0, 1, 1, stExtra},
        {C, "FrameSlider_MasterAlpha", skFloat, 0, 1, 1, stExtra},
        // group Deposition (its default is the blend popup's, which mirrors it)
        {C, "FrameImageSlider_Color_Blend", skFloat, 0, 0.5, 1, stBoth},
        // group Blend
        {C, "FrameImageSlider_Layer_Overall_Blend", skFloat, 0, 0.5, 1, stNone},
        {C, "FrameImageSlider_Layer_Pale_Transparency", skFloat, 0, 0.5, 1, stNone},
        {C, "FrameImageSlider_Pale_Color_Fade_Thres", skFloat, 0, 0.5, 1, stNone},
        {C, "CheckBox_CurrentGlazeSeparateBlend", skBool, 0, 0, 1, stNone},
};
// clang-format on

TEST(SettingRows, EveryRowMatchesItsControl) {
    // Used only to turn names into ids. No value is set or read through it, so one model serves
    // the whole loop and the order of the entries has no effect on the result.
    TSettingsModel m;
    // Goes from the hand-written list to the model, which finds entries whose control is gone,
    // renamed or changed. A control that exists only in the model is not seen by this loop; the
    // test below looks from the other side.
    for (const TRow& r : Rows) {
        // Looks in the given panel only. For the paper-material entry FrameSlider_Graininess it
        // must return that panel's row with default 0.7; a lookup by bare name would return the
        // settings window's row with default 1, and the comparisons below would fail.
        const auto id = m.Find(r.Owner, r.Name);
        // Must be an assertion that ends the test, because the result is dereferenced next and an
        // empty one has no id to give. The price is that entries after the first missing one are
        // not compared in that run, so run the test again after adding or renaming a control.
        ASSERT_TRUE(id) << SettingOwnerName(r.Owner) << "." << r.Name << " is missing";
        // Refers to the fixed description of the setting, not to its current value in the model.
        // The comparisons below therefore see the numbers as written in the table, before a float
        // setting is rounded to single precision.
        const TSettingDef& d = SettingDef(*id);
        // From here on a mismatch is recorded and the loop goes on, so one run reports all
        // differing fields of an entry and of the entries after it. When the kind differs, look at
        // it first, as a wrong kind often explains a wrong range.
        EXPECT_EQ(d.Kind, r.Kind) << r.Name;
        // The lower end can carry a rule: FrameSlider_Depth_Max_Delta starts at 0.01 because it is
        // used as a divisor, so lowering it to 0 in both places would pass here and still break
        // the calculation that uses it.
        EXPECT_EQ(d.Min, r.Min) << r.Name;
        // Compared without tolerance. FrameSlider_FeiBai_Wet_Dry_Transit has the default
        // 0.49999997, and an entry tidied up to 0.5 would fail. Copy such numbers digit for digit.
        EXPECT_EQ(d.Default, r.Default) << r.Name;
        // For a choice this also pins the number of items, but not their text or order:
        // ComboBox_Blur_Mode with a maximum of 7 stands for eight items, and swapping two of them
        // would not be noticed here.
        EXPECT_EQ(d.Max, r.Max) << r.Name;
        // A wrong storage value does not show while the program runs; the setting just fails to
        // come back, or comes back from another place, later on. The stored key itself is not
        // compared here but in the tests of the parameter tables.
        EXPECT_EQ(d.Store, r.Store) << r.Name;
    }
}

// The counterpart of the test above, going from the model to the list. It compares only owner and
// name and leaves the numbers to the first test, so the two are needed together: one proves that a
// listed control is right, the other that a control is listed at all. A panel takes part only if
// its owner is in the loop's list.
TEST(SettingRows, EveryControlOutsideTheBrushPanelIsListed) {
    // Every panel but the brush panel is listed here in full; a row the model adds without a line
    // above has no checked range.
    for (TSettingOwner owner : {S, P, O, F, L, C})
        for (const TSettingDef& d : SettingDefsOf(owner)) {
            // Starts again for each control; declared outside the inner loop so that one match
            // anywhere in the list is enough, and kept at false when no entry fits.
            bool listed = false;
            // Scans the whole list for each control, which is fast enough for a table of this size
            // and needs no index. Once an entry has matched, the remaining ones are skipped over
            // without comparing strings. The owner must match too, or the layers entry for
            // FrameImageSlider_Layer_Overall_Blend would hide a missing one in the colour panel.
            // Wrapping the name in a string_view compares the characters and not the addresses.
            for (const TRow& r : Rows)
                listed = listed || (r.Owner == owner && std::string_view(r.Name) == d.Name);
            // Does not stop at the first gap, so after adding several settings one run names each
            // of them as panel and control. For each, add an entry with its intended range,
            // default and storage, worked out from the control itself and not copied from the
            // model's row.
            EXPECT_TRUE(listed) << SettingOwnerName(owner) << "." << d.Name;
        }
}

} // namespace
} // namespace lw
