// PNG, JPEG and BMP decoding, encoding and resampling of 32-bit pictures.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TestImages.h"
#include "TestSupport.h"
#include "uErrors.h"
#include "uImageCodecs.h"
#include "uImageDecoding.h"
#include "uIniFileIO.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using test::Gradient;
using test::MakeBMP;
using test::Put16;
using test::Put32;

int MaxChannelDiff(uint32_t a, uint32_t b) {
    int m = 0;
    for (int s = 0; s < 32; s += 8)
        m = std::max(m, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return m;
}

TEST(ImageCodecs, PngAndJpegRoundTrip) {
    TBitmap32 src = Gradient(37, 21, true);
    int reported = 0;
    float last = -1;
    TBitmap32 png = DecodeImage(EncodePNG(src, [&](float p) {
        EXPECT_GE(p, last);
        last = p;
        ++reported;
    }));
    EXPECT_EQ(png.Pixels, src.Pixels);
    EXPECT_EQ(png.DrawMode, dmBlend);
    EXPECT_GE(reported, 21);
    EXPECT_FLOAT_EQ(last, 100.0f);

    TBitmap32 jpg = DecodeImage(EncodeJPEG(src, 95));
    ASSERT_EQ(jpg.Width, 37);
    ASSERT_EQ(jpg.Height, 21);
    EXPECT_EQ(jpg.DrawMode, dmOpaque);
    int worst = 0;
    for (size_t i = 0; i < src.Pixels.size(); ++i)
        worst = std::max(worst, MaxChannelDiff(jpg.Pixels[i] | 0xFF000000u, src.Pixels[i] | 0xFF000000u));
    EXPECT_LE(worst, 24) << "quality 95 keeps a smooth gradient close";
    EXPECT_EQ(jpg.At(0, 0) >> 24, 255u);
    // A lower quality gives a smaller file.
    EXPECT_LT(EncodeJPEG(src, 10).size(), EncodeJPEG(src, 95).size());
}

TEST(ImageCodecs, BmpVariantsDecode) {
    // 24-bit, 2 x 2, bottom-up: bottom row blue, green; top row red, white (rows padded to 8 bytes).
    std::string rows24 =
        std::string("\xFF\x00\x00\x00\xFF\x00\0\0", 8) + std::string("\x00\x00\xFF\xFF\xFF\xFF\0\0", 8);
    TBitmap32 b = DecodeImage(MakeBMP(2, 2, 24, rows24));
    EXPECT_EQ(b.At(0, 0), 0xFFFF0000u); // red, top-left
    EXPECT_EQ(b.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.At(0, 1), 0xFF0000FFu); // blue
    EXPECT_EQ(b.At(1, 1), 0xFF00FF00u);
    EXPECT_EQ(b.DrawMode, dmOpaque);
    // The same rows top-down.
    TBitmap32 td = DecodeBMP(MakeBMP(2, -2, 24, rows24));
    EXPECT_EQ(td.At(0, 0), 0xFF0000FFu);

    // 8-bit palette of two entries, 3 x 1.
    std::string pal = std::string("\x10\x20\x30\0", 4) + std::string("\xFF\xFF\xFF\0", 4);
    TBitmap32 p8 = DecodeBMP(MakeBMP(3, 1, 8, std::string("\x00\x01\x00\x00", 4), pal));
    EXPECT_EQ(p8.At(0, 0), 0xFF302010u);
    EXPECT_EQ(p8.At(1, 0), 0xFFFFFFFFu);
    // A palette index past the palette is refused, not read out of bounds.
    EXPECT_THROW(DecodeBMP(MakeBMP(3, 1, 8, std::string("\x00\x05\x00\x00", 4), pal)), ELumiwash);

    // 32-bit bit fields with an alpha mask: half-transparent red.
    std::string masks;
    Put32(masks, 0x00FF0000), Put32(masks, 0x0000FF00), Put32(masks, 0x000000FF), Put32(masks, 0xFF000000);
    std::string px;
    Put32(px, 0x80FF0000);
    TBitmap32 a = DecodeBMP(MakeBMP(1, 1, 32, px, {}, 3, masks));
    EXPECT_EQ(a.At(0, 0), 0x80FF0000u);
    EXPECT_EQ(a.DrawMode, dmBlend);
}

TEST(ImageCodecs, DamagedDataIsRefusedWithAReason) {
    std::string rows24(16, '\0');
    std::string good = MakeBMP(2, 2, 24, rows24);
    const std::string cases[] = {
        good.substr(0, good.size() - 3),                        // pixel data cut short
        MakeBMP(2, 2, 24, rows24, {}, 1),                       // RLE
        MakeBMP(70000, 1, 24, rows24),                          // absurd size
        EncodePNG(Gradient(4, 4, false)).substr(0, 40),         // truncated PNG
        EncodeJPEG(Gradient(16, 16, false), 80).substr(0, 100), // truncated JPEG
        "GIF89a....",
        "plain text",
        "",
    };
    for (auto& c : cases)
        EXPECT_THROW(DecodeImage(c), ELumiwash) << c.size();
}

// A PNG whose header claims another size (the chunk's CRC made right again).
std::string PNGClaiming(uint32_t w, uint32_t h) {
    std::string png = EncodePNG(Gradient(2, 2, false));
    const size_t ihdr = png.find("IHDR");
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(ihdr + 4, w);
    put32(ihdr + 8, h);
    put32(ihdr + 17, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + ihdr), 17)));
    return png;
}

// A JPEG whose frame header claims another size.
std::string JPEGClaiming(uint16_t w, uint16_t h) {
    std::string jpg = EncodeJPEG(Gradient(16, 16, false), 80);
    const size_t sof = jpg.find("\xFF\xC0");
    jpg[sof + 5] = char(h >> 8), jpg[sof + 6] = char(h & 0xFF);
    jpg[sof + 7] = char(w >> 8), jpg[sof + 8] = char(w & 0xFF);
    return jpg;
}

// Sizes are refused from the header alone, before any pixel memory is taken (no GL context here:
// the fixed limit), and data that ends inside the picture is an error, not a grey-filled picture.
TEST(ImageCodecs, ClaimedSizesAndCutOffDataAreRefused) {
    ASSERT_EQ(MaxImageSide(), kMaxImageSideWithoutGL);
    TBitmap32 noisy;
    noisy.SetSize(64, 64);
    uint32_t seed = 1;
    for (uint32_t& p : noisy.Pixels)
        p = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    const std::string png = EncodePNG(noisy), jpg = EncodeJPEG(noisy, 90);
    const struct {
        const char* Name;
        std::string Data;
        const char* Reason;
    } cases[] = {
        {"png 60000 x 60000", PNGClaiming(60000, 60000), "60000 x 60000"},
        {"png one side too long", PNGClaiming(kMaxImageSideWithoutGL + 1, 1), "16385 x 1"},
        {"jpeg 65297 x 2009", JPEGClaiming(65297, 2009), "65297 x 2009"},
        {"jpeg one side too long", JPEGClaiming(1, kMaxImageSideWithoutGL + 1), "1 x 16385"},
        {"png cut inside the pixels", png.substr(0, png.size() * 6 / 10), ""},
        {"jpeg cut inside the pixels", jpg.substr(0, jpg.size() * 6 / 10), ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            DecodeImage(c.Data);
            ADD_FAILURE() << "decoded";
        } catch (const ELumiwash& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
    }
    // The largest allowed side still decodes (the header check is not off by one).
    EXPECT_EQ(DecodeImage(EncodePNG(Gradient(kMaxImageSideWithoutGL, 2, false))).Width,
              kMaxImageSideWithoutGL);
}

// A PNG of the given IHDR values around the given (already compressed) picture data.
std::string PNGAround(uint32_t w, uint32_t h, int depth, int colorType, bool interlaced,
                      const std::string& idat) {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&png](const char* type, const std::string& body) {
        std::string c = type + body;
        auto put32 = [](std::string& to, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                to += char((v >> (24 - 8 * i)) & 0xFF);
        };
        put32(png, uint32_t(body.size()));
        png += c;
        put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.data()), uInt(c.size()))));
    };
    std::string ihdr;
    for (uint32_t v : {w, h})
        for (int i = 0; i < 4; ++i)
            ihdr += char((v >> (24 - 8 * i)) & 0xFF);
    ihdr += {char(depth), char(colorType), 0, 0, char(interlaced ? 1 : 0)};
    chunk("IHDR", ihdr);
    chunk("IDAT", idat);
    chunk("IEND", "");
    return png;
}

// Filtered rows (filter byte 0, then the packed pixels) of a picture whose pixel bytes are all
// `fill`, compressed; interlaced: the seven reduced pictures of Adam7 one after the other.
std::string PictureData(uint32_t w, uint32_t h, int bitsPerPixel, bool interlaced, unsigned char fill) {
    z_stream z{};
    deflateInit(&z, 9);
    std::string out;
    std::vector<unsigned char> buf(1 << 16);
    auto feed = [&](const std::string& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = uInt(bytes.size());
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    struct TPass {
        uint32_t X0, Y0, DX, DY;
    };
    const std::vector<TPass> passes =
        interlaced ? std::vector<TPass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<TPass>{{0, 0, 1, 1}};
    for (const TPass& p : passes) {
        const uint32_t pw = w > p.X0 ? (w - p.X0 + p.DX - 1) / p.DX : 0;
        const uint32_t ph = h > p.Y0 ? (h - p.Y0 + p.DY - 1) / p.DY : 0;
        if (pw == 0) continue;
        const std::string row =
            std::string(1, '\0') + std::string((uint64_t(pw) * bitsPerPixel + 7) / 8, char(fill));
        for (uint32_t y = 0; y < ph; ++y)
            feed(row, Z_NO_FLUSH);
    }
    feed("", Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The peak resident memory since the last reset, and the reset (Linux: /proc/self/clear_refs).
int64_t PeakRssKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A picture of few bits a pixel is checked against what its compressed data gives before the
// 32-bit pixels are taken: 33 KB of junk claiming 16384 x 16384 at one bit a pixel is refused with
// zlib's reason and without the picture's gigabyte, while real pictures of every bit depth, plain
// and interlaced, of that size too, still decode.
TEST(ImageCodecs, LowBitDepthJunkCostsNoPictureMemory) {
    std::string junk(33400, '\0');
    uint32_t seed = 7;
    for (char& c : junk)
        c = char((seed = seed * 1664525u + 1013904223u) >> 24);
    junk[0] = '\x12'; // not a zlib header
    const std::string png = PNGAround(16384, 16384, 1, 0, false, junk);
    ResetPeakRss();
    const int64_t before = PeakRssKiB();
    try {
        DecodePNG(png);
        ADD_FAILURE() << "decoded";
    } catch (const ELumiwash& e) {
        EXPECT_NE(std::string(e.what()).find("incorrect header check"), std::string::npos) << e.what();
    }
    ASSERT_GT(before, 0);
    EXPECT_LT(PeakRssKiB() - before, 100 * 1024) << "KiB beyond the start";

    // Data that is a real zlib stream but ends before the picture does: refused the same way.
    const std::string cut = PictureData(16384, 16384, 1, false, 0x55).substr(0, 20000);
    EXPECT_THROW(DecodePNG(PNGAround(16384, 16384, 1, 0, false, cut)), ELumiwash);

    struct TPicture {
        uint32_t W, H;
        int Depth, ColorType;
        bool Interlaced;
    };
    const TPicture pictures[] = {
        {1, 1, 1, 0, true},   {3, 5, 1, 0, true},   {9, 9, 2, 0, true},
        {17, 3, 4, 3, true},  {2, 1, 8, 2, true},   {33, 31, 16, 6, true},
        {31, 2, 1, 0, false}, {5, 7, 16, 4, false}, {16384, 16384, 1, 0, false},
    };
    for (const TPicture& p : pictures) {
        SCOPED_TRACE(std::to_string(p.W) + " x " + std::to_string(p.H) + " depth " + std::to_string(p.Depth) +
                     " type " + std::to_string(p.ColorType) + (p.Interlaced ? " interlaced" : ""));
        const int channels = p.ColorType == 2 ? 3 : p.ColorType == 4 ? 2 : p.ColorType == 6 ? 4 : 1;
        std::string data = PictureData(p.W, p.H, p.Depth * channels, p.Interlaced, 0);
        std::string picture = PNGAround(p.W, p.H, p.Depth, p.ColorType, p.Interlaced, data);
        if (p.ColorType == 3) {
            // A palette of one black entry before the picture data.
            const std::string plte = std::string("\0\0\0\x03PLTE\0\0\0", 11);
            const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>("PLTE\0\0\0"), 7));
            std::string withPalette = picture.substr(0, 33) + plte;
            for (int i = 0; i < 4; ++i)
                withPalette += char((crc >> (24 - 8 * i)) & 0xFF);
            picture = withPalette + picture.substr(33);
        }
        TPixels32 px;
        ASSERT_NO_THROW(px = DecodePNG(picture));
        EXPECT_EQ(px.Width, int32_t(p.W));
        EXPECT_EQ(px.Height, int32_t(p.H));
        EXPECT_EQ(px.Pixels.front() & 0xFFFFFF, 0u);
    }
}

TEST(ImageCodecs, ResizeIsBilinearAndKeepsFlatColours) {
    TBitmap32 flat;
    flat.SetSize(7, 5, 0x80336699u);
    ResizeBitmap32(flat, 20, 3);
    ASSERT_EQ(flat.Width, 20);
    ASSERT_EQ(flat.Height, 3);
    for (uint32_t p : flat.Pixels)
        EXPECT_EQ(p, 0x80336699u);

    TBitmap32 ramp; // black | white
    ramp.SetSize(2, 1);
    ramp.At(0, 0) = 0xFF000000u;
    ramp.At(1, 0) = 0xFFFFFFFFu;
    ResizeBitmap32(ramp, 4, 1);
    // Centres at 0.5-pixel steps: -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    EXPECT_EQ(ramp.At(0, 0), 0xFF000000u);
    EXPECT_EQ(ramp.At(1, 0) & 0xFF, 64u);
    EXPECT_EQ(ramp.At(2, 0) & 0xFF, 191u);
    EXPECT_EQ(ramp.At(3, 0), 0xFFFFFFFFu);

    ResizeBitmap32(ramp, 0, 4);
    EXPECT_EQ(ramp.Width, 0);
    EXPECT_TRUE(ramp.Pixels.empty());
}

TEST(ImageCodecs, SavingIsAtomicAndReportsFailure) {
    fs::path dir = test::TempHome() / "save";
    fs::create_directories(dir);
    TBitmap32 b = Gradient(8, 8, true);
    ASSERT_TRUE(SaveBitmap32AsPNG(b, dir / "a.png"));
    EXPECT_EQ(LoadImageFile(dir / "a.png").Pixels, b.Pixels);
    ASSERT_TRUE(SaveBitmap32AsJPEG(b, dir / "a.jpg", 70));
    EXPECT_EQ(LoadImageFile(dir / "a.jpg").Width, 8);

    TBitmap32 empty;
    EXPECT_FALSE(SaveBitmap32AsPNG(empty, dir / "a.png"));
    EXPECT_EQ(LoadImageFile(dir / "a.png").Pixels, b.Pixels) << "the old file stays";
    EXPECT_FALSE(SaveBitmap32AsPNG(b, dir / "missing" / "x.png"));
    EXPECT_FALSE(SaveBitmap32AsJPEG(empty, dir / "a.jpg", 70));
}

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A progress that throws (the user's abort) stops the PNG encoder between rows: the exception comes out
// as it was thrown, not as a failed save, and no file is written or replaced.
TEST(ImageCodecs, PngProgressExceptionStopsTheEncoderAndReachesTheCaller) {
    struct TStop {
        float At;
    };
    fs::path dir = test::TempHome() / "stop";
    fs::create_directories(dir);
    const TBitmap32 b = Gradient(16, 40, true);
    std::vector<float> seen;
    const std::string whole = EncodePNG(b, [&](float p) { seen.push_back(p); });
    ASSERT_EQ(seen.size(), 41u) << "one report before the first row and one after each";
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(seen.back(), 100.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    const auto stopAtHalf = [](float p) {
        if (p >= 50.0f) throw TStop{p};
    };
    try {
        (void)EncodePNG(b, stopAtHalf);
        ADD_FAILURE() << "the encoder went on";
    } catch (const TStop& s) {
        EXPECT_EQ(s.At, 50.0f);
    }
    EXPECT_THROW((void)SaveBitmap32AsPNG(b, dir / "new.png", stopAtHalf), TStop);
    EXPECT_FALSE(fs::exists(dir / "new.png"));
    ASSERT_TRUE(SaveBitmap32AsPNG(Gradient(4, 4, false), dir / "old.png"));
    const std::string before = Bytes(dir / "old.png");
    EXPECT_THROW((void)SaveBitmap32AsPNG(b, dir / "old.png", stopAtHalf), TStop);
    EXPECT_EQ(Bytes(dir / "old.png"), before) << "the old file stays";
    // Encoding again after a stop works (the stopped encoder left nothing behind).
    EXPECT_EQ(EncodePNG(b), whole);
}

// ---- the fast PNG path and reduced, watched decoding

// A PNG from its chunks (IHDR first), each with its CRC.
std::string PNGOfChunks(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto put32 = [&png](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png += char((v >> (24 - 8 * i)) & 0xFF);
    };
    for (const auto& [type, body] : chunks) {
        const std::string c = type + body;
        put32(uint32_t(body.size()));
        png += c;
        put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.data()), uInt(c.size()))));
    }
    return png;
}

std::string Be32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += char((v >> (24 - 8 * i)) & 0xFF);
    return s;
}

// Rows filtered as PNG writers do, the filter of row y being filters[y % size], compressed.
std::string FilteredRows(const TBitmap32& src, bool alpha, const std::vector<int>& filters) {
    const int bpp = alpha ? 4 : 3;
    const size_t stride = size_t(src.Width) * bpp;
    std::vector<unsigned char> prior(stride, 0), raw(stride);
    std::string rows;
    for (int y = 0; y < src.Height; ++y) {
        for (int x = 0; x < src.Width; ++x) {
            const uint32_t c = src.At(x, y);
            unsigned char* p = raw.data() + size_t(x) * bpp;
            p[0] = (c >> 16) & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF;
            if (alpha) p[3] = c >> 24;
        }
        const int f = filters[size_t(y) % filters.size()];
        rows += char(f);
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(bpp) ? raw[i - bpp] : 0, b = prior[i],
                      c = i >= size_t(bpp) ? prior[i - bpp] : 0;
            int pred = 0;
            if (f == 1) pred = a;
            if (f == 2) pred = b;
            if (f == 3) pred = (a + b) / 2;
            if (f == 4) {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows += char((raw[i] - pred) & 0xFF);
        }
        prior = raw;
    }
    uLongf size = compressBound(uLong(rows.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), 6);
    out.resize(size);
    return out;
}

TBitmap32 Noise(int w, int h, bool alpha, uint32_t seed) {
    TBitmap32 b;
    b.SetSize(w, h);
    for (uint32_t& p : b.Pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = (seed >> 8) | (alpha ? (seed << 24) : 0xFF000000u);
    }
    return b;
}

// 8-bit RGB and RGBA pictures come back exactly whatever filters their rows use (Paeth's ties
// included: noise plus flat runs), however their data is split into chunks, with or without an
// sRGB gamma; a gamma of 1.0 is converted (libpng's way); a damaged CRC or filter byte is refused.
TEST(ImageCodecs, CommonPngsDecodeExactlyWithEveryFilter) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        TBitmap32 src = Noise(29, 23, alpha, alpha ? 5 : 9);
        for (int x = 0; x < 29; ++x) // a flat run gives the filters equal neighbours
            src.At(x, 11) = src.At(x, 12) = 0xFF808080u;
        const std::string ihdr = Be32(29) + Be32(23) + std::string{8, char(alpha ? 6 : 2), 0, 0, 0};
        const std::string data = FilteredRows(src, alpha, {0, 1, 2, 3, 4, 4, 1, 3});
        const size_t third = data.size() / 3;
        const struct {
            const char* Name;
            std::vector<std::pair<std::string, std::string>> Chunks;
        } cases[] = {
            {"one IDAT", {{"IHDR", ihdr}, {"IDAT", data}, {"IEND", ""}}},
            {"three IDATs and an sRGB gamma",
             {{"IHDR", ihdr},
              {"gAMA", Be32(45455)},
              {"IDAT", data.substr(0, third)},
              {"tEXt", std::string("Comment\0x", 9)},
              {"IDAT", data.substr(third, third)},
              {"IDAT", data.substr(2 * third)},
              {"IEND", ""}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            const TPixels32 got = DecodePNG(PNGOfChunks(c.Chunks));
            ASSERT_EQ(got.Width, 29);
            ASSERT_EQ(got.Height, 23);
            EXPECT_EQ(got.Pixels, src.Pixels);
            EXPECT_EQ(got.DrawMode, alpha ? dmBlend : dmOpaque);
        }
        const TPixels32 linear =
            DecodePNG(PNGOfChunks({{"IHDR", ihdr}, {"gAMA", Be32(100000)}, {"IDAT", data}, {"IEND", ""}}));
        EXPECT_NE(linear.Pixels, src.Pixels);
        std::string damaged = PNGOfChunks({{"IHDR", ihdr}, {"IDAT", data}, {"IEND", ""}});
        damaged[damaged.find("IDAT") + 10] ^= 0x20;
        EXPECT_THROW(DecodePNG(damaged), ELumiwash);
        TBitmap32 one = Noise(29, 23, alpha, 3);
        std::string badFilter = FilteredRows(one, alpha, {0});
        // Row 0's filter byte 0 becomes 7 once inflated: rebuilt from the rows themselves.
        uLongf size = uLongf(23 * (1 + 29 * (alpha ? 4 : 3)));
        std::string rows(size, '\0');
        uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                   reinterpret_cast<const Bytef*>(badFilter.data()), uLong(badFilter.size()));
        rows[0] = 7;
        uLongf csize = compressBound(uLong(rows.size()));
        std::string packed(csize, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &csize,
                  reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 6);
        packed.resize(csize);
        EXPECT_THROW(DecodePNG(PNGOfChunks({{"IHDR", ihdr}, {"IDAT", packed}, {"IEND", ""}})), ELumiwash);
    }
}

// A JPEG asked for less comes at the smallest eighth that still covers what was asked, with its
// colours; other formats come whole. The size is known from the header alone.
TEST(ImageCodecs, ReducedDecodingCoversTheAskedSize) {
    TBitmap32 quads;
    quads.SetSize(100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            quads.At(x, y) =
                x < 50 ? (y < 40 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 40 ? 0xFF0000FFu : 0xFFFFFFFFu);
    const std::string jpg = EncodeJPEG(quads, 95), png = EncodePNG(quads);
    const struct {
        int32_t MinW, MinH, W, H;
    } cases[] = {{0, 0, 100, 80},    {30, 20, 38, 30}, {13, 1, 13, 10},
                 {100, 80, 100, 80}, {88, 10, 88, 70}, {500, 500, 100, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.MinW) + " x " + std::to_string(c.MinH));
        TDecodeOptions o;
        o.MinWidth = c.MinW, o.MinHeight = c.MinH;
        const TPixels32 p = DecodeImage(jpg, o);
        ASSERT_EQ(p.Width, c.W);
        ASSERT_EQ(p.Height, c.H);
        const int qx = p.Width / 4, qy = p.Height / 4;
        EXPECT_LE(MaxChannelDiff(p.At(qx, qy), 0xFFFF0000u), 24);
        EXPECT_LE(MaxChannelDiff(p.At(p.Width - 1 - qx, p.Height - 1 - qy), 0xFFFFFFFFu), 24);
        EXPECT_EQ(DecodeImage(png, o).Width, 100);
    }
    // A preview of at most 20 pixels a side: the picture fitted is 20 x 16, a quarter covers it.
    const fs::path file = test::TempHome() / "preview.jpg";
    ASSERT_TRUE(WriteFileAtomically(file, jpg));
    int32_t w = 0, h = 0;
    const TPixels32 preview = LoadImagePreview(file, 20, w, h);
    EXPECT_EQ(preview.Width, 25);
    EXPECT_EQ(preview.Height, 20);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    std::string rows24(12 * 3, '\0');
    for (const auto& [data, ew, eh] :
         {std::tuple{jpg, 100, 80}, std::tuple{png, 100, 80}, std::tuple{MakeBMP(4, 3, 24, rows24), 4, 3}}) {
        ASSERT_TRUE(ReadImageSize(data, w, h));
        EXPECT_EQ(w, ew);
        EXPECT_EQ(h, eh);
    }
    for (const std::string& bad :
         {std::string("plain text"), jpg.substr(0, 20), png.substr(0, 16), std::string()})
        EXPECT_FALSE(ReadImageSize(bad, w, h)) << bad.size();
}

// Another thread sees the share decoded grow to 100 and can stop a decoding, which then ends with
// EDecodeStopped and nothing else.
TEST(ImageCodecs, ADecodingReportsItsProgressAndStopsWhenAsked) {
    const TBitmap32 src = Noise(64, 200, false, 11);
    for (const std::string& data : {EncodeJPEG(src, 80), EncodePNG(src)}) {
        std::atomic<int> percent{-1};
        std::atomic<bool> stop{false};
        TDecodeOptions o;
        o.Percent = &percent;
        o.Stop = &stop;
        EXPECT_EQ(DecodeImage(data, o).Height, 200);
        EXPECT_EQ(percent.load(), 100);
        stop = true;
        EXPECT_THROW(DecodeImage(data, o), EDecodeStopped);
    }
}

} // namespace
} // namespace lw
