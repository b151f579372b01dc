#pragma once
// The multi-file container of artwork files and single texture files: a plain sequence of entries up
// to the end of the file, each
//   directory length (1 byte), directory (ANSI, "\"-separated, ending in "\" unless empty),
//   name length (1 byte), name (ANSI), uncompressed size (int32 LE), compressed size (int32 LE),
//   the content as a zlib stream.
// Empty files get no entry. The level is zlib's default (-1) or 0 (stored blocks, still zlib-wrapped).
// A name that CP1252 cannot hold, or longer than 255 bytes, is refused rather than cut or replaced.
//
// Writing builds the container as a partial file beside the target (TAtomicFile: a link stays a link)
// and renames it over the target only when complete, so a failure leaves an old file as it was and
// raises EWriteError with the system's reason when the disk refused a write. Reading checks every header
// before it writes anything: names that climb out of the target ("..", absolute names, "\" and "/"
// both separate), negative sizes and data past the end are refused; an entry whose inflated size
// differs from its header is refused and its file removed.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "uCp1252.h"
#include "uUtilsFiles.h"

namespace lw {

// A container that cannot be read or written (the message says why).
class EZlibMultipleError : public EFileError {
public:
    explicit EZlibMultipleError(const std::string& msg) : EFileError(msg) {}
};

// Sizes are signed 32-bit in the container: larger files are refused before anything is written.
inline constexpr int64_t MaxContainerFileSize = 0x7FFFFFFF;

struct TZlibEntryInfo {
    std::string Directory; // as stored, UTF-8 ("Ly00\" or empty)
    std::string Name;
    int32_t Size = 0;
    int32_t CompressedSize = 0;
    int64_t DataOffset = 0;
};

class TZlibMultiple {
public:
    using TProgressEvent = std::function<void(int64_t position, int64_t total)>;

    int CompressionLevel = -1; // -1 (zlib's default) or 0 (stored)
    bool StorePaths = true;
    // Bytes read or inflated at a time (131,072 for artworks; 1,024 for single texture files).
    size_t ChunkSize = 131072;
    // Bytes of the current file (after each chunk), on the thread that packs or unpacks.
    TProgressEvent OnProgress;
    // Files packed so far of all files (after each file).
    TProgressEvent OnProgressFileCount;
    // Unpacking only: which entries to write (empty: all), the most bytes each may hold and the most
    // all written entries together may hold (0: no limit). Checked on the headers before anything
    // is written; inflating never writes more than an entry's header says.
    std::function<bool(const std::string& relPath)> EntryFilter;
    std::function<int64_t(const std::string& relPath)> EntryLimit;
    int64_t TotalLimit = 0;
    // Stop requests: checked after each chunk; a stopped run raises and writes nothing more.
    std::atomic<bool> TerminateCompress{false};
    std::atomic<bool> TerminateDecompress{false};

    // Packs the folder's files (sub-folders too when recursive, depth first, names in order) into
    // the archive. Unreadable files are left out. Raises EZlibMultipleError (the old archive stays).
    void CompressDirectory(const std::filesystem::path& folder, bool recursive,
                           const std::filesystem::path& archive);
    // Packs the listed files under their bare names (an empty directory).
    void CompressFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& archive);
    // Writes one entry for the file (nothing for an empty file); false when it was skipped.
    bool CompressFileToContainer(const std::filesystem::path& file, const std::string& directory,
                                 std::ostream& out);

    // The headers of every entry, checked (sizes, names, data inside the file).
    std::vector<TZlibEntryInfo> ReadDirectory(const std::filesystem::path& archive) const;
    // Unpacks into the target folder (created when missing). Overwrite off keeps existing files;
    // relative paths off puts every file straight into the target. Raises EZlibMultipleError.
    void DecompressFile(const std::filesystem::path& archive, const std::filesystem::path& target,
                        bool overwrite, bool relativePaths);
};

// One entry built from its content as it arrives, in any pieces: the bytes WriteTo puts out are the
// ones CompressFileToContainer writes for a file of that content (the content goes to zlib in the
// same chunks). The packed data is held in memory until the entry is written.
class TZlibEntryPacker {
public:
    // level -1 or 0 as TZlibMultiple::CompressionLevel; total: the content's size in bytes.
    TZlibEntryPacker(int level, size_t chunkSize, int64_t total);
    ~TZlibEntryPacker();
    TZlibEntryPacker(const TZlibEntryPacker&) = delete;
    TZlibEntryPacker& operator=(const TZlibEntryPacker&) = delete;
    // Raises EZlibMultipleError past the size.
    void Append(const char* data, size_t n);
    void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }
    bool Complete() const;
    size_t PackedSize() const;
    // The header and the packed data (nothing for an empty entry). Raises before the entry is complete,
    // for a name the container cannot hold, and when the stream fails.
    void WriteTo(std::ostream& out, const std::string& directory, const std::string& name, bool storePaths = true);

private:
    struct TImpl;
    void Deflate(const char* data, size_t n, bool last);
    std::unique_ptr<TImpl> FImpl;
    size_t FChunk;
    int64_t FTotal;
    int64_t FDone = 0;
};

// A name or directory as the container stores it (CP1252); raises EZlibMultipleError for one it
// cannot hold whole or longer than 255 bytes.
std::string ContainerName(const std::string& text);

// Called at the steps of a save (the crash tests end the process there); empty otherwise.
extern std::function<void(const char* stage)> OnSaveStage;

// Directory texts of the container use "\"; names are ANSI (CP1252, uCp1252.h) in the file, UTF-8
// here.

// <name>.raw into <name>.z (one entry, empty directory), then <name>.raw is deleted.
void CompressTextureFile(const std::string& fileNameNoExt);
// The one entry a texture container <name>.z may hold: <name>.raw in no folder, of at most maxSize
// bytes (0: any). Raises EZlibMultipleError, naming the container, for anything else.
TZlibEntryInfo TextureContainerEntry(const std::filesystem::path& container, int64_t maxSize = 0);
// The first n bytes (fewer when the entry is shorter) of an entry, inflated.
std::string ReadEntryStart(const std::filesystem::path& archive, const TZlibEntryInfo& entry, size_t n);
// Unpacks a .z into the folder (overwriting): its own <name>.raw and nothing else; a container that
// holds anything else is refused before anything is written.
void DecompressTextureFile(const std::filesystem::path& container, const std::filesystem::path& targetFolder,
                           int64_t maxSize = 0);

} // namespace lw
