#include "uImageCodecs.h"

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
#include <string>

#include "uErrors.h"
#include "uIniFileIO.h"

namespace lw {

void TPixels32::SetSize(int32_t w, int32_t h, uint32_t fill) {
    Width = std::max(0, w);
    Height = std::max(0, h);
    Pixels.assign(static_cast<size_t>(Width) * Height, fill);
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

int32_t MaxImageSide() {
    const int32_t side = gSideLimit ? gSideLimit() : 0;
    return side > 0 ? side : kMaxImageSideWithoutGL;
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

TPixels32 DecodePNG(std::string_view data) {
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
    return p;
}

namespace {

// Pictures larger than this many pixels are refused before any memory is taken for them.

struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool Truncated;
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
    jpeg_decompress_struct cinfo{};
    TJpegError err{};
    cinfo.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = JpegErrorExit;
    err.Mgr.output_message = JpegNoOutput;
    err.Mgr.emit_message = JpegEmitMessage;
    // Nothing with a destructor lives between here and the jump back.
    TPixels32* out = new TPixels32();
    std::vector<unsigned char>* row = new std::vector<unsigned char>();
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        delete row;
        throw ELumiwash(std::string("Cannot decode JPEG image: ") + err.Message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    // The size is checked before the decoder takes any memory for the picture.
    const int64_t side = MaxImageSide();
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (w < 1 || h < 1 || w > side || h > side || w * h > MaxImagePixels) {
        std::snprintf(err.Message, sizeof err.Message,
                      "unsupported picture size %lld x %lld (the largest side is %lld)",
                      static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(side));
        std::longjmp(err.Jump, 1);
    }
    // The decoder's own buffers (a progressive picture keeps all its coefficients) are bounded by
    // what the data can hold; beyond that it fails instead of taking the memory.
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::max<int64_t>(int64_t(64) << 20, static_cast<int64_t>(data.size()) * 64));
    jpeg_start_decompress(&cinfo);
    if (int64_t(cinfo.output_width) != w || int64_t(cinfo.output_height) != h) {
        std::snprintf(err.Message, sizeof err.Message, "unexpected output size");
        std::longjmp(err.Jump, 1);
    }
    // The picture grows by the rows actually decoded: data that ends early is refused before the
    // memory of the declared size is taken.
    out->Width = static_cast<int32_t>(w);
    out->Height = static_cast<int32_t>(h);
    out->Pixels.clear();
    // A baseline picture codes every 8 x 8 block in at least two bits: data that can hold the whole
    // picture takes its memory at once.
    if (w * h <= std::max<int64_t>(int64_t(16) << 20, static_cast<int64_t>(data.size()) * 256))
        out->Pixels.reserve(static_cast<size_t>(w * h));
    row->resize(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* rp = row->data();
        jpeg_read_scanlines(&cinfo, &rp, 1);
        if (err.Truncated) std::longjmp(err.Jump, 1);
        const size_t at = out->Pixels.size();
        out->Pixels.resize(at + static_cast<size_t>(w));
        uint32_t* dst = out->Pixels.data() + at;
        for (int x = 0; x < w; ++x) {
            const unsigned char* px = rp + x * 3;
            dst[x] = 0xFF000000u | (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (err.Truncated) std::longjmp(err.Jump, 1);
    jpeg_destroy_decompress(&cinfo);
    TPixels32 result = std::move(*out);
    delete out;
    delete row;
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
    auto starts = [&](std::string_view sig) { return data.substr(0, sig.size()) == sig; };
    if (starts("\x89PNG")) return DecodePNG(data);
    if (starts("\xFF\xD8\xFF")) return DecodeJPEG(data);
    if (starts("BM")) return DecodeBMP(data);
    if (starts("GIF8")) throw ELumiwash("GIF images are not supported");
    throw ELumiwash("Unknown image format");
}

TPixels32 LoadImageFile(const std::filesystem::path& file) {
    std::string error;
    // The largest picture a decoder takes, stored uncompressed, with room for its headers.
    constexpr std::size_t maxBytes = std::size_t(MaxImagePixels) * 4 + (std::size_t(1) << 20);
    auto bytes = ReadFileBytes(file, &error, maxBytes);
    if (!bytes) throw ELumiwash(error);
    return DecodeImage(*bytes);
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
