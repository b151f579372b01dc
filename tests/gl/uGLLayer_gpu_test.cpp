// The GL layer on the real driver (llvmpipe here): texture formats, frame buffers, renderers,
// shader components, the memory viewer and the resource loaders.
#include <gtest/gtest.h>

#include <png.h>

#include <epoxy/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "uGLFBORenderer.h"
#include "uGLFramebuffer.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"

namespace lw {
namespace {

using test::FillTexture;
using test::GLTest;
using test::kVP;
using test::ReadTexels;


// Writes the texture coordinate to target 0 and a uniform colour to target 1.
const char* kTwoTargetsFP = R"(#version 330 core
in vec2 vTexCoord;
uniform vec4 uColor;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
void main() { out0 = vec4(vTexCoord, 0.0, 1.0); out1 = uColor; }
)";

// A scene of one paper-sized plane seen from above; the plane fills a target of aspect w / h.
struct TPaperScene {
    TGLDummyCube Root{"Root"};
    TGLCamera Camera{"Camera"};
    // Set by the constructor from Root.AddChild; it points into Root's tree and is good only while
    // Root lives.
    TGLPlane* Plane;
    TGLMaterialLibrary Lib{"Lib"};
    TGLSLShader Shader{"ShTest"};

    // Wires the scene to its own members: the material holds the address of Shader and the plane
    // that of Lib. A copied or moved scene would still point into the old one, so build it in
    // place.
    TPaperScene(int w, int h, const char* fp) {
        SetTopDownCamera(Camera);
        float a = static_cast<float>(w) / static_cast<float>(h);
        // A wide target needs the view scaled down so the plane's longer side fits: 8 x 4 gives a
        // = 2, a 20 x 10 plane and a scale of 0.5. Square or tall targets keep 1.
        Camera.SceneScale = a > 1.0f ? 1.0f / a : 1.0f;
        Plane = &Root.AddChild<TGLPlane>("Plane", 10.0f * a, 10.0f);
        LayPlaneOnPaper(*Plane);
        Shader.SetVertexProgram(kVP);
        Shader.SetFragmentProgram(fp);
        Shader.Enabled = true;
        Lib.Add("Mat").Shader = &Shader;
        Plane->Material = {&Lib, "Mat"};
    }
    // A renderer of w x h that draws this scene.
    void Bind(TGLFBORenderer& r, int w, int h) {
        // The renderer keeps the addresses of this scene's camera and root, so the scene must
        // outlive each Render. The targets come separately, through OnSetTextureTargets.
        r.SetSize(w, h);
        r.Camera = &Camera;
        r.RootObject = &Root;
    }
};

TEST_F(GLTest, ContextIsCoreProfile33OrLater) {
    TGLInfo info = QueryGLInfo();
    // Major and minor are folded into one number, so 3.3 gives 33 and 4.5 gives 45.
    EXPECT_GE(info.MajorVersion * 10 + info.MinorVersion, 33) << info.Version;
    EXPECT_GT(info.MaxTextureSize, 1024);
}

TEST_F(GLTest, FormatsRoundTripAndAreRenderable) {
    struct TCase {
        TGLTextureFormat Format;
        float Tolerance;
    };
    // The tolerance is what each format may lose: 8 bits round to the nearest of 255 steps, so
    // half a step at most. Half floats are finer than 1e-3 in this range, and 32-bit floats must
    // come back exactly.
    for (TCase c : {TCase{tfRGBA, 0.5f / 255.0f}, TCase{tfRGBAFloat16, 1e-3f}, TCase{tfRGBAFloat32, 0.0f}}) {
        SCOPED_TRACE(TextureFormatName(c.Format));
        EXPECT_TRUE(IsTextureFormatRenderable(c.Format));
        TGLTexture t;
        // The values stay between 0 and 1 (x / 7 reaches 6/7, alpha falls to 1/3), so the 8-bit
        // format rounds them but never clamps them.
        auto f = [](int x, int y) { return glm::vec4(x / 7.0f, y / 5.0f, 0.25f, 1.0f - x / 9.0f); };
        FillTexture(t, 7, 5, c.Format, f);
        EXPECT_EQ(t.MemoryBytes(), 7u * 5u * TextureFormatTexelBytes(c.Format));
        std::vector<glm::vec4> got = ReadTexels(t);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(got[y * 7 + x][k], f(x, y)[k], c.Tolerance) << x << "," << y << " ch " << k;
    }
    // Floats keep what 8 bits cannot: values above 1 and below 0.
    TGLTexture t;
    FillTexture(t, 1, 1, tfRGBAFloat32, [](int, int) { return glm::vec4(-2.5f, 3.75f, 1e-7f, 1000.0f); });
    EXPECT_EQ(ReadTexels(t)[0], glm::vec4(-2.5f, 3.75f, 1e-7f, 1000.0f));
}

TEST_F(GLTest, SettingTheSameSizeAndFormatKeepsTheContent) {
    TGLTexture t;
    FillTexture(t, 4, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(0.5f); });
    // Asking for the size and format the texture already has must leave storage and texels alone.
    // Only the change from 4 x 4 to 4 x 5 below drops the storage.
    SetupTexture(&t, 4, 4, tfRGBAFloat32);
    EXPECT_TRUE(t.IsAllocated());
    EXPECT_EQ(ReadTexels(t)[5], glm::vec4(0.5f));
    SetupTexture(&t, 4, 5, tfRGBAFloat32);
    EXPECT_FALSE(t.IsAllocated());
}

TEST_F(GLTest, IncompleteFramebufferRaises) {
    TGLTexture empty; // 0 x 0: no storage
    TGLFramebuffer fb;
    EXPECT_THROW(fb.BindForDraw({&empty}, false), EGLFramebufferIncomplete);

    TPaperScene s(4, 4, kTwoTargetsFP);
    TGLFBORenderer r("FBOEmpty");
    r.Camera = &s.Camera;
    r.RootObject = &s.Root;
    // The callback fills the renderer's target list, so the empty texture reaches the frame buffer
    // by the same path as a real target.
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t.push_back(&empty); };
    try {
        r.Render();
        // Reached only if Render returns normally. The try block stands in for EXPECT_THROW
        // because the message is examined too.
        FAIL() << "no exception";
    } catch (const EGLFramebufferIncomplete& e) {
        EXPECT_NE(std::string(e.what()).find("INCOMPLETE"), std::string::npos) << e.what();
    }
    // No renderer target at all.
    TGLFBORenderer none("FBONone");
    none.Camera = &s.Camera;
    none.RootObject = &s.Root;
    // Without OnSetTextureTargets the target list stays empty, and Render must raise instead of
    // drawing somewhere else.
    EXPECT_THROW(none.Render(), EGLFramebufferIncomplete);
}

TEST_F(GLTest, RendererWritesTwoTargetsInCallbackOrderWithScissor) {
    const int w = 8, h = 4;
    TPaperScene s(w, h, kTwoTargetsFP);
    // The uniform is set from OnApply, that is each time the shader is applied for a draw, not
    // once up front.
    s.Shader.OnApply = [](TGLSLShader& sh) { sh.SetUniform("uColor", glm::vec4(0.25f, 0.5f, 0.75f, 1.0f)); };
    TGLTexture t0, t1;
    for (TGLTexture* t : {&t0, &t1}) {
        t->SetFormat(tfRGBAFloat32);
        t->SetBlankSize(w, h);
    }
    TGLFBORenderer r("FBOTest");
    s.Bind(r, w, h);
    r.ClearOptions = coColor;
    // A value the shader cannot produce here: texture coordinates stay within 0 to 1 and uColor is
    // below 9 too, so a texel of 9 can only come from the clear.
    r.BackgroundColor = glm::vec4(9.0f);
    std::string order;
    r.OnBeforeRender = [&](TGLFBORenderer& rr) {
        order += "B";
        // The box is left, top, width, height: columns 2 to 4 and rows 1 to 2.
        rr.SetScissorBox({2, 1, 3, 2});
    };
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) {
        order += "T";
        // The position in the list is the shader's output location: t0 takes out0, the texture
        // coordinate, and t1 takes out1, the colour.
        t = {&t0, &t1};
    };
    r.OnAfterRender = [&](TGLFBORenderer&) { order += "A"; };
    r.Render();
    // Before-render comes first, then the targets are asked for, and after-render comes last, each
    // once per Render.
    EXPECT_EQ(order, "BTA");
    // The scissor set in the callback belongs to that pass; it must not leak into whatever is
    // drawn next.
    EXPECT_FALSE(r.ScissorEnabled());

    std::vector<glm::vec4> a = ReadTexels(t0), b = ReadTexels(t1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The box's width and height turned into exclusive ends: 2 + 3 = 5 and 1 + 2 = 3, so 6
            // of the 32 texels are inside.
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (!inside) {
                // Clearing is scissored too: outside the box the targets keep their (undefined) old
                // content, which is never the background colour here.
                EXPECT_NE(a[y * w + x], glm::vec4(9.0f));
                continue;
            }
            // Texture coordinate (u, v) of the plane lands on texel (u * w, v * h): row 0 is v = 0.
            EXPECT_NEAR(a[y * w + x].x, (x + 0.5f) / w, 1e-5f);
            // Row 1 must give 1.5 / 4 = 0.375; an upside-down target would give 0.625.
            EXPECT_NEAR(a[y * w + x].y, (y + 0.5f) / h, 1e-5f);
            EXPECT_EQ(b[y * w + x], glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
        }
}

TEST_F(GLTest, ScissorRectanglesClearAndDrawOnlyThemAndAreRemembered) {
    const int w = 8, h = 4;
    TPaperScene s(w, h, kTwoTargetsFP);
    s.Shader.OnApply = [](TGLSLShader& sh) { sh.SetUniform("uColor", glm::vec4(0.5f)); };
    TGLTexture t0, t1;
    for (TGLTexture* t : {&t0, &t1}) {
        t->SetFormat(tfRGBAFloat32);
        t->SetBlankSize(w, h);
    }
    const std::vector<float> zero(static_cast<size_t>(w) * h * 4, 0.0f);
    // Blank storage has undefined content, and the texels outside the rectangles are compared with
    // exactly 0 below, so they are written first.
    t1.WriteRegion(0, 0, w, h, ttFloat, zero.data());
    TGLFBORenderer r("FBOTest");
    s.Bind(r, w, h);
    r.ClearOptions = coColor;
    r.BackgroundColor = glm::vec4(9.0f);
    // These are left, top, right, bottom with exclusive ends, unlike SetScissorBox's width and
    // height: {5, 1, 8, 4} is columns 5 to 7, rows 1 to 3. The three touch at most along an edge,
    // so no texel is in two of them.
    const std::vector<TMyRect> rects{{0, 0, 2, 2}, {5, 1, 8, 4}, {2, 0, 3, 1}};
    r.OnBeforeRender = [&](TGLFBORenderer& rr) { rr.SetScissorRects(rects); };
    // Drawn twice, a texel would hold 9.5 instead of 9.25.
    s.Lib.Find("Mat")->Blending = bmAdditive; // a texel drawn twice would show it
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {&t0, &t1}; }; // t1 takes uColor
    // Taken before the pass: WrittenSince answers for the writes counted after this number.
    const uint64_t start = t1.WriteCount();
    r.Render();
    EXPECT_FALSE(r.ScissorEnabled());
    const std::vector<glm::vec4> b = ReadTexels(t1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const TMyRect& q) {
                return q.Contains(TPoint{x, y});
            });
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(b[y * w + x], inside ? glm::vec4(9.25f) : glm::vec4(0.0f)); // 9 + 0.5 x alpha 0.5, once
        }
    TMyRect since;
    ASSERT_TRUE(t1.WrittenSince(start, since));
    // The answer is one box around all the writes, here the whole texture, though only 14 of its
    // 32 texels were touched.
    EXPECT_EQ(since, (TMyRect{0, 0, 8, 4}));
    // The writes are counted in the order of the list, so two counts later only the third
    // rectangle remains.
    EXPECT_TRUE(t1.WrittenSince(start + 2, since));
    EXPECT_EQ(since, (TMyRect{2, 0, 3, 1})); // each rectangle is a write of its own
    // A plain box afterwards forgets the rectangles.
    r.OnBeforeRender = [](TGLFBORenderer& rr) {
        rr.SetScissorRects({{0, 0, 1, 1}, {3, 3, 4, 4}});
        // The box replaces the two rectangles set just before it. Had they survived, the box
        // reported below would start at 0, 0 and reach 4, 4.
        rr.SetScissorBox({1, 1, 2, 2});
    };
    const uint64_t before = t1.WriteCount();
    r.Render();
    ASSERT_TRUE(t1.WrittenSince(before, since));
    EXPECT_EQ(since, (TMyRect{1, 1, 3, 3}));
}

TEST_F(GLTest, TexturesRememberTheRectanglesWrittenUntilAWholeWrite) {
    const int w = 8, h = 4;
    TPaperScene s(w, h, kTwoTargetsFP);
    TGLTexture t, src;
    for (TGLTexture* x : {&t, &src}) {
        x->SetFormat(tfRGBAFloat32);
        x->SetBlankSize(w, h);
        x->EnsureAllocated();
    }
    TGLFBORenderer r("FBOTest");
    s.Bind(r, w, h);
    // Only one target is given, so the shader's second output goes nowhere; this test looks at the
    // write record and not at colours.
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& out) { out = {&t}; };
    TGLScissorBox box;
    // The box is captured by reference: assigning it before a Render picks the scissor of that
    // pass.
    r.OnBeforeRender = [&](TGLFBORenderer& rr) { rr.SetScissorBox(box); };
    auto since = [&t](uint64_t c) {
        TMyRect b;
        // WrittenSince returns false when it cannot tell what was written. That becomes an empty
        // vector, which differs from the four zeros of "known, and nothing written".
        const bool known = t.WrittenSince(c, b);
        return known ? std::vector<int>{b.Left, b.Top, b.Right, b.Bottom} : std::vector<int>{};
    };
    const uint64_t start = t.WriteCount();
    EXPECT_EQ(since(start), (std::vector<int>{0, 0, 0, 0})); // nothing written: an empty box
    box = {2, 1, 3, 2};
    r.Render();
    EXPECT_EQ(since(start), (std::vector<int>{2, 1, 5, 3}));
    const uint64_t first = t.WriteCount();
    box = {6, -3, 9, 5}; // clipped to the target
    r.Render();
    // The box spans columns 6 to 15 and rows -3 to 2 before clipping; the 8 x 4 target leaves
    // columns 6 to 7 and rows 0 to 1.
    EXPECT_EQ(since(first), (std::vector<int>{6, 0, 8, 2}));
    // From the earlier count both passes are covered: the union of {2, 1, 5, 3} and {6, 0, 8, 2}.
    EXPECT_EQ(since(start), (std::vector<int>{2, 0, 8, 3}));
    // Copies and uploads of a rectangle are rectangles too.
    const uint64_t beforeCopy = t.WriteCount();
    // The copy reports whether it was done; where it returns false the write record is not
    // checked.
    if (t.CopyRegionFrom(src, 1, 1, 2, 1)) {
        EXPECT_EQ(since(beforeCopy), (std::vector<int>{1, 1, 3, 2}));
    }
    const uint64_t beforeUpload = t.WriteCount();
    // Four texels of four floats each, for one row of four.
    const std::vector<float> texels(4 * 4, 0.5f);
    t.WriteRegion(0, 3, 4, 1, ttFloat, texels.data());
    EXPECT_EQ(since(beforeUpload), (std::vector<int>{0, 3, 4, 4}));

    // A draw that turns the scissor off writes who knows where: the pass counts as whole.
    TGLDirectOpenGL& widen = s.Root.AddChild<TGLDirectOpenGL>("Widen");
    // The pass still starts with the box set above; it is this draw, in the middle of it, that
    // switches the scissor off.
    widen.OnRender = [](const TGLRenderInfo&) { glDisable(GL_SCISSOR_TEST); };
    const uint64_t beforeWiden = t.WriteCount();
    r.Render();
    EXPECT_TRUE(since(beforeWiden).empty());
    // A whole write also ends the knowledge of older counts: the rectangles recorded before it no
    // longer answer for them.
    EXPECT_TRUE(since(start).empty());
    widen.Visible = false;
    // So does an unscissored pass; what came after it is known again.
    r.OnBeforeRender = nullptr;
    r.Render();
    const uint64_t afterWhole = t.WriteCount();
    // The count just before the unscissored pass includes that pass, so the answer is unknown;
    // from the count after it nothing has been written, which is known.
    EXPECT_TRUE(since(afterWhole - 1).empty());
    EXPECT_EQ(since(afterWhole), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(since(afterWhole + 1).empty()); // a count not reached yet

    // Many rectangles: runs merge where their union grows least, every count stays covered, and the
    // recent small boxes stay small beside an old large one.
    t.CountWrite(0, 0, 8, 4);
    const uint64_t afterLarge = t.WriteCount();
    // Forty small writes alternate between columns 0 to 1 and columns 6 to 7 of row 0. CountWrite
    // takes left, top, width, height.
    for (int i = 0; i < 40; ++i)
        t.CountWrite(i % 2 == 0 ? 0 : 6, 0, 2, 1);
    // One count earlier takes in the large write, so the box is the full 8 x 4; the next check
    // leaves it out and must shrink to row 0.
    EXPECT_EQ(since(afterLarge - 1), (std::vector<int>{0, 0, 8, 4}));
    EXPECT_EQ(since(afterLarge), (std::vector<int>{0, 0, 8, 1}));
    // The last write, i = 39, is odd and so the right-hand one. However the older runs merged, it
    // must still be told apart.
    EXPECT_EQ(since(t.WriteCount() - 1), (std::vector<int>{6, 0, 8, 1}));
    // Other storage moved in is a whole write; another texture object has its own serial.
    const uint64_t beforeMove = t.WriteCount();
    // The texture object stays but its storage is replaced, so a count taken from the old storage
    // can no longer be answered.
    t = TGLTexture();
    EXPECT_TRUE(since(beforeMove).empty());
    EXPECT_NE(t.Serial(), src.Serial());
}

TEST_F(GLTest, NearestTexturesReadWholeTexelsUntilTheComponentIsUnApplied) {
    // A linearly filtered 2 x 1 texture (0 | 1) read between its texel centres (u = 0.4).
    TPaperScene s(1, 1, R"(#version 330 core
uniform sampler2D uTex;
out vec4 o;
void main() { o = texture(uTex, vec2(0.4, 0.5)); }
)");
    TGLTexture src, out;
    // The texel centres lie at u = 0.25 and 0.75. Reading at 0.4 gives (0.4 - 0.25) / 0.5 = 0.3
    // with linear filtering and texel 0 with nearest.
    FillTexture(src, 2, 1, tfRGBAFloat32, [](int x, int) { return glm::vec4(static_cast<float>(x)); });
    src.SetMinFilter(miLinear);
    src.SetMagFilter(maLinear);
    out.SetFormat(tfRGBAFloat32);
    out.SetBlankSize(1, 1);
    bool nearest = true;
    s.Shader.OnApply = [&](TGLSLShader& sh) {
        // The flag is captured by reference, so the same scene and shader serve both passes and
        // only the way the texture is bound changes.
        if (nearest) sh.SetTextureNearest("uTex", src);
        else sh.SetTexture("uTex", src);
    };
    TGLFBORenderer r("FBOTest");
    r.SetSize(1, 1);
    r.Camera = &s.Camera;
    r.RootObject = &s.Root;
    r.OnSetTextureTargets = [&](TGLFBORenderer&, TGLTextureArray& t) { t = {&out}; };
    r.Render();
    EXPECT_EQ(ReadTexels(out)[0].x, 0.0f) << "the nearest texel";
    nearest = false; // the texture's own linear filter again: the unit no longer holds the sampler
    r.Render();
    // The tolerance leaves room for drivers that compute filter weights with few bits.
    EXPECT_NEAR(ReadTexels(out)[0].x, 0.3f, 0.01f);
}

TEST_F(GLTest, MemoryViewerRendersAndReadsBack) {
    TPaperScene s(4, 2, kTwoTargetsFP);
    TGLMemoryViewer v;
    v.Camera = &s.Camera;
    v.SetFormat(tfRGBAFloat32);
    v.SetSize(4, 2);
    v.Render(s.Root);
    std::vector<glm::vec4> px(2);
    // Reads two texels from column 1 of row 1, so the coordinates expected are the centres 1.5 / 4
    // and 2.5 / 4, with 1.5 / 2 for the row.
    v.ReadPixels(1, 1, 2, 1, ttFloat, px.data());
    EXPECT_NEAR(px[0].x, 1.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(px[1].x, 2.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(px[0].y, 1.5f / 2.0f, 1e-5f);

    TGLTexture dst;
    FillTexture(dst, 3, 3, tfRGBAFloat32, [](int, int) { return glm::vec4(-1.0f); });
    // Source corner 2, 0, size 2 x 2, destination corner 1, 1. So texel (1, 1) of dst comes from
    // (2, 0) of the viewer and (2, 2) from (3, 1); the texels around them keep their -1.
    v.CopyToTexture(dst, 2, 0, 2, 2, 1, 1);
    std::vector<glm::vec4> d = ReadTexels(dst);
    EXPECT_EQ(d[0], glm::vec4(-1.0f));
    EXPECT_NEAR(d[1 * 3 + 1].x, 2.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(d[2 * 3 + 2].y, 1.5f / 2.0f, 1e-5f);
    // Columns 3 and 4 are asked of a viewer 4 wide: a read past the edge raises.
    EXPECT_THROW(v.ReadPixels(3, 0, 2, 1, ttFloat, px.data()), EGLError);
    v.FreeMemory();
    EXPECT_EQ(v.Width(), 0);
}

TEST_F(GLTest, ShaderFailuresNameTheComponent) {
    TGLSLShader sh("ShBroken");
    sh.SetVertexProgram(kVP);
    sh.SetFragmentProgram("#version 330 core\nvoid main() { this is not glsl; }\n");
    sh.Enabled = true;
    try {
        sh.Compile();
        FAIL() << "no exception";
    } catch (const EGLShaderError& e) {
        // The exception carries the component's name as a field as well as in its text.
        EXPECT_EQ(e.Shader, "ShBroken");
        EXPECT_NE(std::string(e.what()).find("ShBroken"), std::string::npos);
    }
    TGLSLShader off("ShOff");
    EXPECT_FALSE(off.Apply()); // disabled: nothing applied, nothing raised
}

TEST_F(GLTest, MissingShaderResourceRaisesWithItsName) {
    TGLSLShader sh("ShTex");
    try {
        // The vertex program exists and only the fragment program is missing. The checks after the
        // catch show that nothing was half bound: the shader has no vertex program and stays
        // disabled.
        BindShaderResources(sh, "TexSimple.vp", "NoSuchProgram.fp");
        FAIL() << "no exception";
    } catch (const EResourceNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchProgram.fp"), std::string::npos);
    }
    EXPECT_FALSE(sh.Enabled);
    EXPECT_TRUE(sh.VertexProgram().empty());

    // The start-up loader shows the failure once and leaves the shader disabled.
    std::vector<std::string> shown;
    // The message hook is global, so the old one is kept to be put back.
    auto saved = OnGLUtilsMessage;
    OnGLUtilsMessage = [&](const std::string& t) { shown.push_back(t); };
    EXPECT_FALSE(LoadShaderPrograms(sh, "TexSimple.vp", "NoSuchProgram.fp"));
    // Restored before the first ASSERT: a failed ASSERT leaves the test at once, and the hook
    // would go on referring to the local vector.
    OnGLUtilsMessage = saved;
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this checks a prefix.
    EXPECT_EQ(shown[0].rfind("EResourceNotFound error raised: ", 0), 0u) << shown[0];
    EXPECT_FALSE(sh.Enabled);
}

TEST_F(GLTest, ShaderResourcesLoadWithDefineAfterVersionAndCompile) {
    TGLSLShader a("A"), b("B");
    ASSERT_TRUE(LoadShaderPrograms(a, "texsimple.vp", "TEXSIMPLE.FP", "GLSL120")); // names ignore case
    ASSERT_TRUE(LoadShaderPrograms(b, "TexSimple.vp", "TexSimple.fp"));
    EXPECT_TRUE(a.Enabled);
    // GLSL wants #version ahead of everything but comments and blank space, so the define goes on
    // the second line.
    EXPECT_EQ(a.VertexProgram().rfind("#version 330 core\n#define GLSL120\n", 0), 0u);
    EXPECT_EQ(a.FragmentProgram().find("#define GLSL120"), a.FragmentProgram().find('\n') + 1);
    // Without a define the program is the resource's text unchanged.
    EXPECT_EQ(b.VertexProgram(), std::string(*FindResourceNoCase("TexSimple.vp")));
    a.Compile();
    b.Compile();
    EXPECT_TRUE(a.IsCompiled());
    EXPECT_EQ(InsertDefineLine("void main() {}", "X"), "#define X\nvoid main() {}");
    // A version line without a line break must get one first, or the define would run into it.
    EXPECT_EQ(InsertDefineLine("#version 330 core", "X"), "#version 330 core\n#define X\n");
}

// Takes four bytes per pixel in either case; without alpha the fourth is dropped before encoding,
// so one pixel array serves both kinds of picture.
std::string EncodePNG(int w, int h, bool alpha, const std::vector<uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> src;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int k = 0; k < (alpha ? 4 : 3); ++k) src.push_back(rgba[i + static_cast<size_t>(k)]);
    png_alloc_size_t size = 0;
    // With no buffer libpng only works out the size; the second call does the writing. A row
    // stride of 0 means tightly packed rows.
    png_image_write_to_memory(&img, nullptr, &size, 0, src.data(), 0, nullptr);
    std::string out(size, '\0');
    // EXPECT and not ASSERT, because gtest's ASSERT can only be used in functions returning void.
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, src.data(), 0, nullptr));
    out.resize(size);
    return out;
}

TEST_F(GLTest, PngPicturesKeepRowOrderAndAlphaIntoTextures) {
    // 2 x 2: top row red, green; bottom row blue, half-transparent white.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    TPixels32 p = DecodePNG(EncodePNG(2, 2, true, px));
    EXPECT_EQ(p.DrawMode, dmBlend);
    // Pixels are packed as alpha, red, green, blue from the top byte down: opaque red is FFFF0000,
    // and an alpha of 128 gives a top byte of 80.
    EXPECT_EQ(p.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.At(1, 1), 0x80FFFFFFu);
    // The same pixels without an alpha channel: the draw mode follows the file's format.
    EXPECT_EQ(DecodePNG(EncodePNG(2, 2, false, px)).DrawMode, dmOpaque);
    EXPECT_THROW(DecodePNG("not a png"), ELumiwash);

    TGLTexture t;
    t.SetPicture(p);
    std::vector<glm::vec4> got = ReadTexels(t);
    EXPECT_EQ(got[0], glm::vec4(1, 0, 0, 1));                         // texture row 0 = top row
    EXPECT_NEAR(got[3].a, 128.0f / 255.0f, 1e-6f);
    TPixels32 back;
    TextureToBitmap32(&t, back);
    // Bitmap to texture and back must be exact, alpha included.
    EXPECT_EQ(back.Pixels, p.Pixels);

    // This texture holds a picture, so it is replaced by a single texel of the given colour.
    FillTextureImage(&t, 0x00808080u, 1, 1);
    EXPECT_EQ(t.Width(), 1);
    EXPECT_EQ(t.Picture()->At(0, 0), 0x00808080u);
    TGLTexture blank;
    blank.SetBlankSize(2, 2);
    FillTextureImage(&blank, 0xFFFFFFFFu, 1, 1); // not a picture: untouched
    EXPECT_EQ(blank.Width(), 2);
}

TEST_F(GLTest, TextureHelpersOnLibraries) {
    TGLMaterialLibrary lib("ML");
    EXPECT_EQ(GetMatLibMemoryMB(nullptr), 0);
    SetupTexture(&lib.Add("A").Texture, 512, 511, tfRGBA);
    SetupTexture(&lib.Add("B").Texture, 1, 511, tfRGBA);
    EXPECT_EQ(lib.MemoryBytes(), 513u * 511u * 4u); // 1,048,572 bytes: under 1 MiB
    // Whole megabytes are rounded down: four bytes short of one still count as 0.
    EXPECT_EQ(GetMatLibMemoryMB(&lib), 0);
    SetupTexture(GetTextureByName(lib, "B"), 1, 512, tfRGBA);
    // A is now exactly 1,048,576 bytes and B adds 2,048, which takes the library over the limit.
    SetupTexture(GetTextureByName(lib, "A"), 512, 512, tfRGBA);
    EXPECT_EQ(GetMatLibMemoryMB(&lib), 1);
    // An unknown name gives null, and the size getters below accept that null and answer 0.
    // SetupTexture raises on it instead.
    EXPECT_EQ(GetTextureByName(lib, "C"), nullptr);
    EXPECT_EQ(GetTextureWidth(nullptr), 0);
    EXPECT_EQ(GetTextureHeight(nullptr), 0);
    EXPECT_EQ(GetTextureDimOrZero(nullptr), TDim2D{});
    EXPECT_THROW(SetupTexture(nullptr, 1, 1, tfRGBA), ELumiwash);
    SetMatLibMipmapping(lib, true);
    EXPECT_EQ(lib[1].Texture.MinFilter(), miLinearMipmapLinear);
    GenerateTextureMipmaps(GetTextureByName(lib, "A"), &test::GLContext());

    TGLMaterialLibrary twin("ML_");
    // The copy takes over names, order and texture sizes.
    twin.AssignMaterialsFrom(lib);
    ASSERT_EQ(twin.Count(), 2);
    EXPECT_EQ(twin[1].Name(), "B");
    EXPECT_EQ(twin[0].Texture.Dim(), (TDim2D{512, 512}));
}

} // namespace
} // namespace lw
