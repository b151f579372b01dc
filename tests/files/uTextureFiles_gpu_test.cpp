// Texture files on the GPU: file sizes, every format byte for byte, strips and tiles, the .z and its
// precedence, files that do not check out, the library-wide writers and loaders, loading through a
// temporary texture, and texel streams turned into pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "FilesTestSupport.h"
#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "uFileIO.h"
#include "uGLBMPImage.h"
#include "uGLMaterial.h"
#include "uSimBase.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uZlibMultiple.h"

namespace lw {
namespace {

using namespace test;

// Checks texture files by round trips: a texture is filled with a known pattern and saved into the
// case's folder, then the file's bytes are compared with texels read straight from the texture, or
// the file is loaded into a second texture and compared there. Malformed files are written by hand
// from a header and a payload. Strips or tiles, forced floats and individual packing are chosen by
// global switches that outlive a test, so SetUp sets the first two and TearDown resets all three.
// The last tests cover whole libraries, ping-pong sets, pictures made from texel streams, and the
// naming rules.
class TextureFilesTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        InitTextureOps();
        TextureImageStripsMode = true;
        TextureImageForceFloat = false;
        dir = CaseFolder();
    }
    // The reset belongs here and not at the end of a test body, because a failing ASSERT returns
    // from the body early and would leave a switch on for the next test.
    void TearDown() override {
        TextureImageStripsMode = false;
        TextureImageForceFloat = false;
        FileIOManager.DoIndividualCompress = false;
        GLTest::TearDown();
    }
    TGLContext* Ctx() { return &GLContext(); }
    // Gives a path without an extension: the save and load functions add .raw or .z themselves, so
    // a test adds one only when it touches the file directly.
    std::string Path(const std::string& name) { return (dir / name).string(); }

    fs::path dir;
};

// Every channel of the texture in its natural read-back type, row 0 first.
std::string NativeTexels(TGLTexture& t) {
    // Reading in the type that matches the format avoids a conversion, so two results can be
    // compared byte for byte. A 16 x 18 half-float texture gives 16 * 18 * 4 * 2 = 2304 bytes.
    const TTexelType type = TexelTypeOf(t.Format());
    std::string s(static_cast<size_t>(t.Width()) * t.Height() * 4 * TexelTypeChannelBytes(type), '\0');
    t.ReadImage(type, s.data(), s.size());
    return s;
}

// Texel (x, y): every byte value 0..255 turns up in 8-bit textures.
glm::vec4 Pattern(int x, int y) {
    // In a texture 16 wide, red counts the texels: (3, 2) gives 35, and 16 rows run through 0..255
    // once. The mask on alpha wraps negative values, so x + y = 256 gives -1 & 255 = 255.
    return glm::vec4(((x + 16 * y) % 256) / 255.0f, ((x * 7 + y) % 256) / 255.0f, (y % 256) / 255.0f,
                     ((255 - x - y) & 255) / 255.0f);
}

// Width then height as 32-bit integers, 8 bytes in front of the texels. They are signed, which
// lets a test write a negative height.
std::string Header(int32_t w, int32_t h) {
    std::string s(8, '\0');
    std::memcpy(&s[0], &w, 4);
    std::memcpy(&s[4], &h, 4);
    return s;
}

TEST_F(TextureFilesTest, FileSizesFollowTheFormat) {
    struct TCase {
        TGLTextureFormat Format;
        int W, H;
        int64_t Size;
    };
    // Each size is the 8-byte header plus 4, 8 or 16 bytes a texel; the last case is 8 + 960000 =
    // 960008. The LL suffix does the product in 64 bits.
    const TCase cases[] = {{tfRGBA, 2048, 1536, 8 + 2048LL * 1536 * 4},
                           {tfRGBAFloat16, 2048, 1536, 8 + 2048LL * 1536 * 8},
                           {tfRGBAFloat32, 300, 200, 8 + 300LL * 200 * 16}};
    for (auto& c : cases) {
        SCOPED_TRACE(TextureFormatName(c.Format));
        TGLTexture t;
        t.SetFormat(c.Format);
        t.SetBlankSize(c.W, c.H);
        // The first flag packs the file into a .z, the second saves the texture in parts. Both are
        // off here, so one plain .raw is expected.
        EXPECT_TRUE(SaveTextureToRawFile(t, Path("t"), Ctx(), false, false));
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(Path("t.raw"))), c.Size);
    }
    TextureImageForceFloat = true; // old packages: floats throughout
    TGLTexture t;
    // No format is set, and the default takes 4 bytes a texel. With the switch on, the file has to
    // hold 16 a texel instead: 1608 bytes, not 408.
    t.SetBlankSize(10, 10);
    SaveTextureToRawFile(t, Path("f"), Ctx(), false, false);
    EXPECT_EQ(fs::file_size(Path("f.raw")), 8u + 10 * 10 * 16);
}

TEST_F(TextureFilesTest, EveryFormatRoundTripsByteForByteWholeAndInStrips) {
    for (TGLTextureFormat f : {tfRGBA, tfRGBAFloat16, tfRGBAFloat32})
        for (bool parts : {false, true}) {
            SCOPED_TRACE(std::string(TextureFormatName(f)) + (parts ? " strips" : " whole"));
            TGLTexture src, dst;
            FillTexture(src, 16, 18, f, Pattern); // 18 rows: strips of 4, 4, 4 and 6
            const std::string texels = NativeTexels(src);
            ASSERT_TRUE(SaveTextureToRawFile(src, Path("t"), Ctx(), false, parts));
            // Strips follow each other in row order: the file is the same either way.
            EXPECT_EQ(ReadAll(Path("t.raw")), Header(16, 18) + texels);
            dst.SetFormat(f);
            dst.SetBlankSize(16, 18);
            // The flags are not in the order of the save call: here the fourth argument is the one
            // for parts, and the fifth lets the texture take its size from the file.
            ASSERT_TRUE(LoadTextureFromRawFile(dst, Path("t"), Ctx(), parts, false));
            EXPECT_EQ(NativeTexels(dst), texels);
        }
}

// A part read copies its texture to the shared memory viewer once: the next texture of the same
// size read in parts right after it still gets its own texels, in strips and in tiles.
TEST_F(TextureFilesTest, PartReadsOfTwoTexturesInARowEachKeepTheirOwnTexels) {
    for (bool strips : {true, false}) {
        SCOPED_TRACE(strips ? "strips" : "tiles");
        TextureImageStripsMode = strips;
        TGLTexture a, b;
        FillTexture(a, 16, 16, tfRGBAFloat16, Pattern);
        // Same size and format as the first texture, so only the texels can tell the two apart.
        FillTexture(b, 16, 16, tfRGBAFloat16, [](int x, int y) { return Pattern(15 - x, y) * 0.5f; });
        const std::string ta = NativeTexels(a), tb = NativeTexels(b);
        // Without this difference the test would pass even if the second file held the first
        // texture's texels.
        ASSERT_NE(ta, tb);
        ASSERT_TRUE(SaveTextureToRawFile(a, Path("a"), Ctx(), false, true));
        // Nothing may come between the two saves: a copy left over from the first texture would
        // show up in this file.
        ASSERT_TRUE(SaveTextureToRawFile(b, Path("b"), Ctx(), false, true));
        TGLTexture back;
        back.SetFormat(tfRGBAFloat16);
        back.SetBlankSize(16, 16);
        // The files are loaded in the reverse order into one texture, so the second load must
        // replace everything the first one left.
        ASSERT_TRUE(LoadTextureFromRawFile(back, Path("b"), Ctx(), true, false));
        EXPECT_EQ(NativeTexels(back), tb);
        ASSERT_TRUE(LoadTextureFromRawFile(back, Path("a"), Ctx(), true, false));
        EXPECT_EQ(NativeTexels(back), ta);
    }
}

TEST_F(TextureFilesTest, DryMaskStripsAndOldTiles) {
    TGLTexture src;
    FillTexture(src, 64, 1536, tfRGBA, Pattern);
    const std::string texels = NativeTexels(src);
    SaveTextureToRawFile(src, Path("DryMaskMap"), Ctx(), false, true);
    // A strip is 1536 / 4 = 384 rows, so this compares the first row of the second strip, 64
    // texels of 4 bytes, at file offset 8 + 98304.
    EXPECT_EQ(ReadAll(Path("DryMaskMap.raw")).substr(8 + 384 * 64 * 4, 64 * 4),
              texels.substr(384 * 64 * 4, 64 * 4));

    // Version 15 and below: sixteen tiles of W/4 x H/4 in column-major order.
    TextureImageStripsMode = false;
    TGLTexture small;
    // With 8 x 12 a tile is 2 x 3 texels; unequal sides make a swap of width and height visible.
    FillTexture(small, 8, 12, tfRGBAFloat16, Pattern);
    const std::string st = NativeTexels(small);
    SaveTextureToRawFile(small, Path("tiles"), Ctx(), false, true);
    const std::string file = ReadAll(Path("tiles.raw"));
    ASSERT_EQ(file.size(), 8u + st.size());
    const size_t texel = 8, tileRow = 2 * texel, tileBytes = 2 * 3 * texel;
    // Tile (column 1, row 2) is the 7th: its first row is texels x = 2, 3 of y = 6.
    EXPECT_EQ(file.substr(8 + 6 * tileBytes, tileRow), st.substr((6 * 8 + 2) * texel, tileRow));
    TGLTexture back;
    back.SetFormat(tfRGBAFloat16);
    back.SetBlankSize(8, 12);
    ASSERT_TRUE(LoadTextureFromRawFile(back, Path("tiles"), Ctx(), true, false));
    EXPECT_EQ(NativeTexels(back), st);
    // Tiles of a size not divisible by 4 would lose texels: refused.
    WriteAll(Path("odd.raw"), Header(6, 4) + std::string(6 * 4 * 4, '\0'));
    TGLTexture odd;
    odd.SetBlankSize(6, 4);
    // The payload has the right 96 bytes, so only the tiling can be the reason to refuse: 6 / 4 is
    // 1, and four tiles of that width cover 4 of the 6 columns.
    EXPECT_THROW(LoadTextureFromRawFile(odd, Path("odd"), Ctx(), true, false), EFileError);
}

TEST_F(TextureFilesTest, ZContainerIsWrittenAndWinsOverTheRaw) {
    TGLTexture a, b, back;
    FillTexture(a, 8, 8, tfRGBA, Pattern);
    FillTexture(b, 8, 8, tfRGBA, [](int x, int y) { return glm::vec4(0.5f, x / 8.0f, y / 8.0f, 1.0f); });
    ASSERT_TRUE(SaveTextureToRawFile(b, Path("t"), Ctx(), true, false));
    EXPECT_FALSE(fs::exists(Path("t.raw")));
    EXPECT_TRUE(TextureFileExists(Path("t")));
    // Saved under another name and then renamed, so that this save has no part in what happens to
    // t.z.
    ASSERT_TRUE(SaveTextureToRawFile(a, Path("other"), Ctx(), false, false));
    fs::rename(Path("other.raw"), Path("t.raw")); // a stale .raw beside the .z
    back.SetBlankSize(8, 8);
    ASSERT_TRUE(LoadTextureFromRawFile(back, Path("t"), Ctx(), false, false));
    EXPECT_EQ(NativeTexels(back), NativeTexels(b));
}

TEST_F(TextureFilesTest, FilesThatDoNotCheckOut) {
    TGLTexture t;
    t.SetBlankSize(4, 4);
    EXPECT_FALSE(LoadTextureFromRawFile(t, Path("missing"), Ctx(), false, false));
    // A header with no texels behind it is a case of its own: the Try function reports tlSizeZero
    // and the plain loader returns false, where the files below make it throw.
    WriteAll(Path("z.raw"), Header(4, 4));
    EXPECT_EQ(TryLoadTextureFromRawFile(t, Path("z"), Ctx(), false, false), tlSizeZero);
    EXPECT_FALSE(LoadTextureFromRawFile(t, Path("z"), Ctx(), false, false));
    struct TCase {
        const char* Name;
        std::string Data;
    };
    // A 4 x 4 byte texture needs exactly 64 bytes of payload, so 63 and 65 test both sides of the
    // limit.
    const TCase bad[] = {
        {"short payload", Header(4, 4) + std::string(63, '\1')},
        {"long payload", Header(4, 4) + std::string(65, '\1')},
        {"float-sized payload for a byte texture", Header(4, 4) + std::string(4 * 4 * 16, '\1')},
        {"zero width", Header(0, 4) + std::string(16, '\1')},
        {"negative height", Header(4, -4) + std::string(64, '\1')},
        {"larger than the texture", Header(8, 8) + std::string(256, '\1')},
        // It would leave the rest of the texture as it was.
        {"smaller than the texture", Header(2, 2) + std::string(16, '\1')},
        {"narrower than the texture", Header(2, 4) + std::string(32, '\1')},
        {"beyond the GPU", Header(1 << 20, 1) + std::string(16, '\1')},
        {"no header", "abc"},
    };
    for (auto& c : bad) {
        SCOPED_TRACE(c.Name);
        WriteAll(Path("bad.raw"), c.Data);
        EXPECT_THROW(LoadTextureFromRawFile(t, Path("bad"), Ctx(), false, false), EFileError);
    }
    // The size may come from the file.
    TGLTexture grow;
    WriteAll(Path("g.raw"), Header(8, 2) + std::string(8 * 2 * 4, '\x7F'));
    // The texture was given no size; the last flag lets it take 8 x 2 from the header. The same
    // flag is false in the loop above, where a differing size throws.
    ASSERT_TRUE(LoadTextureFromRawFile(grow, Path("g"), Ctx(), false, true));
    EXPECT_EQ(grow.Width(), 8);
    EXPECT_EQ(NativeTexels(grow), std::string(64, '\x7F'));
}

TEST_F(TextureFilesTest, LibraryWritersAndLoaders) {
    TGLMaterialLibrary lib("L"), back("L");
    for (const char* n : {"PaintMap", "SeepMap", "Ly0DryMaskMap", "Ly0MaskMap"}) {
        FillTexture(lib.Add(n).Texture, 16, 8, tfRGBAFloat16, Pattern);
        back.Add(n).Texture.SetFormat(tfRGBAFloat16);
        back.Find(n)->Texture.SetBlankSize(16, 8);
    }
    TNullProgress progress;
    ASSERT_TRUE(SaveMaterialLibraryTextures(lib, Ctx(), &progress, true, true, dir.string(), false));
    EXPECT_EQ(progress.Position(), 3); // the skipped texture does not count
    EXPECT_FALSE(fs::exists(Path("SeepMap.raw")));
    // The lower-case spelling shows that the name is matched without regard to case.
    EXPECT_TRUE(IsDryTextureName("ly0drymaskmap"));
    fs::rename(Path("Ly0MaskMap.raw"), Path("Ly0SDFMap.raw")); // how version 4 named it
    // Passing version 4 makes the loader look for Ly0SDFMap when it fills Ly0MaskMap. SeepMap is
    // not compared afterwards because no file was written for it.
    ASSERT_TRUE(LoadMaterialLibraryTextures(back, Ctx(), &progress, true, 4, dir.string()));
    for (const char* n : {"PaintMap", "Ly0DryMaskMap", "Ly0MaskMap"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(NativeTexels(back.Find(n)->Texture), NativeTexels(lib.Find(n)->Texture));
    }
    // An abort requested before the call makes both the writer and the loader return false.
    progress.SetUserAbort(true);
    EXPECT_FALSE(SaveMaterialLibraryTextures(lib, Ctx(), &progress, false, true, dir.string(), false));
    EXPECT_FALSE(LoadMaterialLibraryTextures(back, Ctx(), &progress, false, 28, dir.string()));
    progress.SetUserAbort(false);

    // Individually packed, and the exchange format's upright BMPs.
    fs::path z = dir / "z", x = dir / "x";
    // Fresh folders, because the .raw files saved above would spoil the check that packing leaves
    // none.
    fs::create_directories(z);
    fs::create_directories(x);
    FileIOManager.DoIndividualCompress = true;
    SaveMaterialLibraryTextures(lib, Ctx(), nullptr, false, true, z.string(), false);
    EXPECT_TRUE(fs::exists(z / "PaintMap.z"));
    EXPECT_FALSE(fs::exists(z / "PaintMap.raw"));
    TGLMaterialLibrary bytes("B");
    FillTexture(bytes.Add("PaintMap").Texture, 4, 2, tfRGBA, Pattern);
    // The last flag selects the exchange format. Individual packing is still on here, yet a plain
    // .bmp is expected.
    SaveMaterialLibraryTextures(bytes, Ctx(), nullptr, false, true, x.string(), true);
    TGLBMPImage bmp;
    bmp.LoadFromFile(x / "PaintMap.bmp");
    const std::string rgba(bmp.Data().begin(), bmp.Data().end());
    EXPECT_EQ(rgba, NativeTexels(bytes.Find("PaintMap")->Texture));
}

TEST_F(TextureFilesTest, PingPongAndThroughTemp) {
    TGLMaterialLibrary lib("PP");
    for (const char* n : {"DryPaintMap", "Dist0Map"}) {
        lib.Add(n).Texture.SetFormat(tfRGBA);
        lib.Find(n)->Texture.SetBlankSize(8, 8);
    }
    TGLMatLibPingPong set(lib);
    TGLTexture src;
    FillTexture(src, 8, 8, tfRGBA, Pattern);
    // Only DryPaintMap gets a file. Dist0Map is on the skip list, so the load below must succeed
    // without one.
    SaveTextureToRawFile(src, Path("DryPaintMap"), Ctx(), false, true);
    TNullProgress progress;
    ASSERT_TRUE(LoadPingPongTextures(set, Ctx(), &progress, true, true, true, dir.string()));
    // One file has to fill both sides of the pair, whichever of them is read next.
    EXPECT_EQ(NativeTexels(*set.PingTex(0)), NativeTexels(src));
    EXPECT_EQ(NativeTexels(*set.PongTex(0)), NativeTexels(src));
    EXPECT_EQ(progress.Position(), 2);

    // Through a temporary 8-bit texture into a float target: the copy converts.
    TGLMaterialLibrary targets("T");
    TGLLibMaterial& target = targets.Add("DryPaintMap");
    TGLLibMaterial& temp = targets.Add("Temp");
    // The file holds 4 bytes a texel and this target 16, a mismatch that a direct load refuses;
    // the temporary texture takes the bytes first.
    target.Texture.SetFormat(tfRGBAFloat32);
    target.Texture.SetBlankSize(8, 8);
    ASSERT_TRUE(LoadTextureThroughTemp(target, temp, Ctx(), nullptr, false, dir.string()));
    auto want = ReadTexels(src), got = ReadTexels(target.Texture);
    ASSERT_EQ(got.size(), want.size());
    // The tolerance allows for float rounding in the conversion but lies far below one byte step,
    // 1 / 255 or about 0.004.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6f) << i;
}

TEST_F(TextureFilesTest, TexelStreamsBecomePicturesAsTheyAre) {
    TGLTexture t;
    // One marked texel at x = 0, y = 1 shows both the row flip and the channel order. The others
    // become 51, 102 and 153, which is 0x336699.
    FillTexture(t, 3, 2, tfRGBA, [](int x, int y) {
        return x == 0 && y == 1 ? glm::vec4(127 / 255.0f, 128 / 255.0f, 1.0f, 0.0f)
                                : glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    });
    std::stringstream s;
    int64_t a = 0, b = 0;
    ASSERT_TRUE(ReadTextureRawToStream(t, s, Ctx(), false, a, b));
    const std::string data = s.str();
    // Each conversion reads its stream forward, so each gets its own copy of the data.
    std::istringstream s1(data), s2(data), s3(data);
    auto bmp = ConvertRawTexelsToBitmap(s1, 3, 2, true);
    // Row 1 of the texture is the picture's top row; 127 stays 127; alpha 0 at the top left gets 1.
    EXPECT_EQ(bmp->At(0, 0), 0x017F80FFu);
    EXPECT_EQ(bmp->At(1, 1), 0xFF336699u);
    auto opaque = ConvertRawTexelsToBitmap(s2, 3, 2, false);
    EXPECT_EQ(opaque->At(0, 0), 0xFF7F80FFu);
    auto b32 = ConvertRawTexelsToBitmap32(s3, 3, 2, true);
    EXPECT_EQ(b32->At(0, 0), 0x007F80FFu); // only an entirely 0 pixel gets alpha 1
    // A 3 x 2 picture needs 24 bytes; a stream that ends after 10 must throw and not give a partly
    // filled picture.
    std::istringstream shortStream(data.substr(0, 10));
    EXPECT_THROW(ConvertRawTexelsToBitmap(shortStream, 3, 2, true), EFileError);
}

TEST(TextureFileNames, SkipListAndVersionNames) {
    for (const char* n : {"SupPaintMap", "SeepMap", "Dist0Map", "Dist1Map"})
        EXPECT_TRUE(IsSkippedTexture(n)) << n;
    // The skip list holds particular names, not everything that starts with Dist.
    EXPECT_FALSE(IsSkippedTexture("Dist2Map"));
    EXPECT_EQ(TextureFileNameForVersion("Ly0MaskMap", 4), "Ly0SDFMap");
    EXPECT_EQ(TextureFileNameForVersion("Ly0MaskMap", 5), "Ly0MaskMap");
    // The old name applies to layer 0 only: layer 1 keeps its name even for version 2.
    EXPECT_EQ(TextureFileNameForVersion("Ly1MaskMap", 2), "Ly1MaskMap");
    EXPECT_STREQ(TextureLoadResultName(tlSizeZero), "SizeZero");
}

} // namespace
} // namespace lw
