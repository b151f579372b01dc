/*
 * Shadows GL bindings so that repeated binds and queries can be answered without a driver call.
 * Setters compare with the remembered value, call GL on a difference and then store the new value;
 * getters ask GL when the entry is unknown and keep the answer. Invalidate and the Forget methods
 * push entries back to unknown, which is what makes the next access reach GL. The entries belong
 * to one context, so callers obtain the cache through GLState while the intended context is
 * current.
 */
#include "uGLState.h"

#include <epoxy/gl.h>

#include "uGLContext.h"

namespace lw {

// Zero can't mark an unknown entry, because it is a real GL binding meaning no object. The old
// viewport and scissor boxes stay in memory but are ignored until their flags are set again. The
// call counter keeps running.
void TGLStateCache::Invalidate() {
    FDraw = FRead = FProgram = kUnknown;
    FActiveUnit = -1;
    FTextures.fill(kUnknown);
    FArrayBuffer = FVertexArray = kUnknown;
    FViewportKnown = FScissorBoxKnown = false;
    FScissorTest = -1;
}

// Draw and read targets are bound and remembered apart, so changing one leaves the other's entry
// valid.
void TGLStateCache::BindDrawFramebuffer(uint32_t fbo) {
    if (FDraw == fbo) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    ++FGLCalls;
    FDraw = fbo;
}

void TGLStateCache::BindReadFramebuffer(uint32_t fbo) {
    if (FRead == fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    ++FGLCalls;
    FRead = fbo;
}

// The query runs once after an entry becomes unknown; a later bind or this stored answer then
// serves further calls.
uint32_t TGLStateCache::DrawFramebuffer() {
    if (FDraw == kUnknown) {
        GLint v = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
        ++FGLCalls;
        FDraw = static_cast<uint32_t>(v);
    }
    return FDraw;
}

uint32_t TGLStateCache::ReadFramebuffer() {
    if (FRead == kUnknown) {
        GLint v = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &v);
        ++FGLCalls;
        FRead = static_cast<uint32_t>(v);
    }
    return FRead;
}

void TGLStateCache::UseProgram(uint32_t program) {
    if (FProgram == program) return;
    glUseProgram(program);
    ++FGLCalls;
    FProgram = program;
}

uint32_t TGLStateCache::Program() {
    if (FProgram == kUnknown) {
        GLint v = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &v);
        ++FGLCalls;
        FProgram = static_cast<uint32_t>(v);
    }
    return FProgram;
}

// GL's active unit is shared state that texture binds and texture queries act on, so both go
// through here first.
void TGLStateCache::ActiveUnit(int unit) {
    if (FActiveUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    ++FGLCalls;
    FActiveUnit = unit;
}

// A hit returns before the unit is made active, so callers must not rely on this call to select
// the unit. Unit 40, for example, lies outside the 32 tracked ones: it is bound each time and
// nothing is stored.
void TGLStateCache::BindTexture2D(int unit, uint32_t texture) {
    const bool tracked = unit >= 0 && unit < kTrackedUnits;
    if (tracked && FTextures[static_cast<size_t>(unit)] == texture) return;
    ActiveUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    ++FGLCalls;
    if (tracked) FTextures[static_cast<size_t>(unit)] = texture;
}

uint32_t TGLStateCache::Texture2D(int unit) {
    const bool tracked = unit >= 0 && unit < kTrackedUnits;
    if (tracked && FTextures[static_cast<size_t>(unit)] != kUnknown)
        return FTextures[static_cast<size_t>(unit)];
    // GL reports the texture binding of the active unit, so the unit must be selected before
    // asking. A question about an unknown or untracked entry therefore changes the active unit.
    ActiveUnit(unit);
    GLint v = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    ++FGLCalls;
    if (tracked) FTextures[static_cast<size_t>(unit)] = static_cast<uint32_t>(v);
    return static_cast<uint32_t>(v);
}

// The array buffer binding is not part of vertex array state in GL, so switching vertex arrays
// leaves this entry valid.
void TGLStateCache::BindArrayBuffer(uint32_t buffer) {
    if (FArrayBuffer == buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    ++FGLCalls;
    FArrayBuffer = buffer;
}

void TGLStateCache::BindVertexArray(uint32_t vao) {
    if (FVertexArray == vao) return;
    glBindVertexArray(vao);
    ++FGLCalls;
    FVertexArray = vao;
}

uint32_t TGLStateCache::VertexArray() {
    if (FVertexArray == kUnknown) {
        GLint v = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &v);
        ++FGLCalls;
        FVertexArray = static_cast<uint32_t>(v);
    }
    return FVertexArray;
}

void TGLStateCache::SetViewport(const TGLBox& box) {
    // The flag is tested first because the default box of zeros could otherwise match a request
    // while GL holds something else.
    if (FViewportKnown && FViewport == box) return;
    glViewport(box.X, box.Y, box.Width, box.Height);
    ++FGLCalls;
    FViewport = box;
    FViewportKnown = true;
}

TGLBox TGLStateCache::Viewport() {
    if (!FViewportKnown) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        ++FGLCalls;
        FViewport = {v[0], v[1], v[2], v[3]};
        FViewportKnown = true;
    }
    return FViewport;
}

void TGLStateCache::SetScissorBox(const TGLBox& box) {
    if (FScissorBoxKnown && FScissorBox == box) return;
    glScissor(box.X, box.Y, box.Width, box.Height);
    ++FGLCalls;
    FScissorBox = box;
    FScissorBoxKnown = true;
}

TGLBox TGLStateCache::ScissorBox() {
    if (!FScissorBoxKnown) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, v);
        ++FGLCalls;
        FScissorBox = {v[0], v[1], v[2], v[3]};
        FScissorBoxKnown = true;
    }
    return FScissorBox;
}

void TGLStateCache::SetScissorTest(bool on) {
    // The unknown value -1 equals neither 0 nor 1, so the first call after Invalidate reaches GL
    // whichever way it switches.
    if (FScissorTest == (on ? 1 : 0)) return;
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    ++FGLCalls;
    FScissorTest = on ? 1 : 0;
}

bool TGLStateCache::ScissorTest() {
    if (FScissorTest < 0) {
        FScissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE ? 1 : 0;
        ++FGLCalls;
    }
    return FScissorTest == 1;
}

// One framebuffer can be bound to both targets, so the two entries are checked separately.
void TGLStateCache::ForgetFramebuffer(uint32_t fbo) {
    if (FDraw == fbo) FDraw = kUnknown;
    if (FRead == fbo) FRead = kUnknown;
}

// GL keeps a deleted program in use until another replaces it, so the entry becomes unknown rather
// than zero.
void TGLStateCache::ForgetProgram(uint32_t program) {
    if (FProgram == program) FProgram = kUnknown;
}

// The same texture may be bound on several units, so the loop goes through all tracked entries
// instead of stopping at the first match.
void TGLStateCache::ForgetTexture(uint32_t texture) {
    for (uint32_t& t : FTextures)
        if (t == texture) t = kUnknown;
}

void TGLStateCache::ForgetBuffer(uint32_t buffer) {
    if (FArrayBuffer == buffer) FArrayBuffer = kUnknown;
}

void TGLStateCache::ForgetVertexArray(uint32_t vao) {
    if (FVertexArray == vao) FVertexArray = kUnknown;
}

// The fallback is one static object, wiped on each call here. A caller that keeps the reference
// still gets caching between its own calls, until someone asks for the fallback again.
TGLStateCache& GLState() {
    if (TGLContext* c = TGLContext::Current()) return c->State();
    static TGLStateCache detached;
    detached.Invalidate();
    return detached;
}

} // namespace lw
