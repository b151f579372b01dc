/*
 * Decodes BMP bytes into bottom-up RGBA pixels and writes such pixels back as 32-bit BMP files.
 * The loaders funnel into LoadFromData, which walks headers, masks and palette with a
 * bounds-checked reader and then decodes runs or plain rows into a local buffer. The image's
 * fields are assigned after the checks have passed, so a load that throws leaves the previous
 * picture in place. SaveToFile wraps SaveToStream in a temporary file and a rename. The Create
 * methods flip the rows, since a bitmap starts at the top.
 */
#include "uGLBMPImage.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "uAtomicFile.h"
#include "uGLTexture.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// Pictures larger than this are refused rather than allocated (1 GiB of RGBA).
constexpr int64_t kMaxPixels = int64_t(1) << 28;
// A run-length picture larger than this (RGBA bytes) must write at least 1/64 of its pixels.
constexpr size_t kFreeBytes = size_t(16) << 20;

// Little-endian cursor over the file's bytes. D is a reference, so the string must outlive the
// reader. The U methods throw at the end of the data; code that indexes the data directly has to
// ask Has first.
struct TReader {
    const std::string& D;
    size_t Pos = 0;
    bool Has(size_t n) const { return Pos + n <= D.size(); }
    uint8_t U8() {
        if (!Has(1)) throw EInvalidRasterFile("BMP data ends early");
        return static_cast<uint8_t>(D[Pos++]);
    }
    uint16_t U16() {
        // The low byte gets its own statement because the operands of | have no fixed evaluation
        // order; one expression could swap the bytes.
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
};

// Distance from the top bit of a mask of adjacent bits down to bit 7; negative means shift left.
// For 0x7C00: 10 trailing zeros + 5 set bits - 8 = 7; for 0x001F: 0 + 5 - 8 = -3.
int MaskShift(uint32_t mask) {
    if (mask == 0) return 0;
    return std::countr_zero(mask) + std::popcount(mask) - 8;
}

// Narrow channels land in the high bits and the low bits stay zero: 0x7C00 under its own mask with
// shift 7 gives 0xF8.
uint8_t Expand(uint32_t v, uint32_t mask, int shift) {
    uint32_t m = v & mask;
    uint32_t r = shift >= 0 ? m >> shift : m << (-shift);
    return static_cast<uint8_t>(r & 0xFF);
}

std::string Hex(size_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%zX", v);
    return buf;
}

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

} // namespace

// The signs are tested first because a negative size would turn huge in the cast to size_t. The
// pixels are moved in, not copied.
void TGLBMPImage::SetData(int32_t w, int32_t h, std::vector<uint8_t> rgbaBottomUp) {
    if (w < 0 || h < 0 || rgbaBottomUp.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        throw ELumiwash("Image data does not match its size");
    FWidth = w;
    FHeight = h;
    FData = std::move(rgbaBottomUp);
}

void TGLBMPImage::AssignFromTexture(TGLTexture& texture) {
    const int32_t w = texture.Width(), h = texture.Height();
    std::vector<uint8_t> data(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!data.empty()) texture.ReadImage(ttUnsignedByte, data.data(), data.size());
    SetData(w, h, std::move(data));
}

// A directory can be opened as a stream on Linux, hence the regular-file test. The name is
// recorded after the load succeeds, so a failure keeps the old one.
void TGLBMPImage::LoadFromFile(const fs::path& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        throw EInvalidRasterFile("File " + fileName.string() + " not found");
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInvalidRasterFile("File " + fileName.string() + " not found");
    LoadFromStream(in);
    FResourceName = fileName.string();
}

// Reads everything into memory because the decoder jumps to offsets. An empty stream gives an
// empty string, which the header check refuses.
void TGLBMPImage::LoadFromStream(std::istream& s) {
    std::ostringstream buf;
    buf << s.rdbuf();
    LoadFromData(buf.str());
}

void TGLBMPImage::LoadFromData(const std::string& data) {
    TReader r{data};
    if (!r.Has(14) || r.U16() != 19778) throw EInvalidRasterFile("Invalid BMP header");
    r.U32(); // file size
    r.U32(); // reserved
    const uint32_t offBits = r.U32();
    const size_t infoStart = r.Pos;
    const uint32_t infoSize = r.U32();
    // The size field is already consumed, so 36 more bytes complete the smallest accepted header
    // of 40, and the fixed fields below cannot run out of data.
    if (infoSize < 40 || !r.Has(36)) throw EInvalidRasterFile("Invalid BMP header");
    const int32_t width = static_cast<int32_t>(r.U32());
    int32_t height = static_cast<int32_t>(r.U32());
    r.U16(); // planes
    const uint16_t bits = r.U16();
    const uint32_t compression = r.U32();
    r.U32(); // image size
    r.U32();
    r.U32(); // resolution
    const uint32_t clrUsed = r.U32();
    r.U32(); // important colours

    // Run-length modes are tied to their own depth, so an index from an 8-bit run meets 256
    // palette entries and one from a 4-bit run meets 16.
    const bool okCompression = compression == 0 || (compression == 1 && bits == 8) ||
                               (compression == 2 && bits == 4) ||
                               (compression == 3 && (bits == 16 || bits == 32));
    if (!okCompression) throw EInvalidRasterFile("Bad BMP compression mode");
    const bool topDown = height < 0;
    if (topDown && compression != 0 && compression != 3)
        throw EInvalidRasterFile("Top-down bitmaps cannot be compressed");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw EInvalidRasterFile("Bad BMP bit count " + std::to_string(bits));
    // INT32_MIN has no positive counterpart, so it must be refused before the sign is flipped.
    if (height == INT32_MIN) throw EInvalidRasterFile("Invalid BMP dimensions");
    if (topDown) height = -height;
    // The product is taken in 64 bits so that it cannot wrap: 16384 x 16384 is exactly 2^28 and
    // passes, one more row does not.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels)
        throw EInvalidRasterFile("Invalid BMP dimensions " + std::to_string(width) + " x " +
                                 std::to_string(height));

    // Masks: inside a larger header, else after the 40-byte one.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    int shifts[3] = {7, 2, -3};
    bool masksRead = false;
    if (compression == 3) {
        // From 52 bytes on, the masks are fields of the header at byte 40. A shorter header is
        // followed by them, and their 12 bytes are skipped below before the palette or pixels.
        if (infoSize >= 52)
            r.Pos = infoStart + 40;
        else
            r.Pos = infoStart + infoSize;
        for (auto& m : masks)
            m = r.U32();
        for (int i = 0; i < 3; ++i)
            shifts[i] = MaskShift(masks[i]);
        masksRead = true;
    }
    r.Pos = infoStart + infoSize;
    if (masksRead && infoSize < 52) r.Pos += 12;
    std::vector<uint32_t> palette; // 0xAARRGGBB, opaque
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (clrUsed > full)
            throw EInvalidRasterFile("Bad BMP palette size " + std::to_string(clrUsed) + " for " +
                                     std::to_string(bits) + " bits");
        const uint32_t count = clrUsed > 0 ? clrUsed : full;
        if (!r.Has(static_cast<size_t>(count) * 4)) throw EInvalidRasterFile("BMP data ends early");
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t b = r.U8(), g = r.U8(), rr = r.U8();
            r.U8();
            palette.push_back(0xFF000000u | (rr << 16) | (g << 8) | b);
        }
        // Missing entries become opaque black. With 4 bits and 3 colours used, 13 are added, so
        // pixel lookups need no range check.
        palette.resize(full, 0xFF000000u);
    }
    // The declared offset is followed when it lies at or past what was parsed and inside the data;
    // otherwise the pixels are taken to follow directly.
    if (offBits >= r.Pos && offBits <= data.size()) r.Pos = offBits;

    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Nothing is allocated for the picture before the data shows it can fill it.
    std::vector<uint8_t> out;
    auto put = [&](size_t row, size_t col, uint32_t argb) { // row: image row, 0 = bottom
        uint8_t* p = &out[(row * w + col) * 4];
        p[0] = static_cast<uint8_t>(argb >> 16);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb);
        p[3] = static_cast<uint8_t>(argb >> 24);
    };

    if (compression == 1 || compression == 2) {
        const bool rle4 = compression == 2;
        size_t row = 0, col = 0;
        auto fail = [&] {
            throw EInvalidRasterFile("Bad BMP RLE chunk at row " + std::to_string(row) + ", col " +
                                     std::to_string(col) + ", file offset $" + Hex(r.Pos));
        };
        // Two passes: the first only walks the runs (checking them and counting the pixels they
        // write), the second decodes. A large grid that the runs leave mostly unwritten is refused.
        const size_t dataStart = r.Pos;
        // Colour indices are collected first and looked up afterwards. Pixels that the runs skip
        // keep index 0 and so take the first palette colour.
        std::vector<uint8_t> index;
        size_t written = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool write = pass == 1;
            if (write) {
                // A 4096 x 4096 grid needs 64 MiB and so must write at least 262144 pixels.
                // Positions move only forwards, so no pixel is counted twice.
                if (w * h * 4 > kFreeBytes && written * 64 < w * h)
                    throw EInvalidRasterFile("BMP run-length data writes " + std::to_string(written) +
                                             " pixels of its " + std::to_string(w) + " x " +
                                             std::to_string(h) + " grid");
                index.assign(w * h, 0);
            }
            r.Pos = dataStart;
            row = 0, col = 0;
            bool done = false;
            while (!done && r.Has(2)) {
                const uint8_t count = r.U8();
                const uint8_t value = r.U8();
                if (count > 0) {
                    if (row >= h || col + count > w) fail();
                    // A 4-bit run alternates between the halves of its value, high half first:
                    // count 3 with value 0x12 writes 1, 2, 1.
                    if (write)
                        for (unsigned i = 0; i < count; ++i)
                            index[row * w + col + i] =
                                rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                    written += count;
                    col += count;
                } else if (value == 0) {
                    ++row, col = 0;
                } else if (value == 1) {
                    done = true;
                } else if (value == 2) {
                    const uint8_t dx = r.U8(), dy = r.U8();
                    col += dx;
                    row += dy;
                    // A jump may land just past the last column, or at the start of the row after
                    // the last one, which ends the picture below.
                    if (col > w || row > h || (row == h && col > 0)) fail();
                } else {
                    const unsigned n = value;
                    if (row >= h || col + n > w) fail();
                    // Literal pixels are padded to an even byte count: five 4-bit pixels fill 3
                    // bytes and occupy 4. The check includes the padding, so the direct reads
                    // below stay inside the data.
                    const size_t bytes = rle4 ? (n + 1) / 2 : n;
                    if (!r.Has(bytes + (bytes & 1))) fail();
                    if (write)
                        for (unsigned i = 0; i < n; ++i) {
                            uint8_t b = static_cast<uint8_t>(data[r.Pos + (rle4 ? i / 2 : i)]);
                            index[row * w + col + i] = rle4 ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b;
                        }
                    written += n;
                    r.Pos += bytes + (bytes & 1);
                    col += n;
                }
                // Filling the last row and moving on ends decoding even when no end mark follows;
                // later bytes are ignored.
                if (row >= h) done = true;
            }
        }
        out.assign(w * h * 4, 0);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                put(y, x, palette[index[y * w + x]]);
    } else {
        // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, rounded up to
        // 16 bytes. This one check covers the direct reads in the loop.
        const size_t rowBytes = ((w * bits + 31) / 32) * 4;
        if (!r.Has(rowBytes * h)) throw EInvalidRasterFile("BMP data ends early");
        out.assign(w * h * 4, 0);
        // When no colour mask touches the top byte, a 32-bit file with bit fields is taken to
        // carry alpha there; otherwise its pixels are opaque.
        bool alphaFree32 = ((masks[0] | masks[1] | masks[2]) & 0xFF000000u) == 0;
        for (size_t fileRow = 0; fileRow < h; ++fileRow) {
            const size_t row = topDown ? h - 1 - fileRow : fileRow;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + r.Pos + fileRow * rowBytes;
            for (size_t x = 0; x < w; ++x) {
                uint32_t argb = 0;
                switch (bits) {
                case 1:
                    // The leftmost pixel sits in the highest bit of its byte, hence shift 7 for x
                    // = 0.
                    argb = palette[(p[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    argb = palette[(x & 1) ? (p[x / 2] & 0x0F) : (p[x / 2] >> 4)];
                    break;
                case 8:
                    argb = palette[p[x]];
                    break;
                case 16: {
                    uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
                    argb = 0xFF000000u | (uint32_t(Expand(v, masks[0], shifts[0])) << 16) |
                           (uint32_t(Expand(v, masks[1], shifts[1])) << 8) | Expand(v, masks[2], shifts[2]);
                    break;
                }
                case 24:
                    argb = 0xFF000000u | (uint32_t(p[3 * x + 2]) << 16) | (uint32_t(p[3 * x + 1]) << 8) |
                           p[3 * x];
                    break;
                case 32: {
                    const uint8_t* q = p + 4 * x;
                    if (compression == 3) {
                        uint32_t v = q[0] | (q[1] << 8) | (q[2] << 16) | (uint32_t(q[3]) << 24);
                        uint32_t a = alphaFree32 ? q[3] : 255u;
                        argb = (a << 24) | (uint32_t(Expand(v, masks[0], shifts[0])) << 16) |
                               (uint32_t(Expand(v, masks[1], shifts[1])) << 8) |
                               Expand(v, masks[2], shifts[2]);
                    } else {
                        // The fourth byte is taken as alpha unchanged, so files from SaveToStream
                        // come back with their alpha.
                        argb = (uint32_t(q[3]) << 24) | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
                    }
                    break;
                }
                }
                put(row, x, argb);
            }
        }
    }
    FTopDown = topDown;
    FWidth = width;
    FHeight = height;
    FData = std::move(out);
}

void TGLBMPImage::SaveToStream(std::ostream& s) const {
    if (Empty()) throw EInvalidRasterFile("Cannot write an empty image as BMP");
    // At 4 bytes a pixel the rows need no padding, so this is also the size in the file. A 2 x 2
    // picture gives 16 here and 70 for the whole file.
    const uint32_t imageBytes = static_cast<uint32_t>(FData.size());
    std::string h;
    Put16(h, 19778);
    Put32(h, 14 + 40 + imageBytes);
    Put32(h, 0);
    Put32(h, 14 + 40);
    Put32(h, 40);
    Put32(h, static_cast<uint32_t>(FWidth));
    Put32(h, static_cast<uint32_t>(FHeight)); // positive: bottom row first, shown upright
    Put16(h, 1);
    Put16(h, 32);
    Put32(h, 0);
    Put32(h, imageBytes);
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, 0);
    Put32(h, 0);
    s.write(h.data(), static_cast<std::streamsize>(h.size()));
    std::vector<uint8_t> row(static_cast<size_t>(FWidth) * 4);
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* src = &FData[static_cast<size_t>(y) * FWidth * 4];
        for (int32_t x = 0; x < FWidth; ++x) {
            row[4 * x] = src[4 * x + 2];
            row[4 * x + 1] = src[4 * x + 1];
            row[4 * x + 2] = src[4 * x];
            row[4 * x + 3] = src[4 * x + 3];
        }
        s.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    // A failed stream ignores later writes and stays failed, so one test at the end covers header
    // and rows.
    if (!s) throw ELumiwash("Cannot write the BMP data");
}

void TGLBMPImage::SaveToFile(const fs::path& fileName) {
    if (Empty()) throw EInvalidRasterFile("Cannot write an empty image as BMP");
    const fs::path final = ResolveLinkTarget(fileName); // a link stays a link
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system and replaces the old file in one step.
    std::string pattern = final.string() + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        const int err = errno;
        throw EWriteError("Cannot create " + fileName.string() + ": " + std::strerror(err), err, fileName);
    }
    ::close(fd);
    const fs::path tmp = buf.data();
    std::error_code ec;
    try {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Cleared so that a non-zero value after a failure comes from this write and not from an
        // earlier call.
        errno = 0;
        try {
            SaveToStream(out);
            out.close();
        } catch (const ELumiwash&) {
            // The disk's reason (full, a size limit) is the one to tell.
            if (errno != 0) throw EWriteError("Cannot write " + fileName.string(), errno, fileName);
            throw;
        }
        // Closing flushes the last buffered bytes, and a failure there shows in the stream state
        // without an exception.
        if (!out) throw EWriteError("Cannot write " + fileName.string(), errno, fileName);
        // mkstemp creates the file for its owner alone, so read access is widened here. A refusal
        // does not stop the save.
        fs::permissions(tmp,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        ec);
        fs::rename(tmp, final, ec);
        if (ec) throw ELumiwash("Cannot write " + fileName.string() + ": " + ec.message());
    } catch (...) {
        fs::remove(tmp, ec);
        throw;
    }
    FResourceName = fileName.string();
}

std::unique_ptr<TBitmap32> TGLBMPImage::Create32BitsBitmap() const {
    if (Empty()) return nullptr;
    auto b = std::make_unique<TBitmap32>();
    b->SetSize(FWidth, FHeight);
    b->DrawMode = dmBlend;
    for (int32_t r = 0; r < FHeight; ++r) {
        // For height 3, bitmap row 0 is read from stored row 2. The four bytes are packed into one
        // word with alpha on top.
        const uint8_t* src = &FData[static_cast<size_t>(FHeight - 1 - r) * FWidth * 4];
        for (int32_t x = 0; x < FWidth; ++x, src += 4)
            b->At(x, r) =
                (uint32_t(src[3]) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
    }
    return b;
}

std::unique_ptr<TBitmap32> TGLBMPImage::Create24BitsBitmap() const {
    auto b = Create32BitsBitmap();
    if (!b) return b;
    b->DrawMode = dmOpaque;
    // Opacity is forced in the pixels as well as in the draw mode, so code that reads the alpha
    // finds 255.
    for (auto& p : b->Pixels)
        p |= 0xFF000000u;
    return b;
}

void SaveTextureAsBMP(const std::string& fileNameNoExt, TGLTexture& texture) {
    TGLBMPImage img;
    img.AssignFromTexture(texture);
    img.SaveToFile(fileNameNoExt + ".bmp");
}

} // namespace lw
