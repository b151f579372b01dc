// Ping-pong material libraries on llvmpipe: roles, flips, copies, clears, translation, resizing.
#include <gtest/gtest.h>

#include <vector>

#include "GLMatLibPingPong.h"
#include "GLTestContext.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

// Checks a ping-pong pair of two-material libraries by writing known texels and reading them back.
// The cases start from an 8 x 4 float set with A as texture 0 and B as texture 1, fill a ping or
// pong texture, run operations on the set and compare texels at index y * width + x. The reference
// image holds x / 8 in red and y / 8 in green, so a texel tells where it came from, and these
// eighths are exact in floating point, so equality needs no tolerance.
glm::vec4 Pattern(int x, int y) { return glm::vec4(x / 8.0f, y / 8.0f, 0.5f, 1.0f); }

class PingPongTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        InitTextureOps();
        Lib.Add("A");
        Lib.Add("B");
        PP = std::make_unique<TGLMatLibPingPong>(Lib);
        PP->SetSizeAndFormat(8, 4, tfRGBAFloat32);
    }
    TGLMaterialLibrary Lib{"MLTest"};
    // Declared after Lib, so it is destroyed first, while the library it was built on still
    // exists.
    std::unique_ptr<TGLMatLibPingPong> PP;
};

TEST_F(PingPongTest, WholeSetFlipRetargetsWritersAndReaders) {
    TGLFBORenderer r("FBO");
    TGLPlane obj("Obj");
    PP->RegisterFBORender(&r);
    PP->RegisterGLObject(&obj);
    EXPECT_EQ(PP->RawPong()->Name(), "MLTest_");
    EXPECT_EQ(r.MaterialLibrary, PP->RawPong());
    // Lib starts as ping, so after an odd number of whole-set flips it is pong: the renderer then
    // writes into it and the object reads the other library.
    PP->Flip();
    EXPECT_EQ(r.MaterialLibrary, &Lib);
    EXPECT_EQ(obj.Material.Library(), PP->RawPing());
    EXPECT_NE(obj.Material.Library(), &Lib);
    PP->Flip();
    EXPECT_EQ(r.MaterialLibrary, PP->RawPong());
    EXPECT_EQ(PP->RawPing(), &Lib);

    // A per-texture flip and then a whole-set flip: PingTex(i) is material i of the library now
    // playing pong.
    PP->Flip(1);
    // The two flips combine: texture 1 is flipped twice and lands in Lib again, now the raw pong,
    // while texture 0 is flipped once and follows the raw ping.
    PP->Flip();
    EXPECT_EQ(PP->PingTex(1), &(*PP->RawPong())[1].Texture);
    EXPECT_EQ(PP->PingTex(0), &(*PP->RawPing())[0].Texture);

    std::vector<std::string> out;
    // The handler holds a reference to the local list, so it is cleared again before the list goes
    // out of scope.
    OnPingPongDebugOutput = [&](const std::string& t) { out.push_back(t); };
    PP->SetFlippingEnabled(false);
    PP->Flip();
    PP->Flip(0);
    OnPingPongDebugOutput = nullptr;
    EXPECT_EQ(out, (std::vector<std::string>{"Flipping Disabled", "Flipping Disabled"}));
    EXPECT_EQ(r.MaterialLibrary, &Lib); // unchanged
    EXPECT_THROW(PP->PingTex(2), ELumiwash);
    // Flipping is still disabled here, so an unknown name throws even when no flip would happen.
    EXPECT_THROW(PP->Flip("NoSuchMap"), ELumiwash);
}

TEST_F(PingPongTest, PassWritesPongThenFlipMakesItPing) {
    // A pass: ping is read, pong written, then flipped: the result is what PingTex shows next.
    FillTexture(*PP->PingTex(0), 8, 4, tfRGBAFloat32, Pattern);
    TTexSimpleParams mirror;
    mirror.MirrorMode = 1;
    // The source is the ping texture as it stands before the flip; the pass must not read the
    // texture it writes.
    mirror.Source0 = PP->PingTex(0);
    TGLTextureArray pong;
    PP->GetPongTextures(pong);
    ASSERT_EQ(pong.size(), 2u);
    TexOp->ProcessTexture(*pong[0], TexOpShaders().ShTexSimple, false, mirror);
    PP->Flip();
    std::vector<glm::vec4> got = ReadTexels(*PP->PingTex(0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(got[y * 8 + x], Pattern(7 - x, y)) << x << "," << y;
}

TEST_F(PingPongTest, MaskedClearKeepsPingAlphaInBothCopies) {
    FillTexture(*PP->PingTex(0), 8, 4, tfRGBAFloat32, Pattern);
    // A zero in the mask keeps that channel. Alpha must stay at the pattern's 1.0, where an
    // unmasked clear would leave 0.25. This test fills only ping, so alpha 1.0 in pong has to come
    // from ping.
    PP->ClearTexture("A", glm::vec4(0.25f), glm::vec4(1, 1, 1, 0));
    for (TGLTexture* t : {PP->PingTex(0), PP->PongTex(0)})
        for (const glm::vec4& v : ReadTexels(*t)) ASSERT_EQ(v, glm::vec4(0.25f, 0.25f, 0.25f, 1.0f));
}

TEST_F(PingPongTest, RectCopyFollowsTheFlipRecordAndMirrorKeepsBothCopies) {
    // After a flip of the texture alone the raw pong holds its current state: a rectangle copy
    // from ping to pong must carry that state over the raw ping, not the stale one back.
    FillTexture((*PP->RawPong())[0].Texture, 8, 4, tfRGBAFloat32, Pattern);
    FillTexture((*PP->RawPing())[0].Texture, 8, 4, tfRGBAFloat32, [](int, int) { return glm::vec4(0.0f); });
    PP->Flip(0);
    ASSERT_EQ(PP->PingTex(0), &(*PP->RawPong())[0].Texture);
    // Right and bottom are exclusive, so the rectangle covers just texels (1,1) and (2,1); the
    // checks take (2,1) inside and (0,0) outside.
    PP->CopyPingToPong(0, TMyRect{1, 1, 3, 2});
    std::vector<glm::vec4> pong = ReadTexels(*PP->PongTex(0));
    EXPECT_EQ(pong[1 * 8 + 2], Pattern(2, 1));
    EXPECT_EQ(pong[0], glm::vec4(0.0f)) << "outside the rectangle";
    EXPECT_EQ(ReadTexels(*PP->PingTex(0))[0], Pattern(0, 0)) << "the current state is untouched";
    // Pong's texel (0,0) is still zero from the first fill, so copying this one texel back must
    // wipe the pattern's value there.
    PP->CopyPongToPing(0, TMyRect{0, 0, 1, 1});
    EXPECT_EQ(ReadTexels(*PP->PingTex(0))[0], glm::vec4(0.0f));
    PP->Flip(0);
    FillTexture(*PP->PingTex(0), 8, 4, tfRGBAFloat32, Pattern);

    // With four rows, row 0 receives row 4 - 1 - 0 = 3.
    PP->FlipVertical(0);
    for (TGLTexture* t : {PP->PingTex(0), PP->PongTex(0)}) EXPECT_EQ(ReadTexels(*t)[0], Pattern(0, 3));
}

TEST_F(PingPongTest, TranslationIsFromTheStartImageAndOnlyOfTheChosenTexture) {
    FillTexture(*PP->PongTex(0), 8, 4, tfRGBAFloat32, Pattern);
    FillTexture(*PP->PongTex(1), 8, 4, tfRGBAFloat32, Pattern);
    PP->TranslateBegin("A");
    // The offset is a fraction of the width: 1/8 of 8 texels moves the image by one texel.
    PP->Translate(glm::vec2(1.0f / 8.0f, 0.0f));
    PP->Translate(glm::vec2(2.0f / 8.0f, 0.0f)); // total offset, not added up
    PP->TranslateEnd();
    std::vector<glm::vec4> a = ReadTexels(*PP->PingTex(0));
    EXPECT_EQ(a[0], glm::vec4(0.0f));
    EXPECT_EQ(a[2], Pattern(0, 0));
    // An offset of 2/8 puts source column 5 in column 7; adding both calls up would shift by three
    // and show column 4.
    EXPECT_EQ(a[7], Pattern(5, 0));
    EXPECT_EQ(ReadTexels(*PP->PongTex(0))[7], Pattern(5, 0)); // ended: copied to pong
    EXPECT_EQ(ReadTexels(*PP->PongTex(1))[2], Pattern(2, 0)); // B untouched

    // The end forgets the chosen texture: a later translation without a name moves both.
    PP->Translate(glm::vec2(1.0f / 8.0f, 0.0f));
    // A's pong already holds the image shifted by two texels, so one more puts source column 0 in
    // column 3. B's starts unshifted, so its column 0 lands in column 1.
    EXPECT_EQ(ReadTexels(*PP->PingTex(0))[3], Pattern(0, 0));
    std::vector<glm::vec4> b = ReadTexels(*PP->PingTex(1));
    EXPECT_EQ(b[0], glm::vec4(0.0f));
    EXPECT_EQ(b[1], Pattern(0, 0));
}

TEST_F(PingPongTest, CropExpandResizesRenderersButNotTheStoredDim) {
    TGLFBORenderer r("FBO");
    PP->RegisterFBORender(&r);
    FillTexture(*PP->PingTex(0), 8, 4, tfRGBAFloat32, Pattern);
    // The width grows by 2 + 2 to 12 and the height by 0 + 1 to 5. The old image starts at column
    // 2 of row 0, and row 4 is all fill colour.
    PP->CropExpand(2, 0, 2, 1, glm::vec4(-1.0f));
    EXPECT_EQ(PP->Width(), 12);
    EXPECT_EQ(PP->Height(), 5);
    EXPECT_EQ(r.Width, 12);
    EXPECT_EQ(r.Height, 5);
    EXPECT_EQ(PP->GetDim(), (TDim2D{8, 4}));
    std::vector<glm::vec4> a = ReadTexels(*PP->PingTex(0));
    EXPECT_EQ(a[2], Pattern(0, 0));
    EXPECT_EQ(a[0], glm::vec4(-1.0f));
    EXPECT_EQ(a[4 * 12 + 5], glm::vec4(-1.0f));
    EXPECT_THROW(PP->SetSizeAndFormat(0, 4, tfRGBA), ELumiwash);
}

TEST_F(PingPongTest, ConvertToFormatKeepsContentAndMipMapWrapApplyToBothSides) {
    FillTexture(*PP->PingTex(1), 8, 4, tfRGBAFloat32, Pattern);
    PP->ConvertToFormat("B", tfRGBAFloat16);
    EXPECT_EQ(PP->PingTex(1)->Format(), tfRGBAFloat16);
    EXPECT_EQ(PP->PongTex(1)->Format(), tfRGBAFloat16);
    // Index 9 is column 1 of row 1. Its values 0.125, 0.5 and 1 are exact in half floats too, so
    // the conversion loses nothing.
    EXPECT_EQ(ReadTexels(*PP->PingTex(1))[9], Pattern(1, 1));
    PP->SetUseMipMap(true);
    EXPECT_EQ(PP->PongTex(0)->MinFilter(), miLinearMipmapLinear);
    PP->SetWrapAround(true);
    EXPECT_TRUE(PP->WrapAround());
    EXPECT_EQ(PP->PongTex(1)->WrapT(), twRepeat);
}

} // namespace
} // namespace lw
