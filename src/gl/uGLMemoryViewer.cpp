/*
 * Renders a scene into an offscreen texture, and reads or copies pixels from it. Render picks the
 * multisampled path, which draws into renderbuffers and resolves them into the texture, or the
 * direct path, which RenderPart also uses with a scissor box. The multisample buffers are kept
 * between renders and rebuilt when the context or a setting they depend on changes. TGLTextureBlit
 * does the texture copies through two framebuffers, one for each side. Framebuffer bindings are
 * saved around this work, and rendering needs a camera, a buffer size and a current context.
 */
#include "uGLMemoryViewer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLScene.h"
#include "uGLState.h"

namespace lw {

// The framebuffer lets go of the texture before it is replaced, as an attachment would keep the
// old storage in use. Only the format carries over; the size has to be set again before the next
// render.
void TGLMemoryViewer::FreeMemory() {
    FFramebuffer.Detach();
    TGLTextureFormat f = FBuffer.Format();
    FBuffer = TGLTexture();
    FBuffer.SetFormat(f);
}

// Multisampling is used only with clearing: the resolve overwrites the whole buffer, so earlier
// contents that should stay would be lost.
void TGLMemoryViewer::Render(TGLBaseSceneObject& root) {
    if (FSamples > 1 && ClearBuffer)
        RenderMultisampled(root);
    else
        RenderWithScissor(root, nullptr);
}

TGLMemoryViewer::~TGLMemoryViewer() {
    ReleaseMultisample();
}

// Turning multisampling off frees its buffers at once; turning it on only stores the count, and
// the next render creates them.
void TGLMemoryViewer::SetSamples(int n) {
    if (n <= 1) {
        FSamples = 0;
        ReleaseMultisample();
        return;
    }
    FSamples = n;
}

// The GL names mean something only in the context that made them, so they are deleted only while
// it is current; otherwise they are just dropped. Zeroing the fields makes the next multisampled
// render build new buffers.
void TGLMemoryViewer::ReleaseMultisample() noexcept {
    if (FMsContext && TGLContext::Current() == FMsContext) {
        // This comes before the deletion because GL may hand the same name out again for a new
        // framebuffer.
        FMsContext->State().ForgetFramebuffer(FMsFbo);
        if (FMsFbo) glDeleteFramebuffers(1, &FMsFbo);
        if (FMsColor) glDeleteRenderbuffers(1, &FMsColor);
        if (FMsStencil) glDeleteRenderbuffers(1, &FMsStencil);
    }
    FMsFbo = FMsColor = FMsStencil = 0;
    FMsW = FMsH = FMsSamples = 0;
    FMsContext = nullptr;
}

// Draws into the multisampled renderbuffers and resolves into FBuffer at the end. When the driver
// offers no more than one sample or refuses the framebuffer, the scene is rendered directly
// instead, so the caller still gets an image.
void TGLMemoryViewer::RenderMultisampled(TGLBaseSceneObject& root) {
    if (!Camera) throw EGLError("Memory viewer has no camera");
    if (Width() <= 0 || Height() <= 0) throw EGLError("Memory viewer has no buffer");
    TGLContext* ctx = TGLContext::Current();
    if (!ctx) throw EGLError("Render without a current GL context");
    // The buffer's storage exists before anything is resolved into it.
    {
        TGLFramebufferStateSaver save;
        FFramebuffer.BindForDraw({&FBuffer}, false);
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a driver with a limit of 4 uses 4.
    const int samples = std::min(FSamples, static_cast<int>(maxSamples));
    if (samples <= 1) {
        RenderWithScissor(root, nullptr);
        return;
    }
    // The stored count is the clamped one, so a request above the limit does not rebuild the
    // buffers at each render.
    if (FMsContext != ctx || FMsW != Width() || FMsH != Height() || FMsSamples != samples ||
        FMsFormat != FBuffer.Format() || (FMsStencil != 0) != StencilBuffer) {
        ReleaseMultisample();
        // Float buffers keep float samples, so values outside 0..1 survive until the resolve.
        const GLenum internal = FBuffer.Format() == tfRGBAFloat32   ? GL_RGBA32F
                                : FBuffer.Format() == tfRGBAFloat16 ? GL_RGBA16F
                                                                    : GL_RGBA8;
        glGenRenderbuffers(1, &FMsColor);
        glBindRenderbuffer(GL_RENDERBUFFER, FMsColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, Width(), Height());
        if (StencilBuffer) {
            glGenRenderbuffers(1, &FMsStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, FMsStencil);
            // The sample count must equal that of the colour buffer, or the framebuffer is
            // incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, Width(), Height());
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &FMsFbo);
        FMsContext = ctx;
        FMsW = Width();
        FMsH = Height();
        FMsSamples = samples;
        FMsFormat = FBuffer.Format();
        TGLFramebufferStateSaver save;
        GLState().BindDrawFramebuffer(FMsFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FMsColor);
        if (FMsStencil)
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FMsStencil);
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Releasing also clears FMsContext, so the next render tries to build the buffers
            // again.
            ReleaseMultisample();
            CheckGLError("Multisampled buffer");
            RenderWithScissor(root, nullptr);
            return;
        }
    }
    TGLFramebufferStateSaver save;
    GLState().BindDrawFramebuffer(FMsFbo);
    FBuffer.CountWrite();
    GLState().SetViewport({0, 0, Width(), Height()});
    // A scissor box left on would restrict both the clear and the resolve blit, so it is turned
    // off in GL directly too.
    GLState().SetScissorTest(false);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    TGLRenderInfo ri = Camera->MakeRenderInfo(Width(), Height());
    ri.StencilBuffer = FMsStencil != 0;
    root.Render(ri);
    // Resolve into the buffer.
    GLState().BindReadFramebuffer(FMsFbo);
    // The draw binding moves to the texture while the multisampled framebuffer stays bound for
    // reading. The source and target rectangles must have the same size, as GL does not scale a
    // multisampled source.
    FFramebuffer.BindForDraw({&FBuffer}, false);
    glBlitFramebuffer(0, 0, Width(), Height(), 0, 0, Width(), Height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    CheckGLError("Memory viewer multisampled render");
}

// The viewport and camera still cover the whole buffer, so the part's pixels land where a full
// render would put them; the box only limits what is written. Its origin is the bottom left, and
// multisampling is not used.
void TGLMemoryViewer::RenderPart(TGLBaseSceneObject& root, int x, int y, int w, int h) {
    const int box[4] = {x, y, w, h};
    RenderWithScissor(root, box);
}

// A null box means the whole buffer.
void TGLMemoryViewer::RenderWithScissor(TGLBaseSceneObject& root, const int* box) {
    if (!Camera) throw EGLError("Memory viewer has no camera");
    if (Width() <= 0 || Height() <= 0) throw EGLError("Memory viewer has no buffer");
    TGLFramebufferStateSaver save;
    FBuffer.SetMinFilter(miNearest);
    FFramebuffer.BindForDraw({&FBuffer}, StencilBuffer);
    FBuffer.CountWrite();
    GLState().SetViewport({0, 0, Width(), Height()});
    GLState().SetScissorTest(box != nullptr);
    if (box) {
        // Set in GL itself as well: a draw callback may have set the box behind the state cache.
        GLState().SetScissorBox({box[0], box[1], box[2], box[3]});
        glScissor(box[0], box[1], box[2], box[3]);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // The destructor turns the scissor test off even when rendering throws. As off is declared
    // after save, it runs before the saved framebuffers are put back.
    struct TScissorOff {
        bool On;
        ~TScissorOff() {
            if (On) GLState().SetScissorTest(false);
        }
    } off{box != nullptr};
    glDisable(GL_DEPTH_TEST);
    // The scissor box is already set, so a partial render clears only its own part.
    if (ClearBuffer) {
        glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    TGLRenderInfo ri = Camera->MakeRenderInfo(Width(), Height());
    ri.StencilBuffer = StencilBuffer;
    root.Render(ri);
    CheckGLError("Memory viewer render");
}

// dst must hold w * h * 4 values of the given type, the bottom row first: 10 x 10 pixels as floats
// take 1600 bytes.
void TGLMemoryViewer::ReadPixels(int x, int y, int w, int h, TTexelType type, void* dst) {
    if (w <= 0 || h <= 0) return;
    if (x < 0 || y < 0 || x + w > Width() || y + h > Height())
        throw EGLError("Memory viewer read outside its buffer");
    TGLFramebufferStateSaver save;
    FFramebuffer.BindForDraw({&FBuffer}, false);
    FFramebuffer.BindForRead();
    // The pack settings are context state that other code may have changed; these two values write
    // the rows without gaps, as a tightly sized dst requires.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    GLenum t = type == ttFloat ? GL_FLOAT : type == ttHalfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glReadPixels(x, y, w, h, GL_RGBA, t, dst);
    CheckGLError("Memory viewer read-back");
}

// The target's mipmaps are rebuilt after the copy if it uses them.
void TGLMemoryViewer::CopyToTexture(TGLTexture& dst, int srcX, int srcY, int w, int h, int dstX, int dstY) {
    if (w <= 0 || h <= 0) return;
    if (srcX < 0 || srcY < 0 || srcX + w > Width() || srcY + h > Height())
        throw EGLError("Memory viewer copy outside its buffer");
    FBlit.Copy(dst, dstX, dstY, FBuffer, srcX, srcY, w, h, true);
}

// The buffer takes on the source's format and size first, so its earlier image is lost and the
// copy covers it exactly.
void TGLMemoryViewer::CopyFromTexture(TGLTexture& src) {
    FBuffer.SetFormat(src.Format());
    FBuffer.SetBlankSize(src.Width(), src.Height());
    FBuffer.SetMinFilter(miNearest);
    FBlit.Copy(FBuffer, 0, 0, src, 0, 0, src.Width(), src.Height());
}

// Both rectangles are checked before any GL call, so a copy that does not fit throws and leaves
// the target unchanged. They have equal sizes, so the blit never scales.
void TGLTextureBlit::Copy(TGLTexture& dst, int dstX, int dstY, TGLTexture& src, int srcX, int srcY, int w, int h,
                          bool mipmaps) {
    if (w <= 0 || h <= 0) return;
    if (srcX < 0 || srcY < 0 || srcX + w > src.Width() || srcY + h > src.Height())
        throw EGLError("Texture copy outside its source");
    if (dstX < 0 || dstY < 0 || dstX + w > dst.Width() || dstY + h > dst.Height())
        throw EGLError("Texture copy outside the target texture");
    TGLFramebufferStateSaver save;
    // Neither texture stays attached: a texture freed later must not keep its storage alive here.
    struct TDetach {
        // Being a destructor, this also detaches when a bind or the error check throws.
        TGLTextureBlit& B;
        ~TDetach() {
            B.FRead.Detach();
            B.FDraw.Detach();
        }
    } detach{*this};
    // FRead passes through the draw binding to get src attached and is then bound for reading;
    // FDraw takes over the draw binding afterwards, so this order matters.
    FRead.BindForDraw({&src}, false);
    FRead.BindForRead();
    FDraw.BindForDraw({&dst}, false);
    dst.CountWrite();
    GLState().SetScissorTest(false);
    glBlitFramebuffer(srcX, srcY, srcX + w, srcY + h, dstX, dstY, dstX + w, dstY + h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    CheckGLError("Texture copy");
    // The blit writes level 0 only, so without this step the smaller levels would still show the
    // old image.
    if (mipmaps && dst.UsesMipmaps()) dst.GenerateMipmaps();
}

} // namespace lw
