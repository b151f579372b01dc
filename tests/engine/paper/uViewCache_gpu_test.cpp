// View caches on llvmpipe: which passes a render runs (per-layer, three-stack, dirty flags, zoom),
// sizes and the export render, thumbnails, and what the display programs make of paint (the optical
// model of docs/optics.md): glazes multiply, wet paint is darker, both stack modes agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uCacheCompositing.h"
#include "uPaper.h"
#include "uUtilsMath.h"

namespace lw {
namespace {

using test::ReadTexels;

constexpr TDim2D kPaint{128, 96};
constexpr TDim2D kView{128, 96};

class ViewCacheTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartModule());
        ASSERT_TRUE(sim->SetPaintSimDimensons(kPaint.Width, kPaint.Height, 1, 4, 1, 4.0f));
        lm().SetLayerCount(3);
        scene.FitToPaper(kPaint, *sim->GLCameraSim);
        // A smooth paper without texture, tint or granulation: colours can be checked exactly.
        artwork.TextureDegree = 0.0f;
        artwork.Granulation = {0.0f, 0.5f, 0.5f, 0.000001f};
        artwork.LayerBlend = {1.0f, 0.0f, 0.0f};
        CacheDisplayHost.Artwork = [this] { return artwork; };
        CacheDisplayHost.CacheCompositeMaterial = scene.Library.Find("CacheComposite");
        CreateGlobalViewCaches();
        BindCacheDisplay(*sim);
        setup.PaperPlane = &scene.Root;
        setup.ViewerSize = kView;
        setup.LayerCount = 3;
        InitScreenCaching(*sim, *ScreenCaching, 20, false, false, setup);
        // These tests follow which passes run: the active one runs every time, changed or not (the
        // main window's render tests check the partial pass against whole ones).
        ScreenCaching->PartialActivePass = false;
        InitThumbnailCache(*sim, *Thumbnailing, true, setup);
        InitThumbnailCache(*sim, *Thumbnailing2, false, setup);
        for (TViewCache* c : {static_cast<TViewCache*>(ScreenCaching), static_cast<TViewCache*>(Thumbnailing),
                              static_cast<TViewCache*>(Thumbnailing2)})
            c->OnPass = [this](TViewCache& cache, const TGLFBORenderer&, int layer) {
                passes[cache.Name].push_back(layer);
            };
    }
    void TearDown() override {
        FreeGlobalViewCaches();
        CacheDisplayHost = {};
        ViewCacheServices = {};
        SimModuleTest::TearDown();
    }
    TLayerManager& lm() { return *Paper->LayerManager; }
    std::vector<int> Take(const std::string& name) {
        std::vector<int> p = passes[name];
        passes.clear();
        return p;
    }
    static void FillConst(TGLTexture& t, glm::vec4 c) {
        test::FillTexture(t, t.Width(), t.Height(), t.Format(), [&](int, int) { return c; });
    }
    TGLTexture& ActivePing(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    // Settled paint of colour c and amount a on layer i (the active layer's shared set or a layer's own).
    void DryPaint(int i, glm::vec4 paint) {
        if (i == lm().ActiveLayerIndex())
            FillConst(ActivePing(lm().ActiveMLPPSet().DryPaint, "DryPaintMap"), paint);
        else
            FillConst(*lm().Layer(i).BufferTex(LyDryPaintMap), paint);
    }
    glm::vec4 ExportCentre(bool withAlpha = false) {
        TPixels32 p;
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(32, 24, p, withAlpha, false, false));
        const uint32_t px = p.At(16, 12);
        return {((px >> 16) & 0xFF) / 255.0f, ((px >> 8) & 0xFF) / 255.0f, (px & 0xFF) / 255.0f,
                (px >> 24) / 255.0f};
    }
    static void ExpectColor(glm::vec4 got, glm::vec3 want, float tol = 2.5f / 255.0f) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], tol) << "channel " << k;
    }

    TPaperDisplayScene scene;
    TArtworkDisplayValues artwork;
    TScreenCacheSetup setup;
    std::map<std::string, std::vector<int>> passes;
};

TEST_F(ViewCacheTest, PerLayerRendersOnlyWhatIsDirty) {
    ScreenCaching->SetActiveLayerIndex(1);
    passes.clear();
    ScreenCaching->SetDirty(true);
    ScreenCaching->RenderNow(false);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{0, 2, 1})); // top, bottom, active
    ScreenCaching->RenderNow(false);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{1})); // clean stacks: the active layer only
    ScreenCaching->Render();
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{1}));
    CacheManager->SetDirtyByContent(true);
    ScreenCaching->Render();
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{0, 2, 1}));
    // Active layer first: no top stack; last: no bottom stack.
    ScreenCaching->SetActiveLayerIndex(0);
    ScreenCaching->RenderNow(true);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{2, 1, 0}));
    ScreenCaching->SetActiveLayerIndex(2);
    ScreenCaching->RenderNow(true);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{1, 0, 2}));
}

TEST_F(ViewCacheTest, ARenderFromInsideARenderIsReportedAndNotNested) {
    int reports = 0;
    Thumbnailing->OnRecursion = [&](TViewCache& c) {
        EXPECT_EQ(&c, Thumbnailing);
        ++reports;
    };
    Thumbnailing->OnPass = [this](TViewCache& cache, const TGLFBORenderer&, int layer) {
        passes[cache.Name].push_back(layer);
        cache.RenderNow(true); // forced or not, a pass never renders its own cache again
        cache.RenderNow(false);
    };
    Thumbnailing->SetActiveLayerIndex(1);
    Thumbnailing->RenderNow(true);
    const std::vector<int> once = Take("Thumbnailing");
    EXPECT_FALSE(once.empty());
    EXPECT_EQ(reports, 2 * static_cast<int>(once.size()));
    EXPECT_FALSE(Thumbnailing->IsRendering());
    // Outside a render nothing is reported.
    reports = 0;
    Thumbnailing->OnPass = nullptr;
    Thumbnailing->RenderNow(true);
    EXPECT_EQ(reports, 0);
}

TEST_F(ViewCacheTest, ThreeStackRendersEachStackIntoOneBufferAndABasePass) {
    ScreenCaching->SetThreeStackMode(true);
    ASSERT_EQ(ScreenCaching->LayerCount(), 4);
    EXPECT_EQ(ScreenCaching->TexLayerStack(4), nullptr);
    ScreenCaching->SetActiveLayerIndex(1);
    passes.clear();
    ScreenCaching->RenderNow(true);
    // Top: layer 0; bottom: the base (3), then layer 2; active 1.
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{0, 3, 2, 1}));
    ScreenCaching->RenderNow(false);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{1}));
    // The active layer last still renders the base beneath all layers.
    ScreenCaching->SetActiveLayerIndex(2);
    ScreenCaching->RenderNow(true);
    EXPECT_EQ(Take("ScreenCaching"), (std::vector<int>{1, 0, 3, 2}));
    // A thumbnail cache has no base pass.
    Thumbnailing2->SetThreeStackMode(true);
    Thumbnailing2->SetActiveLayerIndex(2);
    Thumbnailing2->SetEnabled(true);
    Thumbnailing2->RenderNow(true);
    EXPECT_EQ(Take("Thumbnailing2"), (std::vector<int>{1, 0, 2}));
}

TEST_F(ViewCacheTest, ThreeStackModeBuildsItsBuffersOnce) {
    ScreenCaching->SetThreeStackMode(true);
    TGLTexture* top = ScreenCaching->TexLayerStack(0);
    ScreenCaching->SetThreeStackMode(true);
    EXPECT_EQ(ScreenCaching->TexLayerStack(0), top);
    ScreenCaching->SetThreeStackMode(false);
    EXPECT_EQ(ScreenCaching->LayerCount(), 3);
    EXPECT_EQ(ScreenCaching->TexLayerStack(3), nullptr);
    EXPECT_NE(ScreenCaching->TexLayerStack(2), nullptr);
}

TEST_F(ViewCacheTest, ZoomMarksOnlyViewDependentCachesAndEqualSizeDoesNothing) {
    for (int i = 0; i < CacheManager->Count(); ++i)
        (*CacheManager)[i]->SetDirty(false);
    CacheManager->SetDirtyByView(true);
    EXPECT_TRUE(ScreenCaching->TopStackDirty() && ScreenCaching->BotStackDirty());
    EXPECT_FALSE(Thumbnailing->TopStackDirty() || Thumbnailing->BotStackDirty());
    EXPECT_FALSE(Thumbnailing2->BotStackDirty());
    EXPECT_TRUE(CacheManager->Validate());

    ScreenCaching->SetDirty(false);
    passes.clear();
    ScreenCaching->SetDimension(kView.Width, kView.Height, 1.0f, true);
    EXPECT_TRUE(Take("ScreenCaching").empty());
    EXPECT_FALSE(ScreenCaching->TopStackDirty());

    // UpdateAllCache does nothing before the main window shows.
    CacheManager->UpdateAllCache();
    EXPECT_TRUE(passes.empty());
    ViewCacheServices.MainWindowShowing = [] { return true; };
    Thumbnailing->SetEnabled(true);
    CacheManager->UpdateAllCache();
    EXPECT_EQ(passes["ScreenCaching"].size(), 3u);
    EXPECT_EQ(passes["Thumbnailing"].size(), 4u); // three layers and "MainThumb"
    EXPECT_TRUE(passes["Thumbnailing2"].empty()); // disabled
}

TEST_F(ViewCacheTest, RenderToBitmapGivesTheSizeAskedAndRestoresTheCache) {
    int before = 0, after = 0;
    ScreenCaching->OnBeforeRenderToBitmap = [&](TViewCache&, bool) { ++before; };
    ScreenCaching->OnAfterRenderToBitmap = [&](TViewCache&, bool) { ++after; };
    TPixels32 p;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(200, 150, p, false, false, false));
    EXPECT_EQ(p.Width, 200);
    EXPECT_EQ(p.Height, 150);
    EXPECT_EQ(before, 2); // the first export renders twice
    EXPECT_EQ(after, 2);
    EXPECT_EQ(ScreenCaching->Width(), kView.Width);
    EXPECT_EQ(ScreenCaching->Height(), kView.Height);
    EXPECT_EQ(ScreenCaching->TexLayerStack(0)->Dim(), kView);
    EXPECT_FALSE(ScreenCaching->IsExporting());
    EXPECT_FALSE(ScreenCaching->ToggleCamera());
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(64, 32, p, false, false, false));
    EXPECT_EQ(p.Width, 64);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    // The bracket of the module counts: nested pairs freeze and melt once.
    int freezes = 0, melts = 0;
    CacheDisplayHost.FreezeViewer = [&] { ++freezes; };
    CacheDisplayHost.MeltViewer = [&] { ++melts; };
    ScreenCacheBeforeRenderToBitmap(*sim, true);
    ScreenCacheBeforeRenderToBitmap(*sim, true);
    ScreenCacheAfterRenderToBitmap(*sim, true);
    EXPECT_EQ(melts, 0);
    ScreenCacheAfterRenderToBitmap(*sim, true);
    EXPECT_EQ(freezes, 1);
    EXPECT_EQ(melts, 1);
}

TEST_F(ViewCacheTest, GlazesMultiplyAndWetPaintIsDarker) {
    // Blank paper is the base colour.
    ExpectColor(ExportCentre(), {1.0f, 1.0f, 1.0f});
    // One full glaze shows its colour; a second glaze below multiplies it.
    const glm::vec3 c0{0.8f, 0.3f, 0.2f}, c1{0.3f, 0.6f, 0.9f};
    DryPaint(0, glm::vec4(c0, 1.0f));
    ScreenCaching->SetDirty(true);
    ExpectColor(ExportCentre(), c0);
    DryPaint(1, glm::vec4(c1, 1.0f));
    ScreenCaching->SetDirty(true);
    ExpectColor(ExportCentre(), c0 * c1, 3.5f / 255.0f);
    // Half the pigment: density halves (Beer-Lambert), lighter than full, darker than the mean with white.
    DryPaint(1, glm::vec4(0.0f));
    DryPaint(0, glm::vec4(c0, 0.5f));
    const glm::vec4 half = ExportCentre();
    ExpectColor(half, glm::sqrt(c0), 3.5f / 255.0f);
    // The same paint wet (in water) is darker.
    TActiveLayerMLPPSet set = lm().ActiveMLPPSet();
    DryPaint(0, glm::vec4(0.0f));
    FillConst(ActivePing(set.PaintMap, "PaintMap"), glm::vec4(c0, 0.5f));
    FillConst(ActivePing(set.WetMask, "MaskMap"), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    const glm::vec4 wet = ExportCentre();
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(wet[k], half[k]) << k;
    // Exported with alpha on transparent paper: unpainted paper is transparent.
    artwork.BaseColorForExport = {1.0f, 1.0f, 1.0f, 0.0f};
    FillConst(ActivePing(set.PaintMap, "PaintMap"), glm::vec4(0.0f));
    FillConst(ActivePing(set.WetMask, "MaskMap"), glm::vec4(0.0f));
    EXPECT_NEAR(ExportCentre(true).a, 0.0f, 1.0f / 255.0f);
}

// A settled edge that crosses the dry-mask texels on a slant, rendered smaller than the map (2.56 and
// 1.28 texels per pixel) and larger (0.64): along the edge, columns have a pixel of partial cover,
// the edge's share of that pixel (the footprint of a pixel at 2.56 texels makes two in five of them
// so, the B-spline of the magnified view nearly all). Read at one point per pixel, the edge at 2.56
// texels per pixel showed partial cover in fewer than a quarter of the columns: a staircase of whole
// pixels.
TEST_F(ViewCacheTest, ASlantedEdgeShowsPartialCoverAtEveryScale) {
    TGLTexture& dry = ActivePing(lm().ActiveMLPPSet().DryPaint, "DryPaintMap");
    const int W = dry.Width(), H = dry.Height();
    const double slope = 0.37; // the edge rises 0.37 texel a texel
    test::FillTexture(dry, W, H, dry.Format(), [&](int x, int y) {
        return double(y) + 0.5 > double(H) * 0.3 + slope * (double(x) + 0.5)
                   ? glm::vec4(0.1f, 0.2f, 0.6f, 1.0f)
                   : glm::vec4(0.0f);
    });
    struct TCase {
        double Scale, MinShare;
    };
    for (const TCase c : {TCase{1.0 / 2.56, 0.33}, TCase{1.0 / 1.28, 0.4}, TCase{1.0 / 0.64, 0.9}}) {
        const double scale = c.Scale;
        SCOPED_TRACE(scale);
        const int w = int(std::lround(W * scale)), h = int(std::lround(H * scale));
        ScreenCaching->SetDirty(true);
        TPixels32 p;
        ASSERT_TRUE(ScreenCaching->RenderToBitmap(w, h, p, false, false, false));
        // The paper is flat and white and the paint one colour: a pixel between the two is on the edge.
        int columns = 0, partial = 0;
        for (int x = w / 10; x < w * 9 / 10; ++x) {
            const double edge = (double(H) * 0.3 + slope * (double(x) + 0.5) / scale) * scale;
            if (edge < 3 || edge > h - 4) continue;
            ++columns;
            bool found = false;
            for (int y = 2; y < h - 2 && !found; ++y) {
                const int r = int((p.At(x, y) >> 16) & 0xFF);
                found = r > 60 && r < 200;
            }
            partial += found;
        }
        ASSERT_GT(columns, 20);
        EXPECT_GE(partial, c.MinShare * columns) << partial << " of " << columns << " columns";
    }
}

// Settled paint of a pale colour with a slanted edge and single empty texels inside it (cleared
// texels are (0, 0, 0, 0)), smaller and larger than its texels: no pixel is darker than where the
// paint lies whole. The display mixed straight colours, so an empty texel's black darkened its
// neighbours faster than their amount thinned: dark specks along the edge and around each hole.
TEST_F(ViewCacheTest, EmptyTexelsBesideSettledPaintShowNoDarkerSpecks) {
    TGLTexture& dry = ActivePing(lm().ActiveMLPPSet().DryPaint, "DryPaintMap");
    const int W = dry.Width(), H = dry.Height();
    const glm::vec4 paint{0.85f, 0.7f, 0.55f, 0.5f};
    const auto inside = [&](int x, int y) {
        return double(y) + 0.5 > double(H) * 0.3 + 0.37 * (double(x) + 0.5);
    };
    for (const double scale : {1.0 / 2.56, 1.0 / 1.28, 1.0 / 0.64}) {
        SCOPED_TRACE(scale);
        const int w = int(std::lround(W * scale)), h = int(std::lround(H * scale));
        TPixels32 whole, holed;
        FillConst(dry, paint);
        ScreenCaching->SetDirty(true);
        ASSERT_TRUE(ScreenCaching->RenderToBitmap(w, h, whole, false, false, false));
        test::FillTexture(dry, W, H, dry.Format(), [&](int x, int y) {
            return inside(x, y) && (x % 7 != 3 || y % 5 != 2) ? paint : glm::vec4(0.0f);
        });
        ScreenCaching->SetDirty(true);
        ASSERT_TRUE(ScreenCaching->RenderToBitmap(w, h, holed, false, false, false));
        int darker = 0, worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int sh : {0, 8, 16}) {
                    const int d = int((whole.At(x, y) >> sh) & 255) - int((holed.At(x, y) >> sh) & 255);
                    darker += d > 2;
                    worst = std::max(worst, d);
                }
        EXPECT_EQ(darker, 0) << "darkest by " << worst;
    }
}

TEST_F(ViewCacheTest, BothStackModesShowTheSamePicture) {
    const glm::vec4 paints[3] = {
        {0.9f, 0.5f, 0.2f, 0.6f}, {0.2f, 0.7f, 0.4f, 0.8f}, {0.4f, 0.3f, 0.9f, 1.0f}};
    artwork.LayerBlend = {0.6f, 0.3f, 0.0f}; // some body colour too
    for (int active : {0, 1, 2}) {
        lm().SetActiveLayerIndex(active);
        CacheManager->OnActiveLayerIndexChange(active);
        for (int i = 0; i < 3; ++i)
            DryPaint(i, paints[i]);
        ScreenCaching->SetThreeStackMode(false);
        const glm::vec4 perLayer = ExportCentre();
        ScreenCaching->SetThreeStackMode(true);
        const glm::vec4 threeStack = ExportCentre();
        ScreenCaching->SetThreeStackMode(false);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(perLayer[k], threeStack[k], 2.5f / 255.0f) << active << " " << k;
        // Not just paper: the painting shows.
        EXPECT_LT(perLayer.r + perLayer.g + perLayer.b, 2.5f) << active;
    }
}

TEST_F(ViewCacheTest, ThumbnailsComeBackAsImages) {
    DryPaint(1, glm::vec4(0.2f, 0.3f, 0.8f, 1.0f));
    Thumbnailing2->SetEnabled(true);
    Thumbnailing2->SetFrameDim(96, 96);
    EXPECT_EQ(Thumbnailing2->Width(), 96); // the 4:3 paper fitted into the frame
    EXPECT_EQ(Thumbnailing2->Height(), 72);
    Thumbnailing2->RenderNow(true);
    const TPixels32 big = Thumbnailing2->CreateBitmapFromThumb2(1, 64);
    EXPECT_EQ(big.Width, 64);
    EXPECT_EQ(big.Height, 48);
    const TPixels32 small = Thumbnailing2->CreateBitmapFromThumb2(1, 16, 64);
    EXPECT_EQ(small.Width, 16);
    EXPECT_EQ(small.Height, 12);
    const uint32_t px = small.At(8, 6);
    EXPECT_GT(px & 0xFF, (px >> 16) & 0xFF) << "the blue layer shows in its thumbnail";
    EXPECT_EQ(Thumbnailing2->CreateBitmapFromThumb2(7, 16).Width, 0);
    // The whole-view thumbnail.
    Thumbnailing->SetEnabled(true);
    Thumbnailing->RenderNow(true);
    const std::vector<glm::vec4> main = ReadTexels(sim->Tex("MLThumbnails", "MainThumb"));
    ASSERT_FALSE(main.empty());
    const glm::vec4 c = main[main.size() / 2 + sim->Tex("MLThumbnails", "MainThumb").Width() / 2];
    EXPECT_GT(c.b, c.r);
}

TEST_F(ViewCacheTest, EveryPassOfAThumbnailCacheAndNoOtherIsAThumbnailPass) {
    std::map<std::string, std::set<bool>> seen;
    for (TViewCache* c : {static_cast<TViewCache*>(ScreenCaching), static_cast<TViewCache*>(Thumbnailing2)})
        c->OnPass = [&](TViewCache& cache, const TGLFBORenderer&, int) {
            seen[cache.Name].insert(IsThumbnailPass());
        };
    Thumbnailing2->SetEnabled(true);
    Thumbnailing2->SetFrameDim(96, 96);
    Thumbnailing2->RenderNow(true);
    EXPECT_FALSE(IsThumbnailPass()) << "nothing is left behind for the next pass";
    ScreenCaching->RenderNow(true);
    EXPECT_EQ(seen[Thumbnailing2->Name], std::set<bool>{true});
    EXPECT_EQ(seen[ScreenCaching->Name], std::set<bool>{false});
}

TEST(ViewCacheRules, UnderlayStacksAspectFitTintAndRateText) {
    // Three-stack, active 2: layer 1 takes no underlay, layer 0 reads Temp.
    EXPECT_EQ(LayerRenderUnderlayStack(true, 2, 1, 4), -1);
    EXPECT_EQ(LayerRenderUnderlayStack(true, 2, 0, 4), 3);
    EXPECT_EQ(LayerRenderUnderlayStack(true, 0, 3, 4), -1); // the last layer starts the bottom stack
    EXPECT_EQ(LayerRenderUnderlayStack(true, 0, 2, 4), 2);
    EXPECT_EQ(LayerRenderUnderlayStack(true, 0, 1, 4), 3);
    // Per-layer: the layer below, never the active layer's buffer.
    EXPECT_EQ(LayerRenderUnderlayStack(false, 1, 0, 3), -1);
    EXPECT_EQ(LayerRenderUnderlayStack(false, 0, 1, 3), 2);
    EXPECT_EQ(LayerRenderUnderlayStack(false, 0, 2, 3), -1);
    EXPECT_EQ(AspectFit({2000, 1000}, {1000, 1000}), TVector2f(2.0f, 1.0f));
    EXPECT_EQ(AspectFit({1000, 2000}, {1000, 1000}), TVector2f(1.0f, 2.0f));
    TArtworkDisplayValues a;
    a.TextureDegree = 0.8f;
    a.PaperTexMarkOnly = true;
    EXPECT_FLOAT_EQ(PaperTintVector(a, true, false).w, -0.2f);
    EXPECT_EQ(ScreenCacheTargetFPS("60"), 60);
    EXPECT_EQ(ScreenCacheTargetFPS("sixty"), 20);
    EXPECT_EQ(ScreenCacheTargetFPS(""), 20);
}

} // namespace
} // namespace lw
