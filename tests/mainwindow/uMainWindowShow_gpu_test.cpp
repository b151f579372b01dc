// The main window over the started simulation module on the headless context: its set-up stages,
// the first show, the viewer buffer's picture, the loop's steps on the real stepper, the caption, the
// quick-stroke warm-up and display, the 2-D stamp's scale and the samples folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WindowBoundHooks.h"
#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "TestSupport.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uEffectorManager.h"
#include "uClock.h"
#include "uCommon.h"
#include "uFileIO.h"
#include "uSettingsModel.h"
#include "uSimFlowPasses.h"
#include "uStrokeRecorder.h"
#include "uStrokeRecorderBinding.h"
#include "uTexOpBindings.h"
#include "uCacheCompositing.h"
#include "uMainWindow.h"
#include "uPaper.h"
#include "uPointerToStroke.h"
#include "uPaperMatValues.h"
#include "uSimComposition.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {
namespace {

constexpr TDim2D kViewer{320, 240};

class MainWindowShowTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    // The start-up's order: FormCreate, the module's start, InitFirst, Init.
    void Start(TDim2D paper = {0, 0}) {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return kViewer; };
        win->Host.ErrorBox = [this](const std::string&, const std::string& t) { boxes.push_back(t); };
        win->FormCreate();
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(win->InitModule(paper));
        auto fit = sim->Host.SetGLPaperDimension;
        sim->Host.SetGLPaperDimension = [this, fit](TDim2D d) {
            fitted.push_back(d);
            fit(d);
        };
        win->InitFirst();
        win->Init();
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    // Declared before the window: the window's playback is bound to it until the window goes.
    TStrokeRecorder recorder;
    std::unique_ptr<TMainWindow> win;
    std::vector<TDim2D> fitted;
    std::vector<std::string> boxes;
};

TEST_F(MainWindowShowTest, A256PaperIsInitialisedTwiceAfterTheFirstShowAndOtherSizesNot) {
    Start();
    ASSERT_EQ(Paper->PaintSimDimensons.GetPaintMapDim(), (TDim2D{256, 256}));
    win->FormShow();
    EXPECT_TRUE(win->FAfterFormShow);
    EXPECT_TRUE(AppUIReady);
    EXPECT_EQ(fitted, (std::vector<TDim2D>{{1, 1}, {256, 256}}));
    EXPECT_EQ(Paper->PaintSimDimensons.GetPaintMapDim(), (TDim2D{256, 256}));
    win->FormShow(); // a second show does nothing
    EXPECT_EQ(fitted.size(), 2u);
    EXPECT_TRUE(boxes.empty());

    win.reset();
    fitted.clear();
    Start({320, 256});
    win->FormShow();
    EXPECT_TRUE(fitted.empty());
}

TEST_F(MainWindowShowTest, TheViewerShowsThePaperInTheMiddleAndTheWorkspaceAround) {
    Start();
    win->FormShow();
    EXPECT_TRUE(win->GLCadencer.Enabled());
    win->GLCadencerProgress(0.005, 0.005);
    win->RenderViewer();
    ASSERT_EQ(win->Viewer.Width(), kViewer.Width);
    // Above the middle: the brush rests at the middle.
    const glm::vec4 mid = win->Viewer.Pixel(kViewer.Width / 2, kViewer.Height * 3 / 4);
    const glm::vec4 corner = win->Viewer.Pixel(2, 2);
    // Blank paper is near white; the workspace keeps the background.
    EXPECT_GT(mid.r, 0.85f);
    EXPECT_GT(mid.g, 0.85f);
    EXPECT_GT(mid.b, 0.85f);
    EXPECT_NEAR(corner.r, 0.67f, 0.01f);
    // Freeze keeps the picture.
    win->Viewer.Freeze();
    EXPECT_FALSE(win->Viewer.Render(win->Scene.Root, *win->Scene.GLCameraUser));
    win->Viewer.Melt();
    EXPECT_TRUE(win->Viewer.Render(win->Scene.Root, *win->Scene.GLCameraUser));
    const TPixels32 shot = win->Viewer.Snapshot();
    EXPECT_EQ(shot.Width, kViewer.Width);
    EXPECT_EQ(shot.Height, kViewer.Height);
}

TEST_F(MainWindowShowTest, AStrokeShowsWhereItWasPaintedNotMirrored) {
    Start();
    win->FormShow();
    // A short stroke right of the paper's middle and towards its top (scene -z is up on screen).
    bool down = false;
    for (int i = 0; i <= 12; ++i)
        test::PoseBrush(*sim, down, 1.5f + 0.15f * i, -2.0f, 25, 0, 0.8f);
    test::PoseBrush(*sim, down, 3.3f, -2.0f, 25, 0, 0.0f);
    for (int i = 0; i < 5; ++i)
        test::PoseBrush(*sim, down, 3.3f, -2.0f, 25, 0, 0.0f);
    ScreenCaching->SetDirty(true);
    ScreenCaching->RenderNow(true);
    win->RenderViewer();
    const TPixels32 shot = win->Viewer.Snapshot(); // top row first
    double ink[2][2] = {{0, 0}, {0, 0}};           // [top?][right?]
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x) {
            const uint32_t c = shot.At(x, y);
            const int r = (c >> 16) & 0xFF, b = c & 0xFF;
            if (b > r + 20) ink[y < shot.Height / 2][x >= shot.Width / 2] += 1; // bluish paint
        }
    EXPECT_GT(ink[1][1], 20);
    EXPECT_EQ(ink[0][0] + ink[0][1] + ink[1][0], 0) << ink[0][0] << " " << ink[0][1] << " " << ink[1][0];
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowShowTest, AQuickStrokeShowsWhileItIsLaidAndScissoringRedrawsOnlyItsBox) {
    Start();
    win->FormShow();
    win->Modes.QuickStroke.SetQuickStrokeMode(true);
    // Bluish paint on the viewer, counted per quarter: [top?][right?].
    auto ink = [this] {
        ScreenCaching->SetDirty(true);
        ScreenCaching->RenderNow(true);
        ScreenCaching->Render(); // the frame loop's cache pass (in quick-stroke mode the stroke's layer)
        win->RenderViewer();
        const TPixels32 shot = win->Viewer.Snapshot(); // top row first
        std::array<std::array<int, 2>, 2> n{};
        for (int y = 0; y < shot.Height; ++y)
            for (int x = 0; x < shot.Width; ++x) {
                const uint32_t c = shot.At(x, y);
                if ((c & 0xFF) > ((c >> 16) & 0xFF) + 20) ++n[y < shot.Height / 2][x >= shot.Width / 2];
            }
        return n;
    };
    // Without scissoring a stroke towards the top right, with it one towards the top left (scene -z
    // is up on the screen); each shows on the canvas while it is still being laid.
    for (const bool scissor : {false, true}) {
        win->Modes.QuickStroke.SetQuickStrokeScissor(scissor);
        const float x0 = scissor ? -3.3f : 1.5f;
        const int side = scissor ? 0 : 1;
        bool down = false;
        for (int i = 0; i <= 12; ++i)
            test::PoseBrush(*sim, down, x0 + 0.15f * i, -2.0f, 25, 0, 0.8f);
        ASSERT_TRUE(win->NewStrokeRender()) << scissor;
        const auto during = ink();
        EXPECT_GT(during[1][side], 20) << scissor;
        EXPECT_EQ(during[0][0] + during[0][1], 0) << scissor;
        if (scissor) {
            glm::vec4 rect(0.0f);
            ASSERT_TRUE(ViewCacheServices.NewStrokeSceneRect && ViewCacheServices.NewStrokeSceneRect(rect));
            EXPECT_LT(rect.x, rect.z);
            EXPECT_LT(rect.y, rect.w);
            const TGLScissorBox box = ScreenCaching->ExtraFBOs().At(0)->ScissorBox();
            EXPECT_GT(box.Width * box.Height, 0);
            EXPECT_LT(box.Width * box.Height, kViewer.Width * kViewer.Height / 8);
        }
        for (int i = 0; i < 6; ++i)
            test::PoseBrush(*sim, down, x0 + 1.8f, -2.0f, 25, 0, 0.0f);
        win->Stroke->EndStroke(); // the pointer's release ends it in the program
        EXPECT_FALSE(win->NewStrokeRender()) << scissor;
        EXPECT_GT(ink()[1][side], 20) << "the stroke stays once it is laid " << scissor;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowShowTest, TheStampKeepsTheBrushSizeOnThePaintMapTimesItsScaling) {
    Start(TDim2D{512, 512});
    ASSERT_TRUE(EffectorManager && EffectorManager->Stamp2D && BrushHead);
    const float rows = static_cast<float>(Paper->PaintSimDimensons.GetPaintMapDim().Height);
    ASSERT_GT(rows, 0.0f);
    float last = 0;
    for (const float scaling : {4.0f, 8.0f}) {
        sim->Settings.SetFloat(TSettingsCtl::FrBarSpinEdit_Stamp2D_Scaling, scaling);
        sim->Host.OnBrushDimChange(); // what the developer page's edit runs
        const float scale = EffectorManager->Stamp2D->Scale();
        EXPECT_NEAR(scale, BrushHead->UserScale() * 64.0f / rows * scaling, 1e-4f) << scaling;
        if (last > 0) {
            EXPECT_NEAR(scale, 2 * last, 1e-4f);
        }
        last = scale;
    }
}

TEST_F(MainWindowShowTest, TheSamplesFolderIsMadeInTheDocumentsAndAFailureNamesIt) {
    Start();
    namespace fs = std::filesystem;
    const char* was = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = was ? was : "";
    const fs::path docs = test::TempHome() / "samples-docs";
    fs::remove_all(docs);
    fs::create_directories(docs);
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    EXPECT_EQ(win->LoadSampleArtworkFiles(), docs / "Lumiwash" / "Samples");
    EXPECT_TRUE(fs::is_directory(docs / "Lumiwash" / "Samples"));
    EXPECT_NO_THROW(win->LoadSampleArtworkFiles()); // there already
    fs::remove_all(docs / "Lumiwash");
    std::ofstream(docs / "Lumiwash") << "a file where the folder goes";
    try {
        win->LoadSampleArtworkFiles();
        ADD_FAILURE() << "no error";
    } catch (const ELumiwash& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create folder " + (docs / "Lumiwash" / "Samples").string()),
                  std::string::npos)
            << e.what();
    }
    if (was)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    fs::remove_all(docs);
}

TEST_F(MainWindowShowTest, TheMotionVectorIsClearedOnceWhenInputStops) {
    Start();
    win->FormShow();
    bool input = true;
    win->Host.ProcessBrushControllerInput = [&] { return input; };
    // The motion vector is the test's: the brush's own posture update would measure it again.
    win->Host.UpdateBrushPosture = [](bool, bool) {};
    auto moving = [] { BrushHead->MotionVector.FVector = TVector3f(1.0f, 0.0f, 1.0f); };
    moving();
    win->GLCadencerProgress(0.005, 0.005);
    EXPECT_FALSE(BrushHead->MotionVector.ZeroHorizontalMovement());
    input = false;
    win->GLCadencerProgress(0.005, 0.01);
    EXPECT_TRUE(BrushHead->MotionVector.ZeroHorizontalMovement());
    moving();
    win->GLCadencerProgress(0.005, 0.015);
    EXPECT_FALSE(BrushHead->MotionVector.ZeroHorizontalMovement());
    EXPECT_EQ(win->FCadencerCount, 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowShowTest, CaptionNamesTheArtworkItsSizeRateAndModes) {
    Start();
    win->Host.ArtworkName = [] { return std::string("Harbour"); };
    bool debug = false, comp = false;
    win->Host.DebugMode = [&] { return debug; };
    win->Host.CompatibilityMode = [&] { return comp; };
    const TDim2D dm = Paper->PaintSimDimensons.GetDryMaskDim();
    const std::string head =
        "Harbour (" + std::to_string(dm.Width) + " x " + std::to_string(dm.Height) + ") Zoom ";
    win->NonIdleFPS = 57.4f;
    std::string c = win->BuildCaption(12);
    EXPECT_EQ(c.rfind(head, 0), 0u) << c;
    EXPECT_NE(c.find(" - 57 FPS - Lumiwash"), std::string::npos) << c;
    EXPECT_EQ(c.find("paused"), std::string::npos);

    win->SetCaptionMsg("File packing in background 40%");
    win->SetSimulationPausedByUser(true);
    debug = comp = true;
    c = win->BuildCaption(12);
    for (const char* part : {" - File packing in background 40%", " - win (320 x 240)", " - Frame 12",
                             " - Compatibility mode", " (paused)", " - Lumiwash"})
        EXPECT_NE(c.find(part), std::string::npos) << part << " in " << c;
    EXPECT_LT(c.find("Frame 12"), c.find("Compatibility"));

    sim->FPowerSavingMode = true;
    win->Host.NoInputForAWhile = [] { return true; };
    EXPECT_NE(win->BuildCaption(0).find(" - Idling"), std::string::npos);
    // The caption bar gets it; full screen leaves it alone.
    std::vector<std::string> set;
    win->Host.SetCaption = [&](const std::string& s) { set.push_back(s); };
    win->UpdateCaption(1);
    win->FFullScreen = true;
    win->UpdateCaption(2);
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(MainWindowShowTest, CaptionZoomFollowsTheViewsZoomNotTheWindowSize) {
    Start();
    std::string caption;
    win->Host.SetCaption = [&](const std::string& s) { caption = s; };
    // Each zoom step rewrites the caption with the screen pixels per paper pixel.
    struct Case {
        std::function<void()> zoom;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {[&] { win->View.ResetView(1); }, " Zoom 1.0x"},
        {[&] { win->View.ZoomIn(); }, " Zoom 1.1x"},
        {[&] { win->View.ResetView(2); }, " Zoom 2.0x"},
        {[&] { win->View.SetPixelScale(0.5f); }, " Zoom 0.5x"},
    };
    for (const Case& c : cases) {
        c.zoom();
        EXPECT_NE(caption.find(c.shown), std::string::npos) << c.shown << " in " << caption;
    }
    // A larger window at the same zoom shows the same number.
    win->Host.ViewerSize = [] { return TDim2D{1280, 960}; };
    win->DoOnResize();
    win->UpdateCaption(0);
    EXPECT_NE(caption.find(" Zoom 0.5x"), std::string::npos) << caption;
}

TEST_F(MainWindowShowTest, PaperMaterialValuesReachThePaper) {
    using P = TPaperMatCtl;
    settings.SetFloat(P::FrameSlider_evapor_Surf, 0.4f);
    NewModule();
    win = std::make_unique<TMainWindow>(*sim);
    win->FormCreate();
    ASSERT_NE(win->Composition(), nullptr);
    test::BindLoadingGradients(); // the colour panel binds its own before the module starts
    ASSERT_TRUE(win->InitModule());
    win->InitFirst();
    win->Init();
    // The present values at once, then every change.
    EXPECT_FLOAT_EQ(Paper->Evaporation.Surface, 0.005f * 0.4f);
    EXPECT_FLOAT_EQ(Paper->Absorbance, settings.Float(P::FrameImageSlider_Absorbance));
    settings.SetFloat(P::FrameSlider_EvaporBoundary, 0.8f);
    EXPECT_FLOAT_EQ(Paper->Evaporation.Boundary, 0.005f * 0.8f);
    settings.SetFloat(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper, 0.7f);
    EXPECT_FLOAT_EQ(Paper->ColorSeepDegreeUserInput(), 0.7f);
}

TEST_F(MainWindowShowTest, TheWindowBindsTheEngineHooksItOwns) {
    // The hooks the headless start-up leaves to the main window are bound once the window has
    // started, also the stepper's, which the simulation objects' creation starts afresh.
    Start();
    win->FormShow();
    const std::vector<std::string> empty = win->Composition()->EmptyHooks();
    for (const std::string& hook : test::HooksTheMainWindowBinds())
        EXPECT_EQ(std::find(empty.begin(), empty.end(), hook), empty.end()) << hook;
    win->UserPanning = true;
    EXPECT_TRUE(SimStepper.Host.UserPanning());
    win->UserPanning = false;
    EXPECT_FALSE(SimStepper.Host.UserPanning());
}

TEST_F(MainWindowShowTest, TheEngineReachesTheViewerFileStateAndKeysThroughTheWindow) {
    Start();
    win->FormShow();
    // Each freeze from the engine holds the window's viewer buffer until its melt.
    for (auto [freeze, melt] : {std::pair{sim->LayerOps.FreezeViewer, sim->LayerOps.MeltViewer},
                                std::pair{sim->ExtraImageOps.FreezeViewer, sim->ExtraImageOps.MeltViewer},
                                std::pair{CacheDisplayHost.FreezeViewer, CacheDisplayHost.MeltViewer}}) {
        freeze();
        EXPECT_TRUE(win->Viewer.Frozen());
        melt();
        EXPECT_FALSE(win->Viewer.Frozen());
    }
    // The current artwork file: a version-15 file moves to the version it will be written in.
    const TCurrentArtworkFile saved = CurrentArtworkFile;
    CurrentArtworkFile.FFileVersion = 15;
    EXPECT_EQ(sim->LayerOps.ArtworkFileVersion(), 15);
    sim->LayerOps.FileVersionToSave();
    EXPECT_EQ(CurrentArtworkFile.FFileVersion, 19);
    sim->LayerOps.SetFileStatus(true);
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsUnSaved);
    sim->LayerOps.SetFileStatus(false);
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsNewBlank);
    CurrentArtworkFile.FileStatus = fsLoaded; // the content an opening artwork brings keeps it loaded
    sim->ArtworkLoading = true;
    sim->LayerOps.SetFileStatus(true);
    sim->ArtworkLoading = false;
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsLoaded);
    CurrentArtworkFile = saved;
    // The Ctrl key as the cursor manager holds it, for the stepper and the flow pass alike.
    win->CursorManager->CtrlPressed = true;
    EXPECT_TRUE(SimStepper.Host.CtrlPressed());
    EXPECT_TRUE(sim->FlowPasses()->Host.CtrlPressed());
    win->CursorManager->CtrlPressed = false;
    EXPECT_FALSE(SimStepper.Host.CtrlPressed());
    // The view's scale reaches the texture operations and the composite.
    EXPECT_FLOAT_EQ(sim->TexOpHost.MainCameraSceneScale(), win->Scene.GLCameraUser->SceneScale);
    EXPECT_FLOAT_EQ(CacheDisplayHost.PixelScaling(), win->View.GetPixelScaling());
}

TEST_F(MainWindowShowTest, ARecordedDepositionSliderMoveArrivesOnReplay) {
    // Both deposition sliders are recorded as 'd' while recording and set again on playback.
    StrokeRecorder = &recorder;
    Start();
    win->FormShow();
    auto binding = std::make_unique<TStrokeRecorderBinding>(recorder, *sim, win->Composition());
    TSettingsModel& m = sim->Settings;
    const TSettingId blend = TColorsCtl::FrameImageSlider_Color_Blend;
    const TSettingId seep = TPaperMatCtl::FrameImageSlider_Color_Deposit_On_Saturated_Paper;
    m.SetFloat(blend, 0.2f); // not recording: nothing
    recorder.State = srRecording;
    m.SetFloat(blend, 0.3f);
    m.SetFloat(seep, 0.8f);
    recorder.State = srNotLoaded;
    ASSERT_EQ(recorder.StrokeFrameList.Count(), 2);
    EXPECT_EQ(recorder.StrokeFrameList[0].Command, 'd');
    EXPECT_EQ(recorder.StrokeFrameList[0].Params[0], 0.0f);
    EXPECT_EQ(recorder.StrokeFrameList[1].Params[0], 1.0f);

    m.SetFloat(blend, 0.9f);
    m.SetFloat(seep, 0.1f);
    recorder.SelectAll();
    recorder.StrokeFrameIndex = 0;
    recorder.PlayLoadedStrokes();
    for (int i = 0; i < 20 && recorder.IsPlaying(); ++i)
        recorder.ProgressPlaying();
    EXPECT_FLOAT_EQ(m.Float(blend), 0.3f);
    EXPECT_FLOAT_EQ(m.Float(seep), 0.8f);
    recorder.State = srNotLoaded;
    // The binding and the window let go of the recorder while it is still there.
    binding.reset();
    win.reset();
    StrokeRecorder = nullptr;
}

TEST_F(MainWindowShowTest, AQuickStrokeStrokeDrawsItsFootprintWithTheQuickProgram) {
    // The footprint pass follows the window's quick-stroke flag, as the stepper does.
    Start();
    win->FormShow();
    std::vector<const TGLSLShader*> used;
    sim->FBOFootprintUpdate.OnBeforeRender =
        [this, &used, prior = sim->FBOFootprintUpdate.OnBeforeRender](TGLFBORenderer& r) {
            if (prior) prior(r);
            used.push_back(sim->GLTuftMesh->Material.Resolve()->Shader);
        };
    auto dab = [&](bool quick) {
        win->Modes.QuickStroke.InNewStrokeMode = quick;
        used.clear();
        bool down = false;
        for (int i = 0; i < 6; ++i)
            test::PoseBrush(*sim, down, 0.2f * i, 0.0f, 25, 0, 0.8f);
        test::PoseBrush(*sim, down, 1.2f, 0.0f, 25, 0, 0.0f);
        win->Modes.QuickStroke.InNewStrokeMode = false;
        return used;
    };
    const std::vector<const TGLSLShader*> quick = dab(true), plain = dab(false);
    ASSERT_FALSE(quick.empty());
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(quick.front(), &sim->Sh("ShFootprintEx2"));
    EXPECT_EQ(plain.front(), &sim->Sh("ShFootprint"));
}

TEST_F(MainWindowShowTest, StartUpWarmUpStrokesAndClearsALaterOneLeavesThePaintingAlone) {
    Start();
    std::vector<std::string> pointer;
    win->Host.MouseClientPos = [] { return TVector2f(160.0f, 120.0f); };
    win->Host.CatchAllPointerDown = [&](float x, float y) {
        pointer.push_back("down " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    win->Host.CatchAllPointerUp = [&](float, float) { pointer.push_back("up"); };
    // At start-up (before the first show): one stroke at the cursor's client position, then nothing
    // of it is kept.
    win->SetNeedPromptSave(true);
    win->PreloadQSMShaders();
    EXPECT_EQ(pointer, (std::vector<std::string>{"down 160,120", "up"}));
    EXPECT_FALSE(win->NeedPromptSave());
    EXPECT_FALSE(UndoManager->CanUndo());
    win->PreloadQSMShaders(); // once only
    EXPECT_EQ(pointer.size(), 2u);

    // Turned on while painting: no stroke, the history and the unsaved mark stay.
    win.reset();
    pointer.clear();
    Start();
    win->Host.CatchAllPointerDown = [&](float, float) { pointer.push_back("down"); };
    win->FormShow();
    UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0), true);
    ASSERT_TRUE(UndoManager->CanUndo());
    win->SetNeedPromptSave(true);
    win->PreloadQSMShaders();
    EXPECT_TRUE(pointer.empty());
    EXPECT_TRUE(win->NeedPromptSave());
    EXPECT_TRUE(UndoManager->CanUndo());
    EXPECT_TRUE(win->FQSMShaderPreloaded);
}

TEST_F(MainWindowShowTest, DamagedStrokeFilesPlayedOneAfterAnotherEndNothing) {
    // Three damaged recordings, as a batch plays them one after the other: a brush size of a
    // million, one of a thousand million, layer lines with absurd numbers.
    StrokeRecorder = &recorder;
    Start();
    win->FormShow();
    auto binding = std::make_unique<TStrokeRecorderBinding>(recorder, *sim, win->Composition());
    // One stroke across the paper after the given command lines.
    auto stroke = [](const std::string& commands) {
        std::string s = "# Lumiwash Stroke File v0.6\r\n" + commands;
        auto pose = [&s](float x, float y, float pressure) {
            char line[128];
            std::snprintf(line, sizeof line, "s %9.5f %9.5f %9.5f  25.00000   5.00000   0.00000 %9.5f \r\n",
                          x, -2.0f, y, pressure);
            s += line;
        };
        pose(-4, 0.11f, 0);
        for (int i = 0; i <= 20; ++i)
            pose(-4.0f + 0.4f * static_cast<float>(i), -0.1f, 0.7f);
        pose(4, 0.11f, 0);
        pose(4, 0.11f, 0);
        return s;
    };
    const std::vector<std::string> files = {stroke("B 1000000 \r\n"), stroke("B 1e9 \r\n"),
                                            stroke("L 1e9 -3 \r\nL 0 5 \r\nL 1 1 \r\n")};
    const std::filesystem::path folder = test::TempHome() / "damaged";
    std::filesystem::create_directories(folder);
    for (size_t k = 0; k < files.size(); ++k) {
        const std::filesystem::path f = folder / ("d" + std::to_string(k) + ".QST");
        std::ofstream(f, std::ios::binary) << files[k];
        ASSERT_TRUE(recorder.LoadRecordingFromFile(f)) << f;
        recorder.PlayLoadedStrokes();
        for (int i = 0; i < 2000 && recorder.IsPlaying(); ++i) {
            win->AdvanceSimAndVisual();
            win->RenderViewer();
        }
        EXPECT_FALSE(recorder.IsPlaying());
        EXPECT_LE(sim->Settings.Max(TBrushCtl::FrameSlider_Brush_Size), 12.0);
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    recorder.State = srNotLoaded;
    binding.reset();
    win.reset();
    StrokeRecorder = nullptr;
}

} // namespace
} // namespace lw
