// The brush over the paper and the canvas scene's render callbacks that serve it.
#include "uBrushVisuals.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "uBrushHandle.h"
#include "uBrushHead.h"
#include "uGLContext.h"
#include "uResources.h"
#include "uTuft.h"
#include "uTuftMesh.h"
#include "uTuftMeshVertex.h"

namespace lw {

namespace {

// An unset host callback is a normal case: the caller's default then stands in, so the visuals
// work with a host that fills in just some of them.
template <class R> R Ask(const std::function<R()>& f, R dflt) {
    return f ? f() : dflt;
}

bool AskBool(const std::function<bool()>& f, bool dflt) {
    return f ? f() : dflt;
}

// The resource names double as the shader's stage names. Both sources are set before the shader is
// enabled.
void SetupProgram(TGLSLShader& s, std::string_view vp, std::string_view fp) {
    s.SetVertexProgram(std::string(GetResource(vp)));
    s.SetFragmentProgram(std::string(GetResource(fp)));
    s.VertexName = std::string(vp);
    s.FragmentName = std::string(fp);
    s.Enabled = true;
}

// A flat disk of radius 1 in the x-z plane (facing +y), as triangles.
std::vector<TGLMeshVertex> DiskVertices(int slices) {
    std::vector<TGLMeshVertex> v;
    // Each slice is one separate triangle, and the last one ends at the full turn, which closes
    // the disk. The order centre, a1, a0 makes the winding agree with the +y normal.
    const float step = 2 * std::numbers::pi_v<float> / float(slices);
    for (int i = 0; i < slices; ++i) {
        const float a0 = step * float(i), a1 = step * float(i + 1);
        const glm::vec3 n(0.0f, 1.0f, 0.0f);
        v.push_back({{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f}, n, glm::vec4(1.0f)});
        v.push_back({{std::cos(a1), 0.0f, std::sin(a1)}, {0.5f, 0.5f}, n, glm::vec4(1.0f)});
        v.push_back({{std::cos(a0), 0.0f, std::sin(a0)}, {0.5f, 0.5f}, n, glm::vec4(1.0f)});
    }
    return v;
}

const glm::vec4 kSprayRingColour(204.0f / 255.0f, 55.0f / 255.0f, 55.0f / 255.0f, 1.0f);
const glm::vec4 kSprayCentreColour(1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 1.0f);
// The aim is two disks drawn one over the other. The smaller dark one covers the middle of the red
// one, so a red band from 0.32 to 0.4 of the aim's radius stays visible.
constexpr float kSprayRingScale = 0.4f, kSprayCentreScale = 0.32f;

} // namespace

// ---------------------------------------------------------------------------------------------
// the tuft meshes

TGLTuftVisual::~TGLTuftVisual() = default;

// Joins the visible mesh objects into one vertex buffer and remembers where each begins. Objects
// of 10 and 6 vertices give the ranges (0, 10) and (10, 6). Fewer than three vertices make no
// triangle and are skipped. False means there is nothing to draw, and the buffer is then left as
// it was.
bool TGLTuftVisual::UploadStrips() {
    FStrips.clear();
    FRanges.clear();
    if (!Mesh) return false;
    for (int i = 0; i < Mesh->ObjectCount(); ++i) {
        const TTuftMeshObject& o = Mesh->Object(i);
        if (!o.Visible || o.Data.size() < 3) continue;
        FRanges.emplace_back(static_cast<int>(FStrips.size()), static_cast<int>(o.Data.size()));
        FStrips.insert(FStrips.end(), o.Data.begin(), o.Data.end());
    }
    if (FRanges.empty()) return false;
    FVbo.Upload(FStrips, TGLBufferUsage::buStream);
    return true;
}

// Draws what the last successful UploadStrips put in the buffer, with whatever shader is applied
// at the time. RenderSelf calls it twice for an outlined tuft, once for the shell and once for the
// mesh, from a single upload.
void TGLTuftVisual::DrawStrips() {
    TGLContext* ctx = TGLContext::Current();
    if (!ctx || FRanges.empty()) return;
    ctx->VertexArray().Bind();
    FVbo.Bind();
    const GLsizei stride = sizeof(TTuftMeshVertexData);
    auto attrib = [&](GLuint loc, GLint n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, kTuftVertexOffset);
    attrib(1, 3, kTuftTexCoordOffset);
    attrib(2, 3, kTuftNormalOffset);
    attrib(3, 4, kTuftColorOffset);
    attrib(4, 4, kTuftAttribOffset);
    // One call per range keeps the strips apart; a single call over the whole buffer would stretch
    // triangles from the end of one object to the start of the next.
    for (const auto& [first, count] : FRanges)
        glDrawArrays(GL_TRIANGLE_STRIP, first, count);
    // The vertex array belongs to the context and is used again after this draw, so the fifth
    // attribute is turned off before the array is released.
    glDisableVertexAttribArray(4);
    TGLVertexArray::Unbind();
}

// Runs for the normal draw and again when the shadow plane draws its casters. The strips are
// uploaded anew each time, so a change to the mesh shows at the next draw without any notice to
// this object.
void TGLTuftVisual::RenderSelf(const TGLRenderInfo& ri) {
    if (!TGLContext::Current() || !UploadStrips()) return;
    TGLLibMaterial* mat = Material.Resolve();
    TGLSLShader* fill = mat ? mat->Shader : nullptr;
    const glm::mat4 model = AbsoluteMatrix();
    const glm::mat4 mvp = ri.Projection * ri.View * model;
    // A shadow shader in the render info marks the shadow pass. This branch returns before the
    // blend settings below, so the ones made by the shadow plane stay in force. The tuft's own
    // shadow shader has priority over the plane's.
    if (ri.ShadowShader) {
        // The shadow: the shape alone, no shell; the shadow plane has set blending and stencil.
        TGLSLShader* sh = ShadowShader ? ShadowShader : ri.ShadowShader;
        if (!sh->Apply()) return;
        if (sh->HasUniform("lwModelMatrix")) sh->SetUniform("lwModelMatrix", model);
        if (sh->HasUniform("lwModelViewProj")) sh->SetUniform("lwModelViewProj", mvp);
        if (sh->HasUniform("lwFrontDiffuse")) sh->SetUniform("lwFrontDiffuse", ri.ShadowColor);
        DrawStrips();
        sh->UnApply();
        return;
    }
    TGLStateGuard guard;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The shell first: only its band beyond the silhouette stays visible once the mesh is drawn.
    if (Outlined && OutlineShader && OutlineWidth > 0.0f && OutlineShader->Apply()) {
        OutlineShader->SetUniform("lwModelViewProj", mvp);
        OutlineShader->SetUniform("uViewport", glm::vec2(static_cast<float>(ri.ViewportWidth),
                                                         static_cast<float>(ri.ViewportHeight)));
        OutlineShader->SetUniform("uOutlineWidth", OutlineWidth);
        OutlineShader->SetUniform("uOpacity", OutlineOpacity);
        OutlineShader->SetUniform("uDarkness", OutlineDarkness);
        DrawStrips();
        OutlineShader->UnApply();
    }
    // The shader was taken from the material, so a non-null fill also means that mat is non-null
    // where its colour is read.
    if (fill && fill->Apply()) {
        // The conventional uniforms, as the scene offers them: each program takes those it declares.
        if (fill->HasUniform("lwModelMatrix")) fill->SetUniform("lwModelMatrix", model);
        if (fill->HasUniform("lwModelViewProj")) fill->SetUniform("lwModelViewProj", mvp);
        if (fill->HasUniform("lwFrontDiffuse")) fill->SetUniform("lwFrontDiffuse", mat->FrontDiffuse);
        DrawStrips();
        fill->UnApply();
    }
}

// ---------------------------------------------------------------------------------------------
// scissor boxes

glm::vec2 ProjectToViewport(const TGLRenderInfo& ri, const glm::vec3& p) {
    // Maps a scene point to viewport pixels counted from the bottom left. In a viewport 800 wide,
    // a normalised x of 0.5 becomes (0.25 + 0.5) * 800 = 600. A w of zero is replaced by 1 to
    // avoid dividing by it.
    const glm::vec4 c = ri.Projection * ri.View * glm::vec4(p, 1.0f);
    const float w = c.w != 0.0f ? c.w : 1.0f;
    return {(c.x / w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportWidth),
            (c.y / w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportHeight)};
}

// The smallest box holding a square of half-width pad around each centre. Centres (100, 50) and
// (140, 80) with pad 10 span 90 to 150 and 40 to 90, giving the box {90, 40, 60, 50}. No centres
// give a default box.
TScissorBox UnionOfSquares(const std::vector<glm::vec2>& centres, int pad) {
    if (centres.empty()) return {};
    // In 64 bits and held to a range far beyond any viewport: a brush of absurd size (a damaged
    // recording) gives pads near the integer limit, and an overflowed box has a negative size, which
    // the scissor refuses.
    auto held = [](int64_t v) { return std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24); };
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < centres.size(); ++i) {
        const int64_t cx = RoundHalfEven(centres[i].x), cy = RoundHalfEven(centres[i].y);
        // The first centre sets all four edges, so the zeros they start from never pull the box
        // towards the origin.
        if (i == 0 || cx - pad < x0) x0 = cx - pad;
        if (i == 0 || cy - pad < y0) y0 = cy - pad;
        if (i == 0 || cx + pad > x1) x1 = cx + pad;
        if (i == 0 || cy + pad > y1) y1 = cy + pad;
    }
    // The edges are held before the sizes are taken, so a width or height is at most 2^25 and fits
    // an int, and it cannot be negative while pad is not negative.
    x0 = held(x0), y0 = held(y0), x1 = held(x1), y1 = held(y1);
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

TScissorBox BrushScissorBox(const TGLRenderInfo& ri, float mainTuftRadius, const glm::vec3& tip,
                            const glm::vec3& top, glm::vec2 mouse, const std::vector<glm::vec3>& spread) {
    // The radius in pixels, measured at the scene's origin rather than at the brush, so
    // perspective makes it an estimate; the padding below leaves room for that.
    const float d = glm::length(ProjectToViewport(ri, {mainTuftRadius, 0.0f, 0.0f}) -
                                ProjectToViewport(ri, {0.0f, 0.0f, 0.0f}));
    // Rounds twice on purpose of the formula: a radius of 10 pixels gives 15, then 22.5, which
    // rounds half to even to 22.
    const int pad = RoundHalfEven(1.5 * RoundHalfEven(1.5 * d));
    // The mouse position counts y from the top while the projected points count from the bottom,
    // so it is flipped by the viewport height before joining them.
    std::vector<glm::vec2> centres{ProjectToViewport(ri, tip), ProjectToViewport(ri, top),
                                   glm::vec2(mouse.x, static_cast<float>(ri.ViewportHeight) - mouse.y)};
    for (const glm::vec3& p : spread)
        centres.push_back(ProjectToViewport(ri, p));
    return UnionOfSquares(centres, pad);
}

// ---------------------------------------------------------------------------------------------
// small rules

THandleModel HandleModelForRadius(float r) {
    // The limits themselves belong to the medium model: exactly 0.075 or 0.25 is neither below nor
    // above.
    if (r < 0.075f) return hmSmall;
    if (r > 0.25f) return hmLarge;
    return hmMedium;
}

// The radius at which each model was built, by which ScaleBrushHandle divides. It must agree with
// the R0 values in BuildHandleModels, or the handle no longer matches the brush's width.
float HandleModelBaseRadius(THandleModel m) {
    switch (m) {
    case hmSmall:
        return 0.06f;
    case hmLarge:
        return 0.375f;
    case hmMedium:
        break;
    }
    return 0.125f;
}

float BrushMaterialAlpha(float opacity, bool useBrushLayer) {
    return useBrushLayer ? opacity : opacity * 0.5f;
}

// Detail level 2 ignores the layer setting. An opacity of 0.8 gives 0.6 there; at other levels it
// gives 0.8 with the brush layer and 0.4 without.
float GLBrushOpacity(float opacity, bool useBrushLayer, int brushDetailLevel) {
    if (brushDetailLevel == 2) return opacity * 0.75f;
    return useBrushLayer ? opacity : opacity * 0.5f;
}

// A linear scale in which size 1 is 9 pixels and size 5 is 30 at 96 pixels per inch; at 192 per
// inch size 5 becomes 60.
float DotCursorPixels(float size, int pixelsPerInch) {
    return ((size - 1.0f) / 4.0f * 21.0f + 9.0f) * static_cast<float>(pixelsPerInch) / 96.0f;
}

// ---------------------------------------------------------------------------------------------
// the objects

TBrushVisuals::TBrushVisuals(TGLDummyCube& root, TGLBaseSceneObject* paper, TGLDummyCube* hud) {
    // Builds the whole object tree, and the order of the AddChild calls matters, since the brush's
    // state changes and draws are sibling nodes that depend on it. Materials are tied to objects
    // by name, so names used here must match those in the material libraries.
    SetupProgram(FOutlineShader, "TuftOutline.vp", "TuftOutline.fp");
    SetupProgram(FHandleShader, "Standard.vp", "HandleModel.fp");
    SetupProgram(FFlatShader, "Standard.vp", "FlatColor.fp");

    // Everything after the paper keeps its place after the new objects: take it out, add, put back.
    std::vector<std::unique_ptr<TGLBaseSceneObject>> after;
    // With no paper given, every existing child counts as coming after it and ends up behind the
    // new objects.
    bool seen = paper == nullptr;
    std::vector<TGLBaseSceneObject*> tail;
    for (int i = 0; i < root.ChildCount(); ++i) {
        TGLBaseSceneObject* c = &root.Child(i);
        // Collecting before the comparison keeps the paper itself out of the tail. The removal
        // waits for a second loop because taking a child out here would shift the indices being
        // walked.
        if (seen) tail.push_back(c);
        if (c == paper) seen = true;
    }
    for (TGLBaseSceneObject* c : tail)
        after.push_back(root.RemoveChild(c));

    // The reference image and the overlay on the paper, and their proxies.
    DCBigRef = &root.AddChild<TGLDummyCube>("DCBigRef");
    GLPlane_BigRef = &DCBigRef->AddChild<TGLPlane>("GLPlane_BigRef", 10.0f, 10.0f);
    LayPlaneOnPaper(*GLPlane_BigRef, 0.002f);
    GLPlane_BigRef->Visible = false;
    DCBigRef->Visible = false;
    GLPaperOverlay1 = &root.AddChild<TGLPlane>("GLPaperOverlay1", 10.0f, 10.0f);
    LayPlaneOnPaper(*GLPaperOverlay1, 0.003f);
    GLPaperOverlay1->Visible = false;
    GLProxyBigRef = &root.AddChild<TGLProxyObject>("GLProxyBigRef", GLPlane_BigRef);
    GLProxyBigRefQSM = &root.AddChild<TGLProxyObject>("GLProxyBigRefQSM", GLPlane_BigRef);
    GLProxyOverlay = &root.AddChild<TGLProxyObject>("GLProxyOverlay", GLPaperOverlay1);
    GLProxyOverlayQSM = &root.AddChild<TGLProxyObject>("GLProxyOverlayQSM", GLPaperOverlay1);
    for (TGLProxyObject* p : {GLProxyBigRef, GLProxyBigRefQSM, GLProxyOverlay, GLProxyOverlayQSM})
        p->Visible = false;
    DGLVisibilitySetter = &root.AddChild<TGLDirectOpenGL>("DGLVisibilitySetter");
    // Copies the two planes' visibility to their QSM proxies whenever this node is drawn, so code
    // that switches a plane directly need not know about its proxy.
    DGLVisibilitySetter->OnRender = [this](const TGLRenderInfo&) {
        GLProxyBigRefQSM->Visible = GLPlane_BigRef->Visible;
        GLProxyOverlayQSM->Visible = GLPaperOverlay1->Visible;
    };

    // The brush's shadow, under everything of the brush: the tufts, the handle and whatever the
    // owner adds (the flying drops).
    GLShadowPlane = &root.AddChild<TGLShadowPlane>("GLShadowPlane", 20.0f, 20.0f);
    LayPlaneOnPaper(*GLShadowPlane, 0.0f);
    GLShadowPlane->Visible = false;
    GLShadowPlane->ShadowShader = &FFlatShader;
    GLShadowPlane->OnBeginRenderingShadows = [this] { ShadowRendering = true; };
    GLShadowPlane->OnEndRenderingShadows = [this] { ShadowRendering = false; };

    // The sprayer's aim ring on the paper.
    DCSprayerAim = &root.AddChild<TGLDummyCube>("DCSprayerAim");
    DCSprayerAim->Position.y = 0.004f;
    DCSprayerAim->Visible = false;
    GLSprayerAim = &DCSprayerAim->AddChild<TGLMesh>("GLSprayerAim");
    GLSprayerAim->SetVertices(DiskVertices(48));
    GLSprayerAim->Scale = glm::vec3(kSprayRingScale);
    GLSprayerAim->Material = {&MLMisc, "SprayerAim"};
    TGLLibMaterial& aim = MiscMaterial("SprayerAim", glm::vec4(glm::vec3(kSprayRingColour), FSprayAimAlpha));
    aim.Shader = &FFlatShader;
    DGLSprayerAim = &DCSprayerAim->AddChild<TGLDirectOpenGL>("DGLSprayerAim");
    // The mesh has already drawn itself as the larger red disk, being the earlier sibling. This
    // draws the same mesh again, smaller and dark, then puts the ring's scale and colour back for
    // the next frame.
    DGLSprayerAim->OnRender = [this](const TGLRenderInfo& ri) {
        TGLLibMaterial* m = MLMisc.Find("SprayerAim");
        GLSprayerAim->Scale = glm::vec3(kSprayCentreScale);
        m->FrontDiffuse = glm::vec4(glm::vec3(kSprayCentreColour), FSprayAimAlpha);
        GLSprayerAim->Render(ri);
        GLSprayerAim->Scale = glm::vec3(kSprayRingScale);
        m->FrontDiffuse = glm::vec4(glm::vec3(kSprayRingColour), FSprayAimAlpha);
    };

    // The brush: tuft meshes, then the handle, inside the brush scissor box.
    DCBrushVisible = &root.AddChild<TGLDummyCube>("DCBrushVisible");
    // The brush draws without the depth test and the alpha writes; the pair puts back what it changed.
    DGLDisableDepthTest = &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGLDisableDepthTest");
    // Pushes the state that DGLEnableDepthTest pops. They are the first and last children of
    // DCBrushVisible, so hiding the group skips both and the stack stays balanced; a node that
    // must draw under this state belongs between them.
    DGLDisableDepthTest->OnRender = [this](const TGLRenderInfo&) {
        FStateStack.Push();
        glDisable(GL_DEPTH_TEST);
        // The brush blends over the picture but leaves its alpha (the canvas picture stays opaque).
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    };
    DGL_BrushLayer_Scissor_Enabled =
        &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGL_BrushLayer_Scissor_Enabled");
    DGL_BrushLayer_Scissor_Enabled->OnRender = [this](const TGLRenderInfo& ri) {
        BrushLayerScissorEnabledRender(ri);
    };
    DGLBeforeTuftMeshes = &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGLBeforeTuftMeshes");
    DGLBeforeTuftMeshes->OnRender = [this](const TGLRenderInfo&) {
        // Asked for just ahead of the two tuft meshes, so a new width applies in the same frame.
        // Negative widths become 0, which RenderSelf treats as no outline.
        if (Host.OutlineWidth) OutlineWidth = std::max(Host.OutlineWidth(), 0);
        for (TGLTuftVisual* t : {GLTuftMesh, GLTuftLinkMesh})
            t->OutlineWidth = static_cast<float>(OutlineWidth);
    };
    GLTuftLinkMesh = &DCBrushVisible->AddChild<TGLTuftVisual>("GLTuftLinkMesh");
    GLTuftLinkMesh->Visible = false;
    GLTuftMesh = &DCBrushVisible->AddChild<TGLTuftVisual>("GLTuftMesh");
    DGLAfterTuftMeshes = &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGLAfterTuftMeshes");
    MLTuft.Add("TuftVisRGBA").Blending = bmTransparency;
    for (TGLTuftVisual* t : {GLTuftMesh, GLTuftLinkMesh}) {
        t->Material = {&MLTuft, "TuftVisRGBA"};
        t->OutlineShader = &FOutlineShader;
    }
    DCBrushHandleBase = &DCBrushVisible->AddChild<TGLDummyCube>("DCBrushHandleBase");
    DCBrushRoot = &DCBrushHandleBase->AddChild<TGLDummyCube>("DCBrushRoot");
    DCHandleModels = &DCBrushHandleBase->AddChild<TGLDummyCube>("DCHandleModels");
    // The group of models stays hidden, so the scene does not draw all three. DGLBrushHandle
    // renders the chosen one itself.
    DCHandleModels->Visible = false;
    DGLBrushHandle = &DCBrushHandleBase->AddChild<TGLDirectOpenGL>("DGLBrushHandle");
    DGLBrushHandle->OnRender = [this](const TGLRenderInfo& ri) { BrushHandleRender(ri); };
    DGL_BrushLayer_Scissor_Disabled =
        &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGL_BrushLayer_Scissor_Disabled");
    DGL_BrushLayer_Scissor_Disabled->OnRender = [this](const TGLRenderInfo& ri) {
        BrushLayerScissorDisabledRender(ri);
    };
    DGLEnableDepthTest = &DCBrushVisible->AddChild<TGLDirectOpenGL>("DGLEnableDepthTest");
    DGLEnableDepthTest->OnRender = [this](const TGLRenderInfo&) { FStateStack.Pop(); };
    BuildHandleModels();
    GLShadowPlane->Casters = {GLTuftLinkMesh, GLTuftMesh, DGLBrushHandle};

    // Put back in the order in which they were collected, so the old children keep their order
    // among themselves.
    for (auto& c : after)
        root.AdoptChild(std::move(c));

    // The dot cursor in the HUD.
    TGLLibMaterial& dot = MiscMaterial("DotCursor", glm::vec4(0.1f, 0.1f, 0.1f, 0.8f));
    dot.Shader = &FFlatShader;
    TGLDummyCube* hudParent = hud ? hud : &root;
    HUDDotCursor = &hudParent->AddChild<TGLHUDSprite>("HUDDotCursor", 9.0f, 9.0f);
    HUDDotCursor->Material = {&MLMisc, "DotCursor"};
    HUDDotCursor->Visible = false;

    // Last of every frame: the GPU memory figure and the automatic undo level.
    DGLUpdateGPUMemoryUsage = &root.AddChild<TGLDirectOpenGL>("DGLUpdateGPUMemoryUsage");
    DGLUpdateGPUMemoryUsage->OnRender = [this](const TGLRenderInfo&) {
        if (Host.UpdateGPUMemoryUsage) Host.UpdateGPUMemoryUsage();
    };

    // Both calls change materials by name, so they come after the materials have been made.
    SetBrushOpacity(FBrushOpacity);
    SetBrushVisualShader(bsOutlined);
}

TBrushVisuals::~TBrushVisuals() = default;

// Finds or creates a material. The colour is overwritten on each call, but a shader already set is
// kept; a new material gets the handle shader, which the flat-coloured users then replace.
TGLLibMaterial& TBrushVisuals::MiscMaterial(const std::string& name, glm::vec4 colour) {
    TGLLibMaterial* m = MLMisc.Find(name);
    if (!m) m = &MLMisc.Add(name);
    m->FrontDiffuse = colour;
    m->Blending = bmTransparency;
    m->TextureEnabled = false;
    if (!m->Shader) m->Shader = &FHandleShader;
    return *m;
}

TGLMesh& TBrushVisuals::AddLathe(TGLBaseSceneObject& parent, const std::string& name, const TLatheProfile& p,
                                 const std::string& material) {
    std::vector<TGLMeshVertex> v;
    for (const TLatheVertex& l : BuildLatheMesh(p))
        v.push_back({l.Position, l.TexCoord, l.Normal, glm::vec4(1.0f)});
    TGLMesh& m = parent.AddChild<TGLMesh>(name);
    m.SetVertices(std::move(v));
    m.Material = {&MLMisc, material};
    return m;
}

// Builds one handle from lathe profiles whose nodes are a radius and a height. For the medium
// model, with a ferrule of 0.5 and a body of 2.6, the top is at 3.1 and the ring runs from 2.45 to
// 2.58.
TGLDummyCube& TBrushVisuals::BuildHandleModel(const std::string& name, float r0, float ferruleLength,
                                              float bodyLength, const std::string& bodyMaterial) {
    // Model space: the brush's base at the origin, the handle along +y away from the tip.
    TGLDummyCube& model = DCHandleModels->AddChild<TGLDummyCube>(name);
    TLatheProfile ferrule;
    ferrule.Nodes = {{r0 * 0.95f, 0.0f},
                     {r0 * 1.1f, ferruleLength * 0.3f},
                     {r0 * 1.15f, ferruleLength * 0.85f},
                     {r0 * 1.05f, ferruleLength}};
    AddLathe(model, name + "Ferrule", ferrule, "HandleThread");
    const float top = ferruleLength + bodyLength;
    TLatheProfile body;
    // The body starts at the radius and height where the ferrule ends, so there is no gap, and its
    // last node has radius 0, which closes the top.
    body.Nodes = {{r0 * 1.05f, ferruleLength},
                  {r0 * 1.2f, ferruleLength + bodyLength * 0.08f},
                  {r0 * 0.95f, ferruleLength + bodyLength * 0.9f},
                  {r0 * 1.05f, top},
                  {0.0f, top}};
    AddLathe(model, name + "Body", body, bodyMaterial);
    // BuildHandleModels looks this group up by the model's name plus this suffix; a change here
    // must be made there too.
    TGLDummyCube& decorative = model.AddChild<TGLDummyCube>(name + "Decorative");
    TLatheProfile ring;
    const float ringAt = ferruleLength + bodyLength * 0.75f;
    ring.Nodes = {{r0 * 1.12f, ringAt}, {r0 * 1.12f, ringAt + bodyLength * 0.05f}};
    AddLathe(decorative, name + "Ring", ring, "HandleColorTag");
    return model;
}

void TBrushVisuals::BuildHandleModels() {
    MiscMaterial("HandleBamboo", {0.82f, 0.71f, 0.45f, 1.0f});
    MiscMaterial("HandleBlackWood", {0.16f, 0.12f, 0.1f, 1.0f});
    MiscMaterial("HandleThread", {0.55f, 0.14f, 0.1f, 1.0f});
    // SetBrushOpacity adjusts the alpha of the three materials above but not of this one, so the
    // coloured ring does not fade with the handle.
    MiscMaterial("HandleColorTag", {0.2f, 0.45f, 0.85f, 1.0f});

    struct TSpec {
        const char* Name;
        float R0, Ferrule, Body;
        const char* Material;
    };
    const TSpec specs[3] = {{"DCHandleSmall", 0.06f, 0.3f, 1.6f, "HandleBamboo"},
                            {"DCHandleMedium", 0.125f, 0.5f, 2.6f, "HandleBamboo"},
                            {"DCHandleLarge", 0.375f, 1.1f, 4.0f, "HandleBlackWood"}};
    TGLDummyCube* models[3] = {};
    for (int i = 0; i < 3; ++i)
        models[i] =
            &BuildHandleModel(specs[i].Name, specs[i].R0, specs[i].Ferrule, specs[i].Body, specs[i].Material);
    DCHandleSmall = models[0];
    DCHandleMedium = models[1];
    DCHandleLarge = models[2];
    DCHandleSmallDecorative = static_cast<TGLDummyCube*>(DCHandleSmall->FindChild("DCHandleSmallDecorative"));
    DCHandleMediumDecorative =
        static_cast<TGLDummyCube*>(DCHandleMedium->FindChild("DCHandleMediumDecorative"));
    DCHandleLargeDecorative = static_cast<TGLDummyCube*>(DCHandleLarge->FindChild("DCHandleLargeDecorative"));

    // The top markers: the handle's far end (level 5) and the ferrule's top (level 4).
    auto token = [](TGLDummyCube& model, const char* name, float y) -> TGLBaseSceneObject* {
        TGLDummyCube& t = model.AddChild<TGLDummyCube>(name);
        t.Position = {0.0f, y, 0.0f};
        return &t;
    };
    DCHandleTopSmall = token(*DCHandleSmall, "DCHandleTopSmall", specs[0].Ferrule + specs[0].Body);
    HandleTopBall = token(*DCHandleMedium, "HandleTopBall", specs[1].Ferrule + specs[1].Body);
    GLSphereLarge = token(*DCHandleLarge, "GLSphereLarge", specs[2].Ferrule + specs[2].Body);
    HandleSmallWetnessIndicatorTop =
        token(*DCHandleSmall, "HandleSmallWetnessIndicatorTop", specs[0].Ferrule);
    GLDiskHandle_L_Top = token(*DCHandleLarge, "GLDiskHandle_L_Top", specs[2].Ferrule);
    FerruleTop = token(*DCHandleMedium, "FerruleTop", specs[1].Ferrule);
    // The ferrule top's flag brackets the medium model's ferrule.
    DGLBeforeFerruleTop = &DCHandleMedium->AddChild<TGLDirectOpenGL>("DGLBeforeFerruleTop");
    DGLBeforeFerruleTop->OnRender = [this](const TGLRenderInfo&) { FFerruleTop = true; };
    DGLAfterFerruleTop = &DCHandleMedium->AddChild<TGLDirectOpenGL>("DGLAfterFerruleTop");
    DGLAfterFerruleTop->OnRender = [this](const TGLRenderInfo&) { FFerruleTop = false; };
    // Needs the decorative groups and markers found or made above; it would leave out those whose
    // pointers are still null.
    SetBrushHandleIndicativeOnly(false);
    FBrushTopTokenObject = DCBrushRoot;
}

// Keeps plain pointers without taking ownership, so the head and meshes must outlive their use
// here. A null mesh draws nothing, and methods that need the head return early without one.
void TBrushVisuals::SetBrush(TBrushHead* head, TTuftMesh* mainMesh, TTuftMesh* linkMesh) {
    FHead = head;
    GLTuftMesh->Mesh = mainMesh;
    GLTuftLinkMesh->Mesh = linkMesh;
}

void TBrushVisuals::SetTuftShaders(TGLSLShader* tuftVis, TGLSLShader* tuftSimple, TGLSLShader* tuftShadow) {
    for (TGLTuftVisual* t : {GLTuftMesh, GLTuftLinkMesh})
        t->ShadowShader = tuftShadow;
    FTuftVis = tuftVis;
    FTuftSimple = tuftSimple;
    // Clearing the flag gets past the early return in SetBrushVisualShader, so the current form
    // picks up the new programs. The change counter is put back afterwards, because the form
    // itself has not changed.
    FShaderSet = false;
    const TBrushShader s = FBrushShader;
    const int changes = FShaderChanges;
    SetBrushVisualShader(s);
    FShaderChanges = changes;
}

// ---------------------------------------------------------------------------------------------
// appearance

void TBrushVisuals::SetBrushVisible(bool v) {
    if (v == FBrushVisible) return;
    FBrushVisible = v;
    DCBrushVisible->Visible = v;
}

// Stores the plain opacity and writes the derived alpha to the handle and tuft materials. Without
// the brush layer that alpha is half, so 0.8 becomes 0.4.
void TBrushVisuals::SetBrushOpacity(float v) {
    FBrushOpacity = v;
    const float a = BrushMaterialAlpha(v, FUseBrushLayer);
    for (const char* name : {"HandleBamboo", "HandleBlackWood", "HandleThread"})
        if (TGLLibMaterial* m = MLMisc.Find(name)) m->FrontDiffuse.a = a;
    if (TGLLibMaterial* m = MLTuft.Find("TuftVisRGBA")) m->FrontDiffuse.a = a;
}

void TBrushVisuals::SetUseBrushLayer(bool v) {
    // The brush renders straight into the scene; a separate brush layer only changes its opacity.
    FUseBrushLayer = v;
    // The alpha depends on the flag, so the stored opacity has to be applied again.
    SetBrushOpacity(FBrushOpacity);
}

void TBrushVisuals::UpdateUseBrushLayer(bool usingSeparateLayer, int brushUILevel) {
    SetUseBrushLayer(usingSeparateLayer && brushUILevel > 2);
}

float TBrushVisuals::GetGLBrushOpacity() const {
    return GLBrushOpacity(FBrushOpacity, FUseBrushLayer, Ask<int>(Host.BrushDetailLevel, 1));
}

void TBrushVisuals::SetBrushUITransparency(bool usingSeparateLayer) {
    // Without the layer sprite its alpha is 1.
    FSprayAimAlpha = usingSeparateLayer ? 0.44f / 1.0f : 0.2f;
    if (TGLLibMaterial* m = MLMisc.Find("SprayerAim")) m->FrontDiffuse.a = FSprayAimAlpha;
}

// Turns the fader's value into everything that fades with the brush. At 0 the brush is hidden and
// the system cursor shown. With the brush layer the opacity is a fixed 0.65; without it, a value
// of 0.5 gives an opacity of 0.425 and so a material alpha of 0.2125. The shadow follows the fader
// in both cases.
void TBrushVisuals::OnFaderAlphaChange(float a) {
    if (AskBool(Host.AppExiting, false)) return;
    a = std::clamp(a, 0.0f, 1.0f);
    if (AskBool(Host.ViewerVisible, true) && Host.ShowSystemCursor) Host.ShowSystemCursor(a == 0.0f);
    SetBrushVisible(a > 0.0f);
    if (FUseBrushLayer) {
        SetBrushOpacity(0.65f);
        WetnessIndicatorAlpha = 0.8f;
    } else {
        SetBrushOpacity(a * 0.85f);
        WetnessIndicatorAlpha = a * 0.5f;
    }
    GLShadowPlane->ShadowColor.a = a * 0.03f;
}

// Repeating the current form does nothing and is not counted as a change. The first call gets
// through even when the form equals the stored one, because FShaderSet is still false.
void TBrushVisuals::SetBrushVisualShader(TBrushShader s) {
    if (FShaderSet && s == FBrushShader) return;
    FShaderSet = true;
    FBrushShader = s;
    ++FShaderChanges;
    TGLLibMaterial* m = MLTuft.Find("TuftVisRGBA");
    // Outlined and simple show the tuft-visual program (outlined with the shell first); the mesh
    // form shows the simple program.
    m->Shader = s == bsMesh ? FTuftSimple : FTuftVis;
    for (TGLTuftVisual* t : {GLTuftMesh, GLTuftLinkMesh}) {
        t->Outlined = s == bsOutlined;
        t->OutlineWidth = static_cast<float>(OutlineWidth);
    }
}

void TBrushVisuals::SetDotCursorSize(float s) {
    FDotCursorSize = s;
    // Size 0 means no dot cursor, and the sprite keeps its former dimensions.
    if (s == 0.0f) {
        SetDotCursorVisible(false);
        return;
    }
    const float px = DotCursorPixels(s, Ask<int>(Host.PixelsPerInch, 96));
    HUDDotCursor->Width = px;
    HUDDotCursor->Height = px;
    SetDotCursorVisible(true);
}

void TBrushVisuals::PlaceDotCursor(float x, float y) {
    HUDDotCursor->Position.x = x;
    HUDDotCursor->Position.y = y;
    // The first placement copies the wanted visibility to the sprite, so that it appears at a real
    // position; later calls just move it.
    if (!FDotCursorPlaced) {
        FDotCursorPlaced = true;
        HUDDotCursor->Visible = FDotCursorWanted;
    }
}

// ---------------------------------------------------------------------------------------------
// handle models

TGLDummyCube* TBrushVisuals::GetGLBrushHandle(float r) const {
    switch (HandleModelForRadius(r)) {
    case hmSmall:
        return DCHandleSmall;
    case hmLarge:
        return DCHandleLarge;
    case hmMedium:
        break;
    }
    return DCHandleMedium;
}

void TBrushVisuals::UpdateBrushHandleModel(float r, float scale) {
    // The model has to be chosen first, because the scaling and the top marker both depend on it.
    FCurrentHandle = GetGLBrushHandle(r);
    ScaleBrushHandle(scale);
    UpdateBrushTopTokenObject(FCurrentHandle, Ask<int>(Host.BrushUILevel, 3));
}

void TBrushVisuals::ScaleBrushHandle(float scale) {
    if (!FCurrentHandle) return;
    const float r = FHead ? FHead->AbsoluteRadiusInGLSpace() : 0.1f;
    const float r0 = FCurrentHandle == DCHandleSmall   ? HandleModelBaseRadius(hmSmall)
                     : FCurrentHandle == DCHandleLarge ? HandleModelBaseRadius(hmLarge)
                                                       : HandleModelBaseRadius(hmMedium);
    // Brings the model from its built radius to the brush's. A brush of radius 0.25 uses the
    // medium model, so at scale 1 the factor is 0.25 / 0.125 = 2. The factor is uniform, so the
    // handle's length grows with it.
    FCurrentHandle->Scale = glm::vec3(scale * r / r0);
}

// Picks the node whose position counts as the top of the brush: the handle's far end at level 5,
// the ferrule's top at level 4, and the brush's base at any other level. The scissor box is
// stretched to reach it.
void TBrushVisuals::UpdateBrushTopTokenObject(TGLDummyCube* model, int level) {
    const bool small = model == DCHandleSmall, large = model == DCHandleLarge;
    if (level == 5)
        FBrushTopTokenObject = small ? DCHandleTopSmall : large ? GLSphereLarge : HandleTopBall;
    else if (level == 4)
        FBrushTopTokenObject = small   ? HandleSmallWetnessIndicatorTop
                               : large ? GLDiskHandle_L_Top
                                       : FerruleTop;
    else
        FBrushTopTokenObject = DCBrushRoot;
}

void TBrushVisuals::SetBrushHandleIndicativeOnly(bool v) {
    for (TGLDummyCube* d : {DCHandleSmallDecorative, DCHandleMediumDecorative, DCHandleLargeDecorative})
        if (d) d->Visible = !v;
    if (DGLBeforeFerruleTop) DGLBeforeFerruleTop->Visible = v;
    if (HandleSmallWetnessIndicatorTop) HandleSmallWetnessIndicatorTop->Visible = v;
}

void TBrushVisuals::SetBrushRingColor(const glm::vec4& c) {
    // The ring's alpha is kept; the alpha of the given colour is ignored.
    if (TGLLibMaterial* m = MLMisc.Find("HandleColorTag"))
        m->FrontDiffuse = glm::vec4(glm::vec3(c), m->FrontDiffuse.a);
}

void TBrushVisuals::OnBrushDimChange() {
    if (!FHead) return;
    UpdateBrushHandleModel(FHead->AbsoluteRadiusInGLSpace(), 1.0f);
    // The sprayer's aim follows the brush's radius scale.
    DCSprayerAim->Scale.x = std::max(FHead->DimRadiusScale(), 1e-3f);
    DCSprayerAim->Scale.z = DCSprayerAim->Scale.x;
}

// The brush is drawn without the depth test, so the order of the two siblings alone decides which
// mesh covers the other.
void TBrushVisuals::SetMainBeforeLinkMesh(bool on) {
    if (!GLTuftMesh || !GLTuftLinkMesh || !DCBrushVisible) return;
    if (on)
        DCBrushVisible->DrawBefore(GLTuftMesh, GLTuftLinkMesh);
    else
        DCBrushVisible->DrawBefore(GLTuftLinkMesh, GLTuftMesh);
}

bool TBrushVisuals::MainBeforeLinkMesh() const {
    if (!GLTuftMesh || !GLTuftLinkMesh || !DCBrushVisible) return false;
    for (int i = 0; i < DCBrushVisible->ChildCount(); ++i) {
        TGLBaseSceneObject* c = &DCBrushVisible->Child(i);
        if (c == GLTuftMesh) return true;
        if (c == GLTuftLinkMesh) return false;
    }
    return false;
}

void TBrushVisuals::PlaceHandleBase() {
    if (!FHead) return;
    const T3DFrame& f = FHead->BaseFrame();
    const glm::vec3 e1(f.e1.x, f.e1.y, f.e1.z), e2(f.e2.x, f.e2.y, f.e2.z);
    // A frame without usable axes cannot be normalised, so the handle stays where it was last
    // placed.
    if (glm::length(e1) < 1e-6f || glm::length(e2) < 1e-6f) return;
    const TVector3f o = FHead->BaseOrigin();
    DCBrushHandleBase->Position = glm::vec3(o.x, o.y, o.z);
    DCBrushHandleBase->Up = -glm::normalize(e1); // the handle rises away from the tip
    DCBrushHandleBase->Direction = glm::normalize(e2);
}

// Also runs for the shadow, since this node is one of the shadow plane's casters. Size changes are
// noticed here by comparing radii, so nobody has to announce them before the handle is drawn.
void TBrushVisuals::BrushHandleRender(const TGLRenderInfo& ri) {
    // A new brush size picks the model and its scale.
    if (FHead && FHead->AbsoluteRadiusInGLSpace() != FLastRadius) {
        FLastRadius = FHead->AbsoluteRadiusInGLSpace();
        OnBrushDimChange();
    }
    PlaceHandleBase();
    if (FCurrentHandle && BrushHandle.Visible) FCurrentHandle->Render(ri);
    // Read after the base has been placed, so the marker's matrix is up to date. The scissor node
    // comes before the handle among its siblings, so it works with the position left by the
    // previous handle draw.
    if (FBrushTopTokenObject) FBrushTopPos = glm::vec3(FBrushTopTokenObject->AbsoluteMatrix()[3]);
}

// ---------------------------------------------------------------------------------------------
// sprayer aim

void TBrushVisuals::GLSprayerAimProgress(double deltaTime) {
    // Moves and shapes the aim by one time step. Visibility is settled before the early return, so
    // leaving sprayer mode hides the aim.
    const bool sprayer = AskBool(Host.SprayerMode, false);
    DCSprayerAim->Visible = sprayer && FBrushVisible;
    if (!sprayer || !FHead) return;
    const T3DFrame& f = FHead->BaseFrame();
    const glm::vec3 o(FHead->BaseOrigin().x, FHead->BaseOrigin().y, FHead->BaseOrigin().z);
    const glm::vec3 e1(f.e1.x, f.e1.y, f.e1.z);
    // The ray along e1 meets the paper plane y = 0 (a ray parallel to it keeps the last target).
    if (std::abs(e1.y) > 1e-6f) {
        // Solves o.y + t * e1.y = 0. A tip axis with e1.y = -0.5 from a height of 2 gives t = 4. A
        // negative t means that the paper lies behind the brush, and the last target is kept.
        const float t = -o.y / e1.y;
        if (t >= 0.0f) FSprayTarget = glm::vec2(o.x + e1.x * t, o.z + e1.z * t);
    }
    // The aim covers a share of the remaining distance, so it slows as it nears the target: at
    // 1/60 of a second, about 8 percent per step.
    const float k = static_cast<float>(deltaTime) * 5.0f;
    glm::vec3& p = DCSprayerAim->Position;
    p.x += (FSprayTarget.x - p.x) * k;
    p.z += (FSprayTarget.y - p.z) * k;
    if (!AskBool(Host.CursorDrivesBrush, true)) return;
    const float d = glm::length(glm::vec2(p.x - o.x, p.z - o.z));
    // Bearing and altitude of the brush axis (pointing up from the tip).
    const glm::vec3 up = -glm::normalize(e1);
    // Rounding can leave the component of a unit vector slightly beyond 1, where the arcsine is
    // undefined, hence the clamp.
    const float altitude = std::asin(std::clamp(up.y, -1.0f, 1.0f));
    const float bearing = std::atan2(up.x, -up.z);
    const float dispersion = Ask<float>(Host.SprayDispersion, 0.0f);
    // The aim widens with dispersion, brush scale and distance, but not below 1. Dispersion 0.5,
    // scale 5 and distance 4 give (1 + 1) * 4 / 4 = 2.
    const float m = std::max((dispersion * 2.0f + FHead->GetScale() * 0.2f) * d / 4.0f, 1.0f);
    DCSprayerAim->SetTurnAngle(-glm::degrees(bearing));
    const float s = std::sin(altitude);
    // A tilted brush casts a longer spot, so the length is divided by the sine of the altitude: at
    // 30 degrees it is twice the width. A brush level with the paper or pointing below it keeps a
    // round spot, which avoids dividing by zero.
    DCSprayerAim->Scale = glm::vec3(m, 1.0f, s > 0.0f ? m / s : m);
}

// ---------------------------------------------------------------------------------------------
// scene toggles

void TBrushVisuals::ToggleBigRef(bool aVisible) {
    // Asking to show the reference has no effect until the host reports an image as loaded. The
    // group and the QSM proxy take the result rather than the request.
    GLPlane_BigRef->Visible = aVisible && AskBool(Host.BigRefLoaded, false);
    DCBigRef->Visible = GLPlane_BigRef->Visible;
    GLProxyBigRefQSM->Visible = GLPlane_BigRef->Visible;
}

void TBrushVisuals::ToggleBigRefForScreenCache(bool aVisible) {
    GLProxyBigRef->Visible = aVisible && AskBool(Host.BigRefLoaded, false);
}

void TBrushVisuals::ToggleGLProxyOverlay(bool aVisible) {
    GLProxyOverlay->Visible = aVisible && AskBool(Host.OverlayLoaded, false);
    if (Host.ConsoleLine)
        Host.ConsoleLine("GLProxyOverlay.Visible = " + std::to_string(GLProxyOverlay->Visible ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------
// render callbacks

void TBrushVisuals::BrushLayerScissorEnabledRender(const TGLRenderInfo& ri) {
    // Without the host's consent or a brush head no scissor is set, and the brush draws unclipped.
    if (!AskBool(Host.FootprintScissoring, false) || !FHead) return;
    const TVector3f tip = FHead->MainTuft().TipPos();
    const TVector2f mouse = Ask<TVector2f>(Host.MouseClientPos, TVector2f(0.0f));
    // The footprints of every active tuft, at the tip's height: a splayed or many-tufted brush reaches
    // past the main tuft's squares, and nothing of it may be cut off.
    std::vector<glm::vec3> spread;
    for (int i = 0; i < FHead->ActiveTuftCount(); ++i) {
        const TTuft& t = (*FHead->Tufts)[i];
        if (!t.Enabled()) continue;
        const TSceneSpaceRect& r = t.FloatBoundingRect();
        if (r.IsEmpty()) continue;
        // All four corners are added, because under perspective or a turned view any of them may
        // project furthest out.
        for (float x : {r.Left, r.Right})
            for (float z : {r.Bottom, r.Top})
                spread.emplace_back(x, tip.y, z);
    }
    // The box counts pixels from the bottom left, which is also how glScissor reads its arguments.
    // The box is kept in FLastBox as well.
    FLastBox = BrushScissorBox(ri, FHead->AbsoluteRadiusInGLSpace(), glm::vec3(tip.x, tip.y, tip.z),
                               FBrushTopPos, glm::vec2(mouse.x, mouse.y), spread);
    glScissor(FLastBox.X, FLastBox.Y, FLastBox.W, FLastBox.H);
    glEnable(GL_SCISSOR_TEST);
}

void TBrushVisuals::BrushLayerScissorDisabledRender(const TGLRenderInfo& ri) {
    if (!AskBool(Host.FootprintScissoring, false)) return;
    // The full viewport is put back along with turning the test off, so code that enables the test
    // later without setting a box does not inherit the brush's.
    glScissor(0, 0, ri.ViewportWidth, ri.ViewportHeight);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace lw
