/*
 * Draws the cloud with one GL_POINTS call from an interleaved buffer that is rebuilt and uploaded
 * at every render, so edits to the public vectors show in the next frame with no change flag.
 * RenderSelf replaces the base class's material path: Material is not consulted, and an own
 * program is built at the first draw that has points and a current context. The vertex array is
 * the context's shared one, so the attributes enabled here are disabled again at the end.
 */
#include "uGLPoints.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "uGLContext.h"
#include "uGLShader.h"

namespace lw {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uMVP;
uniform float uPointSize;
out vec4 vColor;
void main() {
    gl_Position = uMVP * vec4(aPosition, 1.0);
    gl_PointSize = uPointSize;
    vColor = aColor;
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

} // namespace

TGLPoints::TGLPoints(std::string name) : TGLBaseSceneObject(std::move(name)) {}

TGLPoints::~TGLPoints() = default;

void TGLPoints::RenderSelf(const TGLRenderInfo& ri) {
    if (Positions.empty() || !TGLContext::Current()) return;
    if (!FShader) {
        FShader = std::make_unique<TGLSLShader>("GLPoints");
        FShader->SetVertexProgram(kVertex);
        FShader->SetFragmentProgram(kFragment);
        FShader->Enabled = true;
    }
    if (!FShader->Apply()) return;
    FShader->SetUniform("uMVP", DrawViewProjection(ri) * DrawModelMatrix());
    FShader->SetUniform("uPointSize", std::max(PointSize, 1.0f));
    FStaging.clear();
    for (size_t i = 0; i < Positions.size(); ++i) {
        const glm::vec3& p = Positions[i];
        const glm::vec4 c = i < Colors.size() ? Colors[i] : glm::vec4(1.0f);
        FStaging.insert(FStaging.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    }
    TGLContext::Current()->VertexArray().Bind();
    FVbo.Upload(FStaging, TGLBufferUsage::buStream);
    // Seven floats are 28 bytes a point, with the colour starting at byte 12.
    const GLsizei stride = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    // Meshes leave attributes 2 and 3 enabled in the shared vertex array, pointing into their own
    // buffers.
    for (GLuint a = 2; a < 4; ++a)
        glDisableVertexAttribArray(a);
    // Without this switch GL ignores the gl_PointSize the vertex program writes.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(Positions.size()));
    glDisable(GL_BLEND);
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    TGLVertexArray::Unbind();
    FShader->UnApply();
}

} // namespace lw
