/*
 * Keeps a ruler line and circles around the view centre up to date with the pointer, and draws
 * them in red. Resize supplies the centre and diagonal that the other steps measure from.
 * PointerMove sets the start point until PointerDown, after which it updates only the projection
 * onto the line. Plan turns this state and the keys into plain segment lists, and Render draws
 * those lists in pixel coordinates.
 */
#include "uGeometricAid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace lw {

namespace {
constexpr float kLineWidth = 4.0f;
// 255 sets the low eight of sixteen pattern bits; at factor 2 one period covers 32 pixels, the
// piece length CircleSegments aims for.
constexpr uint16_t kAidStipple = 255;
constexpr int kAidStippleFactor = 2;
} // namespace

TGeometricAid::TGeometricAid() {
    FLines.LineWidth = kLineWidth;
}

void TGeometricAid::Init(TGLHUDSprite* sprite) {
    FSprite = sprite;
    FDirection = {1.0f, 0.0f, 0.0f};
}

void TGeometricAid::Resize(float w, float h) {
    FWidth = w;
    FHeight = h;
    FCentre = {w / 2.0f, h / 2.0f};
    FDiagonal = std::sqrt(w * w + h * h);
    // Init does not place the sprite, so a Resize has to follow it.
    if (FSprite) FSprite->Position = glm::vec3(FCentre, 0.0f);
}

void TGeometricAid::SetAngle(float a) {
    // A stored or computed angle that is no number leaves the ruler level.
    if (!std::isfinite(a)) a = 0.0f;
    FAngle = a;
    // Turned about the view axis; the pixels' y grows downwards, so a positive angle turns upwards.
    FDirection = {std::cos(a), -std::sin(a), 0.0f};
}

void TGeometricAid::PointerDown(float x, float y) {
    if (!Enabled) return;
    FRadius = glm::length(glm::vec2(x, y) - FCentre);
    FPressed = true;
}

void TGeometricAid::PointerMove(bool shift, bool ctrl, float x, float y) {
    if (!Enabled) return;
    if (!FPressed) {
        if (ctrl && shift) {
            FStart = glm::vec3(FCentre, 0.0f);
            // A pointer exactly on the centre has no direction, so the former angle stays. The y
            // difference is reversed to suit SetAngle: 10 pixels above the centre gives pi/2 and
            // the direction (0, -1), up on the screen.
            if (x != FCentre.x || y != FCentre.y) SetAngle(std::atan2(FCentre.y - y, x - FCentre.x));
        } else if (ctrl) {
            FStart = glm::vec3(FCentre, 0.0f);
        } else {
            FStart = {x, y, 0.0f};
        }
    }
    FProjected = ProjectPoint({x, y, 0.0f});
}

glm::vec3 TGeometricAid::ProjectPoint(const glm::vec3& p) const {
    // FDirection has length 1, so the dot product is a distance in pixels: start (10, 10),
    // direction (1, 0) and p (40, 25) give 30 and the point (40, 10).
    return FStart + FDirection * glm::dot(p - FStart, FDirection);
}

std::vector<glm::vec2> TGeometricAid::CircleSegments(glm::vec2 centre, float radius) {
    std::vector<glm::vec2> out;
    // The negated comparison also catches a radius that is no number. Render skips the empty list.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return out;
    const float circumference = 2.0f * std::numbers::pi_v<float> * radius;
    // Radius 100 gives 628.3 / 32, rounded up to 20 pieces; small circles still get 16 so that
    // they look round.
    const int n = std::clamp(static_cast<int>(std::ceil(circumference / 32.0f)), 16, 4096);
    out.reserve(static_cast<size_t>(n) * 2);
    auto at = [&](int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        return centre + radius * glm::vec2(std::cos(a), std::sin(a));
    };
    for (int i = 0; i < n; ++i) {
        out.push_back(at(i));
        out.push_back(at(i + 1));
    }
    return out;
}

TAidDrawing TGeometricAid::Plan(glm::vec2 mouse, const TAidKeys& k) const {
    TAidDrawing d;
    const bool adjusting = (k.Shift || k.AngleAdjust) && !k.Pan;
    const glm::vec2 start(FStart), dir(FDirection);
    // One full diagonal each way reaches across the view from any start inside it, at any angle.
    d.Line.Segments = {start + dir * FDiagonal, start - dir * FDiagonal};
    // Solid only while adjusting with a press, AngleAdjust or Radial as well; Shift alone stays
    // stippled until the press.
    d.Line.Stippled = (!FPressed && !k.AngleAdjust && !k.Radial) || !adjusting;
    d.Line.Alpha = adjusting ? 0.4f : 0.2f;
    if (k.Radial) {
        d.Radial = true;
        d.Guides.Alpha = 0.4f;
        // The slanted guides reach 0.4 * sqrt(2), about 0.57 of the diagonal, which is still past
        // the corners at 0.5.
        for (glm::vec2 g : {glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(0.4f, 0.4f), glm::vec2(-0.4f, 0.4f)}) {
            d.Guides.Segments.push_back(FCentre + g * FDiagonal);
            d.Guides.Segments.push_back(FCentre - g * FDiagonal);
        }
    }
    d.SpriteVisible = !adjusting || k.AngleAdjust || k.Radial;
    if (!k.Pan && !k.Shift && !k.AngleAdjust) {
        d.MouseCircle = true;
        d.Circles.push_back({CircleSegments(FCentre, glm::length(mouse - FCentre)), true, 0.2f});
    }
    if (FPressed && !k.Shift) {
        d.StrokeCircle = true;
        d.Circles.push_back({CircleSegments(FCentre, FRadius), d.Line.Stippled, 0.2f});
    }
    return d;
}

void TGeometricAid::Render(const TGLRenderInfo& ri, glm::vec2 mouse, const TAidKeys& keys) {
    const TAidDrawing d = Plan(mouse, keys);
    // Set before the viewport check, so visibility follows the keys even when nothing can be
    // drawn.
    if (FSprite) FSprite->Visible = d.SpriteVisible;
    if (ri.ViewportWidth <= 0 || ri.ViewportHeight <= 0) return;
    // Viewport pixels, y down.
    TGLRenderInfo px = ri;
    px.View = glm::mat4(1.0f);
    px.Projection = glm::ortho(0.0f, static_cast<float>(ri.ViewportWidth), static_cast<float>(ri.ViewportHeight),
                               0.0f, -1.0f, 1.0f);
    auto draw = [&](const TAidStroke& s) {
        if (s.Segments.empty()) return;
        FLines.Nodes.clear();
        for (glm::vec2 p : s.Segments)
            FLines.Nodes.emplace_back(p, 0.0f);
        FLines.LineColor = {1.0f, 0.0f, 0.0f, s.Alpha};
        FLines.StipplePattern = s.Stippled ? kAidStipple : 0xFFFF;
        FLines.StippleFactor = s.Stippled ? kAidStippleFactor : 1;
        FLines.Render(px);
    };
    draw(d.Line);
    if (d.Radial) draw(d.Guides);
    for (const TAidStroke& c : d.Circles)
        draw(c);
}

} // namespace lw
