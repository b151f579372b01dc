// The module's ink-drop particles: managers, emitters, the drop template and the six handlers that
// forward the managers' events to Sprayer and Dripper.
#include "uPaintSimParticles.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/geometric.hpp>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uDripper.h"
#include "uGLContext.h"
#include "uGLShader.h"
#include "uPaintSim.h"
#include "uSimStepper.h"

namespace lw {

// ---------------------------------------------------------------------------------------------------
// Drop template

TGLInkDropTemplate::~TGLInkDropTemplate() = default;

// Only the CPU copies are rebuilt here. No GL call is made: FChanged leaves the upload to the next
// DrawGeometry, which runs with a context current.
void TGLInkDropTemplate::Assign(const TGLMesh& mesh, glm::vec3 shape) {
    FVertices.clear();
    for (const TGLMeshVertex& v : mesh.Vertices()) {
        TTuftMeshVertexData d;
        d.Vertex = v.Position * shape;
        d.Color = v.Color;
        d.TexCoord = {v.TexCoord.x, v.TexCoord.y, 0.0f};
        d.Attrib = {0.5f, 0.0f, 0.0f, 0.0f}; // the middle of the lateral colour index
        d.Normal = v.Normal;
        FVertices.push_back(d);
    }
    FIndices = mesh.Indices();
    // A mesh without indices lists its triangles vertex by vertex, so 0, 1, 2 becomes the first
    // triangle. After this, FIndices is empty only when there are no vertices either, which is
    // what HasGeometry relies on.
    if (FIndices.empty())
        for (uint32_t i = 0; i < FVertices.size(); ++i)
            FIndices.push_back(i);
    FChanged = true;
}

// Draws nothing when the template is empty, when its material or shader is not found, or when the
// shader fails to apply. Position, Scale, Up, Direction, DropColor and Material must be set before
// the call, as RenderInkDrop does for each drop.
void TGLInkDropTemplate::RenderSelf(const TGLRenderInfo& ri) {
    if (!HasGeometry()) return;
    TGLLibMaterial* mat = Material.Resolve();
    TGLSLShader* sh = mat ? mat->Shader : nullptr;
    if (!sh || !sh->Apply()) return;
    // Declared only after a successful Apply, so each applied shader is released on every way out
    // and a failed one is not released at all.
    struct TUnApply {
        TGLSLShader* S;
        ~TUnApply() { S->UnApply(); }
    } unapply{sh};
    const glm::mat4 model = DrawModelMatrix();
    sh->SetUniform("lwModelMatrix", model);
    // The matrices act from right to left: the drop's own transform first, then the view and
    // projection.
    sh->SetUniform("lwModelViewProj", DrawViewProjection(ri) * model);
    // The drop's own colour: the deposition programs take the deposit colour (as for tip stripes),
    // the plain-colour program its colour; each reads its own part.
    TGLSLShader::TOptionalGroup colour(*sh);
    sh->SetUniform("uColor0", DropColor);
    sh->SetUniform("uColor1", DropColor);
    sh->SetUniform("uStripeInUse", 1.0f);
    sh->SetUniform("uColor", DropColor);
    DrawGeometry(ri);
}

void TGLInkDropTemplate::DrawGeometry(const TGLRenderInfo&) {
    TGLContext* ctx = TGLContext::Current();
    // Returning here leaves FChanged set, so the upload is still made at the first draw that has a
    // context.
    if (!ctx) return;
    // The vertex array comes before the buffers, because the element buffer binding is part of its
    // state. The attribute pointers below in turn record the array buffer bound when they are set.
    ctx->VertexArray().Bind();
    if (FChanged) {
        FVbo.Upload(FVertices, TGLBufferUsage::buStatic);
        FIbo.Upload(FIndices, TGLBufferUsage::buStatic);
        FChanged = false;
    } else {
        FVbo.Bind();
        FIbo.Bind();
    }
    const GLsizei stride = sizeof(TTuftMeshVertexData);
    auto attrib = [&](GLuint loc, GLint n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        // With a vertex buffer bound, the pointer argument is read as a byte offset into that
        // buffer.
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    // The locations must agree with the inputs of the brush programs: 0 position, 1 texture
    // coordinate, 2 normal, 3 colour, 4 attributes.
    attrib(0, 3, kTuftVertexOffset);
    attrib(1, 3, kTuftTexCoordOffset);
    attrib(2, 3, kTuftNormalOffset);
    attrib(3, 4, kTuftColorOffset);
    attrib(4, 4, kTuftAttribOffset);
    // Both sides of the triangles draw, whichever way the drop is turned.
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(FIndices.size()), GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(4);
    TGLVertexArray::Unbind();
}

// ---------------------------------------------------------------------------------------------------
// Particle systems

namespace {
void ApplyLayout(TGLParticleManager& m, const TPFXManagerSettings& s) {
    m.Acceleration = s.Acceleration;
    m.Friction = s.Friction;
    m.LifeTime = s.LifeTime;
}
} // namespace

TSimParticles::TSimParticles(TModPaintSim& sim) : FSim(sim) {
    ApplyLayout(SprayerManager, sim.PFXManSprayer);
    ApplyLayout(DripperManager, sim.PFXManDripper);
    FStandInNode.Position = {0.0f, TSprayer::GetSourceHeight(1.0f), 0.0f};
    TGLBaseSceneObject* node = &TurnAndBase();
    FSprayerEffect = std::make_unique<TGLSourcePFXEffect>(SprayerManager, node, 1);
    FDripperEffect = std::make_unique<TGLSourcePFXEffect>(DripperManager, node, 2);
    // The layout's template as it stands (its shape scale baked in); each drop scales it uniformly.
    FDropTemplate.Assign(*sim.GLInkDrop, sim.GLInkDrop->Scale);
    // Blending is needed because drop colours can be translucent, such as the eraser's 0.5 or the
    // default shadow's 0.3. The material has no shader yet; RenderInkDrop sets it at drawing time.
    TGLLibMaterial& ink = FOwnMisc.Add("InkDrop");
    ink.Blending = bmTransparency;
    ink.TextureEnabled = false;

    FRendererDrop = &sim.DCInkDropParticles->AddChild<TGLParticleRenderer>("PFXRendererDrop");
    FRendererDrop->Managers = {&SprayerManager};
    FRendererDrip = &sim.DCDripParticles->AddChild<TGLParticleRenderer>("PFXRendererDrip");
    FRendererDrip->Managers = {&DripperManager};

    // The handlers go through the module, which looks up Sprayer and Dripper at each event, so
    // neither pointer is stored here. The module must outlive the managers.
    SprayerManager.OnCreateParticle = [&sim](TGLParticle& p) { sim.PFXManSprayerCreateParticle(p); };
    DripperManager.OnCreateParticle = [&sim](TGLParticle& p) { sim.PFXManDripperCreateParticle(p); };
    SprayerManager.OnParticleProgress = [&sim](TGLParticle& p, double, bool& remove) {
        sim.PFXManSprayerParticleProgress(p, remove);
    };
    DripperManager.OnParticleProgress = [&sim](TGLParticle& p, double, bool& remove) {
        sim.PFXManDripperParticleProgress(p, remove);
    };
    SprayerManager.OnProgress = [&sim](double dt) { sim.PFXManSprayerProgress(dt); };
    DripperManager.OnProgress = [&sim](double dt) { sim.PFXManDripperProgress(dt); };
    SprayerManager.OnRenderParticle = [&sim](TGLParticle& p, const TGLRenderInfo& ri) {
        sim.PFXManSprayerRenderParticle(p, ri);
    };
    DripperManager.OnRenderParticle = [&sim](TGLParticle& p, const TGLRenderInfo& ri) {
        sim.PFXManDripperRenderParticle(p, ri);
    };
}

void TSimParticles::RenderDrops(const TGLRenderInfo& ri) {
    for (TGLParticleRenderer* r : {FRendererDrop, FRendererDrip})
        if (r) r->Render(ri);
}

// The renderers belong to the scene but point to the managers, which are members here. They must
// leave the scene before the members are destroyed, or the scene would draw from dead managers.
TSimParticles::~TSimParticles() {
    for (TGLParticleRenderer* r : {FRendererDrop, FRendererDrip})
        if (r && r->Parent()) r->Parent()->RemoveChild(r);
}

TGLBaseSceneObject& TSimParticles::TurnAndBase() {
    // This is the module's Host, not the TSimParticleHost member of the same name, which answers
    // the shooting, pen and shadow questions.
    return FSim.Host.DCBrushTurnAndBase ? *FSim.Host.DCBrushTurnAndBase : FStandInNode;
}

TSprayerRing& TSimParticles::Ring() {
    return FSim.Host.GLSprayerRing ? *FSim.Host.GLSprayerRing : FStandInRing;
}

void TSimParticles::Seed(uint64_t seed) {
    FSprayerEffect->Seed(seed);
    FDripperEffect->Seed(seed + 1);
}

void TSimParticles::FollowBrush() {
    if (FSim.Host.DCBrushTurnAndBase || !BrushHead) return;
    const T3DFrame& f = BrushHead->BaseFrame();
    const glm::vec3 down(f.e1.x, f.e1.y, f.e1.z), side(f.e2.x, f.e2.y, f.e2.z);
    // A frame without usable axes would give the node no orientation, so it keeps its last
    // placement.
    if (glm::length(down) < 1e-6f || glm::length(side) < 1e-6f) return;
    const TVector3f& o = BrushHead->BaseOrigin();
    FStandInNode.Position = {o.x, o.y, o.z};
    FStandInNode.Up = -down;
    FStandInNode.Direction = side;
}

void TSimParticles::Progress(double dt) {
    const bool shooting = Host.SprayerShooting && Host.SprayerShooting();
    const bool dripping = Host.DripperDripping && Host.DripperDripping();
    const float radius = BrushHead ? BrushHead->AbsoluteRadius() : 0.0f;
    // SetEmitting is called only when the state changes: a shot held for three frames switches on
    // once and off once. An unbound host entry counts as false and so stops a running emitter.
    if (Sprayer && shooting != Sprayer->GetIsEmitting()) Sprayer->SetEmitting(shooting, radius);
    if (Dripper && dripping != Dripper->GetIsEmitting()) Dripper->SetEmitting(dripping, radius);
    FollowBrush();
    // The managers first: their progress aims the emitters, which then emit along the brush.
    SprayerManager.Progress(dt);
    DripperManager.Progress(dt);
    FSprayerEffect->Progress(dt);
    FDripperEffect->Progress(dt);
}

int TSimParticles::LandedCount() const {
    int n = 0;
    for (const TGLParticleManager* m : {&SprayerManager, &DripperManager})
        for (const TGLParticle& p : m->Particles())
            if (p.CreationTime < 0.0) ++n;
    return n;
}

// When `any` comes back false the result is all zeros and stands for no area, so callers must test
// `any` first.
glm::vec4 TSimParticles::DepositBounds(bool& any) const {
    any = false;
    glm::vec4 b(0.0f);
    // The template's reach from its origin, whatever way a drop turns it.
    float reach = 0.0f;
    for (const TTuftMeshVertexData& v : FDropTemplate.Vertices())
        reach = std::max(reach, glm::length(v.Vertex));
    for (const TGLParticleManager* m : {&SprayerManager, &DripperManager})
        for (const TGLParticle& p : m->Particles()) {
            // The drops a frame draws (TModPaintSim::RenderInkDrop).
            if (p.Position.y > 0.0f) continue;
            // The same size that RenderInkDrop uses as the template's scale, so the square covers
            // the drop in every orientation. With reach 0.5 and size 2, r is 1, and a drop at x 3,
            // z 4 gives (2, 3, 4, 5).
            const float r = reach * TSprayer::InkDropSize(p);
            const glm::vec4 d(p.Position.x - r, p.Position.z - r, p.Position.x + r, p.Position.z + r);
            // The first drop replaces the zero start value; merging with it would stretch the
            // bounds to the origin.
            b = any ? glm::vec4(std::min(b.x, d.x), std::min(b.y, d.y), std::max(b.z, d.z), std::max(b.w, d.w)) : d;
            any = true;
        }
    return b;
}

// ---------------------------------------------------------------------------------------------------
// The module's side

void TSimParticlesDeleter::operator()(TSimParticles* p) const {
    // Deleting here, where TSimParticles is a complete type, lets code that knows only its forward
    // declaration own one.
    delete p;
}

// A repeated call keeps the objects that exist and runs Init again with the node and ring in force
// at that moment.
void TModPaintSim::CreateParticleSystems() {
    if (!Sprayer) Own(FSprayer, Sprayer);
    if (!Dripper) Own(FDripper, Dripper);
    if (!FParticles) FParticles.reset(new TSimParticles(*this));
    TSimParticles& ps = *FParticles;
    Sprayer->Init(&ps.SprayerEffect(), &ps.TurnAndBase(), &ps.Ring());
    Dripper->Init(&ps.DripperEffect(), &ps.TurnAndBase(), &ps.Ring());
}

void TModPaintSim::DestroyParticleSystems() {
    // The particles go first, so no manager or renderer is left to raise events when Sprayer and
    // Dripper are freed.
    FParticles.reset();
    Free(FSprayer, Sprayer);
    Free(FDripper, Dripper);
}

float TModPaintSim::GetParticlePressure() const {
    const bool pen = FParticles && FParticles->Host.PenInProximity && FParticles->Host.PenInProximity();
    return pen && BrushHead ? BrushHead->Pressure() : 0.5f;
}

namespace {
// Serves both kinds of drop. Without a brush head the drop is made at scale 1 and wetness 0.5;
// without an owner it is left as the manager made it.
void CreateDrop(TSprayer* owner, float pressure, TGLParticle& p) {
    if (!owner) return;
    const float scale = BrushHead ? BrushHead->GetScale() : 1.0f;
    const float wetness = BrushHead ? BrushHead->BrushLoading->MasterWetness().FValue : 0.5f;
    owner->PFXManCreateParticle(p, pressure, scale, wetness);
}
} // namespace

void TModPaintSim::PFXManSprayerCreateParticle(TGLParticle& p) {
    CreateDrop(Sprayer, GetParticlePressure(), p);
}

void TModPaintSim::PFXManDripperCreateParticle(TGLParticle& p) {
    CreateDrop(Dripper, GetParticlePressure(), p);
}

void TModPaintSim::PFXManSprayerParticleProgress(TGLParticle& p, bool& remove) {
    if (Sprayer) Sprayer->PFXManParticleProgress(p, remove);
}

void TModPaintSim::PFXManDripperParticleProgress(TGLParticle& p, bool& remove) {
    if (Dripper) Dripper->PFXManParticleProgress(p, remove);
}

void TModPaintSim::PFXManSprayerProgress(double dt) {
    // The mode gates only this manager-wide step. The per-drop handlers above have no such test,
    // so drops already in flight still progress after the brush changes mode.
    if (Sprayer && BrushHead && BrushHead->IsInSprayerMode()) Sprayer->PFXManProgress(dt);
}

void TModPaintSim::PFXManDripperProgress(double dt) {
    if (Dripper && BrushHead && BrushHead->IsInDripperMode()) Dripper->PFXManProgress(dt);
}

void TModPaintSim::PFXManSprayerRenderParticle(TGLParticle& p, const TGLRenderInfo& ri) {
    RenderInkDrop(p, ri, false);
}

void TModPaintSim::PFXManDripperRenderParticle(TGLParticle& p, const TGLRenderInfo& ri) {
    RenderInkDrop(p, ri, true);
}

void TModPaintSim::RenderInkDrop(TGLParticle& p, const TGLRenderInfo& ri, bool dripper) {
    if (!FParticles) return;
    // Decides both which drops draw and with what: inside a frame drawing means depositing paint,
    // outside it is only display.
    const bool inFrame = SimStepper.FrameInProgress;
    // Within a frame only the drops on (or under) the paper draw: they deposit.
    if (inFrame && p.Position.y > 0.0f) return;
    TSimParticles& ps = *FParticles;
    TGLInkDropTemplate& t = ps.DropTemplate();
    t.Position = p.Position;
    t.Scale = glm::vec3(TSprayer::InkDropSize(p));
    const float speed = glm::length(p.Velocity);
    // The drop's axis follows its flight; a drop at rest has no direction to divide out and stands
    // upright.
    const glm::vec3 up = speed > 0.0f ? p.Velocity / speed : glm::vec3(0.0f, 1.0f, 0.0f);
    t.Up = up;
    // Direction must not run parallel to Up. A drop falling straight down has up.y = -1 and takes
    // the Z axis; one flying level has up.y = 0 and takes the Y axis.
    t.Direction = std::abs(up.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);

    const bool shadow = ps.Host.ShadowRendering && ps.Host.ShadowRendering();
    TVector4f color;
    if (shadow) {
        // The shadow colour overrides the eraser and brush colours.
        color = ps.Host.ShadowColor ? ps.Host.ShadowColor() : TVector4f(0.0f, 0.0f, 0.0f, 0.3f);
    } else {
        if (dripper && Console) Console->DebugMsg("GetInkDropColor(aParticleTag) " + std::to_string(p.Tag));
        // Only sprayer drops turn eraser grey; dripper drops keep the brush colour even while the
        // eraser is active.
        if (!dripper && BrushHead && BrushHead->Eraser.IsActive())
            color = TVector4f(0.9f, 0.9f, 0.9f, 0.5f);
        else if (BrushHead) {
            // A drop with a negative size code (size variation above 0.5) takes the gradient's start;
            // it is laid, like the footprint's colour, as straight colour.
            const TBrushLoading& l = *BrushHead->BrushLoading;
            // The remainder keeps the tag's sign. Tag 47 gives 7 / 25 = 0.28 along the gradient,
            // tag 19 gives the highest place, 0.76, and tag -3 gives -0.12, which is raised to 0.
            color = l.GetColorAt(std::max(0.0f, static_cast<float>(p.Tag % 20) / 25.0f));
            if (l.PreMultiplyAlphaMode) color = TBrushLoading::Unpremultiplied(color);
        } else {
            color = TVector4f(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    t.DropColor = color;
    // In a frame the passes' brush program draws it (a landed drop deposits like a tuft); outside a
    // frame, and for shadows, a plain colour.
    if (inFrame && !shadow) {
        // Read again for each drop, so it follows the material the brush mesh has at this moment.
        t.Material = GLTuftMesh->Material;
    } else {
        t.Material = {&ps.MiscLibrary(), "InkDrop"};
        // If the shader is not found, RenderSelf returns early and the drop does not show.
        if (TGLLibMaterial* m = ps.MiscLibrary().Find("InkDrop")) m->Shader = FindShader("ShSimpleColor");
    }
    // Set for dripper drops as well, and only after the last early return. TReset clears it on
    // every exit, even when drawing throws.
    if (Sprayer) Sprayer->RenderingSprayerParticle = true;
    struct TReset {
        ~TReset() {
            if (Sprayer) Sprayer->RenderingSprayerParticle = false;
        }
    } reset;
    t.RenderDrop(ri);
}

} // namespace lw
