#pragma once
// Folders, files and the desktop shell: where the per-user folders lie, the program's temporary
// folder, creating, copying, moving, counting and deleting folders and files, numbered file names,
// packing a folder into a zip archive, and handing files, folders and web addresses to the desktop.
//
// Folder results come in two forms, as their names say: without a trailing "/" (GetSpecialFolderPath
// and GetLocalAppDataPath, GetUserDataPath) and with one (GetLocalAppDataSubFolder, GetUserDataFolder,
// GetSystemTempFolder, GetTempFolder). File masks are the program's own: "*" any run of characters,
// "?" one character, "*" and "*.*" every name; letters compare without regard to case.
//
// Failures the user must see go through the prompter's "Error Notice" box; routines that show one
// belong on the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uErrors.h"

namespace lw {

// A file or folder operation that failed (open, read, write, create, archive).
class EFileError : public ELumiwash {
public:
    explicit EFileError(const std::string& msg, int err = 0) : ELumiwash(msg), Errno(err) {}
    int Errno; // the system's reason, when one is known (else 0)
};

// ---- per-user and special folders ----

inline constexpr int CSIDL_PERSONAL = 5;       // the user's documents
inline constexpr int CSIDL_LOCAL_APPDATA = 28; // the user's local application data

// CSIDL_LOCAL_APPDATA: $XDG_DATA_HOME, else ~/.local/share. CSIDL_PERSONAL: $XDG_DOCUMENTS_DIR, else
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents. Only absolute folders are
// taken from the environment and the file. Empty for any other id or when there is no home.
std::string GetSpecialFolderPath(int folderId);
std::string GetLocalAppDataFolder();
std::string GetMyDocumentsFolder();
// The folder a file dialog opens in: Last (the folder last used for that kind of file; a file in it
// stands for its folder) while it exists, else the user's documents folder when it exists, else the
// home folder. Never the program's own folder or the current one.
std::filesystem::path FileDialogStartFolder(const std::filesystem::path& Last);
// GetLocalAppDataFolder + "/" + name (two entry points, one result).
std::string GetLocalAppDataPath(const std::string& name);
std::string GetAppDataPath(const std::string& name);
// GetLocalAppDataPath(name) + "/".
std::string GetLocalAppDataSubFolder(const std::string& name);
// The local application-data folder, then "/" product (when not empty), then "/" subFolder.
std::string GetUserDataPath(const std::string& productFolder, const std::string& subFolder);
std::string GetUserDataFolder(const std::string& productFolder, const std::string& subFolder);
// The system's temporary folder ($TMPDIR, else /tmp) with a trailing "/".
std::string GetSystemTempFolder();
// The temporary-folder setting with a trailing "/" when it is set and exists; else the system's.
std::string GetTempFolder();
// The temporary-folder setting (empty at start; written by the system-settings dialog).
void SetCustomTempFolder(const std::string& folder);
const std::string& CustomTempFolder();
// Megabytes free to the user on the path's volume (remainder dropped); -1 when the query fails.
int64_t GetDiskFreeMB(const std::filesystem::path& path);

// ---- folders ----

// Creates the folder with all missing parents. When that fails: raises EFileError "Cannot create
// folder " + path when asked to, else returns false; when the folder still does not exist the error
// box "Failed: CheckAndCreateFolder " + path is shown.
bool CheckAndCreateFolder(const std::filesystem::path& path, bool raiseOnFailure);
// When the folder exists: deletes it with everything inside (links are removed, never followed) and
// returns whether it is gone. False when it did not exist.
bool DeleteFolder(const std::filesystem::path& folder);
// Copies the source's entries that match the mask into the destination (created when missing);
// folders are copied whole, existing files overwritten. A missing source shows "CopyFolder() error
// code: -1" with "Source folder does not exist: " + source; any other failure (among them a
// destination inside the source) shows "ShFileOperation() error code: " + the system error number.
bool CopyFolder(const std::filesystem::path& source, const std::filesystem::path& destination,
                const std::string& mask);
// Moves everything in the source into the destination (created when missing): folders merge into
// existing folders, files replace existing files. Across file systems an entry is copied, then the
// original removed, so a failure loses nothing (what could not be moved stays in the source). True
// when everything moved; failures are not reported otherwise.
bool MoveFolderContents(const std::filesystem::path& source, const std::filesystem::path& destination);
// Moves one file, link or folder to the destination path, as MoveFolderContents moves each entry
// (a rename on one file system; folders merge into an existing folder). True when it moved whole.
bool MovePath(const std::filesystem::path& source, const std::filesystem::path& destination);
// The number of entries that are not folders in the root, and in every sub-folder when recurse is
// set (links are counted, never followed).
int CountFiles(const std::filesystem::path& root, bool recurse);
// Lets the user pick a folder ("Select Folder" / "Select"); empty when cancelled.
std::string SelectFolderDialog();

// ---- files ----

// Copies the bytes (4096 at a time) into a temporary file beside the destination, which then
// replaces the destination; a failure raises EFileError and leaves the destination as it was.
// Copying a file onto itself leaves it intact.
void CopyFileByStream(const std::filesystem::path& source, const std::filesystem::path& destination);
// Checks the source folder and file and the destination folder (created when missing); any problem
// is shown in one "Error Notice" box ("Src folder does not exist: ", "Src file does not exist: ",
// "Unable to create folder: ", one per line) and gives false. Otherwise CopyFileByStream (whose
// errors propagate) and true.
bool CopyFileChecked(const std::filesystem::path& source, const std::filesystem::path& destination);
// Copies every file under source that destination lacks (same relative path), each through
// CopyFileByStream, so a file is either whole or absent; files already there are never touched.
// Raises EFileError, naming the file and the reason, at the first copy that fails.
void CopyMissingFiles(const std::filesystem::path& source, const std::filesystem::path& destination);
// The "Error Notice" box: operation + "() error code: " + code, then a line break and the detail
// when there is one.
void ShowOSErrorNotice(const std::string& operation, int64_t code, const std::string& detail = "");
// Size in bytes of the file, or of the first entry matching a mask in its last part; 0 when nothing
// matches (and for folders).
int64_t GetFileSizeOf(const std::filesystem::path& path);
// Deletes the folder's files that match the mask and were last written more than `days` whole days
// ago (every matching file when days is 0); sub-folders are never touched. Returns how many
// deletions were tried.
int DeleteOldFiles(const std::filesystem::path& folder, int days, const std::string& mask);
// One mask against one name (no folder part), see the top of this file.
bool MatchesMask(std::string_view name, std::string_view mask);
// True when the last path part of the name matches one of the ";"-separated masks.
bool MatchesMaskList(std::string_view name, std::string_view masks);

// "pic_07.png" -> {"pic", ".png", 7}; "pic.png" -> {"pic", ".png", 0}; "pic_x.png" -> {"pic_x", ".png", 0}.
struct TNumberedName {
    std::string Name;
    std::string Ext; // with its dot; empty when none
    int64_t Number = 0;
};
TNumberedName SplitNumberedName(std::string_view fileName);
// The same folder with the next numbered name: ".../pic.png" -> ".../pic_01.png", ".../pic_9.png"
// -> ".../pic_10.png". A bare file name gives a bare file name.
std::string NextNumberedFileName(std::string_view path);
// While a file of that path exists, the path becomes NextNumberedFileName of itself.
void MakeUniqueNumberedFileName(std::string& path);
// The part after the last "/" or "\" (the last character always belongs to it: "a\b\" gives "b\");
// the whole text when there is none.
std::string ExtractLastPathPart(std::string_view text);

enum class TZipNameEncoding { zeDefault, zeUTF8 };
enum class TZipCompression { zcStored, zcDeflate };
// Writes the folder's own files (no sub-folders) that match the mask into a new zip archive, each
// under rootName + "/" + its name (just its name when rootName is empty), in name order. The archive
// is built under a temporary name and replaces an old one only when complete. Raises EFileError on
// failure (the old archive stays) and for a root name that is absolute or climbs out with "..".
void ZipFolder(const std::filesystem::path& zipFile, const std::filesystem::path& folder,
               const std::string& mask, const std::string& rootName,
               TZipNameEncoding encoding = TZipNameEncoding::zeDefault,
               TZipCompression compression = TZipCompression::zcDeflate);

// ---- names that come from files, archives, the network or the user ----

// True for a relative path that stays inside whatever folder it is joined to: not empty, not
// absolute, no drive letter, no NUL, no ".." part ("/" and "\" both separate parts).
bool IsSafeRelativePath(std::string_view name);
// root / name when IsSafeRelativePath(name); nothing otherwise.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, std::string_view name);

// ---- shell ----

// Runs the first command line of the list that succeeds, each given as program and arguments. The
// default starts them in the background (xdg-open, dbus-send) and never waits for them on the
// caller's thread; tests install their own.
using TShellRunner = std::function<void(const std::vector<std::vector<std::string>>& attempts)>;
TShellRunner SetShellRunner(TShellRunner runner); // returns the previous one; empty = default

// The desktop's "open" on a file, folder or web address (xdg-open); the outcome is not reported.
void ShellOpenFile(const std::string& target);
void OpenURL(const std::string& address);
void OpenFolder(const std::string& folder);
// select: the file manager shows the file selected (FileManager1 over D-Bus, else its folder is
// opened); otherwise its folder is opened.
void ShowInExplorer(const std::string& path, bool select);

// The file:// address of an absolute path, every byte but letters, digits, "-._~/" percent-encoded.
std::string FilePathToURI(const std::string& path);

namespace detail {
// Tests: treat every move as one across file systems (copy, then remove).
extern bool ForceCopyOnMove;
} // namespace detail

} // namespace lw
