#pragma once
// The user configuration folder as one archive: export packs it into a ZIP file, import unpacks such
// an archive over it, factory reset deletes it. No Qt; the system settings dialog asks the user and
// shows the outcome.
//
// Import is all or nothing: the archive is unpacked and checked whole in a staging folder beside the
// configuration folder, the files the archive does not hold are copied in beside them, and only
// then does the staging folder take the configuration folder's place (two renames). Any failure
// leaves the configuration folder as it was and raises EFileError with the reason.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace lw {

// The most an imported archive may unpack to.
inline constexpr int64_t MaxSettingsArchiveBytes = int64_t(256) * 1024 * 1024;

// "LumiwashSettings_" + yyyymmdd_hhnn + ".zip" for the local time given.
std::string SettingsArchiveName(const std::tm& LocalTime);
// The same for the current local time.
std::string SettingsArchiveName();

// Packs every file of the folder and its sub-folders (relative "/" names, no entries for folders,
// deflate) into the archive. The process's current folder is not touched. Raises EFileError.
void ExportSettingsArchive(const std::filesystem::path& Archive, const std::filesystem::path& ConfigFolder);

// Unpacks the archive over the configuration folder (see above). Refused, with nothing written:
// not a ZIP archive, a damaged or truncated one, encrypted entries, names leaving the folder or
// absolute, entries whose sizes do not match, the same name twice, more than
// MaxSettingsArchiveBytes unpacked. Raises EFileError.
void ImportSettingsArchive(const std::filesystem::path& Archive, const std::filesystem::path& ConfigFolder);

} // namespace lw
