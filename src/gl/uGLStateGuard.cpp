/*
 * Reads a fixed set of GL state out of the current context and writes the same set back later.
 * Capture fills a plain value through glGet queries, and Apply sends each field of it to GL, so a
 * state added to one must be added to the other. The guard captures on construction and applies on
 * destruction; the stack does the same by explicit calls and restores in reverse order.
 */
#include "uGLStateGuard.h"

#include <epoxy/gl.h>

namespace lw {

namespace {
void SetCap(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}
int GetInt(GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    return v;
}
} // namespace

TGLStateSnapshot TGLStateSnapshot::Capture() {
    TGLStateSnapshot s;
    s.DepthTest = glIsEnabled(GL_DEPTH_TEST);
    s.Blend = glIsEnabled(GL_BLEND);
    s.CullFace = glIsEnabled(GL_CULL_FACE);
    s.ScissorTest = glIsEnabled(GL_SCISSOR_TEST);
    s.PolygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    s.PolygonOffsetLine = glIsEnabled(GL_POLYGON_OFFSET_LINE);
    s.StencilTest = glIsEnabled(GL_STENCIL_TEST);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.DepthMask = mask == GL_TRUE;
    s.DepthFunc = GetInt(GL_DEPTH_FUNC);
    GLboolean cm[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, cm);
    for (int i = 0; i < 4; ++i)
        s.ColorMask[i] = cm[i] == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, s.Scissor);
    s.BlendSrcRGB = GetInt(GL_BLEND_SRC_RGB);
    s.BlendDstRGB = GetInt(GL_BLEND_DST_RGB);
    s.BlendSrcAlpha = GetInt(GL_BLEND_SRC_ALPHA);
    s.BlendDstAlpha = GetInt(GL_BLEND_DST_ALPHA);
    s.CullFaceMode = GetInt(GL_CULL_FACE_MODE);
    GLint pm[2] = {GL_FILL, GL_FILL}; // core profile reports one mode for both faces
    // Two ints are passed because a compatibility context writes a front and a back mode here; a
    // single int would be overrun.
    glGetIntegerv(GL_POLYGON_MODE, pm);
    s.PolygonMode = pm[0];
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.PolygonOffsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.PolygonOffsetUnits);
    return s;
}

void TGLStateSnapshot::Apply() const {
    SetCap(GL_DEPTH_TEST, DepthTest);
    SetCap(GL_BLEND, Blend);
    SetCap(GL_CULL_FACE, CullFace);
    SetCap(GL_SCISSOR_TEST, ScissorTest);
    SetCap(GL_POLYGON_OFFSET_FILL, PolygonOffsetFill);
    SetCap(GL_POLYGON_OFFSET_LINE, PolygonOffsetLine);
    SetCap(GL_STENCIL_TEST, StencilTest);
    glDepthMask(DepthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(DepthFunc));
    glColorMask(ColorMask[0], ColorMask[1], ColorMask[2], ColorMask[3]);
    // The box is restored even when the scissor test is off, as GL keeps the two apart and a later
    // enable would use whatever box was left.
    glScissor(Scissor[0], Scissor[1], Scissor[2], Scissor[3]);
    glBlendFuncSeparate(static_cast<GLenum>(BlendSrcRGB), static_cast<GLenum>(BlendDstRGB),
                        static_cast<GLenum>(BlendSrcAlpha), static_cast<GLenum>(BlendDstAlpha));
    glCullFace(static_cast<GLenum>(CullFaceMode));
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(PolygonMode));
    glPolygonOffset(PolygonOffsetFactor, PolygonOffsetUnits);
}

TGLStateGuard::TGLStateGuard() : FSaved(TGLStateSnapshot::Capture()) {}
// The state goes to whichever context is current at this point, so the guard must end with the
// same context current as when it began.
TGLStateGuard::~TGLStateGuard() {
    FSaved.Apply();
}

void TGLStateStack::Push() {
    FStack.push_back(TGLStateSnapshot::Capture());
}

void TGLStateStack::Pop() {
    if (FStack.empty()) return;
    FStack.back().Apply();
    FStack.pop_back();
}

} // namespace lw
