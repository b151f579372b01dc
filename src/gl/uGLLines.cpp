/*
 * Draws line segments as triangles computed on the CPU, since width and stipple are measured in
 * screen pixels. BuildTriangles projects each node pair to window pixels, cuts the segment into
 * dashes and widens each dash into a quad in normalised device coordinates. RenderSelf runs this
 * for every draw, because the result depends on the view, then uploads the triangles and draws
 * them blended with its own small program.
 */
#include "uGLLines.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <epoxy/gl.h>

#include "uGLContext.h"
#include "uGLShader.h"

namespace lw {

namespace {

// The positions arrive already projected, so no matrix is applied and w is 1.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition.xy, 0.0, 1.0); }
)";

const char* kFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

} // namespace

TGLLines::TGLLines(std::string name) : TGLBaseSceneObject(std::move(name)) {}

TGLLines::~TGLLines() = default;

// A segment with either end at or behind the eye plane (w <= 0) is dropped whole, not clipped. A
// last node without a partner is ignored.
std::vector<glm::vec2> TGLLines::BuildTriangles(const glm::mat4& mvp, int vw, int vh) const {
    std::vector<glm::vec2> out;
    if (vw <= 0 || vh <= 0) return out;
    // Multiplying by half turns device coordinates into pixels from the centre, and dividing turns
    // them back. In a viewport 800 wide, x = 0.5 is 200 pixels right of the centre.
    const glm::vec2 half(0.5f * static_cast<float>(vw), 0.5f * static_cast<float>(vh));
    const float hw = 0.5f * std::max(LineWidth, 1.0f);
    for (size_t k = 0; k + 1 < Nodes.size(); k += 2) {
        const glm::vec4 c0 = mvp * glm::vec4(Nodes[k], 1.0f);
        const glm::vec4 c1 = mvp * glm::vec4(Nodes[k + 1], 1.0f);
        if (c0.w <= 0.0f || c1.w <= 0.0f) continue;
        // Window pixels relative to the viewport's centre.
        const glm::vec2 p0 = glm::vec2(c0) / c0.w * half, p1 = glm::vec2(c1) / c1.w * half;
        const glm::vec2 d = p1 - p0;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // A segment of no length has no direction to divide out, and overflowing or NaN
        // coordinates cannot be rasterised.
        if (!(len > 0.0f) || !std::isfinite(len)) continue;
        // n is perpendicular to the segment and half the line width long, so adding and
        // subtracting it gives the two long edges.
        const glm::vec2 dir = d / len, n(-dir.y * hw, dir.x * hw);
        auto dash = [&](float a, float b) {
            const glm::vec2 q0 = p0 + dir * a, q1 = p0 + dir * b;
            // A dash wholly outside the viewport draws nothing (a guide across the view runs far
            // beyond it); the pattern's phase still counts from the segment's start.
            const glm::vec2 lo = glm::min(q0, q1) - glm::vec2(hw), hi = glm::max(q0, q1) + glm::vec2(hw);
            if (hi.x < -half.x || lo.x > half.x || hi.y < -half.y || lo.y > half.y) return;
            const glm::vec2 v[4] = {(q0 - n) / half, (q1 - n) / half, (q1 + n) / half, (q0 + n) / half};
            out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        };
        // A full pattern needs no pixel walk: the segment is one dash.
        if (StipplePattern == 0xFFFF) {
            dash(0.0f, len);
            continue;
        }
        // Runs of set bits, StippleFactor pixels per bit, repeating every 16 bits.
        const int factor = std::max(StippleFactor, 1);
        const int pixels = static_cast<int>(std::ceil(len));
        int start = -1;
        // The loop runs one step past the last pixel, where on is false, to close a run that
        // reaches the end. With pattern 0x00FF, factor 2 and length 10.4, pixels is 11, every
        // pixel is on, and the run closes at p = 11 as one dash from 0 to 10.4.
        for (int p = 0; p <= pixels; ++p) {
            const bool on = p < pixels && ((StipplePattern >> ((p / factor) % 16)) & 1u);
            if (on && start < 0) start = p;
            if (!on && start >= 0) {
                dash(static_cast<float>(start), std::min(static_cast<float>(p), len));
                start = -1;
            }
        }
    }
    return out;
}

// The shader is created at the first draw that has triangles, so constructing the object needs no
// GL context.
void TGLLines::RenderSelf(const TGLRenderInfo& ri) {
    if (Nodes.size() < 2 || !TGLContext::Current()) return;
    const std::vector<glm::vec2> tris =
        BuildTriangles(DrawViewProjection(ri) * DrawModelMatrix(), ri.ViewportWidth, ri.ViewportHeight);
    if (tris.empty()) return;
    if (!FShader) {
        FShader = std::make_unique<TGLSLShader>("GLLines");
        FShader->SetVertexProgram(kVertex);
        FShader->SetFragmentProgram(kFragment);
        FShader->Enabled = true;
    }
    if (!FShader->Apply()) return;
    FShader->SetUniform("uColor", LineColor);
    TGLContext::Current()->VertexArray().Bind();
    FVbo.Upload(tris, TGLBufferUsage::buStream);
    // The attribute pointer refers to the array buffer bound at this moment, so it has to follow
    // the upload.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    // The vertex array belongs to the context, not to this object, so attributes 1 to 3 may still
    // be enabled from another draw; this program reads only attribute 0.
    for (GLuint a = 1; a < 4; ++a)
        glDisableVertexAttribArray(a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size()));
    glDisable(GL_BLEND);
    glDisableVertexAttribArray(0);
    TGLVertexArray::Unbind();
    FShader->UnApply();
}

} // namespace lw
