#pragma once
// Line segments between successive pairs of nodes, drawn over the scene with a width in screen
// pixels, an optional 16-bit stipple pattern (bit 0 first, one bit per StippleFactor pixels,
// restarted at each segment) and a colour with alpha (blended). The core profile has neither wide nor stippled lines,
// so every dash becomes two triangles in screen space; the nodes themselves are not drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uGLBuffer.h"
#include "uGLScene.h"
#include "uGLShader.h"

namespace lw {

class TGLLines : public TGLBaseSceneObject {
public:
    explicit TGLLines(std::string name = {});
    ~TGLLines() override;

    std::vector<glm::vec3> Nodes; // a segment from node 2k to node 2k + 1
    float LineWidth = 1.0f;       // pixels
    uint16_t StipplePattern = 0xFFFF;
    int StippleFactor = 1; // pixels per bit of the pattern
    glm::vec4 LineColor{1.0f};

    // The triangles of every dash in normalised device coordinates (x, y), three vertices each,
    // for a model-view-projection and a viewport. Segments behind the camera are left out.
    std::vector<glm::vec2> BuildTriangles(const glm::mat4& mvp, int viewportWidth, int viewportHeight) const;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;

private:
    std::unique_ptr<TGLSLShader> FShader;
    TGLBuffer FVbo;
};

} // namespace lw
