#pragma once
// The steps of the start-up sequence that touch the per-user folders: creating them, moving the
// older layout (everything directly in the product folder) into the per-user data folder, and
// seeding the default paper data.
//
// Moving the older layout goes through a staging folder beside the product folder, on the same file
// system, so every step is a rename. A marker file inside it says what it is; a start that finds it
// (the previous one was killed or failed half-way) finishes the move before anything else.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace lw {

// XDG data folder + "Lumiwash/" (trailing separator).
std::string GetProductFolderPath();
// Creates the folder (and its parents) when missing; raises ELumiwash "Cannot create folder <path>"
// with the reason (a file in the way, no permission).
void CheckAndCreateFolderOrRaise(const std::filesystem::path& Folder);

// The staging folder of the older layout's move: beside the product folder.
std::filesystem::path GetMigrationStagingPath();
// The marker file inside the staging folder; never moved with the user's files.
inline constexpr const char* kMigrationMarkerName = ".lumiwash-migration";

// When the per-user data folder does not exist yet, MigrateUserData.
void MigrateUserDataIfNeeded();
// Moves the product folder's content into the per-user data folder through the staging folder.
// Entries that cannot move stay where they are (product or staging folder), are reported (console
// and stderr) and are tried again at the next start; nothing is deleted. Raises when a folder cannot
// be created.
void MigrateUserData();
// When a staging folder is left from an interrupted move: finishes it (MigrateUserData's remaining
// steps). Returns whether one was found.
bool ResumeUserDataMigration();
// When the per-user data folder is missing: create it and its "Config". Raises when the path is
// taken by something that is not a folder.
void CreateUserDataFolder();
// Copies Defaults/Data/Paper into Config/Data/Paper when the target does not exist. The copy is made
// under "Paper.partial" and renamed when complete, so an interrupted copy is finished next time.
void CopyDefaultPaperData(const std::string& ConfigPath, const std::string& DefaultPath);
// Replaces Config/Data/Paper/Xuan/PaperData1.qim by the default when it has the outdated size.
void ReplaceOutdatedPaperData(const std::string& ConfigPath, const std::string& DefaultPath);
inline constexpr std::uintmax_t kOutdatedPaperDataSize = 609372;

namespace detail {
// Tests: called after each entry the migration moved (the entry's new path).
extern std::function<void(const std::filesystem::path&)> OnMigrationStep;
} // namespace detail

} // namespace lw
