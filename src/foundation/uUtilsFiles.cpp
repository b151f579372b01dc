/*
 * Finds the per-user folders, copies, moves, deletes and counts files, matches and numbers file
 * names, writes zip archives and starts the desktop's opener. File contents are copied through
 * CopyFileAtomically, which builds a temporary file beside the target and renames it, so a failed
 * copy leaves the old target in place. Depending on the function, failure comes back as a result
 * value, an EFileError or a notice through the prompter. The custom temp folder, the shell runner
 * and the forced-copy switch are process-wide variables without a lock, so changes to them must
 * not overlap with use on other threads.
 */
#include "uUtilsFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "uIniFileIO.h"
#include "uPrompter.h"
#include "uTranslate.h"

extern char** environ;

namespace fs = std::filesystem;

namespace lw {

namespace detail {
// When true, MoveEntry skips the rename and takes its copy-and-remove path even within one file
// system.
bool ForceCopyOnMove = false;
}

namespace {

std::string gCustomTempFolder;
TShellRunner gShellRunner;

bool IsDelimiter(char c) {
    return c == '/' || c == '\\';
}

// An empty text becomes "/", the root folder, so callers must not pass an unknown folder as "".
std::string WithDelimiter(std::string s) {
    if (s.empty() || !IsDelimiter(s.back())) s += '/';
    return s;
}

std::string WithoutDelimiter(std::string s) {
    // The size test keeps a lone "/" intact: "/home/a//" becomes "/home/a", but "/" stays.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string HomeFolder() {
    // HOME takes precedence over the account database. A relative value is ignored in both, and an
    // empty result means that no home folder is known.
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

// An absolute folder from the environment; empty otherwise.
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? WithoutDelimiter(v) : std::string();
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute
// path in quotes.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) {
        if (home.empty()) return {};
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        // 18 is the length of "XDG_DOCUMENTS_DIR=". A line that starts with "#" fails this
        // comparison, so comments are skipped.
        if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
        std::string v = line.substr(start + 18);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
            v.pop_back();
        // The size test stops a single quote character from counting as both the opening and the
        // closing one.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
        v = v.substr(1, v.size() - 2);
        // "$HOME" is five characters: with home "/home/a", "$HOME/Documents" becomes "/home/a" +
        // "/Documents".
        if (v.rfind("$HOME", 0) == 0) {
            if (home.empty()) continue;
            v = home + v.substr(5);
        }
        // An unusable value skips just its line; the first usable line wins.
        if (v.empty() || v.front() != '/' || v.find("/../") != std::string::npos) continue;
        v = WithoutDelimiter(v);
        if (v == WithoutDelimiter(home)) continue; // "$HOME/" means the folder is switched off
        return v;
    }
    return {};
}

mode_t CurrentUmask() {
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

std::string ErrorText(int err) {
    return std::strerror(err);
}

// The folder part of a path text, with its delimiter ("" for a bare name).
std::string_view FolderPart(std::string_view path) {
    const std::size_t p = path.find_last_of("/\\");
    return p == std::string_view::npos ? std::string_view() : path.substr(0, p + 1);
}

// The entries of a folder, sorted by name; errors give an empty list.
std::vector<fs::directory_entry> ListFolder(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // The list is a snapshot, so callers can move or delete entries while walking it. An error
    // part way ends the loop and keeps the entries read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

bool IsRealFolder(const fs::path& p) {
    std::error_code ec;
    // The status is that of the link itself, so a link to a folder is not a real folder. Callers
    // rely on this to avoid walking through links.
    return fs::is_directory(fs::symlink_status(p, ec));
}

// Is `inner` the folder `outer` or inside it (after resolving links and "..")?
bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, such as a destination still
    // to be created.
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    auto ai = a.begin();
    // Compared part by part rather than as text, so "/a/bc" does not count as inside "/a/b". Equal
    // paths do count as inside.
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue; // trailing "/" of the outer folder
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

// Copies source into a temporary file beside destination and renames it over destination. Returns
// 0 or the errno of the failure; the destination is untouched on failure.
int CopyFileAtomically(const fs::path& source, const fs::path& destination, std::string* what) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (what) *what = "Cannot open file \"" + source.string() + "\". ";
        return errno;
    }
    struct stat st {};
    ::fstat(in, &st);
    // The temporary file must be in the destination's folder: a rename is atomic only within one
    // file system.
    std::string tmpl = destination.string() + ".tmp-XXXXXX";
    const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        if (what) *what = "Cannot create file \"" + destination.string() + "\". ";
        return err;
    }
    int err = 0;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            if (what) *what = "Cannot read file \"" + source.string() + "\". ";
            break;
        }
        if (n == 0) break;
        // A write may take fewer bytes than asked, so the loop continues from where it stopped
        // until the whole block is out.
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno;
                if (what) *what = "Cannot write file \"" + destination.string() + "\". ";
            } else {
                done += w;
            }
        }
        if (err) break;
    }
    ::close(in);
    // The temporary file is created with owner-only access; this gives it the permissions of the
    // source.
    if (err == 0) ::fchmod(out, st.st_mode & 07777);
    // The data is forced to disk before the rename, so that a crash cannot leave the final name on
    // a half-written file.
    if (err == 0 && ::fsync(out) != 0) err = errno;
    // Closing can report a delayed write error. An earlier error is kept, as it is nearer the
    // cause.
    if (::close(out) != 0 && err == 0) err = errno;
    if (err == 0) {
        // The times are set after the last write, which would otherwise change the modification
        // time. A failure here does not fail the copy.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, tmpl.c_str(), times, 0);
        if (std::rename(tmpl.c_str(), destination.c_str()) != 0) err = errno;
    }
    if (err != 0) {
        ::unlink(tmpl.c_str());
        // Errors from the sync, the close or the rename have set no text yet, so they get this
        // general one.
        if (what && what->empty()) *what = "Cannot write file \"" + destination.string() + "\". ";
    }
    return err;
}

// Copies one entry (a folder whole); links are copied as links. Returns 0 or an errno.
int CopyEntry(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(source, ec);
    if (ec) return ec.value();
    if (fs::is_symlink(st)) {
        // A link cannot be created over an existing name, so the old entry goes first. A folder
        // that is not empty stays, and the next call then reports the error.
        fs::remove(destination, ec);
        fs::copy_symlink(source, destination, ec);
        return ec ? ec.value() : 0;
    }
    if (fs::is_directory(st)) {
        // An existing folder is kept and merged into; a new one takes its attributes from the
        // source folder.
        if (!fs::is_directory(destination, ec)) {
            fs::create_directory(destination, source, ec);
            if (ec) return ec.value();
        }
        // Stops at the first failure; entries copied before it stay in the destination.
        for (const fs::directory_entry& e : ListFolder(source))
            if (int err = CopyEntry(e.path(), destination / e.path().filename())) return err;
        return 0;
    }
    if (fs::is_regular_file(st)) return CopyFileAtomically(source, destination, nullptr);
    // Pipes, sockets and devices have no contents to copy and are refused.
    return ENOTSUP;
}

// Moves one entry; folders merge into existing folders. Across file systems (or when forced) the
// entry is copied and the original removed only after its copy is complete.
bool MoveEntry(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(source, ec);
    if (ec) return false;
    // An error here is not checked, because a destination that does not exist is the normal case
    // and reads as "not there".
    const fs::file_status dst = fs::symlink_status(destination, ec);
    const bool srcFolder = fs::is_directory(st);
    const bool dstExists = fs::exists(dst);
    const bool dstFolder = fs::is_directory(dst);

    // A rename cannot replace a folder that has entries, so two folders are merged entry by entry.
    if (srcFolder && dstFolder) {
        bool ok = true;
        // The move stands before "&& ok" so that it still runs after an earlier failure. The
        // source folder is removed only when everything in it has moved.
        for (const fs::directory_entry& e : ListFolder(source))
            ok = MoveEntry(e.path(), destination / e.path().filename()) && ok;
        if (ok) fs::remove(source, ec);
        return ok && !ec;
    }
    if (dstExists && srcFolder != dstFolder) return false; // a file and a folder of one name: keep both

    if (!detail::ForceCopyOnMove) {
        if (std::rename(source.c_str(), destination.c_str()) == 0) return true;
        // Only "different file system" leads on to copying; any other rename error is final.
        if (errno != EXDEV) return false;
    }
    // The destination does not exist at this point: two folders were merged above, and a file in
    // the way has already returned false.
    if (srcFolder) {
        fs::create_directory(destination, source, ec);
        if (ec) return false;
        bool ok = true;
        for (const fs::directory_entry& e : ListFolder(source))
            ok = MoveEntry(e.path(), destination / e.path().filename()) && ok;
        if (ok) fs::remove(source, ec);
        return ok && !ec;
    }
    if (fs::is_symlink(st)) {
        const fs::path target = fs::read_symlink(source, ec);
        if (ec) return false;
        // The link is made under a temporary name and renamed, because creating it directly would
        // fail if the destination exists. A leftover of that name is removed first.
        const fs::path tmp = destination.string() + ".tmp-link";
        fs::remove(tmp, ec);
        fs::create_symlink(target, tmp, ec);
        if (ec) return false;
        if (std::rename(tmp.c_str(), destination.c_str()) != 0) {
            fs::remove(tmp, ec);
            return false;
        }
        return fs::remove(source, ec);
    }
    if (!fs::is_regular_file(st)) return false;
    if (CopyFileAtomically(source, destination, nullptr) != 0) return false;
    return fs::remove(source, ec);
}

void DefaultShellRunner(const std::vector<std::vector<std::string>>& attempts) {
    // The attempts are captured by copy because the detached thread can outlive the caller's list.
    // Waiting for the program happens there, so the caller is not held up.
    std::thread([attempts] {
        for (const auto& args : attempts) {
            if (args.empty()) continue;
            std::vector<char*> argv;
            // These pointers refer to the strings in the captured copy, which stays alive until
            // the program has been started.
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Standard output and error go to /dev/null, so the started program does not write
            // into this program's console.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) continue;
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Exit status 0 ends the list. A program that cannot start, fails or is killed by a
            // signal leads to the next attempt.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        }
    }).detach();
}

void RunShell(const std::vector<std::vector<std::string>>& attempts) {
    if (gShellRunner)
        gShellRunner(attempts);
    else
        DefaultShellRunner(attempts);
}

// A target the opener cannot mistake for one of its options.
std::string OpenerArgument(const std::string& target) {
    // A file named "-x" is passed as "./-x"; absolute paths and web addresses do not begin with
    // "-" and stay unchanged.
    return target.rfind('-', 0) == 0 ? "./" + target : target;
}

} // namespace

// ---- per-user and special folders ----

std::string GetSpecialFolderPath(int folderId) {
    const std::string home = HomeFolder();
    switch (folderId) {
    case CSIDL_LOCAL_APPDATA: {
        std::string data = AbsoluteEnv("XDG_DATA_HOME");
        if (!data.empty()) return data;
        return home.empty() ? std::string() : home + "/.local/share";
    }
    case CSIDL_PERSONAL: {
        // The environment variable comes first, then the user-dirs file, then "Documents" in the
        // home folder. Without a home folder the last step gives an empty text.
        std::string docs = AbsoluteEnv("XDG_DOCUMENTS_DIR");
        if (!docs.empty()) return docs;
        docs = DocumentsFromUserDirs(home);
        if (!docs.empty()) return docs;
        return home.empty() ? std::string() : home + "/Documents";
    }
    default:
        return {};
    }
}

std::string GetLocalAppDataFolder() {
    return GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
}
std::string GetMyDocumentsFolder() {
    return GetSpecialFolderPath(CSIDL_PERSONAL);
}
std::filesystem::path FileDialogStartFolder(const std::filesystem::path& Last) {
    std::error_code ec;
    // A relative path is ignored, since its meaning depends on the current folder. A remembered
    // file leads to its folder, and one that is gone falls through to the documents folder.
    if (!Last.empty() && Last.is_absolute()) {
        if (std::filesystem::is_directory(Last, ec)) return Last;
        if (std::filesystem::is_regular_file(Last, ec) && std::filesystem::is_directory(Last.parent_path(), ec))
            return Last.parent_path();
    }
    const std::string docs = GetMyDocumentsFolder();
    if (!docs.empty() && std::filesystem::is_directory(docs, ec)) return docs;
    return HomeFolder();
}

std::string GetLocalAppDataPath(const std::string& name) {
    return GetLocalAppDataFolder() + "/" + name;
}
std::string GetAppDataPath(const std::string& name) {
    return GetLocalAppDataPath(name);
}
std::string GetLocalAppDataSubFolder(const std::string& name) {
    return WithDelimiter(GetLocalAppDataPath(name));
}

std::string GetUserDataPath(const std::string& productFolder, const std::string& subFolder) {
    std::string path = GetLocalAppDataFolder();
    // With data folder "/home/a/.local/share", "P" and "S" give "/home/a/.local/share/P/S". An
    // empty product folder drops its level instead of leaving a double slash.
    if (!productFolder.empty()) path += "/" + productFolder;
    return path + "/" + subFolder;
}

std::string GetUserDataFolder(const std::string& productFolder, const std::string& subFolder) {
    return WithDelimiter(GetUserDataPath(productFolder, subFolder));
}

std::string GetSystemTempFolder() {
    std::error_code ec;
    const fs::path t = fs::temp_directory_path(ec);
    return WithDelimiter(ec ? std::string("/tmp") : t.string());
}

std::string GetTempFolder() {
    std::error_code ec;
    // Checked at each call, so if the custom folder disappears, the system one answers until it is
    // back.
    if (!gCustomTempFolder.empty() && fs::is_directory(gCustomTempFolder, ec))
        return WithDelimiter(gCustomTempFolder);
    return GetSystemTempFolder();
}

void SetCustomTempFolder(const std::string& folder) {
    gCustomTempFolder = folder;
}
const std::string& CustomTempFolder() {
    return gCustomTempFolder;
}

int64_t GetDiskFreeMB(const fs::path& path) {
    struct statvfs s {};
    // -1 means that the free space is unknown, so callers can tell it from a full disk, which
    // gives 0.
    if (::statvfs(path.c_str(), &s) != 0) return -1;
    // Counts the blocks open to ordinary users, in 64 bits so that the product does not overflow:
    // 262144 blocks of 4096 bytes give 1024.
    return static_cast<int64_t>(static_cast<uint64_t>(s.f_bavail) * s.f_frsize / 1048576u);
}

// ---- folders ----

bool CheckAndCreateFolder(const fs::path& path, bool raiseOnFailure) {
    bool result = true;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        if (!path.empty()) fs::create_directories(path, ec);
        // The folder itself is tested rather than the error code, so one created by another
        // process in the meantime counts as success.
        if (path.empty() || !fs::is_directory(path, ec)) {
            if (raiseOnFailure) throw EFileError("Cannot create folder " + path.string());
            result = false;
        }
    }
    // Reached without a folder only when raiseOnFailure is false: the user then sees a box and the
    // caller gets false.
    if (!fs::is_directory(path, ec))
        ShowErrorBox(_("Error"), "Failed: CheckAndCreateFolder " + path.string());
    return result;
}

bool DeleteFolder(const fs::path& folder) {
    std::error_code ec;
    // A link, a plain file or a missing path gives false and nothing is deleted.
    if (!IsRealFolder(folder)) return false;
    fs::remove_all(folder, ec);
    // Success means that the name is gone, so a partly deleted folder gives false.
    return !fs::exists(fs::symlink_status(folder, ec));
}

bool CopyFolder(const fs::path& source, const fs::path& destination, const std::string& mask) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        ShowOSErrorNotice("CopyFolder", -1, "Source folder does not exist: " + source.string());
        return false;
    }
    // A copy placed inside its own source could keep finding and copying its own output.
    if (IsInside(destination, source)) {
        ShowOSErrorNotice("ShFileOperation", EINVAL,
                          "Cannot copy " + source.string() + " into itself: " + destination.string());
        return false;
    }
    if (!fs::is_directory(destination, ec)) {
        fs::create_directories(destination, ec);
        if (!ec && !fs::is_directory(destination, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        if (ec) {
            ShowOSErrorNotice("ShFileOperation", ec.value(),
                              "Cannot create folder " + destination.string() + ": " + ErrorText(ec.value()));
            return false;
        }
    }
    for (const fs::directory_entry& e : ListFolder(source)) {
        // The mask applies to the top level only; a subfolder whose name matches is copied whole,
        // whatever its files are called.
        if (!MatchesMask(e.path().filename().string(), mask)) continue;
        const fs::path target = destination / e.path().filename();
        // The first failure ends the copy with a notice, and what was already copied stays.
        if (int err = CopyEntry(e.path(), target)) {
            ShowOSErrorNotice("ShFileOperation", err,
                              "Cannot copy " + e.path().string() + " to " + target.string() + ": " +
                                  ErrorText(err));
            return false;
        }
    }
    return true;
}

bool MoveFolderContents(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    if (!IsRealFolder(source)) return false;
    if (!fs::is_directory(destination, ec)) {
        fs::create_directories(destination, ec);
        if (ec) return false;
    }
    bool ok = true;
    for (const fs::directory_entry& e : ListFolder(source)) {
        // When moving the contents of "/a" into "/a/b", the entry "b" is left where it is and the
        // others move, but the result is false.
        if (IsInside(destination, e.path())) { // a folder cannot move into itself
            ok = false;
            continue;
        }
        ok = MoveEntry(e.path(), destination / e.path().filename()) && ok;
    }
    return ok;
}

bool MovePath(const fs::path& source, const fs::path& destination) {
    return MoveEntry(source, destination);
}

int CountFiles(const fs::path& root, bool recurse) {
    int count = 0;
    for (const fs::directory_entry& e : ListFolder(root)) {
        // A link to a folder counts as one file and is not entered, so links in a circle cannot
        // cause endless recursion.
        if (IsRealFolder(e.path())) {
            if (recurse) count += CountFiles(e.path(), true);
        } else {
            ++count;
        }
    }
    return count;
}

std::string SelectFolderDialog() {
    TFolderRequest r;
    r.Title = _("Select Folder");
    r.OkCaption = _("Select");
    const auto folder = Prompter().SelectFolder(r);
    // Cancelling gives an empty text.
    return folder ? folder->string() : std::string();
}

// ---- files ----

void CopyFileByStream(const fs::path& source, const fs::path& destination) {
    std::string what;
    if (int err = CopyFileAtomically(source, destination, &what)) throw EFileError(what + ErrorText(err));
}

void CopyMissingFiles(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        // The path below the source is kept: "/s/x/f.txt" copied from "/s" to "/d" becomes
        // "/d/x/f.txt".
        const fs::path dest = destination / it->path().lexically_relative(source);
        // Anything already under that name is kept, even a link whose target is gone.
        if (fs::exists(fs::symlink_status(dest, fec))) continue;
        fs::create_directories(dest.parent_path(), fec);
        if (fec) throw EFileError("Cannot create " + dest.parent_path().string() + ": " + fec.message());
        CopyFileByStream(it->path(), dest);
    }
    // A source that does not exist also ends here, because the loop then never starts.
    if (ec) throw EFileError("Cannot read " + source.string() + ": " + ec.message());
}

bool CopyFileChecked(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    std::vector<std::string> lines;
    const std::string srcText = source.string(), dstText = destination.string();
    const std::string srcFolder(FolderPart(srcText));
    if (!fs::is_directory(srcFolder.empty() ? "." : srcFolder, ec))
        lines.push_back("Src folder does not exist: " + srcFolder);
    else if (!fs::is_regular_file(source, ec))
        lines.push_back("Src file does not exist: " + srcText);
    const std::string dstFolder(FolderPart(dstText));
    if (!dstFolder.empty() && !fs::is_directory(dstFolder, ec)) {
        fs::create_directories(dstFolder, ec);
        if (!fs::is_directory(dstFolder, ec)) lines.push_back("Unable to create folder: " + dstFolder);
    }
    // The problems are gathered so that one box shows the source and the destination faults
    // together.
    if (!lines.empty()) {
        std::string text;
        for (const std::string& l : lines)
            text += (text.empty() ? "" : "\n") + l;
        TMessageRequest r;
        r.Kind = TMsgKind::mkError;
        r.Caption = _("Error Notice");
        r.Text = text;
        r.Acrylic = true;
        Prompter().MessageBox(r);
        return false;
    }
    // Failures of the copy itself are raised as EFileError; false stands only for the checks
    // above.
    CopyFileByStream(source, destination);
    return true;
}

void ShowOSErrorNotice(const std::string& operation, int64_t code, const std::string& detail) {
    TMessageRequest r;
    r.Kind = TMsgKind::mkError;
    r.Caption = _("Error Notice");
    r.Text = operation + "() error code: " + std::to_string(code) + (detail.empty() ? "" : "\n" + detail);
    r.Acrylic = true;
    Prompter().MessageBox(r);
}

int64_t GetFileSizeOf(const fs::path& path) {
    std::error_code ec;
    const std::string last = path.filename().string();
    // With a wildcard, the first matching entry in name order gives the answer, and a folder
    // counts as 0. A result of 0 can mean missing, unreadable or empty.
    if (last.find_first_of("*?") != std::string::npos) {
        for (const fs::directory_entry& e :
             ListFolder(path.parent_path().empty() ? "." : path.parent_path())) {
            if (!MatchesMask(e.path().filename().string(), last)) continue;
            const auto size = fs::is_regular_file(e.path(), ec) ? fs::file_size(e.path(), ec) : 0;
            return ec ? 0 : static_cast<int64_t>(size);
        }
        return 0;
    }
    if (!fs::is_regular_file(path, ec)) return 0;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

int DeleteOldFiles(const fs::path& folder, int days, const std::string& mask) {
    int count = 0;
    // Whole days of 24 hours back from now; days = 0 takes every matching file whatever its time.
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24) * days;
    for (const fs::directory_entry& e : ListFolder(folder)) {
        if (IsRealFolder(e.path()) || !MatchesMask(e.path().filename().string(), mask)) continue;
        std::error_code ec;
        // Asking a link for its time would give that of its target, so links get the earliest
        // possible time and count as old.
        const auto written = fs::symlink_status(e.path(), ec).type() == fs::file_type::symlink
                                 ? fs::file_time_type::min()
                                 : fs::last_write_time(e.path(), ec);
        if (days == 0 || written < limit) {
            fs::remove(e.path(), ec);
            ++count;
        }
    }
    return count;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" also takes names without a dot, which the general matching below would refuse.
    if (mask == "*" || mask == "*.*") return true;
    if (mask.empty() || mask.find_first_of("/\\") != std::string_view::npos) return false;
    // Iterative wildcard match with one back-tracking point; "?" takes one UTF-8 character.
    auto charLen = [](std::string_view s, std::size_t i) -> std::size_t {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80             ? 1
                        : (b & 0xE0) == 0xC0 ? 2
                        : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4
                                             : 1;
        // Cut to the bytes that remain, so a broken character at the end of the name cannot carry
        // the position past it.
        return std::min(n, s.size() - i);
    };
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            // The star first takes nothing; its place and the current position are kept in case it
            // has to take more.
            starM = m++;
            starN = n;
        } else if (m < mask.size() && mask[m] == '?') {
            n += charLen(name, n);
            ++m;
        } else if (m < mask.size() && Lower(mask[m]) == Lower(name[n])) {
            ++n;
            ++m;
        } else if (starM != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // With "*b" and "abcb", the first "b" uses up the mask too early, so the star grows to
            // "abc" and the last "b" matches.
            m = starM + 1;
            starN += charLen(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match nothing, so "a*" takes "a".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool MatchesMaskList(std::string_view name, std::string_view masks) {
    // Only the last part of the path is compared, because a mask containing a separator matches
    // nothing.
    const std::string last = ExtractLastPathPart(name);
    while (!masks.empty()) {
        const std::size_t p = masks.find(';');
        std::string_view mask = masks.substr(0, p);
        masks = p == std::string_view::npos ? std::string_view() : masks.substr(p + 1);
        // Blanks around each mask are dropped, so "*.png; *.jpg" works; an empty piece matches no
        // name.
        while (!mask.empty() && mask.front() == ' ')
            mask.remove_prefix(1);
        while (!mask.empty() && mask.back() == ' ')
            mask.remove_suffix(1);
        if (MatchesMask(last, mask)) return true;
    }
    return false;
}

TNumberedName SplitNumberedName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    TNumberedName r;
    // The last dot starts the extension, which keeps the dot: "Pic_07.png" gives "Pic", 7 and
    // ".png".
    const std::size_t dot = base.rfind('.');
    r.Name = std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
    r.Ext = dot == std::string_view::npos ? std::string() : std::string(base.substr(dot));
    const std::size_t us = r.Name.rfind('_');
    if (us == std::string::npos) return r;
    std::string_view tail = std::string_view(r.Name).substr(us + 1);
    bool neg = false;
    if (!tail.empty() && (tail.front() == '-' || tail.front() == '+')) {
        neg = tail.front() == '-';
        tail.remove_prefix(1);
    }
    // Without a pure number after the last "_", as in "Pic_final.png", the name stays whole. Ten
    // digits at most also keep stoll within range.
    if (tail.empty() || tail.size() > 10 || tail.find_first_not_of("0123456789") != std::string_view::npos)
        return r;
    const int64_t v = std::stoll(std::string(tail));
    if (v > 2147483647LL + (neg ? 1 : 0)) return r; // a 32-bit integer, as names have always been read
    r.Number = neg ? -v : v;
    r.Name.resize(us);
    return r;
}

std::string NextNumberedFileName(std::string_view path) {
    const TNumberedName n = SplitNumberedName(path);
    char num[32];
    // At least two digits are written: "Pic_07.png" leads to "Pic_08.png", and 99 is followed by
    // 100.
    std::snprintf(num, sizeof num, "%.2lld", static_cast<long long>(n.Number + 1));
    return std::string(FolderPart(path)) + n.Name + "_" + num + n.Ext;
}

void MakeUniqueNumberedFileName(std::string& path) {
    std::error_code ec;
    // The path is changed in place, and stays as it is when the name is free. A link counts as
    // taken even if its target is gone. The name is only tested, not reserved.
    while (fs::exists(fs::symlink_status(path, ec)))
        path = NextNumberedFileName(path);
}

std::string ExtractLastPathPart(std::string_view text) {
    if (text.size() < 2) return std::string(text);
    // The last character is left out of the search so that a trailing delimiter stays with its
    // folder: "/a/b/" gives "b/".
    const std::size_t p = text.substr(0, text.size() - 1).find_last_of("/\\");
    return std::string(p == std::string_view::npos ? text : text.substr(p + 1));
}

void ZipFolder(const fs::path& zipFile, const fs::path& folder, const std::string& mask,
               const std::string& rootName, TZipNameEncoding encoding, TZipCompression compression) {
    std::string root = rootName;
    std::replace(root.begin(), root.end(), '\\', '/');
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    if (!root.empty() && !IsSafeRelativePath(root))
        throw EFileError("Unsafe folder name in archive: \"" + rootName + "\"");

    std::vector<fs::path> files;
    for (const fs::directory_entry& e : ListFolder(folder)) {
        std::error_code ec;
        // Takes only files directly in the folder; subfolders are not added to the archive.
        if (fs::is_regular_file(e.path(), ec) && MatchesMask(e.path().filename().string(), mask))
            files.push_back(e.path());
    }

    if (files.empty()) { // libzip drops archives without entries; write the empty archive itself
        // The length is given because the text contains zero bytes, at which a plain string
        // constructor would stop.
        const std::string empty("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
        std::string error;
        if (!WriteFileAtomically(zipFile, empty, &error)) throw EFileError(error);
        return;
    }

    std::string tmp = zipFile.string() + ".tmp-XXXXXX";
    // Creates the file under a name of its own beside the archive. The descriptor is closed
    // because libzip opens the file by name.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw EFileError("Cannot create file \"" + zipFile.string() + "\". " + ErrorText(errno));
    ::close(fd);
    // Drops the unfinished archive, removes the temporary file and throws. It never returns, and
    // the code after each call relies on that.
    auto fail = [&](zip_t* za, const std::string& why) {
        if (za) zip_discard(za);
        ::unlink(tmp.c_str());
        throw EFileError("Cannot write archive \"" + zipFile.string() + "\". " + why);
    };

    int zerr = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        fail(nullptr, why);
    }
    const zip_flags_t nameFlags =
        ZIP_FL_OVERWRITE | (encoding == TZipNameEncoding::zeUTF8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS);
    for (const fs::path& f : files) {
        const std::string entry = (root.empty() ? "" : root + "/") + f.filename().string();
        // libzip reads the file only in zip_close, so it must still be there then; -1 means up to
        // its end.
        zip_source_t* src = zip_source_file(za, f.c_str(), 0, -1);
        if (!src) fail(za, zip_strerror(za));
        const zip_int64_t idx = zip_file_add(za, entry.c_str(), src, nameFlags);
        if (idx < 0) {
            // The archive owns the source once it has been added; after a failed add it still
            // belongs to this code and must be freed.
            zip_source_free(src);
            fail(za, zip_strerror(za));
        }
        const zip_int32_t method = compression == TZipCompression::zcDeflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), method, 0) != 0)
            fail(za, zip_strerror(za));
    }
    // The compressing and writing happen here. A failed close leaves the archive open, so it can
    // still give its error text and be discarded.
    if (zip_close(za) != 0) fail(za, zip_strerror(za));
    ::chmod(tmp.c_str(), 0666 & ~CurrentUmask()); // mkstemp made it private
    if (std::rename(tmp.c_str(), zipFile.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EFileError("Cannot write archive \"" + zipFile.string() + "\". " + ErrorText(err));
    }
}

// ---- names from outside ----

bool IsSafeRelativePath(std::string_view name) {
    if (name.empty() || IsDelimiter(name.front())) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false; // "C:..."
    std::size_t start = 0;
    // Each part between separators is tested alone, so "a/../b" is refused while "a..b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> ResolveInside(const fs::path& root, std::string_view name) {
    if (!IsSafeRelativePath(name)) return std::nullopt;
    std::string rel(name);
    // Backslashes become real separators, so "a\b" names "b" in the folder "a". Only the text is
    // worked on, so the file need not exist.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return (root / rel).lexically_normal();
}

// ---- shell ----

TShellRunner SetShellRunner(TShellRunner runner) {
    // The previous runner is returned so that the caller can put it back; an empty one selects
    // DefaultShellRunner.
    TShellRunner previous = std::move(gShellRunner);
    gShellRunner = std::move(runner);
    return previous;
}

void ShellOpenFile(const std::string& target) {
    RunShell({{"xdg-open", OpenerArgument(target)}});
}
void OpenURL(const std::string& address) {
    ShellOpenFile(address);
}
void OpenFolder(const std::string& folder) {
    ShellOpenFile(folder);
}

void ShowInExplorer(const std::string& path, bool select) {
    std::string folder(FolderPart(path));
    // A bare file name has no folder part and lies in the current folder.
    if (folder.empty()) folder = ".";
    if (!select) {
        RunShell({{"xdg-open", OpenerArgument(folder)}});
        return;
    }
    std::error_code ec;
    const std::string absolute = fs::absolute(path, ec).string();
    // The file manager is first asked over D-Bus to select the item. Waiting for the reply makes a
    // refusal show in the exit status, and the second attempt then just opens the folder.
    RunShell(
        {{"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
          "--type=method_call", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
          "array:string:" + FilePathToURI(absolute), "string:"},
         {"xdg-open", OpenerArgument(folder)}});
}

std::string FilePathToURI(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (char ch : path) {
        // Unsigned, so that bytes above 127 give table positions 0..15 rather than negative ones.
        const auto c = static_cast<unsigned char>(ch);
        // Other bytes are escaped one by one: a blank becomes "%20", and each byte of a UTF-8
        // character gets its own code. Commas are escaped too, which matters because dbus-send
        // splits array values at them.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

} // namespace lw
