#pragma once
// The one way a file of the user's is replaced: the new content goes into "<target>.XXXXXX" in the
// target's own folder, and only when every byte is on disk is that renamed over the target. A
// failure at any point (or a killed process) leaves the old file as it was.
//
// A target that is a symbolic link stays a link: the file it leads to (through any chain of links,
// relative ones taken from the link's folder) is the one replaced, so the partial file lives beside
// that file and the rename is atomic there.
//
// While it is written the partial file is held under an exclusive flock, so a start-up sweep can tell
// a partial file of a running save from one a killed save left behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "uErrors.h"

namespace lw {

// A file that could not be written. Errno is the system's reason (0 when none is known); Target is
// the file the user asked for (never the partial file's name).
class EWriteError : public ELumiwash {
public:
    EWriteError(const std::string& msg, int err, std::filesystem::path target)
        : ELumiwash(msg), Errno(err), Target(std::move(target)) {}
    int Errno;
    std::filesystem::path Target;
};

// The file a path finally names: the path itself unless it is a symbolic link. Raises EWriteError
// (ELOOP) for a loop of links.
std::filesystem::path ResolveLinkTarget(const std::filesystem::path& path);

class TAtomicFile {
public:
    // Creates the partial file beside the (link-resolved) target. Raises EWriteError.
    explicit TAtomicFile(const std::filesystem::path& target);
    ~TAtomicFile(); // removes the partial file unless committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Appends bytes. Raises EWriteError (the disk is full, ...).
    void Write(std::string_view bytes);
    // A stream onto the file; a failed write sets the stream's badbit and Commit raises its reason.
    std::ostream& Stream();
    // Flushes, syncs, gives the file the old file's permission bits (a new file: 0666 less the
    // umask) and renames it over the target. Raises EWriteError; the old file is then untouched.
    void Commit();

    const std::filesystem::path& Target() const { return FTarget; }   // as given
    const std::filesystem::path& FinalPath() const { return FFinal; } // the link's end
    const std::filesystem::path& PartialPath() const { return FPartial; }

private:
    class TBuf;
    [[noreturn]] void Fail(const std::string& what, int err);
    std::filesystem::path FTarget, FFinal, FPartial;
    int FFd = -1;
    bool FCommitted = false;
    std::unique_ptr<TBuf> FBuf;
    std::unique_ptr<std::ostream> FStream;
};

// True when the file name looks like a partial file of TAtomicFile ("<name>.XXXXXX", six letters or
// digits after the last dot, following a non-empty name).
bool IsPartialFileName(const std::string& fileName);

} // namespace lw
