/*
 * Moves textures between the GPU and .raw files, which hold width and height as two 32-bit
 * integers followed by four channels per texel, optionally packed as .z. The library and ping-pong
 * loops choose the file name and whether a texture travels whole or in parts, then call the
 * single-texture save or load, which leaves the texel transfer to TTextureMemImage. Parts carry no
 * index in the file, so saving and loading must walk them in the same order. A missing or empty
 * file is logged and reported as a result, while a malformed one throws. Separate converters at
 * the end turn a stream of byte texels into bitmaps.
 */
#include "uTextureFiles.h"
#include "uLittleEndian.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GLMatLibPingPong.h"
#include "uAtomicFile.h"
#include "uConsole.h"
#include "uFileIO.h"
#include "uGLBMPImage.h"
#include "uGLContext.h"
#include "uGLMaterial.h"
#include "uGLTexture.h"
#include "uLibLoading.h"
#include "uProgress.h"
#include "uSimBase.h"
#include "uSimDataMan.h"
#include "uUtilsFiles.h"
#include "uZlibMultiple.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// The reason a write to the file failed: the system's, else a full disk when its folder has no room
// left, else an I/O error.
int WriteErrno(const std::string& file) {
    // The caller has to zero errno before it starts writing, otherwise a value left by an earlier
    // call would be reported as the reason.
    if (errno != 0) return errno;
    struct statvfs v {};
    const fs::path folder = fs::path(file).has_parent_path() ? fs::path(file).parent_path() : fs::path(".");
    // f_bavail counts the blocks open to ordinary users, so a disk with only its reserved blocks
    // left counts as full.
    if (::statvfs(folder.c_str(), &v) == 0 && v.f_bavail == 0) return ENOSPC;
    return EIO;
}

} // namespace

namespace {

using TClock = std::chrono::steady_clock;
int64_t MsSince(TClock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t0).count();
}

void Log(const std::string& text, uint8_t colour) {
    if (Console) Console->Display(text, colour);
}

std::string Lower(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string WithSlash(const std::string& folder) {
    // An empty folder stays empty: adding a slash would turn a relative name into a path from the
    // root.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Bytes of one channel in a .raw of this texture.
int32_t FileChannelBytes(const TGLTexture& t) {
    // The loader multiplies this into the payload size it expects, so at 4 bytes a 64 x 64 texture
    // needs 64 * 64 * 4 * 4 = 65536 bytes.
    return TextureImageForceFloat ? 4 : TexelTypeChannelBytes(TexelTypeOf(t.Format()));
}

int32_t MaxTextureSide(TGLContext* ctx) {
    // The limit is queried with the context held by the guard; a driver value of zero or less is
    // replaced by 16384.
    TGLContextGuard guard(ctx);
    int32_t m = QueryGLInfo().MaxTextureSize;
    return m > 0 ? m : 16384;
}

std::string Fmt(const char* f, const std::string& name, int64_t a, int64_t b, int64_t c = -1) {
    char buf[512];
    // A negative c selects the form with two numbers, so the format string must have exactly as
    // many %d as values passed. The casts to int match %d, and a text over 511 characters is cut.
    if (c >= 0)
        std::snprintf(buf, sizeof buf, f, name.c_str(), static_cast<int>(a), static_cast<int>(b),
                      static_cast<int>(c));
    else
        std::snprintf(buf, sizeof buf, f, name.c_str(), static_cast<int>(a), static_cast<int>(b));
    return buf;
}

} // namespace

const char* TextureLoadResultName(TTextureLoadResult r) {
    switch (r) {
    case tlSuc:
        return "Suc";
    case tlNotFound:
        return "NotFound";
    case tlSizeZero:
        return "SizeZero";
    }
    return "?";
}

bool IsSkippedTexture(const std::string& name) {
    static const char* skipped[] = {"SupPaintMap", "SeepMap", "Dist0Map", "Dist1Map"};
    // The match is exact and case-sensitive. Saving and loading both ask here, so these textures
    // are neither written nor looked for.
    for (auto* s : skipped)
        if (name == s) {
            Log("Skipping " + name, 4);
            return true;
        }
    return false;
}

bool IsDryTextureName(const std::string& name) {
    // Looks for the words anywhere in the lowered name, so a layer prefix or different capitals
    // still match, as in Ly0DryMaskMap.
    const std::string l = Lower(name);
    return l.find("drymaskmap") != std::string::npos || l.find("drypaintmap") != std::string::npos;
}

std::string TextureFileNameForVersion(const std::string& name, int32_t version) {
    // Only the file name changes: for version 4 the material Ly0MaskMap is read from Ly0SDFMap,
    // from version 5 on from its own name.
    if (version < 5 && name == "Ly0MaskMap") return "Ly0SDFMap";
    return name;
}

bool ReadTextureRawToStream(TGLTexture& texture, std::ostream& stream, TGLContext* ctx, bool inParts,
                            int64_t& readMs, int64_t& writeMs) {
    TGLTexture localStaging;
    // The shared staging texture is used when there is one; the local one lasts only for this
    // call.
    TGLTexture* staging = FileIOManager.TmpTexture ? FileIOManager.TmpTexture : &localStaging;
    TTextureMemImage img;
    img.Init(inParts, ctx, staging);
    if (!inParts) return img.SaveToStream(stream, texture, 0, 0, readMs, writeMs);
    // Tiles are a quarter of each side, 1024 x 512 for a texture of 4096 x 2048, so a remainder
    // would leave texels outside the sixteen tiles. Strips are exempt from this test.
    if (!img.Strips && (texture.Width() % 4 != 0 || texture.Height() % 4 != 0))
        throw EFileError("Tiles need sides divisible by 4: " + std::to_string(texture.Width()) + " x " +
                         std::to_string(texture.Height()));
    bool ok = true;
    // The parts follow each other with nothing drawn between them: the texture is copied to the
    // memory viewer once, each part takes its rectangle from there.
    auto part = [&](int col, int row) {
        // Init runs again for each part, so the record of which texture the viewer holds is saved
        // before it and put back after, which lets one copy serve all parts.
        const TGLTexture* holds = img.ViewerHolds;
        img.Init(true, ctx, staging);
        img.ViewerHolds = holds;
        ok = img.SaveToStream(stream, texture, col, row, readMs, writeMs);
    };
    if (img.Strips) {
        for (int row = 0; row < 4; ++row)
            part(0, row);
    } else {
        // Columns are the outer loop and rows the inner one. The loader relies on this order;
        // changing it here would put tiles of existing files in the wrong places.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                part(col, row);
    }
    return ok;
}

// Writes the header and texels, then packs the file if asked. Trouble with the file itself throws
// EWriteError with a system error code, while a false result from the texel transfer is passed on
// to the caller and skips the packing.
bool SaveTextureToRawFile(TGLTexture& texture, const std::string& fileNameNoExt, TGLContext* ctx,
                          bool packAsZ, bool inParts) {
    const std::string name = fs::path(fileNameNoExt).filename().string();
    Log(Fmt("Saving tex %s (%d x %d)", name, texture.Width(), texture.Height()), 2);
    const std::string raw = fileNameNoExt + ".raw";
    int64_t readMs = 0, writeMs = 0, packMs = 0;
    bool ok;
    {
        // A failed write says why (a full disk names the folder it fills), not only that it failed.
        errno = 0;
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        if (!out) throw EWriteError("Cannot create " + raw, WriteErrno(raw), raw);
        PutInt32(out, texture.Width());
        PutInt32(out, texture.Height());
        try {
            ok = ReadTextureRawToStream(texture, out, ctx, inParts, readMs, writeMs);
        } catch (const ELumiwash&) {
            // A stream still in good state means the error came from elsewhere and goes on
            // unchanged. With a failed stream the write is the real cause, so the error is
            // replaced by one that carries the reason and the path.
            if (out) throw;
            throw EWriteError("Cannot write " + raw, WriteErrno(raw), raw);
        }
        // Closing flushes the last buffered bytes, so a full disk may show only now. It also has
        // to happen before the compression below works on the file.
        out.close();
        if (!out) throw EWriteError("Cannot write " + raw, WriteErrno(raw), raw);
    }
    if (packAsZ && ok) {
        auto t0 = TClock::now();
        CompressTextureFile(fileNameNoExt);
        packMs = MsSince(t0);
    }
    if (ok)
        Log(Fmt("[%15s]: GPU-RD %4d ms, File-WT %4d ms, File-CP %4d ms", name, readMs, writeMs, packMs), 0);
    return ok;
}

bool SaveMaterialLibraryTextures(TGLMaterialLibrary& lib, TGLContext* ctx, TProgressReporter* progress,
                                 bool showTextureNames, bool dryTexturesInParts, const std::string& folder,
                                 bool exchangeFormat) {
    // False means the user aborted. A texture whose save returns false is logged and the loop goes
    // on, but an exception ends it. Skipped materials do not advance the progress, so a total set
    // by the caller should leave them out.
    for (int i = 0; i < lib.Count(); ++i) {
        TGLLibMaterial& m = lib[i];
        if (IsSkippedTexture(m.Name())) continue;
        if (progress && showTextureNames) progress->ShowMessageSaving(m.Name());
        if (progress && progress->UserAbort()) return false;
        const bool parts = dryTexturesInParts && IsDryTextureName(m.Name());
        const std::string path = WithSlash(folder) + m.Name();
        if (exchangeFormat) {
            SaveTextureAsBMP(path, m.Texture);
        } else if (!SaveTextureToRawFile(m.Texture, path, ctx, FileIOManager.DoIndividualCompress, parts)) {
            Log("Not FSaveOK", 1);
        }
        if (progress) progress->IncrementProgress(1);
    }
    return true;
}

bool TextureFileExists(const std::string& fileNameNoExt) {
    // The error_code overloads keep a path that cannot be examined from throwing; it counts as
    // absent.
    std::error_code ec;
    return fs::exists(fileNameNoExt + ".z", ec) || fs::exists(fileNameNoExt + ".raw", ec);
}

TTextureLoadResult TryLoadTextureFromRawFile(TGLTexture& texture, const std::string& fileNameNoExt,
                                             TGLContext* ctx, bool inParts, bool takeSizeFromFile) {
    const std::string name = fs::path(fileNameNoExt).filename().string();
    const std::string raw = fileNameNoExt + ".raw";
    std::error_code ec;
    // Stays at -1 when there was no .z, which later picks the log line without an unpacking time;
    // 0 ms is a valid measurement.
    int64_t unpackMs = -1;
    // A .z takes precedence over a .raw of the same name: it is unpacked into the same folder
    // first, and the .raw found there afterwards is what gets read.
    if (fs::exists(fileNameNoExt + ".z", ec)) {
        auto t0 = TClock::now();
        fs::path folder = fs::path(fileNameNoExt).parent_path();
        DecompressTextureFile(fileNameNoExt + ".z", folder.empty() ? fs::path(".") : folder);
        unpackMs = MsSince(t0);
    }
    if (!fs::is_regular_file(raw, ec)) {
        Log(name + ".raw" + " not found", 1);
        return tlNotFound;
    }
    std::ifstream in(raw, std::ios::binary);
    if (!in) throw EFileError("Cannot open " + raw);
    // If the size cannot be read, file_size yields -1, the payload becomes -9 and the comparison
    // with the expected size fails.
    const int64_t fileSize = static_cast<int64_t>(fs::file_size(raw, ec));
    unsigned char header[8];
    in.read(reinterpret_cast<char*>(header), 8);
    if (in.gcount() != 8) throw EFileError("Texture file " + raw + " has no header");
    const int32_t w = GetInt32(header), h = GetInt32(header + 4);
    const int64_t payload = fileSize - 8;
    // A file with only a header returns before its sides are checked, so a 0 x 0 header gives
    // tlSizeZero and no exception.
    if (payload == 0) return tlSizeZero;

    const int32_t maxSide = MaxTextureSide(ctx);
    // Sides are bounded before they size a texture or enter the multiplication below.
    if (w < 1 || h < 1 || w > maxSide || h > maxSide)
        throw EFileError("Texture file " + raw + ": size " + std::to_string(w) + " x " + std::to_string(h) +
                         " outside 1.." + std::to_string(maxSide));
    if (takeSizeFromFile) {
        texture.SetBlankSize(w, h);
        texture.SetEnabled(true);
        texture.Invalidate();
        Log("Setting tex " + std::to_string(w) + " x " + std::to_string(h), 0);
    } else if (w != texture.Width() || h != texture.Height()) {
        // A smaller file would leave the rest of the texture as it was, a larger one not fit.
        throw EFileError("Texture file " + raw + ": " + std::to_string(w) + " x " + std::to_string(h) +
                         " does not match the texture's " + std::to_string(texture.Width()) + " x " +
                         std::to_string(texture.Height()));
    }
    // Taken after the optional resize, from the texture's own format: the header stores no channel
    // width, so a file with another width shows up only as a wrong payload size.
    const int32_t bpc = FileChannelBytes(texture);
    // Computed in 64 bits, since 16384 x 16384 texels at 4 bytes per channel come to 4294967296,
    // one more than 32 bits can hold.
    const int64_t expected = static_cast<int64_t>(w) * h * 4 * bpc;
    if (payload != expected)
        throw EFileError("Texture file " + raw + ": " + std::to_string(payload) + " bytes of texels, " +
                         std::to_string(w) + " x " + std::to_string(h) + " needs " +
                         std::to_string(expected));

    TTextureMemImage img;
    // Init is repeated before each part, so the values from the header are set again each time.
    // They describe the whole texture, not the part.
    auto prepare = [&] {
        img.Init(inParts, ctx, nullptr);
        img.Width = w;
        img.Height = h;
        img.BytesPerChannel = bpc;
        img.TotalSize = expected;
    };
    prepare();
    if (inParts && !img.Strips && (w % 4 != 0 || h % 4 != 0))
        throw EFileError("Texture file " + raw + ": tiles need sides divisible by 4, not " +
                         std::to_string(w) + " x " + std::to_string(h));
    int64_t uploadMs = 0, readMs = 0;
    if (!inParts) {
        img.LoadFromStream(in, texture, 0, 0, uploadMs, readMs);
    } else if (img.Strips) {
        for (int row = 0; row < 4; ++row) {
            prepare();
            img.LoadFromStream(in, texture, 0, row, uploadMs, readMs);
        }
    } else {
        // The stream is never repositioned: each part continues where the previous one stopped, in
        // the order used by ReadTextureRawToStream.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                prepare();
                img.LoadFromStream(in, texture, col, row, uploadMs, readMs);
            }
    }
    if (unpackMs >= 0)
        Log(Fmt("[%15s]: File-DC %4d ms, File-LD %4d ms, GPU-XF %4d ms", name, unpackMs, readMs, uploadMs),
            0);
    else
        Log(Fmt("[%15s]: File-LD %4d ms, GPU-XF %4d ms", name, readMs, uploadMs), 0);
    return tlSuc;
}

bool LoadTextureFromRawFile(TGLTexture& texture, const std::string& fileNameNoExt, TGLContext* ctx,
                            bool inParts, bool takeSizeFromFile) {
    const std::string name = fs::path(fileNameNoExt).filename().string();
    // Checked first so the message can name both extensions. After that a missing .raw or an empty
    // payload becomes false, while a bad header, size or payload still throws to the caller.
    if (!TextureFileExists(fileNameNoExt)) {
        Log("Couldn't find file " + name + ".z or .raw", 1);
        return false;
    }
    TTextureLoadResult r = TryLoadTextureFromRawFile(texture, fileNameNoExt, ctx, inParts, takeSizeFromFile);
    if (r == tlSuc) return true;
    Log("Loading " + name + ": " + TextureLoadResultName(r), 1);
    return false;
}

bool LoadMaterialLibraryTextures(TGLMaterialLibrary& lib, TGLContext* ctx, TProgressReporter* progress,
                                 bool showTextureNames, int32_t fileVersion, const std::string& folder) {
    for (int i = 0; i < lib.Count(); ++i) {
        TGLLibMaterial& m = lib[i];
        if (IsSkippedTexture(m.Name())) continue;
        // Only the path uses the versioned name; the skip test, the progress message and the dry
        // test go by the material's own name.
        const std::string file = WithSlash(folder) + TextureFileNameForVersion(m.Name(), fileVersion);
        if (progress) {
            if (showTextureNames) progress->ShowMessageLoading(m.Name());
            progress->IncrementProgress(1);
            if (progress->UserAbort()) return false;
        }
        // Files from version 7 on hold the dry textures in parts, so a version 6 file is read
        // whole. A wrong choice would pass the size check, because both layouts have the same
        // length.
        const bool parts = fileVersion >= 7 && IsDryTextureName(m.Name());
        // The result is not used: a texture without a file is logged, keeps its contents, and the
        // loop goes on.
        LoadTextureFromRawFile(m.Texture, file, ctx, parts, false);
    }
    return true;
}

bool LoadPingPongTextures(TGLMatLibPingPong& set, TGLContext* ctx, TProgressReporter* progress,
                          bool showTextureNames, bool dryTexturesInParts, bool alsoPong,
                          const std::string& folder) {
    // Accepts null, so a slot without a ping material is passed over.
    auto loadOne = [&](TGLLibMaterial* m) {
        if (!m || IsSkippedTexture(m->Name())) return;
        if (progress && showTextureNames) progress->ShowMessageLoading(m->Name());
        const bool parts = dryTexturesInParts && IsDryTextureName(m->Name());
        LoadTextureFromRawFile(m->Texture, WithSlash(folder) + m->Name(), ctx, parts, false);
    };
    for (int i = 0; i < set.TextureCount(); ++i) {
        loadOne(set.PingMat(i));
        if (alsoPong) {
            // The pong material carries the ping's name in its own library; the file is the ping's.
            TGLLibMaterial* pong = set.PongMat(i);
            TGLLibMaterial* ping = set.PingMat(i);
            // The same file is read a second time, so both sides of the pair start with equal
            // texels. The skip and dry tests use the ping's name here too.
            if (pong && ping && !IsSkippedTexture(ping->Name()))
                LoadTextureFromRawFile(pong->Texture, WithSlash(folder) + ping->Name(), ctx,
                                       dryTexturesInParts && IsDryTextureName(ping->Name()), false);
        }
        if (progress) {
            // Counts one step per pair, whether or not the pong was loaded or the texture skipped,
            // so the matching total is TextureCount().
            progress->IncrementProgress(1);
            if (progress->UserAbort()) return false;
        }
        if (ProcessMessagesHandler) ProcessMessagesHandler();
    }
    return true;
}

bool LoadTextureThroughTemp(TGLLibMaterial& target, TGLLibMaterial& temp, TGLContext* ctx,
                            TProgressReporter* progress, bool showTextureNames, const std::string& folder) {
    if (progress && showTextureNames) progress->ShowMessageLoading(target.Name());
    // The temporary texture takes its size from the file, so a size different from the target's
    // does not throw here as it would in a direct load. The file is read whole, never in parts.
    if (!LoadTextureFromRawFile(temp.Texture, WithSlash(folder) + target.Name(), ctx, false, true))
        return false;
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    // Holds the context for the GPU copy that follows.
    TGLContextGuard guard(ctx);
    TexOp->CopyTexture(target.Texture, temp.Texture);
    return true;
}

namespace {
// Reads four bytes per texel, row by row, and throws if the stream ends within a row. A zero width
// or height gives an empty bitmap without taking bytes from the stream.
std::unique_ptr<TBitmap32> ConvertTexels(std::istream& s, int32_t width, int32_t height, bool withAlpha) {
    if (width < 0 || height < 0) throw EFileError("Negative picture size");
    auto b = std::make_unique<TBitmap32>();
    b->SetSize(width, height);
    b->DrawMode = withAlpha ? dmBlend : dmOpaque;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        s.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()));
        if (static_cast<size_t>(s.gcount()) != row.size()) throw EFileError("Texel data ends early");
        const int32_t line = height - 1 - y;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* t = &row[4 * static_cast<size_t>(x)];
            const uint32_t a = withAlpha ? t[3] : 255u;
            // The bytes 10 20 30 40 (hex) become 0x40102030 with alpha and 0xFF102030 without.
            b->At(x, line) = (a << 24) | (uint32_t(t[0]) << 16) | (uint32_t(t[1]) << 8) | t[2];
        }
    }
    return b;
}
} // namespace

std::unique_ptr<TBitmap32> ConvertRawTexelsToBitmap(std::istream& stream, int32_t width, int32_t height,
                                                    bool withAlpha) {
    auto b = ConvertTexels(stream, width, height, withAlpha);
    // Guarantees that the first pixel has a nonzero alpha, at the lowest step and with its colour
    // kept: 0x00102030 becomes 0x01102030.
    if (withAlpha && width > 0 && height > 0 && (b->At(0, 0) >> 24) == 0) b->At(0, 0) |= 0x01000000u;
    return b;
}

std::unique_ptr<TBitmap32> ConvertRawTexelsToBitmap32(std::istream& stream, int32_t width, int32_t height,
                                                      bool withAlpha) {
    auto b = ConvertTexels(stream, width, height, withAlpha);
    // Unlike ConvertRawTexelsToBitmap, this changes the first pixel only when all four channels
    // are zero, so 0x00102030 stays as it is.
    if (withAlpha && width > 0 && height > 0 && b->At(0, 0) == 0) b->At(0, 0) = 0x01000000u;
    return b;
}

} // namespace lw
