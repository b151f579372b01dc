// The HUD's text and icons on the real driver: glyphs land where the layout puts them, a character
// the atlas lacks draws the replacement box, the colour tints the text; a disabled bar with the
// "bin only" option draws just the clear icon, found by name in the two-icon simple set.
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "uGLMemoryViewer.h"
#include "uGLShader.h"
#include "uHUDIcons.h"
#include "uResources.h"
#include "uSCursor.h"

namespace lw {
namespace {

using test::GLTest;

// 'a' a solid 4 x 4 block; the replacement a 4 x 4 hollow box.
TGLBitmapFontData BlockFont() {
    TGLBitmapFontData d;
    d.Atlas.SetSize(8, 4, 0x00FFFFFFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            d.Atlas.At(x, y) = 0xFFFFFFFFu;
            if (x == 0 || y == 0 || x == 3 || y == 3) d.Atlas.At(4 + x, y) = 0xFFFFFFFFu;
        }
    d.Glyphs = {{'a', 0, 0, 4, 4, 0, 0, 4}, {0xFFFD, 4, 0, 4, 4, 0, 0, 4}};
    d.LineHeight = 4;
    return d;
}

struct TView {
    TGLCamera Camera{"Camera"};
    TGLMemoryViewer V;
    std::vector<uint32_t> Px;
    TView() {
        SetTopDownCamera(Camera);
        V.Camera = &Camera;
        V.SetSize(16, 8);
    }
    void Render(TGLBaseSceneObject& root) {
        V.Render(root);
        Px.assign(16 * 8, 0);
        V.ReadPixels(0, 0, 16, 8, ttUnsignedByte, Px.data());
    }
    uint32_t At(int x, int yFromTop) const { return Px[static_cast<size_t>(7 - yFromTop) * 16 + x]; }
};

TEST_F(GLTest, HUDTextDrawsItsGlyphsAndTheReplacementForTheRest) {
    TGLBitmapFont font("Block");
    font.Load(BlockFont());
    font.Library().Find(TGLBitmapFont::AtlasMaterial)->Texture.SetMinFilter(miNearest);
    font.Library().Find(TGLBitmapFont::AtlasMaterial)->Texture.SetMagFilter(maNearest);
    TGLDummyCube root("Root");
    auto& text = root.AddChild<TGLHUDText>("Text");
    text.SetFont(&font);
    text.Alignment = TGLHUDText::taLeftJustify;
    text.SetText("a\u00E9"); // the second character is not in the atlas
    text.Position = {2, 4, 0}; // left edge x 2, line centred on y 4: rows 2..5
    text.ModulateColor = {1, 0, 0, 1};
    TView v;
    v.Render(root);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inA = x >= 2 && x < 6 && y >= 2 && y < 6;
            const bool inBox = x >= 6 && x < 10 && y >= 2 && y < 6;
            const bool boxEdge = inBox && (x == 6 || x == 9 || y == 2 || y == 5);
            const uint32_t expected = inA || boxEdge ? 0xFF0000FFu : 0u;
            EXPECT_EQ(v.At(x, y), expected) << x << "," << y;
        }
    EXPECT_FLOAT_EQ(text.TextWidth(), 8.0f);
}

TEST_F(GLTest, ADisabledBarWithTheBinOptionDrawsOnlyTheClearIcon) {
    TGLSLShader shader("ShHUDTexture");
    shader.SetVertexProgram(std::string(GetResource("TexSimple.vp")));
    shader.SetFragmentProgram(std::string(GetResource("HUDTexture.fp")));
    shader.Enabled = true;
    TGLMaterialLibrary ml("MLIcons");
    for (const char* n : {"IconUndo", "IconClear"}) {
        TGLLibMaterial& m = ml.Add(n);
        m.Shader = &shader;
        TPixels32 p;
        p.SetSize(2, 2, 0xFFFFFFFFu);
        m.Texture.SetPicture(p);
    }
    TIconManager icons;
    // The simple set: two icons; the clear icon is the second.
    icons.AddIcon("IconUndo", 4, 4, &ml, nullptr);
    icons.AddIcon("IconClear", 12, 4, &ml, nullptr);
    for (int i = 0; i < 2; ++i)
        icons.Icon(i).Width = icons.Icon(i).Height = 4;
    icons.SetTempDisabled(true);
    icons.RenderJustGabbageBin = true;
    TGLDummyCube root("Root");
    auto& node = root.AddChild<TGLDirectOpenGL>("DGLHUDIcons");
    node.OnRender = [&icons](const TGLRenderInfo& ri) { icons.Render(ri, ri.ViewportWidth); };
    TView v;
    v.Render(root);
    EXPECT_EQ(v.At(4, 4), 0u);          // the undo icon stays hidden
    EXPECT_EQ(v.At(12, 4), 0xFFFFFFFFu); // the clear icon shows at full shade
    // Without the option a disabled bar draws nothing.
    icons.RenderJustGabbageBin = false;
    v.Render(root);
    EXPECT_EQ(v.At(12, 4), 0u);
}

TEST_F(GLTest, AnIconWithoutItsImageDrawsNothingButStillTakesPresses) {
    TGLMaterialLibrary ml("MLIcons");
    ml.Add("IconOpen");
    TIconManager icons;
    int presses = 0;
    icons.AddIcon("IconOpen", 8, 4, &ml, [&presses](THUDIcon&) { ++presses; });
    TGLDummyCube root("Root");
    auto& node = root.AddChild<TGLDirectOpenGL>("DGLHUDIcons");
    node.OnRender = [&icons](const TGLRenderInfo& ri) { icons.Render(ri, ri.ViewportWidth); };
    TView v;
    v.Render(root);
    EXPECT_EQ(v.At(8, 4), 0u);
    TSCursor c;
    c.FPos = {8, 4};
    c.SetIsDown(true);
    EXPECT_TRUE(icons.ProcessInteraction(c));
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace lw
