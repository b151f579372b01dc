#pragma once
// The steps of the start-up sequence that touch the per-user folders: creating them, moving the
// older layout (everything directly in the product folder) into the per-user data folder, and
// seeding the default paper data.
#include <filesystem>
#include <string>

namespace lw {

// XDG data folder + "Lumiwash/" (trailing separator).
std::string GetProductFolderPath();
// Creates the folder (and its parents) when missing; raises ELumiwash "Cannot create folder <path>".
void CheckAndCreateFolderOrRaise(const std::filesystem::path& Folder);

// When the per-user data folder does not exist yet, MigrateUserData.
void MigrateUserDataIfNeeded();
// Moves the product folder's content into the per-user data folder through a temporary folder.
// The temporary folder is deleted only when everything arrived in the per-user data folder;
// otherwise it is kept and its path is reported (console and stderr). Raises on failure.
void MigrateUserData();
// When the per-user data folder is missing: create it and its "Config".
void CreateUserDataFolder();
// Copies Defaults/Data/Paper into Config/Data/Paper when the target does not exist.
void CopyDefaultPaperData(const std::string& ConfigPath, const std::string& DefaultPath);
// Replaces Config/Data/Paper/Xuan/PaperData1.qim by the default when it has the outdated size.
void ReplaceOutdatedPaperData(const std::string& ConfigPath, const std::string& DefaultPath);
inline constexpr std::uintmax_t kOutdatedPaperDataSize = 609372;

} // namespace lw
