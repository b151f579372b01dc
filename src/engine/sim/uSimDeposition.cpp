// The footprint and dry-mask passes: renderer callbacks, apply handlers, footprint water, the brush
// mesh object and the test footprint.
#include "uSimDeposition.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uBrushLoading.h"
#include "uGLContext.h"
#include "uGLFBORenderer.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimFlowPasses.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUtilsMath.h"

namespace lw {

// Lays the brush's meshes into the paint maps in two passes, footprint and dry mask, through
// callbacks hung on the simulation's renderers. Before a pass the code picks a shader program,
// lists its targets, narrows the scissor box and copies ping to pong; the apply handlers then feed
// the program, and afterwards the result is brought back to ping. The target list, rectangle and
// size chosen before the pass are shared state that the later steps read, so the callbacks must
// run in that order. Bind attaches all this, and ConnectSimStepper joins it to the frame loop.
TPaperTextureScaling PaperTextureScaling;

namespace {
// Two x-z bounds (min x, min z, max x, max z) as one.
glm::vec4 UnionBounds(const glm::vec4& a, const glm::vec4& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Brush mesh object

TGLTuftMesh::~TGLTuftMesh() = default;

// Starts from a fresh mesh, so a second call replaces the earlier strip instead of adding to it.
// The change is announced last, once the data is in place.
void TGLTuftMesh::SetStrip(std::vector<TTuftMeshVertexData> strip) {
    FOwnMesh = TTuftMesh("GLFootprintMesh");
    const int i = FOwnMesh.AddObject("Footprint");
    FOwnMesh.Object(i).Data = std::move(strip);
    FOwnMesh.StructureChanged();
}

// A triangle strip needs three vertices to make one triangle; DrawGeometry skips shorter objects
// by the same test, so the two must stay in step.
bool TGLTuftMesh::HasGeometry() const {
    const TTuftMesh& m = Source();
    for (int i = 0; i < m.ObjectCount(); ++i)
        if (m.Object(i).Visible && m.Object(i).Data.size() >= 3) return true;
    return false;
}

void TGLTuftMesh::RenderSelf(const TGLRenderInfo& ri) {
    // The callback runs only when something will be drawn. An empty mesh therefore leaves the
    // link-or-skin flag, which Bind sets through this hook, as it was.
    if (OnBeforeRender && HasGeometry()) OnBeforeRender();
    TGLBaseSceneObject::RenderSelf(ri);
}

// Gives the box of what lies below the given height: the vertices under it and the points where
// strip edges cross it. When nothing does, it returns zeros with any false, so callers must test
// any before using the box.
glm::vec4 TGLTuftMesh::Bounds(float belowGround, bool& any) const {
    const TTuftMesh& m = Source();
    any = false;
    glm::vec4 b(0.0f);
    auto add = [&](float x, float z) {
        // The first point seeds the box. Growing it from the initial zeros would stretch every box
        // to the scene's origin.
        if (!any) b = glm::vec4(x, z, x, z);
        any = true;
        b = glm::vec4(std::min(b.x, x), std::min(b.y, z), std::max(b.z, x), std::max(b.w, z));
    };
    for (int i = 0; i < m.ObjectCount(); ++i) {
        if (!m.Object(i).Visible) continue;
        const std::vector<TTuftMeshVertexData>& d = m.Object(i).Data;
        for (size_t k = 0; k < d.size(); ++k) {
            const TTuftMeshVertexData& v = d[k];
            if (v.Vertex.y < belowGround) add(v.X(), v.Z());
            // The strip's edges from this vertex: to the next two.
            for (size_t j = k + 1; j <= k + 2 && j < d.size(); ++j) {
                const TTuftMeshVertexData& w = d[j];
                // An edge with both ends on one side has no crossing. The test also keeps the
                // division below from dividing by zero, since ends on different sides differ in
                // height.
                if ((v.Vertex.y < belowGround) == (w.Vertex.y < belowGround)) continue;
                // For ground 0 and an edge from height 0.2 down to -0.1, t is -0.2 / -0.3, about
                // 0.67, so the crossing lies two thirds of the way along.
                const float t = (belowGround - v.Vertex.y) / (w.Vertex.y - v.Vertex.y);
                add(v.X() + (w.X() - v.X()) * t, v.Z() + (w.Z() - v.Z()) * t);
            }
        }
    }
    return b;
}

// Takes the visible vertices at any height. An empty mesh gives zeros, which look just like a
// single point at the origin, so DepositRect asks HasVertices first.
glm::vec4 TGLTuftMesh::Bounds() const {
    const TTuftMesh& m = Source();
    bool any = false;
    glm::vec4 b(0.0f);
    for (int i = 0; i < m.ObjectCount(); ++i) {
        if (!m.Object(i).Visible) continue;
        for (const TTuftMeshVertexData& v : m.Object(i).Data) {
            if (!any) b = glm::vec4(v.X(), v.Z(), v.X(), v.Z());
            any = true;
            b.x = std::min(b.x, v.X());
            b.y = std::min(b.y, v.Z());
            b.z = std::max(b.z, v.X());
            b.w = std::max(b.w, v.Z());
        }
    }
    return b;
}

// Draws the visible objects one after another through a single buffer, each upload replacing the
// one before, so an object must be drawn before the next is uploaded. Without a current context
// nothing is drawn.
void TGLTuftMesh::DrawGeometry(const TGLRenderInfo&) {
    TGLContext* ctx = TGLContext::Current();
    if (!ctx) return;
    ctx->VertexArray().Bind();
    FVbo.Bind();
    const GLsizei stride = sizeof(TTuftMeshVertexData);
    glDisable(GL_CULL_FACE); // both faces: the meshes are seen from above and below
    const TTuftMesh& m = Source();
    for (int i = 0; i < m.ObjectCount(); ++i) {
        const TTuftMeshObject& o = m.Object(i);
        if (!o.Visible || o.Data.size() < 3) continue;
        // The brush rebuilds its meshes every frame: upload as they are.
        FVbo.Upload(o.Data, TGLBufferUsage::buStream);
        // With a buffer bound, OpenGL reads the pointer argument as a byte offset into it. The
        // setting is kept in the bound vertex array and refers to the buffer bound at that moment,
        // hence both binds above.
        auto attrib = [&](GLuint loc, GLint n, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        // The locations 0 to 4 are position, texture coordinate, normal, colour and attribute; the
        // vertex shaders must declare their inputs at the same numbers.
        attrib(0, 3, kTuftVertexOffset);
        attrib(1, 3, kTuftTexCoordOffset);
        attrib(2, 3, kTuftNormalOffset);
        attrib(3, 4, kTuftColorOffset);
        attrib(4, 4, kTuftAttribOffset);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(o.Data.size()));
    }
    // Enabled locations are remembered by the context's vertex array, so the fifth is switched off
    // before the array is let go.
    glDisableVertexAttribArray(4);
    TGLVertexArray::Unbind();
}

std::vector<TTuftMeshVertexData> MakeFootprintEllipse(float cx, float cz, float rx, float rz, float depth,
                                                      TVector4f color, int slices) {
    // Fewer than three slices would not enclose an area, so three is the least: a triangle.
    slices = std::max(3, slices);
    auto vertex = [&](float x, float z, float u, float v) {
        TTuftMeshVertexData d;
        d.Vertex = {x, -depth, z};
        d.Color = color;
        d.TexCoord = {u, v, 0.0f};
        d.Attrib = {0.5f, 0.0f, 0.0f, 0.0f};
        d.Normal = {0.0f, depth, 0.0f};
        return d;
    };
    // Rim points p0..pn-1 zig-zagged into one strip: p0, p1, pn-1, p2, pn-2, ...
    std::vector<TTuftMeshVertexData> rim;
    for (int i = 0; i < slices; ++i) {
        const double a = 2.0 * std::numbers::pi * i / slices;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // Texture coordinates follow the rim with the centre at 0.5, 0.5: angle 0 gives 1, 0.5
        // whatever the radii.
        rim.push_back(vertex(cx + rx * c, cz + rz * s, 0.5f + 0.5f * c, 0.5f + 0.5f * s));
    }
    std::vector<TTuftMeshVertexData> out{rim[0]};
    // Six slices give the order 0, 1, 5, 2, 4, 3. Both ends meet at 3, which the test adds only
    // once; with five slices they pass each other after 0, 1, 4, 2, 3.
    for (int lo = 1, hi = slices - 1; lo <= hi; ++lo, --hi) {
        out.push_back(rim[static_cast<size_t>(lo)]);
        if (hi != lo) out.push_back(rim[static_cast<size_t>(hi)]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Values

float FootprintWater(const TFootprintWaterInput& in) {
    const float w = in.Wetness;
    // Surface capacity enters here and again in the product below, so it acts squared: wetness
    // 0.5, capacity 0.4 and modulation 1 give 0.5 * 0.4 * 0.4 = 0.08.
    const float y = w * in.SurfaceCapacity;
    // The eraser and the adjuster use this larger amount: wetness 0.5 gives 5.6 with the adjuster
    // on and 10.6 otherwise.
    const float z = w + (in.PigmentAdjusterOn ? 5.0f : 10.0f) + 0.1f;
    float water;
    // The eraser or adjuster comes first, whatever the capacity. For a normal brush, zero wetness
    // or zero capacity yields a slightly negative amount rather than zero, and a much smaller one
    // in lite mode.
    if (in.EraserOrAdjuster)
        water = z;
    else if (y != 0.0f)
        water = in.FeibaiModulation * y * in.SurfaceCapacity;
    else
        water = in.LiteMode ? -0.0001f : -0.1f;
    // Small amounts are lifted to a floor: 0.05 becomes 0.074, while 0.04 and below, negatives
    // included, pass unchanged.
    if (water > 0.04f && water < 0.074f) water = 0.074f;
    // The override comes last, so its value skips the floor above: an override of 0.05 stays 0.05.
    if (in.Override) water = in.OverrideValue;
    return water;
}

// The setters store their value and recompute the whole output, so it cannot lag behind them. The
// lattice height is passed each time because it is not kept here.
void TPaperTextureScaling::SetScale(float v, int32_t lbmHeight) {
    Scale = v;
    Update(lbmHeight);
}
void TPaperTextureScaling::SetStreakScale(float v, int32_t lbmHeight) {
    StreakScale = v;
    Update(lbmHeight);
}
void TPaperTextureScaling::SetAspectRatio(float v, int32_t lbmHeight) {
    AspectRatio = v;
    Update(lbmHeight);
}
// The scale is relative to a lattice 512 rows high: scale 1.5 on 1024 rows gives 3, and an aspect
// ratio of 0.5 makes the second component 1.5. TexFlag is read only here, so changing it alone
// shows up at the next update.
void TPaperTextureScaling::Update(int32_t lbmHeight) {
    EffectiveScale = Scale * (static_cast<float>(lbmHeight) / 512.0f);
    StreakScaleHundredth = StreakScale * 0.01f;
    Output = {EffectiveScale, EffectiveScale * AspectRatio, StreakScaleHundredth, TexFlag ? 1.0f : 0.0f};
}

// ---------------------------------------------------------------------------------------------------
// Binding

TSimDeposition::TSimDeposition(TModPaintSim& sim) : FSim(sim) {}

TSimDeposition::~TSimDeposition() {
    // These callbacks capture this but are stored in the simulation's renderers. Left in place,
    // they would be called on a destroyed object at the next pass.
    for (TGLFBORenderer* r : {&FSim.FBOFootprintUpdate, &FSim.FBODryMaskUpdate}) {
        r->OnBeforeRender = nullptr;
        r->OnSetTextureTargets = nullptr;
        r->OnAfterRender = nullptr;
    }
    for (const char* h : {"ShFootprintApply", "ShFootprintSApply", "ShFootprintEraseApply",
                          "ShFootprintEx2Apply", "ShDryMaskApply"})
        FSim.SetApplyHandler(h, nullptr);
    // The meshes carry render hooks that capture this too, so they leave the scene as well. Bind
    // may never have run, hence the null test.
    for (TGLTuftMesh* m : {FMesh, FMainMesh})
        if (m && m->Parent()) m->Parent()->RemoveChild(m);
}

// Attaches the before, targets and after callbacks of both passes and the handlers that feed their
// programs. The two passes share SetTargets and AfterRender, which work from whatever list the
// pass's own before-callback made.
void TSimDeposition::Bind() {
    TGLFBORenderer& fp = FSim.FBOFootprintUpdate;
    fp.OnBeforeRender = [this](TGLFBORenderer& r) { FootprintBeforeRender(r); };
    fp.OnSetTextureTargets = [this](TGLFBORenderer& r, TGLTextureArray& t) { SetTargets(r, t); };
    fp.OnAfterRender = [this](TGLFBORenderer& r) { AfterRender(r); };
    TGLFBORenderer& dm = FSim.FBODryMaskUpdate;
    dm.OnBeforeRender = [this](TGLFBORenderer& r) { DryMaskBeforeRender(r); };
    dm.OnSetTextureTargets = [this](TGLFBORenderer& r, TGLTextureArray& t) { SetTargets(r, t); };
    dm.OnAfterRender = [this](TGLFBORenderer& r) { AfterRender(r); };

    FSim.SetApplyHandler("ShFootprintApply", [this](TGLSLShader& s) { ShFootprintApply(s); });
    FSim.SetApplyHandler("ShFootprintSApply", [this](TGLSLShader& s) { ShFootprintSApply(s); });
    FSim.SetApplyHandler("ShFootprintEraseApply", [this](TGLSLShader& s) { ShFootprintEraseApply(s); });
    FSim.SetApplyHandler("ShFootprintEx2Apply", [this](TGLSLShader& s) { ShFootprintEx2Apply(s); });
    FSim.SetApplyHandler("ShDryMaskApply", [this](TGLSLShader& s) { ShDryMaskApply(s); });

    // A repeated Bind finds the meshes already made and only sets the callbacks again, so the
    // scene does not gain a second pair.
    if (!FMesh) {
        // The link mesh first, then the skins (the order of the main window's brush meshes).
        FMesh = &FSim.DCEffectors->AddChild<TGLTuftMesh>("GLFootprintMesh");
        FMesh->Material = FSim.GLTuftMesh->Material;
        FMesh->OnBeforeRender = [this] { FDrawingLinkMesh = true; };
        FMainMesh = &FSim.DCEffectors->AddChild<TGLTuftMesh>("GLFootprintMainMesh");
        FMainMesh->Material = FSim.GLTuftMesh->Material;
        FMainMesh->OnBeforeRender = [this] { FDrawingLinkMesh = false; };
        // No own geometry: the skins exist only once the brush head plugs its main mesh in.
        FMainMesh->Visible = false;
    }
    // Filled only when empty, so a rectangle function that was set earlier keeps its place.
    if (!FSim.Host.GetBrushDepositRect)
        FSim.Host.GetBrushDepositRect = [this](TDim2D mapDim, int margin) {
            return DepositRect(mapDim, margin);
        };
}

// Asks the layer manager on each call instead of keeping the set, so a change of active layer is
// followed. It throws when there is no initialised paper, and the callers rely on that instead of
// testing the result.
TActiveLayerMLPPSet TSimDeposition::Set() const {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    return Paper->LayerManager->ActiveMLPPSet();
}

// The host's answer wins when that hook is bound; otherwise the simulation's own mode decides.
bool TSimDeposition::Lite() const {
    return Host.LiteMode ? Host.LiteMode() : FSim.LiteMode();
}

float TSimDeposition::Setting(TSettingId id) const {
    return FSim.Settings.Float(id);
}

bool TSimDeposition::SettingOn(TSettingId id) const {
    return FSim.Settings.Bool(id);
}

bool TSimDeposition::RenderingLinkMesh() const {
    return FDrawingLinkMesh && On(Host.RenderingLinkMesh);
}

// Joins the link mesh, taken at any height, with the part of the skins below ground level. With
// neither, the rectangle is empty, not a small box around the origin.
TMyRect TSimDeposition::DepositRect(TDim2D mapDim, int margin) const {
    if (!FMesh) return TMyRect{0, 0, 0, 0};
    bool any = FMesh->HasVertices();
    glm::vec4 b = any ? FMesh->Bounds() : glm::vec4(0.0f);
    // The skins count only while their mesh is plugged in and the host says it is in use, the same
    // condition that makes them visible.
    if (FMainMesh && FMainMesh->Mesh && On(Host.MainMeshInUse)) {
        bool skins = false;
        const glm::vec4 s = FMainMesh->Bounds(Val(Host.GroundLevel, 0.0f), skins);
        if (skins) {
            b = any ? UnionBounds(b, s) : s;
            any = true;
        }
    }
    return any ? BoundsToRect(b, mapDim, margin) : TMyRect{0, 0, 0, 0};
}

TMyRect TSimDeposition::DropsRect(TDim2D mapDim) const {
    const TSimParticles* ps = FSim.Particles();
    bool any = false;
    const glm::vec4 b = ps ? ps->DepositBounds(any) : glm::vec4(0.0f);
    return any ? BoundsToRect(b, mapDim, 0) : TMyRect{0, 0, 0, 0};
}

TMyRect TSimDeposition::BoundsToRect(const glm::vec4& b, TDim2D mapDim, int margin) const {
    const TVector2f plane = Host.PaperPlaneSize ? Host.PaperPlaneSize() : TVector2f(10.0f, 10.0f);
    // Scene x runs left to right over the plane's width; scene z from the bottom row (+z) upwards.
    auto col = [&](float x) { return (x / plane.x + 0.5f) * static_cast<float>(mapDim.Width); };
    auto row = [&](float z) { return (0.5f - z / plane.y) * static_cast<float>(mapDim.Height); };
    TMyRect r;
    // On a 10 by 10 plane and a 512 by 512 map, x from -1 to 1 gives columns 204.8 to 307.2, so
    // Left is 203 and Right 309 with no margin. The extra pixel on each side covers rounding.
    r.Left = static_cast<int32_t>(std::floor(col(b.x))) - 1 - margin;
    r.Right = static_cast<int32_t>(std::ceil(col(b.z))) + 1 + margin;
    // Rows run against z, so the largest z gives the top edge: z from -2 to 2 in the same map
    // gives Top 152 and Bottom 360.
    r.Top = static_cast<int32_t>(std::floor(row(b.w))) - 1 - margin;
    r.Bottom = static_cast<int32_t>(std::ceil(row(b.y))) + 1 + margin;
    // Clamping keeps the box inside the map. Bounds wholly off one side collapse to zero width or
    // height there, which leaves an empty rectangle.
    r.Left = std::clamp(r.Left, 0, mapDim.Width);
    r.Right = std::clamp(r.Right, 0, mapDim.Width);
    r.Top = std::clamp(r.Top, 0, mapDim.Height);
    r.Bottom = std::clamp(r.Bottom, 0, mapDim.Height);
    return r;
}

void TSimDeposition::ApplyScissor(TGLFBORenderer& fbo, TDim2D mapDim) {
    FSim.ApplyBrushScissor(fbo, mapDim);
    // Without a scissor the pass already covers the whole map, so there is nothing to widen for
    // the drops.
    if (!fbo.ScissorEnabled()) return;
    // Ink drops (sprayer and dripper) deposit through the same passes: the box takes them in.
    const TMyRect drops = DropsRect(mapDim);
    if (drops.IsEmpty()) return;
    const TGLScissorBox& b = fbo.ScissorBox();
    const TMyRect brush{b.X, b.Y, b.X + b.Width, b.Y + b.Height};
    // An empty brush box is left out of the union, as its position would otherwise pull the result
    // towards it.
    const TMyRect r = brush.IsEmpty() ? drops : TMyRect::Union(brush, drops);
    fbo.SetScissorBox({r.Left, r.Top, r.Width(), r.Height()});
}

// Gathers the inputs for FootprintWater from the host and the settings. The shader uniforms and
// the stepper's hook both come here, so they work from the same rule.
float TSimDeposition::CurrentFootprintWater() const {
    TFootprintWaterInput in;
    in.FeibaiModulation = Val(Host.FeibaiModulation, 1.0f);
    in.Wetness = Val(Host.Wetness, 0.5f);
    in.SurfaceCapacity = Setting(TPaperMatCtl::FrameSlider_Surf_Capacity);
    in.EraserOrAdjuster = EraserOrAdjuster();
    in.PigmentAdjusterOn = AdjusterOn();
    in.LiteMode = Lite();
    in.Override = SettingOn(TSettingsCtl::CheckBox_ws_override);
    in.OverrideValue = Setting(TSettingsCtl::FrameSlider_ws_Override);
    return FootprintWater(in);
}

// ---------------------------------------------------------------------------------------------------
// Renderer callbacks

void TSimDeposition::PreparePong(TGLFBORenderer& fbo, TDim2D mapDim) {
    // The scissor state and rectangle are recorded for AfterRender, which has to bring back
    // exactly the area prepared here.
    FScissored = fbo.ScissorEnabled();
    FRectDim = mapDim;
    if (FScissored) {
        const TGLScissorBox& b = fbo.ScissorBox();
        FRect = {b.X, b.Y, b.X + b.Width, b.Y + b.Height};
    } else {
        FRect = {0, 0, mapDim.Width, mapDim.Height};
    }
    // Pong must hold the old paint before drawing, because pixels the brush misses are not written
    // and would otherwise come back with older content. Targets without a ping-pong set are drawn
    // in place and need no copy.
    for (const TTarget& t : FTargets) {
        if (!t.Set) continue;
        if (FScissored)
            TexOp->CopyTexture(*t.Set->PongTex(t.Index), *t.Set->PingTex(t.Index), FRect);
        else
            t.Set->CopyPingToPong(t.Index);
    }
    // The copies drew through their own frame buffer: set the pass's scissor again.
    if (FScissored) fbo.SetScissorBox(fbo.ScissorBox());
    fbo.SetSize(mapDim);
}

void TSimDeposition::UpdateMainMeshVisibility() {
    // Run before both passes, so a main mesh plugged in or taken out between passes is noticed.
    if (FMainMesh) FMainMesh->Visible = FMainMesh->Mesh && On(Host.MainMeshInUse);
}

void TSimDeposition::FootprintBeforeRender(TGLFBORenderer& fbo) {
    const TActiveLayerMLPPSet set = Set();
    UpdateMainMeshVisibility();
    const bool lite = Lite(), eraser = EraserActive(), quick = On(Host.QuickStroke);
    const bool dryOnDry = On(Host.DryOnDry);
    const char* brush;
    // The order of the tests is the order of precedence: lite mode, eraser or adjuster, quick
    // stroke, oil, then dry or plain. A quick stroke in oil mode thus uses the Ex2 program, not
    // the oil one.
    if (lite) {
        FProgram = EraserOrAdjuster() ? fpFootprintExS : fpFootprintS;
        brush = FProgram == fpFootprintExS ? "ShFootprintExS" : "ShFootprintS";
    } else if (EraserOrAdjuster()) {
        FProgram = quick ? fpFootprintErase : fpFootprintEx;
        brush = quick ? "ShFootprintErase" : "ShFootprintEx";
    } else if (quick) {
        FProgram = fpFootprintEx2;
        brush = "ShFootprintEx2";
    } else if (FSim.RenderMode() == rmOil) {
        // Oil lays its body colour itself: the colour passes are off while the oil display shows.
        FProgram = fpFootprintOil;
        brush = "ShFootprintOil";
    } else {
        FProgram = dryOnDry ? fpFootprintDry : fpFootprint;
        brush = dryOnDry ? "ShFootprintDry" : "ShFootprint";
    }
    FSim.SetSimShaders(nullptr, &FSim.Sh(brush), bcNone);

    // Targets follow the program's outputs: a target the program does not write would be left
    // undefined under the brush.
    FTargets.clear();
    // A target is either one named texture of a ping-pong set or, with a null set, a texture drawn
    // in place. SupPaintMap is of the second kind, so it is neither copied beforehand nor flipped
    // afterwards.
    auto pp = [](TGLMatLibPingPong* s, const char* n) { return TTarget{s, s->IndexOf(n), nullptr}; };
    TGLTexture* sup = Paper->SupPaintMap();
    // The order within each list is the order in which SetTargets attaches the textures, so it has
    // to match the numbering of the program's outputs.
    switch (FProgram) {
    case fpFootprintS:
        // The lite brush lays its ink with its water.
        FTargets = {pp(set.WetMask, "MaskMap"), pp(set.PaintMap, "PaintMap")};
        break;
    case fpFootprintExS:
        FTargets = {pp(set.WetMask, "MaskMap")};
        break;
    case fpFootprintEx:
        FTargets = {pp(set.LBM, "Dist0Map")};
        break;
    case fpFootprintErase:
        FTargets = {pp(set.LBM, "Dist0Map")};
        // Only the eraser in new-stroke mode also writes the paint and its wet mask; the adjuster
        // gets the water alone.
        if (eraser && On(Host.NewStrokeMode)) {
            FTargets.push_back(pp(set.PaintMap, "PaintMap"));
            FTargets.push_back(pp(set.WetMask, "MaskMap"));
        }
        break;
    case fpFootprint:
    case fpFootprintEx2:
        FTargets = {pp(set.LBM, "Dist0Map"), TTarget{nullptr, -1, sup}};
        break;
    case fpFootprintDry:
        FTargets = {pp(set.LBM, "Dist0Map"), TTarget{nullptr, -1, sup}, pp(set.WetMask, "MaskMap")};
        break;
    case fpFootprintOil:
        FTargets = {pp(set.LBM, "Dist0Map"), TTarget{nullptr, -1, sup}, pp(set.PaintMap, "PaintMap")};
        break;
    }
    // The lite programs list no lattice texture, so their pass takes the size of the wet mask.
    TDim2D dim = lite ? set.WetMask->GetDim() : set.LBM->GetDim();
    // A lattice coarser than the paint map cannot share a frame buffer with the paint-map-sized
    // targets: the brush is drawn over the lattice first, then again over the paint map with a
    // stand-in target in the lattice's place (the programs' paint-map outputs do not read the water).
    const TDim2D paint = set.WetMask->GetDim();
    // With a lattice of 512 and a paint map of 1024, a footprint takes two renders: the first
    // writes only the water at 512, the second the other targets at 1024. Passes with a single
    // target never split.
    const bool split = !lite && !(dim == paint) && FTargets.size() > 1;
    if (!split) {
        FPaintPassPending = false;
    } else if (!FPaintPassPending) {
        // Keeping just the first entry works because the water map leads every list that can be
        // split. The pending flag, which the stepper can read through its hook, says the second
        // render is still due.
        FTargets.resize(1);
        FPaintPassPending = true;
    } else {
        if (!FLatticeStandIn) {
            FLatticeStandIn = std::make_unique<TGLTexture>();
            FLatticeStandIn->SetFormat(tfRGBAFloat16);
        }
        if (!(FLatticeStandIn->Dim() == paint)) FLatticeStandIn->SetBlankSize(paint);
        FTargets[0] = TTarget{nullptr, -1, FLatticeStandIn.get()};
        FPaintPassPending = false;
        dim = paint;
    }
    // FootprintCommon passes this size to the program, so it must be that of the current half of a
    // split pass.
    FTargetDim = dim;
    ApplyScissor(fbo, dim);
    PreparePong(fbo, dim);
}

void TSimDeposition::DryMaskBeforeRender(TGLFBORenderer& fbo) {
    const TActiveLayerMLPPSet set = Set();
    UpdateMainMeshVisibility();
    // The eraser and the adjuster share the extended program; an ordinary brush writes the mask
    // alone.
    const bool extended = EraserOrAdjuster();
    FSim.SetSimShaders(nullptr, &FSim.Sh(extended ? "ShDryMaskEx" : "ShDryMask"), bcNone);
    FTargets.clear();
    TGLMatLibPingPong* dp = set.DryPaint;
    FTargets.push_back({dp, dp->IndexOf("DryMaskMap"), nullptr});
    // Settled paint and its attributes are written only when the tool may touch them. As textures
    // are flipped one by one, leaving them out keeps their current content.
    if (extended && On(Host.ApplyToSettledPaint, true)) {
        FTargets.push_back({dp, dp->IndexOf("DryPaintMap"), nullptr});
        FTargets.push_back({dp, dp->IndexOf("DryAttribMap"), nullptr});
    }
    const TDim2D dim = Paper->PaintSimDimensons.GetDryMaskDim();
    ApplyScissor(fbo, dim);
    PreparePong(fbo, dim);
}

void TSimDeposition::SetTargets(TGLFBORenderer&, std::vector<TGLTexture*>& targets) {
    // The program draws into pong while the handlers bind ping for reading, so no ping-pong
    // texture is read and written at once.
    for (const TTarget& t : FTargets)
        targets.push_back(t.Set ? t.Set->PongTex(t.Index) : t.InPlace);
}

void TSimDeposition::AfterRender(TGLFBORenderer& fbo) {
    // Under a scissor, pong was refreshed only inside the rectangle, so a flip would show old
    // content around it; the area is copied back instead. Without one, all of pong is valid and a
    // flip is enough.
    for (const TTarget& t : FTargets) {
        if (!t.Set) continue;
        // Only what this pass wrote: the rectangle back into ping, or a flip of that one texture.
        if (FScissored)
            TexOp->CopyTexture(*t.Set->PingTex(t.Index), *t.Set->PongTex(t.Index), FRect);
        else
            t.Set->Flip(t.Index);
    }
    FSim.ReleaseBrushScissor(fbo);
    FSim.SetSimShaders(nullptr, nullptr, bcNone);
}

// ---------------------------------------------------------------------------------------------------
// Apply handlers

// Shared by the footprint and dry-mask programs, each of which reads its own part.
void TSimDeposition::BrushCommon(TGLSLShader& s) {
    TGLSLShader::TOptionalGroup group(s);
    s.SetUniform("uGroundLevel", Val(Host.GroundLevel, 0.0f));
    s.SetUniform("uFullContactDepth", FullContactDepth);
    // Stripes reach the program only in full mode; otherwise it gets 0 even if the host reports
    // them in use.
    const bool stripe = On(Host.StripesInUse) && FSim.FullMode();
    s.SetUniform("uStripeInUse", stripe ? 1.0f : 0.0f);
}

void TSimDeposition::FootprintCommon(TGLSLShader& s) {
    TGLSLShader::TOptionalGroup group(s); // the footprint programs each read their own part
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uDist0Map", *set.LBM->PingTex(set.LBM->IndexOf("Dist0Map")));
    s.SetTexture("uMaskMap", *set.WetMask->PingTex(set.WetMask->IndexOf("MaskMap")));
    s.SetUniform("uFootprintWater", CurrentFootprintWater());
    s.SetUniform("uTargetSize", glm::vec2(static_cast<float>(FTargetDim.Width), static_cast<float>(FTargetDim.Height)));
}

// Smooths twice: the position along the loading moves 15% of the way to its goal, then the colour
// moves 15% towards the sample there. Every call advances this state, so calling it more than once
// for a pass would speed up the change.
TVector4f TSimDeposition::SmoothedColor() {
    auto colorAt = [this](float t) { return Host.ColorAt ? Host.ColorAt(t) : TestColor; };
    const float c = Val(Host.LowestPointColorIndex, 0.0f);
    // The index maps 1 to position 0, 0 to 0.5 and -1 to 1. Starting at 0 with index 0, the
    // position is 0.075 after one call.
    FSmoothT += ((1.0f - c) / 2.0f - FSmoothT) * 0.15f;
    const TVector4f sample = colorAt(FSmoothT);
    // A restart takes the sample as it is, so no colour from before bleeds in; the position keeps
    // its own smoothing.
    if (FRestartSmoothedColor) {
        FSmoothColor = sample;
        FRestartSmoothedColor = false;
    } else {
        FSmoothColor += (sample - FSmoothColor) * 0.15f;
    }
    return FSmoothColor;
}

void TSimDeposition::ShFootprintApply(TGLSLShader& s) {
    if (!FSim.Initialized()) return;
    BrushCommon(s);
    FootprintCommon(s);
    // Tag tells the programs that share this handler apart: 1 needs only the eraser strength on
    // top of the common values, and 2 also reads the paint map.
    if (s.Tag == 1) {
        s.SetUniform("uEraserStrength", Val(Host.EraserStrength, 1.0f));
        return;
    }
    BrushMarks(s);
    if (s.Tag == 2) {
        const TActiveLayerMLPPSet set = Set();
        s.SetTexture("uPaintMap", *set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap")));
    }
    auto colorAt = [this](float t) { return Host.ColorAt ? Host.ColorAt(t) : TestColor; };
    // The loading is smoothed as it comes (premultiplied colours mix by their alpha) and laid as
    // straight colour with its alpha as the concentration, as the colour passes read SupPaintMap.
    const TVector4f smooth = On(Host.LoadingPremultiplied) ? TBrushLoading::Unpremultiplied(SmoothedColor())
                                                           : SmoothedColor();
    const TVector4f deposit = Host.DepositColor ? Host.DepositColor() : colorAt(0.0f);
    // With stripes in use the first colour is the deposit colour, unsmoothed; otherwise both
    // colours are the smoothed one.
    s.SetUniform("uColor0", On(Host.StripesInUse) ? deposit : smooth);
    s.SetUniform("uColor1", smooth);
    const glm::vec2 m = Host.MotionVector ? Host.MotionVector() : glm::vec2(0.0f);
    const float len = glm::length(m);
    const float p = Val(Host.Pressure, 0.5f);
    // The motion needed before the pusher takes full effect falls with pressure: 0.01 up to
    // pressure 0.9, then down to 0 at pressure 1.
    const float d = SmoothStep(0.0f, 0.1f, 1.0f - p);
    // Above that threshold the motion is scaled to unit length, so the pusher is 0.75 long. Below
    // it the motion keeps its small size: 0.005 at pressure 0.5 gives k = 1 and a length of
    // 0.00375. Zero motion never reaches the division, since 0 is not above the threshold.
    const float k = len > d * 0.01f ? 1.0f / len : std::min(len / 0.0001f, 1.0f);
    s.SetUniform("uPusher", glm::vec3(On(Host.PusherMode) ? 1.0f : 0.0f, m.x * k * 0.75f, -m.y * k * 0.75f));
}

void TSimDeposition::ShFootprintSApply(TGLSLShader& s) {
    if (!FSim.Initialized()) return;
    BrushCommon(s);
    const TActiveLayerMLPPSet set = Set();
    // Both lite programs read the wet mask, so it is bound before the tag separates them.
    s.SetTexture("uMaskMap", *set.WetMask->PingTex(set.WetMask->IndexOf("MaskMap")));
    if (s.Tag == 1) {
        // The eraser's program reads only its strength.
        s.SetUniform("uEraserStrength", Val(Host.EraserStrength, 1.0f));
        return;
    }
    s.SetTexture("uPaintMap", *set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap")));
    s.SetUniform("uCalliColorCMY", FSim.FCalliColorCMY);
    s.SetUniform("uFootprintWater", CurrentFootprintWater());
}

void TSimDeposition::ShFootprintEraseApply(TGLSLShader& s) {
    if (!FSim.Initialized()) return;
    BrushCommon(s);
    // This program is chosen only for the eraser or adjuster, so the water set here is the large
    // amount, wetness plus 10.1 or 5.1.
    FootprintCommon(s);
    const TActiveLayerMLPPSet set = Set();
    s.SetTexture("uPaintMap", *set.PaintMap->PingTex(set.PaintMap->IndexOf("PaintMap")));
    s.SetUniform("uEraserStrength", Val(Host.EraserStrength, 1.0f));
}

void TSimDeposition::ShFootprintEx2Apply(TGLSLShader& s) {
    // Its program lays the deposit the same way whatever the artwork's alpha mode.
    ShFootprintApply(s);
}

float DryMaskFrameRateFactor(bool on, float fpsMod, float pressMod, float pressure, float rate) {
    // A firm stroke deposits more per frame at lower frame rates (below 5 counts as 5); without a
    // measured rate there is nothing to compensate.
    if (!on || !(rate > 0.0f)) return 1.0f;
    // The weight grows smoothly with pressure up to pressMod. With pressMod at 0 or less, any
    // pressure above 0 gets the full correction and none gets no correction.
    float f = 1.0f;
    if (pressMod > 0.0f)
        f = SmoothStep(0.0f, pressMod, pressure);
    else if (pressure <= 0.0f)
        f = 0.0f;
    // With fpsMod 0.3, 30 frames per second gives 60 / 30 = 2 at full weight and 1.5 at half. At
    // 60 the factor is 1, and at 120 it drops to 0.5, so fast frames deposit less.
    return (fpsMod * 200.0f / std::max(rate, 5.0f) - 1.0f) * f + 1.0f;
}

void TSimDeposition::ShDryMaskApply(TGLSLShader& s) {
    if (!FSim.Initialized()) return;
    BrushCommon(s);
    const TActiveLayerMLPPSet set = Set();
    TGLMatLibPingPong& dp = *set.DryPaint;
    s.SetTexture("uDryMaskMap", *dp.PingTex(dp.IndexOf("DryMaskMap")));
    const float p = Val(Host.Pressure, 0.5f);
    // Tag 0 is the ordinary brush program; the other branch feeds the extended one picked in
    // DryMaskBeforeRender.
    if (s.Tag == 0) {
        // The dry-brush marks and their accumulation rate.
        const float phase = RenderingLinkMesh() ? 0.0f : On(Host.FirstFrameOfStroke) ? 2.0f : 1.0f;
        // Phase 0 marks the link mesh and wins even on the first frame of a stroke; the skins get
        // 2 on that frame and 1 afterwards.
        s.SetUniform("uStrokePhase", phase);
        BrushMarks(s);
        const float w = Val(Host.MasterWetness, 0.5f), a = Val(Host.MotionAlpha, 1.0f);
        const float e = DryMaskFrameRateFactor(
            SettingOn(TSettingsCtl::CheckBox_FPS_Acc_Mod), Setting(TSettingsCtl::FrameSlider_FPSMod),
            Setting(TSettingsCtl::FrameSlider_FPSMod_PressMod), p, Val(Host.NonIdleFrameRate, 0.0f));
        // Wetness fades the rate in between 0.02 and 0.08, so a brush at 0.02 or drier adds
        // nothing. Pressure runs it from 0.05 to 0.5: at pressure 0.5, with wetness 0.5 and the
        // other factors 1, it is 0.275.
        s.SetUniform("uAccumRate", SmoothStep(0.02f, 0.08f, w) * (p * 0.45f + 0.05f) * a * e);
        s.SetUniform("uRidgeMode", FSim.RenderMode() == rmOil ? FSim.Settings.Int(TOilPaintCtl::ComboBox_RidgeMode) : 0);
        s.SetUniform("uMax", FSim.Settings.Float(TSystemSettingsCtl::SpinEdit_uMax));
    } else {
        // The eraser's and the adjuster's program.
        const bool settled = On(Host.ApplyToSettledPaint, true);
        s.SetTexture("uDryPaintMap", *dp.PingTex(dp.IndexOf("DryPaintMap")));
        s.SetTexture("uDryAttribMap", *dp.PingTex(dp.IndexOf("DryAttribMap")));
        s.SetUniform("uApply", glm::vec2(1.0f, settled ? 1.0f : 0.0f));
        s.SetUniform("uEraserStrength", Val(Host.EraserStrength, 1.0f));
        // The middle adjuster value is 1 + (k - 1) * h. At pressure 0.5, h is 1.5: degree 1 gives
        // -0.5, degree 0 gives 0.25, and degree -1 gives 1 at any pressure.
        const float h = p * 3.0f, deg = Setting(TSettingsCtl::FrameSlider_Rubber_Degree);
        const float k = deg * -0.5f + 0.5f; // lighten
        // The last component is scaled by the frame time, so the blend follows elapsed time rather
        // than the number of frames. It is 0 without a clock or when settled paint is left alone.
        s.SetUniform("uAdjuster",
                     glm::vec3(AdjusterOn() ? 1.0f : 0.0f, (k - 1.0f) * h + 1.0f,
                               settled ? Setting(TSettingsCtl::FrameSlider_Rubber_Lerp) *
                                             static_cast<float>(Host.FrameTime ? Host.FrameTime() : 0.0)
                                       : 0.0f));
    }
}

} // namespace lw

// ---------------------------------------------------------------------------------------------------
// The stepper

namespace lw {

// Sets the two hooks that read the stepper outright, but fills the stepper's own hooks only where
// they are empty, so earlier bindings survive. The lambdas hold references both ways, so neither
// object may be called through them after the other is gone.
void TSimDeposition::BindStepper(TSimStepper& stepper) {
    Host.DryOnDry = [&stepper] { return stepper.DepositionState == dsDryOnDry; };
    Host.FrameTime = [&stepper] { return stepper.LastDeltaTime; };
    if (!stepper.Host.FootprintWater)
        stepper.Host.FootprintWater = [this] { return CurrentFootprintWater(); };
    if (!stepper.Host.FootprintPaintPassPending)
        stepper.Host.FootprintPaintPassPending = [this] { return FPaintPassPending; };
    // The host's hook is looked up at each call, so it may be bound after this; until then the
    // eraser counts as off.
    if (!stepper.Host.EraserActive)
        stepper.Host.EraserActive = [this] { return Host.EraserActive && Host.EraserActive(); };
}

} // namespace lw

namespace lw {

// Wires the stepper to the deposition passes and the simulation's frame body, then to the flow
// passes if there are any. A null flow is allowed and just ends the wiring early.
void ConnectSimStepper(TSimStepper& stepper, TModPaintSim& sim, TSimDeposition& deposition,
                       TSimFlowPasses* flow) {
    deposition.BindStepper(stepper);
    sim.Host.StepperFrameBody = [&stepper] { stepper.StepFrame(0.0, true); };
    if (!flow) return;
    TFlowPassHost& h = flow->Host;
    // The flow passes read the stepper's live state through these hooks rather than copies, and
    // ClearSlowFrame writes back to it.
    h.FrameCount = [&stepper] { return stepper.FrameCount; };
    h.WetAreaLock = [&stepper] { return stepper.WetAreaLock; };
    h.SlowFrame = [&stepper] { return stepper.SlowFrame; };
    h.ClearSlowFrame = [&stepper] { stepper.SlowFrame = false; };
    h.AdvectionScheme = [&stepper] { return stepper.AdvectionScheme; };
    h.ApplyScissorBox = [&stepper](TGLFBORenderer& fbo) { stepper.ApplyScissorBox(fbo); };
    // This hook is copied as it stands now, unlike those above, so the stepper's must be bound
    // before this call. One the flow passes already have is kept.
    if (!h.CtrlPressed && stepper.Host.CtrlPressed) h.CtrlPressed = stepper.Host.CtrlPressed;
}

} // namespace lw
