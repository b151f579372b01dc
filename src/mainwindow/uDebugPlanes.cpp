/*
 * Shows the textures of material libraries as a grid of labelled planes under one dummy cube, for
 * looking into the simulation's buffers. ReCreateDebugPlanes drives it: it picks the shader,
 * clears the old planes, asks Sources for groups of libraries and has MakeGroup and MakePlane
 * build a plane per material, sized and spaced from the hidden template plane. The simulation
 * planes and the undo/redo planes are kept in separate arrays, so the latter can be rebuilt alone.
 * The planes read the shader through a shared reference to FCurrent, and the scene tree owns them
 * while the arrays hold bare pointers.
 */
#include "uDebugPlanes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "uGLShader.h"

namespace lw {

namespace {

constexpr float kTemplateHeight = 2.0f; // scene units
constexpr float kGap = 1.15f;           // a plane's pitch in plane sizes
constexpr float kLabelGrow = 2.0f;      // the planes' labels, readable with the whole grid in view

const char* kPlainVP = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 lwModelViewProj;
out vec2 vUV;
void main() { vUV = aTexCoord; gl_Position = lwModelViewProj * vec4(aPosition, 1.0); }
)";
const char* kPlainFP = R"(#version 330 core
in vec2 vUV;
uniform sampler2D lwMaterialTexture;
out vec4 c;
void main() { c = vec4(texture(lwMaterialTexture, vUV).rgb, 1.0); }
)";

// A plane of the texture view: it draws its library material through the view's choice of program
// (the texture-visualisation shader or a plain texture program) and leaves the material as it was.
class TDebugPlane : public TGLPlane {
public:
    // The program is held as a reference to the caller's pointer, so assigning that pointer
    // switches the existing planes at once. The pointer variable must outlive the plane.
    TDebugPlane(std::string name, float w, float h, TGLSLShader*& program)
        : TGLPlane(std::move(name), w, h), FProgram(program) {}

protected:
    // The library material is shared with other users, so its shader is swapped only for this draw
    // and put back on an exception too. Nothing is drawn when the material does not resolve or no
    // program is chosen.
    void RenderSelf(const TGLRenderInfo& ri) override {
        TGLLibMaterial* m = Material.Resolve();
        if (!m || !FProgram) return;
        TGLSLShader* was = m->Shader;
        m->Shader = FProgram;
        try {
            TGLPlane::RenderSelf(ri);
        } catch (...) {
            m->Shader = was;
            throw;
        }
        m->Shader = was;
    }

private:
    TGLSLShader*& FProgram;
};

} // namespace

// The scale stands to the right of the absolute matrix, so it acts in the text's own space; the
// negative y turns the glyphs' vertical axis over.
glm::mat4 TGLFlatText::DrawModelMatrix() const {
    return glm::scale(AbsoluteMatrix(), glm::vec3(FontScale.x, -FontScale.y, 1.0f));
}

glm::mat4 TGLFlatText::DrawViewProjection(const TGLRenderInfo& ri) const {
    return ri.Projection * ri.View;
}

// Builds the fixed part of the view, hidden at first: the template, the two dry mask planes and
// the channel label. SetChannel and SetLabelScale come last because they write to the label.
TTextureVis::TTextureVis(TGLBaseSceneObject& parent, TGLBitmapFont* font) : Font(font) {
    DCDebug = &parent.AddChild<TGLDummyCube>("DCDebug");
    DCDebug->Visible = false;
    DCDebugPlanes = &DCDebug->AddChild<TGLDummyCube>("DCDebugPlanes");
    GLPlaneDebugTemplate = &DCDebug->AddChild<TGLPlane>("GLPlaneDebugTemplate", kTemplateHeight, kTemplateHeight);
    LayPlaneOnPaper(*GLPlaneDebugTemplate, 0.0f);
    GLPlaneDebugTemplate->Visible = false;
    // These two planes live as long as the view and are not in the plane arrays, so
    // ClearDebugPlanes leaves them alone; ReCreateDebugPlanes only changes their material and
    // visibility.
    auto dry = [this](const char* name) {
        TGLPlane& p = DCDebug->AddChild<TDebugPlane>(name, kTemplateHeight, kTemplateHeight, FCurrent);
        LayPlaneOnPaper(p, 0.0f);
        p.Visible = false;
        return &p;
    };
    GLPlane_DryMask_Undo = dry("GLPlane_DryMask_Undo");
    GLPlane_DryMask_Redo = dry("GLPlane_DryMask_Redo");
    GLDebugChannelLabel = &DCDebug->AddChild<TGLFlatText>("GLDebugChannelLabel");
    LayPlaneOnPaper(*GLDebugChannelLabel, 0.01f);
    GLDebugChannelLabel->Position = {0.0f, 0.01f, -kTemplateHeight * 0.75f};
    GLDebugChannelLabel->SetFont(font);
    SetChannel(0);
    SetLabelScale(1.0f);
}

TTextureVis::~TTextureVis() = default;

// A mode outside 0 to 4 reads as RGB.
const char* TTextureVis::ChannelText(int mode) {
    static const char* const t[] = {"RGB", "R", "G", "B", "A"};
    return mode >= 0 && mode <= 4 ? t[mode] : "RGB";
}

glm::vec4 TTextureVis::ChannelColour(int mode) {
    switch (mode) {
    case 1: return {1.0f, 0.0f, 0.0f, 1.0f};
    case 2: return {0.0f, 1.0f, 0.0f, 1.0f};
    case 3: return {0.0f, 0.0f, 1.0f, 1.0f};
    default: return {0.85f, 0.85f, 0.85f, 1.0f};
    }
}

// Opaque pixels with red in bits 16 to 23, green in 8 to 15 and blue lowest. With width 9, x = 1
// gives t = 0.125, halfway between the first two stops: (43.5, 8, 57), rounded to 0xFF2C0839.
TPixels32 TTextureVis::ChannelRamp(int width) {
    struct TStop {
        float At;
        glm::vec3 Colour; // 0..255
    };
    static const TStop kStops[] = {{0.0f, {0, 0, 4}},         {0.25f, {87, 16, 110}}, {0.5f, {188, 55, 84}},
                                   {0.75f, {249, 142, 9}}, {1.0f, {252, 255, 164}}};
    TPixels32 r;
    // At least two pixels, as the position below divides by Width - 1.
    r.SetSize(std::max(width, 2), 1);
    for (int x = 0; x < r.Width; ++x) {
        const float t = static_cast<float>(x) / static_cast<float>(r.Width - 1);
        size_t i = 1;
        // Finds the segment whose upper stop is at or above t; the bound keeps i on the last stop
        // at most.
        while (i + 1 < std::size(kStops) && t > kStops[i].At)
            ++i;
        const TStop &a = kStops[i - 1], &b = kStops[i];
        const glm::vec3 c = glm::mix(a.Colour, b.Colour, (t - a.At) / (b.At - a.At));
        const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        r.At(x, 0) = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return r;
}

void TTextureVis::SetChannel(int mode) {
    GLDebugChannelLabel->SetText(ChannelText(mode));
    GLDebugChannelLabel->ModulateColor = ChannelColour(mode);
}

// A scale of zero or less counts as 1. At 2 the base is 0.0025, giving 0.0075 for the channel
// label and 0.005 for the plane labels. Planes made later take the stored FLabelScale in AddLabel.
void TTextureVis::SetLabelScale(float dpiScale) {
    FLabelScale = 0.005f / (dpiScale > 0.0f ? dpiScale : 1.0f);
    GLDebugChannelLabel->FontScale = glm::vec2(FLabelScale * 3.0f);
    for (TArrayofGLPlaneArray* a : {&GLDebugPlaneArrays, &GLDebugPlaneArraysUndoRedoBuffer})
        for (TGLPlaneArray& g : *a)
            for (TGLPlane* p : g)
                for (int i = 0; i < p->ChildCount(); ++i)
                    if (auto* t = dynamic_cast<TGLFlatText*>(&p->Child(i))) t->FontScale = glm::vec2(FLabelScale * kLabelGrow);
}

void TTextureVis::SetTemplateAspect(float aspect) {
    // Written as a negation so that NaN is refused as well. Planes already made keep their size
    // until they are created again.
    if (!(aspect > 0.0f)) return;
    GLPlaneDebugTemplate->Width = GLPlaneDebugTemplate->Height * aspect;
}

// The template and the two dry mask planes are not counted.
int TTextureVis::PlaneCount() const {
    int n = 0;
    for (const TArrayofGLPlaneArray* a : {&GLDebugPlaneArrays, &GLDebugPlaneArraysUndoRedoBuffer})
        for (const TGLPlaneArray& g : *a)
            n += static_cast<int>(g.size());
    return n;
}

// RemoveChild frees the plane with its labels, so the pointers in the arrays are dead until
// clear() drops them. The dial is disabled meanwhile and enabled again on the exception path too.
void TTextureVis::ClearDebugPlanes(TArrayofGLPlaneArray& arrays) {
    if (Sources.DialTempDisable) Sources.DialTempDisable(true);
    try {
        for (TGLPlaneArray& g : arrays)
            for (TGLPlane* p : g)
                if (p && p->Parent()) p->Parent()->RemoveChild(p); // freed here
        arrays.clear();
    } catch (...) {
        if (Sources.DialTempDisable) Sources.DialTempDisable(false);
        throw;
    }
    if (Sources.DialTempDisable) Sources.DialTempDisable(false);
}

// The label is a child of the plane, so it moves and is freed with it. The small z offset keeps it
// off the plane's own surface.
void TTextureVis::AddLabel(TGLPlane& plane, const std::string& text, float y, bool first) {
    auto& t = plane.AddChild<TGLFlatText>(first ? "Label" : "LabelLibrary");
    t.SetFont(Font);
    t.SetText(text);
    t.FontScale = glm::vec2(FLabelScale * kLabelGrow);
    t.ModulateColor = first ? glm::vec4(1.0f) : glm::vec4(0.75f, 0.85f, 1.0f, 1.0f);
    t.HaloColor = {0.0f, 0.0f, 0.0f, 0.8f};
    t.Position = {0.0f, y, 0.01f};
}

TGLPlane* TTextureVis::MakePlane(TGLMaterialLibrary& lib, int index, const TDebugPlaneGroup& g, int place) {
    const TGLPlane& tpl = *GLPlaneDebugTemplate;
    TGLLibMaterial& m = lib[index];
    auto& p = DCDebugPlanes->AddChild<TDebugPlane>(lib.Name() + "." + m.Name(), tpl.Width, tpl.Height,
                                                   FCurrent);
    p.Direction = tpl.Direction;
    p.Up = tpl.Up;
    // Refers to the material by library and name; the plane resolves it when it draws.
    p.Material = {&lib, m.Name()};
    const int w = m.Texture.Width(), h = m.Texture.Height();
    // The template's height with the texture's aspect; no wider than the template.
    if (w > 0 && h > 0) {
        // With a 2 x 2 template, a 1024 x 512 texture first gets width 4, which is too wide, and
        // ends as 2 x 1; a 512 x 1024 one becomes 1 x 2. A texture without a size keeps the
        // template's.
        p.Width = tpl.Height * static_cast<float>(w) / static_cast<float>(h);
        if (p.Width > tpl.Width) {
            p.Width = tpl.Width;
            p.Height = tpl.Width * static_cast<float>(h) / static_cast<float>(w);
        }
    }
    // The pitch comes from the template and not from the fitted plane, so cells line up whatever
    // the textures' aspects. For a 2 x 2 template it is 2.3: column 1, place 2 of a horizontal
    // group lies at x = -6.9.
    const float pitchX = tpl.Width * kGap, pitchZ = tpl.Height * kGap;
    const float along = static_cast<float>(place);
    // Columns run leftwards from the paper, rows down the view.
    const float x = -(g.Column + (g.Horizontal ? along : 0.0f)) * pitchX;
    const float z = (g.Row + (g.Horizontal ? 0.0f : along)) * pitchZ;
    p.Position = {x, tpl.Position.y, z};
    char size[48];
    std::snprintf(size, sizeof size, "%d x %d", std::max(w, 0), std::max(h, 0));
    AddLabel(p, g.Prefix + m.Name() + " (" + size + ")", p.Height / 2.0f + 0.2f, true);
    AddLabel(p, lib.Name(), -p.Height / 2.0f - 0.18f, false);
    return &p;
}

TGLPlaneArray TTextureVis::MakeGroup(const TDebugPlaneGroup& g) {
    TGLPlaneArray planes;
    // The place runs on across the group's libraries, so they form one unbroken row or column; a
    // null library takes no place.
    int place = 0;
    for (TGLMaterialLibrary* lib : g.Libraries) {
        if (!lib) continue;
        for (int i = 0; i < lib->Count(); ++i)
            planes.push_back(MakePlane(*lib, i, g, place++));
    }
    return planes;
}

void TTextureVis::ReCreateDebugPlanes(bool displayPingBuffer, bool recreateUndoBufferOnly) {
    // The plain program is set up once, on the first call.
    if (!FPlain.Enabled) {
        FPlain.SetVertexProgram(kPlainVP);
        FPlain.SetFragmentProgram(kPlainFP);
        FPlain.Enabled = true;
    }
    TGLSLShader* vis = Sources.TexVisShader ? Sources.TexVisShader() : nullptr;
    // Existing planes see this choice at once through their reference to FCurrent; the plain
    // program steps in when the visualisation shader is not wanted or not there.
    FCurrent = CacheUseVisShader && vis ? vis : &FPlain;
    GLPlaneDebugTemplate->Visible = true;
    // The undo and redo planes show buffers the undo history may have freed already: they go first,
    // before anything (the message pump below among them) can draw them.
    ClearDebugPlanes(GLDebugPlaneArraysUndoRedoBuffer);
    for (TGLPlane* p : {GLPlane_DryMask_Undo, GLPlane_DryMask_Redo}) {
        p->Visible = false;
        p->Material = TGLMaterialRef{};
    }
    try {
        // The simulation planes are left standing when only the undo part is asked for, unless the
        // shader choice has changed since they were last built.
        if (!recreateUndoBufferOnly || FLastCacheUseShowAlphaShader != CacheUseVisShader) {
            ClearDebugPlanes(GLDebugPlaneArrays);
            DisplayTarget = displayPingBuffer ? pdRawPing : pdRawPong;
            LHorizontal = false;
            if (Sources.SimulationGroups)
                for (const TDebugPlaneGroup& g : Sources.SimulationGroups(displayPingBuffer)) {
                    LHorizontal = g.Horizontal;
                    GLDebugPlaneArrays.push_back(MakeGroup(g));
                }
            LHorizontal = false;
            FLastCacheUseShowAlphaShader = CacheUseVisShader;
            if (Sources.ProcessMessages) Sources.ProcessMessages();
        }
        // Already emptied above, but handlers run by ProcessMessages could have filled it again;
        // without this the groups would then appear twice.
        ClearDebugPlanes(GLDebugPlaneArraysUndoRedoBuffer);
        if (Sources.UndoRedoGroups)
            for (const TDebugPlaneGroup& g : Sources.UndoRedoGroups())
                GLDebugPlaneArraysUndoRedoBuffer.push_back(MakeGroup(g));
        // A null peek hides the plane and leaves it without a material, so it keeps no reference
        // to an entry that is gone.
        for (bool redo : {false, true}) {
            TGLPlane* p = redo ? GLPlane_DryMask_Redo : GLPlane_DryMask_Undo;
            TGLLibMaterial* m = Sources.DryMaskPeek ? Sources.DryMaskPeek(redo) : nullptr;
            p->Visible = m != nullptr;
            p->Material = m ? TGLMaterialRef{m->Owner(), m->Name()} : TGLMaterialRef{};
        }
    } catch (...) {
        GLPlaneDebugTemplate->Visible = false;
        throw;
    }
    GLPlaneDebugTemplate->Visible = false;
}

} // namespace lw
