/*
 * Collects files and textures as entries, sorts them once, then hands their bytes to a feed
 * through a small state machine that Step and Drain run. Entries are added first, Seal closes the
 * list, and FIndex, FBegun and the row counters then remember between calls where Advance stopped.
 * A texture's bytes reach the feed band by band through FReader or in one piece from Held, and
 * ReadPendingNow can move an entry from the first route to the second part way through. Exceptions
 * caught while feeding end in Fail, which marks the snapshot finished and releases what it holds.
 */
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
    // Every part but the last goes into dir with a backslash after it, so a bare file name gives
    // an empty dir.
    for (auto it = rel.begin(); it != rel.end(); ++it)
        if (std::next(it) != rel.end()) dir += it->string() + "\\";
    return {dir, rel.filename().string()};
}

} // namespace

TArtworkSnapshot::~TArtworkSnapshot() {
    Drop();
}

namespace {
// Rows y .. y + h - 1 of the texture read back now (waiting for the GPU), appended to dst.
void ReadRowsNow(TGLTexture& t, int32_t y, int32_t h, TTexelType type, std::string& dst) {
    // A reader of its own, so that a band still pending in FReader survives when ReadPendingNow
    // reads the rest of the same texture.
    TGLTextureRowReader reader;
    reader.Start(t, y, h, type);
    reader.Take(dst);
}
} // namespace

void TArtworkSnapshot::AddFile(const fs::path& relPath, std::string content) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    TEntry e;
    e.RelPath = relPath;
    e.Content = std::move(content);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::AddTexture(const fs::path& relPath, TGLTexture& source, TTexelType type) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    if (source.Width() < 1 || source.Height() < 1)
        throw EGLError("The texture of " + relPath.string() + " has no image and cannot be read back");
    TGLContextGuard guard(FContext);
    TEntry e;
    e.RelPath = relPath;
    e.IsTexture = true;
    e.Type = type;
    e.Width = source.Width();
    e.Height = source.Height();
    // The texels sit in Held from the start and Source stays empty, so this entry needs no fence
    // in Seal and UnreadRows does not count it.
    ReadRowsNow(source, 0, e.Height, type, e.Held);
    e.Holding = true;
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
    e.IsTexture = true;
    e.Type = type;
    e.Width = t->Width();
    e.Height = t->Height();
    // Together with size and format, these are what UnchangedSource compares before each read in
    // place.
    e.Serial = t->Serial();
    e.Writes = t->WriteCount();
    e.Format = t->Format();
    e.Source = std::move(source);
    FEntries.push_back(std::move(e));
}

void TArtworkSnapshot::AddPreview(std::unique_ptr<TGLTexture> picture, const fs::path& jpegFile, int quality) {
    if (FSealed) throw ELumiwash("The snapshot is sealed");
    if (!picture || picture->Width() < 1 || picture->Height() < 1) throw EGLError("The preview has no picture");
    TEntry e;
    e.Preview = jpegFile;
    e.Quality = quality;
    e.IsTexture = true;
    // WritePreview steps through the texels four bytes at a time, which holds only for byte
    // channels.
    e.Type = ttUnsignedByte;
    e.Width = picture->Width();
    e.Height = picture->Height();
    e.Picture = std::move(picture);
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
            // The texture's alpha is ignored and the picture made opaque: bytes 12 34 56 (hex)
            // give 0xFF123456. With Height 3, texel row 0 lands in picture row 2.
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
    bool inPlace = false;
    for (const TEntry& e : FEntries) inPlace = inPlace || e.Source;
    // Only textures read in place need the fence; without one EncodingDone answers true at once.
    if (inPlace) {
        TGLContextGuard guard(FContext);
        FEncodedFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Step merely polls the fence, and polling does not push queued commands to the GPU;
        // unflushed, it might never signal.
        glFlush();
    }
}

bool TArtworkSnapshot::EncodingDone(bool wait) {
    if (!FEncodedFence) return true;
    const auto fence = static_cast<GLsync>(FEncodedFence);
    GLint status = GL_UNSIGNALED;
    if (wait) {
        // The timeout is in nanoseconds, so each try waits up to one second and a timeout just
        // tries again.
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
        }
        status = GL_SIGNALED;
    } else {
        glGetSynciv(fence, GL_SYNC_STATUS, 1, nullptr, &status);
    }
    if (status != GL_SIGNALED) return false;
    glDeleteSync(fence);
    FEncodedFence = nullptr;
    return true;
}

TGLTexture& TArtworkSnapshot::UnchangedSource(TEntry& e) {
    TGLTexture* t = e.Source ? e.Source() : nullptr;
    if (!t || t->Serial() != e.Serial || t->WriteCount() != e.Writes || t->Width() != e.Width ||
        t->Height() != e.Height || t->Format() != e.Format) {
        e.Source = nullptr;
        throw ELumiwash(std::string(_("The painting changed before the auto-save had copied it.")) + " (" +
                        e.RelPath.string() + ")");
    }
    return *t;
}

int64_t TArtworkSnapshot::UnreadRows() const {
    if (FFinished) return 0;
    int64_t rows = 0;
    for (size_t i = FIndex; i < FEntries.size(); ++i) {
        const TEntry& e = FEntries[i];
        if (!e.Source || e.Holding) continue;
        // Rows already issued count as read even while their band is still in FReader: with Height
        // 1000 and 300 rows issued, 700 are left.
        rows += e.Height - (i == FIndex && FBegun ? FRowIssued : 0);
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> TArtworkSnapshot::EntryNames() const {
    std::vector<std::pair<std::string, std::string>> names;
    for (const TEntry& e : FEntries)
        if (e.Preview.empty()) names.push_back(ContainerPlace(e.RelPath));
    return names;
}

void TArtworkSnapshot::Fail(TPackFeed& feed, const std::string& why) noexcept {
    // Set first, so that Step, Drain and ReadPendingNow do nothing more even if telling the feed
    // throws.
    FFinished = true;
    try {
        feed.Fail(why);
    } catch (...) {
    }
    Drop();
}

// Each call does one thing: takes a finished band, gives a file or a held texture, starts a read
// or finishes the feed. A pending band is dealt with before anything else, which keeps the rows in
// order and leaves FReader free for the next read.
bool TArtworkSnapshot::Advance(TPackFeed& feed, bool wait) {
    if (FFinished) return false;
    if (!EncodingDone(wait)) return false;
    if (FReader.Pending()) {
        if (!wait && !FReader.Ready()) return false;
        TEntry& e = FEntries[FIndex];
        // The JPEG needs the whole picture, so a preview's bands gather in Content instead of
        // going to the feed.
        if (!e.Preview.empty()) {
            FReader.Take(e.Content);
        } else {
            std::string bytes;
            FReader.Take(bytes);
            feed.Append(std::move(bytes));
        }
        FRowsTaken += FRowsPending;
        FRowsPending = 0;
        // The entry ends when its last band is taken, not when it is issued: until then FIndex
        // must still point at it, because the pending rows are credited to that entry.
        if (FRowsTaken >= e.Height) {
            e.Picture.reset();
            e.Source = nullptr;
            if (!e.Preview.empty()) WritePreview(e);
            ++FIndex;
            FBegun = false;
        }
        return true;
    }
    // Drain passes wait and so is not held back by this cap.
    if (!wait && feed.QueuedBytes() > MaxQueuedBytes) return false;
    if (FIndex >= FEntries.size()) {
        feed.Finish();
        FFinished = true;
        FReader.Release();
        return false;
    }
    TEntry& e = FEntries[FIndex];
    const auto [dir, name] = ContainerPlace(e.RelPath);
    if (!e.IsTexture) {
        // The size has to be read before the next line moves the content away.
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
        // The full size is announced before any texel is read: 1000 x 500 at one byte per channel
        // gives 8 + 4000 * 500 = 2000008.
        feed.BeginEntry(dir, name, 8 + rowBytes * e.Height);
        std::string header;
        // Lowest byte first: 1000 (0x3E8) becomes E8 03 00 00.
        for (const int32_t v : {e.Width, e.Height})
            for (int k = 0; k < 4; ++k)
                header += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        feed.Append(std::move(header));
        FBegun = true;
        FRowIssued = FRowsTaken = 0;
    }
    // For an entry taken over by ReadPendingNow midway, Held starts at the first row not issued;
    // the bands before it have been fed by now, so the rows join without gap or overlap.
    if (e.Holding) {
        // The rows from here on were read into memory already.
        feed.Append(std::move(e.Held));
        e.Held = std::string();
        e.Holding = false;
        e.Source = nullptr;
        ++FIndex;
        FBegun = false;
        return true;
    }
    TGLTexture& t = e.Picture ? *e.Picture : UnchangedSource(e);
    // With SliceBytes at 1048576 and rows of 4000 bytes a band is 262 rows, so 1000 rows go as
    // 262, 262, 262 and 214. A row larger than the slice would divide to 0, hence the minimum of
    // 1.
    const int32_t band = TGLTextureRowReader::CanReadRows()
                             ? static_cast<int32_t>(std::max<int64_t>(1, SliceBytes / rowBytes))
                             : e.Height;
    const int32_t rows = std::min(band, e.Height - FRowIssued);
    FReader.Start(t, FRowIssued, rows, e.Type);
    FRowIssued += rows;
    FRowsPending = rows;
    return true;
}

void TArtworkSnapshot::Step(TPackFeed& feed, std::chrono::milliseconds budget) {
    if (FFinished) return;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        TGLContextGuard guard(FContext);
        // The clock is looked at after each Advance, so even a zero budget gets one call, and a
        // long one can overrun the budget.
        while (Advance(feed, false) && std::chrono::steady_clock::now() - t0 < budget) {
        }
    } catch (const std::exception& e) {
        Fail(feed, e.what());
    }
}

void TArtworkSnapshot::ReadPendingNow(TPackFeed& feed) {
    if (FFinished || UnreadRows() == 0) return;
    try {
        TGLContextGuard guard(FContext);
        EncodingDone(true);
        for (size_t i = FIndex; i < FEntries.size(); ++i) {
            TEntry& e = FEntries[i];
            if (!e.Source || e.Holding) continue;
            const int32_t from = i == FIndex && FBegun ? FRowIssued : 0;
            // All rows are issued and the last band is waiting in FReader; Advance takes it as
            // usual.
            if (from >= e.Height) continue;
            ReadRowsNow(UnchangedSource(e), from, e.Height - from, e.Type, e.Held);
            e.Holding = true;
            e.HeldFrom = from;
            // With the source gone, the write that follows is no longer compared by
            // UnchangedSource and cannot fail the save.
            e.Source = nullptr;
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
    // The entries themselves stay in the list, so EntryNames still answers after a Drop.
    auto forget = [this] {
        for (TEntry& e : FEntries) {
            e.Source = nullptr;
            e.Held = std::string();
            e.Holding = false;
        }
    };
    try {
        TGLContextGuard guard(FContext);
        FReader.Release();
        if (FEncodedFence) glDeleteSync(static_cast<GLsync>(FEncodedFence));
        FEncodedFence = nullptr;
        // Destroying the picture's texture is GL work, so it happens while the guard keeps the
        // context current.
        for (TEntry& e : FEntries) e.Picture.reset();
    } catch (...) {
        // Without its context nothing of GL is touched: its objects go with the context.
        FReader.Release();
        FEncodedFence = nullptr;
        for (TEntry& e : FEntries) e.Picture.reset();
    }
    forget();
}

} // namespace lw
