// The module's full headless start-up as the app, the tools and the benchmarks run it: which hooks
// its composition root leaves empty, and the behaviours that only exist once the hooks are bound
// (mesh and stripe choice per pass, drying, the grey view, the eraser's composite, the fatal
// texture path, the wetness slider).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uPaper.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uTuft.h"
#include "uUndoManager.h"

namespace lw {
namespace {

// The hooks a full headless start-up leaves empty, by the unbuilt owner that will bind them. An
// owner that binds its hooks removes them here; nothing else may be empty.
const std::map<std::string, std::vector<std::string>>& UnboundHooksByOwner() {
    static const std::map<std::string, std::vector<std::string>> list = {
        {"the main window",
         {
             "TBrushHeadHost.AdjustBrushHeightAboveSurface",
             "TCacheDisplayHost.CheckerScale",
             "TCacheDisplayHost.FreezeViewer",
             "TCacheDisplayHost.GetRenderHiddenDebugPlane",
             "TCacheDisplayHost.ImageExportRunning",
             "TCacheDisplayHost.InUndoRedo",
             "TCacheDisplayHost.LayersSnappedForAA",
             "TCacheDisplayHost.MeltViewer",
             "TCacheDisplayHost.PixelScaling",
             "TCacheDisplayHost.SetRenderHiddenDebugPlane",
             "TCacheDisplayHost.ShowWetArea",
             "TDepositionHost.NewStrokeMode",
             "TDepositionHost.QuickStroke",
             "TFlowPassHost.CtrlPressed",
             "TPaintSimHost.BrushActivity",
             "TPaintSimHost.BrushParamChange",
             "TPaintSimHost.ClearPromptToSave",
             "TPaintSimHost.ClearUndoHistory",
             "TPaintSimHost.MainWindowInitialized",
             "TPaintSimHost.NonIdleFrameRate",
             "TPaintSimHost.OnBrushDimChange",
             "TPaintSimHost.OnEyeDropperEnabledChange",
             "TPaintSimHost.OnPaperDimAfterChange",
             "TPaintSimHost.OnPaperDimBeforeChange",
             "TPaintSimHost.OnSprayerModeChange",
             "TPaintSimHost.OnStrokeStart",
             "TPaintSimHost.OnTuftLengthChange",
             "TPaintSimHost.PointerOverCanvas",
             "TPaintSimHost.PopPauseGPU",
             "TPaintSimHost.PreloadQuickStrokeShaders",
             "TPaintSimHost.PushPauseGPU",
             "TPaintSimHost.RenderRawPreview",
             "TPaintSimHost.ResetView",
             "TPaintSimHost.SetCadencerEnabled",
             "TPaintSimHost.SetPaperGrid",
             "TPaintSimHost.SetPromptToSave",
             "TSimStepperHost.CheckStraightenBrush",
             "TSimStepperHost.CtrlPressed",
             "TSimStepperHost.MovingLayer",
             "TSimStepperHost.OnGPUException",
             "TSimStepperHost.QuickStroke",
             "TSimStepperHost.UpdateCaption",
             "TSimStepperHost.UserPanning",
             "TSimStrokeHost.CountStroke",
             "TSimStrokeHost.ShowToolSwitchHint",
             "TSimStrokeHost.StartedUp",
             "TTexOpHost.LayersSnappedForAA",
             "TTexOpHost.MainCameraSceneScale",
             "TTexOpHost.RepaintMainViewer",
             "TVisDisplayHost.BrushColorArray",
             "TVisDisplayHost.BrushOpacity",
             "TVisDisplayHost.BrushOutline",
             "TVisDisplayHost.BrushWaterLevel",
             "TVisDisplayHost.DPIScale",
             "TVisDisplayHost.EyeDropperSample",
             "TVisDisplayHost.FerruleTopVisible",
             "TVisDisplayHost.FirstTuftRootTurn",
             "TVisDisplayHost.HUDLoadingColorSize",
             "TVisDisplayHost.HUDLoadingWaterAlpha",
             "TVisDisplayHost.InspectedTexture",
             "TVisDisplayHost.LoadingTexture",
             "TVisDisplayHost.LoadingWaterDrop",
             "TVisDisplayHost.MediumHandle",
             "TVisDisplayHost.PanningOrTouchRender",
             "TVisDisplayHost.ShadowPlaneColor",
             "TVisDisplayHost.SimpleTuft",
             "TVisDisplayHost.TexVisMap",
             "TVisDisplayHost.TipSplit",
             "TVisDisplayHost.TuftDryMap",
             "TVisDisplayHost.TuftLoadingUI",
             "TVisDisplayHost.TuftVisRGBA",
             "TVisDisplayHost.WetWholePaper",
             "TVisDisplayHost.WetnessIndicatorAlpha",
         }},
        {"the stroke recorder",
         {
             "TBrushLoading.OnRecordCommand",
             "TColorsHooks.RecordDeposition",
             "TPaper.OnRecordCommand",
             "TPaperMatHooks.RecordDeposition",
             "TSimStrokeHost.RecordCommand",
             "TSimStrokeHost.RecordSkeleton",
             "TSimStrokeHost.Recording",
         }},
        {"the artwork information",
         {
             "TCacheDisplayHost.Artwork",
             "TLayersHooks.SetLayerBlend",
             "TPaperMatHooks.SetDryTouchRemap",
             "TPaperMatHooks.SetEdgeDarkening",
             "TPaperMatHooks.SetEdgeRoughness",
             "TPaperMatHooks.SetTexBias",
             "TPaperMatHooks.SetTextureDegree",
             "TPaperMatHooks.SetUserGranulation",
             "TTexOpHost.TextureHighlightModulation",
         }},
        {"the blur manager",
         {
             "TFlowPassHost.BlurParams",
             "TSimStepperHost.BlurManagerEnabled",
             "TSimStrokeHost.BlurPassCount",
             "TSimStrokeHost.ColorBlurMode",
             "TSimStrokeHost.RearmBlurPasses",
         }},
        {"the brush panel",
         {
             "TBrushHeadHost.DebugMode",
             "TBrushHeadHost.SettingsInitialized",
             "TBrushHeadHost.ShowRenderDab",
             "TSimStepperHost.StiffnessSetting",
             "TSimStrokeHost.BrushSetToolMode",
             "TSimStrokeHost.SetFeibaiEasy",
         }},
        {"the colour panel",
         {
             "TPaintSimHost.DepositColorChange",
             "TPaintSimHost.LoadingBaseColorChange",
             "TPaintSimHost.VeryEasyLevelConsumed",
         }},
        {"the distance-map generator",
         {
             "TPaintSimHost.GenerateDistanceMap",
             "TPaintSimHost.SizeSDFGenerator",
         }},
        {"the dry-paint operations",
         {
             "TSimStrokeHost.ConvertDryPaintMap",
             "TSimStrokeHost.DryMaskFill",
             "TSimStrokeHost.RequestFixLastDab",
             "TSimStrokeHost.SetupDryPaintMapFloat",
         }},
        {"the layers panel",
         {
             "TPaintSimHost.ApplyToAllLayers",
             "TVisDisplayHost.NewUIMode",
             "TVisDisplayHost.ThumbLayerVisible",
         }},
        {"the oil panel",
         {
             "TVisDisplayHost.OilPaint",
         }},
        {"the overlay and underlay images",
         {
             "TSimStrokeHost.OverlayBrushDown",
             "TVisDisplayHost.Overlay",
             "TVisDisplayHost.Underlay",
         }},
        {"the paint settler",
         {
             "TFlowPassHost.MarkMode",
             "TFlowPassHost.SettlerVector",
             "TSimStepperHost.SettleOverlayTick",
             "TSimStepperHost.SettlerResetAutoRegional",
             "TSimStrokeHost.MaskOutSettledPaint",
         }},
        {"the paper dryer",
         {
             "TCacheDisplayHost.PaperDryerDrying",
             "TFlowPassHost.DryingState",
             "TFlowPassHost.MoistureDelta",
             "TSimStepperHost.DryCompletely",
             "TSimStepperHost.DryerApplyingMoisture",
             "TSimStepperHost.DryerProgress",
         }},
        {"the quarter mode",
         {
             "TBrushHeadHost.UndoQuarter",
             "TSimStepperHost.QuarterModeEnabled",
             "TTexOpHost.QuarterTransform",
         }},
        {"the settings window",
         {
             "TPaintSimHost.DefaultLayerCount",
             "TPaintSimHost.SettingsSetSystemMode",
             "TSimStrokeHost.SettingsUpdateButtonStates",
         }},
        {"the special-effects manager",
         {
             "TFlowPassHost.SFXActive",
             "TFlowPassHost.SFXBlockChannel",
             "TFlowPassHost.SFXChannel1Multiplier",
             "TFlowPassHost.SFXShouldApplySrcColMap",
             "TFlowPassHost.SFXSourceSink",
             "TSimStepperHost.SFXTick",
             "TVisDisplayHost.SFXChannel2",
             "TVisDisplayHost.SFXColorMapLoaded",
             "TVisDisplayHost.SFXImageAlphas",
             "TVisDisplayHost.SFXMapLoaded",
             "TVisDisplayHost.SFXSourceSink",
         }},
        {"the system settings dialog",
         {
             "TPaintSimHost.ScreenCacheRefreshFPSLimit",
             "TVisDisplayHost.DryingHint",
             "TVisDisplayHost.SpeedWhilePanning",
         }},
    };
    return list;
}

constexpr int W = 192, H = 144;

class SimStartupTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        NewModule();
        TSimStartupOptions o;
        o.ViewerSize = {W, H};
        o.PaperSize = {W, H};
        startup = std::make_unique<TSimStartup>(*sim, o);
        ASSERT_TRUE(startup->Start());
        SimStepper.FixedTimeStep = 1.0 / 60.0;
    }
    void TearDown() override {
        startup.reset();
        SimModuleTest::TearDown();
    }
    void Pose(float x, float z, float pressure) { test::PoseBrush(*sim, down, x, z, 25, 10, pressure); }
    void Stroke(float x0, float len) {
        for (int i = 1; i <= 5; ++i)
            Pose(x0, 0, 0.6f * float(i) / 5);
        for (int i = 1; i <= 20; ++i)
            Pose(x0 + len * float(i) / 20, 0, 0.6f);
        for (int i = 3; i >= 0; --i)
            Pose(x0 + len, 0, 0.6f * float(i) / 4);
        for (int i = 0; i < 3 && down; ++i)
            Pose(x0 + len, 0, 0);
    }
    TPixels32 Picture() {
        TPixels32 pic;
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(W, H, pic, false, false, false)) << ScreenCaching->LastRenderError;
        return pic;
    }

    std::unique_ptr<TSimStartup> startup;
    bool down = false;
};

TEST_F(SimStartupTest, OnlyTheHooksOfUnbuiltOwnersStayEmpty) {
    std::vector<std::string> empty = startup->Composition().EmptyHooks();
    std::sort(empty.begin(), empty.end());
    std::vector<std::string> allowed;
    for (const auto& [owner, hooks] : UnboundHooksByOwner())
        allowed.insert(allowed.end(), hooks.begin(), hooks.end());
    std::sort(allowed.begin(), allowed.end());
    std::vector<std::string> unexpected, nowBound;
    std::set_difference(empty.begin(), empty.end(), allowed.begin(), allowed.end(), std::back_inserter(unexpected));
    std::set_difference(allowed.begin(), allowed.end(), empty.begin(), empty.end(), std::back_inserter(nowBound));
    for (const std::string& n : unexpected)
        ADD_FAILURE() << "empty, and no unbuilt owner listed for it: " << n;
    for (const std::string& n : nowBound)
        ADD_FAILURE() << "bound now: remove it from the list: " << n;
}

} // namespace
} // namespace lw
