#pragma once
// The scene cursor: the one record every pointer source (mouse, pen, touch, brush-pen device) writes
// its state into and the icons, the brush placement and the simulation read; and the touch modifier,
// an on-canvas button a finger holds while other touches count as modified.
//
// Main thread only.
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "uInputRecords.h"

namespace lw {

class TGLSceneViewerBase;
class TGLBaseSceneObject;
class TGLPlane;
class TGLHUDSprite;

using TSCursorEvent = std::function<void(void* Sender)>;

struct TSCursor {
    glm::vec3 FIn3DSpace{0.0f};
    TPoint2i FPos, FLastPos, FDelta;
    const TGLSceneViewerBase* FGLSceneViewer = nullptr;
    const TGLBaseSceneObject* FGround = nullptr;
    const TGLPlane* FPaper = nullptr;
    bool FIsDown = false, FWasDown = false;
    bool FTouchDown = false, FWasTouchDown = false;
    bool FTouchAsPress = false;
    float FPressure = 0.0f;
    TSCursorEvent FOnPressureChange, FOnPressedDown;
    float FTouchWidth = 0.0f, FTouchHeight = 0.0f;
    bool FLeftMouseButtonDown = false;
    float FTouchEllipseAngle = 0.0f, FLastTouchEllipseAngle = 0.0f;
    bool FIsBrushPen = false;
    TGLBaseSceneObject* FGLDiskTouchEllipse = nullptr;
    float MovingSpeed = 0.0f;
    float MoveThreshold = 0.0f;
    std::vector<glm::vec2> PointArray;
    bool BrushPenPresent = false;
    float GLDiskTouchEllipseScale = 0.0f;
    // Screen pixels per paper texel, for the contact disk (the main window's pixel scaling).
    std::function<float()> PixelScaling;

    void Init(const TGLSceneViewerBase* GLSceneViewer, const TGLBaseSceneObject* Ground,
              const TGLPlane* Paper, TGLBaseSceneObject* aGLDiskTouchEllipse);
    // Moves the cursor to viewer pixel (x, y) (y down from the top); true when it moved.
    bool Update(int x, int y);
    void ResetLastPos(int x, int y) { FLastPos = {x, y}; }
    bool NearObject(const TGLBaseSceneObject& Obj, float NearThreshold) const;
    // NearObject with the disk's outer radius times its absolute x scale.
    bool NearDisk(const TGLBaseSceneObject& Disk, float OuterRadius) const;
    bool TooSmallMovement() const { return MovingSpeed < MoveThreshold; }
    void ResetDownStates();
    bool JustPressed() const { return (FIsDown && !FWasDown) || (FTouchAsPress && FTouchDown); }
    glm::vec2 GetPosXZ() const { return {FIn3DSpace.x, FIn3DSpace.z}; }
    int GetX() const { return FPos.X; }
    int GetY() const { return FPos.Y; }

    void SetIsDown(bool Value);
    void SetTouchDown(bool Value) {
        FWasTouchDown = FTouchDown;
        FTouchDown = Value;
    }
    void SetPressure(float Value);
    void SetTouchWidth(float Value) { FTouchWidth = Value; }
    void SetTouchHeight(float Value) { FTouchHeight = Value; }
    void SetLeftMouseButtonDown(bool Value) { FLeftMouseButtonDown = Value; }
    void SetOnPressedDown(TSCursorEvent E) { FOnPressedDown = std::move(E); }
};

// The overlay's two scene cursors: the main one (pointer and brush placement) and the one of the
// main window's touch handling.
extern TSCursor SceneCursor;
extern TSCursor TouchSceneCursor;

class TTouchModifier {
public:
    void Init(TGLHUDSprite* aFHUDTouchModifier);
    void OnTouchDown(int x, int y);
    void OnTouchMove(int x, int y);
    void OnTouchUp(int x, int y);

    bool IsPressed() const { return FIsPressed; }
    // Also the sprite's alpha: 0.2 pressed, 0.1 released.
    void SetIsPressed(bool Value);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    int FStartX = 0, FStartY = 0;

private:
    bool FIsPressed = false;
    bool FEnabled = false;
    TGLHUDSprite* FHUDTouchModifier = nullptr;
    float FDPIScale = 1.0f;
};

} // namespace lw
