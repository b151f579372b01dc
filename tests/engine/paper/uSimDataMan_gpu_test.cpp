// The texture read-back image: whole, strip and tile moves through a stream, and part geometry.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "GLTestContext.h"
#include "uSimBase.h"
#include "uSimDataMan.h"

namespace lw {
namespace {

using test::FillTexture;
using test::ReadTexels;

// Moves textures through a string stream with one image object, loads the bytes with another and
// compares the texels read back. The stream holds bare texel bytes, so the loading side must be
// told the size, channel width and total by hand, and parts must be loaded in the order they were
// saved. The strip and force-float switches are globals that outlive a test; the fixture clears
// them before and after each one so that a test that turns one on cannot change the next.
class MemImageTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        InitTextureOps();
        TextureImageStripsMode = false;
        TextureImageForceFloat = false;
    }
    void TearDown() override {
        TextureImageStripsMode = false;
        TextureImageForceFloat = false;
        GLTest::TearDown();
    }
};

// Column and row go into separate channels, so a strip or tile put in the wrong place fails the
// comparison. At the sizes compared here, 9 x 7, 8 x 10 and 8 x 8, the values stay below 1 and fit
// an 8-bit format without clamping.
glm::vec4 Pattern(int x, int y) { return glm::vec4(x / 16.0f, y / 16.0f, 0.75f, (x + y) / 64.0f); }

TEST_F(MemImageTest, WholeRoundTripInEveryFormatIsLossless) {
    for (TGLTextureFormat f : {tfRGBA, tfRGBAFloat16, tfRGBAFloat32}) {
        SCOPED_TRACE(TextureFormatName(f));
        TGLTexture src, dst;
        FillTexture(src, 9, 7, f, Pattern);
        std::stringstream s;
        TTextureMemImage img;
        img.Init(false, &test::GLContext(), nullptr);
        int64_t readMs = 0, writeMs = 0, upMs = 0, rdMs = 0;
        img.SaveToStream(s, src, 0, 0, readMs, writeMs);
        EXPECT_EQ(img.GetBuffer(), nullptr); // freed
        EXPECT_EQ(s.str().size(), 9u * 7u * 4u * static_cast<unsigned>(TextureFormatTexelBytes(f) / 4));
        dst.SetFormat(f);
        dst.SetBlankSize(9, 7); // no GL object yet: the upload creates it
        TTextureMemImage in;
        in.Init(false, &test::GLContext(), nullptr);
        // These fields describe the bytes to come: 9 x 7 texels of four 1-byte channels make 252
        // bytes for tfRGBA.
        in.Width = 9;
        in.Height = 7;
        in.BytesPerChannel = TextureFormatTexelBytes(f) / 4;
        in.TotalSize = static_cast<int64_t>(s.str().size());
        in.LoadFromStream(s, dst, 0, 0, upMs, rdMs);
        // 8-bit texels move as unsigned bytes: every byte value survives.
        EXPECT_EQ(ReadTexels(dst), ReadTexels(src));
    }
}

TEST_F(MemImageTest, StripsAndTilesCoverTheTexture) {
    TGLTexture src, staging, dst;
    FillTexture(src, 8, 10, tfRGBAFloat16, Pattern);
    dst.SetFormat(tfRGBAFloat16);
    dst.SetBlankSize(8, 10);
    TextureImageStripsMode = true;
    std::stringstream s;
    int64_t a = 0, b = 0;
    for (int row = 0; row < 4; ++row) {
        TTextureMemImage img;
        img.Init(true, &test::GLContext(), &staging);
        img.SaveToStream(s, src, 0, row, a, b);
    }
    EXPECT_EQ(s.str().size(), 8u * 10u * 8u);
    for (int row = 0; row < 4; ++row) {
        TTextureMemImage img;
        img.Init(true, &test::GLContext(), nullptr);
        img.Width = 8;
        img.Height = 10;
        img.BytesPerChannel = 2;
        img.TotalSize = 8 * 10 * 8;
        // Ten rows in four strips give 10 / 4 = 2 rows each; the last starts at row 6 and takes
        // the 4 that are left, so no row is lost.
        TTextureMemImage::TPart p = img.PartOf(0, row);
        EXPECT_EQ(p.Y, row * 2);
        EXPECT_EQ(p.Height, row == 3 ? 4 : 2);
        img.LoadFromStream(s, dst, 0, row, a, b);
    }
    EXPECT_EQ(ReadTexels(dst), ReadTexels(src));

    // Tiles, column by column, with the force-float switch: 16 bytes per texel.
    TextureImageStripsMode = false;
    TextureImageForceFloat = true;
    TGLTexture t16, back;
    FillTexture(t16, 8, 8, tfRGBA, Pattern);
    back.SetFormat(tfRGBA);
    back.SetBlankSize(8, 8);
    std::stringstream ts;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            TTextureMemImage img;
            img.Init(true, &test::GLContext(), &staging);
            img.SaveToStream(ts, t16, c, r, a, b);
        }
    EXPECT_EQ(ts.str().size(), 8u * 8u * 16u);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            TTextureMemImage img;
            img.Init(true, &test::GLContext(), nullptr);
            img.Width = img.Height = 8;
            // The stream holds 4-byte floats although the destination is tfRGBA, so the channel
            // width follows the switch, not the texture's format.
            img.BytesPerChannel = 4;
            img.TotalSize = 8 * 8 * 16;
            img.LoadFromStream(ts, back, c, r, a, b);
        }
    EXPECT_EQ(ReadTexels(back), ReadTexels(t16));
}

TEST_F(MemImageTest, PartSizesAndAFastReadIsNoFailure) {
    TTextureMemImage img;
    img.Init(true, nullptr, nullptr);
    img.Strips = true;
    img.Width = 1024;
    img.Height = 768;
    img.BytesPerChannel = 2;
    img.TotalSize = 1024LL * 768 * 8;
    EXPECT_EQ(img.TotalSize, 6291456);
    // A quarter of the total: 192 rows x 1024 texels x 8 bytes = 1572864.
    EXPECT_EQ(img.PartOf(0, 1).Bytes, 1572864);
    img.Height = 0;
    // Without rows even the last strip, which takes the remainder, must come out as zero bytes.
    EXPECT_EQ(img.PartOf(0, 3).Bytes, 0);

    // A save is judged by what reached the stream, never by the time the read took: 2,000,000
    // bytes read in no measurable time are as good as any.
    TGLTexture big;
    FillTexture(big, 500, 1000, tfRGBA, Pattern);
    std::stringstream s;
    TTextureMemImage r;
    r.Init(false, &test::GLContext(), nullptr);
    int64_t readMs = 0, writeMs = 0;
    EXPECT_TRUE(r.SaveToStream(s, big, 0, 0, readMs, writeMs));
    EXPECT_EQ(s.str().size(), 2000000u);
}

TEST_F(MemImageTest, StreamThatEndsEarlyRaises) {
    std::stringstream s("short");
    TGLTexture dst;
    TTextureMemImage img;
    img.Init(false, &test::GLContext(), nullptr);
    img.Width = img.Height = 4;
    // Announces 4 x 4 x 4 = 64 bytes while the stream has 5, so the load must raise, not return as
    // if it were complete.
    img.TotalSize = 64;
    int64_t a = 0, b = 0;
    EXPECT_THROW(img.LoadFromStream(s, dst, 0, 0, a, b), ELumiwash);
}

} // namespace
} // namespace lw
