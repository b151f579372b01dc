#pragma once
// A flat disc or ring sector in its local x-y plane, facing +z (like a plane): radii InnerRadius to
// OuterRadius, from StartAngle over SweepAngle degrees (counter-clockwise seen from +z), in Slices
// steps for a full turn. The triangles are rebuilt at the next draw after a change. Texture
// coordinates span the outer circle: (0.5, 0.5) at the centre, the outer rim at distance 0.5.
#include <string>

#include "uGLScene.h"

namespace lw {

class TGLDisk : public TGLMesh {
public:
    explicit TGLDisk(std::string name = {}) : TGLMesh(std::move(name)) {}
    float InnerRadius = 0.0f;
    float OuterRadius = 0.5f;
    float StartAngle = 0.0f;
    float SweepAngle = 360.0f;
    int Slices = 48;
    // Rebuilds the triangles now when a value changed since the last build.
    void BuildIfChanged();
    // Draws this disc alone (not its children) with its material: a second copy of it inside a
    // render, e.g. turned by a callback around it.
    void RenderDisk(const TGLRenderInfo& ri) { RenderSelf(ri); }

protected:
    bool HasGeometry() const override { return true; }
    void DrawGeometry(const TGLRenderInfo& ri) override;

private:
    float FBuilt[5] = {-1, -1, -1, -1, -1};
};

} // namespace lw
