#include "uSaveStaging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "uAtomicFile.h"
#include "uConsole.h"
#include "uIniFileIO.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

const std::time_t gProcessStart = std::time(nullptr);

std::string Fill(const std::string& pattern, const std::string& arg) {
    const size_t k = pattern.find("%s");
    return k == std::string::npos ? pattern : pattern.substr(0, k) + arg + pattern.substr(k + 2);
}

// A path inside one of our own staging or load folders (the user's files may lie in the temporary
// folder too: those are named as they are).
bool IsInStaging(const fs::path& p) {
    const fs::path rel = fs::weakly_canonical(p).lexically_relative(fs::weakly_canonical(GetTempFolder()));
    if (rel.empty() || *rel.begin() == "..") return false;
    const std::string first = rel.begin()->string();
    return first.rfind("lwsave", 0) == 0 || first.rfind("lwload", 0) == 0 || first.rfind("lwconvert", 0) == 0;
}

// Owned by us, changed before `start`, and not locked by a running save.
bool IsStaleOwn(const fs::path& p, std::time_t start, bool folder) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
    if (st.st_mtime >= start) return false;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

bool IsPartialArtwork(const std::string& name) {
    if (!IsPartialFileName(name) || name.size() < 11) return false;
    std::string ext = name.substr(name.size() - 11, 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".qaw";
}

// How old a partial file no record names must be before the sweep takes it: a save runs for
// minutes at most, and a running one holds its file locked besides.
constexpr std::time_t kUnrecordedPartialAge = 3600;

// The bytes of an unfinished container or ZIP archive: the container's first entry is the
// artwork's information and its entries do not end exactly at the end of the file; a ZIP archive
// has no end record. A whole container or archive is the user's copy, whatever its name.
bool IsUnfinishedArtwork(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string head(17, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    std::error_code ec;
    const auto size = static_cast<int64_t>(fs::file_size(p, ec));
    if (ec) return false;
    if (head.rfind(std::string("\0\x0f", 2) + "ArtworkInfo.ini", 0) == 0) {
        // Walk the entries' headers: directory, name, two sizes, then the packed bytes.
        int64_t at = 0;
        while (at < size) {
            unsigned char len = 0;
            in.clear();
            in.seekg(at);
            if (!in.read(reinterpret_cast<char*>(&len), 1)) return true;
            at += 1 + len;
            in.seekg(at);
            if (!in.read(reinterpret_cast<char*>(&len), 1)) return true;
            at += 1 + len + 4;
            in.seekg(at);
            unsigned char packed[4];
            if (!in.read(reinterpret_cast<char*>(packed), 4)) return true;
            const int64_t n = int64_t(packed[0]) | int64_t(packed[1]) << 8 | int64_t(packed[2]) << 16 |
                              int64_t(packed[3]) << 24;
            at += 4 + n;
        }
        return at != size;
    }
    if (head.rfind("PK\x03\x04", 0) == 0) {
        // The end record lies in the last 64 KiB + 22 bytes.
        const int64_t tail = std::min<int64_t>(size, 65536 + 22);
        std::string end(static_cast<size_t>(tail), '\0');
        in.clear();
        in.seekg(size - tail);
        in.read(end.data(), tail);
        return end.find("PK\x05\x06") == std::string::npos;
    }
    return false;
}

int SweepPartials(const fs::path& folder, const std::string& onlyName, std::time_t start) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsPartialArtwork(name)) continue;
        if (!onlyName.empty() && name.compare(0, name.size() - 7, onlyName) != 0) continue;
        if (!IsStaleOwn(it->path(), start, false)) continue;
        // One no staging folder names is judged by what it holds and how long it lay untouched,
        // never by the letters of its name.
        if (onlyName.empty()) {
            struct stat st {};
            if (::stat(it->path().c_str(), &st) != 0 || st.st_mtime > start - kUnrecordedPartialAge ||
                !IsUnfinishedArtwork(it->path()))
                continue;
        }
        std::error_code ec2;
        if (fs::remove(it->path(), ec2)) {
            ++removed;
            if (Console) Console->Display("Removed the partial file " + it->path().string(), 5);
        }
    }
    return removed;
}

} // namespace

std::time_t ProcessStartTime() {
    return gProcessStart;
}

std::string WriteFailureText(int err, const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const bool temporary = IsInStaging(target);
    const std::string where = temporary ? std::string(_("the temporary folder")) + " " +
                                              fs::path(GetTempFolder()).parent_path().string()
                                        : folder.string();
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Fill(_("There is no space left on the disk holding %s."), where);
    case EACCES:
    case EPERM:
    case EROFS:
        return Fill(_("You may not write to %s."), where);
    case ENOENT:
    case ENOTDIR:
        return Fill(_("The folder %s does not exist."), where);
    case ENAMETOOLONG:
        return Fill(_("The name %s is too long."), target.filename().string());
    default:
        return Fill(_("%s could not be written"), temporary ? where : target.string()) + " (" +
               std::strerror(err) + ").";
    }
}

namespace {
std::atomic<int> gLastSaveFailureErrno{0};
} // namespace

bool IsDiskRefusal(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG || err == EACCES || err == EPERM || err == EROFS;
}

bool IsUserFixable(int err) {
    return IsDiskRefusal(err) || err == ENOENT || err == ENOTDIR || err == EISDIR || err == ENAMETOOLONG ||
           err == ELOOP;
}

int LastSaveFailureErrno() {
    return gLastSaveFailureErrno;
}

void NoteSaveFailureErrno(int err) {
    gLastSaveFailureErrno = err;
}

std::string SaveFailureText(const std::exception& e, const fs::path& target) {
    if (const auto* w = dynamic_cast<const EWriteError*>(&e)) {
        if (w->Errno != 0) return WriteFailureText(w->Errno, w->Target.empty() ? target : w->Target);
    }
    return e.what();
}

TSaveStaging::TSaveStaging(const fs::path& artworkFile) {
    std::string tmpl = GetTempFolder() + "lwsaveXXXXXX";
    if (CreateRecordedFolder(tmpl) != 0) {
        const int err = errno;
        throw EWriteError("Error creating tmp folder: " + tmpl, err, fs::path(GetTempFolder()) / "lwsave");
    }
    FRoot = fs::absolute(fs::path(tmpl));
    FLockFd = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FLockFd >= 0) ::flock(FLockFd, LOCK_EX | LOCK_NB);
    std::error_code ec;
    fs::create_directory(Package(), ec);
    // The partial artwork file lies beside the link's end: that is the name the sweep looks for.
    std::ofstream(FRoot / "target.txt") << ResolveLinkTarget(fs::absolute(artworkFile)).string() << "\n";
    if (ec) {
        const int err = ec.value();
        Release();
        throw EWriteError("Error creating tmp folder: " + tmpl, err, fs::path(GetTempFolder()) / "lwsave");
    }
}

TSaveStaging::~TSaveStaging() {
    Release();
}

void TSaveStaging::Release() {
    if (!FRoot.empty()) DeleteFolder(FRoot);
    FRoot.clear();
    if (FLockFd >= 0) ::close(FLockFd);
    FLockFd = -1;
}

namespace {

bool IsOwn(const fs::path& p, bool folder) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && st.st_uid == ::getuid() &&
           (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// A staging folder of a save that was killed after its artwork was in place (a partial file of the
// artwork named in the folder's "target.txt" was committed after the folder was made): its preview
// goes beside the artwork, as the save would have put it.
void PlaceStagedPreview(const fs::path& staging, const std::vector<TJournalEntry>& entries, size_t made) {
    std::string target;
    std::getline(std::ifstream(staging / "target.txt"), target);
    if (target.empty()) return;
    const fs::path t(target);
    const std::string prefix = t.filename().string() + ".";
    bool committed = false;
    for (size_t i = made + 1; i < entries.size() && !committed; ++i)
        committed = entries[i].Kind == TJournalEntry::jkCommitted &&
                    entries[i].Path.parent_path() == t.parent_path() &&
                    entries[i].Path.filename().string().rfind(prefix, 0) == 0;
    std::error_code ec;
    if (!committed || !fs::exists(t, ec)) return;
    fs::path base = t;
    if (base.extension() == ".qaw") base.replace_extension();
    for (const char* ext : {".jpg", ".png"}) {
        for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string(), tail = std::string("_preview") + ext;
            if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            std::string error;
            const auto bytes = ReadFileBytes(it->path(), &error);
            if (bytes && WriteFileAtomically(base.string() + tail, *bytes, &error)) {
                if (Console) Console->Display("Placed the preview of " + t.string(), 5);
            } else if (Console) {
                Console->Display("Cannot place the preview of " + t.string() + ": " + error, 1);
            }
        }
    }
}

// What the journals of ended runs name: partial files that were never committed and temporary
// folders go (a save's folder puts its preview in place first when its artwork was complete).
int SweepRecorded(const fs::path& journalFolder) {
    int removed = 0;
    SweepJournals(journalFolder, [&removed](const std::vector<TJournalEntry>& entries) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const TJournalEntry& e = entries[i];
            if (e.Kind == TJournalEntry::jkCommitted) continue;
            bool committed = false;
            for (size_t k = i + 1; k < entries.size() && !committed; ++k)
                committed = entries[k].Kind == TJournalEntry::jkCommitted && entries[k].Path == e.Path;
            if (committed) continue;
            std::error_code ec;
            if (e.Kind == TJournalEntry::jkFile) {
                if (!IsOwn(e.Path, false) || !fs::remove(e.Path, ec)) continue;
                ++removed;
                if (Console) Console->Display("Removed the partial file " + e.Path.string(), 5);
            } else {
                if (!IsOwn(e.Path, true)) continue;
                if (e.Path.filename().string().rfind("lwsave", 0) == 0)
                    PlaceStagedPreview(e.Path, entries, i);
                if (!DeleteFolder(e.Path)) continue;
                ++removed;
                if (Console) Console->Display("Removed the left-over folder " + e.Path.string(), 5);
            }
        }
    });
    return removed;
}

} // namespace

int SweepSaveLeftovers(std::time_t instanceStart, const std::vector<fs::path>& extraFolders) {
    std::error_code ec;
    const fs::path temp = GetTempFolder();
    // Recorded names first (judged by their journal's lock alone); then what older runs left without
    // a record.
    int removed = SweepRecorded(temp);
    SetTempJournalFolder(temp);
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool save = name.rfind("lwsave", 0) == 0, load = name.rfind("lwload", 0) == 0;
        if ((!save && !load) || name.size() != 12) continue;
        if (!IsStaleOwn(it->path(), instanceStart, true)) continue;
        if (save) {
            std::string target;
            std::getline(std::ifstream(it->path() / "target.txt"), target);
            if (!target.empty()) {
                const fs::path t(target);
                removed += SweepPartials(t.parent_path(), t.filename().string(), instanceStart);
            }
        }
        if (DeleteFolder(it->path())) {
            ++removed;
            if (Console) Console->Display("Removed the left-over folder " + it->path().string(), 5);
        }
    }
    for (const fs::path& f : extraFolders)
        if (!f.empty()) removed += SweepPartials(f, "", instanceStart);
    return removed;
}

} // namespace lw
