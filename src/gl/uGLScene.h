#pragma once
// The small scene graph the simulation and the views render: nodes with transforms and children,
// planes, meshes, callback nodes and an orthographic camera. Scene space: the paper lies in the x-z
// plane, y is the height above it.
//
// Object orientation follows the usual scene-graph rule: an object's local +z axis points along
// Direction, its local +y along Up, and its local +x along Up x Direction. A plane lies in its local
// x-y plane facing +z; texture coordinate u grows along local +x and v along local +y.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uGLBuffer.h"
#include "uTypes.h"

namespace lw {

class TGLMaterialLibrary;
class TGLLibMaterial;
class TGLSLShader;
class TGLCamera;

// A material of a library, referred to by name; resolved at each draw. The reference never owns its
// library and never outlives it either: it holds the library's liveness token, so a library freed
// meanwhile (an undo slot's copies, a layer deleted) resolves to nothing instead of being read.
class TGLMaterialRef {
public:
    TGLMaterialRef() = default;
    TGLMaterialRef(TGLMaterialLibrary* library, std::string name);

    std::string Name;
    // The library while it lives; nullptr once it is gone (or when none was set).
    TGLMaterialLibrary* Library() const;
    void SetLibrary(TGLMaterialLibrary* library);
    TGLLibMaterial* Resolve() const;

private:
    TGLMaterialLibrary* FLibrary = nullptr;
    std::weak_ptr<const void> FAlive;
};

// What a draw knows about the render under way.
struct TGLRenderInfo {
    const TGLCamera* Camera = nullptr;
    glm::mat4 View{1.0f};
    glm::mat4 Projection{1.0f};
    int ViewportWidth = 0;
    int ViewportHeight = 0;
    // The render's scissor as several rectangles (GL's x, y, right, top): meshes draw once in each,
    // and leave the scissor on the box around them. Null for a plain scissor or none.
    const std::vector<TMyRect>* ScissorRects = nullptr;
    // The target has a stencil buffer (the viewer's stencil option).
    bool StencilBuffer = false;
    // Set while a shadow plane draws its casters: each object draws its shape in ShadowColor with
    // this program (it takes lwModelViewProj and lwFrontDiffuse) in place of its material.
    TGLSLShader* ShadowShader = nullptr;
    glm::vec4 ShadowColor{0.0f};
};

// Runs draw once with the scissor box on each rectangle (GL's x, y, right, top), then puts back
// the box it found.
void DrawInScissorRects(const std::vector<TMyRect>& rects, const std::function<void()>& draw);

class TGLBaseSceneObject {
public:
    explicit TGLBaseSceneObject(std::string name = {}) : Name(std::move(name)) {}
    virtual ~TGLBaseSceneObject();
    TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
    TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

    std::string Name;
    bool Visible = true;
    glm::vec3 Position{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};
    glm::vec3 Up{0.0f, 1.0f, 0.0f};
    glm::vec3 Scale{1.0f};
    TGLMaterialRef Material;

    template <class T, class... A> T& AddChild(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        AdoptChild(std::move(p));
        return ref;
    }
    void AdoptChild(std::unique_ptr<TGLBaseSceneObject> child);
    std::unique_ptr<TGLBaseSceneObject> RemoveChild(TGLBaseSceneObject* child);
    // Draws child `first` right before child `second` (both children of this object).
    void DrawBefore(TGLBaseSceneObject* first, TGLBaseSceneObject* second);
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TGLBaseSceneObject& Child(int i) { return *FChildren.at(static_cast<size_t>(i)); }
    TGLBaseSceneObject* Parent() const { return FParent; }
    TGLBaseSceneObject* FindChild(std::string_view name, bool recursive = true);

    // Angles in degrees, each kept as the sum of what was applied: pitch turns Direction and Up
    // about the local x axis, turn turns Direction about Up, roll turns Up about Direction (all
    // counter-clockwise looking down the axis). Setting an angle applies the difference.
    float PitchAngle() const { return FAngles.x; }
    float TurnAngle() const { return FAngles.y; }
    float RollAngle() const { return FAngles.z; }
    void SetPitchAngle(float degrees);
    void SetTurnAngle(float degrees);
    void SetRollAngle(float degrees);
    void ResetRotations(); // Direction +z, Up +y, all angles 0

    glm::mat4 LocalMatrix() const;
    glm::mat4 AbsoluteMatrix() const;

    // Draws this object and its visible children.
    void Render(const TGLRenderInfo& ri);

protected:
    // Draws this object's own geometry; the material's shader is applied. Objects without geometry
    // (groups) leave HasGeometry false.
    virtual bool HasGeometry() const { return false; }
    virtual void DrawGeometry(const TGLRenderInfo& /*ri*/) {}
    // Extra scale applied to the geometry only (not to children), e.g. a plane's size.
    virtual glm::mat4 GeometryMatrix() const { return glm::mat4(1.0f); }
    // Draws with the material of Material; overridden by objects that draw themselves.
    virtual void RenderSelf(const TGLRenderInfo& ri);
    // The matrices a draw uses: the model matrix of the geometry and the view-projection it goes
    // through. Screen-space objects (HUD sprites) replace both.
    virtual glm::mat4 DrawModelMatrix() const { return AbsoluteMatrix() * GeometryMatrix(); }
    virtual glm::mat4 DrawViewProjection(const TGLRenderInfo& ri) const { return ri.Projection * ri.View; }

private:
    glm::vec3 FAngles{0.0f}; // pitch, turn, roll
    TGLBaseSceneObject* FParent = nullptr;
    std::vector<std::unique_ptr<TGLBaseSceneObject>> FChildren;
};

// A group without geometry of its own.
class TGLDummyCube : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
};

// One vertex of a mesh.
struct TGLMeshVertex {
    glm::vec3 Position{0.0f};
    glm::vec2 TexCoord{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    glm::vec4 Color{1.0f};
};

// Points the bound vertex buffer's attributes at a TGLMeshVertex's fields: 0 position, 1 texture
// coordinate, 2 normal (left off when WithNormal is false), 3 colour.
void SetMeshVertexAttributes(bool WithNormal);

// Triangles (or points/lines) from a vertex list and an optional index list, uploaded when changed.
class TGLMesh : public TGLBaseSceneObject {
public:
    enum TPrimitive { pmTriangles, pmTriangleStrip, pmLines, pmPoints };
    explicit TGLMesh(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    ~TGLMesh() override;

    TPrimitive Primitive = pmTriangles;
    void SetVertices(std::vector<TGLMeshVertex> v, std::vector<uint32_t> indices = {});
    const std::vector<TGLMeshVertex>& Vertices() const { return FVertices; }
    const std::vector<uint32_t>& Indices() const { return FIndices; }

protected:
    bool HasGeometry() const override { return !FVertices.empty(); }
    void DrawGeometry(const TGLRenderInfo& ri) override;

private:
    std::vector<TGLMeshVertex> FVertices;
    std::vector<uint32_t> FIndices;
    TGLBuffer FVbo{TGLBufferTarget::btArray};
    TGLBuffer FIbo{TGLBufferTarget::btElementArray};
    bool FChanged = true;
};

// A Width x Height rectangle in its local x-y plane, facing +z, centred on its position.
class TGLPlane : public TGLMesh {
public:
    explicit TGLPlane(std::string name = {}, float width = 1.0f, float height = 1.0f);
    float Width;
    float Height;

protected:
    glm::mat4 GeometryMatrix() const override;
};

// A rectangle drawn over the view in viewport pixels, whatever the camera: Position.x and
// Position.y are its centre (x to the right, y down from the viewport's top-left corner), Width and
// Height its size, Rotation turns it clockwise on the screen (degrees). Texture row 0 is its top row.
// Parents' transforms do not apply to it.
class TGLHUDSprite : public TGLPlane {
public:
    explicit TGLHUDSprite(std::string name = {}, float width = 16.0f, float height = 16.0f)
        : TGLPlane(std::move(name), width, height) {}
    float Rotation = 0.0f;

protected:
    glm::mat4 DrawModelMatrix() const override;
    glm::mat4 DrawViewProjection(const TGLRenderInfo& ri) const override;
};

// Runs its callback in place of drawing geometry (direct GL work inside a render).
class TGLDirectOpenGL : public TGLBaseSceneObject {
public:
    using TRenderEvent = std::function<void(const TGLRenderInfo&)>;
    explicit TGLDirectOpenGL(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    TRenderEvent OnRender;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override {
        if (OnRender) OnRender(ri);
    }
};

// An orthographic camera. The longer side of the viewport spans 100 / (FocalLength x SceneScale)
// scene units (10 units for the usual focal length 10 and scale 1); the other side follows the
// viewport's aspect ratio.
class TGLCamera : public TGLBaseSceneObject {
public:
    explicit TGLCamera(std::string name = {}) : TGLBaseSceneObject(std::move(name)) {}
    float FocalLength = 10.0f;
    float DepthOfView = 100.0f;
    float SceneScale = 1.0f;
    // Above 0: the projection shows PixelsPerUnit x SceneScale viewport pixels per scene unit, whatever
    // the viewport's size (the canvas's camera). 0: the span 100 / (FocalLength x SceneScale) covers
    // the viewport's longer side.
    float PixelsPerUnit = 0.0f;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(int viewportWidth, int viewportHeight) const;
    TGLRenderInfo MakeRenderInfo(int viewportWidth, int viewportHeight) const;
};

// A camera looking straight down at the paper plane: at (0, 1, 0) along -y with up -z, so scene +x
// is screen right and -z screen up. Texture row 0 of a paper-sized plane lands on frame-buffer row 0.
void SetTopDownCamera(TGLCamera& cam);
// Orients a plane flat on the paper: facing +y with up -z.
void LayPlaneOnPaper(TGLBaseSceneObject& obj, float height = 0.005f);

} // namespace lw
