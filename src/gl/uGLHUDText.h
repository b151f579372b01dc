#pragma once
// Text over the view in viewport pixels from a bitmap font: an atlas texture with one rectangle and
// one advance per glyph. Whoever makes the font rasterises the atlas (the forms layer with the
// application's font); this layer only lays glyphs out and draws them, like TGLHUDSprite. A text's
// width is the sum of its glyphs' advances. A character the atlas lacks draws the font's replacement
// glyph.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uPixels32.h"

namespace lw {

struct TGLGlyph {
    uint32_t CodePoint = 0;
    // The glyph's rectangle in the atlas (pixels, row 0 at the top).
    int X = 0, Y = 0, W = 0, H = 0;
    // From the pen position on the line's top to the rectangle's top-left corner.
    float OffsetX = 0.0f, OffsetY = 0.0f;
    float Advance = 0.0f;
};

struct TGLBitmapFontData {
    TPixels32 Atlas; // white glyphs in the alpha channel, row 0 at the top
    std::vector<TGLGlyph> Glyphs;
    float LineHeight = 0.0f;
    uint32_t Replacement = 0xFFFD; // drawn for characters without a glyph
};

class TGLBitmapFont {
public:
    explicit TGLBitmapFont(std::string name = {});
    TGLBitmapFont(const TGLBitmapFont&) = delete;
    TGLBitmapFont& operator=(const TGLBitmapFont&) = delete;

    const std::string& Name() const { return FName; }
    // Takes the atlas and the glyphs. A glyph whose rectangle reaches outside the atlas is clipped to
    // it. Without the replacement code point among the glyphs, the first glyph stands in.
    void Load(TGLBitmapFontData data);
    bool Loaded() const { return !FGlyphs.empty(); }
    float LineHeight() const { return FLineHeight; }
    // The glyph drawn for a code point (the replacement for one the atlas lacks); nullptr when the
    // font is empty.
    const TGLGlyph* Glyph(uint32_t codePoint) const;
    // The sum of the advances of the text's characters (UTF-8; invalid bytes count as replacements).
    float TextWidth(std::string_view text) const;
    int TextWidthPx(std::string_view text) const;
    // The material the glyphs are drawn with (the atlas and the HUD texture program).
    TGLMaterialLibrary& Library() { return FLibrary; }
    static constexpr const char* AtlasMaterial = "Atlas";
    // The halo of the text being drawn (set by the text before its draw; alpha 0: none).
    glm::vec4 DrawHalo{0.0f};

private:
    std::string FName;
    std::vector<TGLGlyph> FGlyphs;
    std::unordered_map<uint32_t, size_t> FIndex;
    size_t FReplacement = 0;
    float FLineHeight = 0.0f;
    TGLMaterialLibrary FLibrary;
    TGLSLShader FShader{"ShHUDTexture"};
};

// The code points of a UTF-8 text; an invalid byte gives U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

// One line of text drawn with a bitmap font. Position.x and Position.y place it in viewport pixels
// (y down): centred, the text's middle sits there; left-justified, its left edge. Vertically the
// line is centred on Position.y. FontScale scales the glyphs.
class TGLHUDText : public TGLMesh {
public:
    enum TAlignment { taLeftJustify, taCenter };
    explicit TGLHUDText(std::string name = {}) : TGLMesh(std::move(name)) {}

    TGLBitmapFont* Font() const { return FFont; }
    void SetFont(TGLBitmapFont* font);
    const std::string& Text() const { return FText; }
    void SetText(std::string text);
    TAlignment Alignment = taCenter;
    glm::vec4 ModulateColor{1.0f};
    // Drawn under the glyphs, one pixel off diagonally, in the same draw; alpha 0: no halo.
    glm::vec4 HaloColor{0.0f};
    glm::vec2 FontScale{1.0f};
    // Free integer for the owner (the brush label's halo colour).
    int Tag = 0;
    // The text's width in viewport pixels at the current scale.
    float TextWidth() const;

protected:
    bool HasGeometry() const override;
    void RenderSelf(const TGLRenderInfo& ri) override;
    glm::mat4 DrawModelMatrix() const override;
    glm::mat4 DrawViewProjection(const TGLRenderInfo& ri) const override;

private:
    void Rebuild();
    TGLBitmapFont* FFont = nullptr;
    std::string FText;
    bool FDirty = true;
};

} // namespace lw
