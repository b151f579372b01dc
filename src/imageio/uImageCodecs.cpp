#include "uImageCodecs.h"
#include "uImageDecoding.h"

#include <libdeflate.h>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <png.h>
#include <zlib.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "uErrors.h"
#include "uIniFileIO.h"

namespace lw {

void ReserveHugeFirst(void* data, size_t bytes) {
    // Only whole huge pages inside the block can be advised; smaller blocks are not worth it.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (bytes < 2 * kHuge) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void ReservePixels(std::vector<uint32_t>& pixels, size_t n) {
    if (pixels.capacity() >= n) return;
    std::vector<uint32_t> fresh;
    fresh.reserve(n);
    ReserveHugeFirst(fresh.data(), n * sizeof(uint32_t));
    fresh.assign(pixels.begin(), pixels.end());
    pixels.swap(fresh);
}

void TPixels32::SetSize(int32_t w, int32_t h, uint32_t fill) {
    Width = std::max(0, w);
    Height = std::max(0, h);
    const size_t n = static_cast<size_t>(Width) * Height;
    if (Pixels.capacity() < n) {
        Pixels.clear();
        ReservePixels(Pixels, n);
    }
    Pixels.assign(n, fill);
}

namespace {
// Pixels a decoded picture may have at most (a gigabyte of 32-bit pixels).
constexpr int64_t MaxImagePixels = int64_t(1) << 28;
} // namespace

namespace {
TImageSideLimit gSideLimit = nullptr;
} // namespace

void SetImageSideLimit(TImageSideLimit limit) {
    gSideLimit = limit;
}

namespace {
// The limit a TImageSideLimitScope sets on its thread (0: none).
thread_local int32_t tScopedSideLimit = 0;
} // namespace

int32_t MaxImageSide() {
    if (tScopedSideLimit > 0) return tScopedSideLimit;
    const int32_t side = gSideLimit ? gSideLimit() : 0;
    return side > 0 ? side : kMaxImageSideWithoutGL;
}

TImageSideLimitScope::TImageSideLimitScope(int32_t side) : FSaved(tScopedSideLimit) {
    tScopedSideLimit = side;
}

TImageSideLimitScope::~TImageSideLimitScope() {
    tScopedSideLimit = FSaved;
}

static void CheckImageSize(int64_t w, int64_t h, const char* what) {
    const int64_t side = MaxImageSide();
    if (w < 1 || h < 1 || w > side || h > side || w * h > MaxImagePixels)
        throw ELumiwash(std::string(what) + ": unsupported picture size " + std::to_string(w) + " x " +
                        std::to_string(h) + " (the largest side is " + std::to_string(side) + ")");
}

namespace {

uint32_t ReadBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The bytes of compressed picture data (all IDAT chunks) a PNG holds; -1 when its chunks run past
// the end of the data.
int64_t PNGCompressedBytes(std::string_view data) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    int64_t total = 0;
    size_t pos = 8;
    while (pos + 12 <= data.size()) {
        const uint32_t len = ReadBE32(d + pos);
        if (len > data.size() - pos - 12) return -1;
        if (std::memcmp(d + pos + 4, "IDAT", 4) == 0) total += len;
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) break;
        pos += 12 + static_cast<size_t>(len);
    }
    return total;
}

// Deflate turns one byte into at most 1032: a picture needing more than that of its data cannot be
// in it, and nothing is allocated for it.
void CheckPNGDataHoldsPicture(std::string_view data, int64_t w, int64_t h, int bitsPerPixel) {
    const int64_t compressed = PNGCompressedBytes(data);
    const int64_t rowBytes = (w * bitsPerPixel + 7) / 8;
    const int64_t needed = h * (1 + rowBytes);
    if (compressed < 0 || compressed * 1032 + 1024 < needed)
        throw ELumiwash("Cannot decode PNG image: " + std::to_string(compressed < 0 ? 0 : compressed) +
                        " bytes of picture data cannot hold " + std::to_string(w) + " x " +
                        std::to_string(h) + " pixels");
}

// The bytes the picture's filtered rows take once inflated: a filter byte and the packed pixels of
// each row, of the seven reduced pictures when the picture is interlaced.
int64_t PNGRowBytes(int64_t w, int64_t h, int bitsPerPixel, bool interlaced) {
    auto rows = [bitsPerPixel](int64_t pw, int64_t ph) {
        return pw > 0 && ph > 0 ? ph * (1 + (pw * bitsPerPixel + 7) / 8) : 0;
    };
    if (!interlaced) return rows(w, h);
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    int64_t total = 0;
    for (int p = 0; p < 7; ++p)
        total += rows((w - x0[p] + dx[p] - 1) / dx[p], (h - y0[p] + dy[p] - 1) / dy[p]);
    return total;
}

// Inflates the picture data (every IDAT chunk in order) into a small buffer that is thrown away,
// until it has given the bytes the picture needs: damaged or short data is refused with zlib's
// reason before any memory is taken for the pixels (a small file of junk must not cost the
// picture's gigabyte first).
void CheckPNGDataInflates(std::string_view data, int64_t needed) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw ELumiwash("Cannot decode PNG image: no memory for decompression");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    unsigned char out[65536];
    int64_t got = 0;
    int rc = Z_OK;
    size_t pos = 8;
    while (got < needed && rc != Z_STREAM_END && pos + 12 <= data.size()) {
        const uint32_t len = ReadBE32(d + pos);
        if (len > data.size() - pos - 12) break;
        const bool idat = std::memcmp(d + pos + 4, "IDAT", 4) == 0;
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) break;
        if (idat) {
            z.next_in = const_cast<Bytef*>(d + pos + 8);
            z.avail_in = len;
            while (got < needed && rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0)) {
                z.next_out = out;
                z.avail_out = sizeof out;
                rc = inflate(&z, Z_NO_FLUSH);
                got += static_cast<int64_t>(sizeof out - z.avail_out);
                if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
                if (rc != Z_OK && rc != Z_STREAM_END)
                    throw ELumiwash(std::string("Cannot decode PNG image: ") +
                                    (z.msg ? z.msg : "damaged picture data"));
            }
        }
        pos += 12 + static_cast<size_t>(len);
    }
    if (got < needed)
        throw ELumiwash("Cannot decode PNG image: the picture data ends after " + std::to_string(got) +
                        " of " + std::to_string(needed) + " bytes");
}

} // namespace

namespace {

// The Paeth filter undone for a row of 3- or 4-byte pixels: each byte plus whichever of its left,
// upper and upper-left neighbours lies nearest to left + upper - upper-left (ties in that order).
// The pixels depend on each other from left to right, so the four bytes of one pixel go together in
// 16-bit lanes; `out` takes four bytes a pixel (one beyond the row for 3-byte pixels).
void UnfilterPaeth(unsigned char* out, const unsigned char* in, const unsigned char* prior, size_t stride,
                   size_t bpp) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [bpp](const unsigned char* p) {
        int32_t v = 0;
        std::memcpy(&v, p, bpp);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
    };
    auto abs16 = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    auto select = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < stride; i += bpp) {
        const __m128i b = load(prior + i), x = load(in + i);
        const __m128i pas = _mm_sub_epi16(b, c), pbs = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(pas), pb = abs16(pbs), pc = abs16(_mm_add_epi16(pas, pbs));
        const __m128i least = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i pred = select(_mm_cmpeq_epi16(pa, least), a, select(_mm_cmpeq_epi16(pb, least), b, c));
        a = _mm_and_si128(_mm_add_epi16(x, pred), _mm_set1_epi16(0xFF));
        const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(a, zero));
        std::memcpy(out + i, &v, 4);
        c = b;
    }
#else
    for (size_t i = 0; i < stride; ++i) {
        const int a = i >= bpp ? out[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        out[i] = static_cast<unsigned char>(in[i] + pred);
    }
#endif
}

// The common PNG, 8-bit RGB or RGBA, not interlaced, with no transparent colour and sRGB (or no)
// gamma, decoded in one pass: its picture data inflated whole by libdeflate (several times zlib's
// speed) into the filtered rows, each row unfiltered and written as pixels at once. Anything else,
// and any data this path finds wrong (a chunk's CRC, damaged or short picture data), is left to
// libpng (nullopt), which decodes it or gives the reason. Memory is taken only where the data can
// hold the picture (the JPEG decoder's rule), so a small file of junk cannot cost much.
std::optional<TPixels32> DecodeCommonPNG(std::string_view data, const TDecodeOptions& options) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() < 33 || std::memcmp(d + 12, "IHDR", 4) != 0 || ReadBE32(d + 8) != 13) return std::nullopt;
    const int64_t w = ReadBE32(d + 16), h = ReadBE32(d + 20);
    const int depth = d[24], colorType = d[25], interlace = d[28];
    if (depth != 8 || (colorType != 2 && colorType != 6) || interlace != 0 || d[26] != 0 || d[27] != 0)
        return std::nullopt;
    const int64_t side = MaxImageSide();
    if (w < 1 || h < 1 || w > side || h > side || w * h > MaxImagePixels) return std::nullopt;
    if (w * h > std::max<int64_t>(int64_t(16) << 20, static_cast<int64_t>(data.size()) * 256))
        return std::nullopt;
    const int bpp = colorType == 6 ? 4 : 3;
    const size_t stride = static_cast<size_t>(w) * bpp;
    // The chunks: every IDAT's data joined (a single one is used where it lies), CRCs checked.
    std::string joined;
    std::string_view idat;
    int idats = 0;
    size_t pos = 8;
    bool ended = false;
    while (pos + 12 <= data.size()) {
        const uint32_t len = ReadBE32(d + pos);
        if (len > data.size() - pos - 12) return std::nullopt;
        const unsigned char* type = d + pos + 4;
        const uint32_t crc = ReadBE32(d + pos + 8 + len);
        if (libdeflate_crc32(0, type, len + 4) != crc) return std::nullopt;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            const std::string_view part(data.data() + pos + 8, len);
            if (idats == 0)
                idat = part;
            else {
                if (idats == 1) joined.assign(idat);
                joined.append(part);
            }
            ++idats;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0) {
            return std::nullopt;
        } else if (std::memcmp(type, "gAMA", 4) == 0) {
            // libpng turns any other gamma into sRGB; 1/2.2 within half a percent needs nothing.
            if (len != 4 || std::abs(static_cast<int64_t>(ReadBE32(d + pos + 8)) - 45455) > 227)
                return std::nullopt;
        }
        pos += 12 + static_cast<size_t>(len);
    }
    if (!ended || idats == 0) return std::nullopt;
    if (idats > 1) idat = joined;
    // One block holds both: the filtered rows are inflated into its end, and each row's pixels are
    // written from its start, never past the filtered rows still to come (a pixel row takes at most
    // one byte more than a filtered one, which starts one byte later each row). A second picture-size
    // block would cost as much again in fresh memory.
    const size_t filteredBytes = static_cast<size_t>(h) * (1 + stride);
    const size_t pixels = static_cast<size_t>(w * h);
    const size_t words = std::max(pixels, (filteredBytes + 3) / 4);
    TPixels32 out;
    out.Width = static_cast<int32_t>(w);
    out.Height = static_cast<int32_t>(h);
    ReservePixels(out.Pixels, words);
    out.Pixels.resize(words);
    unsigned char* const block = reinterpret_cast<unsigned char*>(out.Pixels.data());
    const unsigned char* const filtered = block + words * 4 - filteredBytes;
    {
        libdeflate_decompressor* z = libdeflate_alloc_decompressor();
        if (!z) return std::nullopt;
        size_t got = 0;
        const libdeflate_result r = libdeflate_zlib_decompress(
            z, idat.data(), idat.size(), const_cast<unsigned char*>(filtered), filteredBytes, &got);
        libdeflate_free_decompressor(z);
        // Extra bytes after the picture's rows are ignored, as libpng does.
        if ((r != LIBDEFLATE_SUCCESS && r != LIBDEFLATE_INSUFFICIENT_SPACE) || got != filteredBytes)
            return std::nullopt;
    }
    if (options.Percent) options.Percent->store(50, std::memory_order_relaxed);
    // The unfiltered row and the one above it, small enough to stay in the cache (with room for the
    // Paeth filter's four-byte stores past a three-byte pixel).
    std::vector<unsigned char> rows(2 * (stride + 16), 0);
    unsigned char* prior = rows.data();
    unsigned char* cur = rows.data() + stride + 16;
    for (int64_t y = 0; y < h; ++y) {
        const unsigned char* row = filtered + static_cast<size_t>(y) * (1 + stride);
        const int filter = row[0];
        const unsigned char* in = row + 1;
        const size_t n = bpp;
        switch (filter) {
        case 0:
            std::memcpy(cur, in, stride);
            break;
        case 1:
            std::memcpy(cur, in, n);
            for (size_t i = n; i < stride; ++i)
                cur[i] = static_cast<unsigned char>(in[i] + cur[i - n]);
            break;
        case 2:
            for (size_t i = 0; i < stride; ++i)
                cur[i] = static_cast<unsigned char>(in[i] + prior[i]);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i)
                cur[i] = static_cast<unsigned char>(in[i] + (prior[i] >> 1));
            for (size_t i = n; i < stride; ++i)
                cur[i] = static_cast<unsigned char>(in[i] + ((cur[i - n] + prior[i]) >> 1));
            break;
        case 4:
            UnfilterPaeth(cur, in, prior, stride, n);
            break;
        default:
            return std::nullopt; // libpng names the bad filter
        }
        uint32_t* dst = out.Pixels.data() + static_cast<size_t>(y) * w;
        if (bpp == 4)
            for (int64_t x = 0; x < w; ++x) {
                const unsigned char* px = cur + x * 4;
                dst[x] = (uint32_t(px[3]) << 24) | (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
            }
        else
            for (int64_t x = 0; x < w; ++x) {
                const unsigned char* px = cur + x * 3;
                dst[x] = 0xFF000000u | (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
            }
        std::swap(prior, cur);
        if ((y & 63) == 63) {
            if (options.Stop && options.Stop->load(std::memory_order_relaxed)) throw EDecodeStopped();
            if (options.Percent)
                options.Percent->store(50 + static_cast<int>((y + 1) * 50 / h), std::memory_order_relaxed);
        }
    }
    out.Pixels.resize(pixels);
    if (options.Percent) options.Percent->store(100, std::memory_order_relaxed);
    out.DrawMode = colorType == 6 ? dmBlend : dmOpaque;
    return out;
}

} // namespace

TPixels32 DecodePNG(std::string_view data) {
    return DecodePNG(data, TDecodeOptions{});
}

TPixels32 DecodePNG(std::string_view data, const TDecodeOptions& options) {
    if (options.Stop && options.Stop->load()) throw EDecodeStopped();
    if (std::optional<TPixels32> p = DecodeCommonPNG(data, options)) return std::move(*p);
    if (options.Stop && options.Stop->load()) throw EDecodeStopped();
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size()))
        throw ELumiwash(std::string("Not a PNG image: ") + img.message);
    try {
        CheckImageSize(img.width, img.height, "Cannot decode PNG image");
        // Bits per pixel of the stored data: the IHDR's depth and colour type.
        const auto* d = reinterpret_cast<const unsigned char*>(data.data());
        const int depth = data.size() > 25 ? d[24] : 8, colorType = data.size() > 25 ? d[25] : 6;
        const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
        const bool interlaced = data.size() > 28 && d[28] != 0;
        CheckPNGDataHoldsPicture(data, img.width, img.height, depth * channels);
        CheckPNGDataInflates(data, PNGRowBytes(img.width, img.height, depth * channels, interlaced));
    } catch (...) {
        png_image_free(&img);
        throw;
    }
    // The simplified reader reports a transparent colour (tRNS) as an alpha channel too.
    bool transparent = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_BGRA;
    TPixels32 p;
    p.SetSize(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height));
    if (!png_image_finish_read(&img, nullptr, p.Pixels.data(), 0, nullptr)) {
        std::string msg = img.message;
        png_image_free(&img);
        throw ELumiwash("Cannot decode PNG image: " + msg);
    }
    p.DrawMode = transparent ? dmBlend : dmOpaque;
    if (options.Percent) options.Percent->store(100, std::memory_order_relaxed);
    return p;
}

namespace {

// Pictures larger than this many pixels are refused before any memory is taken for them.

struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool Truncated;
    bool Stopped;
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->Message);
    std::longjmp(e->Jump, 1);
}

void JpegNoOutput(j_common_ptr) {}

// Warnings are not printed; the ones that mean the data ran out are remembered, so that a cut-off
// file is refused instead of being filled up with grey.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) {
        (*cinfo->err->format_message)(cinfo, e->Message);
        e->Truncated = true;
    }
}

uint32_t ReadLE(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The value of a bit field scaled to 0..255 (a zero mask gives `def`).
uint8_t MaskedByte(uint32_t v, uint32_t mask, uint8_t def) {
    if (!mask) return def;
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    uint32_t m = mask >> shift;
    uint32_t x = (v & mask) >> shift;
    return static_cast<uint8_t>((x * 255u + m / 2) / m);
}

} // namespace

TPixels32 DecodeJPEG(std::string_view data) {
    return DecodeJPEG(data, TDecodeOptions{});
}

TPixels32 DecodeJPEG(std::string_view data, const TDecodeOptions& options) {
    jpeg_decompress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    err.Mgr.output_message = JpegNoOutput;
    err.Mgr.emit_message = JpegEmitMessage;
    // Nothing with a destructor lives between here and the jump back.
    TPixels32* out = new TPixels32();
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        if (err.Stopped) throw EDecodeStopped();
        throw ELumiwash(std::string("Cannot decode JPEG image: ") + err.Message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Straight into the pixels' memory order (blue, green, red, alpha 255).
    cinfo.out_color_space = JCS_EXT_BGRA;
    // The size is checked before the decoder takes any memory for the picture.
    const int64_t side = MaxImageSide();
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (w < 1 || h < 1 || w > side || h > side || w * h > MaxImagePixels) {
        std::snprintf(err.Message, sizeof err.Message,
                      "unsupported picture size %lld x %lld (the largest side is %lld)",
                      static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(side));
        std::longjmp(err.Jump, 1);
    }
    // A caller that needs less gets the smallest reduced size (n/8 of each side, rounded up) that
    // still covers what it needs: the decoder then skips most of the transform's work.
    int scale = 8;
    if (options.MinWidth > 0 && options.MinHeight > 0)
        while (scale > 1 && (w * (scale - 1) + 7) / 8 >= options.MinWidth &&
               (h * (scale - 1) + 7) / 8 >= options.MinHeight)
            --scale;
    cinfo.scale_num = static_cast<unsigned>(scale);
    cinfo.scale_denom = 8;
    // The decoder's own buffers (a progressive picture keeps all its coefficients) are bounded by
    // what the data can hold; beyond that it fails instead of taking the memory.
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::max<int64_t>(int64_t(64) << 20, static_cast<int64_t>(data.size()) * 64));
    jpeg_start_decompress(&cinfo);
    const int64_t ow = (w * scale + 7) / 8, oh = (h * scale + 7) / 8;
    if (int64_t(cinfo.output_width) != ow || int64_t(cinfo.output_height) != oh ||
        cinfo.output_components != 4) {
        std::snprintf(err.Message, sizeof err.Message, "unexpected output size");
        std::longjmp(err.Jump, 1);
    }
    // The picture grows by the rows actually decoded: data that ends early is refused before the
    // memory of the declared size is taken.
    out->Width = static_cast<int32_t>(ow);
    out->Height = static_cast<int32_t>(oh);
    out->Pixels.clear();
    // A baseline picture codes every 8 x 8 block in at least two bits: data that can hold the whole
    // picture takes its memory at once.
    if (ow * oh <= std::max<int64_t>(int64_t(16) << 20, static_cast<int64_t>(data.size()) * 256))
        ReservePixels(out->Pixels, static_cast<size_t>(ow * oh));
    constexpr int kRows = 16;
    while (cinfo.output_scanline < cinfo.output_height) {
        if (options.Stop && options.Stop->load(std::memory_order_relaxed)) {
            err.Stopped = true;
            std::longjmp(err.Jump, 1);
        }
        const size_t at = out->Pixels.size();
        const int rows = static_cast<int>(std::min<int64_t>(kRows, oh - cinfo.output_scanline));
        out->Pixels.resize(at + static_cast<size_t>(ow) * rows);
        unsigned char* rp[kRows];
        for (int i = 0; i < rows; ++i)
            rp[i] = reinterpret_cast<unsigned char*>(out->Pixels.data() + at + static_cast<size_t>(ow) * i);
        JDIMENSION got = 0;
        while (got < static_cast<JDIMENSION>(rows) && !err.Truncated)
            got += jpeg_read_scanlines(&cinfo, rp + got, static_cast<JDIMENSION>(rows) - got);
        if (err.Truncated) std::longjmp(err.Jump, 1);
        if (options.Percent)
            options.Percent->store(static_cast<int>(int64_t(cinfo.output_scanline) * 100 / oh),
                                   std::memory_order_relaxed);
    }
    jpeg_finish_decompress(&cinfo);
    if (err.Truncated) std::longjmp(err.Jump, 1);
    jpeg_destroy_decompress(&cinfo);
    TPixels32 result = std::move(*out);
    delete out;
    result.DrawMode = dmOpaque;
    return result;
}

TPixels32 DecodeBMP(std::string_view data) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    auto fail = [](const std::string& why) { return ELumiwash("Cannot decode BMP image: " + why); };
    if (n < 26 || d[0] != 'B' || d[1] != 'M') throw fail("not a BMP file");
    const uint32_t pixelOffset = ReadLE(d + 10, 4);
    const uint32_t headerSize = ReadLE(d + 14, 4);
    if (headerSize < 12 || 14ull + headerSize > n) throw fail("truncated header");
    int64_t w, h;
    int bpp;
    uint32_t compression = 0, colorsUsed = 0;
    if (headerSize == 12) { // core header
        w = ReadLE(d + 18, 2);
        h = static_cast<int16_t>(ReadLE(d + 20, 2));
        bpp = static_cast<int>(ReadLE(d + 24, 2));
    } else {
        if (headerSize < 40) throw fail("unknown header");
        w = static_cast<int32_t>(ReadLE(d + 18, 4));
        h = static_cast<int32_t>(ReadLE(d + 22, 4));
        bpp = static_cast<int>(ReadLE(d + 28, 2));
        compression = ReadLE(d + 30, 4);
        colorsUsed = ReadLE(d + 46, 4);
    }
    const bool topDown = h < 0;
    if (topDown) h = -h;
    CheckImageSize(w, h, "Cannot decode BMP image");
    uint32_t rMask = 0x00FF0000, gMask = 0x0000FF00, bMask = 0x000000FF, aMask = 0;
    if (compression == 3 || compression == 6) { // bit fields (and their alpha variant)
        if (bpp != 16 && bpp != 32) throw fail("bit fields need 16 or 32 bits per pixel");
        size_t maskAt = 14 + 40;
        const bool inHeader = headerSize >= 52;
        if (!inHeader && n < maskAt + 12) throw fail("truncated masks");
        rMask = ReadLE(d + maskAt, 4);
        gMask = ReadLE(d + maskAt + 4, 4);
        bMask = ReadLE(d + maskAt + 8, 4);
        if (headerSize >= 56 || compression == 6) {
            if (n < maskAt + 16) throw fail("truncated masks");
            aMask = ReadLE(d + maskAt + 12, 4);
        }
    } else if (compression != 0) {
        throw fail("compressed BMP files are not supported");
    } else if (bpp == 16) {
        rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        throw fail("unsupported bit depth " + std::to_string(bpp));
    // Palette.
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        const size_t entry = headerSize == 12 ? 3 : 4;
        size_t count = colorsUsed ? colorsUsed : (size_t(1) << bpp);
        if (count > 256) throw fail("palette too large");
        const size_t at = 14 + headerSize;
        if (at + count * entry > n) throw fail("truncated palette");
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = d + at + i * entry;
            palette.push_back(0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        }
    }
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    if (pixelOffset > n || stride * static_cast<size_t>(h) > n - pixelOffset)
        throw fail("truncated pixel data");
    TPixels32 out;
    out.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (int64_t row = 0; row < h; ++row) {
        const unsigned char* r = d + pixelOffset + stride * static_cast<size_t>(row);
        const int y = static_cast<int>(topDown ? row : h - 1 - row);
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const int bit = x * bpp;
                const unsigned idx = (r[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (idx >= palette.size()) throw fail("palette index out of range");
                c = palette[idx];
                break;
            }
            case 24:
                c = 0xFF000000u | (uint32_t(r[x * 3 + 2]) << 16) | (uint32_t(r[x * 3 + 1]) << 8) | r[x * 3];
                break;
            default: {
                const uint32_t v = ReadLE(r + x * (bpp / 8), bpp / 8);
                c = (uint32_t(aMask ? MaskedByte(v, aMask, 255) : 255) << 24) |
                    (uint32_t(MaskedByte(v, rMask, 0)) << 16) | (uint32_t(MaskedByte(v, gMask, 0)) << 8) |
                    MaskedByte(v, bMask, 0);
            }
            }
            out.At(x, y) = c;
        }
    }
    out.DrawMode = aMask ? dmBlend : dmOpaque;
    return out;
}

TPixels32 DecodeImage(std::string_view data) {
    return DecodeImage(data, TDecodeOptions{});
}

TPixels32 DecodeImage(std::string_view data, const TDecodeOptions& options) {
    auto starts = [&](std::string_view sig) { return data.substr(0, sig.size()) == sig; };
    if (starts("\x89PNG")) return DecodePNG(data, options);
    if (starts("\xFF\xD8\xFF")) return DecodeJPEG(data, options);
    if (starts("BM")) {
        TPixels32 p = DecodeBMP(data);
        if (options.Percent) options.Percent->store(100, std::memory_order_relaxed);
        return p;
    }
    if (starts("GIF8")) throw ELumiwash("GIF images are not supported");
    throw ELumiwash("Unknown image format");
}

bool ReadImageSize(std::string_view data, int32_t& width, int32_t& height) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.data());
    auto starts = [&](std::string_view sig) { return data.substr(0, sig.size()) == sig; };
    int64_t w = 0, h = 0;
    if (starts("\x89PNG")) {
        if (data.size() < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
        w = ReadBE32(d + 16), h = ReadBE32(d + 20);
    } else if (starts("\xFF\xD8\xFF")) {
        // The first frame header (SOF0..SOF15 but DHT, JPG and DAC) holds the size.
        size_t pos = 2;
        while (pos + 4 <= data.size()) {
            if (d[pos] != 0xFF) return false;
            const unsigned char marker = d[pos + 1];
            if (marker == 0xFF) {
                ++pos;
                continue;
            }
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                pos += 2;
                continue;
            }
            const size_t len = (size_t(d[pos + 2]) << 8) | d[pos + 3];
            if (len < 2) return false;
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (pos + 9 > data.size()) return false;
                h = (int64_t(d[pos + 5]) << 8) | d[pos + 6];
                w = (int64_t(d[pos + 7]) << 8) | d[pos + 8];
                break;
            }
            if (marker == 0xDA || marker == 0xD9) return false;
            pos += 2 + len;
        }
    } else if (starts("BM")) {
        if (data.size() < 26) return false;
        const uint32_t headerSize = ReadLE(d + 14, 4);
        if (headerSize == 12) {
            w = ReadLE(d + 18, 2);
            h = static_cast<int16_t>(ReadLE(d + 20, 2));
        } else {
            w = static_cast<int32_t>(ReadLE(d + 18, 4));
            h = static_cast<int32_t>(ReadLE(d + 22, 4));
        }
        if (h < 0) h = -h;
    } else {
        return false;
    }
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

TPixels32 LoadImageFile(const std::filesystem::path& file) {
    std::string error;
    // The largest picture a decoder takes, stored uncompressed, with room for its headers.
    constexpr std::size_t maxBytes = std::size_t(MaxImagePixels) * 4 + (std::size_t(1) << 20);
    auto bytes = ReadFileBytes(file, &error, maxBytes);
    if (!bytes) throw ELumiwash(error);
    return DecodeImage(*bytes);
}

TPixels32 LoadImagePreview(const std::filesystem::path& file, int32_t side, int32_t& width, int32_t& height) {
    std::string error;
    constexpr std::size_t maxBytes = std::size_t(MaxImagePixels) * 4 + (std::size_t(1) << 20);
    auto bytes = ReadFileBytes(file, &error, maxBytes);
    if (!bytes) throw ELumiwash(error);
    TDecodeOptions options;
    int32_t w = 0, h = 0;
    if (ReadImageSize(*bytes, w, h) && side > 0) {
        const double scale = std::min(1.0, double(side) / std::max(w, h));
        options.MinWidth = std::max(1, static_cast<int32_t>(std::ceil(w * scale)));
        options.MinHeight = std::max(1, static_cast<int32_t>(std::ceil(h * scale)));
    }
    TPixels32 p = DecodeImage(*bytes, options);
    width = w > 0 ? w : p.Width;
    height = h > 0 ? h : p.Height;
    return p;
}

namespace {

struct TPNGWriteState {
    std::string Out;
};

void PNGWriteData(png_structp png, png_bytep data, png_size_t n) {
    static_cast<TPNGWriteState*>(png_get_io_ptr(png))->Out.append(reinterpret_cast<const char*>(data), n);
}
void PNGFlush(png_structp) {}

} // namespace

std::string EncodePNG(const TBitmap32& bmp, const TPNGProgressEvent& progress) {
    if (bmp.Width < 1 || bmp.Height < 1 || bmp.Pixels.size() != size_t(bmp.Width) * size_t(bmp.Height))
        throw ELumiwash("Cannot encode an empty picture as PNG");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw ELumiwash("Cannot start the PNG encoder");
    png_infop info = png_create_info_struct(png);
    TPNGWriteState* st = new TPNGWriteState();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        delete st;
        throw ELumiwash("Cannot encode PNG image");
    }
    if (!info) png_error(png, "no info");
    png_set_write_fn(png, st, PNGWriteData, PNGFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bmp.Width), static_cast<png_uint_32>(bmp.Height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png); // memory order blue, green, red, alpha
    // The progress runs here, between rows and outside libpng's frames, so whatever it throws (the
    // user's abort) unwinds only this function: the encoder is freed and the exception goes on as it is.
    auto report = [&](int rowsDone) {
        if (!progress) return;
        try {
            progress(100.0f * static_cast<float>(rowsDone) / static_cast<float>(bmp.Height));
        } catch (...) {
            png_destroy_write_struct(&png, &info);
            delete st;
            throw;
        }
    };
    report(0);
    for (int y = 0; y < bmp.Height; ++y) {
        // The pixels are little-endian 0xAARRGGBB words, i.e. the bytes B, G, R, A.
        auto row = reinterpret_cast<png_const_bytep>(&bmp.Pixels[static_cast<size_t>(y) * bmp.Width]);
        png_write_row(png, row);
        report(y + 1);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::string out = std::move(st->Out);
    delete st;
    return out;
}

bool SaveBitmap32AsPNG(const TBitmap32& bmp, const std::filesystem::path& file,
                       const TPNGProgressEvent& progress) {
    // What the progress throws is the caller's (an abort), not a failure of the file.
    std::exception_ptr stopped;
    TPNGProgressEvent guarded;
    if (progress)
        guarded = [&](float percent) {
            try {
                progress(percent);
            } catch (...) {
                stopped = std::current_exception();
                throw;
            }
        };
    try {
        return WriteFileAtomically(file, EncodePNG(bmp, guarded));
    } catch (...) {
        if (stopped) std::rethrow_exception(stopped);
        return false;
    }
}

std::string EncodeJPEG(const TBitmap32& bmp, int quality) {
    if (bmp.Width < 1 || bmp.Height < 1 || bmp.Pixels.size() != size_t(bmp.Width) * size_t(bmp.Height))
        throw ELumiwash("Cannot encode an empty picture as JPEG");
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    err.Mgr.output_message = JpegNoOutput;
    // The output buffer lives on the heap so the jump back cannot lose its address.
    struct TMemDest {
        unsigned char* Mem = nullptr;
        unsigned long Size = 0;
    };
    TMemDest* dest = new TMemDest();
    std::vector<unsigned char>* row = new std::vector<unsigned char>(static_cast<size_t>(bmp.Width) * 3);
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(dest->Mem);
        delete dest;
        delete row;
        throw ELumiwash(std::string("Cannot encode JPEG image: ") + err.Message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &dest->Mem, &dest->Size);
    cinfo.image_width = static_cast<JDIMENSION>(bmp.Width);
    cinfo.image_height = static_cast<JDIMENSION>(bmp.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < bmp.Width; ++x) {
            const uint32_t c = bmp.At(x, y);
            (*row)[x * 3] = static_cast<unsigned char>(c >> 16);
            (*row)[x * 3 + 1] = static_cast<unsigned char>(c >> 8);
            (*row)[x * 3 + 2] = static_cast<unsigned char>(c);
        }
        unsigned char* rp = row->data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(dest->Mem), dest->Size);
    std::free(dest->Mem);
    delete dest;
    delete row;
    return out;
}

bool SaveBitmap32AsJPEG(const TBitmap32& bmp, const std::filesystem::path& file, int quality) {
    try {
        return WriteFileAtomically(file, EncodeJPEG(bmp, quality));
    } catch (...) {
        return false;
    }
}

void ResizeBitmap32(TBitmap32& bmp, int w, int h) {
    if (w < 1 || h < 1) {
        bmp.Width = bmp.Height = 0;
        bmp.Pixels.clear();
        return;
    }
    if (bmp.Width < 1 || bmp.Height < 1) {
        bmp.SetSize(w, h, 0);
        return;
    }
    TPixels32 out;
    out.SetSize(w, h);
    out.DrawMode = bmp.DrawMode;
    const double sx = double(bmp.Width) / w, sy = double(bmp.Height) / h;
    for (int y = 0; y < h; ++y) {
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(bmp.Height - 1));
        int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, bmp.Height - 1);
        double ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(bmp.Width - 1));
            int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, bmp.Width - 1);
            double tx = fx - x0;
            const uint32_t c00 = bmp.At(x0, y0), c10 = bmp.At(x1, y0), c01 = bmp.At(x0, y1),
                           c11 = bmp.At(x1, y1);
            uint32_t r = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                auto ch = [sh](uint32_t c) { return double((c >> sh) & 0xFF); };
                double v =
                    (ch(c00) * (1 - tx) + ch(c10) * tx) * (1 - ty) + (ch(c01) * (1 - tx) + ch(c11) * tx) * ty;
                r |= uint32_t(std::clamp(std::nearbyint(v), 0.0, 255.0)) << sh;
            }
            out.At(x, y) = r;
        }
    }
    bmp = std::move(out);
}

} // namespace lw
