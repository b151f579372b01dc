/*
 * Packs files into the multi-entry container and unpacks them again, with zlib doing the
 * compression. Packing lists the files and checks their sizes, deflates each one whole in memory,
 * then appends its header and data to an atomic partial file that Commit puts in place once the
 * last entry is written. Unpacking walks the headers first, holds their sizes against the limits,
 * and then inflates entry after entry from the recorded data offsets. Stop flags are polled
 * between chunks and surface as exceptions, so a stop unwinds the same way as a failure. The
 * texture helpers run these same paths on containers with a single entry.
 */
#include "uZlibMultiple.h"
#include "uAtomicFile.h"
#include "uLittleEndian.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace lw {

namespace fs = std::filesystem;

namespace {

struct TListedFile {
    fs::path Path;
    std::string Directory; // "Ly00\" or empty
};

// Files and sub-folders are sorted together, so a folder's content lands where its name falls:
// A.raw, Ly00, Z.raw gives A.raw, the files of Ly00, then Z.raw. The directory text grows by one
// "name\" per level and is stored with each file.
void ListFolder(const fs::path& folder, const std::string& dirPart, bool recursive,
                std::vector<TListedFile>& out) {
    // Directory iteration has no defined order, so the entries are collected first and sorted
    // below; the same folder then gives the same entry order.
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    // An error while advancing also ends the loop above, so it is raised here; otherwise a partial
    // listing would be packed as if it were complete.
    if (ec) throw EZlibMultipleError("Cannot list " + folder.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename() < b.path().filename();
    });
    for (auto& e : entries) {
        std::error_code ec2;
        // This test must come before the next ones, because is_directory and is_regular_file look
        // through a link at its target.
        if (e.is_symlink(ec2)) continue; // links are never followed out of the folder
        if (e.is_directory(ec2)) {
            if (recursive) ListFolder(e.path(), dirPart + e.path().filename().string() + "\\", true, out);
        } else if (e.is_regular_file(ec2)) {
            out.push_back({e.path(), dirPart});
        }
    }
}

// Callers run this before they open the partial file, so one file of 2,147,483,648 bytes refuses
// the whole pack before anything is written. A file whose size cannot be read passes here;
// CompressFileToContainer asks for the size again and skips the file if that fails too.
void CheckSizes(const std::vector<TListedFile>& files) {
    for (auto& f : files) {
        std::error_code ec;
        auto size = fs::file_size(f.Path, ec);
        if (!ec && size > static_cast<uintmax_t>(MaxContainerFileSize))
            throw EZlibMultipleError("File too large to pack (2 GB or more): " + f.Path.string());
    }
}

} // namespace

std::function<void(const char* stage)> OnSaveStage;

namespace {
// One entry onto the partial file; a failed write raises the system's reason (a full disk, ...).
void WriteEntry(TZlibMultiple& z, const fs::path& file, const std::string& dir, TAtomicFile& out) {
    try {
        // A false result means the file was skipped, which is not a failure; the pack goes on with
        // the next file.
        z.CompressFileToContainer(file, dir, out.Stream());
    } catch (const EZlibMultipleError&) {
        // The empty write lets the output file raise the system's reason first, if the disk caused
        // the error; otherwise the original error goes on unchanged.
        out.Write({});
        throw;
    }
    out.Write({});
}
} // namespace

// ---- one entry, deflated as its content arrives

struct TZlibEntryPacker::TImpl {
    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream Z{};
    // Set only after deflateInit succeeded. When the packer's constructor throws, this struct is
    // still destroyed, and deflateEnd must not run on a stream that was not set up.
    bool Started = false;
    std::string Packed;
    std::string Pending; // content not yet given to zlib: less than one chunk
    std::vector<unsigned char> OutBuf;
    ~TImpl() {
        if (Started) deflateEnd(&Z);
    }
};

// The chunk size is raised to at least 1: with 0, Append would take nothing per turn and loop
// forever.
TZlibEntryPacker::TZlibEntryPacker(int level, size_t chunkSize, int64_t total)
    : FImpl(std::make_unique<TImpl>()), FChunk(std::max<size_t>(chunkSize, 1)), FTotal(total) {
    // This range also makes the later casts of the size to uLong and to the header's int32
    // lossless.
    if (total < 0 || total > MaxContainerFileSize)
        throw EZlibMultipleError("Entry size outside the container's range: " + std::to_string(total));
    // Level 0 stores; every other value, not just -1, selects zlib's default level.
    if (deflateInit(&FImpl->Z, level == 0 ? 0 : Z_DEFAULT_COMPRESSION) != Z_OK)
        throw EZlibMultipleError("Cannot start zlib compression");
    FImpl->Started = true;
    // Reserves zlib's upper estimate for the whole entry, so the packed text need not regrow while
    // chunks arrive. The memory is claimed up front and grows with the entry's size.
    FImpl->Packed.reserve(static_cast<size_t>(deflateBound(&FImpl->Z, static_cast<uLong>(total))));
    // Room for one round of output; Deflate loops when it fills, so it need not hold all that a
    // chunk produces.
    FImpl->OutBuf.resize(FChunk + 1024);
    FImpl->Pending.reserve(FChunk);
}

TZlibEntryPacker::~TZlibEntryPacker() = default;

// One chunk into the stream, as the packing of a file reads it: chunks of the chunk size, the last
// one (the one that reaches the size) finishing the stream.
void TZlibEntryPacker::Deflate(const char* data, size_t n, bool last) {
    z_stream& z = FImpl->Z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(n);
    int rc;
    // A completely filled buffer may mean that zlib holds more output, so another round follows.
    // For the last chunk the loop also runs on until zlib reports the end of the stream, which
    // puts out the closing checksum.
    do {
        z.next_out = FImpl->OutBuf.data();
        z.avail_out = static_cast<uInt>(FImpl->OutBuf.size());
        rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR is let through: it comes when the previous round filled the buffer exactly
        // and nothing was left to do. That extra round appends 0 bytes and ends the loop.
        if (rc == Z_STREAM_ERROR) throw EZlibMultipleError("zlib compression failed");
        FImpl->Packed.append(reinterpret_cast<char*>(FImpl->OutBuf.data()), FImpl->OutBuf.size() - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
}

// Regroups pieces of any length into full chunks before zlib sees them. With a chunk size of 1024
// and a total of 2500, Deflate gets 1024, 1024 and 452 bytes however the caller cuts the content,
// and the third call finishes the stream.
void TZlibEntryPacker::Append(const char* data, size_t n) {
    // Checked before any byte is taken, so a piece that is too long leaves the packer as it was.
    if (FDone + static_cast<int64_t>(FImpl->Pending.size()) + static_cast<int64_t>(n) > FTotal)
        throw EZlibMultipleError("More content than the entry's size");
    std::string& pending = FImpl->Pending;
    while (n > 0) {
        const size_t take = std::min(n, FChunk - pending.size());
        pending.append(data, take);
        data += take;
        n -= take;
        // FDone counts deflated bytes only, so the pending ones are added. For a total of 2048
        // with chunks of 1024, the second full chunk is already the last; no empty finishing call
        // follows.
        const bool last = FDone + static_cast<int64_t>(pending.size()) >= FTotal;
        if (pending.size() == FChunk || last) {
            Deflate(pending.data(), pending.size(), last);
            FDone += static_cast<int64_t>(pending.size());
            pending.clear();
        }
    }
}

// True from the start for a total of 0, where no data is ever deflated.
bool TZlibEntryPacker::Complete() const {
    return FDone == FTotal && FImpl->Pending.empty();
}

size_t TZlibEntryPacker::PackedSize() const {
    return FImpl->Packed.size();
}

void TZlibEntryPacker::WriteTo(std::ostream& out, const std::string& directory, const std::string& name,
                               bool storePaths) {
    if (!Complete()) throw EZlibMultipleError("The entry " + name + " is not complete");
    // An empty entry leaves no trace in the container, so unpacking does not bring the file back.
    if (FTotal == 0) return;
    const std::string& packed = FImpl->Packed;
    // Content within the limit can still pack to more than the limit, since stored or
    // incompressible data grows by zlib's block headers and checksum.
    if (packed.size() > static_cast<size_t>(MaxContainerFileSize))
        throw EZlibMultipleError("File too large to pack: " + name);
    // Both names are converted before the first byte goes out, so a refused name leaves the stream
    // untouched.
    const std::string dir = storePaths ? ContainerName(directory) : std::string();
    const std::string ansiName = ContainerName(name);
    // One byte is enough for the length because ContainerName refuses more than 255 bytes. For
    // "Ly00\" and "Ly0PaintMap.raw" the header takes 1 + 5 + 1 + 15 + 8 = 30 bytes.
    out.put(static_cast<char>(dir.size()));
    out.write(dir.data(), static_cast<std::streamsize>(dir.size()));
    out.put(static_cast<char>(ansiName.size()));
    out.write(ansiName.data(), static_cast<std::streamsize>(ansiName.size()));
    PutInt32(out, static_cast<int32_t>(FTotal));
    PutInt32(out, static_cast<int32_t>(packed.size()));
    out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    // One check covers all the writes above, because a failed stream stays failed.
    if (!out) throw EZlibMultipleError("Cannot write the packed data of " + name);
}

std::string ContainerName(const std::string& text) {
    // A name the container cannot hold whole would come back as another file's name: refused.
    std::string a = Utf8ToCp1252(text);
    // Converting back and comparing catches characters that CP1252 had to replace. The length
    // counts CP1252 bytes, not UTF-8 ones, so "é" counts as 1.
    if (a.size() > 255 || Cp1252ToUtf8(a) != text)
        throw EZlibMultipleError("Name cannot be stored in the container: " + text);
    return a;
}

// Nothing reaches the output until WriteTo at the end, so a read error, a changed file or a stop
// leaves no half entry in the stream. A file that cannot be opened, has no readable size or is
// empty gives false instead of an exception.
bool TZlibMultiple::CompressFileToContainer(const fs::path& file, const std::string& directory,
                                            std::ostream& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    const auto fileSize = fs::file_size(file, ec);
    if (ec || fileSize == 0) return false;
    if (fileSize > static_cast<uintmax_t>(MaxContainerFileSize))
        throw EZlibMultipleError("File too large to pack (2 GB or more): " + file.string());

    // The size is fixed here and goes into the header, so the content read below must match it
    // exactly.
    const int64_t total = static_cast<int64_t>(fileSize);
    TZlibEntryPacker packer(CompressionLevel, ChunkSize, total);
    std::vector<char> inBuf(std::max<size_t>(ChunkSize, 1));
    int64_t done = 0;
    for (;;) {
        in.read(inBuf.data(), static_cast<std::streamsize>(inBuf.size()));
        const auto got = in.gcount();
        if (in.bad()) throw EZlibMultipleError("Cannot read " + file.string());
        // Catches a file that grew: with a size of 1000 taken above, a read that brings 1010 bytes
        // is refused before the packer sees them.
        if (done + got > total) throw EZlibMultipleError("File changed while it was packed: " + file.string());
        packer.Append(inBuf.data(), static_cast<size_t>(got));
        done += got;
        if (OnProgress) OnProgress(done, total);
        if (TerminateCompress) throw EZlibMultipleError("Packing stopped");
        if (got == 0 || in.eof() || done >= total) break;
    }
    // Catches a file that shrank: the read ends at 900 of 1000 bytes, and the packer is still
    // waiting for the rest.
    if (done != total || !packer.Complete())
        throw EZlibMultipleError("File changed while it was packed: " + file.string());
    packer.WriteTo(out, directory, file.filename().string(), StorePaths);
    return true;
}

void TZlibMultiple::CompressDirectory(const fs::path& folder, bool recursive, const fs::path& archive) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EZlibMultipleError("Folder not found: " + folder.string());
    std::vector<TListedFile> files;
    ListFolder(folder, "", recursive, files);
    CheckSizes(files);
    // Created after listing and size checks, so a bad folder or an oversized file fails without a
    // partial file, and this run's partial file cannot turn up in its own list when the archive
    // lies in the folder.
    TAtomicFile out(archive);
    const int64_t count = static_cast<int64_t>(files.size());
    int64_t processed = 0;
    for (auto& f : files) {
        WriteEntry(*this, f.Path, f.Directory, out);
        // Skipped files count too, so the position still reaches the total.
        ++processed;
        if (OnProgressFileCount) OnProgressFileCount(processed, count);
        if (OnSaveStage) OnSaveStage("container entry");
    }
    // Reached only when every entry went through; an exception above leaves without committing.
    out.Commit();
}

// Directories are dropped, so two listed files with the same bare name become two entries of that
// name, and unpacking with overwrite keeps the later one.
void TZlibMultiple::CompressFiles(const std::vector<fs::path>& files, const fs::path& archive) {
    std::vector<TListedFile> list;
    for (auto& f : files)
        list.push_back({f, ""});
    CheckSizes(list);
    TAtomicFile out(archive);
    for (auto& f : list) {
        WriteEntry(*this, f.Path, "", out);
    }
    out.Commit();
}

// Hops from header to header and seeks past the packed data, so the cost depends on the number of
// entries, not their sizes. A file of 0 bytes gives an empty list, not an error.
std::vector<TZlibEntryInfo> TZlibMultiple::ReadDirectory(const fs::path& archive) const {
    std::ifstream in(archive, std::ios::binary);
    if (!in) throw EZlibMultipleError("Cannot open " + archive.string());
    std::error_code ec;
    const int64_t fileSize = static_cast<int64_t>(fs::file_size(archive, ec));
    if (ec) throw EZlibMultipleError("Cannot open " + archive.string());
    std::vector<TZlibEntryInfo> entries;
    int64_t pos = 0;
    // Names the entry being read, counted from 1, and the offset where its header starts.
    auto fail = [&](const std::string& why) {
        throw EZlibMultipleError(why + " (entry " + std::to_string(entries.size() + 1) + " at offset " +
                                 std::to_string(pos) + " of " + archive.string() + ")");
    };
    while (pos < fileSize) {
        in.seekg(pos);
        unsigned char len = 0;
        std::string dir, name;
        auto readText = [&](std::string& text) {
            int c = in.get();
            if (c == EOF) fail("Truncated entry header");
            len = static_cast<unsigned char>(c);
            text.assign(len, '\0');
            in.read(text.data(), len);
            if (in.gcount() != len) fail("Truncated entry header");
        };
        readText(dir);
        readText(name);
        unsigned char sizes[8];
        in.read(reinterpret_cast<char*>(sizes), 8);
        if (in.gcount() != 8) fail("Truncated entry header");
        TZlibEntryInfo e;
        e.Directory = Cp1252ToUtf8(dir);
        e.Name = Cp1252ToUtf8(name);
        e.Size = GetInt32(sizes);
        e.CompressedSize = GetInt32(sizes + 4);
        // Uses the lengths as stored, before the conversion to UTF-8, which can be longer. A
        // header at 0 with a 5-byte directory and a 15-byte name puts the data at 30; with 100
        // packed bytes the next header is at 130.
        e.DataOffset = pos + 1 + static_cast<int64_t>(dir.size()) + 1 + static_cast<int64_t>(name.size()) + 8;
        // Must come before the sizes are used: a negative packed size would move the position
        // backwards.
        if (e.Size < 0 || e.CompressedSize < 0) fail("Negative size");
        if (e.DataOffset + e.CompressedSize > fileSize) fail("Data past the end of the file");
        if (e.Name.empty()) fail("Entry without a name");
        // The bare name is checked by itself as well, because unpacking without relative paths
        // uses it alone.
        if (!IsSafeRelativePath(e.Directory + e.Name) || !IsSafeRelativePath(e.Name) ||
            e.Name.find_first_of("/\\") != std::string::npos)
            fail("Unsafe name \"" + e.Directory + e.Name + "\"");
        entries.push_back(e);
        // Each turn moves on by at least 11 bytes (two length bytes, a name of at least one, eight
        // size bytes), so the loop ends.
        pos = e.DataOffset + e.CompressedSize;
    }
    return entries;
}

// A failure removes the file being written, but entries unpacked before it stay in the target; a
// caller that wants all or nothing must clear the folder itself.
void TZlibMultiple::DecompressFile(const fs::path& archive, const fs::path& target, bool overwrite,
                                   bool relativePaths) {
    // Every header is checked before the first file is written.
    const auto entries = ReadDirectory(archive);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec)) throw EZlibMultipleError("Cannot create folder " + target.string());
    // Links in the target's own path are resolved here, so that the comparison with each entry's
    // resolved parent folder works on like forms.
    const fs::path root = fs::canonical(target, ec);
    if (ec) throw EZlibMultipleError("Cannot open folder " + target.string());
    std::ifstream in(archive, std::ios::binary);
    if (!in) throw EZlibMultipleError("Cannot open " + archive.string());
    std::vector<char> inBuf(std::max<size_t>(ChunkSize, 1));
    std::vector<unsigned char> outBuf(inBuf.size());
    // Both loops take their names from here, so filter and limits judge the very path that is
    // written: "Ly00\" and "A.raw" give "Ly00/A.raw", or just "A.raw" without relative paths.
    auto relOf = [relativePaths](const TZlibEntryInfo& e) {
        std::string rel = relativePaths ? e.Directory + e.Name : e.Name;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        return rel;
    };
    // The sizes the headers state are held against the limits before anything is written.
    int64_t total = 0;
    for (auto& e : entries) {
        const std::string rel = relOf(e);
        if (EntryFilter && !EntryFilter(rel)) continue;
        // The entry limit is taken as it stands, so 0 admits only entries of size 0, whereas a
        // TotalLimit of 0 means no limit. Filtered entries count towards neither.
        if (EntryLimit && e.Size > EntryLimit(rel))
            throw EZlibMultipleError("\"" + rel + "\" is larger (" + std::to_string(e.Size) +
                                     " bytes) than the artwork allows (" + std::to_string(EntryLimit(rel)) +
                                     ")");
        total += e.Size;
        if (TotalLimit > 0 && total > TotalLimit)
            throw EZlibMultipleError("the entries unpack to more than the artwork allows (" +
                                     std::to_string(TotalLimit) + " bytes)");
    }

    for (auto& e : entries) {
        const std::string rel = relOf(e);
        // The filter is asked a second time, so it must answer the same for the same name;
        // otherwise an entry could be written that was not counted above.
        if (EntryFilter && !EntryFilter(rel)) continue;
        const auto dest = ResolveInside(root, rel);
        if (!dest) throw EZlibMultipleError("Unsafe name \"" + rel + "\" in " + archive.string());
        fs::create_directories(dest->parent_path(), ec);
        // The folder the file lands in must still lie inside the target (no link leads out).
        const fs::path parent = fs::canonical(dest->parent_path(), ec);
        // The added "/" keeps a sibling out: "/tmp/art2" starts with "/tmp/art" but not with
        // "/tmp/art/".
        auto rootStr = root.string(), parentStr = parent.string();
        if (ec || (parentStr != rootStr && parentStr.rfind(rootStr + "/", 0) != 0))
            // Named by the archive and its entry: the folder unpacked into may be a private one.
            throw EZlibMultipleError("Cannot unpack \"" + rel + "\" of " + archive.filename().string() +
                                     ": its folder is a file or a link");
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // existing.
        if (fs::exists(fs::symlink_status(*dest, ec))) {
            if (!overwrite) continue;
            // A link is removed rather than opened, since opening it would write to the file it
            // points to.
            if (fs::is_symlink(fs::symlink_status(*dest, ec)) || !fs::is_regular_file(*dest, ec))
                fs::remove(*dest, ec);
        }
        // Cleared so that an older error is not reported as the reason; EIO stands in when the
        // failed open sets none.
        errno = 0;
        std::ofstream out(*dest, std::ios::binary | std::ios::trunc);
        if (!out) throw EWriteError("Cannot create " + dest->string(), errno ? errno : EIO, *dest);
        auto removeFile = [&] {
            out.close();
            std::error_code ec2;
            fs::remove(*dest, ec2);
        };
        z_stream z{};
        if (inflateInit(&z) != Z_OK) throw EZlibMultipleError("Cannot start zlib decompression");
        // Runs inflateEnd on every way out of this turn, exceptions included.
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
        in.seekg(e.DataOffset);
        int64_t left = e.CompressedSize, written = 0;
        int rc = Z_OK;
        try {
            while (rc != Z_STREAM_END) {
                if (z.avail_in == 0) {
                    // The input is used up and the stream has not ended, so the packed size in the
                    // header was too short or the data was cut.
                    if (left == 0) throw EZlibMultipleError("Packed data of \"" + rel + "\" ends early");
                    const auto n = static_cast<std::streamsize>(
                        std::min<int64_t>(left, static_cast<int64_t>(inBuf.size())));
                    in.read(inBuf.data(), n);
                    if (in.gcount() != n) throw EZlibMultipleError("Cannot read " + archive.string());
                    left -= n;
                    z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
                    z.avail_in = static_cast<uInt>(n);
                }
                z.next_out = outBuf.data();
                z.avail_out = static_cast<uInt>(outBuf.size());
                rc = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only says that this round could make no progress; the next turn
                // refills the input or frees the output.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    throw EZlibMultipleError("Packed data of \"" + rel + "\" is damaged");
                const size_t got = outBuf.size() - z.avail_out;
                written += static_cast<int64_t>(got);
                // Tested before the write, so the file never receives more than the header's size:
                // with 1000 stated, a chunk that brings the count to 1500 is dropped whole.
                if (written > e.Size)
                    throw EZlibMultipleError("\"" + rel + "\" inflates to more than its size " +
                                             std::to_string(e.Size));
                out.write(reinterpret_cast<char*>(outBuf.data()), static_cast<std::streamsize>(got));
                if (!out) throw EWriteError("Cannot write " + dest->string(), errno ? errno : EIO, *dest);
                if (OnProgress) OnProgress(written, e.Size);
                if (TerminateDecompress) throw EZlibMultipleError("Unpacking stopped");
            }
            if (written != e.Size)
                throw EZlibMultipleError("\"" + rel + "\" inflates to " + std::to_string(written) +
                                         " bytes, not its size " + std::to_string(e.Size));
            // Closing flushes the last buffered bytes, so a full disk may first show here; the
            // stream is therefore checked once more.
            out.close();
            if (!out) throw EWriteError("Cannot write " + dest->string(), errno ? errno : EIO, *dest);
        } catch (...) {
            removeFile();
            throw;
        }
    }
}

void CompressTextureFile(const std::string& fileNameNoExt) {
    TZlibMultiple z;
    z.ChunkSize = 1024;
    const fs::path raw = fileNameNoExt + ".raw";
    // The raw file is removed after this call, so an exception from packing leaves it in place.
    z.CompressFiles({raw}, fileNameNoExt + ".z");
    std::error_code ec;
    fs::remove(raw, ec);
}

TZlibEntryInfo TextureContainerEntry(const fs::path& container, int64_t maxSize) {
    TZlibMultiple z;
    const auto entries = z.ReadDirectory(container);
    // Derived from the container's own file name: Wood.z must hold Wood.raw, compared with case.
    // Only headers are read for this check.
    const std::string own = container.stem().string() + ".raw";
    if (entries.size() != 1 || !entries[0].Directory.empty() || entries[0].Name != own) {
        std::string held;
        for (const auto& e : entries)
            held += (held.empty() ? "" : ", ") + e.Directory + e.Name;
        throw EZlibMultipleError(container.filename().string() + " must hold " + own + " alone, not " +
                                 (held.empty() ? std::string("nothing") : held));
    }
    if (maxSize > 0 && entries[0].Size > maxSize)
        throw EZlibMultipleError(container.filename().string() + " unpacks to " +
                                 std::to_string(entries[0].Size) +
                                 " bytes, more than its texture can hold (" + std::to_string(maxSize) + ")");
    return entries[0];
}

// Meant for short starts: at most 65,536 packed bytes are read, and if they run out before n bytes
// are inflated, inflate reports no progress and the call raises. The entry should come from
// ReadDirectory, which has checked its sizes and offset.
std::string ReadEntryStart(const fs::path& archive, const TZlibEntryInfo& e, size_t n) {
    std::ifstream in(archive, std::ios::binary);
    if (!in) throw EZlibMultipleError("Cannot open " + archive.string());
    in.seekg(e.DataOffset);
    std::string packed(static_cast<size_t>(std::min<int64_t>(e.CompressedSize, 65536)), '\0');
    in.read(packed.data(), static_cast<std::streamsize>(packed.size()));
    if (in.gcount() != static_cast<std::streamsize>(packed.size()))
        throw EZlibMultipleError("Cannot read " + archive.string());
    std::string out(std::min<size_t>(n, static_cast<size_t>(e.Size)), '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EZlibMultipleError("Cannot start zlib decompression");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Ends as soon as the wanted bytes are there, so the rest of the stream and its checksum go
    // unchecked. For an entry of size 0 the loop does not run and the result is empty.
    while (z.avail_out > 0) {
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) throw EZlibMultipleError("Packed data of \"" + e.Name + "\" is damaged");
    }
    // Cuts off the unfilled tail when the stream ended before the buffer was full.
    out.resize(out.size() - z.avail_out);
    return out;
}

void DecompressTextureFile(const fs::path& container, const fs::path& targetFolder, int64_t maxSize) {
    // Checks the container before the target folder is touched. maxSize is held against the
    // header's size here, and DecompressFile then refuses data that inflates past that size.
    const std::string own = TextureContainerEntry(container, maxSize).Name;
    TZlibMultiple z;
    z.ChunkSize = 1024;
    z.EntryFilter = [own](const std::string& rel) { return rel == own; };
    z.DecompressFile(container, targetFolder, true, true);
}

} // namespace lw
