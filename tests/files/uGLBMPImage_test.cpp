// BMP files: a table of small files of every depth and form against the pixels they hold, every
// error the reader raises, and the writer's files as ImageMagick reads them.
#include <gtest/gtest.h>

#include <cstdio>

#include "FilesTestSupport.h"
#include "uGLBMPImage.h"

namespace lw {
namespace {

using namespace test;

// BMP numbers are little-endian, so the low byte goes first. Writing byte by byte keeps the test
// files the same on any machine.
void P16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void P32(std::string& s, uint32_t v) {
    P16(s, v & 0xFFFF);
    P16(s, v >> 16);
}

// The defaults describe an uncompressed 24-bit picture of 2 x 2. The tables below fill the fields
// by position, so changing their order would change the meaning of every case.
struct TBmpSpec {
    int Bits = 24;
    int32_t Width = 2, Height = 2; // negative height: top-down
    uint32_t Compression = 0;
    std::vector<uint32_t> Palette; // 0x00RRGGBB
    std::vector<uint32_t> Masks;   // after the 40-byte header
    uint32_t ClrUsed = 0;
    uint32_t InfoSize = 40;
    std::string Pixels;
};

// Builds a file from the 14-byte file header, the info header, masks, palette and pixels, in that
// order. Nothing is validated, so the same function also makes the broken files for the error
// test.
std::string MakeBMP(const TBmpSpec& b) {
    std::string info;
    P32(info, b.InfoSize);
    // A negative height is stored as its two's complement, which is how a top-down bitmap is
    // marked.
    P32(info, static_cast<uint32_t>(b.Width));
    P32(info, static_cast<uint32_t>(b.Height));
    P16(info, 1);
    P16(info, static_cast<uint32_t>(b.Bits));
    P32(info, b.Compression);
    P32(info, static_cast<uint32_t>(b.Pixels.size()));
    P32(info, 2835);
    P32(info, 2835);
    P32(info, b.ClrUsed);
    P32(info, 0);
    // The fields above fill exactly 40 bytes. A larger InfoSize, such as 124, is padded with zeros
    // that the reader has to skip.
    info.resize(b.InfoSize, '\0');
    for (uint32_t m : b.Masks)
        P32(info, m);
    for (uint32_t c : b.Palette)
        P32(info, c);
    std::string f = "BM";
    P32(f, static_cast<uint32_t>(14 + info.size() + b.Pixels.size()));
    P32(f, 0);
    // The offset of the pixels counts the masks and the palette too, since both were appended to
    // info before this line.
    P32(f, static_cast<uint32_t>(14 + info.size()));
    return f + info + b.Pixels;
}

// Builds the string byte by byte, because a literal would end at the first zero and values above
// 127 need the cast.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

// Pixels top row first as 0xAARRGGBB.
std::vector<uint32_t> Decode(const std::string& file) {
    TGLBMPImage img;
    img.LoadFromData(file);
    auto b = img.Create32BitsBitmap();
    return b->Pixels;
}

// Opaque colours, as pixels without an alpha channel are expected to come back with alpha FF.
constexpr uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

TEST(BMPImage, ReadsEveryDepthAndForm) {
    struct TCase {
        const char* Name;
        TBmpSpec Spec;
        std::vector<uint32_t> Expected; // top row first
    };
    std::vector<uint32_t> pal16(16);
    // Sixteen greys whose bytes repeat the index, so entry 8 is 0x888888 and a wrong nibble is
    // easy to see.
    for (int i = 0; i < 16; ++i)
        pal16[i] = static_cast<uint32_t>(i * 0x111111);
    std::vector<uint32_t> pal4 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Files hold the bottom row first, the expected pixels the top row. In the 1-bit case the top
    // row is 0x40, binary 0100, giving K W K, and the bottom row is 0xA0, binary 1010, giving W K
    // W. Five-bit channels are shifted up without filling the low bits, so 31 becomes 0xF8 and a
    // six-bit 63 becomes 0xFC. Pixels an RLE file skips keep palette entry 0, here black. In RLE4
    // the pair 5, 0x12 alternates its nibbles: 1 2 1 2 1.
    const std::vector<TCase> cases = {
        {"1 bit, odd width, padded rows",
         {1, 3, 2, 0, {0x000000, 0xFFFFFF}, {}, 0, 40, Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0})},
         {K, W, K, W, K, W}},
        {"4 bits, high nibble first",
         {4, 3, 1, 0, pal16, {}, 0, 40, Bytes({0x1F, 0x80, 0, 0})},
         {0xFF111111, 0xFFFFFFFF, 0xFF888888}},
        {"8 bits with a used-colour count",
         {8, 2, 2, 0, {0xFF0000, 0x00FF00, 0x0000FF}, {}, 3, 40, Bytes({0, 1, 0, 0, 2, 2, 0, 0})},
         {B, B, R, G}},
        {"16 bits 5-5-5",
         {16, 2, 1, 0, {}, {}, 0, 40, Bytes({0x00, 0x7C, 0x1F, 0x00})},
         {0xFFF80000, 0xFF0000F8}},
        {"16 bits 5-6-5 bit fields",
         {16, 2, 1, 3, {}, {0xF800, 0x07E0, 0x001F}, 0, 40, Bytes({0xE0, 0x07, 0x00, 0xF8})},
         {0xFF00FC00, 0xFFF80000}},
        {"24 bits, padded rows", {24, 1, 2, 0, {}, {}, 0, 40, Bytes({0, 0, 255, 0, 255, 0, 0, 0})}, {B, R}},
        {"32 bits, alpha in the fourth byte",
         {32, 2, 1, 0, {}, {}, 0, 40, Bytes({1, 2, 3, 0x80, 4, 5, 6, 0})},
         {0x80030201, 0x00060504}},
        {"32 bits bit fields",
         {32, 1, 1, 3, {}, {0x0000FF00, 0x00FF0000, 0xFF000000}, 0, 40, Bytes({0x11, 0x22, 0x33, 0x44})},
         {0xFF223344}},
        {"top-down 24 bits", {24, 1, -2, 0, {}, {}, 0, 40, Bytes({0, 0, 255, 0, 255, 0, 0, 0})}, {R, B}},
        {"larger header skipped", {24, 1, 1, 0, {}, {}, 0, 124, Bytes({255, 0, 0, 0})}, {B}},
        {"RLE8: run, absolute, delta, end of line and bitmap",
         {8, 4, 3, 1, pal4, {}, 4, 40, Bytes({3, 1, 0, 0, // bottom row: 1 1 1 (0)
                                              0, 3, 2, 3, 2, 0,
                                              0, 0,             // row 1: absolute 2 3 2 (padded), end of line
                                              0, 2, 1, 0, 1, 3, // delta to col 1 of row 2; one 3
                                              0, 1})},
         {K, B, K, K, G, B, G, K, R, R, R, K}},
        {"RLE4: alternating nibbles and an absolute run",
         {4, 5, 2, 2, pal4, {}, 4, 40, Bytes({5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1})},
         {B, R, G, K, K, R, G, R, G, R}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Decode(MakeBMP(c.Spec)), c.Expected);
    }
}

TEST(BMPImage, ReadingErrors) {
    std::vector<uint32_t> pal4 = {0, 0xFF0000, 0x00FF00, 0x0000FF};
    // The row is 4 wide. The first run fills columns 0 and 1, and the second wants 3 more from
    // column 2, one too many.
    const std::string rleOverrun = MakeBMP({8, 4, 1, 1, pal4, {}, 4, 40, Bytes({2, 1, 3, 1, 0, 1})});
    // File header, info header and four palette entries of 4 bytes: the pixels begin at byte 70.
    const size_t dataAt = 14 + 40 + 16;
    struct TCase {
        const char* Name;
        std::string File;
        std::string Message;
    };
    std::string badSig = MakeBMP({});
    badSig[1] = 'X';
    // Four rows of 12 bytes need 48 bytes, but 10 are given.
    std::string shortPixels = MakeBMP({24, 4, 4, 0, {}, {}, 0, 40, std::string(10, '\0')});
    const std::vector<TCase> cases = {
        {"signature", badSig, "Invalid BMP header"},
        {"short file", "BM", "Invalid BMP header"},
        {"RLE8 with 24 bits", MakeBMP({24, 1, 1, 1, {}, {}, 0, 40, Bytes({0, 1})}),
         "Bad BMP compression mode"},
        {"RLE4 with 8 bits", MakeBMP({8, 1, 1, 2, pal4, {}, 4, 40, Bytes({0, 1})}),
         "Bad BMP compression mode"},
        {"bit fields with 24 bits", MakeBMP({24, 1, 1, 3, {}, {1, 2, 4}, 0, 40, std::string(4, '\0')}),
         "Bad BMP compression mode"},
        {"JPEG inside", MakeBMP({24, 1, 1, 4, {}, {}, 0, 40, std::string(4, '\0')}),
         "Bad BMP compression mode"},
        {"top-down RLE", MakeBMP({8, 4, -1, 1, pal4, {}, 4, 40, Bytes({0, 1})}),
         "Top-down bitmaps cannot be compressed"},
        {"RLE run past the row", rleOverrun,
         "Bad BMP RLE chunk at row 0, col 2, file offset $" +
             [&] {
                 char b[16];
                 // The reported offset lies behind the two pairs read so far: 70 + 4 = 74, which
                 // prints as 4A.
                 std::snprintf(b, sizeof b, "%zX", dataAt + 4);
                 return std::string(b);
             }()},
        {"palette larger than the depth",
         MakeBMP({8, 1, 1, 0, std::vector<uint32_t>(300), {}, 300, 40, Bytes({0, 0, 0, 0})}),
         "Bad BMP palette size 300 for 8 bits"},
        {"pixels cut short", shortPixels, "BMP data ends early"},
        {"zero width", MakeBMP({24, 0, 1, 0, {}, {}, 0, 40, ""}), "Invalid BMP dimensions 0 x 1"},
        {"depth 7", MakeBMP({7, 1, 1, 0, {}, {}, 0, 40, std::string(4, '\0')}), "Bad BMP bit count 7"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGLBMPImage img;
        try {
            img.LoadFromData(c.File);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidRasterFile& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // A failed load leaves an empty image and no half-read pixels, so a caller that catches
        // the error can still test it.
        EXPECT_TRUE(img.Empty());
    }
    TGLBMPImage img;
    try {
        img.LoadFromFile("/nonexistent/x.bmp");
        ADD_FAILURE();
    } catch (const EInvalidRasterFile& e) {
        EXPECT_EQ(std::string(e.what()), "File /nonexistent/x.bmp not found");
    }
    // An image without pixels cannot be written; it raises the same exception type as a bad file.
    EXPECT_THROW(img.SaveToFile(CaseFolder() / "empty.bmp"), EInvalidRasterFile);
}

// Returns the standard output of a shell command, or an empty string when it prints nothing or
// cannot be started. The exit code is not looked at.
std::string Shell(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

TEST(BMPImage, WrittenFilesAreUprightBGRAAndReadBack) {
    fs::path root = CaseFolder();
    // Bottom row first: the bottom row is green, the top row red with a transparent blue pixel.
    TGLBMPImage img;
    // The data are RGBA bytes, while the file stores BGRA, so the writer has to swap red and blue.
    img.SetData(
        3, 2, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0});
    img.SaveToFile(root / "t.bmp");
    EXPECT_EQ(img.ResourceName(), (root / "t.bmp").string());
    const std::string file = ReadAll(root / "t.bmp");
    // Both headers plus 3 * 2 pixels of 4 bytes; 32-bit rows need no padding.
    ASSERT_EQ(file.size(), 14u + 40u + 24u);
    // The bit count sits 14 bytes into the info header, so at byte 28 of the file.
    EXPECT_EQ(file.substr(28, 2), Bytes({32, 0}));
    EXPECT_EQ(file.substr(54, 4), Bytes({0, 255, 0, 255})); // first file row: bottom, BGRA
    // The sixth pixel, at the right end of the top row: blue comes first and alpha 0 is kept.
    EXPECT_EQ(file.substr(54 + 20, 4), Bytes({255, 0, 0, 0}));

    TGLBMPImage back;
    back.LoadFromFile(root / "t.bmp");
    EXPECT_EQ(back.Data(), img.Data());
    auto b24 = back.Create24BitsBitmap();
    // The 24-bit bitmap has no alpha, so the transparent blue pixel comes back opaque. The 32-bit
    // one keeps alpha 0.
    EXPECT_EQ(b24->At(2, 0), B);
    EXPECT_EQ(back.Create32BitsBitmap()->At(2, 0), 0x000000FFu);

    // When the program is missing, the shell command prints nothing. The checks above have run by
    // then, so a skip leaves out just the outside opinion.
    if (Shell("command -v identify").empty()) GTEST_SKIP() << "ImageMagick is not installed";
    EXPECT_EQ(Shell("identify -format '%w %h' '" + (root / "t.bmp").string() + "'"), "3 2");
    // ImageMagick counts rows from the top: row 0 must be red and row 1 green, which proves that
    // the file is not upside down.
    EXPECT_EQ(
        Shell("convert '" + (root / "t.bmp").string() +
              "' -format '%[fx:int(255*p{0,0}.r)],%[fx:int(255*p{0,0}.g)] %[fx:int(255*p{0,1}.g)]' info:"),
        "255,0 255");
}

} // namespace
} // namespace lw
