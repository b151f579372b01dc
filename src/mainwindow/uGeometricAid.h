#pragma once
// The geometric drawing aid: a ruler through a start point at an adjustable angle, spanning the
// whole view, onto which the pointer is projected while Shift is held so that the brush paints
// straight lines; four radial guides through the view centre; and circles around the view centre
// through the pointer or through the point where the stroke began. All in viewport pixels (y down),
// the pointer's space. Drawn over the view with red lines (TGLLines) and a target sprite at the
// centre. Main thread only; Render needs the program's context current.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "uGLLines.h"
#include "uGLScene.h"

namespace lw {

// The key states the drawing reads (the cursor manager's).
struct TAidKeys {
    bool Pan = false, Shift = false, AngleAdjust = false, Radial = false;
};

// One line of the drawing: its segments (pairs of points), stipple and alpha.
struct TAidStroke {
    std::vector<glm::vec2> Segments;
    bool Stippled = false;
    float Alpha = 0.4f;
};

// What one frame draws.
struct TAidDrawing {
    TAidStroke Line;
    bool Radial = false;       // the four guides (in Guides)
    TAidStroke Guides;
    bool MouseCircle = false;  // the circle through the mouse (in Circles, first)
    bool StrokeCircle = false; // the circle of the press's radius
    std::vector<TAidStroke> Circles;
    bool SpriteVisible = false;
};

class TGeometricAid {
public:
    TGeometricAid();
    // The target sprite (shown at the view centre) and its direction.
    void Init(TGLHUDSprite* sprite);
    void Resize(float w, float h);
    void SetAngle(float a);
    void ResetAngle() { SetAngle(0.0f); }
    void Rotate(float d) { SetAngle(FAngle + d); }
    float Angle() const { return FAngle; }
    // When enabled: the circle's radius through the press, pressed.
    void PointerDown(float x, float y);
    // When enabled: while not pressed the start point follows the keys (Ctrl and Shift: the centre
    // and the angle through the pointer; Ctrl: the centre; else the pointer); then the pointer's
    // projection onto the line.
    void PointerMove(bool shift, bool ctrl, float x, float y);
    void PointerUp() { FPressed = false; }
    // The point projected onto the line through the start point along the direction.
    glm::vec3 ProjectPoint(const glm::vec3& p) const;
    glm::vec3 Projected() const { return FProjected; }
    glm::vec2 Centre() const { return FCentre; }
    glm::vec3 Start() const { return FStart; }
    glm::vec3 Direction() const { return FDirection; }
    float Radius() const { return FRadius; }
    bool Pressed() const { return FPressed; }
    bool Enabled = false;

    // The frame's drawing for the mouse position and keys (the sprite's visibility included).
    TAidDrawing Plan(glm::vec2 mouse, const TAidKeys& keys) const;
    // Draws the plan over the view (viewport pixels of ri) and sets the sprite's visibility.
    void Render(const TGLRenderInfo& ri, glm::vec2 mouse, const TAidKeys& keys);

    // The circle as a polyline of pieces about 32 pixels long (one stipple period each).
    static std::vector<glm::vec2> CircleSegments(glm::vec2 centre, float radius);

private:
    TGLHUDSprite* FSprite = nullptr;
    float FAngle = 0.0f;
    float FRadius = 0.0f;
    glm::vec2 FCentre{0.0f};
    float FWidth = 0.0f, FHeight = 0.0f, FDiagonal = 0.0f;
    glm::vec3 FDirection{1.0f, 0.0f, 0.0f};
    glm::vec3 FProjected{0.0f};
    glm::vec3 FStart{0.0f};
    bool FPressed = false;
    TGLLines FLines{"GLAidLines"};
};

} // namespace lw
