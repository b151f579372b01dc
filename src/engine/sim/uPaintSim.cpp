// The simulation module: layout, simulation objects, start-up and the module's own operations.
#include "uPaintSim.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uBrushPaperBinding.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uDripper.h"
#include "uEffectorManager.h"
#include "uEyeDropper.h"
#include "uImageImporter.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uTexOpBindings.h"
#include "uTranslate.h"
#include "uSprayer.h"
#include "uTuftMesh.h"
#include "uUndoManager.h"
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

} // namespace

// ---------------------------------------------------------------------------------------------------
// Creation and layout

TModPaintSim::TModPaintSim(TSettingsModel& settings)
    : FModes(std::make_unique<TSimModes>()), FShaders(std::make_unique<TSimShaderPrograms>()),
      FTextures(std::make_unique<TSimTextures>()), Settings(settings), MLWetMask(FTextures->MLWetMask),
      MLLBM(FTextures->MLLBM), MLPaintMap(FTextures->MLPaintMap), MLDryPaint(FTextures->MLDryPaint),
      MLInput(FTextures->MLInput), MLTempSDF(FTextures->MLTempSDF), MLScreenCache(FTextures->MLScreenCache),
      MLThumbnails(FTextures->MLThumbnails), MLWetMask2(FTextures->MLWetMask2), MLPaintMap2(FTextures->MLPaintMap2),
      MLSFX(FTextures->MLSFX), MLPickup(FTextures->MLPickup), MLFlowMask(FTextures->MLFlowMask),
      FHighPrecisionTexture(FTextures->HighPrecision), FPaintMapTexFormat(FTextures->PaintMapFormat),
      FPigmentAdjustmentTempTexFormat(FTextures->PigmentAdjustmentTempFormat),
      FSystemMode(FModes->System), FRenderMode(FModes->Render), FPaintSystemPaused(FModes->PaintSystemPaused),
      FPowerSavingMode(FModes->PowerSaving), FDebugVisMode(FModes->DebugVis), FSettledPaintMode(FModes->SettledPaint),
      FSuminagashiMode(FModes->Suminagashi), FRGBNotCMYMode(FModes->RGBNotCMY),
      FRGBAMarkTexture(FModes->RGBAMarkTexture), FCacheCompositeSTwoLayer(FModes->CacheCompositeSTwoLayer) {
    BuildLayout();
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
    const TPaintSimDimensons d = TPaintSimDimensons::Defaults();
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
        m->Material = {&FTextures->OwnPaperLib, "TuftSim"};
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
    SimPaper->Material = {&FTextures->OwnPaperLib, "PaperSim"};
    DCBoundaryCondition = &DCSimPaper->AddChild<TGLDummyCube>("DCBoundaryCondition");
    DCBoundaryCondition->Visible = false;
    auto bc = [&](const char* name, const char* mat) {
        TGLPlane& p = DCBoundaryCondition->AddChild<TGLPlane>(name, 10.0f, 10.0f);
        LayPlaneOnPaper(p, 0.005f);
        p.Material = {&FTextures->OwnPaperLib, mat};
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
    FBOFootprintUpdate.ClearOptions = coDepth;
    FBOFootprintUpdate.DepthBuffer = true;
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
    return FTextures->Libraries();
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
    return FTextures->Lib(name);
}

TGLTexture& TModPaintSim::Tex(std::string_view lib, std::string_view material) {
    return FTextures->Tex(lib, material);
}

TGLMaterialLibrary& TModPaintSim::PaperLib() {
    return Host.PaperLibrary ? *Host.PaperLibrary : FTextures->OwnPaperLib;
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
    const bool sprayer = Host.BrushInSprayerMode && Host.BrushInSprayerMode();
    if (!SettingBool(TSettingsCtl::CheckBox_Scissoring) || sprayer) return;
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
    const bool sprayer = Host.BrushInSprayerMode && Host.BrushInSprayerMode();
    if (SettingBool(TSettingsCtl::CheckBox_Scissoring) && !sprayer) fbo.DisableScissor();
}

} // namespace lw
