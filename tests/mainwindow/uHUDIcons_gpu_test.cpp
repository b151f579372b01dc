// The HUD's text and icons on the real driver: glyphs land where the layout puts them, a character
// the atlas lacks draws the replacement box, the colour tints the text; a disabled bar with the
// "bin only" option draws just the clear icon, found by name in the two-icon simple set; the bar and
// its hint label drawn from one atlas give the pixels each sprite and the label give on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

// A picture whose every texel differs from its neighbours, edges included (colour and alpha), so a
// texel read from the wrong place or a neighbour bleeding in shows.
TPixels32 Pattern(int w, int h, uint32_t seed) {
    TPixels32 p;
    p.SetSize(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x * 73 + y * 151) + seed * 89u) * 2654435761u;
            p.At(x, y) = (v & 0x00FFFFFFu) | (((v >> 24) | 0x20u) << 24);
        }
    return p;
}

// Glyphs 'a' and 'b' of different shapes, their rectangles at the atlas's edges.
TGLBitmapFontData TwoGlyphFont() {
    TGLBitmapFontData d;
    d.Atlas = Pattern(10, 7, 7);
    d.Glyphs = {{'a', 0, 0, 5, 7, 0, 0, 5.5f}, {'b', 5, 1, 5, 6, 1, 1, 6}, {0xFFFD, 0, 0, 5, 7, 0, 0, 5}};
    d.LineHeight = 8;
    return d;
}

struct TBarFixture {
    TGLSLShader Shader{"ShHUDTexture"};
    TGLMaterialLibrary ML{"MLIcons"};
    TGLBitmapFont Font{"Font"};
    TGLHUDText BrushLabel{"GLBrushLabel"};
    TIconManager Icons;
    TGLCamera Camera{"Camera"};
    TGLMemoryViewer V;
    static constexpr int W = 64, H = 40;
    TBarFixture() {
        Shader.SetVertexProgram(std::string(GetResource("TexSimple.vp")));
        Shader.SetFragmentProgram(std::string(GetResource("HUDTexture.fp")));
        Shader.Enabled = true;
        Font.Load(TwoGlyphFont());
        BrushLabel.SetFont(&Font);
        Icons.Init(&BrushLabel, &Font, nullptr, 1.0f);
        SetTopDownCamera(Camera);
        V.Camera = &Camera;
        V.BackgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
        V.SetSize(W, H);
    }
    THUDIcon& Add(const char* name, TPixels32 picture, float x, float y, float w, float h) {
        TGLLibMaterial& m = ML.Add(name);
        m.Shader = &Shader;
        m.Blending = bmTransparency;
        m.Texture.SetPicture(std::move(picture));
        THUDIcon& i = Icons.AddIcon(name, x, y, &ML, nullptr);
        i.Width = w;
        i.Height = h;
        return i;
    }
    std::vector<uint32_t> Draw(const std::function<void(const TGLRenderInfo&)>& draw) {
        TGLDummyCube root("Root");
        root.AddChild<TGLDirectOpenGL>("Draw").OnRender = draw;
        V.Render(root);
        std::vector<uint32_t> px(static_cast<size_t>(W * H));
        V.ReadPixels(0, 0, W, H, ttUnsignedByte, px.data());
        return px;
    }
    // The bar as the manager draws it, and as each sprite and the label draw themselves in the same
    // order (the label right after the icon under the pointer).
    std::vector<uint32_t> Batched() {
        return Draw([this](const TGLRenderInfo& ri) { Icons.Render(ri, ri.ViewportWidth); });
    }
    std::vector<uint32_t> OneByOne() {
        return Draw([this](const TGLRenderInfo& ri) {
            for (int k = 0; k < Icons.Count(); ++k) {
                THUDIcon& i = Icons.Icon(k);
                i.Render(ri);
                if (i.IsCursorOnRect() && Icons.IconLabel().Visible) Icons.IconLabel().Render(ri);
            }
        });
    }
};

// The largest difference of one channel between two pictures.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int d = 0;
    for (size_t k = 0; k < a.size(); ++k)
        for (int c = 0; c < 32; c += 8)
            d = std::max(d, std::abs(static_cast<int>((a[k] >> c) & 0xFFu) - static_cast<int>((b[k] >> c) & 0xFFu)));
    return d;
}

TEST_F(GLTest, TheBarFromOneAtlasDrawsWhatEachSpriteAndTheLabelDrawOnTheirOwn) {
    TBarFixture f;
    // One to one on whole pixels; between pixels; stretched; the last one under the label.
    f.Add("IconOpen", Pattern(8, 8, 1), 8, 30, 8, 8);
    f.Add("IconSave", Pattern(8, 6, 2), 22.5f, 30.25f, 8, 6);
    f.Add("IconClear", Pattern(6, 6, 3), 38, 30, 11, 9);
    f.Add("IconUndo", Pattern(12, 12, 4), 30, 12, 12, 12);
    f.Icons.Icon(1).SetText("ab");
    f.BrushLabel.Position.x = 27;
    f.Icons.UpdateLabelPosition({27, 40, 0}, TBarFixture::W);

    // At rest: pixel for pixel the sprites' picture; a call for each run of icons alike (on whole
    // pixels, between them, on whole pixels).
    TSCursor away;
    away.FPos = {60, 2};
    f.Icons.ProcessInteraction(away);
    const std::vector<uint32_t> rest = f.Batched();
    EXPECT_EQ(f.Icons.Batch().LastDrawCalls(), 3);
    EXPECT_LE(MaxDifference(rest, f.OneByOne()), 1);

    // The pointer on the second icon: its label goes between it and the later icons, halo and all.
    TSCursor over;
    over.FPos = {22, 30};
    f.Icons.ProcessInteraction(over);
    const std::vector<uint32_t> hover = f.Batched();
    ASSERT_TRUE(f.Icons.IconLabel().Visible);
    EXPECT_NE(hover, rest);
    EXPECT_LE(MaxDifference(hover, f.OneByOne()), 1);

    // A new picture reaches the atlas.
    f.ML.Find("IconOpen")->Texture.SetPicture(Pattern(8, 8, 9));
    EXPECT_LE(MaxDifference(f.Batched(), f.OneByOne()), 1);
}

TEST_F(GLTest, AnIconTheAtlasCannotStandInForDrawsOnItsOwnInItsPlace) {
    TBarFixture f;
    f.Add("IconOpen", Pattern(8, 8, 1), 12, 20, 16, 16);
    THUDIcon& turned = f.Add("IconSave", Pattern(8, 8, 2), 20, 20, 16, 16); // overlaps both neighbours
    turned.Rotation = 30.0f;
    f.Add("IconClear", Pattern(8, 8, 3), 28, 20, 16, 16);
    f.ML.Find("IconClear")->Texture.SetMagFilter(maNearest);
    TSCursor away;
    away.FPos = {60, 2};
    f.Icons.ProcessInteraction(away);
    EXPECT_LE(MaxDifference(f.Batched(), f.OneByOne()), 1);
}

} // namespace
} // namespace lw
