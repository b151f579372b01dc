// The main window's eyedropper over the started simulation on the headless context: the ring and
// its material are the eyedropper's; a pointer move samples the real paint under the pointer (the
// clear colour on bare paper, a layer at alpha 0 and pure white paint passed over, nothing off the
// paper); the pick loads with the pen's pressure only where the window allows; the release saves the
// pick into the pans; and the Alt step of the key poll enables only while Alt is held and puts the
// panel's source back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uClock.h"
#include "uCommon.h"
#include "uEyeDropper.h"
#include "uEyeDropperControl.h"
#include "uAlphaModeMan.h"
#include "uBrushVisuals.h"
#include "GLTestContext.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPaper.h"
#include "uSCursor.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uVisShaders.h"

namespace lw {
namespace {

constexpr TDim2D kViewer{320, 240};

class EyeDropperWindowTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        test::SimModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return kViewer; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule());
        win->InitFirst();
        win->Init();
        win->FormShow();
        ctl = win->EyeDropperCtl.get();
        ASSERT_NE(ctl, nullptr);
        ctl->Host.ColorSource = [this] { return source; };
        ctl->Host.SetColorSource = [this](int s) { source = s; };
        ctl->Host.MouseOverPanels = [this] { return overPanels; };
        SceneCursor = TSCursor{};
    }
    void TearDown() override {
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        SceneCursor = TSCursor{};
        test::SimModuleTest::TearDown();
    }
    TCustomPaintLayer& Layer(int i) { return Paper->LayerManager->Layer(i); }
    // The eyedropper samples at the viewer's centre (the paper's centre).
    TVector4f SampleAtCentre() {
        SceneCursor.Update(kViewer.Width / 2, kViewer.Height / 2);
        ctl->OnMouseMove();
        return EyeDropper->CurrentColor();
    }
    // The key poll's frame with these keys held.
    void Keys(bool alt, bool ctrl = false) {
        TKeyPollKeys k;
        k.Alt = alt;
        k.Ctrl = ctrl;
        win->KeyPoller->Poll(k, 1.0f, 1.0f / 60.0f);
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    TEyeDropperControl* ctl = nullptr;
    int source = kSourceHex;
    bool overPanels = false;
};

TEST_F(EyeDropperWindowTest, TheRingIsTheEyedroppersAndShowsWhileItIsOn) {
    ASSERT_NE(EyeDropper, nullptr);
    EXPECT_EQ(EyeDropper->OutterRing(), ctl->GLDropperOutterRing);
    EXPECT_EQ(EyeDropper->SampleMaterial(), ctl->SampleMaterial);
    EXPECT_EQ(ctl->SampleMaterial->Texture.Width(), 128);
    EXPECT_NE(ctl->SampleMaterial->Shader, nullptr);
    EXPECT_FALSE(ctl->GLDropperOutterRing->Visible);
    EyeDropper->SetEnabled(true);
    // The ring goes to the cursor, the fader hides the brush, the hint shows the loading alone.
    EXPECT_TRUE(ctl->GLDropperOutterRing->Visible);
    EXPECT_TRUE(win->HUD->Fader.ForceHidden());
    EXPECT_TRUE(win->HUD->BrushHint.ShowForEyeDropper());
    EyeDropper->SetSampleHalfWay(true);
    EXPECT_TRUE(ctl->DGL_DropperOutterRing->Visible);
    EyeDropper->SetEnabled(false);
    EXPECT_FALSE(ctl->GLDropperOutterRing->Visible || ctl->DGL_DropperOutterRing->Visible);
    EXPECT_FALSE(win->HUD->Fader.ForceHidden());
    EXPECT_FALSE(win->HUD->BrushHint.ShowForEyeDropper());
    // The application's deactivation turns it off.
    EyeDropper->SetEnabled(true);
    ctl->Deactivate();
    EXPECT_FALSE(EyeDropper->Enabled());
}

// A press refuses the stroke while the eyedropper itself is on; the colour panel's option that allows
// the eyedropper (on by default) alone leaves every press to the brush.
TEST_F(EyeDropperWindowTest, OnlyTheLiveEyedropperRefusesStrokes) {
    ASSERT_NE(EyeDropper, nullptr);
    win->Panels.EyeDropperEnabled = [] { return true; };
    EXPECT_TRUE(win->Host.CursorCanStartStroke());
    EXPECT_TRUE(win->Stroke->Host.CursorCanStartStroke());
    EyeDropper->SetEnabled(true);
    EXPECT_FALSE(win->Host.CursorCanStartStroke());
    EXPECT_FALSE(win->Stroke->Host.CursorCanStartStroke());
    EyeDropper->SetEnabled(false);
    EXPECT_TRUE(win->Host.CursorCanStartStroke());
}

TEST_F(EyeDropperWindowTest, APointerMoveSamplesTheRealPaintUnderThePointer) {
    EyeDropper->SetSampleHalfWay(false);
    EyeDropper->SetEyeDropperInclude({false, true, true});
    EyeDropper->SetEnabled(true);
    const glm::vec4 clear = sim->GetPaintMapClearColor();
    // Bare paper: the clear colour, and the ring shows the sample texture.
    EXPECT_EQ(SampleAtCentre(), clear);
    EXPECT_TRUE(ctl->SampleMaterial->TextureEnabled);
    EXPECT_EQ(VisDisplayHost.EyeDropperSample(), &ctl->SampleMaterial->Texture);

    struct TCase {
        const char* What;
        glm::vec4 Wet, Dry;
        float LayerAlpha;
        glm::vec4 Expected;
        bool Accepted;
    };
    const glm::vec4 red(0.8f, 0.1f, 0.1f, 1.0f), blue(0.1f, 0.2f, 0.9f, 1.0f), white(1.0f), none(0.0f);
    const TCase cases[] = {
        {"red wet paint", red, none, 1.0f, red, true},
        {"a layer at alpha 0 holding paint", red, none, 0.0f, clear, false},
        {"pure white wet paint over blue dry paint", white, blue, 1.0f, blue, true},
        {"wet paint with alpha 0 over blue dry paint", glm::vec4(0.5f, 0.5f, 0.5f, 0.0f), blue, 1.0f, blue, true},
    };
    for (const TCase& c : cases) {
        TCustomPaintLayer& l = Layer(0);
        TexOp->ClearTexture(*l.PaintMap(), c.Wet);
        TexOp->ClearTexture(*l.DryPaintMap(), c.Dry);
        l.PaintLayerInfo.LayerAlpha = c.LayerAlpha;
        const TVector4f got = SampleAtCentre();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.Expected[i], 0.01f) << c.What << " " << i;
        EXPECT_EQ(ctl->SampleMaterial->TextureEnabled, !c.Accepted) << c.What;
        if (c.Accepted) {
            EXPECT_EQ(VisDisplayHost.EyeDropperSample(), nullptr) << c.What;
        }
    }
    Layer(0).PaintLayerInfo.LayerAlpha = 1.0f;

    // Off the paper nothing is sampled and the last colour stays; the ring follows the pointer.
    TexOp->ClearTexture(*Layer(0).PaintMap(), red);
    SampleAtCentre();
    TexOp->ClearTexture(*Layer(0).PaintMap(), blue);
    SceneCursor.Update(2, 2); // the viewer's corner: the table beside the paper
    ctl->OnMouseMove();
    EXPECT_NEAR(EyeDropper->CurrentColor().r, red.r, 0.01f);
    EXPECT_GT(std::abs(ctl->DCDropper->Position.x), sim->GLPaperSize().x / 2);
    // A half-way stroke keeps the colour taken at its start.
    EyeDropper->SetSampleHalfWay(true);
    EyeDropper->SetStrokeDown(true);
    SampleAtCentre();
    EXPECT_NEAR(EyeDropper->CurrentColor().r, red.r, 0.01f);
    // The release ends it: the next move samples again.
    ctl->PointerUp();
    EXPECT_FALSE(EyeDropper->StrokeDown());
    EXPECT_NEAR(SampleAtCentre().b, blue.b, 0.01f);
}

// The ring drawn on the canvas: over bare paper in an RGBA artwork (whose empty paint maps hold
// (0, 0, 0, 0)) the paper shows through it rather than a black ring; over paint it shows the paint.
// The sample texture holds what the one-by-one tries leave there: the accepted sample, else the last.
TEST_F(EyeDropperWindowTest, TheRingShowsThePaperOverBarePaperAndThePaintUnderIt) {
    const TArtworkAlphaMode wasMode = AlphaModeMan.GetAlphaMode();
    AlphaModeMan.SetAlphaMode(laPreMultipliedRGBA);
    ASSERT_EQ(sim->GetPaintMapClearColor(), glm::vec4(0.0f));
    for (int i = 0; i < Paper->LayerManager->Count(); ++i) {
        TexOp->ClearTexture(*Layer(i).PaintMap(), glm::vec4(0.0f));
        TexOp->ClearTexture(*Layer(i).DryPaintMap(), glm::vec4(0.0f));
    }
    EyeDropper->SetSampleHalfWay(false);
    EyeDropper->SetEyeDropperInclude({false, true, false});
    // Canvas pixels on the ring's band, left, right, above and below its centre.
    auto band = [this](const TPixels32& p) {
        std::vector<glm::ivec3> px;
        const glm::vec3 c = ctl->DCDropper->Position;
        const float r = 0.45f * ctl->GLDropperOutterRing->Scale.x;
        const TGLRenderInfo ri = win->Scene.GLCameraUser->MakeRenderInfo(kViewer.Width, kViewer.Height);
        for (const glm::vec3 d : {glm::vec3(r, 0, 0), glm::vec3(-r, 0, 0), glm::vec3(0, 0, r), glm::vec3(0, 0, -r)}) {
            const glm::vec2 w = ProjectToViewport(ri, c + d);
            const uint32_t v = p.At(static_cast<int>(w.x), kViewer.Height - 1 - static_cast<int>(w.y));
            px.emplace_back((v >> 16) & 255, (v >> 8) & 255, v & 255);
        }
        return px;
    };
    auto canvas = [this] {
        win->RenderViewer();
        return win->Viewer.Snapshot();
    };
    const TPixels32 paper = canvas();

    EyeDropper->SetEnabled(true);
    EXPECT_EQ(SampleAtCentre(), TVector4f(0.0f));
    ASSERT_TRUE(ctl->SampleMaterial->TextureEnabled);
    EXPECT_EQ(test::ReadTexels(ctl->SampleMaterial->Texture)[0], glm::vec4(0.0f)) << "the last source's sample";
    const std::vector<glm::ivec3> bare = band(canvas()), under = band(paper);
    for (size_t i = 0; i < bare.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(bare[i][k], under[i][k], 24) << "point " << i << " channel " << k << ": the paper shows";

    const glm::vec4 red(0.8f, 0.1f, 0.1f, 1.0f);
    TexOp->ClearTexture(*Layer(0).DryPaintMap(), red);
    SampleAtCentre();
    EXPECT_FALSE(ctl->SampleMaterial->TextureEnabled);
    EXPECT_NEAR(test::ReadTexels(ctl->SampleMaterial->Texture)[0].r, red.r, 0.01f) << "the accepted sample";
    for (const glm::ivec3& c : band(canvas()))
        EXPECT_GT(c.r, c.g + 100) << c.r << " " << c.g << " " << c.b << ": the ring shows the red";
    TexOp->ClearTexture(*Layer(0).DryPaintMap(), glm::vec4(0.0f));
    AlphaModeMan.SetAlphaMode(wasMode);
}

TEST_F(EyeDropperWindowTest, ThePenLoadsTheSampleOnlyWhereTheWindowAllowsAndTheReleaseSavesAPan) {
    EyeDropper->SetSampleHalfWay(false);
    EyeDropper->SetEyeDropperInclude({false, true, false});
    EyeDropper->SetEnabled(true);
    const glm::vec4 red(0.8f, 0.1f, 0.1f, 1.0f);
    TexOp->ClearTexture(*Layer(0).PaintMap(), red);
    Layer(0).PaintLayerInfo.LayerAlpha = 1.0f;
    SampleAtCentre();
    TBrushLoading& loading = *BrushHead->BrushLoading;
    const TVector4f before = loading.LastDabColor();
    // No pressure, or the pointer over a panel: nothing is loaded.
    SceneCursor.FPressure = 0.0f;
    ctl->Pick(1e6);
    overPanels = true;
    SceneCursor.FPressure = 1.0f;
    ctl->Pick(1e6);
    EXPECT_EQ(loading.LastDabColor(), before);
    overPanels = false;
    ctl->Pick(1e6);
    EXPECT_NEAR(loading.LastDabColor().r, red.r, 0.01f);

    // The release: with auto-save down the pans take the colour and the panel shows it; up, nothing.
    std::vector<TVector4f> pans, shown;
    ctl->Host.AddPanSetItem = [&](const TVector4f& c) { pans.push_back(c); };
    ctl->Host.AssignColorToUI = [&](const TVector4f& c) { shown.push_back(c); };
    ctl->PointerUp();
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0], loading.LastDabColor());
    EXPECT_EQ(shown, pans);
    sim->Settings.SetBool(TColorsCtl::SpdBtn_EyeDropper_To_PanSet, false);
    ctl->PointerUp();
    EXPECT_EQ(pans.size(), 1u);
}

// A press loads what lies under the pointer at the press: the eyedropper switched on over crimson
// after its last sample was taken over teal (the pointer moved while it was off, so nothing sampled
// on the way) loads crimson, a hundred presses out of a hundred.
TEST_F(EyeDropperWindowTest, AHundredPressesOnOneColourLoadItAHundredTimes) {
    EyeDropper->SetSampleHalfWay(false);
    EyeDropper->SetEyeDropperInclude({false, true, false});
    TCustomPaintLayer& l = Layer(0);
    l.PaintLayerInfo.LayerAlpha = 1.0f;
    TexOp->ClearTexture(*l.DryPaintMap(), glm::vec4(0.0f));
    // Teal on the paper's left half, crimson on its right.
    TGLTexture& wet = *l.PaintMap();
    const glm::vec4 teal(0.0f, 0.5f, 0.5f, 1.0f), crimson(0.86f, 0.08f, 0.24f, 1.0f);
    std::vector<glm::vec4> texels(static_cast<size_t>(wet.Width()) * wet.Height());
    for (int y = 0; y < wet.Height(); ++y)
        for (int x = 0; x < wet.Width(); ++x)
            texels[static_cast<size_t>(y) * wet.Width() + x] = x < wet.Width() / 2 ? teal : crimson;
    wet.WriteRegion(0, 0, wet.Width(), wet.Height(), ttFloat, texels.data());
    TBrushLoading& loading = *BrushHead->BrushLoading;
    const int onTeal = kViewer.Width / 2 - 40, onCrimson = kViewer.Width / 2 + 40, y = kViewer.Height / 2;
    int crimsonLoads = 0;
    for (int i = 0; i < 100; ++i) {
        EyeDropper->SetEnabled(true);
        SceneCursor.Update(onTeal, y);
        ctl->OnMouseMove();
        ASSERT_NEAR(EyeDropper->CurrentColor().g, teal.g, 0.02f) << "sampled the teal";
        EyeDropper->SetEnabled(false);
        SceneCursor.Update(onCrimson, y);
        ctl->OnMouseMove(); // off: no sample
        EyeDropper->SetEnabled(true);
        SceneCursor.FPressure = 1.0f;
        for (int f = 0; f < 3; ++f)
            ctl->Pick(1e6);
        SceneCursor.FPressure = 0.0f;
        ctl->Pick(1.0 / 60.0);
        const TVector4f c = loading.LastDabColor();
        if (std::abs(c.r - crimson.r) < 0.02f && std::abs(c.g - crimson.g) < 0.02f && std::abs(c.b - crimson.b) < 0.02f)
            ++crimsonLoads;
    }
    EXPECT_EQ(crimsonLoads, 100);
}

TEST_F(EyeDropperWindowTest, AltEnablesOnlyWhileHeldAndPutsThePanelsSourceBack) {
    source = kSourceHex;
    Keys(false);
    EXPECT_FALSE(EyeDropper->Enabled());
    Keys(true);
    EXPECT_TRUE(EyeDropper->Enabled());
    EXPECT_EQ(source, kSourceWheel) << "no pans tab: the wheel";
    EXPECT_FALSE(EyeDropper->SampleHalfWay());
    Keys(true, true); // Ctrl: half-way
    EXPECT_TRUE(EyeDropper->SampleHalfWay());
    EXPECT_EQ(ctl->GLDropperOutterRing->SweepAngle, 90);
    Keys(false);
    EXPECT_FALSE(EyeDropper->Enabled());
    EXPECT_EQ(source, kSourceHex);

    // With the pans tab and auto-save the source goes to the pans.
    ctl->Host.PansTabVisible = [] { return true; };
    clock.Advance(2000); // past the double-press window
    Keys(true);
    EXPECT_EQ(source, kSourcePans);
    Keys(false);

    // Where Alt does nothing: over a panel window, with the switch off, in the lite modes.
    struct TCase {
        const char* What;
        std::function<void()> Set, Reset;
    };
    const TCase cases[] = {
        {"over the settings window", [this] { overPanels = true; }, [this] { overPanels = false; }},
        {"with the option off", [this] { sim->Settings.SetBool(TColorsCtl::EyeDropperToggleSwitch, false); },
         [this] { sim->Settings.SetBool(TColorsCtl::EyeDropperToggleSwitch, true); }},
        {"in a lite mode", [this] { win->KeyPoller->Host.LiteMode = [] { return true; }; },
         [this] { win->KeyPoller->Host.LiteMode = [this] { return sim->LiteMode(); }; }},
    };
    for (const TCase& c : cases) {
        clock.Advance(2000);
        c.Set();
        Keys(true);
        EXPECT_FALSE(EyeDropper->Enabled()) << c.What;
        EXPECT_EQ(source, kSourceHex) << c.What;
        Keys(false);
        c.Reset();
    }

    // The eyedropper page enables it without Alt; a stroke in progress does not.
    source = kSourceEyeDropper;
    Keys(false);
    EXPECT_TRUE(EyeDropper->Enabled());
}

TEST_F(EyeDropperWindowTest, ShiftInvertsTheReferenceSwitch) {
    // A stand-in overlay with a texture: which textures the sample asks for shows what it includes.
    TGLTexture overlayTex;
    overlayTex.SetBlankSize(4, 4);
    ASSERT_NE(Overlay, nullptr);
    const bool wasLoaded = Overlay->Loaded;
    TGLTexture* wasTex = Overlay->Texture;
    const float wasAlpha = Overlay->Alpha();
    Overlay->Loaded = true;
    Overlay->Texture = &overlayTex;
    Overlay->SetAlpha(1.0f);
    std::vector<TGLTexture*> asked;
    EyeDropper->Sampler = [&](TGLTexture* t, TVector2f, TVector2f, TGLTexture*) {
        asked.push_back(t);
        return TVector4f(0.0f);
    };
    EyeDropper->SetEnabled(true);
    for (bool reference : {false, true})
        for (bool shift : {false, true}) {
            EyeDropper->SetEyeDropperInclude({reference, false, false});
            win->CursorManager->ShiftPressed = shift;
            asked.clear();
            SampleAtCentre();
            const bool askedOverlay = !asked.empty() && asked.front() == &overlayTex;
            EXPECT_EQ(askedOverlay, reference != shift) << reference << shift;
        }
    EyeDropper->Sampler = nullptr;
    Overlay->Loaded = wasLoaded;
    Overlay->Texture = wasTex;
    Overlay->SetAlpha(wasAlpha);
}

} // namespace
} // namespace lw
