#pragma once
// The painting's hooks the main window binds when it starts (the headless start-up leaves them
// empty): the start-up self-check's allow-list and the window's own test share this list.
#include <string>
#include <vector>

namespace lw::test {

inline const std::vector<std::string>& HooksTheMainWindowBinds() {
    static const std::vector<std::string> hooks = {
        "TPaintSimHost.ClearPromptToSave",
        "TPaintSimHost.ClearUndoHistory",
        "TPaintSimHost.MainWindowInitialized",
        "TPaintSimHost.NonIdleFrameRate",
        "TPaintSimHost.OnPaperDimAfterChange",
        "TPaintSimHost.OnPaperDimBeforeChange",
        "TPaintSimHost.OnStrokeStart",
        "TPaintSimHost.OnTuftLengthChange",
        "TPaintSimHost.PopPauseGPU",
        "TPaintSimHost.PreloadQuickStrokeShaders",
        "TPaintSimHost.PushPauseGPU",
        "TPaintSimHost.ResetView",
        "TPaintSimHost.SetCadencerEnabled",
        "TPaintSimHost.SetPaperGrid",
        "TPaintSimHost.SetPromptToSave",
        "TSimParticleHost.PenInProximity",
        "TSimParticleHost.ShadowColor",
        "TSimParticleHost.ShadowRendering",
        "TSimStepperHost.QuickStroke",
        "TSimStepperHost.UpdateCaption",
        "TSimStepperHost.UserPanning",
        "TVisDisplayHost.BrushOpacity",
        "TVisDisplayHost.BrushOutline",
        "TVisDisplayHost.FerruleTopVisible",
        "TVisDisplayHost.InspectedTexture",
        "TVisDisplayHost.MediumHandle",
        "TVisDisplayHost.ShadowPlaneColor",
        "TVisDisplayHost.TexVisMap",
        "TVisDisplayHost.WetnessIndicatorAlpha",
        "TDepositionHost.QuickStroke",
        "TDepositionHost.NewStrokeMode",
        "TLayerOpsHooks.ArtworkFileVersion",
        "TLayerOpsHooks.FileVersionToSave",
        "TLayerOpsHooks.FreezeViewer",
        "TLayerOpsHooks.MeltViewer",
        "TLayerOpsHooks.RenderNow",
        "TLayerOpsHooks.SetFileStatus",
        "TExtraImageOpsHooks.FreezeViewer",
        "TExtraImageOpsHooks.MeltViewer",
        "TCacheDisplayHost.FreezeViewer",
        "TCacheDisplayHost.MeltViewer",
        "TCacheDisplayHost.CheckerScale",
        "TCacheDisplayHost.PixelScaling",
        "TCacheDisplayHost.InUndoRedo",
        "TCacheDisplayHost.LayersSnappedForAA",
        "TTexOpHost.LayersSnappedForAA",
        "TTexOpHost.MainCameraSceneScale",
        "TTexOpHost.RepaintMainViewer",
        "TVisDisplayHost.DPIScale",
        "TVisDisplayHost.PanningOrTouchRender",
        "TFlowPassHost.CtrlPressed",
        "TSimStepperHost.CtrlPressed",
        "TSimStepperHost.CheckStraightenBrush",
        "TBrushHeadHost.AdjustBrushHeightAboveSurface",
        "TBrushHeadHost.DebugMode",
        "TPaintSimHost.OnBrushDimChange",
        "TSimStrokeHost.StartedUp",
        "TSimStrokeHost.CountStroke",
        "TPaintSimHost.OnEyeDropperEnabledChange",
        "TPaintSimHost.PointerOverCanvas",
        "TVisDisplayHost.EyeDropperSample",
    };
    return hooks;
}

// The loading events the colour panel takes from the simulation, and what its RGBA switch needs of
// the artwork file and the layers panel; the settings window's composition binds them when it
// starts (the headless start-up has no panel).
inline const std::vector<std::string>& HooksTheColourPanelBinds() {
    static const std::vector<std::string> hooks = {
        "TPaintSimHost.DepositColorChange",
        "TPaintSimHost.FootprintColorMode",
        "TPaintSimHost.LoadingBaseColorChange",
        "TPaintSimHost.VeryEasyLevelConsumed",
        "TRGBASwitchHooks.FileVersion",
        "TRGBASwitchHooks.IsNewBlankArtwork",
        "TRGBASwitchHooks.UpdateToLatestVersion",
        "TRGBASwitchHooks.SetLayerBlendOptionsEnabled",
    };
    return hooks;
}

} // namespace lw::test
