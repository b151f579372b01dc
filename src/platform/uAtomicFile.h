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
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// ---- the record of temporary names
// Every partial file and temporary folder the program makes is named in its process's journal
// ("lwjournal-XXXXXX" in the journal folder) before it is created, and every partial file that became
// its target is noted after the rename. A running process holds its journal under an exclusive flock;
// the next start takes the journals no process holds and removes what they name (SweepJournals), so
// nothing is judged by its name or its age. Without a journal folder nothing is recorded.
void SetTempJournalFolder(const std::filesystem::path& folder);
// Makes "<template without XXXXXX>" plus six random letters and digits, the name recorded first: a new
// file (its descriptor, read-write, close-on-exec, mode 0600) or a new folder (0). -1 with errno set
// when it cannot. pathTemplate ends in "XXXXXX" and is given the name made.
int CreateRecordedFile(std::string& pathTemplate);
int CreateRecordedFolder(std::string& pathTemplate);
// A recorded partial file was renamed over its target.
void RecordCommitted(const std::filesystem::path& partial);

struct TJournalEntry {
    enum TKind : char { jkFile = 'F', jkFolder = 'D', jkCommitted = 'C' };
    TKind Kind;
    std::filesystem::path Path;
};
// Calls handle with the entries of every journal in the folder that no running process holds (in the
// order they were written), then removes that journal. Returns the number of journals taken.
int SweepJournals(const std::filesystem::path& folder,
                  const std::function<void(const std::vector<TJournalEntry>&)>& handle);

} // namespace lw
