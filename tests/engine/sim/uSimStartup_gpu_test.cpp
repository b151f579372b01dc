// The module's full headless start-up as the app, the tools and the benchmarks run it: which hooks
// its composition root leaves empty, and the behaviours that only exist once the hooks are bound
// (mesh and stripe choice per pass, drying, the grey view, the eraser's composite, the fatal
// texture path, the wetness slider).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindowBoundHooks.h"
#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uExtraImage.h"
#include "uPaper.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uTuft.h"
#include "uUndoManager.h"

namespace lw {
namespace {

// The hooks a full headless start-up leaves empty, by their owner: one the headless start-up does
// not make (the main window, the stroke recorder's binding; the main window's own test checks its
// group is bound), or work not built yet that will bind them. An owner that binds its hooks
// removes them here; nothing else may be empty.
const std::map<std::string, std::vector<std::string>>& UnboundHooksByOwner() {
    static const std::map<std::string, std::vector<std::string>> list = {
        {"the main window (binds these when it starts; the headless start-up has none)",
         test::HooksTheMainWindowBinds()},
        {"the main window's debug texture planes (not built)",
         {
             "TLayerOpsHooks.DebugPlanesVisible",
             "TLayerOpsHooks.RebuildDebugPlanes",
             "TCacheDisplayHost.GetRenderHiddenDebugPlane",
             "TCacheDisplayHost.SetRenderHiddenDebugPlane",
         }},
        {"the main window's screen hints and wait cursor (bound by the main window)",
         {
             "TLayerOpsHooks.ScreenHint",
             "TLayerOpsHooks.ScreenHintDone",
             "TLayerOpsHooks.WaitCursor",
         }},
        {"the object fader and the on-canvas icons (not built)",
         {
             "TPaintSimHost.BrushActivity",
             "TPaintSimHost.BrushParamChange",
         }},
        {"the layer-move tool (moving a layer with the pointer, not built)",
         {
             "TSimStepperHost.MovingLayer",
         }},
        {"the main window's HUD: the brush hint, the tuft pictures and the loading display (the window's "
         "overlay module binds these; the headless start-up has none)",
         {
             "TSimStrokeHost.ShowToolSwitchHint",
             "TVisDisplayHost.TuftDryMap",
             "TVisDisplayHost.TuftVisRGBA",
             "TVisDisplayHost.HUDLoadingColorSize",
             "TVisDisplayHost.HUDLoadingWaterAlpha",
             "TVisDisplayHost.LoadingWaterDrop",
             "TVisDisplayHost.TuftLoadingUI",
         }},
        {"the stroke recorder's binding (the app and lw_replay make it; the headless start-up has none)",
         {
             "TBrushLoading.OnRecordCommand",
             "TPaper.OnRecordCommand",
             "TSimStrokeHost.RecordCommand",
             "TSimStrokeHost.RecordSkeleton",
             "TSimStrokeHost.Recording",
             "TColorsHooks.RecordDeposition",
             "TPaperMatHooks.RecordDeposition",
         }},
        {"the brush panel",
         {
             "TBrushHeadHost.SettingsInitialized",
             "TBrushHeadHost.ShowRenderDab",
             "TSimStepperHost.StiffnessSetting",
             "TSimStrokeHost.BrushSetToolMode",
             "TSimStrokeHost.SetFeibaiEasy",
             "TPaintSimHost.OnSprayerModeChange",
         }},
        {"the colour panel (the program's composition binds these with the panel; the headless start-up has none)",
         test::HooksTheColourPanelBinds()},
        {"the layers panel (its layer hooks are bound by the forms' composition root; the headless start-up has none)",
         {
             "TExtraImageOpsHooks.UnderlayChanged",
             "TExtraImageOpsHooks.UnderlayToggleClear",
             "TLayerOpsHooks.BeginTreeUpdate",
             "TLayerOpsHooks.EndTreeUpdate",
             "TLayerOpsHooks.ReapplyActiveLayer",
             "TLayerOpsHooks.SelectLayerRow",
             "TLayerOpsHooks.SetThumbnailLayerCount",
             "TLayerOpsHooks.SwapLayerRows",
             "TPaintSimHost.ApplyToAllLayers",
             "TVisDisplayHost.NewUIMode",
             "TVisDisplayHost.ThumbLayerVisible",
         }},
        {"the system settings dialog's binding (the eraser-residue choice)",
         {
             "TCacheDisplayHost.EraserResidueView",
         }},
        {"the settings window",
         {
             "TLayerOpsHooks.RefreshSettingsThumbnails",
             "TPaintSimHost.DefaultLayerCount",
             "TPaintSimHost.ReportMemoryUsage",
             "TPaintSimHost.SettingsSetSystemMode",
             "TSimStrokeHost.SettingsUpdateButtonStates",
         }},
        {"the effects panel",
         {
             "TVisDisplayHost.SFXImageAlphas",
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
        ASSERT_TRUE(StartThroughStartup({W, H}));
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
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(W, H, pic, false, false, false))
            << ScreenCaching->LastRenderError;
        return pic;
    }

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
    std::set_difference(empty.begin(), empty.end(), allowed.begin(), allowed.end(),
                        std::back_inserter(unexpected));
    std::set_difference(allowed.begin(), allowed.end(), empty.begin(), empty.end(),
                        std::back_inserter(nowBound));
    for (const std::string& n : unexpected)
        ADD_FAILURE() << "empty, and no unbuilt owner listed for it: " << n;
    for (const std::string& n : nowBound)
        ADD_FAILURE() << "bound now: remove it from the list: " << n;
}

TEST_F(SimStartupTest, SelfCheckListsTheEmptyHooksOnTheDebugConsole) {
    TConsole console;
    TConsole* saved = Console;
    Console = &console;
    startup->Composition().ReportEmptyHooks();
    Console = saved;
    const size_t count = startup->Composition().EmptyHooks().size();
    std::string text;
    for (const std::string& line : console.LineTexts())
        text += line + "\n";
    EXPECT_NE(text.find("Empty hook: TPaper.OnRecordCommand"), std::string::npos);
    EXPECT_NE(text.find("Empty hooks: " + std::to_string(count)), std::string::npos);
}

TEST_F(SimStartupTest, EachPassDrawsItsOwnHullsAndStripes) {
    // The dry-mask pass draws the back hull then the front one with plain stripes; the footprint
    // pass draws both hulls at once with anti-aliased stripes; stripes are off between passes.
    SimStepper.Host.ShouldUseStripe = [](TDim2D, TDim2D, int32_t, int32_t, float) {
        return std::pair{true, true};
    };
    struct TSeen {
        char Pass;
        TMeshInUse Mesh;
        TStripeMode Stripe;
    };
    std::vector<TSeen> seen;
    auto watch = [&](TGLFBORenderer& fbo, char pass) {
        fbo.OnBeforeRender = [&seen, pass, prior = fbo.OnBeforeRender](TGLFBORenderer& r) {
            const TTuftSurface& surface = *BrushHead->MainTuft().Surface;
            seen.push_back({pass, surface.MeshInUse(), surface.UseStripe()});
            if (prior) prior(r);
        };
    };
    watch(sim->FBODryMaskUpdate, 'D');
    watch(sim->FBOFootprintUpdate, 'F');
    for (int i = 1; i <= 4 && seen.size() < 3; ++i)
        Pose(-1.0f + 0.05f * float(i), 0, 0.6f);
    ASSERT_GE(seen.size(), 3u) << "the brush never dabbed";
    seen.resize(3);
    const TSeen expected[] = {{'D', uhBack, usNone}, {'D', uhFront, usNormal}, {'F', uhBackAndFront, usAA}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].Pass, expected[i].Pass) << i;
        EXPECT_EQ(seen[i].Mesh, expected[i].Mesh) << i;
        EXPECT_EQ(seen[i].Stripe, expected[i].Stripe) << i;
    }
    EXPECT_EQ(BrushHead->MainTuft().Surface->UseStripe(), usNone);
}

TEST_F(SimStartupTest, WaterDriesAfterTheStroke) {
    // The paper panel's evaporation reaches the paper at start-up: over the 900 frames after a
    // stroke its water total falls and its wet area shrinks.
    EXPECT_GT(Paper->Evaporation.Boundary, 0.0f);
    Stroke(-2.0f, 4.0f);
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    auto water = [&] {
        double sum = 0;
        for (const glm::vec4& t : test::ReadTexels(*set.LBM->PingTex(set.LBM->IndexOf("Dist0Map"))))
            sum += std::max(t.r, 0.0f) + std::max(t.b, 0.0f);
        return sum;
    };
    auto wetArea = [&] {
        int n = 0;
        for (const glm::vec4& t : test::ReadTexels(*set.WetMask->PingTex(set.WetMask->IndexOf("MaskMap"))))
            n += t.r >= 0.5f;
        return n;
    };
    const double water0 = water();
    ASSERT_GT(water0, 0.0);
    // The wet area first grows as the water spreads, then shrinks from its largest as it dries (the
    // brush's plasticity, as the brush panel sets it, lays a wetter stroke: 900 frames).
    int largest = wetArea();
    for (int i = 1; i <= 900; ++i) {
        SimStepper.Step(0.0, true);
        if (i % 100 == 0) largest = std::max(largest, wetArea());
    }
    EXPECT_LT(water(), water0 * 0.1);
    EXPECT_LT(wetArea(), largest * 0.8);
}

TEST_F(SimStartupTest, GreyViewAndEraserChooseTheComposite) {
    TGLLibMaterial* composite = CacheDisplayHost.CacheCompositeMaterial;
    ASSERT_NE(composite, nullptr);
    Stroke(-2.0f, 4.0f);
    for (int i = 0; i < 5; ++i)
        SimStepper.Step(0.0, true);
    const TPixels32 colour = Picture();
    EXPECT_EQ(composite->Shader, &sim->Sh("ShCacheComposite"));

    // "Black && White" turns the picture grey; the list's mode is the grey mode + 1.
    settings.SetBool(TSettingsCtl::scGPSwitch_BlackAndWhite, true);
    EXPECT_EQ(GetGrayMode(settings), 3);
    EXPECT_EQ(composite->Shader, &sim->Sh("ShCacheCompositeEx"));
    const TPixels32 grey = Picture();
    int coloured = 0, greyed = 0, changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t c = colour.At(x, y), g = grey.At(x, y);
            const int cr = (c >> 16) & 255, cb = c & 255, gr = (g >> 16) & 255, gg = (g >> 8) & 255,
                      gb = g & 255;
            if (cb > cr + 30) {
                ++coloured;
                greyed += std::abs(gr - gb) <= 2 && std::abs(gg - gb) <= 2;
            }
            changed += c != g;
        }
    ASSERT_GT(coloured, 100) << "no stroke to look at";
    EXPECT_EQ(greyed, coloured);
    EXPECT_GT(changed, 100);
    settings.SetBool(TSettingsCtl::scGPSwitch_BlackAndWhite, false);
    EXPECT_EQ(composite->Shader, &sim->Sh("ShCacheComposite"));

    // Erasing chooses the composite that shows the eraser; putting it down goes back.
    BrushHead->Eraser.SetControl(ecErase);
    EXPECT_EQ(composite->Shader, &sim->Sh("ShCacheCompositeEx"));
    BrushHead->Eraser.SetControl(ecOff);
    EXPECT_EQ(composite->Shader, &sim->Sh("ShCacheComposite"));
}

TEST_F(SimStartupTest, TextureSetUpFailureHaltsAfterItsBox) {
    int halts = 0;
    OnSimFatalHalt = [&halts] { ++halts; };
    sim->MLWetMask2.Delete("SeepMap"); // the next set-up cannot make its seep map
    EXPECT_FALSE(sim->SetPaintSimDimensons(W / 2, H / 2, 1, 2, 1, 1.0f));
    OnSimFatalHalt = nullptr;
    EXPECT_EQ(halts, 1);
    EXPECT_TRUE(FatalGPUError);
    FatalGPUError = false;
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_NE(prompter.Records()[0].Text.find("terminate now"), std::string::npos);
}

TEST_F(SimStartupTest, WetnessSliderAndUndoLevelReachTheBrushAndTheList) {
    // With easy levels the slider only shows the brush's water; without them it sets it; while
    // erasing it sets the eraser's strength.
    TBrushLoading& l = *BrushHead->BrushLoading;
    ASSERT_TRUE(l.EasyWetnessLevels());
    const float before = l.MasterWetness().FValue;
    settings.SetFloat(TColorsCtl::FrameSlider_Master_Wetness, 0.9f);
    EXPECT_FLOAT_EQ(l.MasterWetness().FValue, before);
    l.SetEasyWetnessLevels(false);
    settings.SetFloat(TColorsCtl::FrameSlider_Master_Wetness, 0.8f);
    EXPECT_FLOAT_EQ(l.MasterWetness().FValue, 0.8f);
    BrushHead->Eraser.SetControl(ecErase);
    settings.SetFloat(TColorsCtl::FrameSlider_Master_Wetness, 0.4f);
    EXPECT_FLOAT_EQ(BrushHead->Eraser.Strength, 0.4f);
    EXPECT_FLOAT_EQ(l.MasterWetness().FValue, 0.8f);
    BrushHead->Eraser.SetControl(ecOff);
    // The brush's water shows on the slider.
    BrushHead->SetMasterWetness(0.5f);
    EXPECT_FLOAT_EQ(settings.Float(TColorsCtl::FrameSlider_Master_Wetness), 0.5f);

    // "Auto" is the list's default: the start-up worked out the level and named it.
    EXPECT_EQ(startup->Composition().AutoUndoLevelCaption, AutoUndoLevelCaption(UndoManager->LevelOfUndo()));
    std::string shown;
    startup->Composition().ShowAutoUndoLevel = [&shown](const std::string& c) { shown = c; };
    settings.SetIndex(TSettingsCtl::ComboBox_UndoLevel, 5);
    settings.SetIndex(TSettingsCtl::ComboBox_UndoLevel, 0);
    sim->NeedRefreshMemUsage = true;
    startup->Composition().UpdateGPUMemoryUsage();
    EXPECT_EQ(shown, "Auto(" + std::to_string(UndoManager->LevelOfUndo()) + ")");
}

TEST_F(SimStartupTest, OverlayAndUnderlayKeepAlphaAndVisibilityAcrossSaveAndOpen) {
    // The artwork file writes what the overlay and underlay show and puts it back on opening.
    ASSERT_NE(Overlay, nullptr);
    ASSERT_NE(Underlay, nullptr);
    const TArtworkInfoLinks& links = Paper->ArtworkInfoLinks;
    TOverlayUnderlayValues v;
    v.OverlayLightBoxLevel = 3;
    v.OverlayBlendMode = 1;
    v.UnderlayVoxelMode = false;
    v.OverlayAlpha = 0.4f;
    v.OverlayVisible = true;
    v.UnderlayAlpha = 0.6f;
    v.UnderlayVisible = false;
    links.SetOverlayUnderlay(v);
    EXPECT_FLOAT_EQ(Overlay->Alpha(), 0.4f);
    EXPECT_FLOAT_EQ(Underlay->Alpha(), 0.0f) << "a hidden underlay shows nothing";
    EXPECT_TRUE(Overlay->BlendMultiply());

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lw_overlay_underlay.ini";
    std::string error;
    ASSERT_TRUE(SaveArtworkInfoToINIFile(file, kArtworkInfoCurrentVersion, Paper->ArtworkInfo,
                                         Paper->PaintSimDimensons, links, &error))
        << error;
    links.SetOverlayUnderlay(TOverlayUnderlayValues{});
    EXPECT_FLOAT_EQ(Underlay->Alpha(), 1.0f);

    TPaintSimDimensons dims = Paper->PaintSimDimensons;
    int32_t version = 0;
    ASSERT_TRUE(LoadArtworkInfoFromINIFile(file, dims, Paper->ArtworkInfo, version, links));
    std::filesystem::remove(file);
    const TOverlayUnderlayValues r = links.OverlayUnderlay();
    EXPECT_EQ(r.OverlayLightBoxLevel, 3);
    EXPECT_EQ(r.OverlayBlendMode, 1);
    EXPECT_FALSE(r.UnderlayVoxelMode);
    EXPECT_FLOAT_EQ(r.OverlayAlpha, 0.4f);
    EXPECT_TRUE(r.OverlayVisible);
    EXPECT_FLOAT_EQ(r.UnderlayAlpha, 0.6f);
    EXPECT_FALSE(r.UnderlayVisible);
    EXPECT_FLOAT_EQ(Overlay->Alpha(), 0.4f);
    EXPECT_FLOAT_EQ(Underlay->Alpha(), 0.0f);
}

} // namespace
} // namespace lw
