#pragma once
// Frame-buffer renderers: render a scene object with a camera into up to four target textures.
// One render runs, in order: before-render callback (pick shaders, set a scissor box), set-texture-
// targets callback (hand the targets; without one the material library's ColorTextureName is the
// target), clear, draw, mipmaps, after-render callback (e.g. flip ping and pong).
#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLFramebuffer.h"
#include "uTypes.h"

namespace lw {

class TGLBaseSceneObject;
class TGLCamera;
class TGLMaterialLibrary;
class TGLTexture;

using TGLTextureArray = std::vector<TGLTexture*>;

enum TGLClearOption : unsigned { coColor = 1, coDepth = 2, coStencil = 4 };

// A scissor box in target texels (x, y of the first column and row, width, height).
struct TGLScissorBox {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TGLScissorBox&, const TGLScissorBox&) = default;
};

class TGLFBORenderer {
public:
    using TRenderEvent = std::function<void(TGLFBORenderer&)>;
    using TSetTargetsEvent = std::function<void(TGLFBORenderer&, TGLTextureArray& targets)>;

    explicit TGLFBORenderer(std::string name = {}) : Name(std::move(name)) {}
    TGLFBORenderer(const TGLFBORenderer&) = delete;
    TGLFBORenderer& operator=(const TGLFBORenderer&) = delete;

    std::string Name;
    bool Active = true;
    int Width = 256;
    int Height = 256;
    TGLCamera* Camera = nullptr;
    TGLBaseSceneObject* RootObject = nullptr;
    TGLMaterialLibrary* MaterialLibrary = nullptr;
    std::string ColorTextureName;
    unsigned ClearOptions = 0;
    glm::vec4 BackgroundColor{0.0f};
    bool DepthBuffer = false;
    bool DepthTest = false;
    // Targets are resized to Width x Height before the render.
    bool ForceTextureDimensions = false;
    // Targets with a mipmap filter get their chain rebuilt after the render.
    bool GenerateMipmaps = false;

    TRenderEvent OnBeforeRender;
    TSetTargetsEvent OnSetTextureTargets;
    TRenderEvent OnAfterRender;

    void SetSize(int w, int h) {
        Width = w;
        Height = h;
    }
    void SetSize(TDim2D d) { SetSize(d.Width, d.Height); }

    // Scissor for the render under way (or the next one); cleared when a render ends.
    void SetScissorBox(const TGLScissorBox& box);
    // A scissor of several rectangles (x, y, right, top in target texels): every mesh of the render
    // is drawn (and the clear made) once in each. A texel in two is drawn twice, which only a pass
    // that neither blends nor reads its target may be given. ScissorBox() is the box around them.
    void SetScissorRects(const std::vector<TMyRect>& rects);
    // Sets the render's scissor again after a draw through another frame buffer changed it.
    void ReapplyScissor();
    void DisableScissor();
    bool ScissorEnabled() const { return FUseScissor; }
    const TGLScissorBox& ScissorBox() const { return FScissor; }
    // The rectangles of SetScissorRects; empty for a plain box.
    const std::vector<TMyRect>& ScissorRects() const { return FRects; }

    // Renders once. Does nothing when not Active or without a root object or camera. Raises
    // EGLFramebufferIncomplete for targets that cannot be rendered to; the GL state is restored.
    void Render();
    // The targets of the last render.
    const TGLTextureArray& LastTargets() const { return FLastTargets; }

private:
    void ApplyScissor(const TGLScissorBox& box);

    TGLFramebuffer FFramebuffer;
    TGLTextureArray FLastTargets;
    bool FUseScissor = false;
    bool FRendering = false;
    TGLScissorBox FScissor;
    std::vector<TMyRect> FRects;
};

} // namespace lw
