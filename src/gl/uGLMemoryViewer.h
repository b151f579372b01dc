#pragma once
// An off-screen render target with read-back: renders a scene object with a camera into its own
// buffer (a texture of the viewer's size and format), from which pixels are read into memory or
// copied into other textures.
#include <glm/vec4.hpp>

#include "uGLFramebuffer.h"
#include "uGLTexture.h"

namespace lw {

class TGLBaseSceneObject;
class TGLCamera;
class TGLContext;

// Copies texels between textures by a frame-buffer blit: no program runs and nothing is cleared,
// so a copy between textures of one format costs what moving its bytes costs. Keeps its two frame
// buffers from copy to copy.
class TGLTextureBlit {
public:
    TGLTextureBlit() = default;
    TGLTextureBlit(const TGLTextureBlit&) = delete;
    TGLTextureBlit& operator=(const TGLTextureBlit&) = delete;

    // The rectangle (srcX, srcY, w, h) of src goes to (dstX, dstY) of dst; both rectangles must lie
    // inside their textures (EGLError otherwise). With mipmaps, a dst that uses them gets its chain
    // rebuilt.
    void Copy(TGLTexture& dst, int dstX, int dstY, TGLTexture& src, int srcX, int srcY, int w, int h,
              bool mipmaps = false);

private:
    TGLFramebuffer FRead;
    TGLFramebuffer FDraw;
};

class TGLMemoryViewer {
public:
    TGLMemoryViewer() = default;
    TGLMemoryViewer(const TGLMemoryViewer&) = delete;
    TGLMemoryViewer& operator=(const TGLMemoryViewer&) = delete;

    TGLCamera* Camera = nullptr;
    glm::vec4 BackgroundColor{0.0f};
    bool ClearBuffer = true;
    // Renders draw with a stencil buffer (shadow planes keep their shadows to one layer with it).
    bool StencilBuffer = false;

    int Width() const { return FBuffer.Width(); }
    int Height() const { return FBuffer.Height(); }
    TGLTextureFormat Format() const { return FBuffer.Format(); }
    // The buffer follows the format of what it carries, so float textures lose nothing on the way.
    void SetSize(int w, int h) { FBuffer.SetBlankSize(w, h); }
    void SetFormat(TGLTextureFormat f) { FBuffer.SetFormat(f); }
    // Releases the buffer's memory (the viewer becomes 0 x 0).
    void FreeMemory();

    // Renders root (and its children) into the buffer, using the camera.
    void Render(TGLBaseSceneObject& root);
    // As Render, but only inside the rectangle (x, y from the bottom-left corner, width, height; the
    // clear too): the rest of the buffer keeps its texels.
    void RenderPart(TGLBaseSceneObject& root, int x, int y, int w, int h);
    // Reads a rectangle of the buffer (row y first) as RGBA texels of `type`.
    void ReadPixels(int x, int y, int w, int h, TTexelType type, void* dst);
    // Copies the rectangle (srcX, srcY, w, h) of the buffer to (dstX, dstY) of dst.
    void CopyToTexture(TGLTexture& dst, int srcX, int srcY, int w, int h, int dstX, int dstY);
    // The buffer takes src's size and format and then src's texels (a blit: nothing is drawn or
    // cleared, and the buffer's storage stays while the size and format do).
    void CopyFromTexture(TGLTexture& src);

    TGLTexture& Buffer() { return FBuffer; }

    // Multisampling of whole renders: with more than one sample a render draws into a multisampled
    // buffer of the viewer's size and resolves it into the buffer (partial renders stay single
    // sampled). The count is capped to what the context allows; 0 or 1 is off.
    int Samples() const { return FSamples; }
    void SetSamples(int n);
    ~TGLMemoryViewer();

private:
    void RenderWithScissor(TGLBaseSceneObject& root, const int* box);
    void RenderMultisampled(TGLBaseSceneObject& root);
    void ReleaseMultisample() noexcept;

    TGLTexture FBuffer;
    TGLFramebuffer FFramebuffer;
    TGLTextureBlit FBlit;
    int FSamples = 0;
    uint32_t FMsFbo = 0, FMsColor = 0, FMsStencil = 0;
    int FMsW = 0, FMsH = 0, FMsSamples = 0;
    TGLTextureFormat FMsFormat = tfRGBA;
    TGLContext* FMsContext = nullptr;
};

} // namespace lw
