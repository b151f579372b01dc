#pragma once
// The painting at one moment, for a save that lets the painting go on: every texture of the package
// is copied on the GPU when the save starts (one consistent moment), and the copies are read back a
// band of rows at a time between frames into a pixel-pack buffer, the bytes going to the zip thread
// that packs them (TPackFeed).
//
// The layers' textures are copied later, one at a time in the first steps after a fence says the GPU
// has done the work queued when the save started (the active layer is encoded into its own textures
// just before): a copy at once would hold the window until the GPU is done, and a dozen of them in
// one go longer still. Nothing writes a layer's own textures meanwhile but a change of layer, an undo
// or a layer operation: should one of them come first, the save fails and the next one tries again. The copy textures are
// kept for the next save: allocating large textures costs a software rasteriser tens of
// milliseconds each. Nothing of the package is written as a
// file: the container is built from the entries as they arrive, byte for byte what packing the
// package folder would write.
//
// The entries go in container order (the order a folder's packing lists them: by name, depth first).
// A texture entry is its texture file: width and height (int32 LE), then the texels as the texture
// file's read-back gives them (rows from row 0, RGBA of the texture's read-back type).
//
// Main thread only, with the rendering context given current while it reads.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uGLTexture.h"
#include "uGLTextureReader.h"

namespace lw {

class TGLContext;
class TPackFeed;

class TArtworkSnapshot {
public:
    // Bytes of one band of rows read at a time (at least one row), how long one step of an auto-save
    // may take (at least one read), and how far ahead of the zip thread the reading may go.
    static inline int64_t SliceBytes = 1 << 20;
    static inline int StepMs = 8;
    static constexpr int64_t kMaxQueuedBytes = 24 << 20;

    explicit TArtworkSnapshot(TGLContext* ctx) : FContext(ctx) {}
    ~TArtworkSnapshot();
    TArtworkSnapshot(const TArtworkSnapshot&) = delete;
    TArtworkSnapshot& operator=(const TArtworkSnapshot&) = delete;

    // A file entry and its content (relative path inside the package: "ArtworkInfo.ini").
    void AddFile(const std::filesystem::path& relPath, std::string content);
    // A texture entry ("Ly00/Ly0PaintMap.raw"): the texture is copied now. Raises EGLError.
    void AddTexture(const std::filesystem::path& relPath, TGLTexture& source, TTexelType type);
    // A texture entry whose copy is taken once the GPU has done the work queued before Seal: source
    // finds the texture then (nullptr: gone), which must be the object it gives now, unwritten since.
    void AddTextureLater(const std::filesystem::path& relPath, std::function<TGLTexture*()> source, TTexelType type);
    // The preview picture rendered into the texture (not an entry of the container): read back first,
    // in the same steps, and written as a JPEG of that quality. The texture is the snapshot's.
    void AddPreview(std::unique_ptr<TGLTexture> picture, const std::filesystem::path& jpegFile, int quality);
    // Puts the entries in container order; afterwards nothing is added.
    void Seal();
    // The container's entries (the preview is none).
    int64_t EntryCount() const { return static_cast<int64_t>(EntryNames().size()); }
    // The container's entries, in order: the directory as the container stores it ("Ly00\" or empty)
    // and the name.
    std::vector<std::pair<std::string, std::string>> EntryNames() const;

    // Feeds within the time given: nothing until the copies are done on the GPU, then the reads that
    // have ended, then new reads while the zip thread is not too far behind. Once every entry is given the feed is finished. A failure fails the feed.
    void Step(TPackFeed& feed, std::chrono::milliseconds budget);
    // Takes every copy still left for later now (waiting for the GPU): something is about to write
    // the layers' textures. A failure fails the feed.
    void TakePendingCopies(TPackFeed& feed);
    // Feeds everything now (waiting for the reads).
    void Drain(TPackFeed& feed);
    // The copies go (the save is given up).
    void Drop() noexcept;
    bool Finished() const { return FFinished; }

    // Copy textures kept between saves.
    static size_t PoolCount() { return Pool().size(); }

private:
    struct TEntry {
        std::filesystem::path RelPath;
        std::string Content;                 // a file entry
        std::unique_ptr<TGLTexture> Texture; // a texture entry's copy (until it is read)
        std::function<TGLTexture*()> Later;  // a copy still to take: the source
        uint64_t Serial = 0, Writes = 0;     // the source's object and write count at the start
        TGLTextureFormat Format = tfRGBA;
        int32_t RowsCopied = 0;
        TTexelType Type = ttUnsignedByte;
        int32_t Width = 0, Height = 0;
        std::filesystem::path Preview; // the preview's JPEG (its texels are gathered in Content)
        int Quality = 0;
    };
    void WritePreview(TEntry& e);
    static std::vector<std::unique_ptr<TGLTexture>>& Pool();
    // A kept copy texture of that format and size, or a new one.
    static std::unique_ptr<TGLTexture> TakeCopyTexture(TGLTextureFormat format, int32_t w, int32_t h);
    static void KeepCopyTexture(std::unique_ptr<TGLTexture> t) noexcept;
    // The work queued before Seal is done on the GPU (never waits; wait: waits for it).
    bool CopiesDone(bool wait);
    // Takes the next band of rows of a copy left for later: false when none is left. Raises when its
    // source changed.
    bool TakeNextCopy();
    void CopyInto(TEntry& e, TGLTexture& source);
    // One step of the feeding: false when it has to wait (or is finished).
    bool Advance(TPackFeed& feed, bool wait);
    void Fail(TPackFeed& feed, const std::string& why) noexcept;

    TGLContext* FContext;
    std::vector<TEntry> FEntries;
    bool FSealed = false, FFinished = false;
    size_t FIndex = 0;       // the entry being given
    bool FBegun = false;     // its header is given
    int32_t FRowIssued = 0;  // rows of its texture asked for
    int32_t FRowsPending = 0;
    int32_t FRowsTaken = 0;
    TGLTextureRowReader FReader;
    void* FCopiesFence = nullptr;
};

} // namespace lw
