/*
 * Runs a render pass into textures and keeps its scissor in step with the GL state. The scissor
 * methods record what they are given and touch GL only while a render is under way, so a scissor
 * set earlier is applied when Render starts and one set in its callbacks before drawing takes
 * effect at once. Render also tells each target which texels the pass writes. Two scope objects
 * undo the bindings and the scissor on every way out, exceptions included.
 */
#include "uGLFBORenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "uGLErrors.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLState.h"
#include "uRectRegion.h"

namespace lw {

void TGLFBORenderer::SetScissorBox(const TGLScissorBox& box) {
    FRects.clear();
    ApplyScissor(box);
}

void TGLFBORenderer::SetScissorRects(const std::vector<TMyRect>& rects) {
    const TMyRect b = BoundsOf(rects);
    ApplyScissor({b.Left, b.Top, b.Width(), b.Height()});
    // One rectangle is a plain box.
    FRects.clear();
    if (rects.size() > 1) FRects = rects;
}

void TGLFBORenderer::ReapplyScissor() {
    if (FUseScissor) ApplyScissor(FScissor);
    else DisableScissor();
}

// Leaves FRects alone, so ReapplyScissor can set the box again without losing the rectangles; the
// public setters decide what becomes of them.
void TGLFBORenderer::ApplyScissor(const TGLScissorBox& box) {
    FScissor = box;
    FUseScissor = true;
    if (FRendering) {
        TGLStateCache& state = GLState();
        state.SetScissorTest(true);
        // glScissor rejects negative sizes, so they become 0 here. FScissor keeps the values as
        // given, which is why Render repeats the same max when it compares.
        state.SetScissorBox({box.X, box.Y, std::max(0, box.Width), std::max(0, box.Height)});
    }
}

void TGLFBORenderer::DisableScissor() {
    FUseScissor = false;
    FRects.clear();
    if (FRendering) GLState().SetScissorTest(false);
}

void TGLFBORenderer::Render() {
    if (!Active || !RootObject || !Camera) return;
    // Declared before `end`, so it is destroyed after it: the targets are detached first, then the
    // caller's frame buffer, viewport and scissor come back.
    TGLFramebufferStateSaver save;
    struct TEnd {
        TGLFBORenderer* R;
        ~TEnd() {
            R->FRendering = false;
            R->FUseScissor = false;
            R->FRects.clear();
            R->FFramebuffer.Detach();
        }
    } end{this};
    FRendering = true;
    if (FUseScissor) ApplyScissor(FScissor);
    else GLState().SetScissorTest(false);

    if (OnBeforeRender) OnBeforeRender(*this);

    TGLTextureArray targets;
    if (OnSetTextureTargets) {
        OnSetTextureTargets(*this, targets);
    } else if (MaterialLibrary) {
        if (TGLLibMaterial* m = MaterialLibrary->Find(ColorTextureName)) targets.push_back(&m->Texture);
    }
    if (targets.empty()) throw EGLFramebufferIncomplete("Renderer " + Name + " has no render target");
    // Sizes are set before BindForDraw allocates the textures. A null target is passed over here
    // and raises there.
    if (ForceTextureDimensions)
        for (TGLTexture* t : targets)
            if (t) t->SetBlankSize(Width, Height);
    FLastTargets = targets;

    FFramebuffer.BindForDraw(targets, DepthBuffer);
    // A Width or Height of 0 or less takes that side from the first target, which BindForDraw has
    // allocated by now.
    int w = Width > 0 ? Width : targets[0]->Width();
    int h = Height > 0 ? Height : targets[0]->Height();
    // A scissored pass writes its box only (clear included): the targets remember it.
    const bool boxed = FUseScissor;
    // Local copies, because code run by the draw may set another scissor: the counted writes, the
    // check after the draw and the pointer in `ri` all need the one the pass began with.
    const TGLScissorBox box = FScissor;
    const std::vector<TMyRect> rects = boxed ? FRects : std::vector<TMyRect>{};
    auto countWrite = [w, h](TGLTexture& t, int x, int y, int bw, int bh) {
        // Cuts the box to the target. With w = 256, x = -10 and bw = 50 give columns 0 to 40; x =
        // 300 gives x0 = x1 = 256, an empty width and never a negative one.
        const int x0 = std::clamp(x, 0, w), y0 = std::clamp(y, 0, h);
        const int x1 = std::clamp(x + std::max(bw, 0), x0, w);
        const int y1 = std::clamp(y + std::max(bh, 0), y0, h);
        t.CountWrite(x0, y0, x1 - x0, y1 - y0);
    };
    for (TGLTexture* t : targets) {
        if (!boxed) t->CountWrite();
        else if (rects.empty()) countWrite(*t, box.X, box.Y, box.Width, box.Height);
        else
            for (const TMyRect& r : rects)
                countWrite(*t, r.Left, r.Top, r.Width(), r.Height());
    }
    GLState().SetViewport({0, 0, w, h});
    GLbitfield clear = 0;
    if (ClearOptions & coColor) {
        glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // Without DepthBuffer nothing is attached to hold depth or stencil, so those options are
    // ignored.
    if ((ClearOptions & coDepth) && DepthBuffer) clear |= GL_DEPTH_BUFFER_BIT;
    if ((ClearOptions & coStencil) && DepthBuffer) clear |= GL_STENCIL_BUFFER_BIT;
    // Cleared where the pass draws, not over the box around its rectangles.
    if (clear && !rects.empty()) DrawInScissorRects(rects, [clear] { glClear(clear); });
    else if (clear) glClear(clear);
    if (DepthTest && DepthBuffer) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);

    TGLRenderInfo ri = Camera->MakeRenderInfo(w, h);
    if (!rects.empty()) ri.ScissorRects = &rects;
    RootObject->Render(ri);
    if (boxed) {
        // A draw that changed the scissor behind the pass wrote who knows where.
        GLint now[4] = {0, 0, 0, 0};
        // Asked of GL itself and not of the state cache, which would not show a change made around
        // it.
        glGetIntegerv(GL_SCISSOR_BOX, now);
        const bool same = glIsEnabled(GL_SCISSOR_TEST) && now[0] == box.X && now[1] == box.Y &&
                          now[2] == std::max(0, box.Width) && now[3] == std::max(0, box.Height);
        if (!same)
            for (TGLTexture* t : targets)
                t->ForgetLastWriteRect();
    }
    // The state saver does not cover the depth test, so it is switched off by hand.
    glDisable(GL_DEPTH_TEST);
    GLState().SetScissorTest(false);
    FRendering = false;
    // An error raised here skips both the mipmaps and the after-render callback.
    CheckGLError(("Render " + Name).c_str());

    if (GenerateMipmaps)
        for (TGLTexture* t : targets)
            if (t->UsesMipmaps()) t->GenerateMipmaps();

    if (OnAfterRender) OnAfterRender(*this);
}

} // namespace lw
