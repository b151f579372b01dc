#pragma once
// Frame buffer objects over textures (GL layer internal, also usable by tests). Up to four colour
// targets and an optional depth-stencil render buffer. A frame buffer whose attachments cannot be
// rendered to raises EGLFramebufferIncomplete when bound for drawing.
#include <cstdint>
#include <vector>

#include "uGLState.h"
#include "uGLTexture.h"

namespace lw {

class TGLContext;

constexpr int kMaxRenderTargets = 4;

class TGLFramebuffer {
public:
    TGLFramebuffer() = default;
    ~TGLFramebuffer();
    TGLFramebuffer(const TGLFramebuffer&) = delete;
    TGLFramebuffer& operator=(const TGLFramebuffer&) = delete;

    // Attaches the targets (1 to 4, all allocated now) and a depth-stencil buffer of the first
    // target's size when `depth` is set, and binds the frame buffer for drawing. Raises
    // EGLFramebufferIncomplete (naming the reason) when it cannot be rendered to.
    void BindForDraw(const std::vector<TGLTexture*>& targets, bool depth);
    // Binds for reading the first target's pixels (after BindForDraw set it up).
    void BindForRead();
    // Lets go of the colour targets. A texture freed while still attached to a frame buffer keeps
    // its storage until the frame buffer lets go of it, so every user detaches after its pass.
    void Detach() noexcept;

private:
    void Release() noexcept;
    uint32_t FFbo = 0;
    uint32_t FDepth = 0;
    int FDepthW = 0;
    int FDepthH = 0;
    TGLContext* FContext = nullptr; // frame buffers are not shared between contexts
};

// Saves the bound draw/read frame buffers, viewport and scissor state, and restores them (from and
// through the current context's state cache, so neither end queries GL).
class TGLFramebufferStateSaver {
public:
    TGLFramebufferStateSaver();
    ~TGLFramebufferStateSaver();
    TGLFramebufferStateSaver(const TGLFramebufferStateSaver&) = delete;
    TGLFramebufferStateSaver& operator=(const TGLFramebufferStateSaver&) = delete;

private:
    TGLStateCache& FState;
    uint32_t FDraw = 0;
    uint32_t FRead = 0;
    TGLBox FViewport;
    TGLBox FScissor;
    bool FScissorOn = false;
};

// Whether textures of the format can be render targets here (tried once per format and cached).
bool IsTextureFormatRenderable(TGLTextureFormat f);

} // namespace lw
