/*
 * Keeps a tree of nodes that own their children and draws it depth first: Render hands one
 * TGLRenderInfo down, and a visible node draws itself, then its children in list order. RenderSelf
 * resolves the material by name, applies its program, offers the conventional uniforms and calls
 * DrawGeometry, where a mesh uploads its vertices only if they changed. Matrices are rebuilt from
 * the public placement fields at each draw, so moving a node needs no further call. Meshes need a
 * current GL context, and a material with a program unless a shadow program is set.
 */
#include "uGLScene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "uGLContext.h"
#include "uGLMaterial.h"
#include "uGLShader.h"

namespace lw {

TGLMaterialRef::TGLMaterialRef(TGLMaterialLibrary* library, std::string name) : Name(std::move(name)) {
    SetLibrary(library);
}

// The token is taken along with the pointer, since a pointer alone cannot tell that the library is
// gone. Without a library the token is an empty weak_ptr, which counts as expired.
void TGLMaterialRef::SetLibrary(TGLMaterialLibrary* library) {
    FLibrary = library;
    FAlive = library ? library->AliveToken() : std::weak_ptr<const void>{};
}

TGLMaterialLibrary* TGLMaterialRef::Library() const {
    return FLibrary && !FAlive.expired() ? FLibrary : nullptr;
}

TGLLibMaterial* TGLMaterialRef::Resolve() const {
    TGLMaterialLibrary* lib = Library();
    return lib ? lib->Find(Name) : nullptr;
}

TGLBaseSceneObject::~TGLBaseSceneObject() = default;

void TGLBaseSceneObject::AdoptChild(std::unique_ptr<TGLBaseSceneObject> child) {
    child->FParent = this;
    FChildren.push_back(std::move(child));
}

// Looks at direct children only and hands ownership to the caller; dropping the result destroys
// the child and its subtree. The pointer is moved out before the erase, which would otherwise
// delete the object.
std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::RemoveChild(TGLBaseSceneObject* child) {
    for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TGLBaseSceneObject> p = std::move(*it);
            FChildren.erase(it);
            p->FParent = nullptr;
            return p;
        }
    return nullptr;
}

// Takes first out, then searches for second afresh, because the removal shifts the list. With
// children A, B, C, DrawBefore(C, A) gives C, A, B. The parent checks guarantee that second is
// found, so the detached child is not lost.
void TGLBaseSceneObject::DrawBefore(TGLBaseSceneObject* first, TGLBaseSceneObject* second) {
    if (first == second || !first || !second || first->FParent != this || second->FParent != this) return;
    std::unique_ptr<TGLBaseSceneObject> moved = RemoveChild(first);
    for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
        if (it->get() == second) {
            moved->FParent = this;
            FChildren.insert(it, std::move(moved));
            return;
        }
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the first of
// several equal names wins. The object's own name is not tested.
TGLBaseSceneObject* TGLBaseSceneObject::FindChild(std::string_view name, bool recursive) {
    for (auto& c : FChildren) {
        if (c->Name == name) return c.get();
        if (recursive)
            if (auto* f = c->FindChild(name, true)) return f;
    }
    return nullptr;
}

// The columns are the scaled x, y and z axes, then Position. y is recomputed from z and x, so Up
// need not be perpendicular to Direction; Direction must not be zero, as it is normalised. For
// Direction (0, 1, 0) and Up (0, 0, -1), x is (1, 0, 0) and y is (0, 0, -1).
glm::mat4 TGLBaseSceneObject::LocalMatrix() const {
    glm::vec3 z = glm::normalize(Direction);
    glm::vec3 x = glm::cross(Up, z);
    if (glm::length(x) < 1e-12f) x = glm::vec3(1.0f, 0.0f, 0.0f);
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x * Scale.x, 0.0f);
    m[1] = glm::vec4(y * Scale.y, 0.0f);
    m[2] = glm::vec4(z * Scale.z, 0.0f);
    m[3] = glm::vec4(Position, 1.0f);
    return m;
}

glm::mat4 TGLBaseSceneObject::AbsoluteMatrix() const {
    glm::mat4 m = LocalMatrix();
    // Each parent multiplies from the left, so a point passes through the object's own transform
    // first and the root's last.
    for (const TGLBaseSceneObject* p = FParent; p; p = p->FParent)
        m = p->LocalMatrix() * m;
    return m;
}

namespace {
void ApplyBlending(TGLBlendingMode mode) {
    switch (mode) {
    case bmOpaque:
        glDisable(GL_BLEND);
        break;
    case bmTransparency:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case bmAdditive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case bmModulate:
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    }
}
} // namespace

void TGLBaseSceneObject::RenderSelf(const TGLRenderInfo& ri) {
    if (!HasGeometry()) return;
    if (ri.ShadowShader) {
        // A shadow takes the shape alone; the shadow plane has set the blending and the stencil.
        TGLSLShader* sh = ri.ShadowShader;
        if (!sh->Apply()) return;
        if (sh->HasUniform("lwModelViewProj"))
            sh->SetUniform("lwModelViewProj", DrawViewProjection(ri) * DrawModelMatrix());
        if (sh->HasUniform("lwFrontDiffuse")) sh->SetUniform("lwFrontDiffuse", ri.ShadowColor);
        DrawGeometry(ri);
        sh->UnApply();
        return;
    }
    TGLLibMaterial* mat = Material.Resolve();
    TGLSLShader* sh = mat ? mat->Shader : nullptr;
    // Core profile: without a program there is nothing to draw with.
    if (!sh) return;
    // The component's handlers may ask which material draws (a texture inspector shows its texture).
    TGLLibMaterial* const outer = sh->Sender;
    sh->Sender = mat;
    if (!sh->Apply()) {
        sh->Sender = outer;
        return;
    }
    // Also runs when a uniform or the draw throws. UnApply comes before Sender is put back, so
    // OnUnApply still sees this draw's material; the outer value matters because several materials
    // may point at one program.
    struct TUnApply {
        TGLSLShader* S;
        TGLLibMaterial* Outer;
        ~TUnApply() {
            S->UnApply();
            S->Sender = Outer;
        }
    } unapply{sh, outer};
    glm::mat4 model = DrawModelMatrix();
    // The conventional uniforms are offered to every program; each takes those it declares.
    auto offer = [sh](std::string_view name, const auto& value) {
        if (sh->HasUniform(name)) sh->SetUniform(name, value);
    };
    offer("lwModelMatrix", model);
    offer("lwModelViewProj", DrawViewProjection(ri) * model);
    offer("lwFrontDiffuse", mat->FrontDiffuse);
    offer("lwFrontEmission", mat->FrontEmission);
    if (mat->TextureEnabled && mat->Texture.Width() > 0 && mat->Texture.Height() > 0 &&
        sh->HasUniform("lwMaterialTexture"))
        sh->SetTexture("lwMaterialTexture", mat->Texture);
    ApplyBlending(mat->Blending);
    DrawGeometry(ri);
    glDisable(GL_BLEND);
}

void TGLBaseSceneObject::Render(const TGLRenderInfo& ri) {
    if (!Visible) return;
    RenderSelf(ri);
    for (auto& c : FChildren)
        c->Render(ri);
}

TGLMesh::~TGLMesh() = default;

// The vertex array and vertex buffer must be bound already: glVertexAttribPointer captures the
// buffer bound at the call, and the pointers are byte offsets into it.
void SetMeshVertexAttributes(bool WithNormal) {
    const GLsizei stride = sizeof(TGLMeshVertex);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(TGLMeshVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(TGLMeshVertex, TexCoord)));
    if (WithNormal) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(TGLMeshVertex, Normal)));
    } else {
        glDisableVertexAttribArray(2);
    }
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(TGLMeshVertex, Color)));
}

void TGLMesh::SetVertices(std::vector<TGLMeshVertex> v, std::vector<uint32_t> indices) {
    FVertices = std::move(v);
    FIndices = std::move(indices);
    FChanged = true;
}

// Only the scissor box is moved; it clips nothing unless the caller has enabled the scissor test.
// Where rectangles overlap, draw runs more than once on the same pixels, which shows when blending
// is on.
void DrawInScissorRects(const std::vector<TMyRect>& rects, const std::function<void()>& draw) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    for (const TMyRect& r : rects) {
        glScissor(r.Left, r.Top, r.Width(), r.Height());
        draw();
    }
    glScissor(box[0], box[1], box[2], box[3]);
}

void TGLMesh::DrawGeometry(const TGLRenderInfo& ri) {
    TGLContext* ctx = TGLContext::Current();
    if (!ctx) return;
    ctx->VertexArray().Bind();
    // The vertex array is shared by every mesh of the context: the element buffer is bound (or
    // unbound) at every draw.
    const bool indexed = !FIndices.empty();
    // Without a handle nothing is on the GPU yet. Either branch must leave the vertex buffer bound
    // for the attribute setup below, and the vertex array is bound earlier because it records the
    // element buffer.
    if (FChanged || !FVbo.Handle()) {
        FVbo.Upload(FVertices, TGLBufferUsage::buDynamic);
        if (indexed) FIbo.Upload(FIndices, TGLBufferUsage::buDynamic);
        else FIbo.Release();
        FChanged = false;
    } else {
        FVbo.Bind();
        if (indexed) FIbo.Bind();
    }
    if (!indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    SetMeshVertexAttributes(true);
    GLenum mode = GL_TRIANGLES;
    switch (Primitive) {
    case pmTriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        break;
    case pmLines:
        mode = GL_LINES;
        break;
    case pmPoints:
        mode = GL_POINTS;
        break;
    case pmTriangles:
        break;
    }
    auto draw = [&] {
        if (indexed)
            glDrawElements(mode, static_cast<GLsizei>(FIndices.size()), GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(mode, 0, static_cast<GLsizei>(FVertices.size()));
    };
    // The same draw in each rectangle: the programs read where they draw from gl_FragCoord, so every
    // texel gets what one draw under the box would give it.
    if (ri.ScissorRects && !ri.ScissorRects->empty()) DrawInScissorRects(*ri.ScissorRects, draw);
    else draw();
    TGLVertexArray::Unbind();
}

TGLPlane::TGLPlane(std::string name, float width, float height)
    : TGLMesh(std::move(name)), Width(width), Height(height) {
    // A unit quad in the x-y plane; GeometryMatrix scales it to Width x Height.
    std::vector<TGLMeshVertex> v(4);
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    v[0] = {{-0.5f, -0.5f, 0.0f}, {0.0f, 0.0f}, n, glm::vec4(1.0f)};
    v[1] = {{0.5f, -0.5f, 0.0f}, {1.0f, 0.0f}, n, glm::vec4(1.0f)};
    v[2] = {{-0.5f, 0.5f, 0.0f}, {0.0f, 1.0f}, n, glm::vec4(1.0f)};
    v[3] = {{0.5f, 0.5f, 0.0f}, {1.0f, 1.0f}, n, glm::vec4(1.0f)};
    Primitive = pmTriangleStrip;
    SetVertices(std::move(v));
}

glm::mat4 TGLPlane::GeometryMatrix() const {
    return glm::scale(glm::mat4(1.0f), glm::vec3(Width, Height, 1.0f));
}

// glm multiplies on the right, so the calls take effect in reverse: the unit quad is sized, then
// turned, then moved. Sizing it after the turn would skew it.
glm::mat4 TGLHUDSprite::DrawModelMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(Position.x, Position.y, 0.0f));
    // y points down on the screen, so a positive angle about +z turns clockwise.
    m = glm::rotate(m, glm::radians(Rotation), glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, glm::vec3(Width, Height, 1.0f));
}

// Bottom and top are swapped, which puts y = 0 at the top edge; one unit is one pixel.
glm::mat4 TGLHUDSprite::DrawViewProjection(const TGLRenderInfo& ri) const {
    return glm::ortho(0.0f, static_cast<float>(ri.ViewportWidth), static_cast<float>(ri.ViewportHeight), 0.0f,
                      -1.0f, 1.0f);
}

// The axes are normalised, so a scale on the camera does not zoom the view.
glm::mat4 TGLCamera::ViewMatrix() const {
    glm::mat4 abs = AbsoluteMatrix();
    glm::vec3 pos(abs[3]);
    glm::vec3 dir = glm::normalize(glm::vec3(abs[2]));
    glm::vec3 up = glm::normalize(glm::vec3(abs[1]));
    return glm::lookAt(pos, pos + dir, up);
}

// With the defaults the span is 10, so an 800 x 400 viewport gets hw = 5 and hh = 5 x 400 / 800 =
// 2.5. With PixelsPerUnit 100, k is 0.005 and hw is 4, so 800 pixels show 8 units. A viewport
// without a size gets a square view. The near plane at -DepthOfView keeps what lies behind the
// camera's position in view too.
glm::mat4 TGLCamera::ProjectionMatrix(int w, int h) const {
    float span = 100.0f / (FocalLength * SceneScale);
    float hw = span * 0.5f;
    float hh = span * 0.5f;
    if (PixelsPerUnit > 0.0f && w > 0 && h > 0) {
        const float k = 0.5f / (PixelsPerUnit * SceneScale);
        hw = static_cast<float>(w) * k;
        hh = static_cast<float>(h) * k;
    } else if (w > 0 && h > 0) {
        if (w >= h)
            hh = hw * static_cast<float>(h) / static_cast<float>(w);
        else
            hw = hh * static_cast<float>(w) / static_cast<float>(h);
    }
    return glm::ortho(-hw, hw, -hh, hh, -DepthOfView, DepthOfView);
}

TGLRenderInfo TGLCamera::MakeRenderInfo(int w, int h) const {
    TGLRenderInfo ri;
    ri.Camera = this;
    ri.View = ViewMatrix();
    ri.Projection = ProjectionMatrix(w, h);
    ri.ViewportWidth = w;
    ri.ViewportHeight = h;
    return ri;
}

void SetTopDownCamera(TGLCamera& cam) {
    cam.Position = glm::vec3(0.0f, 1.0f, 0.0f);
    cam.Direction = glm::vec3(0.0f, -1.0f, 0.0f);
    cam.Up = glm::vec3(0.0f, 0.0f, -1.0f);
}

void LayPlaneOnPaper(TGLBaseSceneObject& obj, float height) {
    obj.Position = glm::vec3(0.0f, height, 0.0f);
    obj.Direction = glm::vec3(0.0f, 1.0f, 0.0f);
    obj.Up = glm::vec3(0.0f, 0.0f, -1.0f);
}

} // namespace lw
