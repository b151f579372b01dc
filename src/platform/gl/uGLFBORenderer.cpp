/*
 * Renders a scene tree into textures through a framebuffer object. Render takes the targets from
 * OnSetTextureTargets or, without it, by name from the material library, then binds, clears, draws
 * and builds mipmaps in that order. A scissor box can be set before Render or from a callback
 * while it draws, and it lasts for one render.
 */
#include "uGLFBORenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "uGLErrors.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLState.h"

namespace lw {

void TGLFBORenderer::SetScissorBox(const TGLScissorBox& box) {
    FScissor = box;
    FUseScissor = true;
    if (FRendering) {
        TGLStateCache& state = GLState();
        state.SetScissorTest(true);
        // glScissor rejects negative sizes, so a width of -5 becomes 0 and nothing is drawn.
        state.SetScissorBox({box.X, box.Y, std::max(0, box.Width), std::max(0, box.Height)});
    }
}

void TGLFBORenderer::DisableScissor() {
    FUseScissor = false;
    if (FRendering) GLState().SetScissorTest(false);
}

void TGLFBORenderer::Render() {
    // This return leaves a pending scissor box in place for the next call, as TEnd does not exist
    // yet.
    if (!Active || !RootObject || !Camera) return;
    TGLFramebufferStateSaver save;
    // Declared after save, so on return or throw the textures are detached before save is
    // destroyed.
    struct TEnd {
        TGLFBORenderer* R;
        ~TEnd() {
            R->FRendering = false;
            R->FUseScissor = false;
            R->FFramebuffer.Detach();
        }
    } end{this};
    FRendering = true;
    if (FUseScissor) SetScissorBox(FScissor);
    else GLState().SetScissorTest(false);

    if (OnBeforeRender) OnBeforeRender(*this);

    TGLTextureArray targets;
    if (OnSetTextureTargets) {
        OnSetTextureTargets(*this, targets);
    } else if (MaterialLibrary) {
        if (TGLLibMaterial* m = MaterialLibrary->Find(ColorTextureName)) targets.push_back(&m->Texture);
    }
    if (targets.empty()) throw EGLFramebufferIncomplete("Renderer " + Name + " has no render target");
    if (ForceTextureDimensions)
        for (TGLTexture* t : targets)
            if (t) t->SetBlankSize(Width, Height);
    FLastTargets = targets;

    FFramebuffer.BindForDraw(targets, DepthBuffer);
    for (TGLTexture* t : targets)
        t->CountWrite();
    // A size of 0 falls back to the first target: Width 0 with a 512-wide texture gives a 512-wide
    // viewport.
    int w = Width > 0 ? Width : targets[0]->Width();
    int h = Height > 0 ? Height : targets[0]->Height();
    GLState().SetViewport({0, 0, w, h});
    GLbitfield clear = 0;
    if (ClearOptions & coColor) {
        glClearColor(BackgroundColor.r, BackgroundColor.g, BackgroundColor.b, BackgroundColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if ((ClearOptions & coDepth) && DepthBuffer) clear |= GL_DEPTH_BUFFER_BIT;
    if ((ClearOptions & coStencil) && DepthBuffer) clear |= GL_STENCIL_BUFFER_BIT;
    if (clear) glClear(clear);
    if (DepthTest && DepthBuffer) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);

    RootObject->Render(Camera->MakeRenderInfo(w, h));
    glDisable(GL_DEPTH_TEST);
    GLState().SetScissorTest(false);
    FRendering = false;
    CheckGLError(("Render " + Name).c_str());

    // Comes after the drawing, since the smaller levels are computed from the finished level 0.
    if (GenerateMipmaps)
        for (TGLTexture* t : targets)
            if (t->UsesMipmaps()) t->GenerateMipmaps();

    if (OnAfterRender) OnAfterRender(*this);
}

} // namespace lw
