/*
 * Attaches textures to a frame buffer object that is made at the first bind and reused from pass
 * to pass. BindForDraw sets every attachment anew and checks the result, BindForRead needs the
 * object it made, and Detach lets the textures go afterwards. Bindings go through the state cache
 * of the context, so the cache and GL agree and the state saver can restore them without a query.
 * The object belongs to one context; binding in another one starts afresh.
 */
#include "uGLFramebuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <string>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLState.h"

namespace lw {

namespace {
const char* StatusName(GLenum s) {
    switch (s) {
    case GL_FRAMEBUFFER_UNDEFINED: return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default: return "unknown frame buffer status";
    }
}
} // namespace

TGLFramebuffer::~TGLFramebuffer() { Release(); }

void TGLFramebuffer::Release() noexcept {
    // Names are deleted only in the context that made them, since the same number can mean another
    // object elsewhere. In any other case they are just dropped.
    if (TGLContext::Current() && TGLContext::Current() == FContext) {
        // GL falls back to frame buffer 0 when a bound one is deleted and may hand out the number
        // again, so the cache must not go on believing it is bound.
        FContext->State().ForgetFramebuffer(FFbo);
        if (FFbo) glDeleteFramebuffers(1, &FFbo);
        if (FDepth) glDeleteRenderbuffers(1, &FDepth);
    }
    FFbo = 0;
    FDepth = 0;
    FDepthW = FDepthH = 0;
    FContext = nullptr;
}

void TGLFramebuffer::BindForDraw(const std::vector<TGLTexture*>& targets, bool depth) {
    TGLContext* ctx = TGLContext::Current();
    if (!ctx) throw EGLError("Render without a current GL context");
    if (targets.empty()) throw EGLFramebufferIncomplete("Frame buffer has no render target");
    if (targets.size() > static_cast<size_t>(kMaxRenderTargets))
        throw EGLFramebufferIncomplete("Frame buffer has more than 4 render targets");
    if (FContext != ctx) {
        Release();
        FContext = ctx;
    }
    // Allocate targets before binding: allocation binds textures and must not run half-attached.
    for (TGLTexture* t : targets) {
        if (!t) throw EGLFramebufferIncomplete("Frame buffer target is missing");
        t->EnsureAllocated();
    }
    if (!FFbo) glGenFramebuffers(1, &FFbo);
    ctx->State().BindDrawFramebuffer(FFbo);
    GLenum bufs[kMaxRenderTargets];
    // All four attachment points are written, not just the used ones: after a pass with four
    // targets, a pass with two clears points 2 and 3, which would otherwise still hold the old
    // textures.
    for (int i = 0; i < kMaxRenderTargets; ++i) {
        GLuint tex = i < static_cast<int>(targets.size()) ? targets[static_cast<size_t>(i)]->GLHandle() : 0;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                               tex, 0);
        bufs[i] = tex ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
    }
    glDrawBuffers(static_cast<GLsizei>(targets.size()), bufs);
    if (depth) {
        int w = targets[0]->Width(), h = targets[0]->Height();
        if (!FDepth) glGenRenderbuffers(1, &FDepth);
        // New storage only when the first target's size changed. At the same size the buffer is
        // kept with its old depth and stencil values, so a pass that needs fresh ones must clear
        // them.
        if (w != FDepthW || h != FDepthH) {
            glBindRenderbuffer(GL_RENDERBUFFER, FDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, std::max(1, w), std::max(1, h));
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            FDepthW = w;
            FDepthH = h;
        }
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FDepth);
    } else {
        // Drops a depth buffer left by an earlier pass; its size may differ, and GL draws only in
        // the area all attachments share. FDepth itself stays for a later pass.
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::string what = std::string("Frame buffer incomplete: ") + StatusName(status) + " (" +
                           std::to_string(targets.size()) + " target(s), first " +
                           std::to_string(targets[0]->Width()) + " x " + std::to_string(targets[0]->Height()) +
                           " " + TextureFormatName(targets[0]->Format()) + ")";
        // Does not leave the incomplete frame buffer bound, where the next draw or clear would
        // fail too.
        ctx->State().BindDrawFramebuffer(ctx->DefaultFramebuffer());
        throw EGLFramebufferIncomplete(what);
    }
}

void TGLFramebuffer::Detach() noexcept {
    // Nothing to do before the first bind, and in another context FFbo would name something else.
    if (!FFbo || TGLContext::Current() != FContext) return;
    TGLStateCache& state = FContext->State();
    const uint32_t prev = state.DrawFramebuffer();
    // Attachments can be changed only on a bound frame buffer, so this one is bound for a moment
    // and the previous one put back. The depth buffer stays attached.
    state.BindDrawFramebuffer(FFbo);
    for (int i = 0; i < kMaxRenderTargets; ++i)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D, 0,
                               0);
    state.BindDrawFramebuffer(prev);
}

void TGLFramebuffer::BindForRead() {
    GLState().BindReadFramebuffer(FFbo);
    // The read buffer is part of the frame buffer's own state, so it is chosen after the bind.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Holds on to the cache of the context current now; that context must be current again when the
// saver is destroyed, or the values would be set in the wrong one.
TGLFramebufferStateSaver::TGLFramebufferStateSaver() : FState(GLState()) {
    FDraw = FState.DrawFramebuffer();
    FRead = FState.ReadFramebuffer();
    FViewport = FState.Viewport();
    FScissor = FState.ScissorBox();
    FScissorOn = FState.ScissorTest();
}

TGLFramebufferStateSaver::~TGLFramebufferStateSaver() {
    FState.BindDrawFramebuffer(FDraw);
    FState.BindReadFramebuffer(FRead);
    FState.SetViewport(FViewport);
    FState.SetScissorBox(FScissor);
    FState.SetScissorTest(FScissorOn);
}

// Finds out by trying: a 4 x 4 texture of the format is bound as a target, and an EGLError on the
// way means no. The answer is kept for the whole process, not for each context.
bool IsTextureFormatRenderable(TGLTextureFormat f) {
    static std::map<TGLTextureFormat, bool> cache;
    auto it = cache.find(f);
    if (it != cache.end()) return it->second;
    bool ok = false;
    try {
        // First in the block, so the frame buffer and texture of the trial are gone before the old
        // bindings are restored.
        TGLFramebufferStateSaver save;
        TGLTexture t;
        t.SetFormat(f);
        t.SetBlankSize(4, 4);
        TGLFramebuffer fb;
        fb.BindForDraw({&t}, false);
        ok = true;
    } catch (const EGLError&) {
        ok = false;
    }
    // A refused format can leave GL errors pending, which the next CheckGLError would blame on its
    // own caller.
    TakeGLErrors();
    cache[f] = ok;
    return ok;
}

} // namespace lw
