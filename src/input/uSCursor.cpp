/*
 * Tracks a pointer in viewer pixels and on the scene's ground, with its press and pressure state,
 * and runs an on-canvas touch button shown as a sprite. Update derives the scene position from the
 * viewer and ground that Init stored, and the Near tests then measure from that position. The
 * button's setters keep their value without a sprite, but can show it only after Init has supplied
 * one.
 */
#include "uSCursor.h"

#include <glm/glm.hpp>

#include <cmath>

#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLViewerRay.h"

namespace lw {

TSCursor SceneCursor;
TSCursor TouchSceneCursor;

void TSCursor::Init(const TGLSceneViewerBase* GLSceneViewer, const TGLBaseSceneObject* Ground,
                    const TGLPlane* Paper, TGLBaseSceneObject* aGLDiskTouchEllipse) {
    FGLSceneViewer = GLSceneViewer;
    FGround = Ground;
    FPaper = Paper;
    FGLDiskTouchEllipse = aGLDiskTouchEllipse;
    SetLeftMouseButtonDown(false);
    MoveThreshold = 1.0f;
    FTouchAsPress = true;
    GLDiskTouchEllipseScale = 1.0f;
}

bool TSCursor::Update(int x, int y) {
    FLastPos = FPos;
    FPos = {x, y};
    FDelta = {FPos.X - FLastPos.X, FPos.Y - FLastPos.Y};
    // This is pixels per call, not per second: a step of (3, 4) gives 5.
    MovingSpeed = std::sqrt(static_cast<float>(FDelta.X * FDelta.X + FDelta.Y * FDelta.Y));
    if (FGLSceneViewer && FGround) {
        // The ray is given y counted up from the bottom, hence height minus y. If it misses the
        // ground, FIn3DSpace keeps the last hit.
        TGLRay ray = ScreenToRay(*FGLSceneViewer, static_cast<float>(x),
                                 static_cast<float>(FGLSceneViewer->ViewerHeight() - y));
        glm::vec3 hit;
        if (RayCastIntersect(ray, *FGround, hit)) FIn3DSpace = hit;
    }
    FWasDown = false;
    FWasTouchDown = false;
    if (FGLDiskTouchEllipse && BrushPenPresent) {
        float ps = PixelScaling ? PixelScaling() : 1.0f;
        if (ps == 0.0f) ps = 1.0f;
        FGLDiskTouchEllipse->Position.x = FIn3DSpace.x;
        FGLDiskTouchEllipse->Position.z = FIn3DSpace.z;
        // A contact 200 wide at pixel scaling 2 and disk scale 1 gives 200 / 2 / 100 x 0.5 = 0.5.
        FGLDiskTouchEllipse->Scale.x = FTouchWidth / ps / 100.0f * 0.5f * GLDiskTouchEllipseScale;
        FGLDiskTouchEllipse->Scale.y = FTouchHeight / ps / 100.0f * 0.5f * GLDiskTouchEllipseScale;
        // Roll about the disk's own axis (its direction).
        const float a = glm::radians(-FTouchEllipseAngle);
        FGLDiskTouchEllipse->Up = glm::vec3(-std::sin(a), 0.0f, -std::cos(a));
    }
    return MovingSpeed > 0.0f;
}

bool TSCursor::NearObject(const TGLBaseSceneObject& Obj, float NearThreshold) const {
    glm::vec3 p(Obj.AbsoluteMatrix()[3]);
    return glm::distance(FIn3DSpace, p) < NearThreshold;
}

bool TSCursor::NearDisk(const TGLBaseSceneObject& Disk, float OuterRadius) const {
    // The length of the matrix's first column is the absolute x scale, so radius 2 at scale 1.5
    // reaches 3.
    const float sx = glm::length(glm::vec3(Disk.AbsoluteMatrix()[0]));
    return NearObject(Disk, OuterRadius * sx);
}

void TSCursor::ResetDownStates() {
    SetIsDown(false);
    SetTouchDown(false);
    SetLeftMouseButtonDown(false);
}

void TSCursor::SetIsDown(bool Value) {
    // Worked out before FWasDown is overwritten; the handler runs last, so it sees the new state.
    const bool fire = !FWasDown && Value;
    FWasDown = FIsDown;
    FIsDown = Value;
    if (fire && FOnPressedDown) FOnPressedDown(nullptr);
}

void TSCursor::SetPressure(float Value) {
    if (Value == FPressure) return;
    FPressure = Value;
    if (FOnPressureChange) FOnPressureChange(nullptr);
}

void TTouchModifier::Init(TGLHUDSprite* aFHUDTouchModifier) {
    FHUDTouchModifier = aFHUDTouchModifier;
}

void TTouchModifier::OnTouchDown(int x, int y) {
    if (!FHUDTouchModifier) return;
    // Half the width serves both axes, which fits the square that SetDPIScale sets.
    const float half = FHUDTouchModifier->Width / 2.0f;
    SetIsPressed(std::abs(FHUDTouchModifier->Position.x - static_cast<float>(x)) < half &&
                 std::abs(FHUDTouchModifier->Position.y - static_cast<float>(y)) < half);
    if (FIsPressed) {
        FStartX = x;
        FStartY = y;
    }
}

void TTouchModifier::OnTouchMove(int x, int y) {
    if (!FIsPressed || !FHUDTouchModifier) return;
    // The sprite's centre jumps to the finger, while FStartX and FStartY keep the point of the
    // press.
    FHUDTouchModifier->Position.x = static_cast<float>(x);
    FHUDTouchModifier->Position.y = static_cast<float>(y);
}

void TTouchModifier::OnTouchUp(int /*x*/, int /*y*/) {
    SetIsPressed(false);
}

void TTouchModifier::SetIsPressed(bool Value) {
    FIsPressed = Value;
    if (FHUDTouchModifier)
        if (TGLLibMaterial* m = FHUDTouchModifier->Material.Resolve())
            m->FrontDiffuse.a = Value ? 0.2f : 0.1f;
}

void TTouchModifier::SetDPIScale(float Value) {
    FDPIScale = Value;
    if (FHUDTouchModifier) {
        FHUDTouchModifier->Width = 64.0f * Value;
        FHUDTouchModifier->Height = 64.0f * Value;
    }
}

void TTouchModifier::SetEnabled(bool Value) {
    FEnabled = Value;
    if (FHUDTouchModifier) FHUDTouchModifier->Visible = Value;
}

} // namespace lw
