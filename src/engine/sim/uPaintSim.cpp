// The simulation module: layout, simulation objects, start-up and the module's own operations.
#include "uPaintSim.h"

#include <cmath>
#include <cstdint>

#include "GLMatLibPingPong.h"
#include "uBrushHead.h"
#include "uBrushPaperBinding.h"
#include "uBrushSettings.h"
#include "uCacheCompositing.h"
#include "uConsole.h"
#include "uDripper.h"
#include "uEffectorManager.h"
#include "uEyeDropper.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageImporter.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimMisc.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uSprayer.h"
#include "uTexOpBindings.h"
#include "uTranslate.h"
#include "uTuftMesh.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"
#include "uUtilsMath.h"
#include "uVisShaders.h"

namespace lw {

// The first module constructed claims this pointer, and the destructor clears it only when it
// still points at the module being destroyed. A second module built meanwhile therefore neither
// takes it over nor resets it.
TModPaintSim* ModPaintSim = nullptr;
TRenderPass* RenderPass = nullptr;
bool FatalGPUError = false;
std::function<void(const std::string& text)> OnSimSplashStatus;
std::function<void()> OnSimFatalHalt;

// ---------------------------------------------------------------------------------------------------
// Creation and layout

TModPaintSim::TModPaintSim(TSettingsModel& settings)
    : FModes(std::make_unique<TSimModes>()), FTextures(std::make_unique<TSimTextures>()),
      FScene(std::make_unique<TSimScene>(*FTextures)), FShaders(std::make_unique<TSimShaderPrograms>()),
      Settings(settings), MLWetMask(FTextures->MLWetMask),
      MLLBM(FTextures->MLLBM), MLPaintMap(FTextures->MLPaintMap), MLDryPaint(FTextures->MLDryPaint),
      MLInput(FTextures->MLInput), MLTempSDF(FTextures->MLTempSDF), MLScreenCache(FTextures->MLScreenCache),
      MLThumbnails(FTextures->MLThumbnails), MLWetMask2(FTextures->MLWetMask2), MLPaintMap2(FTextures->MLPaintMap2),
      MLSFX(FTextures->MLSFX), MLPickup(FTextures->MLPickup), MLFlowMask(FTextures->MLFlowMask),
      FHighPrecisionTexture(FTextures->HighPrecision), FPaintMapTexFormat(FTextures->PaintMapFormat),
      FPigmentAdjustmentTempTexFormat(FTextures->PigmentAdjustmentTempFormat),
      FBOConvertFormat(FScene->FBOConvertFormat), FBOFootprintUpdate(FScene->FBOFootprintUpdate),
      FBODryMaskUpdate(FScene->FBODryMaskUpdate), FBOWetMaskUpdate(FScene->FBOWetMaskUpdate),
      FBOLBMUpdate(FScene->FBOLBMUpdate), FBOColorUpdate(FScene->FBOColorUpdate),
      FBOAdvectPass1(FScene->FBOAdvectPass1), FBOAdvectPass2(FScene->FBOAdvectPass2), FBOSDFGen(FScene->FBOSDFGen),
      FBODampPaintExchange(FScene->FBODampPaintExchange), FBOStamp2D(FScene->FBOStamp2D),
      FBOStamp2DDryPaint(FScene->FBOStamp2DDryPaint), FBOFlowMaskUpdate(FScene->FBOFlowMaskUpdate),
      GLCameraSim(FScene->GLCameraSim), DCSimScene(FScene->DCSimScene), DCMcC(FScene->DCMcC),
      DCEffectors(FScene->DCEffectors), DCTuftMeshes(FScene->DCTuftMeshes),
      DCInkDropParticles(FScene->DCInkDropParticles), DCDripParticles(FScene->DCDripParticles),
      DCSimPaper(FScene->DCSimPaper), DCBoundaryCondition(FScene->DCBoundaryCondition), DCImport(FScene->DCImport),
      DCImportTarget(FScene->DCImportTarget), GLInkingStamp2D(FScene->GLInkingStamp2D), SimPaper(FScene->SimPaper),
      GLBCLBMTemplate(FScene->GLBCLBMTemplate), GLBCMaskTemplate(FScene->GLBCMaskTemplate),
      GLBCPaintMapTemplate(FScene->GLBCPaintMapTemplate), GLPlaneImportBase(FScene->GLPlaneImportBase),
      GLPlaneImport(FScene->GLPlaneImport), GLTuftMesh(FScene->GLTuftMesh), GLInkDrop(FScene->GLInkDrop),
      FSystemMode(FModes->System), FRenderMode(FModes->Render), FPaintSystemPaused(FModes->PaintSystemPaused),
      FPowerSavingMode(FModes->PowerSaving), FDebugVisMode(FModes->DebugVis), FSettledPaintMode(FModes->SettledPaint),
      FSuminagashiMode(FModes->Suminagashi), FRGBNotCMYMode(FModes->RGBNotCMY),
      FRGBAMarkTexture(FModes->RGBAMarkTexture), FCacheCompositeSTwoLayer(FModes->CacheCompositeSTwoLayer) {
    // Every reference member is bound by now, so the plain assignments below land in the concern
    // objects: writing FSettledPaintMode, for instance, writes FModes->SettledPaint.
    BuildLayout();
    SetApplyHandler("ShLite2FullApply", [this](TGLSLShader& s) { ShLite2FullApply(s); });
    // DataModuleCreate
    FHighPrecisionTexture = true;
    PaperTextureScale = PaperTextureAspectRatio = PaperTextureStreakScale = 1.0f;
    FSettledPaintMode = true;
    SetCalliColorCMY(1.0f, 1.0f, 1.0f);
    if (!ModPaintSim) ModPaintSim = this;
}

// Teardown reverses the start-up: Init makes the paint objects before the support objects, so the
// support objects go first here. The libraries, passes and scene that Paper was given pointers to
// are members, so they outlive this body and are released after it.
TModPaintSim::~TModPaintSim() {
    DetachPassRoots();
    DestroySupportObjects();
    DestroyPaintObjects();
    // A later module (a new window, a test's next case) may live in another context, where this
    // one's frame buffer names mean nothing: it makes its own.
    if (FOwnsTextureOps) FreeTextureOps();
    if (ModPaintSim == this) ModPaintSim = nullptr;
}

void TModPaintSim::BuildLayout() {
    BuildImportScene();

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
    return FScene->Passes();
}

TGLFBORenderer& TModPaintSim::FBO(std::string_view name) {
    return FScene->Pass(name);
}

TGLMaterialLibrary& TModPaintSim::MatLib(std::string_view name) {
    return FTextures->Lib(name);
}

TGLTexture& TModPaintSim::Tex(std::string_view lib, std::string_view material) {
    return FTextures->Tex(lib, material);
}

// The host's entry is read at each call, so a library bound after construction is used from the
// next call on.
TGLMaterialLibrary& TModPaintSim::PaperLib() {
    return Host.PaperLibrary ? *Host.PaperLibrary : FTextures->OwnPaperLib;
}

// Works only once Init has got past Paper->Init: a missing paper or an uninitialised layer manager
// raises ELumiwash instead of giving an empty set. Paper is tested first because the second test
// dereferences it.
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
    // The layer manager asks the module through these callbacks instead of holding values, so a
    // later change of DefaultApartValue, the system mode or the alpha mode is seen at the next
    // call. Most of them capture this and must not be called once the module is gone.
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

// Discards the saved toggles and starts each layer at 1. A negative count is raised to 0 first,
// because cast to size_t a value such as -1 would become an enormous length.
void TModPaintSim::InitLayerToggle(int count) {
    FSaveLayerToggles.assign(static_cast<size_t>(std::max(0, count)), 1.0f);
}

// The order matters: simulation objects first, then the GPU check, texture operations and shaders,
// then Paper->Init, which receives the module's maps and passes, and last the support objects and
// view caches. A false result has two meanings: the user declined to go on, which returns early
// with Initialized() still false, or the start-up ran to its end on a GPU below the requirement.
bool TModPaintSim::Init() {
    const int layerCount = DefaultLayerCount();
    SetDebugVisMode(0);
    FSystemMode = smFull;
    MLPaintMap.Delete("DampPaintMap");
    FPaintMapTexFormat = tfRGBAFloat32;
    FPigmentAdjustmentTempTexFormat = tfRGBAFloat32;
    // The fields are saved value, current value and name. With both values at 1, a Pop without an
    // earlier Push still leaves the image visible.
    UnderlayToggle = {1.0f, 1.0f, "Underlay"};
    OverlayToggle = {1.0f, 1.0f, "Overlay"};
    BigRefToggle = {1.0f, 1.0f, "BigRef"};
    DefaultApartValue = 0.5f;
    // A caller may already have run CreateSimulationObjects, for example to pass its own tuft
    // meshes, and those objects are then kept. Either way Paper has to exist from here on, since
    // the lines below dereference it.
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
    // A reported size of 0 or less counts as unknown and leaves the present texture limit as it
    // is.
    if (info.MaxTextureSize > 0) TPaintSimDimensons::SetMaxTextureSize(info.MaxTextureSize);
    const bool requirementMet = SystemInfo.GPUInfo.RequirementMet;
    if (!requirementMet && !SystemInfo.CheckRequirementAndPromptQuit(Prompter(), 2, 1)) return false;

    // Texture operations that already exist are shared and FOwnsTextureOps stays false, so the
    // destructor frees only those made here.
    if (!TexOp) {
        InitTextureOps(SystemInfo.GPUInfo.OpenGL21Mode ? "GLSL120" : "");
        FOwnsTextureOps = true;
    }
    LoadShaders();
    MLSFX.Find("SFXMap")->Shader = &Sh("ShSFXVis");
    // The display handlers serve the view caches, which the main window creates before Init.
    if (CacheManager) BindCacheDisplay(*this);
    BindVisShaders(*this);
    // An effector manager that was initialised earlier is left alone, its SimPaperHeight included.
    // The callback computes the height on each request, so it follows a paper whose size changes
    // later.
    if (EffectorManager && !EffectorManager->Inited()) {
        EffectorManager->Init(FScene->DCStamp2D, GLInkingStamp2D, &Sh("ShGenGaussian"));
        EffectorManager->Stamp2D->SimPaperHeight = [this] { return GLPaperSize().y; };
    }

    // The paper receives pointers to the module's libraries, passes and camera, not objects of its
    // own, so these must stay in place while Paper is in use. The host's paper plane serves as
    // root when it is set by now, otherwise the module's.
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
    // Asked for through a callback because RecreateMemViewer replaces the viewer; a pointer handed
    // over once would dangle afterwards.
    Paper->OnGetMemViewer = [this] { return GetMemViewer(); };
    // The screen cache is tested at each event, since InitViewCaches runs only further down and
    // sets up no caches without a host paper plane.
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
    // Reached only when no step above returned or threw, so Initialized() tells a finished
    // start-up from an abandoned one even where the result is false.
    FInitialized = true;
    return requirementMet;
}

void TModPaintSim::DetachPassRoots() {
    FScene->DetachPassRoots();
}

void TModPaintSim::RecreateMemViewer() {
    // The assignment destroys the previous viewer, so a pointer obtained earlier from GetMemViewer
    // is no longer valid.
    FGenMemViewer = std::make_unique<TGLMemoryViewer>();
    FGenMemViewer->Camera = GLCameraSim;
}

// The simulation and the caches are paused while the viewer is exchanged and the render pass
// reset. A failure lifts the pause before it is passed on, as the painting would otherwise stay
// frozen.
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
    // The host's scene objects are read at this moment, each with its own fallback. An object
    // assigned to Host later reaches the passes only when this runs again.
    FScene->SetPassRoots(v, Host.DCSimPaper ? Host.DCSimPaper : DCSimPaper,
                         Host.DCSimScene ? Host.DCSimScene : DCSimScene, Host.SimPaper ? Host.SimPaper : SimPaper);
}

// An unchanged value returns at once, so the host's hooks run once per real change. The pause is a
// flag and not a count: after true, true, false the system runs again.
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

// The streak mode setting follows the debug mode: index 0 for mode 1, index 2 for any other, so
// Init's call with 0 selects index 2.
void TModPaintSim::SetDebugVisMode(int32_t v) {
    FDebugVisMode = v;
    Settings.SetIndex(TPaperMatCtl::ComboBox_Streak_Mode, v == 1 ? 0 : 2);
}

void TModPaintSim::ApplyBrushScissor(TGLFBORenderer& fbo, TDim2D mapDim) {
    if (!FootprintScissoringEnabled()) return;
    const bool adjuster = Host.BrushPigmentAdjusterOn && Host.BrushPigmentAdjusterOn();
    // In full mode with the pigment adjuster on, the rectangle is widened by half the map's width,
    // so a 1024 texel wide map gives a margin of 512. An odd width ends in .5, which the default
    // rounding mode takes to the even neighbour: 1025 gives 512 and 1027 gives 514.
    const int margin = FullMode() && adjuster ? static_cast<int>(std::nearbyint(mapDim.Width / 2.0)) : 0;
    TMyRect r = Host.GetBrushDepositRect ? Host.GetBrushDepositRect(mapDim, margin)
                                         : TMyRect{0, 0, mapDim.Width, mapDim.Height};
    const TGLScissorBox box{r.Left, r.Top, r.Width(), r.Height()};
    // The box is remembered beyond the pass: ReleaseBrushScissor leaves it valid, and while
    // scissoring is off the early return above keeps the last one.
    FScissorCache = box;
    FScissorCacheValid = true;
    fbo.SetScissorBox(box);
}

// Tests the same setting as ApplyBrushScissor, so a pass that got no box is not touched here. The
// setting has to stay the same between the two calls for them to pair up.
void TModPaintSim::ReleaseBrushScissor(TGLFBORenderer& fbo) {
    if (FootprintScissoringEnabled()) fbo.DisableScissor();
}

} // namespace lw
