#pragma once
// The painting at one moment, for a save that lets the painting go on. The layers' own textures are
// read back in place, a band of rows at a time between frames, through a pixel-pack buffer; the bytes
// go to the zip thread that packs them (TPackFeed) and are freed once packed. No copy of a texture is
// made on the GPU: allocating large copy textures costs a software rasteriser tens of milliseconds
// each, and keeping them between saves would hold a second copy of every layer for the whole session.
//
// The reads start once a fence says the GPU has done the work queued when the save started (the
// active layer is encoded into its own textures just before): a read at once would hold the window
// until the GPU is done. They then go as fast as a step's time allows, not held back by the zip
// thread (up to a cap), so that the layers' textures are soon free again and their texels wait in
// memory. Nothing writes a layer's own textures meanwhile but a change of layer, an undo or a layer
// operation, and each of them first asks for the rows still unread (ReadPendingNow); a write that
// does not announce itself fails the save (each band checks its texture is unwritten since the
// start) rather than pack texels of two moments. Other textures (underlay, overlay) are read whole
// when added. Nothing of the package is written as a file: the container is built from the entries
// as they arrive, byte for byte what packing the package folder would write.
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
    // may take (at least one read), and how far ahead of the zip thread the reading may go (beyond
    // it the layers' textures stay unread longer rather than the memory grow).
    static inline int64_t SliceBytes = 1 << 20;
    static inline int StepMs = 8;
    static inline int64_t MaxQueuedBytes = int64_t(256) << 20;

    explicit TArtworkSnapshot(TGLContext* ctx) : FContext(ctx) {}
    ~TArtworkSnapshot();
    TArtworkSnapshot(const TArtworkSnapshot&) = delete;
    TArtworkSnapshot& operator=(const TArtworkSnapshot&) = delete;

    // A file entry and its content (relative path inside the package: "ArtworkInfo.ini").
    void AddFile(const std::filesystem::path& relPath, std::string content);
    // A texture entry ("Underlay.raw"): the texture is read back whole now. Raises EGLError.
    void AddTexture(const std::filesystem::path& relPath, TGLTexture& source, TTexelType type);
    // A texture entry read in place in bands once the GPU has done the work queued before Seal: source
    // finds the texture at each band (nullptr: gone), which must be the object it gives now, unwritten
    // since.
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

    // Feeds within the time given: nothing until the GPU has done the work queued before Seal, then
    // the reads that have ended, then new reads while the zip thread is not too far behind. Once
    // every entry is given the feed is finished. A failure fails the feed.
    void Step(TPackFeed& feed, std::chrono::milliseconds budget);
    // Reads every row of the layers' textures still unread now, into memory (waiting for the GPU):
    // something is about to write the layers' textures. A failure fails the feed.
    void ReadPendingNow(TPackFeed& feed);
    // Feeds everything now (waiting for the reads).
    void Drain(TPackFeed& feed);
    // The texels held and the reads go (the save is given up).
    void Drop() noexcept;
    bool Finished() const { return FFinished; }
    // Rows of the layers' textures not yet read (0: the layers are free to change).
    int64_t UnreadRows() const;

private:
    struct TEntry {
        std::filesystem::path RelPath;
        std::string Content;                 // a file entry; a preview's texels as they are gathered
        bool IsTexture = false;
        std::unique_ptr<TGLTexture> Picture; // the preview's picture (until it is read)
        std::function<TGLTexture*()> Source; // a texture read in place
        uint64_t Serial = 0, Writes = 0;     // the source's object and write count at the start
        TGLTextureFormat Format = tfRGBA;
        std::string Held;                    // rows HeldFrom .. Height - 1, read into memory
        bool Holding = false;
        int32_t HeldFrom = 0;
        TTexelType Type = ttUnsignedByte;
        int32_t Width = 0, Height = 0;
        std::filesystem::path Preview; // the preview's JPEG
        int Quality = 0;
    };
    void WritePreview(TEntry& e);
    // The source of a texture read in place, raising when it changed since the start.
    TGLTexture& UnchangedSource(TEntry& e);
    // The work queued before Seal is done on the GPU (never waits; wait: waits for it).
    bool EncodingDone(bool wait);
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
    void* FEncodedFence = nullptr;
};

} // namespace lw
