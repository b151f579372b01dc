#pragma once
// What a save leaves on disk while it runs, and what the next start clears when a save was killed.
//
// A save builds its package in a staging folder "lwsaveXXXXXX" in the program's temporary folder
// (the package in "pkg", the preview beside it, and "target.txt" naming the artwork file), held
// under an exclusive flock while the save runs; the artwork file itself is written as a partial
// file "<name>.qaw.XXXXXX" beside it (TAtomicFile). A finished or failed save removes both. The
// sweep at start-up removes staging and load folders ("lwsave*", "lwload*") and partial artwork
// files that are the user's own, older than the running instance and not locked by a running save.
// A partial file no record names is taken only when it holds an unfinished artwork and lay an hour.
//
// Failures of a save are told in plain words naming the folder, never a temporary path.
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lw {

// The moment this process started (the sweep leaves anything newer alone).
std::time_t ProcessStartTime();

// The text a user reads for a file that could not be written: "There is no space left on the disk
// holding FOLDER.", "You may not write to FOLDER.", "The folder FOLDER does not exist.", "The name
// NAME is too long.", else "NAME could not be written (reason).". A target inside the temporary
// folder is named "the temporary folder".
std::string WriteFailureText(int err, const std::filesystem::path& target);
// The same for a caught failure of a save of `target` (EWriteError gives its reason; others their
// own message).
std::string SaveFailureText(const std::exception& e, const std::filesystem::path& target);
// A refusal of the disk or its owner (no space, a read-only or forbidden folder): the user's to mend,
// never a fault to report.
bool IsDiskRefusal(int err);
// A refusal the user caused or can mend: the disk's (above), a folder or file that is missing, a name
// too long, a loop of links. Never a fault of the program's to report.
bool IsUserFixable(int err);
// The system's reason of the last artwork save that failed (0: none known, or the last one worked).
int LastSaveFailureErrno();
void NoteSaveFailureErrno(int err);

// A save's staging folder: made fresh and locked; removed (whole) by Release or the destructor.
class TSaveStaging {
public:
    explicit TSaveStaging(const std::filesystem::path& artworkFile); // raises EWriteError
    ~TSaveStaging();
    TSaveStaging(const TSaveStaging&) = delete;
    TSaveStaging& operator=(const TSaveStaging&) = delete;
    const std::filesystem::path& Root() const { return FRoot; }
    std::filesystem::path Package() const { return FRoot / "pkg"; }
    void Release();

private:
    std::filesystem::path FRoot;
    int FLockFd = -1;
};

// Removes what killed saves and loads left: stale staging and load folders in the temporary folder,
// the partial artwork files their "target.txt" names, and in the extra folders partial files that are
// plainly ours by their content and age: an unfinished container or ZIP archive (the first bytes of
// one, without its end) untouched for an hour. Only entries owned by this user, last changed before
// instanceStart and not locked.
// Returns the number of entries removed.
int SweepSaveLeftovers(std::time_t instanceStart, const std::vector<std::filesystem::path>& extraFolders);

} // namespace lw
