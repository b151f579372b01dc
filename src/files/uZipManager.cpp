#include "uZipManager.h"

#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "uAtomicFile.h"
#include "uConsole.h"
#include "uProgress.h"
#include "uSaveStaging.h"
#include "uUtilsFiles.h"
#include "uZlibMultiple.h"

namespace lw {

namespace fs = std::filesystem;

TZipManager ZipManager;
std::function<void(const std::string& title, const std::string& text)> OnFileNotification;

bool CheckSavedFileSize(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (!ec && size > 50) return true;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "Saved file %s has invalid file size.", file.string().c_str());
    if (OnFileNotification)
        OnFileNotification("Warning", buf);
    else if (Console)
        Console->Display(buf, 1);
    return false;
}

TZipManager::~TZipManager() {
    if (FThread.joinable()) FThread.join();
}

int64_t TZipManager::FilePosition() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFilePosition;
}

int64_t TZipManager::FileTotal() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFileTotal;
}

void TZipManager::HandleProgress(int64_t p, int64_t t, bool onWorker, bool folderPosition) {
    int64_t position = p, total = t;
    if (folderPosition) {
        std::lock_guard<std::mutex> lock(FMutex);
        position = (t > 0 ? std::llround(static_cast<double>(p) / static_cast<double>(t) * 100.0) : 0) +
                   FFilePosition * 100;
        total = FFileTotal * 100;
    }
    if (onWorker)
        Post({false, position, total});
    else
        Deliver(position, total);
}

void TZipManager::Deliver(int64_t position, int64_t total) {
    if (DialogProgress) {
        if (total > 0)
            DialogProgress->ShowProgressSecondary(static_cast<float>(position) / static_cast<float>(total));
        return;
    }
    if (SetTaskbarProgress) SetTaskbarProgress(position, total);
    if (OnAutoSaveThreadProgress) OnAutoSaveThreadProgress(position, total);
}

void TZipManager::Post(TQueued q) {
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        wasEmpty = FQueue.empty();
        FQueue.push_back(q);
    }
    if (wasEmpty && OnWakeMainThread) OnWakeMainThread();
}

bool TZipManager::CompressFolder(const fs::path& folder, const fs::path& archive, bool useCompression) {
    return DoCompressFolder(folder, archive, useCompression, false, UseFolderProgressPosition);
}

bool TZipManager::DoCompressFolder(const fs::path& folder, const fs::path& archive, bool useCompression,
                                   bool onWorker, bool folderPosition) {
    TZlibMultiple z;
    z.CompressionLevel = useCompression ? -1 : 0;
    z.OnProgressFileCount = [this](int64_t p, int64_t t) {
        std::lock_guard<std::mutex> lock(FMutex);
        FFilePosition = p;
        FFileTotal = t;
    };
    z.OnProgress = [this, onWorker, folderPosition](int64_t p, int64_t t) {
        HandleProgress(p, t, onWorker, folderPosition);
    };
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFilePosition = 0;
        FFileTotal = CountFiles(folder, true);
        FRunning = &z;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    int err = 0;
    try {
        z.CompressDirectory(folder, true, archive);
    } catch (const EWriteError& e) {
        error = e.what();
        err = e.Errno ? e.Errno : EIO;
    } catch (const std::exception& e) {
        error = e.what();
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FRunning = nullptr;
        if (onWorker) {
            ThreadError = error;
            ThreadErrno = err;
        } else {
            LastPackError = error;
            LastPackErrno = err;
        }
    }
    if (!onWorker && Console) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        if (error.empty())
            Console->Display("Saved compressed file " + archive.string(), 3);
        else
            Console->Display("Packing failed: " + error, 1);
        Console->Display("CompressDirectoryEx " + std::to_string(ms) + " ms", 0);
    }
    return error.empty();
}

bool TZipManager::CreateThreadForFolderCompression(const fs::path& folder, const fs::path& archive,
                                                   bool useCompression) {
    if (FZipThreadIsRunning) return false;
    if (FThread.joinable()) FThread.join();
    FZipThreadIsRunning = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ThreadResult = false;
        ThreadError.clear();
        ThreadErrno = 0;
    }
    FArchive = archive;
    const bool folderPosition = UseFolderProgressPosition;
    FThread = std::thread([this, folder, archive, useCompression, folderPosition] {
        bool ok = DoCompressFolder(folder, archive, useCompression, true, folderPosition);
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ThreadResult = ok;
            if (!ok)
                ThreadError =
                    "Cannot pack " + folder.string() + " into " + archive.string() + ": " + ThreadError;
        }
        // The packed folder goes only once its content is safe in the archive.
        if (ok) DeleteFolder(folder);
        Post({true, 0, 0});
    });
    return true;
}

void TZipManager::RequestStop() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FRunning) FRunning->TerminateCompress = true;
}

void TZipManager::DeliverPending() {
    for (;;) {
        TQueued q;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FQueue.empty()) return;
            q = FQueue.front();
            FQueue.pop_front();
        }
        if (q.End)
            EndHandler();
        else
            Deliver(q.Position, q.Total);
    }
}

void TZipManager::EndHandler() {
    if (FThread.joinable()) FThread.join();
    FZipThreadIsRunning = false;
    if (SetTaskbarProgress) SetTaskbarProgress(0, 0);
    bool ok;
    std::string error;
    int err;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ok = ThreadResult;
        error = ThreadError;
        err = ThreadErrno;
    }
    if (!ok && Console) Console->Display(error, 1);
    if (!ok && err) error = WriteFailureText(err, FArchive);
    if (OnThreadTerminate) OnThreadTerminate(ok, error);
    SavedFileRecord.CheckValid();
}

void TZipManager::WaitForThread() {
    if (FThread.joinable()) FThread.join();
    DeliverPending();
}

bool TZipManager::PackFolder(const fs::path& folder, const fs::path& archive, bool useCompression,
                             bool exchangeFormat, TProgressReporter* dialog, TProgressEvent progress,
                             TZipEndEvent onEnd) {
    if (FZipThreadIsRunning) {
        LastPackError = "A pack is still running";
        return false;
    }
    DialogProgress = dialog;
    OnAutoSaveThreadProgress = std::move(progress);
    OnThreadTerminate = std::move(onEnd);
    UseFolderProgressPosition = true;
    bool result = true;
    LastPackErrno = 0;
    if (exchangeFormat) {
        try {
            ZipDirectoryContents(archive, folder);
            LastPackError.clear();
        } catch (const EWriteError& e) {
            LastPackError = e.what();
            LastPackErrno = e.Errno;
            result = false;
        } catch (const std::exception& e) {
            LastPackError = e.what();
            result = false;
        }
    } else if (UseThread) {
        result = CreateThreadForFolderCompression(folder, archive, useCompression);
    } else {
        result = CompressFolder(folder, archive, useCompression);
    }
    DialogProgress = nullptr;
    return result;
}

namespace {

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    return why;
}

void ListAll(const fs::path& folder, const std::string& prefix,
             std::vector<std::pair<fs::path, std::string>>& out) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec) throw EFileError("Cannot list " + folder.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](auto& a, auto& b) { return a.path().filename() < b.path().filename(); });
    for (auto& e : entries) {
        std::error_code ec2;
        if (e.is_symlink(ec2)) continue;
        const std::string name = prefix + e.path().filename().string();
        if (e.is_directory(ec2))
            ListAll(e.path(), name + "/", out);
        else if (e.is_regular_file(ec2))
            out.push_back({e.path(), name});
    }
}

} // namespace

void ZipDirectoryContents(const fs::path& archive, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EFileError("Folder not found: " + folder.string());
    std::vector<std::pair<fs::path, std::string>> files;
    ListAll(folder, "", files);
    if (files.empty()) throw EFileError("Nothing to pack in " + folder.string());
    for (auto& [path, name] : files) {
        auto size = fs::file_size(path, ec);
        if (!ec && size > static_cast<uintmax_t>(MaxContainerFileSize))
            throw EFileError("File too large to pack (2 GB or more): " + path.string());
    }
    // A link stays a link: the file it leads to is replaced.
    const fs::path final = ResolveLinkTarget(archive);
    std::string pattern = final.string() + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        const int err = errno;
        throw EWriteError("Cannot create a file beside " + archive.string() + ": " + std::strerror(err), err,
                          archive);
    }
    ::close(fd);
    const fs::path tmp = buf.data();
    auto fail = [&](zip_t* za, const std::string& why) {
        int err = 0;
        if (za) {
            err = zip_error_code_system(zip_get_error(za));
            zip_discard(za);
        }
        std::error_code ec2;
        fs::remove(tmp, ec2);
        throw EWriteError("Cannot write " + archive.string() + ": " + why, err, archive);
    };
    int zerr = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_TRUNCATE, &zerr);
    if (!za) fail(nullptr, ZipErrorText(zerr));
    for (auto& [path, name] : files) {
        zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
        if (!src) fail(za, zip_strerror(za));
        const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            fail(za, zip_strerror(za));
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0) != 0)
            fail(za, zip_strerror(za));
    }
    if (zip_close(za) != 0) fail(za, zip_strerror(za));
    fs::permissions(
        tmp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
        ec);
    fs::rename(tmp, final, ec);
    if (ec) {
        const int err = ec.value();
        fs::remove(tmp, ec);
        throw EWriteError("Cannot write " + archive.string(), err, archive);
    }
}

void ExtractZipFile(const fs::path& archive, const fs::path& folder, const TUnpackLimits& limits) {
    int zerr = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) throw EFileError("Not a ZIP archive: " + archive.string() + " (" + ZipErrorText(zerr) + ")");
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, [](zip_t* z) { zip_discard(z); });
    const zip_int64_t n = zip_get_num_entries(za, 0);
    struct TItem {
        zip_uint64_t Index;
        std::string Name;
        zip_uint64_t Size;
        bool Dir;
    };
    std::vector<TItem> items;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw EFileError("Damaged ZIP archive: " + archive.string());
        std::string name = st.name;
        bool dir = !name.empty() && name.back() == '/';
        std::string bare = dir ? name.substr(0, name.size() - 1) : name;
        if (!IsSafeRelativePath(bare))
            throw EFileError("Unsafe name \"" + name + "\" in " + archive.string());
        if (!dir && (st.size > static_cast<zip_uint64_t>(MaxContainerFileSize)))
            throw EFileError("Entry too large: \"" + name + "\" in " + archive.string());
        std::replace(bare.begin(), bare.end(), '\\', '/');
        if (limits.Filter && !limits.Filter(bare)) continue;
        if (!dir && limits.MaxSize && st.size > static_cast<zip_uint64_t>(limits.MaxSize(bare)))
            throw EFileError("\"" + name + "\" is larger than the artwork allows");
        items.push_back({static_cast<zip_uint64_t>(i), bare, st.size, dir});
    }
    zip_uint64_t total = 0;
    for (auto& it : items) {
        total += it.Dir ? 0 : it.Size;
        if (limits.Total > 0 && total > static_cast<zip_uint64_t>(limits.Total))
            throw EFileError("The entries of " + archive.string() +
                             " unpack to more than the artwork allows");
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path root = fs::canonical(folder, ec);
    if (ec) throw EFileError("Cannot create folder " + folder.string());
    std::vector<char> buf(131072);
    for (auto& it : items) {
        auto dest = ResolveInside(root, it.Name);
        if (!dest) throw EFileError("Unsafe name \"" + it.Name + "\" in " + archive.string());
        if (it.Dir) {
            fs::create_directories(*dest, ec);
            continue;
        }
        fs::create_directories(dest->parent_path(), ec);
        const fs::path parent = fs::canonical(dest->parent_path(), ec);
        const std::string rs = root.string(), ps = parent.string();
        if (ec || (ps != rs && ps.rfind(rs + "/", 0) != 0))
            throw EFileError("Cannot write \"" + it.Name + "\" inside " + folder.string());
        if (fs::is_symlink(fs::symlink_status(*dest, ec))) fs::remove(*dest, ec);
        zip_file_t* zf = zip_fopen_index(za, it.Index, 0);
        if (!zf)
            throw EFileError("Cannot read \"" + it.Name + "\" in " + archive.string() + ": " +
                             zip_strerror(za));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fguard(zf, zip_fclose);
        std::ofstream out(*dest, std::ios::binary | std::ios::trunc);
        if (!out) throw EFileError("Cannot create " + dest->string());
        zip_uint64_t total = 0;
        bool ok = true;
        std::string why;
        for (;;) {
            zip_int64_t got = zip_fread(zf, buf.data(), buf.size());
            if (got < 0) {
                ok = false;
                why = zip_file_strerror(zf);
                break;
            }
            if (got == 0) break;
            total += static_cast<zip_uint64_t>(got);
            if (total > it.Size) {
                ok = false;
                why = "more data than its size";
                break;
            }
            out.write(buf.data(), got);
        }
        out.close();
        if (ok && (total != it.Size || !out)) ok = false, why = "size does not match";
        if (!ok) {
            fs::remove(*dest, ec);
            throw EFileError("Cannot unpack \"" + it.Name + "\" of " + archive.string() + ": " + why);
        }
    }
}

TUnpackResult UnpackArtworkFile(const fs::path& targetFolder, const fs::path& archive,
                                const std::function<void(int64_t, int64_t)>& onProgress,
                                const TUnpackLimits& limits) {
    TUnpackResult r;
    auto t0 = std::chrono::steady_clock::now();
    std::string e1, e2;
    try {
        TZlibMultiple z;
        z.OnProgress = onProgress;
        z.EntryFilter = limits.Filter;
        z.EntryLimit = limits.MaxSize;
        z.TotalLimit = limits.Total;
        z.DecompressFile(archive, targetFolder, true, true);
        r.Ok = true;
        r.Method = "zpJvZLib";
    } catch (const EWriteError& e) {
        // The file was readable; the folder it unpacks into was not writable (full, read-only):
        // that is the reason, and no other reader would fare better.
        r.Error = WriteFailureText(e.Errno, e.Target);
        r.WriteRefused = true;
        if (Console) Console->Display(std::string("Unpacking failed: ") + e.what(), 1);
        return r;
    } catch (const std::exception& e) {
        e1 = e.what();
    }
    if (!r.Ok) {
        try {
            ExtractZipFile(archive, targetFolder, limits);
            r.Ok = true;
            r.Method = "zpZipFile";
        } catch (const std::exception& e) {
            e2 = e.what();
        }
    }
    if (!r.Ok) {
        r.Error = "Error in zlib unpacking: " + targetFolder.string() + " " + archive.string() + "\n" + e1 +
                  "\n" + e2;
        if (Console) Console->Display(r.Error, 1);
    }
    if (Console && r.Ok) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        Console->Display(r.Method + " Unpacking: " + std::to_string(ms) + " ms", 2);
    }
    return r;
}

} // namespace lw
