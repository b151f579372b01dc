#pragma once
// The simulation module: owns every GPU component of the paint simulation, creates the long-lived
// simulation objects and runs the start-up sequence. Its state is split by concern into objects it
// owns: TSimTextures (the material libraries of the simulation maps, sizes, formats, clear colours),
// TSimShaderPrograms (the shader components and their apply handlers), TSimScene (the module's scene,
// orthographic camera and frame-buffer passes) and TSimModes (system, render and other modes); the
// module does what a change entails and keeps their members' old names usable. One instance,
// ModPaintSim. Main thread only: every call touches the GL context.
//
// The module creates and wires the program-wide simulation objects (Paper, BrushHead, EyeDropper,
// the effector manager, UndoManager, RenderPass), binds SimStepper with the deposition and fluid
// passes, and connects the stroke events to the brush head. Neighbours that are not built yet (main
// window, panels) are reached through TPaintSimHost; an empty entry does nothing or gives the
// default noted. uSimStartup.h holds the start-up a host without a main window runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uAlphaModeMan.h"
#include "uExtraImage.h"
#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uPaintSimExtraImages.h"
#include "uPaintSimLayerOps.h"
#include "uPaperDimensions.h"
#include "uSettingDefs.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uSimMisc.h"
#include "uSimModes.h"
#include "uSimScene.h"
#include "uSimShaderPrograms.h"
#include "uSimTextures.h"
#include "uSystemInfo.h"
#include "uSystemMode.h"
#include "uTexOpBindings.h"
#include "uTypes.h"

namespace lw {

class TPaper;
class TPaperDryer;
class TUndoManager;
class TEffectorManager;
class TSprayer;
class TDripper;
class TSettingsModel;
class TGLMatLibPingPong;
class TSimDeposition;
class TSimFlowPasses;
class TSimPaintChange;
class TModuleFramePasses;
class TSimStrokeEvents;
class TUndoRestoreHandlers;
class TTuftMesh;
class TEllipseNodes;
class TEyeDropper;
class TBrushHead;
class TBrushSettingsBinding;
class TPaperForBrush;
class TImageImporter;
class TPaintSettler;
class TPaintLifter;
class TPigmentBlender;
class TSimParticles;
struct TSprayerRing;
struct TGLParticle;
// Frees the module's particle systems where their type is complete (uPaintSimParticles.cpp).
struct TSimParticlesDeleter {
    void operator()(TSimParticles* p) const;
};

// What the dry-mask fill pass does (the values the program reads as its mode).
enum TDryMaskFillMode : int32_t { dfFillFromMxRho, dfFillFromMxTch, dfMakeStrokeSmooth, dfJustRectify };

// A value with one level of save and restore.
struct TPushPopValue {
    float FSavedValue = 0.0f;
    float FValue = 0.0f;
    std::string Name;
    void Push(float v) {
        FSavedValue = FValue;
        FValue = v;
    }
    void Pop() { FValue = FSavedValue; }
    bool Visible() const { return FValue > 0.0f; }
};

// Inputs of the format-conversion programs (ShConvertFormat, ShConvertFormatHD, ShLite2Full), handed
// with each conversion's draw (TTextureOp::PassInput).
struct TFormatConverter {
    bool FLiteToFullSingleColor = false;
    int32_t FConvertFormatMode = 0;
    std::array<float, 4> FConvertFormatParam{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<TGLTexture*> FConvertFormatTarget;
    std::vector<TGLTexture*> FConvertFormatSource;
};

// Settings of a particle manager of the layout (the particle system itself comes with the sprayer
// and dripper).
struct TPFXManagerSettings {
    std::string Name;
    std::string Renderer;
    glm::vec3 Acceleration{0.0f, -0.2f, 0.0f};
    float Friction = 1.0f;
    TGLBlendingMode Blending = bmTransparency;
    float ParticleSize = 1.0f;
    glm::vec4 InnerColor{0.0f, 0.0f, 0.0f, 1.0f};
    float LifeTime = 3.0f; // one life colour
    float LifeSizeScale = 1.0f;
};

// What the module needs of the main window, the panels and the objects of later work.
struct TPaintSimHost {
    // Main window scene objects; nullptr: the module's own layout objects stand in.
    TGLBaseSceneObject* DCSimScene = nullptr;
    TGLBaseSceneObject* DCSimPaper = nullptr;
    TGLBaseSceneObject* SimPaper = nullptr;
    TGLBaseSceneObject* GLProxyCachedObjects = nullptr;
    TGLBaseSceneObject* DCBoundaryCondition = nullptr;
    TGLBaseSceneObject* DCBCMask = nullptr;
    TGLBaseSceneObject* DCBCLBM = nullptr;
    TGLBaseSceneObject* DCBCPaintMap = nullptr;
    // The brush's turn-and-base node (the ink drops leave along its Y axis) and the sprayer ring;
    // nullptr: the particle systems' stand-ins (a node that follows the brush head's base).
    TGLBaseSceneObject* DCBrushTurnAndBase = nullptr;
    TSprayerRing* GLSprayerRing = nullptr;
    // Holds "PaperSim", "TuftSim", "BCLBM", "BCMask", "BCPaintMap"; nullptr: the module's own.
    TGLMaterialLibrary* PaperLibrary = nullptr;
    // The import scene: DCImport holding DCImportTarget, under which the base plane
    // GLPlaneImportBase (material "ImportBase") and the picture plane GLPlaneImport (material
    // "ImportImage") are drawn by the image importer with the simulation camera. All four or none;
    // nullptr: the module's own layout objects stand in (their materials in the paper library).
    TGLBaseSceneObject* DCImport = nullptr;
    TGLBaseSceneObject* DCImportTarget = nullptr;
    TGLPlane* GLPlaneImportBase = nullptr;
    TGLPlane* GLPlaneImport = nullptr;
    // The main window's paper plane the view caches draw (nullptr: no caches are set up by Init),
    // its snapshot root (nullptr: the paper plane), its main view camera (nullptr: the simulation
    // camera), its brush-layer pass, and the main viewer's size.
    TGLBaseSceneObject* GLPaper = nullptr;
    TGLBaseSceneObject* SnapshotRoot = nullptr;
    TGLCamera* MainViewCamera = nullptr;
    TGLFBORenderer* FBOBrushLayer = nullptr;
    TDim2D ViewerSize{1024, 768};
    // The system settings' rendering limit (renders per second); empty: 20.
    std::function<int()> ScreenCacheRefreshFPSLimit;

    // The strings and limits of the main viewer's context; empty: read from the current context.
    std::function<TGLContextInfo()> ReadGLContextInfo;
    // The settings window's default layer count; empty: 3.
    std::function<int()> DefaultLayerCount;

    // Main window.
    std::function<void()> OnPaperDimBeforeChange;
    std::function<void(bool resetView)> OnPaperDimAfterChange;
    std::function<void(TDim2D paintDim)> SetGLPaperDimension;
    std::function<void(TDim2D paintDim)> SetPaperGrid;
    std::function<void(int level)> ResetView;
    std::function<void()> ClearPromptToSave;
    std::function<void(bool enabled)> SetCadencerEnabled;
    std::function<void()> PreloadQuickStrokeShaders;

    // Settings window and brush.
    std::function<void(TSystemMode)> SettingsSetSystemMode;
    std::function<void(bool lite)> SetBrushLiteMode; // the master wetness's easy levels
    std::function<bool()> BrushPigmentAdjusterOn;    // false
    std::function<bool()> BrushInSprayerMode;        // false
    // The brush's deposit rectangle (texels) for a map size, widened by a margin; empty: the map.
    std::function<TMyRect(TDim2D mapDim, int margin)> GetBrushDepositRect;

    // Brush events the main window and the panels answer.
    std::function<void()> OnBrushDimChange;
    std::function<void(bool sprayer)> OnSprayerModeChange;
    std::function<void()> OnTuftLengthChange;
    std::function<void(bool enabled)> OnEyeDropperEnabledChange;
    std::function<void()> DepositColorChange; // the colour panel
    // The colour panel's colour mode for the brush footprint: 2 in RYB mode, else 0; empty: 0.
    std::function<int()> FootprintColorMode;
    std::function<void()> LoadingBaseColorChange;
    std::function<void(float level)> VeryEasyLevelConsumed;
    std::function<void()> SetPromptToSave;
    std::function<void()> OnStrokeStart;
    std::function<bool()> PointerOverCanvas; // for the eye dropper's loading: true
    // The brush controls' binding (with a settings model) asks these: the main window is
    // initialised (empty: false, so structure changes do not re-solve the brush yet), the brush
    // moved or changed its look.
    std::function<bool()> MainWindowInitialized;
    std::function<void()> BrushActivity;
    std::function<void()> BrushParamChange;
    // The main window's measured non-idle frame rate (frames per second) for the dry-mask pass's
    // frame-rate compensation; empty or 0: the stepper's fixed time step gives it (1 / step), and
    // with neither the rate is unknown and nothing is compensated.
    std::function<float()> NonIdleFrameRate;

    // Undo manager.
    std::function<void()> ClearUndoHistory;
    std::function<void()> PushPauseGPU, PopPauseGPU;
    std::function<bool()> ApplyToAllLayers; // the paper-operation panel's button: false

    // Caches.
    std::function<void(bool simplified)> SetCacheSimplifiedMode;
    std::function<void()> MarkCachesDirtyByContent;
    std::function<void(bool enabled)> SetScreenCachingEnabled;
    std::function<void(bool paused)> SetCachesPaused;
    std::function<void()> UpdateCacheCompositeShader;
    std::function<void(TDim2D lbmDim, bool dimChanged)> SizeThumbnailCaches;
    std::function<void(int rawRenderSize)> RenderRawPreview; // a render into the memory viewer

    // Stepper and distance fields.
    std::function<void()> StepperFrameBody;
    std::function<void(int layer)> GenerateDistanceMap;
    std::function<void(TDim2D paintDim)> SizeSDFGenerator;

    // Recovery after a GPU failure: the main window lifts a stuck brush and ends the paper's
    // stroke; the program starts itself again (empty: RestartApplication).
    std::function<void()> RecoverFromBrushDown;
    std::function<void()> RestartApplication;
    // The settings window's memory page receives the GPU's free memory (MB).
    std::function<void(int32_t freeMB)> ReportMemoryUsage;
};

class TModPaintSim {
    // The concern objects the module owns, declared first: the members under their old names bind
    // to them.
    std::unique_ptr<TSimModes> FModes;
    std::unique_ptr<TSimTextures> FTextures;
    std::unique_ptr<TSimScene> FScene;
    std::unique_ptr<TSimShaderPrograms> FShaders; // released first, as the components always were

public:
    // Builds the layout (DataModuleCreate) over the settings it reads for as long as it lives.
    explicit TModPaintSim(TSettingsModel& settings);
    ~TModPaintSim(); // DataModuleDestroy
    TModPaintSim(const TModPaintSim&) = delete;
    // "Reset Screen": the view caches are made again over the present viewer and layers.
    void ResetScreenCache() { InitViewCaches(); }
    TModPaintSim& operator=(const TModPaintSim&) = delete;

    TPaintSimHost Host;
    // The settings the module reads.
    TSettingsModel& Settings;

    // ---- start-up
    // Creates Paper, BrushHead (5 tufts of 6 segments over the two meshes; nullptr: the module's
    // own), RenderPass, EyeDropper and the effector manager, binds SimStepper with the deposition and
    // fluid passes and connects the brush events and the stroke events. The paper dryer, sprayer and
    // dripper join as they are built.
    void CreateSimulationObjects(TTuftMesh* TuftMesh = nullptr, TTuftMesh* TuftLinkMesh = nullptr,
                                 TEllipseNodes* EllipseNodes = nullptr);
    // The memory viewer, UndoManager (its events bound, the undo-level setting bound) and the
    // restore handlers. Called by Init.
    void CreateSupportObjects();
    // The start-up sequence; true when the GPU met the OpenGL requirement.
    bool Init();
    void DetachPassRoots();
    void DestroySupportObjects();
    void DestroyPaintObjects();
    bool Initialized() const { return FInitialized; }
    // The brush controls of Settings bound to the brush head (nullptr without a settings model or
    // a head); lives as long as the head.
    TBrushSettingsBinding* BrushSettings() const { return FBrushSettings.get(); }
    // The non-idle frame rate the dry-mask compensation uses: the host's, else 1 / the stepper's
    // fixed time step, else 0 (unknown).
    float NonIdleFrameRate() const;

    // ---- recording: the layer operations record "L" through RecordCommand; the owner binds
    // OnRecordCommand to the stroke recorder, which appends only while it is recording.
    std::function<void(char Command, const std::vector<float>& Params)> OnRecordCommand;
    void RecordCommand(char Command, const std::vector<float>& Params) const {
        if (OnRecordCommand) OnRecordCommand(Command, Params);
    }

    // ---- layer and artwork operations (uPaintSimLayerOps.cpp). Each user operation saves its undo
    // step first; the undo history replays them through the events BindUndoEvents assigns. An index
    // outside the layer list makes a move or swap do nothing.
    TLayerOpsHooks LayerOps;
    // What the texture-operation handlers read of the program around the module (uTexOpBindings).
    TTexOpHost TexOpHost;
    // The flow passes' gravity; the view turns it.
    TFlowGravity FlowGravity;
    void UserCycleLayers(bool Doforward);
    void UserMoveLayer(int32_t SrcIndex, int32_t DstIndex);
    void UserSwapLayers(int32_t Index0, int32_t Index1);
    void MergeLayers(bool ForceSettle);
    void MergeLayersNew(bool ForceSettle);
    void ShiftLayersDown();
    void ShiftLayersUp();
    void UserCropExpand(const TMargin4i& LDelta);
    void UserCropExpand(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    void FlipArtworkHorizontal(bool AllLayers);
    void FlipArtworkVertical(bool AllLayers);
    void UserSetLayerCount(int32_t aCount);
    void ConvertOldLayerFormat();
    void SwapLayersAndRefresh(int32_t Index0, int32_t Index1, bool refreshUI, bool restoreWater,
                              bool swapLayerColour);
    void SwapLayersAndRefresh(); // layers 0 and 1, water restored
    // Every layer's paint and dry-paint maps from alpha-from-RGB to RGBA (ConvertFormat mode 4,
    // value scales the alpha); true when there is no other layer.
    bool ConvertFormatToRGBA(float value);
    // The way back: every layer's paint and dry-paint maps from RGBA to alpha-from-RGB (mode 5,
    // the colour over white); true when there is no other layer.
    bool ConvertFormatToRGB();
    // Undo-history replays.
    void PerformUndoLayerSwap(int32_t i, int32_t j);
    void PerformUndoLayerMove(int32_t i, int32_t j, bool Reverse);
    void PerformShiftLayersUp() { ShiftLayersUp(); }
    void OnUndoRedoCropExpand(const TMargin4i& Delta);
    void OnDoLayerCycle(bool aForward);
    // Paper and layer-manager events.
    void OnPaperHasContentChange(bool aHasContent);
    void OnActiveLayerIndexChange(int32_t aActiveLayerIndex);
    // Layer visibility overrides and the layer alpha the display shaders use.
    void PushLayerToggles(const std::vector<float>& aLayerAlphas);
    void PopLayerToggles();
    float GetLayerAlpha(int32_t index) const;
    void InitLayerToggle(int count);

    // ---- overlay, underlay and reference images (uPaintSimExtraImages.cpp)
    TExtraImageOpsHooks ExtraImageOps;
    // Makes the six extra images when nobody has (the module then owns them).
    void CreateExtraImages();
    // Start-up: binds the images to their textures and the undo history's underlay events.
    void InitExtraImages();
    // itOverlay 0, itUnderlay 1, itBigRef 2 (itOthers: 0); a toggle above 1 gives 1.
    float GetRefImageAlpha(TExtraImageLayer aExtraImageLayer) const;
    void PushAlpha(TExtraImageLayer aExtraImageLayer, float newAlpha);
    void PopAlpha(TExtraImageLayer aExtraImageLayer);
    // The underlay's texture takes the paint-map dimension and the colour ($00BBGGRR, alpha 0).
    void UnderlayFillColor(uint32_t aColor);
    void OnUnderlayToggleClear();
    // Snap-down: the bottom layer (all layers) rendered into the underlay at aTargetDim, then
    // shifted to the top and cleared (all cleared).
    void ShiftLayersToUnderlay(TDim2D aTargetDim, bool SnapAllLayers);
    // The user's snap-down: saves its undo step first, then ShiftLayersToUnderlay.
    void UserSnapDown(bool SnapAllLayers);
    bool SnapDownActive() const { return FSnapDown; }
    // The loaded underlay and overlay follow a crop or expand of the paper (margins in paint-map
    // texels, times each image's scale factor).
    void CropExpandExtraImages(const TMargin4i& Delta);

    // ---- strokes (the main window's pointer handling calls these)
    void DoStrokeDown(bool CursorCanStartStroke);
    void DoStrokeUp();
    // Footprint scissoring (the settings' rule, lw::FootprintScissoringEnabled).
    bool FootprintScissoringEnabled() const;
    // The simulation paper plane's size in scene units.
    TVector2f GLPaperSize() const;
    // Brush-state handlers bound to the brush head's events.
    void OnBrushAbsWidthChange();
    void OnDepositionModeChange();
    void OnDepositColorChange();
    void OnLoadingBaseColorChange();
    void OnMasterWetnessChange(float w);
    void OnVeryEasyWetnessChange(float a);
    void OnVeryEasyLevelConsumed(float v);

    // The simulation objects' companions (created by CreateSimulationObjects; owned).
    TSimDeposition* Deposition() const { return FDeposition.get(); }
    TSimFlowPasses* FlowPasses() const { return FFlowPasses.get(); }
    TSimPaintChange* PaintChange() const { return FPaintChange.get(); }
    TModuleFramePasses* FramePasses() const { return FFramePasses.get(); }
    TSimStrokeEvents* StrokeEvents() const { return FStrokeEvents.get(); }
    TUndoRestoreHandlers* UndoRestore() const { return FUndoRestore.get(); }
    TTuftMesh& TuftMesh() const { return *FTuftMesh; }
    TTuftMesh& TuftLinkMesh() const { return *FTuftLinkMesh; }

    TGLMemoryViewer* GetMemViewer() { return FGenMemViewer.get(); }
    // The image importer (made by CreateSupportObjects) and the picture it imports ("ImportImage").
    TImageImporter* ImageImporter() const { return FImageImporter.get(); }
    // The paint settler and lifter (made by CreateSupportObjects, also reached as PaintSettler and
    // PaintLifter).
    TPaintSettler* Settler() const { return FPaintSettler.get(); }
    TPaintLifter* Lifter() const { return FPaintLifter.get(); }
    // The pigment blender (made by CreateSupportObjects, also reached as PigmentBlender).
    TPigmentBlender* Blender() const { return FPigmentBlender.get(); }
    // The import scene the importer renders (the host's, else the module's own) and the picture:
    // the texture of the picture plane's material "ImportImage".
    struct TImportScene {
        TGLBaseSceneObject* DCImport = nullptr;
        TGLBaseSceneObject* DCImportTarget = nullptr;
        TGLPlane* GLPlaneImportBase = nullptr;
        TGLPlane* GLPlaneImport = nullptr;
    };
    TImportScene ImportScene() const;
    TGLTexture& ImportImageTexture();
    void RecreateMemViewer();
    void ResetMemViewers();

    // ---- textures
    void InitTextures(const TPaintSimDimensons& dims, bool DimChanged, bool ForceRecreateTexture);
    void InitTextures(const TPaintSimDimensons& dims, bool DimChanged, bool ForceRecreateTexture,
                      const TCropExpandOp& CropExpandOp);
    // True while the simulation textures are the blank ones a fresh set-up made for these
    // dimensions (in the current paint-map format) and nothing has painted on the paper since.
    bool TexturesFreshFor(const TPaintSimDimensons& dims) const;
    bool SetPaintSimDimensons(int32_t w, int32_t h, int32_t lbm, int32_t dryMask, int32_t dryMaskSR,
                              float outputScale);
    void SetPaperDim(int32_t width, int32_t height);
    bool HighPrecisionTexture() const { return FHighPrecisionTexture; }
    void SetHighPrecisionTexture(bool v);
    glm::vec4 GetPaintMapClearColor() const;
    glm::vec4 GetDryMaskClearColor(float apart) const { return TSimTextures::DryMaskClearColor(apart); }
    glm::vec4 GetPackedDryMaskClearColor(float apart) const { return TSimTextures::PackedDryMaskClearColor(apart); }
    void ResetSimTextureMap();
    void PrepPaperTextureMap();
    // The main view's scene scale the paper's fibre mask was last prepared at (its edge softness
    // follows the zoom then): a painting played elsewhere matches this one prepared at the same.
    float PaperPreparedViewScale() const { return FPaperPreparedViewScale; }
    glm::vec2 GetDisorderScaledTexel(int x, int y, float scale);

    // ---- shaders and modes
    void LoadShaders();
    // Every program read again, from a "shaders" folder beside the executable where it holds the
    // file, else from the embedded text, and recompiled; a program that does not compile keeps its
    // old one and the first error is raised (EGLShaderError). Needs the GL context current.
    void ReLoadShaders();
    void LoadShadersForLiteMode();
    void LoadIntelBugWorkAroundShaderAsNeeded();
    void ShaderInitialize(TGLSLShader& shader);
    void PreloadShaders(bool rawRender);
    void SetSimShaders(TGLSLShader* paperShader, TGLSLShader* brushShader, TBoundaryCondition bc);
    void SetBoundaryCondition(TBoundaryCondition bc);
    void SetSystemMode(TSystemMode mode);
    TSystemMode SystemMode() const { return FSystemMode; }
    TSimModes& Modes() { return *FModes; }
    const TSimModes& Modes() const { return *FModes; }
    bool LiteMode() const { return FModes->Lite(); }
    // The colour mode the footprint pass draws the loading in: 2 while the colour panel shows RYB,
    // else 0. No footprint pass reads it yet.
    int FootprintColorMode() const { return Host.FootprintColorMode ? Host.FootprintColorMode() : 0; }
    bool LiteModeOnly() const { return FModes->LiteOnly(); }
    bool LiteModePlus() const { return FModes->LitePlus(); }
    bool FullMode() const { return FModes->Full(); }
    bool GetAllowPaperTint() const { return FModes->Full(); }
    void SetRenderMode(TRenderCacheMode mode);
    TRenderCacheMode RenderMode() const { return FRenderMode; }
    void SetRGBAMarkTexture(bool v);
    void SetRGBNotCMYMode(bool v) { FRGBNotCMYMode = v; }
    void SetCalliColorCMY(float c, float m, float y);
    void SetCacheCompositeSTwoLayer(bool v);
    void SetWetDarkeningParam(TGLSLShader& shader);
    bool LiteShadersLoaded() const;
    // Converts the active layer (and in smLitePlus layer 1 too) from lite to full content.
    void ConvertLiteToFull(bool singleColor);
    // Apply handler of ShLite2Full: ping MaskMap and PaintMap, the calligraphy colour, single colour.
    void ShLite2FullApply(TGLSLShader& shader);

    // ---- artwork files: handlers of the file-IO manager's before/after load and save events
    // Before: in pigment-adjustment or blender mode the active layer's "DryPaintMap" becomes 8-bit
    // (tfRGBA). After: back into the pigment-adjustment format (FPigmentAdjustmentTempTexFormat).
    void OnBeforeArtworkFileIO();
    void OnAfterArtworkFileIO();

    // ---- failures in a frame or a read-back (uPaintSimRecovery.cpp)
    // A GPU failure: reported, a stroking brush lifted, the paper back to its recovery size (the
    // view reset); when that fails the user is asked whether to restart.
    void DoOnGPUException(const std::string& message);
    // A failure in a frame: GPU failures recover as above; any other is reported and the brush
    // lifted, the painting and its history kept.
    void DoOnFrameException(const std::string& message, bool gpuError);
    // The textures (re)made at the recovery size (768 x 512); false when that failed.
    bool RecoverToValidDim();
    // One status line (slot 0) of the artwork's GPU memory; the free memory goes to the settings
    // window. LastGPUAvailableMemory stays 0 where the driver offers no memory query.
    void ReportArtworkMemoryUsage();
    // Repairs of the active layer: the last dab's ping copied to pong (paint in full mode, dry
    // paint always); the dry mask's z and w cleared (x, y kept); the aggregation map softened.
    void FixLastDab();
    void ClearDryMaskZWChannels();
    void SmoothenAggreMap(int passCount);
    // The brush's supplementary paint map cleared (to the paint-map clear colour), or rebuilt only
    // where water still stands; the active layer's surface water cleared. The temporary dry mask
    // has no storage of its own, so clearing it does nothing.
    void ClearSupPaintMap();
    void ClearSupPaintMapLeavingWetBits();
    void ClearSurfaceWetness();
    void ClearDryMaskTemp() {}
    // The damp-paint exchange of the active paint maps (uPaintSettler.cpp); without "DampPaintMap",
    // which the start-up removes, it renders nothing and says so on the console.
    void RenderDampPaintExchange();
    // The exchange's (degree, wetness threshold), handed to its program.
    glm::vec2 DampExchange{0.0f};
    // Dry-mask repairs (uPaintSimDryMaskRepairs.cpp). The fill pass renders ShDryMaskFill in the
    // current fill mode from source into target, or into source itself when target is null.
    void DryMaskFillPass(TGLTexture& source, TGLTexture* target = nullptr);
    void DryMaskFill();
    void DryMaskFix(TDryMaskFillMode mode, bool saveUndo);
    void AssignDryMaskFromMaskMapTch();
    // Each active dry map rectified from ping into pong and flipped once; the inactive layers'
    // dry mask, dry paint and paint rectified in place.
    void RectifyDryMaskAfterLoad();
    // The repairs an artwork of the stored version gets after it was loaded.
    void RepairAfterLoad(int32_t storedVersion);
    // Wet colour hidden under dry-brush marks removed from the active paint map.
    void CleanColorMaskedByFB(bool saveUndo);
    // Mipmapped minification on (or off) for both textures of the active layer's paint map, and
    // their mipmaps built in the main rendering context (the clean-colour pass samples them).
    void SetPaintMapMipmapping(bool on);
    void GeneratePaintMapMipmaps();
    // A stroke end asks for FixLastDab; the next ConsumeFixLastDabRequest runs it once.
    void RequestFixLastDab() { FFixLastDabRequested = true; }
    bool ConsumeFixLastDabRequest();
    // Wet-mask repairs: one frame (or one wet-mask pass) with the program's fix flag set; the flag
    // is cleared on every exit and a failure raises to the caller.
    void FixMaskMapShiftedValues();
    void FixMaskMap_mx_rho();
    void RecoverArtworkWetMask();
    void RemoveLaidPureWater();
    // The apply handlers of the two repair programs.
    void BindRepairShaders();
    TDryMaskFillMode DryMaskFillMode() const { return FDryMaskFillMode; }

    // ---- other module operations
    void SetUseFootprintBuffer(bool v);
    void SetPaintSystemPaused(bool v);
    void SetUserOptionPowerSavingMode(bool v);
    void SetDebugVisMode(int32_t v);
    void SetSettledPaintMode(bool v) { FSettledPaintMode = v; }
    // The brush's deposit rectangle (in sprayer mode its drops') widened by the margin becomes the
    // pass's scissor box while footprint scissoring is on.
    void ApplyBrushScissor(TGLFBORenderer& fbo, TDim2D mapDim);
    void ReleaseBrushScissor(TGLFBORenderer& fbo);

    // ---- ink drops (uPaintSimParticles.cpp): Sprayer, Dripper and their particle systems, made by
    // CreateSimulationObjects and freed by DestroyPaintObjects; the managers' handlers.
    TSimParticles* Particles() const { return FParticles.get(); }
    void CreateParticleSystems();
    void DestroyParticleSystems();
    // The brush's pressure while the tablet pen is in proximity, else 0.5.
    float GetParticlePressure() const;
    void PFXManSprayerCreateParticle(TGLParticle& p);
    void PFXManDripperCreateParticle(TGLParticle& p);
    void PFXManSprayerParticleProgress(TGLParticle& p, bool& remove);
    void PFXManDripperParticleProgress(TGLParticle& p, bool& remove);
    void PFXManSprayerProgress(double dt);
    void PFXManDripperProgress(double dt);
    void PFXManSprayerRenderParticle(TGLParticle& p, const TGLRenderInfo& ri);
    void PFXManDripperRenderParticle(TGLParticle& p, const TGLRenderInfo& ri);

    // ---- components by name
    // Every shader component by name (the texture operations' own components included once they
    // exist); raises ELumiwash for an unknown name.
    TGLSLShader& Sh(std::string_view name);
    TGLSLShader* FindShader(std::string_view name);
    // The components, their programs and the apply-handler table (Sh, FindShader, SetApplyHandler,
    // LoadShaders and the like forward to it).
    TSimShaderPrograms& Shaders() { return *FShaders; }
    // Sets the apply handler of every component that names it (shared handlers tell their
    // components apart by tag).
    void SetApplyHandler(std::string_view handlerName, TGLSLShader::TShaderEvent handler);
    TGLFBORenderer& FBO(std::string_view name);
    TGLMaterialLibrary& MatLib(std::string_view name);
    std::vector<TGLMaterialLibrary*> MaterialLibraries();
    std::vector<TGLFBORenderer*> FBORenderers();
    TGLTexture& Tex(std::string_view lib, std::string_view material);
    // The paper's material library (the main window's when bound, else the module's own).
    TGLMaterialLibrary& PaperLibrary() { return PaperLib(); }
    // The stored wet mask ("Ly0FlowMap") of layer LayerIndex; raises for an index outside the list.
    TGLTexture& GetLyMaskMap(int32_t LayerIndex);

    // ---- layout: material libraries (Textures()'s, under their old names)
    TGLMaterialLibrary &MLWetMask, &MLLBM, &MLPaintMap, &MLDryPaint, &MLInput, &MLTempSDF, &MLScreenCache,
        &MLThumbnails, &MLWetMask2, &MLPaintMap2, &MLSFX, &MLPickup, &MLFlowMask;
    bool& FHighPrecisionTexture;
    TGLTextureFormat& FPaintMapTexFormat;
    TGLTextureFormat& FPigmentAdjustmentTempTexFormat;
    TSimTextures& Textures() { return *FTextures; }
    // ---- layout: passes and scene (Scene()'s, under their old names)
    TGLFBORenderer &FBOConvertFormat, &FBOFootprintUpdate, &FBODryMaskUpdate, &FBOWetMaskUpdate, &FBOLBMUpdate,
        &FBOColorUpdate, &FBOAdvectPass1, &FBOAdvectPass2, &FBOSDFGen, &FBODampPaintExchange, &FBOStamp2D,
        &FBOStamp2DDryPaint, &FBOFlowMaskUpdate;
    TGLCamera*& GLCameraSim;
    TGLDummyCube *&DCSimScene, *&DCMcC, *&DCEffectors, *&DCTuftMeshes, *&DCInkDropParticles, *&DCDripParticles,
        *&DCSimPaper, *&DCBoundaryCondition, *&DCImport, *&DCImportTarget;
    TGLPlane *&GLInkingStamp2D, *&SimPaper, *&GLBCLBMTemplate, *&GLBCMaskTemplate, *&GLBCPaintMapTemplate,
        *&GLPlaneImportBase, *&GLPlaneImport;
    TGLMesh *&GLTuftMesh, *&GLInkDrop;
    TSimScene& Scene() { return *FScene; }
    // The stand-ins of the main window's import scene (hidden; uImageImporter.cpp builds them).
    void BuildImportScene();
    // ---- layout: particle managers
    TPFXManagerSettings PFXManSprayer, PFXManDripper;

    // ---- modes (the fields of Modes(), under their old names)
    TSystemMode& FSystemMode;
    TRenderCacheMode& FRenderMode;
    bool& FPaintSystemPaused;
    bool& FPowerSavingMode;
    int32_t& FDebugVisMode;
    bool& FSettledPaintMode;
    bool& FSuminagashiMode;
    bool& FRGBNotCMYMode;
    bool& FRGBAMarkTexture;
    bool& FCacheCompositeSTwoLayer;

    // ---- fields
    bool FUseFootprintBuffer = false;
    TBoundaryCondition FBoundaryCondition = bcNone;
    glm::vec3 FCalliColorCMY{1.0f, 1.0f, 1.0f};
    glm::vec3 FCalliColorRGB{0.0f, 0.0f, 0.0f};
    TGLTexture* FDryMaskUpdateSrcTexture = nullptr;
    TDryMaskFillMode FDryMaskFillMode = dfFillFromMxRho;
    // The value a non-finite channel takes in the rectify mode (the map's clear colour).
    glm::vec4 FDryMaskFillClear{0.0f};
    bool FFixLastDabRequested = false;
    bool FWasSprayerMode = false; // the brush's sprayer mode at the last deposition-mode change
    // Set for the one frame RecoverArtworkWetMask runs: the wet-mask program rebuilds MaskMap from
    // the water present.
    bool FRecoverWetMask = false;
    float FLastPinningBase = 0.0f;
    bool FConvertLayerFormat = false;
    bool FRestoreWater = false;
    int32_t FPrepPaperTextureMode = 0;
    float FPaperPreparedViewScale = 1.0f;
    bool FDryingFlashOn = false;
    bool FWetAreaVisOn = false;
    std::vector<float> FSaveLayerToggles;
    TGLTexture* FQuarterInputTex = nullptr;
    bool FInitialized = false;
    // This module made the program-wide texture operations (in its GL context) and frees them when
    // it goes: their frame buffer and vertex array belong to that context alone.
    bool FOwnsTextureOps = false;
    TGLSLShader* FCurrentPaintVisCacheShader = nullptr;
    int32_t FScreenCacheBeforeRenderToBitmapCounter = 0;
    bool FRemoveLaidPureWater = false;
    // Set while a recovery (re)makes the textures: a failure then goes back to the recovery,
    // which offers a restart, instead of halting the program.
    bool FRecoveringTextures = false;
    // The dimensions and paint-map format of the last fresh texture set-up (none after a crop or
    // expand, which keeps the painting).
    bool FFreshTexturesValid = false;
    TPaintSimDimensons FFreshTextureDims;
    TGLTextureFormat FFreshTextureFormat{};
    bool NeedRefreshMemUsage = false;
    int32_t LastGPUAvailableMemory = 0;
    // A write behind the stepper's back (clear, dry, load) sets it: the stepper then runs whole
    // frames, and the request lapses after it has counted ten more (CountEarlyExitSkippedFrame).
    bool SkipEarlyExit = false;
    void CountEarlyExitSkippedFrame();
    // A wet-mask repair runs this frame (the fix flag, the laid-water removal or the recovery).
    bool WetMaskRepairPending() const { return FFixMaskValues > 0 || FRemoveLaidPureWater || FRecoverWetMask; }
    bool ArtworkLoading = false;
    int32_t FFixMaskValues = 0;
    TPushPopValue UnderlayToggle, OverlayToggle, BigRefToggle;
    bool WetDarkeningDisabled = false;
    bool WPauseSimForTouchManipulation = false;
    bool IgnoreOverlayTexAlpha = false;
    float FlagOutputOverlay = 0.0f, FlagOutputBigRef = 0.0f;
    // The export dialog's alpha choice: its preview renders with alpha while one is chosen.
    void OnExportDialogAlphaModeChange(bool aAlphaModeEnabled) { SnapshotPreviewNeedAlpha = aAlphaModeEnabled; }
    bool IncludePaperLayer = false, IsExportingPaperLayer = false, TestOil = false,
         FlagOutputIndividualLayers = false, SnapshotPreviewNeedAlpha = false, fGenThumbnail = false;
    // The apart value the dry-mask clear colour carries.
    float DefaultApartValue = 0.5f;
    // Paper-texture scaling defaults.
    float PaperTextureScale = 1.0f, PaperTextureAspectRatio = 1.0f, PaperTextureStreakScale = 1.0f;
    // Scissor box last set by ApplyBrushScissor.
    TGLScissorBox FScissorCache;
    bool FScissorCacheValid = false;

private:
    // The paint maps of every layer through ShConvertFormat in the given mode: the active set's ping
    // rendered into pong and copied back, each inactive layer's own maps from a temporary clone.
    bool ConvertAllLayersFormat(int32_t mode, float value, const char* consoleLine);
    void BuildLayout();
    void BindServices();
    void BindBrushHead();
    void BindStepper();
    void BindStrokeEvents();
    void BindUndoEvents();
    void BindLayerOpEvents();
    void LayerCycle(bool Doforward);
    void LayerMove(int32_t SrcIndex, int32_t DstIndex);
    void AfterUserReorder();
    void BindSettingsModel();
    void UnbindSettingsModel();
    void InitViewCaches();
    void InitTexturesFresh(const TPaintSimDimensons& dims);
    void InitTexturesResize(const TPaintSimDimensons& dims, const TCropExpandOp& op);
    void SetupCameraAndPaperPlane(const TPaintSimDimensons& dims);
    void UpdatePaintVisCacheShader();
    void ShowInitTexturesFailure(const std::exception& e);
    TGLMaterialLibrary& PaperLib();
    TActiveLayerMLPPSet Set() const;
    float SettingFloat(TSettingId id) const;
    bool SettingBool(TSettingId id) const;
    int DefaultLayerCount() const;

    std::unique_ptr<TGLMemoryViewer> FGenMemViewer;
    std::unique_ptr<TTuftMesh> FOwnTuftMesh, FOwnTuftLinkMesh;
    TTuftMesh *FTuftMesh = nullptr, *FTuftLinkMesh = nullptr;
    std::unique_ptr<TSimDeposition> FDeposition;
    std::unique_ptr<TSimFlowPasses> FFlowPasses;
    std::unique_ptr<TSimPaintChange> FPaintChange;
    std::unique_ptr<TModuleFramePasses> FFramePasses;
    std::unique_ptr<TSimStrokeEvents> FStrokeEvents;
    std::unique_ptr<TUndoRestoreHandlers> FUndoRestore;
    std::unique_ptr<TImageImporter> FImageImporter;
    std::shared_ptr<TPaintSettler> FPaintSettler;
    std::shared_ptr<TPaintLifter> FPaintLifter;
    std::unique_ptr<TPigmentBlender> FPigmentBlender;
    std::unique_ptr<TSimParticles, TSimParticlesDeleter> FParticles;
    void RenderInkDrop(TGLParticle& p, const TGLRenderInfo& ri, bool dripper);
    std::shared_ptr<void> FExtraImages; // the images' bindings (and the images when the module made them)
    bool FSnapDown = false;
    int FUndoLevelToken = -1;
    std::unique_ptr<TBrushSettingsBinding> FBrushSettings;
    std::unique_ptr<TPaperForBrush> FPaperForBrush; // the brush head's view of Paper
    TSettingsModel* FBoundSettings = nullptr; // the model the debug-display handler is subscribed to
    int FDebugVisToken = -1;
    // The program-wide objects the module made; their globals point at them while they live.
    std::unique_ptr<TPaper> FPaper;
    std::unique_ptr<TBrushHead> FBrushHead;
    std::unique_ptr<TPaperDryer> FPaperDryer;
    std::unique_ptr<TRenderPass> FRenderPass;
    std::unique_ptr<TEyeDropper> FEyeDropper;
    std::unique_ptr<TUndoManager> FUndoManager;
    std::unique_ptr<TEffectorManager> FEffectorManager;
    std::unique_ptr<TSprayer> FSprayer;
    std::unique_ptr<TDripper> FDripper;
    // Makes an object the module owns and points its global at it.
    template <class T, class... A> static T* Own(std::unique_ptr<T>& owner, T*& global, A&&... args) {
        owner = std::make_unique<T>(std::forward<A>(args)...);
        global = owner.get();
        return global;
    }
    // Frees an object the module made; its global forgets it (a global pointing elsewhere stays).
    template <class T> static void Free(std::unique_ptr<T>& owner, T*& global) {
        if (!owner) return;
        const bool published = global == owner.get();
        owner.reset();
        if (published) global = nullptr;
    }
    int32_t FEarlyExitSkippedFrameCount = 0;
};

// Program-wide simulation objects.
extern TModPaintSim* ModPaintSim;
extern TRenderPass* RenderPass;
extern TEyeDropper* EyeDropper;
// Set when pre-compiling the shaders failed; the main window then ends the program.
extern bool FatalGPUError;
// Status lines during start-up (the splash); empty: nothing.
extern std::function<void(const std::string& text)> OnSimSplashStatus;
// The fatal-failure path of the texture set-up: the box is shown, FatalGPUError is set, then this
// runs (the program halts); when it returns or is empty the failure is raised again.
extern std::function<void()> OnSimFatalHalt;
// Inside a handler: the exception being handled is a GPU failure (EGLError); true with none.
bool InFlightExceptionIsGPUError();

} // namespace lw
