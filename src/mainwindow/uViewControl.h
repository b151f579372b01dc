#pragma once
// The canvas view: zoom (the user camera's scene scale, within limits), pan (the camera focus moves
// over the paper), rotation (the user camera orbits its focus; the brush's view-adjust node turns
// with it), the resets and their cycle, the conversions between viewer pixels and scene points, the
// paper's size in the scene, and the drag gestures the pointer drives (pan, rotate, zoom, layer pan).
//
// Viewer pixels are client pixels of the canvas: x from the left, y from the top. The paper lies in
// the scene's x-z plane, its height 10 scene units. Main thread only; no GL calls.
#include <array>
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "uPaperGrid.h"
#include "uTypes.h"

namespace lw {

class TMainScene;
class TGLBaseSceneObject;

// Screen pixels per scene unit at scene scale 1 (the user camera's projection); the pixel scaling
// relates the scene scale to dry-mask texels with it: pixels per texel = scale x 453.5 / height.
constexpr float kViewPixelsPerUnit = 45.35f;
constexpr float kPixelScaleFactor = 453.5f;

// A boundary wall: a flat box on the paper, centred on an edge, two texels thick.
struct TBCWall {
    glm::vec3 Position{0.0f};
    float Width = 0.0f; // along x
    float Depth = 0.0f; // along z
};
using TBCWalls = std::array<TBCWall, 4>;

// Walls 0 (z = -h/2) and 3 (z = +h/2) are w wide and 2 texels deep; walls 1 (x = +w/2) and 2
// (x = -w/2) are 2 texels wide and h deep, for a texture of tex texels over paper w x h.
TBCWalls FitBCWalls(float paperWidth, float paperHeight, TDim2D tex);

// The angle the pointer turned about an anchor between two points, in radians, not wrapped: a drag
// across the line behind the anchor jumps by almost 2 pi. Each call adds |dx| + |dy| to accumulated.
float DeriveRotateAngleDelta(float lastx, float lasty, float x, float y, glm::vec2 anchor, int& accumulated);

struct TViewControlHost {
    std::function<TDim2D()> ViewerSize;                      // client pixels: 1024 x 768
    std::function<TDim2D()> PaintMapDim;                     // 256 x 256
    std::function<TDim2D()> DryMaskDim;                      // the paint map x 4
    std::function<TDim2D()> LBMDim;                          // the paint map
    std::function<bool()> DebugMode;                         // false
    std::function<void(const std::string&)> ConsoleLastLine; // replaces a previous such last line
    std::function<void()> CachesDirtyByView;
    std::function<void()> CachesDirtyByContent;
    std::function<void()> UpdateAllCache;
    std::function<void()> SetPanning, SetZooming, SetRotating; // the view feedback's flags
    std::function<void()> UpdateFPSOrZoomDisplay;
    std::function<void(float pixelScale)> ZoomDisplay; // the settings window's zoom readout
    std::function<void(float sceneScale)> BrushApparentSize;
    std::function<void(float angleRad)> BrushViewRotateAngle; // the brush head's skeleton options
    std::function<void(float angleDeg)> FlowGravityViewAngle; // the module's flow gravity
    std::function<void(bool onlyIfPosDeltaBigEnough, bool skipDeform)> UpdateBrushPosture;
    std::function<bool()> BrushStroking;           // false
    std::function<void()> ApplyPostChangeAsStroke; // replays the pointer into the brush driver
    std::function<void(glm::vec2 sceneDelta, float paperW, float paperH)> TranslatePaper;
    std::function<void(bool hq)> OnHQChanged; // the zoom asks for high quality or no longer
};

class TViewControl {
public:
    TViewControl(TMainScene& scene);

    TViewControlHost Host;
    bool RotateInputWithView = true;
    float ZoomInLimit = 10000.0f;
    float FFitSceneScale = 1.0f;
    int InZoomToAll = 0;
    float FPixelZoomLevel = 0.0f;
    int FRenderingHighQualityMode = 0;
    bool FZoomLevelShouldUseHQ = false;
    float FCheckerScale = 2.0f;
    float FDPIScale = 1.0f;
    TBCWalls BCMaskWalls{}, BCLBMWalls{}, BCPaintMapWalls{};
    bool WallsCreated = false;
    float PaperGridAlpha = 0.0f;
    bool PaperGridVisible = false;
    TDim2D PaperGridDim{0, 0};
    // The grids over the paper (drawn in the main scene; their group shows or hides both).
    TPaperGrid PaperGrid;
    bool BigRefShown = false;

    // ---- zoom
    float SceneScale() const;
    void SetSceneScale(float value);
    float ZoomOutLimit() const;
    float GetPixelScaling() const;
    float PixelScale() const { return GetPixelScaling(); }
    void SetPixelScale(float value);
    void SetDefaultZoomLimit(bool userLevelDev);
    void RestrictZoom() { ZoomByFactor(1.0f); }
    void OnSceneScaleChanged(float sceneScale);
    void ZoomByFactor(float factor);
    void ZoomAboutScreenPoint(float factor, glm::vec2 screenPoint);
    void ZoomIn();
    void ZoomOut();
    void ZoomAtClientPoint(glm::vec2 point, int wheelDelta);
    bool ExceedingZoomInLimit() const;
    void UpdatePixelZoomLevel(int userHQMode);
    void UpdatePaperGridVisibility(float sceneScale);
    void UpdatePaperGridVisibility() { UpdatePaperGridVisibility(SceneScale()); }
    void SetPaperGrid(TDim2D paintMapDim);
    // The "Paper Grid" toggle: shows or hides the grids' group, then their zoom-dependent lines.
    void SetPaperGridShown(bool shown);
    bool PaperGridShown() const;

    // ---- pan
    void PanViewByScreenDelta(float dx, float dy);
    void PanViewByScreenDelta(float dx, float dy, float angleDeg);
    // Moves the camera focus by (dx, dy) scene units along the screen's axes (x right, y down), in
    // a rotated view too (the arrow keys' pan).
    void PanViewBySceneStep(float dx, float dy);

    // ---- resets
    void ResetView(int level);
    void ResetViewCycle();
    void ResetViewIfFitToZoomAll();
    void ResetCamera();
    void ResetCameraRotateAngle();

    // ---- rotation
    float ViewRotateAngle() const;
    void SetViewRotateAngle(float angleDeg);
    void SetViewAngleDelta(float angleDeltaX, float angleDeltaY, float aboutX, float aboutY,
                           TGLBaseSceneObject* targetDC, bool doUpdateStroke);
    void SetViewAngleDelta(float angleDeltaX, float angleDeltaY, float aboutX, float aboutY,
                           bool doUpdateStroke);
    void SetViewAngleDelta(float deltaX, float deltaY, bool updateStroke, bool snapAngle);

    // ---- screen and scene
    bool ScreenPosToObject(float x, float y, const TGLBaseSceneObject& object, glm::vec3& point) const;
    bool ScreenPosToTable(float x, float y, glm::vec3& point) const;
    bool ScreenToScene(float x, float y, glm::vec3& point) const { return ScreenPosToTable(x, y, point); }
    glm::vec2 ScenePos(int x, int y) const;
    glm::vec3 GetScenePosFromCursorPos(int x, int y) const;
    glm::vec2 ScreenPos(const glm::vec3& p) const;
    glm::vec2 ScreenPos(float x, float z) const { return ScreenPos(glm::vec3(x, 0.0f, z)); }
    bool ArtworkWithinWindow(int margin) const;
    glm::vec2 ScreenDeltaToSceneDelta(glm::ivec2 last, glm::ivec2 current) const;
    float ScreenLengthToSceneLength(float screenLength) const;

    // ---- paper
    void SetGLPaperDimension(int width, int height);
    void SetGLPaperDimension(TDim2D d) { SetGLPaperDimension(d.Width, d.Height); }
    glm::vec2 GLPaperSize() const;
    void UpdateFitSceneScale();
    // The reference image's plane (position x, z; half extents); shown: the fit includes it.
    glm::vec2 BigRefPosition{0.0f}, BigRefHalfSize{0.0f};
    void PositionBigRef(float x, float y);

    // ---- drag gestures (the pointer-down logic seeds the start fields)
    glm::ivec2 FStartPt{0, 0};
    float FStartSceneScale = 1.0f;
    glm::ivec2 FPanningLastPos{0, 0};
    int FAccUserRotateViewAngleMouseDelta = 0;
    glm::ivec2 FRotatePrev{0, 0};
    bool LayerPanned = false;
    void DoPanning(glm::ivec2 last, glm::ivec2 current);
    void DoRotateView(int lastx, int lasty, int x, int y);
    void DoRotateView(int x, int y);
    void DoZoomDrag(int x, int y);
    void DoPanLayer(int x, int y, bool allLayer);
    void AddBrushRigAngles(float dPitch, float dRoll, float dTurn);

private:
    glm::vec3 ScreenOffsetToScene(glm::vec2 offset) const;
    void FollowViewAngle();
    TDim2D Viewer() const;
    TDim2D DryMask() const;
    TMainScene& FScene;
    std::string FLastConsoleLine;
};

} // namespace lw
