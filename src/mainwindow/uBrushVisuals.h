#pragma once
// The brush as the user sees it over the paper, and the render callbacks of the canvas scene that
// serve it: the tuft meshes with their outline, the handle models (small, medium, large: a ferrule
// and a handle body turned on a lathe, with a coloured ring and a top marker), the sprayer's aim
// ring, the dot cursor, the brush scissor box, the reference-image and
// overlay proxies that the view caches switch around their renders, and the GPU-memory refresh at
// the end of every frame.
//
// The brush meshes come from the engine (TTuftMesh, scene positions); the handle follows the brush
// head's base frame. Main thread only; the draws need the program's context current.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uBrushBase.h"
#include "uGLBuffer.h"
#include "uGLMaterial.h"
#include "uTuftMeshVertex.h"
#include "uGLProxy.h"
#include "uGLScene.h"
#include "uGLShadowPlane.h"
#include "uGLShader.h"
#include "uGLStateGuard.h"
#include "uTypes.h"

namespace lw {

class TTuftMesh;
class TBrushHead;
struct TLatheProfile;

enum TBrushShader { bsOutlined, bsSimple, bsMesh };

// Draws an engine brush mesh (named triangle strips of TTuftMeshVertexData in scene positions) with
// its material's shader; with Outlined, an outline shell of OutlineWidth pixels first. Both faces.
class TGLTuftVisual : public TGLBaseSceneObject {
public:
    explicit TGLTuftVisual(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    ~TGLTuftVisual() override;
    TTuftMesh* Mesh = nullptr;
    TGLSLShader* OutlineShader = nullptr;
    bool Outlined = false;
    float OutlineWidth = 2.0f;   // pixels
    float OutlineOpacity = 1.0f; // the shell's alpha
    float OutlineDarkness = 0.3f;
    // The program of its shadow (a shadow plane's pass); without one the pass's flat program.
    TGLSLShader* ShadowShader = nullptr;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;

private:
    // Every visible strip in one upload a frame: a buffer replaced under queued draws makes the
    // rasteriser finish them first, once per strip when each had its own upload.
    bool UploadStrips();
    void DrawStrips();
    TGLBuffer FVbo{TGLBufferTarget::btArray};
    std::vector<TTuftMeshVertexData> FStrips;
    std::vector<std::pair<int, int>> FRanges; // first vertex and count of each strip
};

// A viewport rectangle in pixels, origin bottom-left.
struct TScissorBox {
    int X = 0, Y = 0, W = 0, H = 0;
    friend bool operator==(const TScissorBox&, const TScissorBox&) = default;
};
// The viewport pixel (origin bottom-left) a scene point projects to.
glm::vec2 ProjectToViewport(const TGLRenderInfo& ri, const glm::vec3& p);
// The smallest box holding a square reaching pad pixels around each centre.
TScissorBox UnionOfSquares(const std::vector<glm::vec2>& centres, int pad);
// Squares of R(1.5 R(1.5 d)) pixels around the tip, the brush top, the mouse and each further point
// (the corners of the splayed tufts' footprints, which a wide or pressed brush spreads beyond the
// main tuft), with d the screen length of the main tuft's radius; mouse in canvas pixels (y down).
TScissorBox BrushScissorBox(const TGLRenderInfo& ri, float mainTuftRadius, const glm::vec3& tip,
                            const glm::vec3& top, glm::vec2 mouse, const std::vector<glm::vec3>& spread = {});

enum THandleModel { hmSmall, hmMedium, hmLarge };
// Below 0.075 small, above 0.25 large, else medium.
THandleModel HandleModelForRadius(float absoluteRadiusInGLSpace);
// The brush radius each model is made for: 0.06, 0.125, 0.375.
float HandleModelBaseRadius(THandleModel m);
// The alpha of the handle and tuft materials for an opacity.
float BrushMaterialAlpha(float opacity, bool useBrushLayer);
// The opacity the brush's shaders read: the opacity with the brush layer, half without, 3/4 at
// brush detail level 2.
float GLBrushOpacity(float opacity, bool useBrushLayer, int brushDetailLevel);
// The dot cursor's side in pixels for a size (1 -> 9, 5 -> 30 at 96 pixels per inch).
float DotCursorPixels(float size, int pixelsPerInch);

struct TBrushVisualsHost {
    std::function<bool()> FootprintScissoring; // false
    std::function<TVector2f()> MouseClientPos; // canvas pixels, y down: (0, 0)
    std::function<int()> BrushUILevel;         // 3
    std::function<int()> BrushDetailLevel;     // 1
    std::function<bool()> SprayerMode;         // false
    std::function<float()> SprayDispersion;    // 0
    std::function<bool()> CursorDrivesBrush;   // true
    std::function<bool()> ViewerVisible;       // true
    std::function<bool()> AppExiting;          // false
    std::function<void(bool shown)> ShowSystemCursor;
    std::function<bool()> BigRefLoaded;  // false (the extra images are not built)
    std::function<bool()> OverlayLoaded; // false
    std::function<void(const std::string&)> ConsoleLine;
    std::function<int()> PixelsPerInch;         // 96
    std::function<void()> UpdateGPUMemoryUsage; // the composition's GPU memory and "Auto(n)" refresh
    std::function<int()> OutlineWidth;          // pixels, read before every brush draw: OutlineWidth
};

class TBrushVisuals {
public:
    // Builds the objects into the scene: the brush group after the paper, the sprayer aim, the
    // reference-image and overlay planes with their proxies, the dot cursor in the HUD, and the
    // GPU-memory node last. The HUD group and the paint-layer node stay last of the tree.
    TBrushVisuals(TGLDummyCube& root, TGLBaseSceneObject* paper, TGLDummyCube* hud);
    ~TBrushVisuals();
    TBrushVisuals(const TBrushVisuals&) = delete;
    TBrushVisuals& operator=(const TBrushVisuals&) = delete;

    TBrushVisualsHost Host;
    // The brush meshes to show (the engine's main and link meshes) and the shaders the tuft material
    // can take: the simulation's tuft-visual and simple tuft programs.
    void SetBrush(TBrushHead* head, TTuftMesh* mainMesh, TTuftMesh* linkMesh);
    void SetTuftShaders(TGLSLShader* tuftVis, TGLSLShader* tuftSimple, TGLSLShader* tuftShadow = nullptr);

    // ---- scene objects
    TGLDummyCube* DCBrushVisible = nullptr;
    TGLDirectOpenGL *DGLDisableDepthTest = nullptr, *DGLEnableDepthTest = nullptr;
    TGLDirectOpenGL *DGL_BrushLayer_Scissor_Enabled = nullptr, *DGL_BrushLayer_Scissor_Disabled = nullptr;
    TGLDirectOpenGL *DGLBeforeTuftMeshes = nullptr, *DGLAfterTuftMeshes = nullptr;
    TGLTuftVisual *GLTuftMesh = nullptr, *GLTuftLinkMesh = nullptr;
    TGLDummyCube* DCBrushHandleBase = nullptr; // the head's base frame
    TGLDummyCube* DCBrushRoot = nullptr;
    TGLDummyCube* DCHandleModels = nullptr; // hidden: only the handle callback draws a model
    TGLDirectOpenGL* DGLBrushHandle = nullptr;
    TGLDummyCube *DCHandleSmall = nullptr, *DCHandleMedium = nullptr, *DCHandleLarge = nullptr;
    TGLDummyCube *DCHandleSmallDecorative = nullptr, *DCHandleMediumDecorative = nullptr,
                 *DCHandleLargeDecorative = nullptr;
    TGLBaseSceneObject *DCHandleTopSmall = nullptr, *HandleTopBall = nullptr, *GLSphereLarge = nullptr,
                       *HandleSmallWetnessIndicatorTop = nullptr, *GLDiskHandle_L_Top = nullptr,
                       *FerruleTop = nullptr;
    TGLDirectOpenGL *DGLBeforeFerruleTop = nullptr, *DGLAfterFerruleTop = nullptr;
    // The brush's shadow on the paper (hidden unless the developer's "Shadow" is on); the flag is
    // set while its casters draw.
    TGLShadowPlane* GLShadowPlane = nullptr;
    bool ShadowRendering = false;
    TGLDummyCube* DCSprayerAim = nullptr;
    TGLMesh* GLSprayerAim = nullptr;
    TGLDirectOpenGL* DGLSprayerAim = nullptr;
    TGLDummyCube* DCBigRef = nullptr;
    TGLPlane *GLPlane_BigRef = nullptr, *GLPaperOverlay1 = nullptr;
    TGLProxyObject *GLProxyBigRef = nullptr, *GLProxyBigRefQSM = nullptr, *GLProxyOverlay = nullptr,
                   *GLProxyOverlayQSM = nullptr;
    TGLDirectOpenGL* DGLVisibilitySetter = nullptr;
    TGLHUDSprite* HUDDotCursor = nullptr;
    TGLDirectOpenGL* DGLUpdateGPUMemoryUsage = nullptr;
    TGLMaterialLibrary MLTuft{"MLTuft"}, MLMisc{"MLMisc"};

    // ---- appearance
    bool BrushVisible() const { return FBrushVisible; }
    void SetBrushVisible(bool v);
    float BrushOpacity() const { return FBrushOpacity; }
    void SetBrushOpacity(float v);
    bool UseBrushLayer() const { return FUseBrushLayer; }
    void SetUseBrushLayer(bool v);
    void UpdateUseBrushLayer(bool usingSeparateLayer, int brushUILevel);
    float GetGLBrushOpacity() const;
    void SetBrushUITransparency(bool usingSeparateLayer);
    float SprayAimAlpha() const { return FSprayAimAlpha; }
    float WetnessIndicatorAlpha = 1.0f;
    // The object fader's alpha (0..1): brush visibility, opacity and the system cursor.
    void OnFaderAlphaChange(float a);
    // The tuft material's program, only when it differs from the last one.
    void SetBrushVisualShader(TBrushShader s);
    TBrushShader BrushVisualShader() const { return FBrushShader; }
    int BrushShaderChanges() const { return FShaderChanges; }
    int OutlineWidth = 2;
    void SetDotCursorSize(float s);
    float DotCursorSize() const { return FDotCursorSize; }
    bool DotCursorVisible() const { return HUDDotCursor->Visible; }
    // The dot shows where the pointer is: until the pointer has been over the canvas it has no
    // place and stays hidden.
    void SetDotCursorVisible(bool v) {
        FDotCursorWanted = v;
        HUDDotCursor->Visible = v && FDotCursorPlaced;
    }
    // Places the dot cursor at canvas pixel (x, y).
    void PlaceDotCursor(float x, float y);
    // The pointer left the canvas: the dot goes until a move over the canvas places it again.
    void HideDotCursorUntilPlaced() {
        FDotCursorPlaced = false;
        HUDDotCursor->Visible = false;
    }

    // ---- handle models
    TGLDummyCube* GetGLBrushHandle(float absoluteRadiusInGLSpace) const;
    TGLDummyCube* CurrentBrushHandleModel() const { return FCurrentHandle; }
    void UpdateBrushHandleModel(float absoluteRadiusInGLSpace, float scale);
    void ScaleBrushHandle(float scale);
    void UpdateBrushTopTokenObject(TGLDummyCube* model, int brushLevel);
    TGLBaseSceneObject* BrushTopTokenObject() const { return FBrushTopTokenObject; }
    glm::vec3 BrushTopPos() const { return FBrushTopPos; }
    bool BrushHandleIndicativeOnly() const { return !DCHandleMediumDecorative->Visible; }
    void SetBrushHandleIndicativeOnly(bool v);
    void SetBrushRingColor(const glm::vec4& c);
    // Brush size changed: handle model and scale, sprayer head scale.
    void OnBrushDimChange();
    // The main tuft mesh drawn before the link mesh (true) or after it (false, the start).
    void SetMainBeforeLinkMesh(bool on);
    bool MainBeforeLinkMesh() const;
    // Ferrule-top flag (the handle's water display reads it while the ferrule top renders).
    bool FerruleTopRendering() const { return FFerruleTop; }

    // ---- sprayer aim (progress of the aim node, sprayer mode only)
    void GLSprayerAimProgress(double deltaTime);
    glm::vec2 SprayerAimTarget() const { return FSprayTarget; }

    // ---- scene toggles the view caches call around their renders
    void ToggleBigRef(bool aVisible);
    void ToggleBigRefForScreenCache(bool aVisible);
    void ToggleGLProxyOverlay(bool aVisible);

    // ---- render callbacks (public for the tests)
    void BrushLayerScissorEnabledRender(const TGLRenderInfo& ri);
    void BrushLayerScissorDisabledRender(const TGLRenderInfo& ri);
    void BrushHandleRender(const TGLRenderInfo& ri);
    TScissorBox LastScissorBox() const { return FLastBox; }

private:
    void BuildHandleModels();
    TGLDummyCube& BuildHandleModel(const std::string& name, float r0, float ferruleLength, float bodyLength,
                                   const std::string& bodyMaterial);
    TGLMesh& AddLathe(TGLBaseSceneObject& parent, const std::string& name, const TLatheProfile& p,
                      const std::string& material);
    void PlaceHandleBase();
    TGLLibMaterial& MiscMaterial(const std::string& name, glm::vec4 colour);

    TBrushHead* FHead = nullptr;
    TGLSLShader* FTuftVis = nullptr;
    TGLSLShader* FTuftSimple = nullptr;
    TGLSLShader FOutlineShader{"OutlineShader"};
    TGLSLShader FHandleShader{"ShHandleModel"};
    TGLSLShader FFlatShader{"ShFlatColor"};
    bool FBrushVisible = true;
    float FBrushOpacity = 1.0f;
    bool FUseBrushLayer = false;
    float FSprayAimAlpha = 0.2f;
    TBrushShader FBrushShader = bsOutlined;
    bool FShaderSet = false;
    int FShaderChanges = 0;
    float FDotCursorSize = 0.0f;
    bool FDotCursorWanted = false;
    bool FDotCursorPlaced = false;
    TGLDummyCube* FCurrentHandle = nullptr;
    TGLBaseSceneObject* FBrushTopTokenObject = nullptr;
    glm::vec3 FBrushTopPos{0.0f};
    bool FFerruleTop = false;
    glm::vec2 FSprayTarget{0.0f};
    float FLastRadius = -1.0f;
    TScissorBox FLastBox;
    TGLStateStack FStateStack;
};

} // namespace lw
