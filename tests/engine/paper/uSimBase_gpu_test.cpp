// Whole-texture operations on llvmpipe, checked texel by texel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestContext.h"
#include "uGLScene.h"
#include "uSimBase.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

class TexOpTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        InitTextureOps();
    }
};

// A distinct value per texel, exactly representable in every format.
glm::vec4 Pattern(int x, int y) { return glm::vec4(x / 16.0f, y / 16.0f, (x + y) / 32.0f, 1.0f - x / 32.0f); }

void ExpectTexels(TGLTexture& t, const std::function<glm::vec4(int, int)>& want, float tol = 0.0f) {
    std::vector<glm::vec4> got = ReadTexels(t);
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(got[y * t.Width() + x][k], want(x, y)[k], tol) << "texel " << x << "," << y << " ch " << k;
}

TEST_F(TexOpTest, ClearWritesTheColourInEveryFormat) {
    for (TGLTextureFormat f : {tfRGBA, tfRGBAFloat16, tfRGBAFloat32}) {
        SCOPED_TRACE(TextureFormatName(f));
        TGLTexture t;
        FillTexture(t, 5, 3, f, Pattern);
        TexOp->ClearTexture(t, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
        ExpectTexels(t, [](int, int) { return glm::vec4(0.25f, 0.5f, 0.75f, 1.0f); }, 1.0f / 255.0f);
    }
}

TEST_F(TexOpTest, MaskedClearKeepsUnmaskedChannelsFromTheSource) {
    TGLTexture src, dst;
    FillTexture(src, 4, 4, tfRGBAFloat32, Pattern);
    FillTexture(dst, 4, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(7.0f); });
    TexOp->ClearTexture(dst, glm::vec4(-1.0f), glm::vec4(1, 1, 1, 0), &src);
    ExpectTexels(dst, [](int x, int y) { return glm::vec4(-1, -1, -1, Pattern(x, y).a); });
    // Mask (1,1,1,1) with a source is a plain clear.
    TexOp->ClearTexture(dst, glm::vec4(2.0f), glm::vec4(1.0f), &src);
    ExpectTexels(dst, [](int, int) { return glm::vec4(2.0f); });
    // Masked with the target as its own source goes through the viewer.
    TexOp->ClearTexture(src, glm::vec4(0.0f), glm::vec4(0, 1, 0, 1), &src);
    ExpectTexels(src, [](int x, int y) { return glm::vec4(Pattern(x, y).r, 0, Pattern(x, y).b, 0); });
}

TEST_F(TexOpTest, CopyIsExactAndCanNegate) {
    for (TGLTextureFormat f : {tfRGBA, tfRGBAFloat16, tfRGBAFloat32}) {
        SCOPED_TRACE(TextureFormatName(f));
        TGLTexture src, dst;
        FillTexture(src, 7, 5, f, Pattern);
        TexOp->CloneTex(dst, src);
        EXPECT_EQ(dst.Format(), f);
        ExpectTexels(dst, Pattern, f == tfRGBA ? 0.5f / 255.0f : 0.0f);
    }
    TGLTexture t;
    FillTexture(t, 3, 2, tfRGBAFloat32, Pattern);
    TexOp->Negate(t, tnNegateRGBOnly);
    ExpectTexels(t, [](int x, int y) {
        glm::vec4 p = Pattern(x, y);
        return glm::vec4(1 - p.r, 1 - p.g, 1 - p.b, p.a);
    });
    // Read-write copy of a texture into itself leaves it as it was.
    TexOp->CopyTexture(t, t, true);
    TexOp->Negate(t, tnNegateRGBOnly);
    ExpectTexels(t, Pattern);
}

TEST_F(TexOpTest, MirrorsAndTranslationMoveTexels) {
    TGLTexture t;
    FillTexture(t, 6, 4, tfRGBAFloat32, Pattern);
    FlipTextureHorizontal(t);
    ExpectTexels(t, [](int x, int y) { return Pattern(5 - x, y); });
    FlipTextureVertical(t);
    ExpectTexels(t, [](int x, int y) { return Pattern(5 - x, 3 - y); });
    // Each routine hands its own parameters: a plain transform after the flips copies unmirrored.
    TransformTexture(t);
    ExpectTexels(t, [](int x, int y) { return Pattern(5 - x, 3 - y); });

    TGLTexture u;
    FillTexture(u, 8, 4, tfRGBAFloat32, Pattern);
    TranslateTexture(u, glm::vec2(2.0f / 8.0f, -1.0f / 4.0f), glm::vec4(9.0f));
    ExpectTexels(u, [](int x, int y) {
        int sx = x - 2, sy = y + 1;
        return sx < 0 || sy > 3 ? glm::vec4(9.0f) : Pattern(sx, sy);
    });
}

TEST_F(TexOpTest, MultiplyAlphaBothWays) {
    auto px = [](int x, int) { return glm::vec4(0.5f, 1.0f, 0.25f, x * 0.25f); };
    TGLTexture src, dst;
    FillTexture(src, 4, 2, tfRGBAFloat32, px);
    FillTexture(dst, 4, 2, tfRGBAFloat32, [](int, int) { return glm::vec4(0.0f); });
    TexOp->MultiplyAlpha(src, dst, maMultiplyAlpha);
    ExpectTexels(dst, [&](int x, int y) {
        glm::vec4 p = px(x, y);
        return glm::vec4(glm::vec3(p) * p.a, p.a);
    });
    // In place, and back: colour divided by alpha; alpha 0 gives colour 0.
    TexOp->MultiplyAlpha(dst, maInverveMultiplyAlpha);
    ExpectTexels(dst, [&](int x, int y) { return x == 0 ? glm::vec4(0.0f) : px(x, y); });
}

TEST_F(TexOpTest, SimpleColourShaderFillsTheTarget) {
    TGLTexture t;
    FillTexture(t, 3, 3, tfRGBAFloat16, Pattern);
    TexOp->ProcessTexture(t, TexOpShaders().ShSimpleColor, false,
                          TSimpleColorParams{glm::vec4(0.125f, 0.25f, 0.5f, 0.75f)});
    ExpectTexels(t, [](int, int) { return glm::vec4(0.125f, 0.25f, 0.5f, 0.75f); });
    // Several targets in one pass; an empty list renders nothing.
    TGLTexture a, b;
    FillTexture(a, 2, 2, tfRGBA, Pattern);
    FillTexture(b, 2, 2, tfRGBA, Pattern);
    TexOp->ProcessTexture(TGLTextureArray{}, TexOpShaders().ShSimpleColor);
    ExpectTexels(a, Pattern, 0.5f / 255.0f);
}

TEST_F(TexOpTest, CropExpandKeepsTheImageInPlace) {
    TGLTexture t;
    FillTexture(t, 100, 80, tfRGBAFloat32, [](int x, int y) { return glm::vec4(x, y, 0, 1); });
    TexOp->CropExpand(t, 10, 0, 10, 20, glm::vec4(-1.0f));
    ASSERT_EQ(t.Dim(), (TDim2D{120, 100}));
    ExpectTexels(t, [](int x, int y) {
        bool in = x >= 10 && x < 110 && y < 80;
        return in ? glm::vec4(x - 10, y, 0, 1) : glm::vec4(-1.0f);
    });
    TGLTexture c;
    FillTexture(c, 100, 80, tfRGBAFloat32, [](int x, int y) { return glm::vec4(x, y, 0, 1); });
    TexOp->CropExpand(c, TMargin4i{-10, 0, -10, 0});
    ASSERT_EQ(c.Dim(), (TDim2D{80, 80}));
    ExpectTexels(c, [](int x, int y) { return glm::vec4(x + 10, y, 0, 1); });
    EXPECT_THROW(TexOp->CropExpand(c, -40, 0, -40, 0), ELumiwash);
}

TEST_F(TexOpTest, ARoutinesParametersLastForItsDrawOnly) {
    // The handler reads the record the routine handed with the draw (of that type only); after the
    // draw nothing is left for the next one, and no record can be handed outside a draw.
    TTexOpShaders shaders;
    TTextureOp op(&shaders);
    TGLSLShader& copy = shaders.ShOpCopyTexture;
    const TGLSLShader::TShaderEvent handler = copy.OnApply;
    std::vector<const TGLTexture*> seen;
    int wrongType = 0;
    copy.OnApply = [&](TGLSLShader& sh) {
        const TTextureCopyParams* in = ActiveTextureOp()->PassInput<TTextureCopyParams>();
        seen.push_back(in ? in->SrcCopyTexture : nullptr);
        wrongType += ActiveTextureOp()->PassInput<TTexSimpleParams>() != nullptr;
        handler(sh);
    };
    TGLTexture a, b;
    FillTexture(a, 4, 2, tfRGBAFloat32, Pattern);
    FillTexture(b, 4, 2, tfRGBAFloat32, [](int, int) { return glm::vec4(0.0f); });
    op.CopyTexture(b, a);
    ExpectTexels(b, Pattern);
    EXPECT_EQ(seen, (std::vector<const TGLTexture*>{&a}));
    EXPECT_EQ(wrongType, 0);
    EXPECT_EQ(op.PassInput<TTextureCopyParams>(), nullptr);
    EXPECT_THROW(op.SetPassInput(TTexSimpleParams{}), ELumiwash);
    EXPECT_THROW(HandPassInput(TTexSimpleParams{}), ELumiwash);
}

TEST_F(TexOpTest, CropExpandRefusesReEntry) {
    // A handler raised by the copy pass of a crop/expand starts another one on the same engine: it
    // is refused at once, the outer one completes, and the engine takes the next one afterwards.
    // The engine draws with programs of its own, so the handler is the test's alone.
    TTexOpShaders shaders;
    TTextureOp op(&shaders);
    TGLSLShader& copy = shaders.ShOpCopyTexture;
    const TGLSLShader::TShaderEvent prev = copy.OnApply;
    TGLTexture t, other;
    FillTexture(t, 4, 3, tfRGBAFloat32, Pattern);
    FillTexture(other, 2, 2, tfRGBAFloat32, Pattern);
    int attempts = 0;
    std::vector<std::string> refusals;
    copy.OnApply = [&](TGLSLShader& sh) {
        prev(sh);
        ++attempts;
        try {
            op.CropExpand(other, 1, 1, 1, 1);
        } catch (const ELumiwash& e) {
            refusals.push_back(e.what());
        }
    };
    op.CropExpand(t, 1, 0, 0, 0, glm::vec4(-1.0f));
    copy.OnApply = prev;
    ASSERT_GT(attempts, 0);
    EXPECT_EQ(refusals,
              std::vector<std::string>(size_t(attempts), "CropExpand re-entered while another is under way"));
    EXPECT_EQ(other.Dim(), (TDim2D{2, 2}));
    ExpectTexels(t, [](int x, int y) { return x == 0 ? glm::vec4(-1.0f) : Pattern(x - 1, y); });
    op.CropExpand(other, 1, 1, 1, 1);
    EXPECT_EQ(other.Dim(), (TDim2D{4, 4}));
}

TEST_F(TexOpTest, RectangleCopies) {
    auto other = [](int, int) { return glm::vec4(-5.0f); };
    TGLTexture src, dst;
    FillTexture(src, 8, 6, tfRGBAFloat32, Pattern);
    // Same sizes: only the rectangle is written.
    FillTexture(dst, 8, 6, tfRGBAFloat32, other);
    TexOp->CopyTexture(dst, src, TMyRect{2, 1, 5, 4});
    ExpectTexels(dst, [&](int x, int y) { return x >= 2 && x < 5 && y >= 1 && y < 4 ? Pattern(x, y) : other(x, y); });
    // Whole-texture rectangle: everything, whatever the sizes (here scaled 2:1, sampled at centres).
    TGLTexture half;
    FillTexture(half, 4, 3, tfRGBAFloat32, other);
    TexOp->CopyTexture(half, src, kWholeTextureRect);
    EXPECT_NE(ReadTexels(half)[0], other(0, 0));
    // Smaller target: the rectangle of src fills it.
    TGLTexture small;
    FillTexture(small, 3, 2, tfRGBAFloat32, other);
    TexOp->CopyTexture(small, src, TMyRect{4, 3, 7, 5});
    ExpectTexels(small, [](int x, int y) { return Pattern(x + 4, y + 3); });
    // Larger target: all of src goes into the rectangle (odd width and height), the rest stays.
    TGLTexture big;
    FillTexture(big, 16, 12, tfRGBAFloat32, other);
    TGLTexture s2;
    FillTexture(s2, 3, 5, tfRGBAFloat32, Pattern);
    TexOp->CopyTexture(big, s2, TMyRect{5, 2, 8, 7});
    ExpectTexels(big, [&](int x, int y) {
        return x >= 5 && x < 8 && y >= 2 && y < 7 ? Pattern(x - 5, y - 2) : other(x, y);
    });
    // The plane is back to 10 x 10 at its place.
    EXPECT_EQ(TexOp->Plane().Width, 10.0f);
    EXPECT_EQ(TexOp->Plane().Position, glm::vec3(0.0f, 0.005f, 0.0f));
}

// Same-size rectangles in every format: a small one is copied without a draw, one above 256 x 256
// texels by a draw; either writes exactly the rectangle (clipped to the texture), bit for bit, and
// counts as a write of the target (the wet area watches those counts).
TEST_F(TexOpTest, SameSizeRectangleCopiesAreExactWhateverTheirSize) {
    auto pattern = [](int x, int y) {
        return glm::vec4((x % 16) / 16.0f, (y % 16) / 16.0f, ((x + y) % 32) / 32.0f, 1.0f - (x % 32) / 32.0f);
    };
    auto other = [](int, int) { return glm::vec4(0.5f); };
    struct TCase {
        TMyRect Rect;
        TMyRect Written;
    };
    const TCase cases[] = {
        {{3, 2, 40, 30}, {3, 2, 40, 30}},           // small
        {{-5, 250, 20, 300}, {0, 250, 20, 270}},    // small, partly outside
        {{10, 5, 290, 265}, {10, 5, 290, 265}},     // large: drawn
        {{-1, -1, 400, 400}, {0, 0, 300, 270}},     // everything, from outside
    };
    for (TGLTextureFormat f : {tfRGBA, tfRGBAFloat16, tfRGBAFloat32})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(TextureFormatName(f)) + " rect " + std::to_string(c.Rect.Left) + "," +
                         std::to_string(c.Rect.Top));
            TGLTexture src, dst;
            FillTexture(src, 300, 270, f, pattern);
            FillTexture(dst, 300, 270, f, other);
            const std::vector<glm::vec4> from = ReadTexels(src), before = ReadTexels(dst);
            const uint64_t writes = dst.WriteCount();
            TexOp->CopyTexture(dst, src, c.Rect);
            EXPECT_GT(dst.WriteCount(), writes);
            const TMyRect& w = c.Written;
            ExpectTexels(dst, [&](int x, int y) {
                const size_t i = static_cast<size_t>(y) * 300 + x;
                return x >= w.Left && x < w.Right && y >= w.Top && y < w.Bottom ? from[i] : before[i];
            });
        }
    // Another format: drawn, converted.
    TGLTexture half, full;
    FillTexture(half, 8, 6, tfRGBAFloat16, Pattern);
    FillTexture(full, 8, 6, tfRGBAFloat32, other);
    TexOp->CopyTexture(full, half, TMyRect{1, 1, 4, 3});
    ExpectTexels(full, [&](int x, int y) { return x >= 1 && x < 4 && y >= 1 && y < 3 ? Pattern(x, y) : other(x, y); });
}

TEST_F(TexOpTest, MemoryViewerBigToSmallChecksSizes) {
    TGLTexture src, part;
    FillTexture(src, 8, 8, tfRGBAFloat32, Pattern);
    TexOp->CopyTextureToMemViewer(src);
    part.SetFormat(tfRGBAFloat32);
    part.SetBlankSize(2, 3);
    TexOp->CopyMemViewerToTextureBigToSmall(part, TMyRect{4, 1, 6, 4});
    ExpectTexels(part, [](int x, int y) { return Pattern(x + 4, y + 1); });
    try {
        TexOp->CopyMemViewerToTextureBigToSmall(part, TMyRect{0, 0, 3, 3});
        FAIL();
    } catch (const ELumiwash& e) {
        EXPECT_STREQ(e.what(), "Big2Small() Dst Tex 2 x 3 SrcRect 3 x 3");
    }
    TexOp->CopyMemViewerToTextureBigToSmall(part, TMyRect{1, 1, 1, 5}); // empty: nothing
}

TEST(TMargin4i, ScaledRoundsHalfToEven) {
    EXPECT_EQ((TMargin4i{3, 5, -3, 1}.Scaled(0.5f)), (TMargin4i{2, 2, -2, 0}));
    EXPECT_EQ((TMargin4i{1, 2, 3, 4}.Scaled(2.0f, 4.0f)), (TMargin4i{2, 8, 6, 16}));
    TMargin4i m{1, -2, 3, 0};
    m.Reverse();
    EXPECT_EQ(m, (TMargin4i{-1, 2, -3, 0}));
    EXPECT_TRUE(TMargin4i{}.IsAllZeros());
    const char* argv[] = {"lumiwash", "/TestIntel"};
    EXPECT_TRUE(ParseTestIntelSwitch(2, argv));
    const char* argv2[] = {"lumiwash", "testintel", "-testintelx"};
    EXPECT_FALSE(ParseTestIntelSwitch(3, argv2));
}

} // namespace
} // namespace lw
