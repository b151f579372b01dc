// The main window's canvas render over the started module on the headless context: the brush
// (tufts and handle) shows over the paper and goes with BrushVisible; the brush scissor box is set
// only with footprint scissoring and is put back; the view caches switch the reference image and
// overlay proxies through the window's toggles around a render and restore them.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <string>
#include <vector>

#include "SimModuleTest.h"
#include "LoadingGradients.h"
#include "uBrushHead.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uClock.h"
#include "uCommon.h"
#include "uMainWindow.h"
#include "uScreenHint.h"
#include "uSettingsModel.h"
#include "uTuft.h"
#include "uViewCache.h"
#include "uViewCacheRegulator.h"

namespace lw {
namespace {

constexpr TDim2D kViewer{320, 240};

// Keeps the canvas picture as build/artifacts/<name>.
void KeepArtifact(const std::string& name, const TPixels32& p) {
    std::error_code ec;
    const auto dir =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.Width);
    img.height = static_cast<png_uint_32>(p.Height);
    img.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&img, (dir / name).c_str(), 0, p.Pixels.data(), 0, nullptr);
}

class MainWindowRenderTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    void Start() {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return kViewer; };
        win->Host.ErrorBox = [this](const std::string&, const std::string& t) { boxes.push_back(t); };
        win->FormCreate();
        test::BindLoadingGradients(); // the colour panel binds its own before the module starts
        ASSERT_TRUE(win->InitModule());
        win->InitFirst();
        win->Init();
        win->FormShow();
    }
    // A pressed brush tilted by 25 degrees right of the paper's middle.
    void PoseBrush() {
        bool down = false;
        for (int i = 0; i < 4; ++i)
            test::PoseBrush(*sim, down, 1.5f, -1.0f, 25, 0, 0.6f);
    }
    TGLRenderInfo ViewerInfo() const {
        return win->Scene.GLCameraUser->MakeRenderInfo(kViewer.Width, kViewer.Height);
    }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::vector<std::string> boxes;
};

TEST_F(MainWindowRenderTest, TheBrushShowsOverThePaperWithItsHandleAndGoesWhenHidden) {
    Start();
    ASSERT_TRUE(win->BrushVisuals);
    PoseBrush();
    win->RenderViewer();
    const TPixels32 shown = win->Viewer.Snapshot();
    KeepArtifact("brush_viewer.png", shown);
    TBrushVisuals& b = *win->BrushVisuals;
    // The handle model follows the brush's radius and its top marker sits above the base.
    EXPECT_EQ(b.CurrentBrushHandleModel(), b.GetGLBrushHandle(BrushHead->AbsoluteRadiusInGLSpace()));
    b.UpdateBrushTopTokenObject(b.CurrentBrushHandleModel(), 5);
    win->RenderViewer();
    EXPECT_GT(b.BrushTopPos().y, BrushHead->BaseOrigin().y + 0.5f) << "the top of the handle";

    b.SetBrushVisible(false);
    win->RenderViewer();
    const TPixels32 hidden = win->Viewer.Snapshot();
    // Where the handle's middle and the tufts' middle project, the brush changed the picture.
    const TVector3f tip = BrushHead->MainTuft().TipPos(), base = BrushHead->BaseOrigin();
    const glm::vec3 top = b.BrushTopPos();
    auto differs = [&](glm::vec3 p) {
        const glm::vec2 w = ProjectToViewport(ViewerInfo(), p);
        const int x = static_cast<int>(w.x), y = kViewer.Height - 1 - static_cast<int>(w.y); // top row first
        return shown.At(x, y) != hidden.At(x, y);
    };
    const glm::vec3 g0(base.x, base.y, base.z), g1(tip.x, tip.y, tip.z);
    EXPECT_TRUE(differs(g0 + (top - g0) * 0.5f)) << "the handle";
    EXPECT_TRUE(differs(g0 + (g1 - g0) * 0.4f)) << "the tufts";
    // Far from the brush the picture is the same.
    EXPECT_EQ(shown.At(20, 20), hidden.At(20, 20));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowRenderTest, TheDevelopersShadowFallsOnThePaperBesideTheBrush) {
    Start();
    PoseBrush();
    TBrushVisuals& b = *win->BrushVisuals;
    b.UpdateBrushTopTokenObject(b.CurrentBrushHandleModel(), 5);
    // The fader sets the shadow's strength (and the brush's opacity).
    b.OnFaderAlphaChange(1.0f);
    EXPECT_FLOAT_EQ(b.GLShadowPlane->ShadowColor.a, 0.03f);
    // The first renders place the handle; then the picture holds still.
    win->RenderViewer();
    win->RenderViewer();
    const TPixels32 plain = win->Viewer.Snapshot();
    // A darker shadow than the fader's, so that the test sees it.
    b.GLShadowPlane->ShadowColor.a = 0.5f;
    win->SetShadowVisible(true);
    EXPECT_TRUE(win->Viewer.StencilBuffer());
    win->RenderViewer();
    const TPixels32 shadowed = win->Viewer.Snapshot();
    KeepArtifact("brush_shadow.png", shadowed);
    EXPECT_FALSE(b.ShadowRendering);
    // The shadow only darkens, and it falls away from the light: right of and below the brush
    // (the light comes from the view's upper left).
    auto grey = [](uint32_t c) { return static_cast<int>(c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
    const uint32_t paper = plain.At(20, 20);
    glm::vec2 brushSum(0.0f), shadowSum(0.0f);
    int brush = 0, darker = 0, lighter = 0;
    for (int y = 0; y < plain.Height; ++y)
        for (int x = 0; x < plain.Width; ++x) {
            const int before = grey(plain.At(x, y)), after = grey(shadowed.At(x, y));
            if (plain.At(x, y) != paper) {
                brushSum += glm::vec2(x, y);
                ++brush;
            }
            if (after < before - 3) {
                shadowSum += glm::vec2(x, y);
                ++darker;
            }
            lighter += after > before + 3;
        }
    ASSERT_GT(brush, 100);
    EXPECT_GT(darker, 100);
    EXPECT_EQ(lighter, 0);
    const glm::vec2 brushMid = brushSum / float(brush), shadowMid = shadowSum / float(std::max(darker, 1));
    EXPECT_GT(shadowMid.x, brushMid.x + 5.0f);
    EXPECT_GT(shadowMid.y, brushMid.y + 5.0f); // rows from the top
    // Off again: the picture as before.
    win->SetShadowVisible(false);
    win->RenderViewer();
    EXPECT_EQ(win->Viewer.Snapshot().Pixels, plain.Pixels);
}

// At the fader's own strength, each part of the brush darkens the paper beside it: the tufts alone
// (with the split count of an unsplit brush and the default split width) and the handle alone.
TEST_F(MainWindowRenderTest, EachPartOfTheBrushCastsItsShadowAtTheFadersStrength) {
    Start();
    PoseBrush();
    TBrushVisuals& b = *win->BrushVisuals;
    b.UpdateBrushTopTokenObject(b.CurrentBrushHandleModel(), 5);
    b.OnFaderAlphaChange(1.0f);
    ASSERT_GT(sim->Settings.Float(TBrushCtl::FrameSlider_Tip_Split_Width), 0.0f);
    ASSERT_FALSE(sim->Settings.Bool(TBrushCtl::CheckBox_Tip_Split_Manual));
    win->RenderViewer();
    auto grey = [](uint32_t c) { return static_cast<int>(c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
    struct TCase {
        const char* Part;
        TGLBaseSceneObject* Hidden; // the other part
    };
    const TCase cases[] = {{"tufts", b.DGLBrushHandle}, {"handle", b.GLTuftMesh}, {"whole brush", nullptr}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Part);
        if (c.Hidden) c.Hidden->Visible = false;
        win->SetShadowVisible(false);
        win->RenderViewer();
        const TPixels32 plain = win->Viewer.Snapshot();
        win->SetShadowVisible(true);
        win->RenderViewer();
        const TPixels32 shadowed = win->Viewer.Snapshot();
        if (!c.Hidden) {
            KeepArtifact("shadow-off.png", plain);
            KeepArtifact("shadow-on.png", shadowed);
        }
        int darker = 0, lighter = 0;
        for (int y = 0; y < plain.Height; ++y)
            for (int x = 0; x < plain.Width; ++x) {
                const int before = grey(plain.At(x, y)), after = grey(shadowed.At(x, y));
                darker += after < before - 9; // 3 % of the paper's white, three channels
                lighter += after > before + 3;
            }
        EXPECT_GT(darker, 40);
        EXPECT_EQ(lighter, 0);
        if (c.Hidden) c.Hidden->Visible = true;
    }
}

TEST_F(MainWindowRenderTest, TheBrushScissorBoxIsSetOnlyWithFootprintScissoringAndPutBack) {
    Start();
    PoseBrush();
    win->RenderViewer();
    TBrushVisuals& b = *win->BrushVisuals;
    TVector2f mouse(100.0f, 50.0f);
    win->Host.MouseClientPos = [&mouse] { return mouse; };
    const TGLRenderInfo ri = ViewerInfo();
    glDisable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    const TGLStateSnapshot before = TGLStateSnapshot::Capture();

    sim->Settings.SetBool(TSettingsCtl::CheckBox_Scissoring, false);
    b.BrushLayerScissorEnabledRender(ri);
    EXPECT_TRUE(TGLStateSnapshot::Capture() == before) << "no scissor change with scissoring off";
    b.BrushLayerScissorDisabledRender(ri);
    EXPECT_TRUE(TGLStateSnapshot::Capture() == before);

    sim->Settings.SetBool(TSettingsCtl::CheckBox_Scissoring, true);
    ASSERT_TRUE(sim->FootprintScissoringEnabled());
    b.BrushLayerScissorEnabledRender(ri);
    const TVector3f tip = BrushHead->MainTuft().TipPos();
    const TScissorBox expected = b.LastScissorBox();
    // It holds the squares around the tip, the brush top and the mouse, and the whole footprint of
    // every tuft, which the posed brush spreads past those squares.
    const TScissorBox squares = BrushScissorBox(ri, BrushHead->AbsoluteRadiusInGLSpace(),
                                                glm::vec3(tip.x, tip.y, tip.z), b.BrushTopPos(), {100.0f, 50.0f});
    auto holds = [&expected](float x, float y) {
        return x >= expected.X && y >= expected.Y && x <= expected.X + expected.W && y <= expected.Y + expected.H;
    };
    EXPECT_TRUE(holds(squares.X, squares.Y) && holds(squares.X + squares.W, squares.Y + squares.H));
    for (int i = 0; i < BrushHead->ActiveTuftCount(); ++i) {
        const TSceneSpaceRect& r = (*BrushHead->Tufts)[i].FloatBoundingRect();
        for (float x : {r.Left, r.Right})
            for (float z : {r.Bottom, r.Top}) {
                const glm::vec2 p = ProjectToViewport(ri, {x, tip.y, z});
                EXPECT_TRUE(holds(p.x, p.y)) << "tuft " << i << " corner " << p.x << ", " << p.y;
            }
    }
    const TGLStateSnapshot on = TGLStateSnapshot::Capture();
    EXPECT_TRUE(on.ScissorTest);
    EXPECT_EQ(on.Scissor[0], expected.X);
    EXPECT_EQ(on.Scissor[3], expected.H);
    b.BrushLayerScissorDisabledRender(ri);
    const TGLStateSnapshot off = TGLStateSnapshot::Capture();
    EXPECT_FALSE(off.ScissorTest);
    EXPECT_EQ(off.Scissor[2], kViewer.Width);
    EXPECT_EQ(off.Scissor[3], kViewer.Height);

    // A whole frame with scissoring on leaves the scissor test off.
    win->RenderViewer();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(MainWindowRenderTest, TheViewCachesSwitchTheProxiesThroughTheWindowAroundARender) {
    Start();
    ASSERT_NE(ScreenCaching, nullptr);
    TBrushVisuals& b = *win->BrushVisuals;
    ASSERT_EQ(ViewCacheServices.BigRefProxy, b.GLProxyBigRef);
    ASSERT_EQ(ViewCacheServices.OverlayProxy, b.GLProxyOverlay);
    bool loaded = false;
    b.Host.BigRefLoaded = [&loaded] { return loaded; };
    b.Host.OverlayLoaded = [&loaded] { return loaded; };
    // What the proxies show while the cache renders, seen from the toggles the cache calls.
    std::vector<std::pair<bool, bool>> during; // (big reference proxy, overlay proxy)
    auto toggle = ViewCacheServices.ToggleGLProxyOverlay;
    ViewCacheServices.ToggleGLProxyOverlay = [&](bool v) {
        toggle(v);
        during.emplace_back(b.GLProxyBigRef->Visible, b.GLProxyOverlay->Visible);
    };
    for (bool isLoaded : {false, true}) {
        loaded = isLoaded;
        // The cache's screen-content pass shows the references asked for by the last render with them.
        ScreenCaching->RenderNowWithReferenceImages(true, true);
        ScreenCaching->CheckAndFixTextureSize();
        during.clear();
        ScreenCaching->RenderScreenContent(false);
        ASSERT_FALSE(during.empty()) << "the cache called the toggles";
        EXPECT_EQ(during.front(), std::make_pair(isLoaded, isLoaded)) << "loaded " << isLoaded;
        // Afterwards both are as before: hidden.
        EXPECT_FALSE(b.GLProxyBigRef->Visible);
        EXPECT_FALSE(b.GLProxyOverlay->Visible);
    }
    ViewCacheServices.ToggleGLProxyOverlay = toggle;
}


// The canvas keeps the paper's picture between renders and draws again only what changed: after a
// stroke, a pan, a zoom, a hidden and shown layer and a cache render, what shows is the same texel
// for texel as a render of the whole scene.
class PaperPictureTest : public MainWindowRenderTest {
protected:
    // Hides or shows the active layer, as the layers panel does.
    void ShowActiveLayer(bool shown) {
        ASSERT_TRUE(Paper->LayerManager->ActiveLayer());
        Paper->LayerManager->ActiveLayer()->PaintLayerInfo.LayerVisible = shown;
        if (CacheManager) CacheManager->UpdateAllCache();
    }
    // A pressed brush drawing a circle through the frame loop, the canvas rendered every frame.
    void Stroke(int frames) {
        win->Host.ProcessBrushControllerInput = [] { return true; };
        win->Host.UpdateBrushPosture = [this](bool, bool) {
            // As test::PoseBrush, the frame loop stepping the simulation.
            const float a = static_cast<float>(frame) * 0.07f;
            TBrushHead& h = *BrushHead;
            if (!down) {
                down = true;
                sim->DoStrokeDown(true);
            }
            h.SetPressure(0.6f);
            const T3DFrame f = BrushFrameFromAngles(25, 0, 0);
            const TVector3f tip(1.5f * std::cos(a), h.GetHeightForPressure(0.6f), 1.5f * std::sin(a));
            h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
        };
        for (int i = 0; i < frames; ++i, ++frame) {
            t += 1.0 / 60.0;
            win->GLCadencerProgress(1.0 / 60.0, t);
            win->RenderViewer();
        }
    }
    // The kept picture against a whole render of the same scene; both kept as artifacts.
    void ExpectSameAsWhole(const std::string& name) {
        // The brush's scissor box follows where the last render put the handle's top: one more
        // render, so that both pictures start from the same.
        win->RenderViewer();
        const TPixels32 kept = win->Viewer.Snapshot();
        win->Viewer.KeepPaperPicture = false;
        win->RenderViewer();
        const TPixels32 whole = win->Viewer.Snapshot();
        win->Viewer.KeepPaperPicture = true;
        KeepArtifact("partial_redraw_" + name + ".png", kept);
        KeepArtifact("partial_redraw_" + name + "_whole.png", whole);
        ASSERT_EQ(kept.Pixels.size(), whole.Pixels.size()) << name;
        int differ = 0;
        for (std::size_t i = 0; i < kept.Pixels.size(); ++i) {
            if (kept.Pixels[i] != whole.Pixels[i] && differ < 5)
                std::printf("%s: (%d, %d) %08x vs %08x\n", name.c_str(), int(i % kept.Width), int(i / kept.Width), kept.Pixels[i], whole.Pixels[i]);
            differ += kept.Pixels[i] != whole.Pixels[i];
        }
        EXPECT_EQ(differ, 0) << name << ": texels that differ from the whole render";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    }
    // The view's feedback runs out: the view rests.
    void Rest() { clock.Advance(TViewFeedback::kFeedbackMs + 1); }
    // One frame of the loop and the canvas without a stroke.
    void Frame() {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
        win->RenderViewer();
    }
    TPixels32 WholeRender() {
        win->Viewer.KeepPaperPicture = false;
        win->RenderViewer();
        win->Viewer.KeepPaperPicture = true;
        return win->Viewer.Snapshot();
    }
    // The mean and the largest difference of two pictures' channels (0 to 255).
    static std::pair<double, int> Difference(const TPixels32& a, const TPixels32& b) {
        EXPECT_EQ(a.Pixels.size(), b.Pixels.size());
        double sum = 0.0;
        int most = 0;
        for (std::size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i)
            for (int c = 0; c < 32; c += 8) {
                const int d = std::abs(int((a.Pixels[i] >> c) & 0xFFu) - int((b.Pixels[i] >> c) & 0xFFu));
                sum += d;
                most = std::max(most, d);
            }
        return {a.Pixels.empty() ? 0.0 : sum / (4.0 * double(a.Pixels.size())), most};
    }
    int frame = 0;
    bool down = false;
    double t = 0.0;
};

// A moving view (a drag's pans, zooms and turns, the keys' steps) shows the paper's picture kept in paper space
// through the new camera: no layer is rendered again and no composite is drawn over the canvas.
// Once the view rests, the caches render once, and the canvas shows what the full render shows.
TEST_F(PaperPictureTest, AMovingViewShowsThePaperPictureAndRendersOnceAtRest) {
    Start();
    Stroke(30);
    ASSERT_TRUE(ScreenCaching);
    ScreenCaching->RenderNow(true);
    win->RenderViewer();
    ASSERT_FALSE(win->ViewMoving());
    int layerPasses = 0;
    ScreenCaching->OnPass = [&layerPasses](TViewCache& c, const TGLFBORenderer&, int layer) {
        if (layer >= 0 && layer != c.ActiveLayerIndex()) ++layerPasses;
    };
    const int rests = win->ViewRestRenders(), moving = win->Viewer.MovingRenders();
    const int whole = win->Viewer.PaperFullDraws(), parts = win->Viewer.PaperPartDraws();
    for (int k = 0; k < 12; ++k) {
        win->View.PanViewByScreenDelta(6.0f, -3.0f);
        win->View.ZoomAboutScreenPoint(k < 6 ? 1.04f : 0.99f, {100.0f, 80.0f});
        if (k % 4 == 0) win->View.SetViewAngleDelta(2.0f, 0.0f, 160.0f, 120.0f, false);
        // The keys' zoom steps and turn, the zoom levels' reset.
        if (k == 3) win->View.ZoomIn();
        if (k == 5) win->View.SetViewAngleDelta(2.0f, 0.0f, false, false);
        if (k == 7) win->View.ZoomOut();
        if (k == 11) win->View.ResetView(0);
        Frame();
        clock.Advance(16);
    }
    EXPECT_TRUE(win->ViewMoving());
    EXPECT_EQ(layerPasses, 0) << "no layer renders again while the view moves";
    EXPECT_EQ(win->Viewer.MovingRenders(), moving + 12);
    EXPECT_EQ(win->Viewer.PaperFullDraws() + win->Viewer.PaperPartDraws(), whole + parts);
    EXPECT_EQ(win->ViewRestRenders(), rests);
    // The moving picture is the paper's composite resampled: close to a full render of this view.
    const TPixels32 moved = win->Viewer.Snapshot();
    const TPixels32 movedWhole = WholeRender();
    KeepArtifact("view_moving.png", moved);
    KeepArtifact("view_moving_whole.png", movedWhole);
    const auto [mean, most] = Difference(moved, movedWhole);
    EXPECT_LT(mean, 3.0) << "largest " << most;

    // The feedback runs out: the next frame renders the caches once.
    Rest();
    EXPECT_FALSE(win->ViewMoving());
    Frame();
    EXPECT_EQ(win->ViewRestRenders(), rests + 1);
    EXPECT_FALSE(win->ViewRenderPending());
    EXPECT_GT(layerPasses, 0) << "the layers render at rest";
    Frame();
    Frame();
    EXPECT_EQ(win->ViewRestRenders(), rests + 1) << "once";
    ScreenCaching->OnPass = nullptr;
    // At rest: the full render (every cache pass forced, the whole scene drawn), texel for texel.
    // (The paint flowed since the cache's last render: the cache takes it in, unforced; and one more
    // canvas render first: the brush's scissor box follows where the last one put the handle.)
    ScreenCaching->RenderNow(false);
    win->RenderViewer();
    win->RenderViewer();
    const TPixels32 rested = win->Viewer.Snapshot();
    ScreenCaching->RenderNow(true);
    const TPixels32 full = WholeRender();
    KeepArtifact("view_rested.png", rested);
    KeepArtifact("view_rested_full.png", full);
    const auto [restMean, restMost] = Difference(rested, full);
    EXPECT_LE(restMost, 1) << "mean " << restMean;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaperPictureTest, AStrokeAPanAZoomAndALayerToggleShowWhatAWholeRenderShows) {
    Start();
    win->RenderViewer();
    const TPixels32 before = win->Viewer.Snapshot();
    // The plain composite reads the screen cache, not the flowing maps: their writes redraw nothing,
    // the cache's renders redraw the picture whole, and the stroke shows.
    Stroke(40);
    EXPECT_EQ(win->Viewer.PaperPartDraws(), 0);
    const int wholeBefore = win->Viewer.PaperFullDraws();
    ASSERT_TRUE(ScreenCaching);
    ScreenCaching->RenderNow(true);
    win->RenderViewer();
    EXPECT_EQ(win->Viewer.PaperFullDraws(), wholeBefore + 1);
    EXPECT_NE(win->Viewer.Snapshot().Pixels, before.Pixels);
    ExpectSameAsWhole("stroke_plain");
    // The cache's renders of the painted part redraw that part of the picture, and a render that
    // changed nothing redraws nothing.
    const int parts = win->Viewer.PaperPartDraws();
    for (int k = 0; k < 6; ++k) {
        Stroke(2);
        ScreenCaching->RenderNow(false);
        win->RenderViewer();
    }
    EXPECT_GT(win->Viewer.PaperPartDraws(), parts + 2);
    ExpectSameAsWhole("cache_part");
    win->RenderViewer(); // the comparison's whole render left no picture to keep
    const int drawn = win->Viewer.PaperPartDraws() + win->Viewer.PaperFullDraws();
    win->RenderViewer();
    EXPECT_EQ(win->Viewer.PaperPartDraws() + win->Viewer.PaperFullDraws(), drawn);

    // The wet-area view reads the wet mask as it flows: most frames draw only its changed part.
    sim->FWetAreaVisOn = true;
    UpdateCacheCompositeShader(*sim);
    Stroke(40);
    EXPECT_GT(win->Viewer.PaperPartDraws(), 10);
    ExpectSameAsWhole("stroke");

    win->View.PanViewByScreenDelta(37.0f, -21.0f);
    Rest();
    Stroke(3);
    ExpectSameAsWhole("pan");
    win->View.ZoomByFactor(1.35f);
    Rest();
    Stroke(3);
    ExpectSameAsWhole("zoom");

    ShowActiveLayer(false);
    Stroke(2);
    ExpectSameAsWhole("layer_hidden");
    ShowActiveLayer(true);
    Stroke(2);
    ExpectSameAsWhole("layer_shown");

    // A render of the screen cache changes the stacks the paper reads: the next render is whole.
    const int whole = win->Viewer.PaperFullDraws();
    ScreenCaching->RenderNow(true);
    win->RenderViewer();
    EXPECT_EQ(win->Viewer.PaperFullDraws(), whole + 1);
    ExpectSameAsWhole("cache_render");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaperPictureTest, TheScreenCacheDrawsInPartWhatAWholePassDraws) {
    Start();
    ASSERT_TRUE(ScreenCaching);
    ASSERT_TRUE(ScreenCaching->PartialActivePass);
    // The active layer's film after a render as it comes (in part, or none), then after a whole
    // render of the same inputs: texel for texel the same.
    auto film = [] {
        TGLTexture* t = ScreenCaching->TexLayerStack(ScreenCaching->ActiveLayerIndex());
        EXPECT_TRUE(t);
        std::vector<uint8_t> texels(static_cast<std::size_t>(t->Width()) * t->Height() * 4 *
                                    TexelTypeChannelBytes(TexelTypeOf(t->Format())));
        t->ReadImage(TexelTypeOf(t->Format()), texels.data(), texels.size());
        return texels;
    };
    int step = 0;
    auto expectSame = [&](const std::string& name) {
        ScreenCaching->RenderNow(false);
        const std::vector<uint8_t> kept = film();
        ScreenCaching->ForceWholeActivePass = true;
        ScreenCaching->RenderNow(false);
        ScreenCaching->ForceWholeActivePass = false;
        const std::vector<uint8_t> whole = film();
        ASSERT_EQ(kept.size(), whole.size()) << name;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            differ += kept[i] != whole[i];
        EXPECT_EQ(differ, 0u) << name << " (step " << step << "): bytes that differ from a whole pass";
        ++step;
    };
    // Flowing paint: each render follows the strokes and the water since the last one.
    for (int k = 0; k < 12; ++k) {
        Stroke(k % 3 + 1);
        expectSame("stroke");
    }
    const TViewCache::TActivePassCounts n = ScreenCaching->ActivePassCounts();
    // (The stroke's first frames write the maps whole.)
    EXPECT_GE(n.Part, 5) << ScreenCaching->ActivePassWhyWhole();
    // Nothing changed: nothing is drawn, and what the cache holds is what a pass would draw.
    expectSame("still");
    EXPECT_GT(ScreenCaching->ActivePassCounts().Skipped, n.Skipped);

    // A view change, a display change and a layer toggle draw whole; painting goes on in part.
    win->View.PanViewByScreenDelta(37.0f, -21.0f);
    win->View.ZoomByFactor(1.35f);
    Stroke(2);
    expectSame("pan_zoom");
    sim->FWetAreaVisOn = true;
    UpdateCacheCompositeShader(*sim);
    Stroke(2);
    expectSame("wet_area_view");
    ShowActiveLayer(false);
    Stroke(2);
    expectSame("layer_hidden");
    ShowActiveLayer(true);
    const int whole = ScreenCaching->ActivePassCounts().Whole;
    for (int k = 0; k < 4; ++k) {
        Stroke(2);
        expectSame("layer_shown");
    }
    EXPECT_GT(ScreenCaching->ActivePassCounts().Part, n.Part + 2);
    EXPECT_GE(ScreenCaching->ActivePassCounts().Whole, whole);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaperPictureTest, TinyHugeAndResizedViewersLeaveNoStaleRegion) {
    Start();
    GLint maxTex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    ASSERT_GT(maxTex, 0);
    // 1 x 1, the texture limit each way, and back to a viewer larger than the paper.
    const TDim2D sizes[] = {{1, 1}, {maxTex, 2}, {3, maxTex}, {kViewer.Width, kViewer.Height}, {640, 480}};
    TDim2D size = kViewer;
    win->Host.ViewerSize = [&size] { return size; };
    for (const TDim2D& d : sizes) {
        size = d;
        Stroke(4);
        ExpectSameAsWhole("size_" + std::to_string(d.Width) + "x" + std::to_string(d.Height));
    }
    EXPECT_TRUE(boxes.empty());
}


TEST_F(MainWindowRenderTest, TheViewCachesPaceTheirRendersByTheWindowsFrameRate) {
    Start();
    win->NonIdleFPS = 45.0f;
    EXPECT_DOUBLE_EQ(NonIdleFPS(), 45.0);
    // At 45 frames a second the screen cache renders 15 times a second, not once.
    ASSERT_TRUE(ScreenCaching);
    ScreenCaching->Regulator->RegulateCachingFPS(NonIdleFPS());
    EXPECT_EQ(ScreenCaching->Regulator->CurrentCachingFPS(), 15);
    win.reset();
    EXPECT_DOUBLE_EQ(NonIdleFPS(), 0.0) << "no window, no frame rate";
}

} // namespace
} // namespace lw
