/*
 * Lays out one line of text as textured quads from a glyph atlas and draws it in viewport pixels.
 * TGLBitmapFont::Load fills the glyph table and the atlas texture, and TGLHUDText::Rebuild decodes
 * the text, looks up each glyph and builds the mesh from them. A different font or text only marks
 * the mesh stale; the next RenderSelf rebuilds it. Texts that use one font share its material and
 * DrawHalo, so each text writes its colour and halo there just before its own draw.
 */
#include "uGLHUDText.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "uResources.h"

namespace lw {

// The loop consumes at least one byte per turn, so it ends on any input. The bytes E2 82 AC start
// with 0x2, then take six bits from each following byte: 0x82, then 0x20AC.
std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<uint8_t>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // A bad lead, a sequence cut off by the end of the text or a wrong continuation byte skips
        // one byte only, so decoding picks up again at the next character: C3 41 gives U+FFFD and
        // then 'A'.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

TGLBitmapFont::TGLBitmapFont(std::string name) : FName(std::move(name)), FLibrary("ML" + FName) {
    FShader.SetVertexProgram(std::string(GetResource("TexSimple.vp")));
    FShader.SetFragmentProgram(std::string(GetResource("HUDText.fp")));
    FShader.VertexName = "TexSimple.vp";
    FShader.FragmentName = "HUDText.fp";
    // The callback captures this, which holds because a font can be neither copied nor moved. It
    // reads the atlas size and DrawHalo when it runs, so it follows a later Load and the text
    // being drawn. The lower bound of 1 avoids a division by zero for an empty atlas.
    FShader.OnApply = [this](TGLSLShader& s) {
        const TGLTexture& t = FLibrary.Find(AtlasMaterial)->Texture;
        s.SetUniform("uHaloColor", DrawHalo);
        s.SetUniform("uTexel", glm::vec2(1.0f / static_cast<float>(std::max(t.Width(), 1)),
                                         1.0f / static_cast<float>(std::max(t.Height(), 1))));
    };
    FShader.Enabled = true;
    TGLLibMaterial& m = FLibrary.Add(AtlasMaterial);
    m.Shader = &FShader;
    m.Blending = bmTransparency;
}

// Replaces all glyphs, so pointers obtained from Glyph before this call are no longer valid.
void TGLBitmapFont::Load(TGLBitmapFontData data) {
    FGlyphs.clear();
    FIndex.clear();
    FReplacement = 0;
    const int aw = data.Atlas.Width, ah = data.Atlas.Height;
    for (TGLGlyph g : data.Glyphs) {
        // Never sample outside the atlas: clip the rectangle to it.
        const int x0 = std::clamp(g.X, 0, aw), y0 = std::clamp(g.Y, 0, ah);
        // With an atlas 64 wide, a glyph at X 60 with W 10 gets x1 = 64 and so W 4. A negative
        // size counts as 0, which leaves a glyph that draws nothing but still advances.
        const int x1 = std::clamp(g.X + std::max(g.W, 0), 0, aw), y1 = std::clamp(g.Y + std::max(g.H, 0), 0, ah);
        g.X = x0;
        g.Y = y0;
        g.W = x1 - x0;
        g.H = y1 - y0;
        // The first glyph of a code point wins; later duplicates are dropped.
        if (FIndex.contains(g.CodePoint)) continue;
        FIndex.emplace(g.CodePoint, FGlyphs.size());
        FGlyphs.push_back(g);
    }
    if (auto it = FIndex.find(data.Replacement); it != FIndex.end()) FReplacement = it->second;
    FLineHeight = data.LineHeight;
    TGLLibMaterial& m = *FLibrary.Find(AtlasMaterial);
    // The atlas is moved away here, so its size has to be read before the glyphs are clipped.
    m.Texture.SetPicture(std::move(data.Atlas));
    m.Texture.SetMinFilter(miLinear);
    m.Texture.SetMagFilter(maLinear);
    m.Texture.SetWrap(twClampToEdge, twClampToEdge);
}

// The empty check comes first because FReplacement is 0 even when there is no glyph at that index.
const TGLGlyph* TGLBitmapFont::Glyph(uint32_t codePoint) const {
    if (FGlyphs.empty()) return nullptr;
    const auto it = FIndex.find(codePoint);
    return &FGlyphs[it == FIndex.end() ? FReplacement : it->second];
}

float TGLBitmapFont::TextWidth(std::string_view text) const {
    float w = 0.0f;
    for (uint32_t cp : DecodeUtf8(text))
        if (const TGLGlyph* g = Glyph(cp)) w += g->Advance;
    return w;
}

// Rounds the sum, not each advance: three advances of 4.4 give 13.2 and so 13, where rounding each
// would give 12.
int TGLBitmapFont::TextWidthPx(std::string_view text) const {
    return static_cast<int>(std::lround(TextWidth(text)));
}

// ---------------------------------------------------------------------------------------------

void TGLHUDText::SetFont(TGLBitmapFont* font) {
    if (font == FFont) return;
    FFont = font;
    FDirty = true;
}

void TGLHUDText::SetText(std::string text) {
    if (text == FText) return;
    FText = std::move(text);
    FDirty = true;
}

float TGLHUDText::TextWidth() const {
    return FFont ? FFont->TextWidth(FText) * FontScale.x : 0.0f;
}

bool TGLHUDText::HasGeometry() const {
    return FFont && FFont->Loaded() && !FText.empty();
}

// The layout is in unscaled font pixels around the origin. Position and FontScale enter through
// DrawModelMatrix, so changing them needs no rebuild.
void TGLHUDText::Rebuild() {
    FDirty = false;
    std::vector<TGLMeshVertex> v;
    std::vector<uint32_t> idx;
    if (!FFont || !FFont->Loaded()) {
        SetVertices({}, {});
        return;
    }
    TGLLibMaterial* m = FFont->Library().Find(TGLBitmapFont::AtlasMaterial);
    const float aw = static_cast<float>(std::max(m->Texture.Width(), 1));
    const float ah = static_cast<float>(std::max(m->Texture.Height(), 1));
    const float total = FFont->TextWidth(FText);
    // A centred text 40 wide starts at -20 and ends at 20; with a line height of 16 the line's top
    // is at -8.
    float pen = Alignment == taCenter ? -total / 2.0f : 0.0f;
    const float top = -FFont->LineHeight() / 2.0f;
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    for (uint32_t cp : DecodeUtf8(FText)) {
        const TGLGlyph* g = FFont->Glyph(cp);
        if (!g) continue;
        // A glyph without a rectangle, such as a space, adds no quad but still moves the pen
        // below.
        if (g->W > 0 && g->H > 0) {
            const float x0 = pen + g->OffsetX, y0 = top + g->OffsetY;
            const float x1 = x0 + static_cast<float>(g->W), y1 = y0 + static_cast<float>(g->H);
            const float u0 = static_cast<float>(g->X) / aw, v0 = static_cast<float>(g->Y) / ah;
            const float u1 = static_cast<float>(g->X + g->W) / aw, v1 = static_cast<float>(g->Y + g->H) / ah;
            const auto base = static_cast<uint32_t>(v.size());
            v.push_back({{x0, y0, 0.0f}, {u0, v0}, n, glm::vec4(1.0f)});
            v.push_back({{x1, y0, 0.0f}, {u1, v0}, n, glm::vec4(1.0f)});
            v.push_back({{x0, y1, 0.0f}, {u0, v1}, n, glm::vec4(1.0f)});
            v.push_back({{x1, y1, 0.0f}, {u1, v1}, n, glm::vec4(1.0f)});
            // The two triangles share the diagonal between corners 1 and 2. For the second quad
            // base is 4, giving 4 5 6 and 5 7 6.
            for (uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u})
                idx.push_back(base + k);
        }
        pen += g->Advance;
    }
    Primitive = pmTriangles;
    SetVertices(std::move(v), std::move(idx));
}

// The vertices are checked again after the rebuild because a text of blank glyphs is not empty yet
// yields no quads.
void TGLHUDText::RenderSelf(const TGLRenderInfo& ri) {
    if (!HasGeometry()) return;
    if (FDirty) Rebuild();
    if (Vertices().empty()) return;
    Material = {&FFont->Library(), TGLBitmapFont::AtlasMaterial};
    FFont->Library().Find(TGLBitmapFont::AtlasMaterial)->FrontDiffuse = ModulateColor;
    FFont->DrawHalo = HaloColor;
    TGLMesh::RenderSelf(ri);
}

// Scaling applies before the move, so Position stays in viewport pixels: a vertex at x = 10 with
// scale 2 and Position.x 100 lands at 120.
glm::mat4 TGLHUDText::DrawModelMatrix() const {
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(Position.x, Position.y, 0.0f));
    return glm::scale(m, glm::vec3(FontScale.x, FontScale.y, 1.0f));
}

// Passing the height as the bottom and 0 as the top makes y grow downwards; the camera plays no
// part.
glm::mat4 TGLHUDText::DrawViewProjection(const TGLRenderInfo& ri) const {
    return glm::ortho(0.0f, static_cast<float>(ri.ViewportWidth), static_cast<float>(ri.ViewportHeight), 0.0f,
                      -1.0f, 1.0f);
}

} // namespace lw
