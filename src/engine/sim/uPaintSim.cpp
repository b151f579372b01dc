// The simulation module: layout, simulation objects, start-up and the module's own operations.
#include "uPaintSim.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uBrushPaperBinding.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uImageImporter.h"
#include "uEffectorManager.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uTexOpBindings.h"
#include "uTranslate.h"
#include "uTuftMesh.h"
#include "uUndoRestore.h"
#include "uUtilsMath.h"
#include "uVisShaders.h"

namespace lw {

TModPaintSim* ModPaintSim = nullptr;
TRenderPass* RenderPass = nullptr;
bool FatalGPUError = false;
std::function<void(const std::string& text)> OnSimSplashStatus;
std::function<void()> OnSimFatalHalt;

namespace {

// ---------------------------------------------------------------------------------------------------
// Pictures the layout carries. Deterministic, made here at their sizes.

float Unit(uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
uint32_t Byte(float v) {
    return static_cast<uint32_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
uint32_t Pixel(float r, float g, float b) {
    return 0xFF000000U | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

// Smooth value noise on a lattice of `cell` pixels that wraps around `size`.
float ValueNoise(int x, int y, int size, int cell, uint32_t seed) {
    const int cells = std::max(1, size / cell);
    const float fx = static_cast<float>(x) / cell, fy = static_cast<float>(y) / cell;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto v = [&](int i, int j) {
        return Unit(LatticeHash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed));
    };
    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * s(tx);
    const float b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * s(tx);
    return a + (b - a) * s(ty);
}

TPixels32 MakeNoiseMap() { // 256 x 256 RGB white noise
    TPixels32 p;
    p.SetSize(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            p.At(x, y) =
                Pixel(Unit(LatticeHash(x, y, 1)), Unit(LatticeHash(x, y, 2)), Unit(LatticeHash(x, y, 3)));
    return p;
}

TPixels32 MakeSmoothNoiseMap() { // 160 x 160 grey smooth noise
    TPixels32 p;
    p.SetSize(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            const float v = 0.6f * ValueNoise(x, y, 160, 16, 11) + 0.4f * ValueNoise(x, y, 160, 8, 12);
            p.At(x, y) = Pixel(v, v, v);
        }
    return p;
}

// 720 x 720 flow-velocity field: a divergence-free swirl from a stream function of smooth noise,
// velocity (x, y) encoded around 0.5 in red and green.
TPixels32 MakeFlowVelMap(uint32_t seed) {
    const int n = 720, cell = 90;
    std::vector<float> psi(static_cast<size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            psi[static_cast<size_t>(y) * n + x] = ValueNoise(x, y, n, cell, seed);
    auto at = [&](int x, int y) { return psi[static_cast<size_t>((y + n) % n) * n + (x + n) % n]; };
    TPixels32 p;
    p.SetSize(n, n);
    const float k = cell / 4.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float vx = (at(x, y + 1) - at(x, y - 1)) * k;
            const float vy = -(at(x + 1, y) - at(x - 1, y)) * k;
            p.At(x, y) = Pixel(0.5f + vx, 0.5f + vy, 0.5f);
        }
    return p;
}

// A solid of revolution about the y axis through the profile (radius, height), a Catmull-Rom curve
// with `divisions` steps per segment.
std::vector<TGLMeshVertex> RevolutionSolid(const std::vector<glm::vec2>& profile, int divisions, int slices,
                                           std::vector<uint32_t>& indices) {
    std::vector<glm::vec2> curve;
    const size_t m = profile.size();
    for (size_t i = 0; i + 1 < m; ++i) {
        const glm::vec2 p0 = profile[i == 0 ? 0 : i - 1], p1 = profile[i], p2 = profile[i + 1],
                        p3 = profile[std::min(i + 2, m - 1)];
        for (int d = 0; d < divisions; ++d) {
            const float t = static_cast<float>(d) / divisions, t2 = t * t, t3 = t2 * t;
            curve.push_back(0.5f *
                            (2.0f * p1 + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                             (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
        }
    }
    curve.push_back(profile.back());
    std::vector<TGLMeshVertex> v;
    for (size_t r = 0; r < curve.size(); ++r)
        for (int s = 0; s <= slices; ++s) {
            const float a = static_cast<float>(2.0 * std::numbers::pi * s / slices);
            TGLMeshVertex mv;
            mv.Position = {curve[r].x * std::cos(a), curve[r].y, curve[r].x * std::sin(a)};
            mv.Normal = glm::length(glm::vec2(mv.Position.x, mv.Position.z)) > 0
                            ? glm::normalize(glm::vec3(mv.Position.x, 0.0f, mv.Position.z))
                            : glm::vec3(0.0f, 1.0f, 0.0f);
            mv.TexCoord = {static_cast<float>(s) / slices, static_cast<float>(r) / (curve.size() - 1)};
            v.push_back(mv);
        }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (uint32_t r = 0; r + 1 < curve.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            const uint32_t a = r * row + s, b = a + row;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return v;
}

void MakeDrop(TGLMesh& m) {
    std::vector<uint32_t> idx;
    auto v = RevolutionSolid({{0.0f, 0.0f}, {0.3f, 0.01f}, {0.8f, 0.25f}, {0.35f, 0.5f}, {0.0f, 0.75f}}, 3,
                             12, idx);
    m.SetVertices(std::move(v), std::move(idx));
    m.Scale = {0.1f, 0.5f, 0.1f};
    m.Visible = false;
}

// A flat disk of radius 1 in the x-z plane.
void MakeDisk(TGLMesh& m, int slices) {
    std::vector<TGLMeshVertex> v(1);
    v[0].TexCoord = {0.5f, 0.5f};
    std::vector<uint32_t> idx;
    for (int s = 0; s <= slices; ++s) {
        const float a = static_cast<float>(2.0 * std::numbers::pi * s / slices);
        TGLMeshVertex mv;
        mv.Position = {std::cos(a), 0.0f, std::sin(a)};
        mv.TexCoord = {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
        v.push_back(mv);
        if (s > 0) idx.insert(idx.end(), {0u, static_cast<uint32_t>(s), static_cast<uint32_t>(s + 1)});
    }
    m.SetVertices(std::move(v), std::move(idx));
}

void AddTextures(TGLMaterialLibrary& lib, std::initializer_list<const char*> names) {
    for (const char* n : names)
        lib.Add(n);
}

void SetSize(TGLMaterialLibrary& lib, const char* name, TDim2D d, TGLTextureFormat f) {
    TGLTexture& t = lib.Find(name)->Texture;
    t.SetFormat(f);
    t.SetBlankSize(d);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Creation and layout

TModPaintSim::TModPaintSim(TSettingsModel& settings) : Settings(settings) {
    BuildLayout();
    BuildShaderComponents();
    SetApplyHandler("ShLite2FullApply", [this](TGLSLShader& s) { ShLite2FullApply(s); });
    // DataModuleCreate
    FHighPrecisionTexture = true;
    PaperTextureScale = PaperTextureAspectRatio = PaperTextureStreakScale = 1.0f;
    FSettledPaintMode = true;
    SetCalliColorCMY(1.0f, 1.0f, 1.0f);
    if (!ModPaintSim) ModPaintSim = this;
    InitTexOpUnit();
}

TModPaintSim::~TModPaintSim() {
    DetachPassRoots();
    DestroySupportObjects();
    DestroyPaintObjects();
    if (ModPaintSim == this) ModPaintSim = nullptr;
    FinalizeTexOpUnit();
}

void TModPaintSim::BuildLayout() {
    // Material libraries.
    AddTextures(MLWetMask, {"MaskMap"});
    AddTextures(MLLBM, {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"});
    AddTextures(MLPaintMap, {"PaintMap", "DampPaintMap"});
    AddTextures(MLDryPaint, {"DryPaintMap", "DryMaskMap", "DryAttribMap"});
    AddTextures(MLInput, {"PaperHeightField", "DisorderMap", "PinningMap", "NoiseMap", "SmoothNoiseMap",
                          "BrushMarkTexture", "SuminagashiLUT", "FlowVelMap1", "FlowVelMap2"});
    AddTextures(MLTempSDF, {"SDFMap00", "SDFMap01", "SDFMap02"});
    AddTextures(MLScreenCache, {"NewStroke", "NewStrokeBG", "BrushLayer"});
    AddTextures(MLThumbnails, {"MainThumb"});
    AddTextures(MLWetMask2, {"SeepMap"});
    AddTextures(MLPaintMap2, {"PaintMapBar", "SupPaintMap", "DryPaintMapFloat", "FlowBump", "FlowMaskSMap"});
    AddTextures(MLSFX, {"SFXMap", "SrcColMap"});
    AddTextures(MLPickup, {"PickupMap"});
    AddTextures(MLFlowMask, {"FlowMaskMap"});

    for (int i = 0; i < MLTempSDF.Count(); ++i) {
        MLTempSDF[i].Texture.SetMinFilter(miLinear);
        MLTempSDF[i].Texture.SetWrap(twClampToEdge, twClampToEdge);
    }
    for (int i = 0; i < MLScreenCache.Count(); ++i) {
        MLScreenCache[i].Texture.SetMinFilter(miNearest);
        MLScreenCache[i].Texture.SetMagFilter(maNearest);
    }
    MLScreenCache.Find("NewStroke")->Blending = bmTransparency;
    MLScreenCache.Find("BrushLayer")->Blending = bmTransparency;
    MLPaintMap2.Find("PaintMapBar")->Texture.SetMinFilter(miLinear);
    MLFlowMask.Find("FlowMaskMap")->Texture.SetWrap(twClampToEdge, twClampToEdge);

    // The sizes the layout declares until start-up sets the simulation dimensions.
    const TPaintSimDimensons d = TPaintSimDimensons::Defaults();
    const TDim2D paint = d.GetPaintMapDim(), lbm = d.GetLBMDim(), dry = d.GetDryMaskDim(),
                 dbl = d.GetDoublePaintDim();
    SetSize(MLWetMask, "MaskMap", paint, tfRGBAFloat16);
    for (const char* n : {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"})
        SetSize(MLLBM, n, lbm, tfRGBAFloat16);
    SetSize(MLPaintMap, "PaintMap", paint, tfRGBAFloat32);
    SetSize(MLPaintMap, "DampPaintMap", paint, tfRGBAFloat32);
    for (const char* n : {"DryPaintMap", "DryMaskMap", "DryAttribMap"})
        SetSize(MLDryPaint, n, dry, tfRGBA);
    SetSize(MLFlowMask, "FlowMaskMap", dbl, tfRGBAFloat16);
    SetSize(MLWetMask2, "SeepMap", lbm, tfRGBA);
    SetSize(MLPaintMap2, "PaintMapBar", paint, tfRGBAFloat32);
    SetSize(MLPaintMap2, "SupPaintMap", paint, tfRGBA);
    // Only the pigment adjuster needs it at the dry-mask size; until then it is as small as a texture
    // gets (a 0 x 0 texture cannot be cleared with its library).
    SetSize(MLPaintMap2, "DryPaintMapFloat", {1, 1}, tfRGBAFloat32);
    SetSize(MLPaintMap2, "FlowBump", dbl, tfRGBAFloat16);
    SetSize(MLPaintMap2, "FlowMaskSMap", dbl, tfRGBAFloat16);
    for (const char* n : {"SDFMap00", "SDFMap01", "SDFMap02"})
        SetSize(MLTempSDF, n, paint, tfRGBA);
    for (const char* n : {"SFXMap", "SrcColMap"})
        SetSize(MLSFX, n, {1, 1}, tfRGBA);
    SetSize(MLPickup, "PickupMap", {128, 128}, tfRGBA);
    for (const char* n : {"NewStroke", "NewStrokeBG", "BrushLayer"})
        SetSize(MLScreenCache, n, paint, tfRGBA);
    SetSize(MLThumbnails, "MainThumb", lbm, tfRGBA);
    SetSize(MLInput, "PaperHeightField", paint, tfRGBA);
    SetSize(MLInput, "DisorderMap", paint, tfRGBA);
    for (const char* n : {"PinningMap", "BrushMarkTexture", "SuminagashiLUT"})
        SetSize(MLInput, n, {1, 1}, tfRGBA);
    MLInput.Find("NoiseMap")->Texture.SetPicture(MakeNoiseMap());
    MLInput.Find("SmoothNoiseMap")->Texture.SetPicture(MakeSmoothNoiseMap());
    MLInput.Find("FlowVelMap1")->Texture.SetPicture(MakeFlowVelMap(21));
    MLInput.Find("FlowVelMap2")->Texture.SetPicture(MakeFlowVelMap(22));

    // Stand-in for the main window's paper library.
    AddTextures(FOwnPaperLib, {"PaperSim", "TuftSim", "BCLBM", "BCMask", "BCPaintMap"});

    // Scene.
    DCPaintSim = &GLScene.AddChild<TGLDummyCube>("DCPaintSim");
    DCPaintSim->Visible = false;
    GLCameraSim = &DCPaintSim->AddChild<TGLCamera>("GLCameraSim");
    SetTopDownCamera(*GLCameraSim);
    GLCameraSim->DepthOfView = 30.0f;
    GLCameraSim->FocalLength = 10.0f;
    DCSimScene = &DCPaintSim->AddChild<TGLDummyCube>("DCSimScene");
    SimPasses = &DCPaintSim->AddChild<TGLDummyCube>("SimPasses");
    DCDeposition = &SimPasses->AddChild<TGLDummyCube>("DCDeposition");
    DCWaterFlow = &SimPasses->AddChild<TGLDummyCube>("DCWaterFlow");
    DCColorAdvect = &SimPasses->AddChild<TGLDummyCube>("DCColorAdvect");
    DCMcC = &DCColorAdvect->AddChild<TGLDummyCube>("DCMcC");
    DCMcC->Visible = false;

    DCEffectors = &DCSimScene->AddChild<TGLDummyCube>("DCEffectors");
    DCTuftMeshes = &DCEffectors->AddChild<TGLDummyCube>("DCTuftMeshes");
    DCTuftMeshes->Visible = false;
    GLTuftMesh = &DCTuftMeshes->AddChild<TGLMesh>("GLTuftMesh");
    GLTuftLinkMesh = &DCTuftMeshes->AddChild<TGLMesh>("GLTuftLinkMesh");
    for (TGLMesh* m : {GLTuftMesh, GLTuftLinkMesh})
        m->Material = {&FOwnPaperLib, "TuftSim"};
    GLTouchBlob = &DCEffectors->AddChild<TGLMesh>("GLTouchBlob");
    MakeDisk(*GLTouchBlob, 24);
    GLTouchBlob->Position = {0.0f, -0.1f, 0.0f};
    GLTouchBlob->Visible = false;
    GLSimFixedTuft = &DCEffectors->AddChild<TGLDirectOpenGL>("GLSimFixedTuft");
    DCStamp2D = &DCEffectors->AddChild<TGLDummyCube>("DCStamp2D");
    DCStamp2D->Visible = false;
    GLInkingStamp2D = &DCStamp2D->AddChild<TGLPlane>("GLInkingStamp2D", 1.0f, 1.0f);
    LayPlaneOnPaper(*GLInkingStamp2D, 0.0f);
    DCInkDropParticles = &DCEffectors->AddChild<TGLDummyCube>("DCInkDropParticles");
    GLInkDrop = &DCInkDropParticles->AddChild<TGLMesh>("GLInkDrop");
    MakeDrop(*GLInkDrop);
    DCDripParticles = &DCEffectors->AddChild<TGLDummyCube>("DCDripParticles");
    GLInkDripDrop = &DCDripParticles->AddChild<TGLMesh>("GLInkDripDrop");
    MakeDrop(*GLInkDripDrop);

    DCSimPaper = &DCSimScene->AddChild<TGLDummyCube>("DCSimPaper");
    SimPaper = &DCSimPaper->AddChild<TGLPlane>("SimPaper", 10.0f, 10.0f);
    LayPlaneOnPaper(*SimPaper, 0.005f);
    SimPaper->Material = {&FOwnPaperLib, "PaperSim"};
    DCBoundaryCondition = &DCSimPaper->AddChild<TGLDummyCube>("DCBoundaryCondition");
    DCBoundaryCondition->Visible = false;
    auto bc = [&](const char* name, const char* mat) {
        TGLPlane& p = DCBoundaryCondition->AddChild<TGLPlane>(name, 10.0f, 10.0f);
        LayPlaneOnPaper(p, 0.005f);
        p.Material = {&FOwnPaperLib, mat};
        return &p;
    };
    GLBCLBMTemplate = bc("GLBCLBMTemplate", "BCLBM");
    GLBCMaskTemplate = bc("GLBCMaskTemplate", "BCMask");
    GLBCPaintMapTemplate = bc("GLBCPaintMapTemplate", "BCPaintMap");
    BuildImportScene();

    // Passes.
    for (TGLFBORenderer* r : FBORenderers()) {
        r->Camera = GLCameraSim;
        r->SetSize(d.GetPaintMapDim());
    }
    FBOFootprintUpdate.MaterialLibrary = &MLLBM;
    // The footprint pass tests no depth: it has no depth-stencil buffer, so its clear options
    // clear nothing.
    FBOFootprintUpdate.ClearOptions = coDepth;
    FBODryMaskUpdate.MaterialLibrary = &MLDryPaint;
    FBOWetMaskUpdate.MaterialLibrary = &MLWetMask;
    FBOLBMUpdate.MaterialLibrary = &MLLBM;
    FBOColorUpdate.MaterialLibrary = &MLPaintMap;
    FBOAdvectPass1.MaterialLibrary = &MLPaintMap2;
    FBOAdvectPass1.ColorTextureName = "PaintMapBar";
    FBOAdvectPass1.RootObject = SimPaper;
    FBOAdvectPass2.MaterialLibrary = &MLPaintMap;
    for (TGLFBORenderer* r : {&FBOStamp2D, &FBOStamp2DDryPaint, &FBOFlowMaskUpdate}) {
        r->ClearOptions = coColor | coDepth | coStencil;
        r->DepthBuffer = true;
    }
    for (TGLFBORenderer* r : {&FBOAdvectPass1, &FBOStamp2D, &FBOStamp2DDryPaint, &FBOFlowMaskUpdate})
        r->ForceTextureDimensions = true;
    for (TGLFBORenderer* r : FBORenderers())
        r->GenerateMipmaps = true;
    for (TGLFBORenderer* r : {&FBOConvertFormat, &FBOFootprintUpdate, &FBOWetMaskUpdate, &FBOAdvectPass1,
                              &FBOSDFGen, &FBODampPaintExchange})
        r->GenerateMipmaps = false;
    for (TGLFBORenderer* r : {&FBOLBMUpdate, &FBOColorUpdate, &FBOAdvectPass1, &FBOAdvectPass2})
        r->BackgroundColor = glm::vec4(0.0f);
    FBOFlowMaskUpdate.RootObject = DCSimScene;

    // Particle managers.
    PFXManSprayer.Name = "PFXManSprayer";
    PFXManSprayer.Renderer = "PFXRendererDrop";
    PFXManDripper.Name = "PFXManDripper";
    PFXManDripper.Renderer = "PFXRendererDrip";
    MLSFX.Find("SFXMap")->Shader = nullptr; // ShSFXVis is set once the components exist
}

std::vector<TGLMaterialLibrary*> TModPaintSim::MaterialLibraries() {
    return {&MLWetMask,    &MLLBM,      &MLPaintMap,  &MLDryPaint, &MLInput,  &MLTempSDF, &MLScreenCache,
            &MLThumbnails, &MLWetMask2, &MLPaintMap2, &MLSFX,      &MLPickup, &MLFlowMask};
}

std::vector<TGLFBORenderer*> TModPaintSim::FBORenderers() {
    return {&FBOConvertFormat, &FBOFootprintUpdate,   &FBODryMaskUpdate, &FBOWetMaskUpdate,
            &FBOLBMUpdate,     &FBOColorUpdate,       &FBOAdvectPass1,   &FBOAdvectPass2,
            &FBOSDFGen,        &FBODampPaintExchange, &FBOStamp2D,       &FBOStamp2DDryPaint,
            &FBOFlowMaskUpdate};
}

TGLFBORenderer& TModPaintSim::FBO(std::string_view name) {
    for (TGLFBORenderer* r : FBORenderers())
        if (r->Name == name) return *r;
    throw ELumiwash("Unknown render pass: " + std::string(name));
}

TGLMaterialLibrary& TModPaintSim::MatLib(std::string_view name) {
    for (TGLMaterialLibrary* l : MaterialLibraries())
        if (l->Name() == name) return *l;
    throw ELumiwash("Unknown material library: " + std::string(name));
}

TGLTexture& TModPaintSim::Tex(std::string_view lib, std::string_view material) {
    TGLLibMaterial* m = MatLib(lib).Find(material);
    if (!m) throw ELumiwash("Unknown material " + std::string(material) + " in " + std::string(lib));
    return m->Texture;
}

TGLMaterialLibrary& TModPaintSim::PaperLib() {
    return Host.PaperLibrary ? *Host.PaperLibrary : FOwnPaperLib;
}

TActiveLayerMLPPSet TModPaintSim::Set() const {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return Paper->LayerManager->ActiveMLPPSet();
}

float TModPaintSim::SettingFloat(TSettingId id) const {
    return Settings.Float(id);
}

bool TModPaintSim::SettingBool(TSettingId id) const {
    return Settings.Bool(id);
}

int TModPaintSim::DefaultLayerCount() const {
    return Host.DefaultLayerCount ? Host.DefaultLayerCount() : 3;
}

// ---------------------------------------------------------------------------------------------------
// Simulation objects

void TModPaintSim::BindServices() {
    TSimServices& s = Paper->LayerManager->Services;
    s.PaintMapClearColor = [this] { return GetPaintMapClearColor(); };
    s.DefaultApartValue = [this] { return DefaultApartValue; };
    s.AlphaMode = [] { return static_cast<float>(AlphaModeMan.GetAlphaMode()); };
    s.IsLiteMode = [this] { return LiteMode(); };
    s.SkipStepperEarlyExit = [this] { SkipEarlyExit = true; };
    s.RegenerateDistanceMap = [this](int32_t layer) {
        if (Host.GenerateDistanceMap) Host.GenerateDistanceMap(layer);
    };
    s.ConvertLayerFormat = [this] { return FConvertLayerFormat; };
}

void TModPaintSim::InitLayerToggle(int count) {
    FSaveLayerToggles.assign(static_cast<size_t>(std::max(0, count)), 1.0f);
}

bool TModPaintSim::Init() {
    const int layerCount = DefaultLayerCount();
    SetDebugVisMode(0);
    FSystemMode = smFull;
    MLPaintMap.Delete("DampPaintMap");
    FPaintMapTexFormat = tfRGBAFloat32;
    FPigmentAdjustmentTempTexFormat = tfRGBAFloat32;
    UnderlayToggle = {1.0f, 1.0f, "Underlay"};
    OverlayToggle = {1.0f, 1.0f, "Overlay"};
    BigRefToggle = {1.0f, 1.0f, "BigRef"};
    DefaultApartValue = 0.5f;
    if (!Paper) CreateSimulationObjects();
    SetUseFootprintBuffer(true);
    FlagOutputIndividualLayers = false;
    Paper->PaintSimDimensons.SetDefaultDim();
    InitLayerToggle(layerCount);
    FLastPinningBase = SettingFloat(TPaperMatCtl::FrameSlider_Pinning_Base);

    // The GPU must offer OpenGL 2.1; below it the user may still go on.
    TGLContextInfo info;
    if (Host.ReadGLContextInfo)
        info = Host.ReadGLContextInfo();
    else {
        const TGLInfo gl = QueryGLInfo();
        info.Version = gl.Version;
        info.Renderer = gl.Renderer;
        info.Vendor = gl.Vendor;
        info.GLSLVersion = gl.ShadingLanguage;
        info.MaxTextureSize = gl.MaxTextureSize;
    }
    SystemInfo.GPUInfo.Update(info);
    if (info.MaxTextureSize > 0) TPaintSimDimensons::SetMaxTextureSize(info.MaxTextureSize);
    const bool requirementMet = SystemInfo.GPUInfo.RequirementMet;
    if (!requirementMet && !SystemInfo.CheckRequirementAndPromptQuit(Prompter(), 2, 1)) return false;

    if (!TexOp) InitTextureOps(SystemInfo.GPUInfo.OpenGL21Mode ? "GLSL120" : "");
    LoadShaders();
    MLSFX.Find("SFXMap")->Shader = &Sh("ShSFXVis");
    // The display handlers serve the view caches, which the main window creates before Init.
    if (CacheManager) BindCacheDisplay(*this);
    BindVisShaders(*this);
    if (EffectorManager && !EffectorManager->Inited()) {
        EffectorManager->Init(DCStamp2D, GLInkingStamp2D, &Sh("ShGenGaussian"));
        EffectorManager->Stamp2D->SimPaperHeight = [this] { return GLPaperSize().y; };
    }

    TPaper::TInitParams p;
    p.LayerManager.MLLBM = &MLLBM;
    p.LayerManager.MLPaintMap = &MLPaintMap;
    p.LayerManager.MLWetMask = &MLWetMask;
    p.LayerManager.MLDryMask = &MLDryPaint;
    p.LayerManager.MLFlowMask = &MLFlowMask;
    p.LayerManager.Writers = {&FBOLBMUpdate,       &FBOColorUpdate,   &FBOAdvectPass2,
                              &FBOFootprintUpdate, &FBOSDFGen,        &FBODampPaintExchange,
                              &FBOWetMaskUpdate,   &FBODryMaskUpdate, &FBOFlowMaskUpdate};
    p.LayerManager.MLTemp = &MLTempSDF;
    p.LayerManager.Camera = GLCameraSim;
    p.LayerManager.RootObject = Host.SimPaper ? Host.SimPaper : SimPaper;
    p.MLPaintMap2 = &MLPaintMap2;
    p.MLWetMask2 = &MLWetMask2;
    Paper->Init(p);
    // The texture-operation and layer-transfer handlers; the paper's layer manager runs the
    // module's layer programs from here on.
    BindTexOpShaders(*this);
    BindRepairShaders();
    Paper->OnGetMemViewer = [this] { return GetMemViewer(); };
    Paper->OnMipMapChange = [](TPaper*) {
        if (ScreenCaching && ScreenCaching->Initialized()) ScreenCaching->RenderNow(true);
    };

    CreateSupportObjects();
    if (OnSimSplashStatus) OnSimSplashStatus(std::string(_("Initializing Data")));
    InitViewCaches();
    FBOFootprintUpdate.ClearOptions |= coStencil;
    if (UndoManager && FUndoRestore) FUndoRestore->Bind(*UndoManager);
    SetCalliColorCMY(1.0f, 1.0f, 1.0f);

    if (Console) Console->Display("@InitSFXTextures");
    for (const char* n : {"SFXMap", "SrcColMap"})
        SetupTexture(&MLSFX.Find(n)->Texture, 1, 1, tfRGBA);
    SetMatLibMipmapping(MLSFX, false);
    InitExtraImages();
    FInitialized = true;
    return requirementMet;
}

void TModPaintSim::DetachPassRoots() {
    for (TGLFBORenderer* r : {&FBOConvertFormat, &FBOSDFGen, &FBODampPaintExchange, &FBOWetMaskUpdate,
                              &FBOColorUpdate, &FBOLBMUpdate, &FBOAdvectPass2, &FBOAdvectPass1,
                              &FBOFootprintUpdate, &FBODryMaskUpdate, &FBOStamp2D, &FBOStamp2DDryPaint})
        r->RootObject = nullptr;
}

void TModPaintSim::RecreateMemViewer() {
    FGenMemViewer = std::make_unique<TGLMemoryViewer>();
    FGenMemViewer->Camera = GLCameraSim;
}

void TModPaintSim::ResetMemViewers() {
    SetPaintSystemPaused(true);
    try {
        RecreateMemViewer();
        if (RenderPass) RenderPass->Reset();
    } catch (...) {
        SetPaintSystemPaused(false);
        throw;
    }
    SetPaintSystemPaused(false);
}

// ---------------------------------------------------------------------------------------------------
// Module operations

void TModPaintSim::SetUseFootprintBuffer(bool v) {
    FUseFootprintBuffer = v;
    TGLBaseSceneObject* paper = Host.DCSimPaper ? Host.DCSimPaper : DCSimPaper;
    TGLBaseSceneObject* scene = Host.DCSimScene ? Host.DCSimScene : DCSimScene;
    for (TGLFBORenderer* r : {&FBODampPaintExchange, &FBOSDFGen, &FBOConvertFormat, &FBOWetMaskUpdate,
                              &FBOColorUpdate, &FBOLBMUpdate, &FBOAdvectPass2})
        r->RootObject = v ? paper : scene;
    for (TGLFBORenderer* r : {&FBOFootprintUpdate, &FBODryMaskUpdate, &FBOStamp2D, &FBOStamp2DDryPaint})
        r->RootObject = scene;
    FBOAdvectPass1.RootObject = Host.SimPaper ? Host.SimPaper : SimPaper;
}

void TModPaintSim::SetPaintSystemPaused(bool v) {
    if (v == FPaintSystemPaused) return;
    FPaintSystemPaused = v;
    if (Host.SetCadencerEnabled) Host.SetCadencerEnabled(!v);
    if (Host.SetCachesPaused) Host.SetCachesPaused(v);
}

void TModPaintSim::SetUserOptionPowerSavingMode(bool v) {
    FPowerSavingMode = v;
    if (Console) Console->Display(std::string("PowerSaving :") + (v ? "True" : "False"));
}

void TModPaintSim::SetDebugVisMode(int32_t v) {
    FDebugVisMode = v;
    Settings.SetIndex(TPaperMatCtl::ComboBox_Streak_Mode, v == 1 ? 0 : 2);
}

void TModPaintSim::ApplyBrushScissor(TGLFBORenderer& fbo, TDim2D mapDim) {
    if (!FootprintScissoringEnabled()) return;
    const bool adjuster = Host.BrushPigmentAdjusterOn && Host.BrushPigmentAdjusterOn();
    const int margin = FullMode() && adjuster ? static_cast<int>(std::nearbyint(mapDim.Width / 2.0)) : 0;
    TMyRect r = Host.GetBrushDepositRect ? Host.GetBrushDepositRect(mapDim, margin)
                                         : TMyRect{0, 0, mapDim.Width, mapDim.Height};
    const TGLScissorBox box{r.Left, r.Top, r.Width(), r.Height()};
    FScissorCache = box;
    FScissorCacheValid = true;
    fbo.SetScissorBox(box);
}

void TModPaintSim::ReleaseBrushScissor(TGLFBORenderer& fbo) {
    if (FootprintScissoringEnabled()) fbo.DisableScissor();
}

} // namespace lw
