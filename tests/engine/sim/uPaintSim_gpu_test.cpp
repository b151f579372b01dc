// The simulation module on llvmpipe: start-up, the texture table, the precision switch, the shader
// bindings, the system and render modes and the lite-to-full conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLShader.h"
#include "uGLUtils.h"
#include "uPaper.h"

namespace lw {
namespace {

using test::ReadTexels;

// Swaps the host's hooks for counters and flags, then compares the module's textures, shaders and
// visible objects with expected sizes, formats, bindings and texels. SetUp installs the hooks
// before Init; a test then calls InitModule, or leaves it out to look at the bare layout or at a
// failing start. Known colours are written with TexOp, an operation is run, and Ping, Pong and
// Texel read the active layer's set back. LiteToFullTest adds lite ink to that set-up and switches
// modes, with the user's answers queued in the prompter beforehand.
class PaintSimTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        NewModule();
        // The hooks go in between NewModule and Init, so calls made during start-up are seen as
        // well. Init itself does not clear the history: the resize test expects undoClears still
        // at 0 after it.
        sim->Host.ClearUndoHistory = [this] { ++undoClears; };
        // Counts only the size changes that ask for a view reset; the others leave the counter
        // alone.
        sim->Host.OnPaperDimAfterChange = [this](bool reset) { resetViews += reset ? 1 : 0; };
        sim->Host.SetScreenCachingEnabled = [this](bool on) { screenCaching = on; };
        sim->Host.SetCacheSimplifiedMode = [this](bool on) { simplified = on; };
        sim->Host.SetBrushLiteMode = [this](bool on) { brushLite = on; };
        sim->Host.GLProxyCachedObjects = &proxy;
    }
    // Kept apart from SetUp so that a test can replace host hooks first or call Init itself and
    // look at its result.
    void InitModule() {
        sim->CreateSimulationObjects();
        ASSERT_TRUE(sim->Init());
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    static TGLTexture& Ping(TGLMatLibPingPong* p, const char* name) { return *p->PingTex(p->IndexOf(name)); }
    static TGLTexture& Pong(TGLMatLibPingPong* p, const char* name) { return *p->PongTex(p->IndexOf(name)); }
    // Reads the whole map back for one texel, which is fine for single probes; loops over texels
    // should call ReadTexels once.
    static glm::vec4 Texel(TGLTexture& t, int x, int y) {
        return ReadTexels(t)[static_cast<size_t>(y) * t.Width() + x];
    }
    // The default tolerance is just over one step of an 8-bit channel, enough for rounding in the
    // tfRGBA maps. Tests on float maps pass 0 or 1e-6 instead.
    static void ExpectNear(glm::vec4 got, glm::vec4 want, float tol = 1.01f / 255.0f) {
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], tol) << "channel " << k;
    }

    TGLDummyCube proxy{"GLProxyCachedObjects"};
    int undoClears = 0;
    int resetViews = 0;
    // Starts as true because the first render mode tried expects false; a hook that is never
    // called would then fail the test.
    bool screenCaching = true;
    bool simplified = false;
    bool brushLite = false;
};

TEST_F(PaintSimTest, LayoutHoldsTheNamedComponents) {
    EXPECT_EQ(sim->MaterialLibraries().size(), 13u);
    EXPECT_EQ(sim->FBORenderers().size(), 13u);
    // The layout's 108 but the wet mask's boundary program (the evolve programs keep the paper's
    // outer ring), ShStainTake (the stain's settled side), ShWetAreaReduce (the wet area's
    // measurement), ShStillnessReduce (whether the paint has come to rest), ShFlowGrain (the
    // paper's fixed inputs to the wet mask), the second colour pass's two NoStain twins and the
    // water flow's four twins for a lattice of the mask's size, and the oil footprint (oil lays its
    // colour itself).
    EXPECT_EQ(SimShaderDefs().size(), 118u);
    // A set drops duplicates, so its size equals the number of definitions only when no name
    // repeats.
    std::set<std::string> names;
    for (const TSimShaderDef& d : SimShaderDefs())
        names.insert(d.Name);
    EXPECT_EQ(names.size(), 118u) << "component names repeat";
    // Every binding, full or lite, must name a defined component, because Sh throws on an unknown
    // name.
    for (const TSimShaderBinding& b : SimShaderBindings())
        EXPECT_TRUE(names.count(b.Component)) << b.Component;
    for (const TSimShaderBinding& b : SimLiteShaderBindings())
        EXPECT_TRUE(names.count(b.Component)) << b.Component;
    // Tag 1 components share their base component's handler.
    EXPECT_EQ(sim->Sh("ShFootprintEx").Tag, 1);
    // InitModule has not run here, so this is the state of the layout alone, with the shader still
    // disabled.
    EXPECT_FALSE(sim->Sh("ShLBMFlow").Enabled);
    EXPECT_EQ(sim->MatLib("MLInput").Count(), 9);
    // The input maps have these sizes before any paper size is set.
    EXPECT_EQ(sim->Tex("MLInput", "NoiseMap").Dim(), (TDim2D{256, 256}));
    EXPECT_EQ(sim->Tex("MLInput", "SmoothNoiseMap").Dim(), (TDim2D{160, 160}));
    EXPECT_EQ(sim->Tex("MLInput", "FlowVelMap1").Dim(), (TDim2D{720, 720}));
    EXPECT_EQ(sim->FBOAdvectPass1.ColorTextureName, "PaintMapBar");
    EXPECT_TRUE(sim->FBOStamp2D.ForceTextureDimensions);
    EXPECT_FALSE(sim->FBOLBMUpdate.ForceTextureDimensions);
    EXPECT_FALSE(sim->FBOWetMaskUpdate.GenerateMipmaps);
    EXPECT_TRUE(sim->FBOColorUpdate.GenerateMipmaps);
    EXPECT_THROW(sim->Sh("ShNoSuchShader"), ELumiwash);
}

TEST_F(PaintSimTest, InitSucceedsAndWiresThePaper) {
    InitModule();
    EXPECT_TRUE(sim->Initialized());
    EXPECT_EQ(sim->MLPaintMap.Count(), 1);
    EXPECT_NE(sim->MLPaintMap.Find("PaintMap"), nullptr);
    EXPECT_EQ(sim->SystemMode(), smFull);
    EXPECT_EQ(Paper->LayerManager->Count(), 3);
    EXPECT_NE(sim->GetMemViewer(), nullptr);
    EXPECT_EQ(sim->FBOLBMUpdate.RootObject, sim->DCSimPaper);
    EXPECT_EQ(sim->FBOFootprintUpdate.RootObject, sim->DCSimScene);
    // Colour is not among the cleared buffers, so the pass itself does not wipe the colour its
    // target already holds.
    EXPECT_EQ(sim->FBOFootprintUpdate.ClearOptions, unsigned(coDepth | coStencil));
    EXPECT_EQ(sim->UnderlayToggle.Name, "Underlay");
    EXPECT_TRUE(sim->BigRefToggle.Visible());
    EXPECT_EQ(sim->FCalliColorRGB, glm::vec3(0.0f));
    EXPECT_EQ(sim->Tex("MLSFX", "SFXMap").Dim(), (TDim2D{1, 1}));
}

TEST_F(PaintSimTest, InitBelowTheRequirementAsksAndReturnsFalse) {
    // Stands in for the real context's answer, so the requirement fails whatever driver runs the
    // test.
    sim->Host.ReadGLContextInfo = [] {
        TGLContextInfo i;
        i.Version = "2.0 Mesa";
        i.Renderer = "old";
        i.Vendor = "Mesa";
        i.MaxTextureSize = 8192;
        return i;
    };
    // InitModule is not used because it asserts that Init succeeds.
    sim->CreateSimulationObjects();
    prompter.PushResult(mrAbort);
    EXPECT_FALSE(sim->Init());
    EXPECT_FALSE(sim->Initialized());
    EXPECT_FALSE(Paper->LayerManager->Initialized()) << "nothing is bound after an abort";
    ASSERT_EQ(prompter.Records().size(), 1u);

    // The same module is started again after the abort. Init's result tells whether the
    // requirement is met and Initialized whether the set-up was done; ignoring the warning gives
    // false for the first and true for the second.
    prompter.PushResult(mrIgnore);
    EXPECT_FALSE(sim->Init()) << "going on still reports the requirement as unmet";
    EXPECT_TRUE(sim->Initialized());
    EXPECT_TRUE(Paper->LayerManager->Initialized());
}

TEST_F(PaintSimTest, SetPaperDimGivesTheDerivedSizesFormatsAndClearColours) {
    InitModule();
    sim->SetPaperDim(2048, 1536);
    EXPECT_EQ(Paper->PaintSimDimensons.TargetPaintMapDim, (TDim2D{512, 384}));
    EXPECT_EQ(undoClears, 1);
    EXPECT_EQ(resetViews, 1);
    const TActiveLayerMLPPSet s = Set();
    // The paper size is that of the dry maps. The paint and LBM maps have a quarter of it per
    // side, 2048 / 4 = 512 and 1536 / 4 = 384, and the flow mask twice the paint map, 1024 x 768.
    const TDim2D paint{512, 384}, lbm{512, 384}, dry{2048, 1536}, dbl{1024, 768};
    const glm::vec4 zero(0.0f), dryClear(0.5f, 0.0f, 0.0f, 0.0f);
    struct Row {
        TGLMatLibPingPong* set;
        const char* name;
        TDim2D size;
        TGLTextureFormat format;
        glm::vec4 clear;
    };
    const Row rows[] = {
        {s.PaintMap, "PaintMap", paint, tfRGBAFloat32, zero},
        {s.LBM, "AggreMap", lbm, tfRGBAFloat16, zero},
        {s.LBM, "Dist0Map", lbm, tfRGBAFloat16, zero},
        {s.LBM, "Dist1Map", lbm, tfRGBAFloat16, zero},
        {s.LBM, "Dist2Map", lbm, tfRGBAFloat16, zero},
        {s.WetMask, "MaskMap", paint, tfRGBAFloat16, zero},
        {s.DryPaint, "DryPaintMap", dry, tfRGBA, zero},
        {s.DryPaint, "DryMaskMap", dry, tfRGBA, dryClear},
        // Clearing the painting writes the default apart value into the attributes too.
        {s.DryPaint, "DryAttribMap", dry, tfRGBA, dryClear},
        {s.FlowMask, "FlowMaskMap", dbl, tfRGBAFloat16, zero},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Ping and pong trade roles, so size and format must agree in both; the contents are
        // checked on the ping alone.
        for (TGLTexture* t : {&Ping(r.set, r.name), &Pong(r.set, r.name)}) {
            EXPECT_EQ(t->Dim(), r.size);
            EXPECT_EQ(t->Format(), r.format);
            EXPECT_FALSE(t->UsesMipmaps());
        }
        std::vector<glm::vec4> px = ReadTexels(Ping(r.set, r.name));
        // The first and last texels are opposite corners, so a clear that covered only part of the
        // map would probably show.
        ExpectNear(px.front(), r.clear);
        ExpectNear(px.back(), r.clear);
    }
    struct Aux {
        const char* lib;
        const char* name;
        TDim2D size;
        TGLTextureFormat format;
    };
    for (const Aux& a :
         {Aux{"MLWetMask2", "SeepMap", paint, tfRGBA}, Aux{"MLPaintMap2", "SupPaintMap", paint, tfRGBA},
          Aux{"MLPaintMap2", "PaintMapBar", paint, tfRGBAFloat32},
          Aux{"MLPaintMap2", "FlowMaskSMap", dbl, tfRGBAFloat16},
          Aux{"MLPaintMap2", "FlowBump", dbl, tfRGBAFloat16}}) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(sim->Tex(a.lib, a.name).Dim(), a.size);
        EXPECT_EQ(sim->Tex(a.lib, a.name).Format(), a.format);
    }
    EXPECT_EQ(sim->FBOStamp2DDryPaint.Width, 2048);
    EXPECT_EQ(sim->FBOAdvectPass1.Height, 384);
    // A wide paper has its height over its width as scene scale, here 0.75.
    EXPECT_FLOAT_EQ(sim->GLCameraSim->SceneScale, 384.0f / 512.0f);

    // The same size again changes nothing but still runs the set-up without a view reset.
    sim->SetPaperDim(2048, 1536);
    EXPECT_EQ(resetViews, 1);
}

TEST_F(PaintSimTest, PaintMapClearColourFollowsTheAlphaMode) {
    InitModule();
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    // With alpha derived from RGB, white is what counts as empty, so the clear colour is white
    // with alpha 0 and not zero.
    EXPECT_EQ(sim->GetPaintMapClearColor(), glm::vec4(1, 1, 1, 0));
    sim->SetPaperDim(1024, 1024);
    // The paint map stores floats and must match exactly; the dry map in the next check gets the
    // default tolerance.
    ExpectNear(Texel(Ping(Set().PaintMap, "PaintMap"), 7, 7), glm::vec4(1, 1, 1, 0), 0.0f);
    ExpectNear(Texel(Ping(Set().DryPaint, "DryPaintMap"), 7, 7), glm::vec4(1, 1, 1, 0));
    for (TArtworkAlphaMode m : {laPreMultipliedRGBA, laStraightRGBA, laRGBAPMOnlyForWetPaint}) {
        AlphaModeMan.SetAlphaMode(m);
        EXPECT_EQ(sim->GetPaintMapClearColor(), glm::vec4(0.0f));
    }
    EXPECT_EQ(sim->GetPackedDryMaskClearColor(0.25f), glm::vec4(0.25f, 0, 0.25f, 0));
}

TEST_F(PaintSimTest, ExpandKeepsContentAndFillsBordersWithTheClearColours) {
    InitModule();
    AlphaModeMan.SetAlphaMode(laAlphaFromRGB);
    // The set is fetched once and still used after the resize, so the ping-pong objects must
    // survive it even if their textures are made anew.
    const TActiveLayerMLPPSet s = Set();
    // Each map is filled with a colour unlike its own clear colour, so that kept content and new
    // border can be told apart.
    TexOp->ClearTexture(Ping(s.DryPaint, "DryPaintMap"), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    TexOp->ClearTexture(Ping(s.DryPaint, "DryMaskMap"), glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    TexOp->ClearTexture(Ping(s.PaintMap, "PaintMap"), glm::vec4(0.5f));
    TCropExpandOp op;
    op.ResizeFlag = true;
    // Ten paint texels are added at the left and ten at the right, 256 + 20 = 276. The dry maps
    // are four times as fine, so they grow to 1104 and their borders are 40 wide: content runs
    // from x = 40 to 1063.
    op.Delta.Assign(10, 0, 10, 0);
    TPaintSimDimensons dims = Paper->PaintSimDimensons;
    dims.Assign(276, 256, 1, 4, 1, 4.0f);
    Paper->PaintSimDimensons = dims;
    sim->InitTextures(dims, true, false, op);

    TGLTexture& dp = Ping(s.DryPaint, "DryPaintMap");
    TGLTexture& dm = Ping(s.DryPaint, "DryMaskMap");
    EXPECT_EQ(dp.Dim(), (TDim2D{1104, 1024}));
    EXPECT_EQ(dm.Dim(), (TDim2D{1104, 1024}));
    EXPECT_EQ(Ping(s.PaintMap, "PaintMap").Dim(), (TDim2D{276, 256}));
    ExpectNear(Texel(dp, 39, 5), glm::vec4(1, 1, 1, 0));
    ExpectNear(Texel(dp, 40, 5), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    ExpectNear(Texel(dp, 1064, 5), glm::vec4(1, 1, 1, 0));
    // The mask's border takes the mask's own clear colour, not the white of the paint maps.
    ExpectNear(Texel(dm, 39, 5), glm::vec4(0.5f, 0, 0, 0));
    ExpectNear(Texel(dm, 1063, 5), glm::vec4(0, 1, 0, 1));
    ExpectNear(Texel(Ping(s.PaintMap, "PaintMap"), 9, 0), glm::vec4(1, 1, 1, 0), 0.0f);
    ExpectNear(Texel(Ping(s.PaintMap, "PaintMap"), 10, 0), glm::vec4(0.5f), 0.0f);
    EXPECT_EQ(undoClears, 0) << "a resize keeps the undo history";
    EXPECT_EQ(resetViews, 0) << "and the view";
}

TEST_F(PaintSimTest, PrecisionSwitchRecreatesThePaintMapsAndClearsPaintingAndUndo) {
    InitModule();
    const TActiveLayerMLPPSet s = Set();
    // 0.3 is not the clear colour, so the checks below can tell a kept painting from a cleared
    // one.
    TexOp->ClearTexture(Ping(s.PaintMap, "PaintMap"), glm::vec4(0.3f));
    undoClears = 0;
    sim->SetHighPrecisionTexture(true); // unchanged: nothing happens
    EXPECT_EQ(undoClears, 0);
    ExpectNear(Texel(Ping(s.PaintMap, "PaintMap"), 3, 3), glm::vec4(0.3f), 0.0f);

    sim->SetHighPrecisionTexture(false);
    // PaintMapBar is outside the layer's set but must change format with the paint maps.
    for (TGLTexture* t : {&Ping(s.PaintMap, "PaintMap"), &Pong(s.PaintMap, "PaintMap"),
                          &sim->Tex("MLPaintMap2", "PaintMapBar")})
        EXPECT_EQ(t->Format(), tfRGBAFloat16);
    ExpectNear(Texel(Ping(s.PaintMap, "PaintMap"), 3, 3), glm::vec4(0.0f), 0.0f);
    EXPECT_EQ(undoClears, 1);
    EXPECT_EQ(resetViews, 0) << "the view stays where it was";
    EXPECT_EQ(Ping(s.PaintMap, "PaintMap").Dim(), (TDim2D{256, 256}));

    sim->SetHighPrecisionTexture(true);
    EXPECT_EQ(Ping(s.PaintMap, "PaintMap").Format(), tfRGBAFloat32);
    // Going back is another real change and clears the history once more; the request for the
    // present precision did not count.
    EXPECT_EQ(undoClears, 2);
}

TEST_F(PaintSimTest, EveryBoundProgramCompilesAndLinks) {
    InitModule();
    // The lite programs are otherwise loaded on the first switch to a lite mode, so they are asked
    // for here to be checked as well.
    sim->LoadShadersForLiteMode();
    std::vector<TSimShaderBinding> all = SimShaderBindings();
    for (const TSimShaderBinding& b : SimLiteShaderBindings())
        all.push_back(b);
    // These two pairs are added by hand so that they are compiled along with the tables' entries.
    all.push_back({"ShPaintVis", "LayerRender.vp", "PaintVisO.fp"});
    all.push_back({"ShCacheCompositeS", "CacheComposite.vp", "CacheCompositeS.fp"});
    for (const TSimShaderBinding& b : all) {
        SCOPED_TRACE(std::string(b.Component) + " " + b.VertexProgram + " " + b.FragmentProgram);
        // A fresh shader for each pair lets a component that appears with several programs be
        // tried with each, without touching what the module has bound.
        TGLSLShader probe(b.Component);
        // Asserted, not just expected: without its texts the shader has nothing to compile.
        ASSERT_NO_THROW(BindShaderResources(probe, b.VertexProgram, b.FragmentProgram));
        EXPECT_NO_THROW(probe.Compile());
        EXPECT_TRUE(probe.IsCompiled());
        // The module's component carries the same texts and is enabled.
        TGLSLShader& c = sim->Sh(b.Component);
        EXPECT_TRUE(c.Enabled);
        EXPECT_NO_THROW(c.Compile());
    }
    // The GLSL 1.20 flag goes in as a define line and changes nothing else.
    TGLSLShader flagged("flagged");
    BindShaderResources(flagged, "PaintVis.vp", "PaintVisCache.fp", "GLSL120");
    EXPECT_NO_THROW(flagged.Compile());
}

TEST_F(PaintSimTest, SystemModesSwitchBindingsButKeepTheTextureSet) {
    InitModule();
    // Lists the name and size of every texture in every library; equal lists before and after a
    // switch show that no mode adds, drops or resizes one.
    auto snapshot = [&] {
        std::vector<std::pair<std::string, TDim2D>> v;
        for (TGLMaterialLibrary* l : sim->MaterialLibraries())
            for (int i = 0; i < l->Count(); ++i)
                v.emplace_back(l->Name() + "." + (*l)[i].Name(), (*l)[i].Texture.Dim());
        return v;
    };
    const auto before = snapshot();
    EXPECT_TRUE(sim->Sh("ShMaskEvolveS").FragmentProgram().empty())
        << "lite programs come with the first lite mode";

    sim->SetSystemMode(smLite);
    // LiteMode holds in both lite modes; LiteModeOnly is what tells plain lite from lite plus.
    EXPECT_TRUE(sim->LiteMode() && sim->LiteModeOnly() && !sim->FullMode() && !sim->GetAllowPaperTint());
    EXPECT_TRUE(sim->LiteShadersLoaded());
    EXPECT_EQ(sim->Sh("ShMaskEvolveS").FragmentName, "MaskEvolveS.fp");
    EXPECT_EQ(sim->Sh("ShCacheCompositeS").FragmentName, "CacheCompositeS.fp");
    EXPECT_EQ(sim->FCurrentPaintVisCacheShader, &sim->Sh("ShPaintVisS"));
    EXPECT_TRUE(simplified);
    EXPECT_TRUE(brushLite);
    EXPECT_EQ(snapshot(), before);

    sim->SetSystemMode(smLitePlus);
    EXPECT_TRUE(sim->LiteMode() && sim->LiteModePlus() && !sim->LiteModeOnly());
    // The component stays the same while its fragment program changes with the mode, so callers
    // can keep using the one name.
    EXPECT_EQ(sim->Sh("ShCacheCompositeS").FragmentName, "CacheCompositeS2.fp");
    EXPECT_EQ(sim->FCurrentPaintVisCacheShader, &sim->Sh("ShPaintVisCacheSP"));

    sim->SetSystemMode(smFullExtra);
    // The extra full mode is neither lite nor what FullMode reports, so code that needs everything
    // but lite must test for not LiteMode.
    EXPECT_FALSE(sim->LiteMode() || sim->FullMode());
    EXPECT_FALSE(simplified);
    EXPECT_FALSE(brushLite);
    sim->SetSystemMode(smFull);
    EXPECT_TRUE(sim->FullMode() && sim->GetAllowPaperTint());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(FatalGPUError);
}

TEST_F(PaintSimTest, RenderModesChooseTheCacheShaderAndTheScreenCache) {
    InitModule();
    struct Case {
        TRenderCacheMode mode;
        const char* shader;
        bool caching;
        bool proxyVisible;
    };
    // Raw and none share a shader and both switch the cache off; only the proxy objects'
    // visibility tells them apart. Raw is the one mode here that shows them.
    for (const Case& c :
         {Case{rmRaw, "ShPaintVis", false, true}, Case{rmOil, "ShPaintVisOil", true, false},
          Case{rmNagashi, "ShSuminagashi", true, false}, Case{rmNone, "ShPaintVis", false, false},
          Case{rmCache, "ShPaintVisCacheSP", true, false}}) {
        SCOPED_TRACE(c.shader);
        sim->SetRenderMode(c.mode);
        EXPECT_EQ(sim->FCurrentPaintVisCacheShader, &sim->Sh(c.shader));
        EXPECT_EQ(screenCaching, c.caching);
        EXPECT_EQ(proxy.Visible, c.proxyVisible);
    }
    // A raw-render preload returns to the mode it found.
    sim->SetRenderMode(rmOil);
    int rawRenders = 0;
    // The checks run inside the hook because the raw mode lasts only during the preload;
    // afterwards the mode is oil again.
    sim->Host.RenderRawPreview = [&](int size) {
        EXPECT_EQ(size, 64);
        EXPECT_EQ(sim->RenderMode(), rmRaw);
        ++rawRenders;
    };
    sim->PreloadShaders(true);
    EXPECT_EQ(rawRenders, 1);
    EXPECT_EQ(sim->RenderMode(), rmOil);
}

TEST_F(PaintSimTest, PreloadFailureSetsTheFatalFlag) {
    InitModule();
    // The exception must be caught within PreloadShaders and turned into the flag; if it escaped,
    // the test would fail on it.
    sim->Host.StepperFrameBody = [] { throw EGLShaderError("ShColorFlow", "does not compile"); };
    sim->PreloadShaders(false);
    EXPECT_TRUE(FatalGPUError);
    // The flag is global and would otherwise stay set for whatever runs next.
    FatalGPUError = false;
}

TEST_F(PaintSimTest, PaperPlanesFillTheCameraViewOfANonSquarePaper) {
    InitModule();
    // Draws a plane through the simulation camera into a map-sized target cleared to 0.
    TGLSLShader fill("ShFill");
    // The shader writes 1 wherever the plane covers a pixel, so a texel still at 0 marks a gap.
    fill.SetVertexProgram("#version 330 core\nlayout(location = 0) in vec3 aPosition;\n"
                          "uniform mat4 lwModelViewProj;\n"
                          "void main() { gl_Position = lwModelViewProj * vec4(aPosition, 1.0); }\n");
    fill.SetFragmentProgram("#version 330 core\nout vec4 outColor;\nvoid main() { outColor = vec4(1.0); }\n");
    fill.Enabled = true;
    TGLMaterialLibrary lib("Fill");
    lib.Add("Fill").Shader = &fill;
    TGLTexture target;
    target.SetFormat(tfRGBA);
    TGLFBORenderer pass("Pass");
    pass.Camera = sim->GLCameraSim;
    pass.ClearOptions = coColor;
    // The target is captured by reference, so one pass serves both paper sizes once the texture
    // has been resized.
    pass.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {&target}; };

    // The top-down camera is orthographic: 100 / (FocalLength 10 x SceneScale) scene units across the
    // longer side of the view, SceneScale 1 / aspect for a wide paper and 1 for a tall one.
    struct Case {
        int width, height;
        float viewWidth, viewHeight;
    };
    // For 2048 x 1024 the scale is 0.5 and the view 100 / (10 x 0.5) = 20 wide and 10 high. For
    // 1536 x 2048 it is 1, so the height is 10 and the width 10 x 1536 / 2048 = 7.5.
    for (const Case& c : {Case{2048, 1024, 20.0f, 10.0f}, Case{1536, 2048, 7.5f, 10.0f}}) {
        SCOPED_TRACE(c.width);
        sim->SetPaperDim(c.width, c.height);
        const TDim2D map = Paper->PaintSimDimensons.GetPaintMapDim();
        ASSERT_EQ(map, (TDim2D{c.width / 4, c.height / 4}));
        const glm::mat4 proj = sim->GLCameraSim->ProjectionMatrix(map.Width, map.Height);
        // An orthographic projection has 2 / width in its first diagonal element and 2 / height in
        // the second, so this turns them back into view sizes.
        EXPECT_NEAR(2.0f / proj[0][0], c.viewWidth, 1e-4f);
        EXPECT_NEAR(2.0f / proj[1][1], c.viewHeight, 1e-4f);
        EXPECT_EQ(sim->GLPaperSize(), TVector2f(c.viewWidth, c.viewHeight));
        target.SetBlankSize(map);
        // The pass has the size of the map, so each texel stands for one pixel of the simulation's
        // own passes.
        pass.SetSize(map);
        for (TGLPlane* p :
             {sim->SimPaper, sim->GLBCLBMTemplate, sim->GLBCMaskTemplate, sim->GLBCPaintMapTemplate}) {
            SCOPED_TRACE(p->Name);
            EXPECT_FLOAT_EQ(p->Width, c.viewWidth);
            EXPECT_FLOAT_EQ(p->Height, c.viewHeight);
            // The planes belong to the module and may be hidden, so their material and visibility
            // are saved, overridden for the one draw and put back before the check.
            const TGLMaterialRef own = p->Material;
            const bool visible = p->Visible;
            p->Material = {&lib, "Fill"};
            p->Visible = true;
            pass.RootObject = p;
            pass.Render();
            p->Material = own;
            p->Visible = visible;
            const std::vector<glm::vec4> px = ReadTexels(target);
            // Any threshold between 0 and 1 would do, as a texel is either cleared or filled. A
            // plane slightly too small leaves a row or column at the edge and is caught here.
            const auto unwritten =
                std::count_if(px.begin(), px.end(), [](glm::vec4 v) { return v.r < 0.5f; });
            EXPECT_EQ(unwritten, 0) << "of " << px.size();
        }
    }
}

TEST_F(PaintSimTest, BoundaryConditionAndWrapAround) {
    InitModule();
    TGLSLShader& paper = sim->Sh("ShTexSimple");
    TGLSLShader& brush = sim->Sh("ShMaskDeposit");
    // The shared parent becomes visible and, under it, only the template that the condition needs:
    // the mask's for a block, the LBM's for inflow.
    sim->SetSimShaders(&paper, &brush, bcBlock);
    EXPECT_EQ(sim->FBoundaryCondition, bcBlock);
    EXPECT_TRUE(sim->DCBoundaryCondition->Visible);
    EXPECT_TRUE(sim->GLBCMaskTemplate->Visible);
    EXPECT_FALSE(sim->GLBCLBMTemplate->Visible);
    sim->SetBoundaryCondition(bcInFlow);
    EXPECT_TRUE(sim->GLBCLBMTemplate->Visible);
    EXPECT_FALSE(sim->GLBCMaskTemplate->Visible);
    // Wrap-around overrides the condition asked for: bcBlock is requested again but bcNone is
    // stored and the parent is hidden.
    Paper->SetWrapAround(true);
    sim->SetSimShaders(&paper, &brush, bcBlock);
    EXPECT_EQ(sim->FBoundaryCondition, bcNone);
    EXPECT_FALSE(sim->DCBoundaryCondition->Visible);
}

TEST_F(PaintSimTest, BrushScissorFollowsTheSwitchSprayerAndAdjusterMargin) {
    InitModule();
    int askedMargin = -1;
    // Gives left, top, right and bottom, widened sideways by the margin, and notes the margin so
    // that the adjuster case can check it.
    sim->Host.GetBrushDepositRect = [&](TDim2D, int margin) {
        askedMargin = margin;
        return TMyRect{10 - margin, 20, 30 + margin, 40};
    };
    bool sprayer = false, adjuster = false;
    sim->Host.BrushInSprayerMode = [&] { return sprayer; };
    sim->Host.BrushPigmentAdjusterOn = [&] { return adjuster; };
    TGLFBORenderer& fbo = sim->FBOFootprintUpdate;

    sim->ApplyBrushScissor(fbo, {256, 256});
    EXPECT_TRUE(fbo.ScissorEnabled());
    // The edges 10, 20, 30, 40 become an origin and a size: 30 - 10 = 20 wide and 40 - 20 = 20
    // high.
    EXPECT_EQ(fbo.ScissorBox(), (TGLScissorBox{10, 20, 20, 20}));
    // Each scissor that is applied is released again, since it stays on the renderer and would
    // clip later passes.
    sim->ReleaseBrushScissor(fbo);
    EXPECT_FALSE(fbo.ScissorEnabled());

    adjuster = true; // full mode: half the map width, rounded half to even (255 / 2 -> 128)
    sim->ApplyBrushScissor(fbo, {255, 64});
    EXPECT_EQ(askedMargin, 128);
    sim->ReleaseBrushScissor(fbo);

    sprayer = true; // sprayer mode keeps to the rectangle the host gives (its drops')
    sim->ApplyBrushScissor(fbo, {256, 256});
    EXPECT_TRUE(fbo.ScissorEnabled());
    sim->ReleaseBrushScissor(fbo);
    sprayer = false;
    // With the setting off no scissor is applied, even though the host still offers a rectangle.
    settings.SetBool(settings.Resolve("CheckBox_Scissoring"), false);
    sim->ApplyBrushScissor(fbo, {256, 256});
    EXPECT_FALSE(fbo.ScissorEnabled());
}

TEST_F(PaintSimTest, PauseIsIdempotentAndInvalidDimensionsFail) {
    InitModule();
    int cadencer = 0;
    sim->Host.SetCadencerEnabled = [&](bool) { ++cadencer; };
    sim->SetPaintSystemPaused(true);
    sim->SetPaintSystemPaused(true);
    // The second identical request must not reach the cadencer, so the count stays at 1 until the
    // state really changes.
    EXPECT_EQ(cadencer, 1);
    sim->SetPaintSystemPaused(false);
    EXPECT_EQ(cadencer, 2);

    const TPaintSimDimensons before = Paper->PaintSimDimensons;
    EXPECT_FALSE(sim->SetPaintSimDimensons(10, 10, 1, 4, 1, 4.0f));
    // A refused size leaves the paper's dimensions as they were, so a caller can go on after a
    // false result.
    EXPECT_EQ(Paper->PaintSimDimensons, before);
    undoClears = 0;
    EXPECT_TRUE(sim->SetPaintSimDimensons(320, 192, 1, 4, 1, 4.0f));
    EXPECT_EQ(Ping(Set().PaintMap, "PaintMap").Dim(), (TDim2D{320, 192}));
    EXPECT_EQ(undoClears, 2) << "the set-up and the change each clear the history";
}

class LiteToFullTest : public PaintSimTest {
protected:
    void PaintLite(glm::vec4 cmy) {
        // The mode switch's shader preload runs a real frame, which would let the paint flow.
        sim->Host.StepperFrameBody = nullptr;
        // The whole map gets one colour, so the single texel that Paint reads stands for all of
        // it.
        TexOp->ClearTexture(Ping(Set().PaintMap, "PaintMap"), cmy);
        // Marks the layer as holding wet paint. Without content flags the switch to full mode
        // finds nothing to convert and does not ask.
        Paper->ActiveLayer()->ContentFlags.SetWetLayer(true);
    }
    glm::vec4 Paint() { return Texel(Ping(Set().PaintMap, "PaintMap"), 4, 4); }
};

TEST_F(LiteToFullTest, SwitchingToFullAsksAndConvertsInTheCalligraphyColour) {
    InitModule();
    sim->SetSystemMode(smLite);
    sim->SetCalliColorCMY(1.0f, 0.0f, 0.0f); // cyan ink
    PaintLite(glm::vec4(0.5f, 0.25f, 0.0f, 1.0f));
    // Queued before the switch because the question is put, and answered, inside SetSystemMode.
    prompter.PushResult(mrYes);
    sim->SetSystemMode(smFull);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_NE(prompter.Records()[0].Text.find("Do you want to convert it into Full Mode?"),
              std::string::npos);
    // Alpha is the density, the largest of the three ink values: max(0.5, 0.25, 0) = 0.5. The
    // colour comes from the calligraphy ink, 1 - (1, 0, 0) = (0, 1, 1), and not from the paint.
    ExpectNear(Paint(), glm::vec4(0.0f, 1.0f, 1.0f, 0.5f), 1e-6f);
    EXPECT_TRUE(sim->FullMode());
}

TEST_F(LiteToFullTest, NoKeepsTheContentEmptyOrLoadingAsksNothing) {
    InitModule();
    sim->SetSystemMode(smLite);
    PaintLite(glm::vec4(0.5f, 0.25f, 0.0f, 1.0f));
    prompter.PushResult(mrNo);
    sim->SetSystemMode(smFull);
    EXPECT_EQ(prompter.Records().size(), 1u);
    EXPECT_TRUE(sim->FullMode());
    // No refuses the conversion, not the switch: the mode is full but the texels still hold the
    // lite values.
    ExpectNear(Paint(), glm::vec4(0.5f, 0.25f, 0.0f, 1.0f), 1e-6f);

    prompter.Clear();
    sim->SetSystemMode(smLite);
    // Set just around the switch, since during a load the question must not appear.
    sim->ArtworkLoading = true;
    sim->SetSystemMode(smFull);
    sim->ArtworkLoading = false;
    sim->SetSystemMode(smLite);
    // Takes away the content flags, so this last switch meets an empty layer; the one check at the
    // end covers both silent switches.
    Paper->ActiveLayer()->ContentFlags.Clear();
    sim->SetSystemMode(smFull);
    EXPECT_TRUE(prompter.Records().empty());
}

TEST_F(LiteToFullTest, OwnColoursWithoutSingleColour) {
    InitModule();
    PaintLite(glm::vec4(0.5f, 0.25f, 0.0f, 1.0f));
    // Called directly, without a mode switch or a question; false keeps each texel's own colour in
    // place of the calligraphy ink.
    sim->ConvertLiteToFull(false);
    // Density 0.5; colour 1 - cmy / 0.5 = (0, 0.5, 1).
    ExpectNear(Paint(), glm::vec4(0.0f, 0.5f, 1.0f, 0.5f), 1e-6f);
    // Blank texels stay blank.
    PaintLite(glm::vec4(0.0f));
    sim->ConvertLiteToFull(false);
    // Here the density is 0, and dividing by it would give no usable colour, so the result must be
    // exactly zero.
    ExpectNear(Paint(), glm::vec4(0.0f), 0.0f);
}

TEST_F(LiteToFullTest, LitePlusConvertsLayerOneToo) {
    InitModule();
    sim->SetSystemMode(smLitePlus);
    // Layer 1 gets lite ink through a swap; the active layer gets its own.
    PaintLite(glm::vec4(0.0f, 0.0f, 0.4f, 1.0f));
    // PaintLite reaches only the active layer, so the swap carries the first ink to layer 1 before
    // the second is painted.
    Paper->LayerManager->SwapLayers(0, 1, sim->GetMemViewer());
    PaintLite(glm::vec4(0.6f, 0.0f, 0.0f, 1.0f));
    sim->SetCalliColorCMY(0.0f, 1.0f, 0.0f); // magenta ink
    // One answer is queued for both layers.
    prompter.PushResult(mrYes);
    sim->SetSystemMode(smFull);
    // Magenta ink gives 1 - (0, 1, 0) = (1, 0, 1), and alpha is this layer's density, 0.6.
    ExpectNear(Paint(), glm::vec4(1.0f, 0.0f, 1.0f, 0.6f), 1e-6f);
    // Paint sees only the active layer, so layer 1 is swapped back in to be read; its density was
    // 0.4.
    Paper->LayerManager->SwapLayers(0, 1, sim->GetMemViewer());
    ExpectNear(Paint(), glm::vec4(1.0f, 0.0f, 1.0f, 0.4f));
}

} // namespace
} // namespace lw
