#include "uArtworkSnapshot.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uImageCodecs.h"
#include "uSimBase.h"
#include "uTranslate.h"
#include "uZipManager.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// "Ly00/Ly0PaintMap.raw" -> "Ly00\" and "Ly0PaintMap.raw", as the packing of a folder names them.
std::pair<std::string, std::string> ContainerPlace(const fs::path& rel) {
    std::string dir;
    for (auto it = rel.begin(); it != rel.end(); ++it)
        if (std::next(it) != rel.end()) dir += it->string() + "\\";
    return {dir, rel.filename().string()};
}

} // namespace

TArtworkSnapshot::~TArtworkSnapshot() {
    Drop();
}

namespace {
// The context the kept textures belong to (a texture serves only there).
uint64_t PoolContext = 0;

uint64_t CurrentContextSerial() {
    const TGLContext* c = TGLContext::Current();
    return c ? c->Serial() : 0;
}
} // namespace

std::vector<std::unique_ptr<TGLTexture>>& TArtworkSnapshot::Pool() {
    static std::vector<std::unique_ptr<TGLTexture>> pool;
    return pool;
}

std::unique_ptr<TGLTexture> TArtworkSnapshot::TakeCopyTexture(TGLTextureFormat format, int32_t w, int32_t h) {
    auto& pool = Pool();
    if (CurrentContextSerial() != PoolContext) {
        pool.clear();
        PoolContext = CurrentContextSerial();
    }
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if ((*it)->Format() == format && (*it)->Width() == w && (*it)->Height() == h) {
            std::unique_ptr<TGLTexture> t = std::move(*it);
            pool.erase(it);
            return t;
        }
    auto t = std::make_unique<TGLTexture>();
    t->SetFormat(format);
    t->SetMinFilter(miNearest);
    t->SetMagFilter(maNearest);
    t->SetBlankSize(w, h);
    return t;
}

void TArtworkSnapshot::KeepCopyTexture(std::unique_ptr<TGLTexture> t) noexcept {
    if (!t || CurrentContextSerial() != PoolContext) return;
    try {
        Pool().push_back(std::move(t));
    } catch (...) {
    }
}

void TArtworkSnapshot::AddFile(const fs::path& relPath, std::string content) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    TEntry e;
    e.RelPath = relPath;
    e.Content = std::move(content);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::CopyInto(TEntry& e, TGLTexture& source) {
    if (!e.Texture) e.Texture = TakeCopyTexture(source.Format(), e.Width, e.Height);
    // A memory copy on a software rasteriser (it waits only while the source is being drawn).
    if (!e.Texture->CopyRegionFrom(source, 0, 0, e.Width, e.Height)) {
        if (!TexOp) throw ELumiwash("Texture operations are not initialised");
        TexOp->CopyTexture(*e.Texture, source);
    }
}

void TArtworkSnapshot::AddTexture(const fs::path& relPath, TGLTexture& source, TTexelType type) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    if (source.Width() < 1 || source.Height() < 1)
        throw EGLError("The texture of " + relPath.string() + " has no image and cannot be read back");
    TGLContextGuard guard(FContext);
    TEntry e;
    e.RelPath = relPath;
    e.Type = type;
    e.Width = source.Width();
    e.Height = source.Height();
    CopyInto(e, source);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::AddTextureLater(const fs::path& relPath, std::function<TGLTexture*()> source,
                                       TTexelType type) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    TGLTexture* t = source ? source() : nullptr;
    if (!t || t->Width() < 1 || t->Height() < 1)
        throw EGLError("The texture of " + relPath.string() + " has no image and cannot be read back");
    TEntry e;
    e.RelPath = relPath;
    e.Type = type;
    e.Width = t->Width();
    e.Height = t->Height();
    e.Serial = t->Serial();
    e.Writes = t->WriteCount();
    e.Format = t->Format();
    e.Later = std::move(source);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::AddPreview(std::unique_ptr<TGLTexture> picture, const fs::path& jpegFile, int quality) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    if (!picture || picture->Width() < 1 || picture->Height() < 1) throw EGLError("The preview has no picture");
    TEntry e;
    e.Preview = jpegFile;
    e.Quality = quality;
    e.Type = ttUnsignedByte;
    e.Width = picture->Width();
    e.Height = picture->Height();
    e.Texture = std::move(picture);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::WritePreview(TEntry& e) {
    // Texel row 0 is the bottom of the paper; a picture starts with its top row. RGBA bytes become
    // the picture's 0xAARRGGBB.
    TPixels32 p;
    p.SetSize(e.Width, e.Height);
    const auto* t = reinterpret_cast<const uint8_t*>(e.Content.data());
    for (int32_t y = 0; y < e.Height; ++y)
        for (int32_t x = 0; x < e.Width; ++x) {
            const uint8_t* c = t + (static_cast<size_t>(y) * e.Width + x) * 4;
            p.At(x, e.Height - 1 - y) = 0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        }
    e.Content.clear();
    // A preview that cannot be written never fails the save (the save's end tells it is missing).
    SaveBitmap32AsJPEG(p, e.Preview, e.Quality);
}

void TArtworkSnapshot::Seal() {
    // A folder's packing lists each folder's entries by name and goes into a sub-folder where it
    // meets it: the order of the relative paths compared part by part. The preview comes first.
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& a, const TEntry& b) {
        if (a.Preview.empty() != b.Preview.empty()) return !a.Preview.empty();
        return a.RelPath < b.RelPath;
    });
    FSealed = true;
    // Kept textures this painting no longer has the like of (a layer or a size gone) are freed.
    {
        TGLContextGuard guard(FContext);
        for (TEntry& e : FEntries)
            if (e.Later) e.Texture = TakeCopyTexture(e.Format, e.Width, e.Height);
        Pool().clear();
        bool copies = false;
        for (const TEntry& e : FEntries) copies = copies || e.Texture;
        if (copies) {
            FCopiesFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
        }
    }
}

bool TArtworkSnapshot::CopiesDone(bool wait) {
    if (!FCopiesFence) return true;
    const auto fence = static_cast<GLsync>(FCopiesFence);
    GLint status = GL_UNSIGNALED;
    if (wait) {
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
        }
        status = GL_SIGNALED;
    } else {
        glGetSynciv(fence, GL_SYNC_STATUS, 1, nullptr, &status);
    }
    if (status != GL_SIGNALED) return false;
    glDeleteSync(fence);
    FCopiesFence = nullptr;
    return true;
}

bool TArtworkSnapshot::TakeNextCopy() {
    for (TEntry& e : FEntries) {
        if (!e.Later) continue;
        TGLTexture* t = e.Later();
        if (!t || t->Serial() != e.Serial || t->WriteCount() != e.Writes || t->Width() != e.Width ||
            t->Height() != e.Height || t->Format() != e.Format) {
            e.Later = nullptr;
            throw ELumiwash(std::string(_("The painting changed before the auto-save had copied it.")) + " (" +
                            e.RelPath.string() + ")");
        }
        // A band of rows at a time (a large texture's copy in one go holds a step for tens of
        // milliseconds on a loaded machine).
        if (!e.Texture) e.Texture = TakeCopyTexture(e.Format, e.Width, e.Height);
        const int64_t rowBytes = static_cast<int64_t>(e.Width) * TextureFormatTexelBytes(e.Format);
        const int32_t band = static_cast<int32_t>(std::max<int64_t>(1, SliceBytes / std::max<int64_t>(1, rowBytes)));
        const int32_t rows = std::min(band, e.Height - e.RowsCopied);
        if (!e.Texture->CopyRegionFrom(*t, 0, e.RowsCopied, e.Width, rows)) {
            if (!TexOp) throw ELumiwash("Texture operations are not initialised");
            TexOp->CopyTexture(*e.Texture, *t);
            e.RowsCopied = e.Height;
        } else {
            e.RowsCopied += rows;
        }
        if (e.RowsCopied >= e.Height) e.Later = nullptr;
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> TArtworkSnapshot::EntryNames() const {
    std::vector<std::pair<std::string, std::string>> names;
    for (const TEntry& e : FEntries)
        if (e.Preview.empty()) names.push_back(ContainerPlace(e.RelPath));
    return names;
}

void TArtworkSnapshot::Fail(TPackFeed& feed, const std::string& why) noexcept {
    FFinished = true;
    try {
        feed.Fail(why);
    } catch (...) {
    }
    Drop();
}

bool TArtworkSnapshot::Advance(TPackFeed& feed, bool wait) {
    if (FFinished) return false;
    if (!CopiesDone(wait)) return false;
    // The copies left for later come first, one at a time: a step takes as many as its time allows.
    if (TakeNextCopy()) return true;
    if (FReader.Pending()) {
        if (!wait && !FReader.Ready()) return false;
        TEntry& e = FEntries[FIndex];
        if (!e.Preview.empty()) {
            FReader.Take(e.Content);
        } else {
            std::string bytes;
            FReader.Take(bytes);
            feed.Append(std::move(bytes));
        }
        FRowsTaken += FRowsPending;
        FRowsPending = 0;
        if (FRowsTaken >= e.Height) {
            if (e.Preview.empty()) KeepCopyTexture(std::move(e.Texture));
            e.Texture.reset();
            if (!e.Preview.empty()) WritePreview(e);
            ++FIndex;
            FBegun = false;
        }
        return true;
    }
    if (!wait && feed.QueuedBytes() > kMaxQueuedBytes) return false;
    if (FIndex >= FEntries.size()) {
        feed.Finish();
        FFinished = true;
        FReader.Release();
        return false;
    }
    TEntry& e = FEntries[FIndex];
    const auto [dir, name] = ContainerPlace(e.RelPath);
    if (!e.Texture) {
        feed.BeginEntry(dir, name, static_cast<int64_t>(e.Content.size()));
        if (!e.Content.empty()) feed.Append(std::move(e.Content));
        ++FIndex;
        return true;
    }
    const int64_t rowBytes = static_cast<int64_t>(e.Width) * 4 * TexelTypeChannelBytes(e.Type);
    if (!FBegun && !e.Preview.empty()) {
        FBegun = true;
        FRowIssued = FRowsTaken = 0;
    } else if (!FBegun) {
        feed.BeginEntry(dir, name, 8 + rowBytes * e.Height);
        std::string header;
        for (const int32_t v : {e.Width, e.Height})
            for (int k = 0; k < 4; ++k)
                header += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        feed.Append(std::move(header));
        FBegun = true;
        FRowIssued = FRowsTaken = 0;
    }
    const int32_t band = TGLTextureRowReader::CanReadRows()
                             ? static_cast<int32_t>(std::max<int64_t>(1, SliceBytes / rowBytes))
                             : e.Height;
    const int32_t rows = std::min(band, e.Height - FRowIssued);
    FReader.Start(*e.Texture, FRowIssued, rows, e.Type);
    FRowIssued += rows;
    FRowsPending = rows;
    return true;
}

void TArtworkSnapshot::Step(TPackFeed& feed, std::chrono::milliseconds budget) {
    if (FFinished) return;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        TGLContextGuard guard(FContext);
        while (Advance(feed, false) && std::chrono::steady_clock::now() - t0 < budget) {
        }
    } catch (const std::exception& e) {
        Fail(feed, e.what());
    }
}

void TArtworkSnapshot::TakePendingCopies(TPackFeed& feed) {
    if (FFinished) return;
    bool pending = false;
    for (const TEntry& e : FEntries) pending = pending || e.Later;
    if (!pending) return;
    try {
        TGLContextGuard guard(FContext);
        CopiesDone(true);
        while (TakeNextCopy()) {
        }
    } catch (const std::exception& e) {
        Fail(feed, e.what());
    }
}

void TArtworkSnapshot::Drain(TPackFeed& feed) {
    try {
        TGLContextGuard guard(FContext);
        while (!FFinished)
            Advance(feed, true);
    } catch (const std::exception& e) {
        Fail(feed, e.what());
    }
}

void TArtworkSnapshot::Drop() noexcept {
    auto drop = [this] {
        FReader.Release();
        if (FCopiesFence) glDeleteSync(static_cast<GLsync>(FCopiesFence));
        FCopiesFence = nullptr;
        for (TEntry& e : FEntries) {
            if (e.Preview.empty()) KeepCopyTexture(std::move(e.Texture));
            e.Texture.reset();
        }
    };
    try {
        TGLContextGuard guard(FContext);
        drop();
    } catch (...) {
        // Without its context nothing of GL is touched: the textures go with the context.
        FReader.Release();
        FCopiesFence = nullptr;
        for (TEntry& e : FEntries) e.Texture.reset();
    }
}

} // namespace lw
