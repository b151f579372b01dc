/*
 * Draws a scene into an off-screen texture and moves pixels between that buffer, main memory and
 * other textures. Render and RenderPart share RenderWithScissor, and the two texture copies go
 * through TGLTextureBlit, which blits between a read and a draw framebuffer. A camera and a buffer
 * with a size must be set before rendering.
 */
#include "uGLMemoryViewer.h"

#include <epoxy/gl.h>

#include "uGLErrors.h"
#include "uGLScene.h"
#include "uGLState.h"

namespace lw {

// Detached first, because an attached texture keeps its storage alive. The format is saved and put
// back, so only the image is lost.
void TGLMemoryViewer::FreeMemory() {
    FFramebuffer.Detach();
    TGLTextureFormat f = FBuffer.Format();
    FBuffer = TGLTexture();
    FBuffer.SetFormat(f);
}

void TGLMemoryViewer::Render(TGLBaseSceneObject& root) {
    RenderWithScissor(root, nullptr);
}

void TGLMemoryViewer::RenderPart(TGLBaseSceneObject& root, int x, int y, int w, int h) {
    const int box[4] = {x, y, w, h};
    RenderWithScissor(root, box);
}

// A null box means the whole buffer. With a box of 10, 20, 100, 50 the clear is limited too: only
// x 10 to 109 and y 20 to 69 change, and the rest keeps its earlier image.
void TGLMemoryViewer::RenderWithScissor(TGLBaseSceneObject& root, const int* box) {
    if (!Camera) throw EGLError("Memory viewer has no camera");
    if (Width() <= 0 || Height() <= 0) throw EGLError("Memory viewer has no buffer");
    TGLFramebufferStateSaver save;
    FBuffer.SetMinFilter(miNearest);
    FFramebuffer.BindForDraw({&FBuffer}, false);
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
    // Turns the test off even when drawing throws, so the box does not cut later draws.
    struct TScissorOff {
        bool On;
        ~TScissorOff() {
            if (On) GLState().SetScissorTest(false);
        }
    } off{box != nullptr};
    glDisable(GL_DEPTH_TEST);
    if (ClearBuffer) {
        glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The full size is passed even for a part, so the part lands where a full render would put it.
    root.Render(Camera->MakeRenderInfo(Width(), Height()));
    CheckGLError("Memory viewer render");
}

void TGLMemoryViewer::ReadPixels(int x, int y, int w, int h, TTexelType type, void* dst) {
    if (w <= 0 || h <= 0) return;
    // The end may touch the edge: in a buffer 256 wide, x 200 with w 56 passes and w 57 throws.
    if (x < 0 || y < 0 || x + w > Width() || y + h > Height())
        throw EGLError("Memory viewer read outside its buffer");
    TGLFramebufferStateSaver save;
    FFramebuffer.BindForDraw({&FBuffer}, false);
    FFramebuffer.BindForRead();
    // Rows are packed without gaps, so dst must hold w x h x 4 components: 10 x 10 pixels take 400
    // bytes as bytes, 800 as half floats and 1600 as floats.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    GLenum t = type == ttFloat ? GL_FLOAT : type == ttHalfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glReadPixels(x, y, w, h, GL_RGBA, t, dst);
    CheckGLError("Memory viewer read-back");
}

void TGLMemoryViewer::CopyToTexture(TGLTexture& dst, int srcX, int srcY, int w, int h, int dstX, int dstY) {
    if (w <= 0 || h <= 0) return;
    if (srcX < 0 || srcY < 0 || srcX + w > Width() || srcY + h > Height())
        throw EGLError("Memory viewer copy outside its buffer");
    FBlit.Copy(dst, dstX, dstY, FBuffer, srcX, srcY, w, h, true);
}

void TGLMemoryViewer::CopyFromTexture(TGLTexture& src) {
    FBuffer.SetFormat(src.Format());
    // The buffer takes the source's size first, so the target check in Copy passes.
    FBuffer.SetBlankSize(src.Width(), src.Height());
    FBuffer.SetMinFilter(miNearest);
    FBlit.Copy(FBuffer, 0, 0, src, 0, 0, src.Width(), src.Height());
}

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
        TGLTextureBlit& B;
        ~TDetach() {
            B.FRead.Detach();
            B.FDraw.Detach();
        }
    } detach{*this};
    FRead.BindForDraw({&src}, false);
    FRead.BindForRead();
    FDraw.BindForDraw({&dst}, false);
    dst.CountWrite();
    // A blit obeys the scissor test, so a box left on would cut the copy.
    GLState().SetScissorTest(false);
    // The corners are exclusive at the far end, and both rectangles have the same size, so texels
    // are copied one to one without scaling.
    glBlitFramebuffer(srcX, srcY, srcX + w, srcY + h, dstX, dstY, dstX + w, dstY + h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    CheckGLError("Texture copy");
    if (mipmaps && dst.UsesMipmaps()) dst.GenerateMipmaps();
}

} // namespace lw
