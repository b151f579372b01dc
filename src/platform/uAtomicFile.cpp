/*
 * Replaces files atomically and keeps a journal of temporary files and folders, so that leftovers
 * of a killed process can be found. TAtomicFile writes to a partial file beside the target, and
 * Commit renames it over the target; without Commit the destructor deletes it. Each name is
 * written to the process's journal before the file is created, and a commit adds a second record.
 * The journal stays locked while its process runs, which lets SweepJournals take only those nobody
 * holds. One mutex guards the journal's state.
 */
#include "uAtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <streambuf>
#include <vector>

namespace lw {

namespace fs = std::filesystem;

// Follows links one at a time until a path is no link or cannot be examined, so a dangling link
// yields the name it points to. A circle of links ends in ELOOP after 40 steps.
fs::path ResolveLinkTarget(const fs::path& path) {
    fs::path cur = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        std::error_code ec;
        const fs::path next = fs::read_symlink(cur, ec);
        if (ec)
            throw EWriteError("Cannot read the link " + cur.string() + ": " + ec.message(), ec.value(), path);
        // A relative link counts from the link's own folder: /a/b/link pointing to ../c gives
        // /a/b/../c.
        cur = next.is_absolute() ? next : cur.parent_path() / next;
    }
    throw EWriteError("Too many links: " + path.string(), ELOOP, path);
}

// Buffers writes onto the descriptor and remembers the first failure.
class TAtomicFile::TBuf : public std::streambuf {
public:
    explicit TBuf(int fd) : FFd(fd), FData(1 << 16) { setp(FData.data(), FData.data() + FData.size()); }
    // The errno of the first failed write. Once set, nothing more is written and each flush fails.
    int Error = 0;
    // write may take only part of the data, so it loops until nothing is left. The buffer is
    // emptied even after a failure; the lost bytes are remembered through Error.
    bool FlushAll() {
        const char* p = pbase();
        size_t left = static_cast<size_t>(pptr() - pbase());
        while (left > 0 && Error == 0) {
            const ssize_t n = ::write(FFd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Error = errno;
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        setp(FData.data(), FData.data() + FData.size());
        return Error == 0;
    }

protected:
    // Called when the buffer is full: flushes it, then stores c as the first new character. An
    // end-of-file c only flushes, and not_eof turns it into a value that does not read as failure.
    int_type overflow(int_type c) override {
        if (!FlushAll()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return FlushAll() ? 0 : -1; }
    // Copies in pieces of at most the 65536-byte buffer. 100000 bytes into an empty buffer become
    // 65536, a flush, then 34464 that stay buffered.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            if (pptr() == epptr() && !FlushAll()) return done;
            const std::streamsize room = epptr() - pptr();
            const std::streamsize k = std::min(room, n - done);
            std::memcpy(pptr(), s + done, static_cast<size_t>(k));
            pbump(static_cast<int>(k));
            done += k;
        }
        return done;
    }

private:
    int FFd;
    std::vector<char> FData;
};

TAtomicFile::TAtomicFile(const fs::path& target) : FTarget(target) {
    if (target.empty() || !target.has_filename())
        throw EWriteError("Cannot write " + target.string() + ": " + std::strerror(EINVAL), EINVAL, target);
    // The link is resolved first, so the rename replaces the file behind it and the link itself
    // survives.
    FFinal = ResolveLinkTarget(target);
    std::error_code ec;
    if (fs::is_directory(FFinal, ec))
        throw EWriteError("Cannot write " + target.string() + ": " + std::strerror(EISDIR), EISDIR, target);
    // The partial file sits in the target's own folder because rename cannot cross file systems.
    std::string tmpl = FFinal.string() + ".XXXXXX";
    FFd = CreateRecordedFile(tmpl);
    if (FFd < 0) {
        // Saved at once, as building the message could change errno.
        const int err = errno;
        throw EWriteError("Cannot create a file beside " + target.string() + ": " + std::strerror(err), err,
                          target);
    }
    FPartial = tmpl;
    ::flock(FFd, LOCK_EX | LOCK_NB);
    FBuf = std::make_unique<TBuf>(FFd);
    FStream = std::make_unique<std::ostream>(FBuf.get());
}

// Commit sets FFd to -1 before closing, so the descriptor is not closed twice. The target is
// untouched when nothing was committed.
TAtomicFile::~TAtomicFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FCommitted && !FPartial.empty()) ::unlink(FPartial.c_str());
}

void TAtomicFile::Fail(const std::string& what, int err) {
    throw EWriteError(what + " " + FTarget.string() + ": " + std::strerror(err), err, FTarget);
}

// Data is buffered, so a full disk may show up only in a later Write or in Commit.
void TAtomicFile::Write(std::string_view bytes) {
    FStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (FBuf->Error) Fail("Cannot write", FBuf->Error);
}

std::ostream& TAtomicFile::Stream() {
    return *FStream;
}

// The order matters: flush, set the mode, sync, close, rename. A second call after success does
// nothing, and a failure before the rename leaves the old file as it was.
void TAtomicFile::Commit() {
    if (FCommitted) return;
    FStream->flush();
    if (FBuf->Error) Fail("Cannot write", FBuf->Error);
    // Catches a stream that failed without a write error, such as a failed formatted output; there
    // is no errno, so EIO stands in.
    if (!*FStream) Fail("Cannot write", EIO);
    struct stat old {};
    mode_t mode;
    // The partial file was created with 0600, so it takes over the old file's permissions, or the
    // usual ones for a new file: umask 022 gives 0644.
    if (::stat(FFinal.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so the old value is put back right after.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FFd, mode) != 0) Fail("Cannot write", errno);
    // Without the sync before the rename, a crash could leave the target's name on incomplete
    // data.
    if (::fsync(FFd) != 0) Fail("Cannot write", errno);
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail("Cannot write", errno);
    if (std::rename(FPartial.c_str(), FFinal.c_str()) != 0) Fail("Cannot replace", errno);
    FCommitted = true;
    RecordCommitted(FPartial);
}

namespace {

// The running process's journal: made on the first name it records, held locked until the process
// ends.
struct TJournal {
    std::mutex Lock;
    fs::path Folder, File;
    int Fd = -1;
    // A process that ends normally has removed what it made: its journal goes too.
    ~TJournal() {
        if (Fd < 0) return;
        ::unlink(File.c_str());
        ::close(Fd);
    }
    std::mt19937_64 Random{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
};

// Made at the first call and destroyed at normal process exit, which removes the journal file.
TJournal& Journal() {
    static TJournal j;
    return j;
}

// Opens the journal when there is none (or a sweep of another start took it before it was locked).
bool OpenJournal(TJournal& j) {
    // The caller holds j.Lock. A link count of 0 means the open journal has been deleted, so a new
    // one is needed.
    struct stat st {};
    if (j.Fd >= 0 && ::fstat(j.Fd, &st) == 0 && st.st_nlink > 0) return true;
    if (j.Fd >= 0) ::close(j.Fd);
    j.Fd = -1;
    // Without a folder there is no journal, yet temporary files are still created.
    if (j.Folder.empty()) return false;
    // A sweep can lock or delete the new file before flock gets it; then another name is tried,
    // three times at most.
    for (int tries = 0; tries < 3; ++tries) {
        std::string tmpl = (j.Folder / "lwjournal-XXXXXX").string();
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC | O_APPEND);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            j.Fd = fd;
            j.File = tmpl;
            return true;
        }
        ::close(fd);
    }
    return false;
}

// Writes one line such as "F /dir/name.Ab12Cd". Failures are ignored, so a journal that cannot be
// written does not stop the file's creation.
void AppendRecord(TJournal& j, char kind, const std::string& path) {
    if (!OpenJournal(j)) return;
    const std::string line = std::string(1, kind) + " " + path + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(j.Fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Fills the six X characters in place, so the caller reads the real name from pathTemplate.
// Returns a descriptor for a file, 0 for a folder, or -1 with errno set.
int CreateRecorded(std::string& pathTemplate, bool folder) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (pathTemplate.size() < 6 || pathTemplate.compare(pathTemplate.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    TJournal& j = Journal();
    std::lock_guard guard(j.Lock);
    for (int tries = 0; tries < 100; ++tries) {
        for (size_t i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
            pathTemplate[i] = kChars[j.Random() % (sizeof kChars - 1)];
        // Named first: a kill right after the creation leaves nothing unrecorded.
        AppendRecord(j, folder ? 'D' : 'F', pathTemplate);
        const int r = folder ? ::mkdir(pathTemplate.c_str(), 0700)
                             : ::open(pathTemplate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a name already in use is worth another draw; other errors go straight back.
        if (r >= 0 || errno != EEXIST) return r;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

// The next record opens a journal in the new folder. An empty folder turns recording off, and the
// same folder keeps the open journal.
void SetTempJournalFolder(const fs::path& folder) {
    TJournal& j = Journal();
    std::lock_guard guard(j.Lock);
    if (j.Folder == folder) return;
    if (j.Fd >= 0) ::close(j.Fd);
    j.Fd = -1;
    j.Folder = folder;
}

int CreateRecordedFile(std::string& pathTemplate) {
    return CreateRecorded(pathTemplate, false);
}

int CreateRecordedFolder(std::string& pathTemplate) {
    return CreateRecorded(pathTemplate, true);
}

void RecordCommitted(const fs::path& partial) {
    TJournal& j = Journal();
    std::lock_guard guard(j.Lock);
    if (j.Fd >= 0) AppendRecord(j, 'C', partial.string());
}

// Hands the entries of each abandoned journal to handle, deletes that journal and returns how many
// were taken. An empty one counts too and passes an empty list.
int SweepJournals(const fs::path& folder,
                  const std::function<void(const std::vector<TJournalEntry>&)>& handle) {
    int taken = 0;
    std::error_code ec;
    // Names are collected first, so no file is deleted while the folder is being read.
    std::vector<fs::path> journals;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("lwjournal-", 0) == 0) journals.push_back(it->path());
    for (const fs::path& p : journals) {
        struct stat st {};
        // lstat does not follow links, so only regular files of the same user are opened.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // Held: its process runs (this one's own journal included).
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string text;
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
        std::vector<TJournalEntry> entries;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A line the kill cut off names nothing certain.
            if (end == std::string::npos) break;
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            // The shortest valid line has a kind, a space and one path character.
            if (line.size() < 3 || line[1] != ' ') continue;
            const char k = line[0];
            if (k != 'F' && k != 'D' && k != 'C') continue;
            entries.push_back({static_cast<TJournalEntry::TKind>(k), fs::path(line.substr(2))});
        }
        // Runs before the deletion, so a kill in between leaves the journal for another sweep.
        if (handle) handle(entries);
        ::unlink(p.c_str());
        ::close(fd);
        ++taken;
    }
    return taken;
}

// Tests for a dot, not in first place, followed by exactly six letters or digits: "a.txt.Ab12Cd"
// passes and ".abcdef" does not. "notes.backup" passes as well, so a match alone does not prove
// where a file came from.
bool IsPartialFileName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != 6) return false;
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

} // namespace lw
