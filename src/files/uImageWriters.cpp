/*
 * Encodes 32-bit pixels, alpha in the top byte, then red, green and blue, into PNG, JPEG, BMP,
 * TIFF, WEBP or layered PSD files. MakeImageWriter picks a row writer; the caller then runs Open,
 * WriteRows from the top row down until the height is reached, and Commit. The base class owns the
 * temporary file and the row count, and calls the format's Begin, Rows and End at the right
 * moments. The target is replaced by a rename at the very end, so a failed or abandoned picture
 * leaves the old file as it was. WritePSD stands apart: it builds the whole file in memory, then
 * renames in the same way.
 */
#include "uImageWriters.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "uAtomicFile.h"
#include "uUtilsFiles.h"

namespace fs = std::filesystem;

namespace lw {

namespace {

// Reads errno as it stands, so it has to be called before anything else can overwrite the failed
// call's code.
std::string SysError() {
    return std::strerror(errno);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TImageRowWriter

TImageRowWriter::~TImageRowWriter() {
    // A writer dropped before Commit removes its temporary file here. After a successful Commit
    // both FFile and FTemp are empty, so nothing is touched.
    Discard();
}

// Open calls this before it creates the temporary file, so a refused size leaves nothing on disk.
// The overrides call this version first and then add their format's own limit.
void TImageRowWriter::CheckSize(int width, int height) const {
    if (width <= 0 || height <= 0)
        throw EFileError("Cannot write a picture of " + std::to_string(width) + " x " +
                         std::to_string(height));
}

// Prepares the temporary file and starts the encoder. A picture still in progress is discarded
// first; on any exception no temporary file is left and the target is unchanged.
void TImageRowWriter::Open(const fs::path& target, int width, int height, bool alpha) {
    Discard();
    CheckSize(width, height);
    FTarget = target;
    FWidth = width;
    FHeight = height;
    FAlpha = alpha;
    FRowsDone = 0;
    // A link stays a link: the file it leads to is the one replaced.
    FFinal = ResolveLinkTarget(target);
    // The temporary file sits beside the final one because a rename can replace a file in one step
    // only within a file system. A bare name has no parent path, so the current folder stands in.
    // For "a.png" the template is ".a.png.XXXXXX".
    const fs::path folder = FFinal.has_parent_path() ? FFinal.parent_path() : fs::path(".");
    std::string tmpl = (folder / ("." + FFinal.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name back into tmpl, which is why FTemp is taken from it only
    // afterwards.
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        const int err = errno;
        throw EFileError("Cannot write to folder " + folder.string() + ": " + SysError(), err);
    }
    FTemp = tmpl;
    FFile = fdopen(fd, "w+b");
    if (!FFile) {
        ::close(fd);
        fs::remove(FTemp);
        throw EFileError("Cannot write " + FTemp.string() + ": " + SysError());
    }
    FOpen = true;
    try {
        // The sizes, FAlpha, FTemp and FFile must all be set by now, since the formats read them
        // in Begin.
        Begin();
    } catch (...) {
        Discard();
        throw;
    }
}

// Takes the next band of full-width rows, from the top of the picture down. Bands may differ in
// height, but one that would pass the bottom is refused whole: with 900 of 1000 rows done, a band
// of 128 throws before any of it is written.
void TImageRowWriter::WriteRows(const TPixels32& band) {
    if (!FOpen) throw EFileError("The picture file is not open");
    if (band.Width != FWidth || FRowsDone + band.Height > FHeight)
        throw EFileError("Rows of " + std::to_string(band.Width) + " pixels do not fit a picture of " +
                         std::to_string(FWidth) + " x " + std::to_string(FHeight));
    Rows(band.Pixels.data(), band.Height);
    // Advanced only after Rows returns: the BMP and TIFF writers compute their positions from
    // FRowsDone + y and need the count from before this band.
    FRowsDone += band.Height;
    // The value reaches 1 with the last band, before Commit; for WEBP the whole encoding is still
    // to come then.
    if (OnProgress) OnProgress(static_cast<float>(FRowsDone) / FHeight);
}

// Finishes the encoder, closes the file and puts it in the target's place. With rows missing it
// throws and leaves the writer open, so the remaining rows can still be written.
void TImageRowWriter::Commit() {
    if (!FOpen) throw EFileError("The picture file is not open");
    if (FRowsDone != FHeight)
        throw EFileError("The picture has " + std::to_string(FRowsDone) + " of its " +
                         std::to_string(FHeight) + " rows");
    End();
    const bool flushed = FFile && std::fflush(FFile) == 0 && !std::ferror(FFile);
    // Closed even when the flush failed, and FFile is then cleared so that Discard does not close
    // it a second time. Closing can itself report a write error, so its result counts too.
    const bool closed = FFile && std::fclose(FFile) == 0;
    FFile = nullptr;
    if (!flushed || !closed) {
        // Taken before Discard, whose own file calls could change errno.
        const std::string why = SysError();
        Discard();
        throw EFileError("Cannot write " + FTarget.string() + ": " + why);
    }
    std::error_code ec;
    // mkstemp makes the file readable by its owner only; this widens it to the usual 0644. A
    // failure here does not stop the commit, because the rename below overwrites ec.
    fs::permissions(
        FTemp,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
    fs::rename(FTemp, FFinal, ec);
    if (ec) {
        Discard();
        throw EFileError("Cannot write " + FTarget.string() + ": " + ec.message());
    }
    // With the name forgotten, a later Discard has nothing to delete.
    FTemp.clear();
    FOpen = false;
}

// Closes and deletes the unfinished file. It can run repeatedly and at any stage, since each part
// is cleared once it is dealt with; errors from the removal are ignored.
void TImageRowWriter::Discard() {
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
    if (!FTemp.empty()) {
        std::error_code ec;
        fs::remove(FTemp, ec);
        FTemp.clear();
    }
    FOpen = false;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// PNG

class TPNGRowWriter : public TImageRowWriter {
public:
    ~TPNGRowWriter() override { Free(); }

protected:
    void Begin() override {
        // libpng hands this object back to OnError through png_get_error_ptr, so the message can
        // be kept in FError.
        FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (!FPng) throw EFileError("Out of memory for the PNG encoder");
        FInfo = png_create_info_struct(FPng);
        if (!FInfo) throw EFileError("Out of memory for the PNG encoder");
        // A libpng error jumps back here and becomes an exception outside the C library's frames.
        // Rows and End set the jump point again, because one is no longer valid once the method
        // that set it has returned.
        if (setjmp(png_jmpbuf(FPng))) throw EFileError("PNG: " + FError);
        png_init_io(FPng, FFile);
        // Level 3 writes a large export several times faster than the default for a few per cent
        // more bytes.
        png_set_compression_level(FPng, 3);
        png_set_IHDR(FPng, FInfo, static_cast<png_uint_32>(FWidth), static_cast<png_uint_32>(FHeight), 8,
                     FAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(FPng, FInfo);
        // In memory, on a little-endian machine, a pixel's bytes run blue, green, red, alpha,
        // hence the swap. Without alpha the filler setting makes libpng drop the fourth byte, so
        // the same 4-byte rows serve both colour types.
        png_set_bgr(FPng);
        if (!FAlpha) png_set_filler(FPng, 0, PNG_FILLER_AFTER);
    }
    void Rows(const uint32_t* px, int count) override {
        if (setjmp(png_jmpbuf(FPng))) throw EFileError("PNG: " + FError);
        for (int y = 0; y < count; ++y)
            png_write_row(FPng, reinterpret_cast<png_const_bytep>(px + static_cast<size_t>(y) * FWidth));
    }
    void End() override {
        if (setjmp(png_jmpbuf(FPng))) throw EFileError("PNG: " + FError);
        png_write_end(FPng, FInfo);
        Free();
    }

private:
    // libpng requires that an error handler does not return, so it leaves by longjmp to the method
    // now running.
    static void OnError(png_structp p, png_const_charp msg) {
        auto* self = static_cast<TPNGRowWriter*>(png_get_error_ptr(p));
        self->FError = msg ? msg : "error";
        longjmp(png_jmpbuf(p), 1);
    }
    static void OnWarning(png_structp, png_const_charp) {}
    // Called from End and again from the destructor; the null pointers make the second call do
    // nothing.
    void Free() {
        if (FPng) png_destroy_write_struct(&FPng, FInfo ? &FInfo : nullptr);
        FPng = nullptr;
        FInfo = nullptr;
    }
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
    std::string FError;
};

// ---------------------------------------------------------------------------------------------------
// JPEG

struct TJpegError {
    // Must stay the first member: JpegErrorExit casts the library's jpeg_error_mgr pointer back to
    // TJpegError.
    jpeg_error_mgr Mgr;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the program. The text is formatted into
// Message before the jump, for the catching method to throw.
void JpegErrorExit(j_common_ptr c) {
    auto* e = reinterpret_cast<TJpegError*>(c->err);
    (*c->err->format_message)(c, e->Message);
    longjmp(e->Jump, 1);
}

// Encodes row by row through libjpeg. JPEG has no alpha, so FAlpha is not consulted and the fourth
// byte of a pixel is skipped.
class TJPEGRowWriter : public TImageRowWriter {
public:
    explicit TJPEGRowWriter(int quality) : FQuality(quality) {}
    ~TJPEGRowWriter() override {
        if (FStarted) jpeg_destroy_compress(&FInfo);
    }

protected:
    void CheckSize(int w, int h) const override {
        TImageRowWriter::CheckSize(w, h);
        if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION)
            throw EFileError("JPEG pictures are limited to " + std::to_string(JPEG_MAX_DIMENSION) +
                             " pixels a side");
    }
    void Begin() override {
        // The error manager has to be in place before jpeg_create_compress, which can already
        // report errors through it.
        FInfo.err = jpeg_std_error(&FErr.Mgr);
        FErr.Mgr.error_exit = JpegErrorExit;
        if (setjmp(FErr.Jump)) throw EFileError(std::string("JPEG: ") + FErr.Message);
        jpeg_create_compress(&FInfo);
        // Tells the destructor that there is a compressor to destroy; it stays false when creation
        // failed.
        FStarted = true;
        jpeg_stdio_dest(&FInfo, FFile);
        FInfo.image_width = static_cast<JDIMENSION>(FWidth);
        FInfo.image_height = static_cast<JDIMENSION>(FHeight);
        FInfo.input_components = 4;
        FInfo.in_color_space = JCS_EXT_BGRX;
        // The defaults depend on the input colour space, so that is set first. They also set a
        // quality of their own, so jpeg_set_quality has to follow.
        jpeg_set_defaults(&FInfo);
        jpeg_set_quality(&FInfo, FQuality, TRUE);
        jpeg_start_compress(&FInfo, TRUE);
    }
    void Rows(const uint32_t* px, int count) override {
        if (setjmp(FErr.Jump)) throw EFileError(std::string("JPEG: ") + FErr.Message);
        for (int y = 0; y < count; ++y) {
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(px + static_cast<size_t>(y) * FWidth));
            jpeg_write_scanlines(&FInfo, &row, 1);
        }
    }
    void End() override {
        if (setjmp(FErr.Jump)) throw EFileError(std::string("JPEG: ") + FErr.Message);
        jpeg_finish_compress(&FInfo);
    }

private:
    int FQuality;
    jpeg_compress_struct FInfo{};
    TJpegError FErr{};
    bool FStarted = false;
};

// ---------------------------------------------------------------------------------------------------
// BMP: 32-bit BGRA, bottom row first (the exchange format's layout); rows are placed by offset.

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Writes the header first and then seeks to each row's place, so a top-down picture becomes a
// bottom-up file without holding it in memory.
class TBMPRowWriter : public TImageRowWriter {
protected:
    void CheckSize(int w, int h) const override {
        TImageRowWriter::CheckSize(w, h);
        // The header stores sizes in 32 bits. The sum is made in 64 bits so that it cannot wrap:
        // 32768 x 32768 gives 4,294,967,296 bytes of pixels, just over the limit, and is refused.
        if (int64_t(w) * h * 4 + 54 > int64_t(UINT32_MAX))
            throw EFileError("A BMP file cannot hold " + std::to_string(w) + " x " + std::to_string(h) +
                             " pixels");
    }
    void Begin() override {
        // Rows of 4-byte pixels already end on a 4-byte boundary, so no padding is counted. For
        // 100 x 50 this is 20,000 bytes, and the file size written below is 20,054.
        const uint32_t bytes = static_cast<uint32_t>(int64_t(FWidth) * FHeight * 4);
        std::string h;
        Put16(h, 19778);
        Put32(h, 54 + bytes);
        Put32(h, 0);
        Put32(h, 54);
        Put32(h, 40);
        Put32(h, static_cast<uint32_t>(FWidth));
        Put32(h, static_cast<uint32_t>(FHeight));
        Put16(h, 1);
        Put16(h, 32);
        Put32(h, 0);
        Put32(h, bytes);
        Put32(h, 2835);
        Put32(h, 2835);
        Put32(h, 0);
        Put32(h, 0);
        if (std::fwrite(h.data(), 1, h.size(), FFile) != h.size()) throw EFileError("BMP: " + SysError());
    }
    void Rows(const uint32_t* px, int count) override {
        const size_t rowBytes = static_cast<size_t>(FWidth) * 4;
        for (int y = 0; y < count; ++y) {
            // In a picture 100 rows high, row 0 goes to file row 99 and row 99 to file row 0,
            // right after the 54 header bytes. The file has gaps until the last band, which is why
            // Commit insists on all rows.
            const int64_t fileRow = FHeight - 1 - (FRowsDone + y);
            if (fseeko(FFile, static_cast<off_t>(54 + fileRow * int64_t(rowBytes)), SEEK_SET) != 0 ||
                std::fwrite(px + static_cast<size_t>(y) * FWidth, 1, rowBytes, FFile) != rowBytes)
                throw EFileError("BMP: " + SysError());
        }
    }
    void End() override {}
};

// ---------------------------------------------------------------------------------------------------
// TIFF (uncompressed, RGB or RGBA with unassociated alpha)

class TTIFFRowWriter : public TImageRowWriter {
public:
    ~TTIFFRowWriter() override {
        if (FTiff) TIFFClose(FTiff);
    }

protected:
    void Begin() override {
        // libtiff writes through its own descriptor: the temporary file is reopened by name.
        FTiff = TIFFOpen(FTemp.c_str(), "w8");
        if (!FTiff) throw EFileError("TIFF: cannot write " + FTemp.string());
        const int spp = FAlpha ? 4 : 3;
        TIFFSetField(FTiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(FWidth));
        TIFFSetField(FTiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(FHeight));
        TIFFSetField(FTiff, TIFFTAG_SAMPLESPERPIXEL, spp);
        TIFFSetField(FTiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(FTiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(FTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(FTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(FTiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // libtiff works the strip size out from the bytes in a row, so the width, samples and bits
        // must be set before this line.
        TIFFSetField(FTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(FTiff, 0));
        if (FAlpha) {
            // Declares the fourth sample to be plain transparency, with colours not multiplied by
            // it.
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(FTiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // One row's buffer, reused for every row: 3 or 4 bytes a pixel.
        FRow.resize(static_cast<size_t>(FWidth) * spp);
    }
    void Rows(const uint32_t* px, int count) override {
        const int spp = FAlpha ? 4 : 3;
        for (int y = 0; y < count; ++y) {
            const uint32_t* src = px + static_cast<size_t>(y) * FWidth;
            for (int x = 0; x < FWidth; ++x) {
                const uint32_t p = src[x];
                uint8_t* d = &FRow[static_cast<size_t>(x) * spp];
                // A pixel of 0x80FF4010 becomes the bytes FF 40 10, followed by 80 when alpha is
                // kept.
                d[0] = (p >> 16) & 0xFF;
                d[1] = (p >> 8) & 0xFF;
                d[2] = p & 0xFF;
                if (FAlpha) d[3] = p >> 24;
            }
            if (TIFFWriteScanline(FTiff, FRow.data(), static_cast<uint32_t>(FRowsDone + y), 0) < 0)
                throw EFileError("TIFF: cannot write row " + std::to_string(FRowsDone + y));
        }
    }
    void End() override {
        // TIFFClose returns no result, so the flush is where a failed write can still be noticed.
        const bool ok = TIFFFlush(FTiff) == 1;
        TIFFClose(FTiff);
        FTiff = nullptr;
        if (!ok) throw EFileError("TIFF: cannot write " + FTemp.string());
    }

private:
    TIFF* FTiff = nullptr;
    std::vector<uint8_t> FRow;
};

// ---------------------------------------------------------------------------------------------------
// WEBP: the encoder takes the whole picture.

class TWEBPRowWriter : public TImageRowWriter {
public:
    TWEBPRowWriter(bool lossless, int quality) : FLossless(lossless), FQuality(quality) {}

protected:
    void CheckSize(int w, int h) const override {
        TImageRowWriter::CheckSize(w, h);
        if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION)
            throw EFileError("WEBP pictures are limited to " + std::to_string(WEBP_MAX_DIMENSION) +
                             " pixels a side");
    }
    // All rows are collected at 4 bytes a pixel; a 10,000 x 10,000 picture takes about 400 MB
    // before encoding starts.
    void Begin() override { FPixels.reserve(static_cast<size_t>(FWidth) * FHeight); }
    void Rows(const uint32_t* px, int count) override {
        FPixels.insert(FPixels.end(), px, px + static_cast<size_t>(count) * FWidth);
    }
    void End() override {
        // The BGRA encoders keep the alpha byte, so a picture without alpha is made opaque first;
        // otherwise whatever that byte holds would show as transparency.
        if (!FAlpha)
            for (uint32_t& p : FPixels)
                p |= 0xFF000000u;
        uint8_t* out = nullptr;
        const auto* bgra = reinterpret_cast<const uint8_t*>(FPixels.data());
        const size_t n =
            FLossless ? WebPEncodeLosslessBGRA(bgra, FWidth, FHeight, FWidth * 4, &out)
                      : WebPEncodeBGRA(bgra, FWidth, FHeight, FWidth * 4, static_cast<float>(FQuality), &out);
        // Swapping with an empty vector gives the memory back before the file is written; clear()
        // would keep it allocated.
        std::vector<uint32_t>().swap(FPixels);
        if (n == 0) {
            WebPFree(out);
            throw EFileError("WEBP: the encoder failed");
        }
        const bool ok = std::fwrite(out, 1, n, FFile) == n;
        WebPFree(out);
        if (!ok) throw EFileError("WEBP: " + SysError());
    }

private:
    bool FLossless;
    int FQuality;
    std::vector<uint32_t> FPixels;
};

} // namespace

// Gives a new writer, not yet opened, or null for ftPSD and ftNone, so the caller must check. The
// quality matters to JPEG and lossy WEBP; the lossless WEBP writer receives it but does not use
// it.
std::unique_ptr<TImageRowWriter> MakeImageWriter(TImageFileType type, int quality) {
    switch (type) {
    case ftPNG:
        return std::make_unique<TPNGRowWriter>();
    case ftJPG:
        return std::make_unique<TJPEGRowWriter>(quality);
    case ftBMP:
        return std::make_unique<TBMPRowWriter>();
    case ftTIFF:
        return std::make_unique<TTIFFRowWriter>();
    case ftWEBP:
        return std::make_unique<TWEBPRowWriter>(false, quality);
    case ftWEBPLL:
        return std::make_unique<TWEBPRowWriter>(true, quality);
    case ftPSD:
    case ftNone:
        break;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// PSD (version 1, 8-bit RGB; layers with alpha, raw channel data)

namespace {

// PSD numbers are big-endian, the reverse of Put16 and Put32 above.
void PutBE16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void PutBE32(std::string& s, uint32_t v) {
    PutBE16(s, v >> 16);
    PutBE16(s, v & 0xFFFF);
}

// Channel c of the picture (0 red, 1 green, 2 blue, 3 alpha), row by row.
void PutChannel(std::string& s, const TPixels32& p, int c) {
    // Gives shifts of 16, 8 and 0 for red, green and blue, and 24 for alpha.
    const int shift = c == 3 ? 24 : 16 - 8 * c;
    const size_t start = s.size();
    s.resize(start + p.Pixels.size());
    for (size_t i = 0; i < p.Pixels.size(); ++i)
        s[start + i] = static_cast<char>((p.Pixels[i] >> shift) & 0xFF);
}

} // namespace

// Writes the composite and the layers, each layer as large as the picture. Everything is checked
// and assembled in memory before the disk is touched, so bad input throws without leaving a file.
void WritePSD(const fs::path& target, const TPixels32& composite, const std::vector<TPSDLayer>& layers) {
    const int w = composite.Width, h = composite.Height;
    if (w <= 0 || h <= 0) throw EFileError("Cannot write an empty PSD");
    if (w > 30000 || h > 30000) throw EFileError("PSD files are limited to 30000 pixels a side");
    for (const TPSDLayer& l : layers)
        if (!l.Picture || l.Picture->Width != w || l.Picture->Height != h)
            throw EFileError("PSD layer \"" + l.Name + "\" has not the picture's size");
    // Counts four planes for each layer and for the composite, although the composite uses three,
    // so the estimate errs on the large side. At 10,000 x 10,000, four layers come to
    // 2,000,000,000 bytes and pass; five come to 2,400,000,000 and are refused.
    if (int64_t(w) * h * 4 * int64_t(layers.size() + 1) > (int64_t(1) << 31))
        throw EFileError("The layers of " + std::to_string(w) + " x " + std::to_string(h) +
                         " pixels are too large for a PSD file");
    const uint32_t plane = static_cast<uint32_t>(int64_t(w) * h);

    std::string f;
    f += "8BPS";
    PutBE16(f, 1);
    f.append(6, '\0');
    PutBE16(f, 3); // the composite: RGB
    PutBE32(f, static_cast<uint32_t>(h));
    PutBE32(f, static_cast<uint32_t>(w));
    PutBE16(f, 8);
    PutBE16(f, 3); // RGB colour mode
    PutBE32(f, 0); // colour-mode data
    PutBE32(f, 0); // image resources

    // Layer records, then the channel data of every layer.
    std::string info;
    PutBE16(info, static_cast<uint32_t>(layers.size()));
    for (const TPSDLayer& l : layers) {
        // The layer's rectangle as top, left, bottom, right: the whole picture, which the size
        // check above guarantees.
        PutBE32(info, 0);
        PutBE32(info, 0);
        PutBE32(info, static_cast<uint32_t>(h));
        PutBE32(info, static_cast<uint32_t>(w));
        PutBE16(info, 4);
        // Channel -1 is transparency, then red, green and blue. The data loop further down must
        // keep this order, as its 3, 0, 1, 2 does, because channel data is matched to the records
        // by position alone.
        for (int id : {-1, 0, 1, 2}) {
            PutBE16(info, static_cast<uint16_t>(static_cast<int16_t>(id)));
            // The 2 is the compression code written ahead of each channel's plane.
            PutBE32(info, 2 + plane);
        }
        info += "8BIMnorm";
        info.push_back(static_cast<char>(255)); // opacity
        info.push_back(0);                      // clipping
        info.push_back(0);                      // flags: visible
        info.push_back(0);
        // The length has to fit in one byte, hence the cut at 255.
        std::string name = l.Name.substr(0, 255);
        std::string pascal(1, static_cast<char>(name.size()));
        pascal += name;
        // The length byte and name together are padded to a multiple of 4: "Ly1" takes 4 bytes as
        // it is, "Layer" takes 6 and grows to 8. The extra data size is then 8 for the two empty
        // fields plus 4 or 8.
        while (pascal.size() % 4)
            pascal.push_back('\0');
        PutBE32(info, static_cast<uint32_t>(8 + pascal.size()));
        PutBE32(info, 0); // layer mask
        PutBE32(info, 0); // blending ranges
        info += pascal;
    }
    for (const TPSDLayer& l : layers)
        for (int c : {3, 0, 1, 2}) {
            PutBE16(info, 0); // raw
            PutChannel(info, *l.Picture, c);
        }
    // The layer info must have an even length, and the padding byte is counted in the size written
    // next.
    if (info.size() % 2) info.push_back('\0');
    std::string section;
    PutBE32(section, static_cast<uint32_t>(info.size()));
    section += info;
    PutBE32(section, 0); // global layer mask
    // Without layers the section shrinks to nothing and only its zero length is written, leaving a
    // flat PSD.
    if (layers.empty()) section.clear();
    PutBE32(f, static_cast<uint32_t>(section.size()));
    f += section;

    PutBE16(f, 0); // raw composite
    for (int c : {0, 1, 2})
        PutChannel(f, composite, c);

    const fs::path final = ResolveLinkTarget(target); // a link stays a link
    const fs::path folder = final.has_parent_path() ? final.parent_path() : fs::path(".");
    std::string tmpl = (folder / ("." + final.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        const int err = errno;
        throw EFileError("Cannot write to folder " + folder.string() + ": " + SysError(), err);
    }
    size_t done = 0;
    // write may accept only part of the data, so it goes on from where the last call stopped. An
    // error or a zero result ends the loop, and the short count makes ok false.
    while (done < f.size()) {
        const ssize_t n = ::write(fd, f.data() + done, f.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename, so the target's name does not come to point at
    // contents still unwritten.
    const bool ok = done == f.size() && ::fsync(fd) == 0;
    // Saved before close, which could change errno.
    const std::string why = SysError();
    ::close(fd);
    std::error_code ec;
    if (ok) {
        fs::permissions(tmpl,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        ec);
        fs::rename(tmpl, final, ec);
    }
    if (!ok || ec) {
        fs::remove(tmpl, ec);
        throw EFileError("Cannot write " + target.string() + ": " + (ok ? ec.message() : why));
    }
}

} // namespace lw
