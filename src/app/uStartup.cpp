#include "uStartup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "uCommon.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

namespace detail {
std::function<void(const fs::path&)> OnMigrationStep;
} // namespace detail

namespace {

void Report(const std::string& s) {
    std::fprintf(stderr, "%s\n", s.c_str());
    if (Console) Console->Display(s, 1);
}

fs::path NoSlash(const std::string& p) {
    fs::path r(p);
    return r.has_filename() ? r : r.parent_path();
}

std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> list;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        list.push_back(it->path());
    std::sort(list.begin(), list.end());
    return list;
}

bool IsMarkedStaging(const fs::path& staging) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(staging, ec)) &&
           fs::is_regular_file(fs::symlink_status(staging / kMigrationMarkerName, ec));
}

// Moves every entry of `from` into `to`, except the names given; returns the entries that stayed.
std::vector<fs::path> MoveEntries(const fs::path& from, const fs::path& to,
                                  const std::vector<std::string>& skip) {
    std::vector<fs::path> stayed;
    for (const fs::path& e : Entries(from)) {
        const std::string name = e.filename().string();
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        if (MovePath(e, to / e.filename())) {
            if (detail::OnMigrationStep) detail::OnMigrationStep(to / e.filename());
        } else {
            stayed.push_back(e);
        }
    }
    return stayed;
}

// The move itself, from whatever point an earlier run reached: the product folder's remaining
// entries into the staging folder, the per-user data folder, the staging folder's entries into it,
// and the staging folder removed once it holds nothing but its marker.
void FinishMigration(const fs::path& staging) {
    const fs::path product = NoSlash(GetProductFolderPath());
    const fs::path user = NoSlash(GetUserDataFolderPath());
    const std::string userName = user.filename().string();

    std::vector<fs::path> stayed = MoveEntries(product, staging, {userName});
    CheckAndCreateFolderOrRaise(user);
    const std::vector<fs::path> inStaging = MoveEntries(staging, user, {kMigrationMarkerName});
    stayed.insert(stayed.end(), inStaging.begin(), inStaging.end());
    SetUserDataJustMoved(true);

    if (!stayed.empty()) {
        for (const fs::path& p : stayed)
            Report("Cannot move " + p.string() + " into " + user.string() +
                   "; it is kept there and moved at the next start");
        return;
    }
    std::error_code ec;
    fs::remove(staging / kMigrationMarkerName, ec);
    if (!fs::remove(staging, ec)) Report("Cannot remove " + staging.string() + ": " + ec.message());
}

} // namespace

std::string GetProductFolderPath() {
    fs::path data = fs::path(GetUserDataFolderPath()).parent_path().parent_path();
    return data.string() + "/";
}

void CheckAndCreateFolderOrRaise(const fs::path& Folder) {
    std::error_code ec;
    const fs::file_status st = fs::status(Folder, ec);
    if (fs::exists(st) && !fs::is_directory(st))
        throw EFileError("Cannot create folder " + Folder.string() + ": a file of that name is in the way");
    if (fs::is_directory(st)) return;
    fs::create_directories(Folder, ec);
    if (ec) throw EFileError("Cannot create folder " + Folder.string() + ": " + ec.message());
}

fs::path GetMigrationStagingPath() {
    return NoSlash(GetProductFolderPath()).parent_path() / "Lumiwash.migrating";
}

void MigrateUserData() {
    const fs::path staging = GetMigrationStagingPath();
    if (!IsMarkedStaging(staging)) {
        // An empty folder of that name is one a start made and was stopped before marking it.
        std::error_code ec;
        const bool ours = fs::is_directory(fs::symlink_status(staging, ec)) && fs::is_empty(staging, ec);
        if (!ours && fs::exists(fs::symlink_status(staging, ec)))
            throw EFileError("Cannot move the user data: " + staging.string() +
                             " is in the way and is not a staging folder of this program");
        CheckAndCreateFolderOrRaise(staging);
        std::ofstream marker(staging / kMigrationMarkerName);
        marker << "Moving " << GetProductFolderPath() << " into " << GetUserDataFolderPath() << "\n";
        marker.close();
        if (!marker) throw EFileError("Cannot write " + (staging / kMigrationMarkerName).string());
    }
    FinishMigration(staging);
}

bool ResumeUserDataMigration() {
    const fs::path staging = GetMigrationStagingPath();
    if (!IsMarkedStaging(staging)) return false;
    Report("Finishing the move of the user data left in " + staging.string());
    FinishMigration(staging);
    return true;
}

void MigrateUserDataIfNeeded() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(NoSlash(GetUserDataFolderPath()), ec))) MigrateUserData();
}

void CreateUserDataFolder() {
    fs::path user = NoSlash(GetUserDataFolderPath());
    std::error_code ec;
    if (fs::exists(fs::symlink_status(user, ec)) && fs::is_directory(user, ec)) return;
    CheckAndCreateFolderOrRaise(user);
    CheckAndCreateFolderOrRaise(user / "Config");
}

void CopyDefaultPaperData(const std::string& ConfigPath, const std::string& DefaultPath) {
    fs::path target = fs::path(ConfigPath) / "Data" / "Paper";
    fs::path partial = fs::path(ConfigPath) / "Data" / "Paper.partial";
    fs::path source = fs::path(DefaultPath) / "Data" / "Paper";
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return;
    if (fs::exists(fs::symlink_status(target, ec))) {
        // The folder may have been started by another writer (the paper presets' factory copy) that
        // was cut short: files it lacks are completed; the user's own files are never overwritten.
        if (!fs::is_directory(target, ec)) return;
        try {
            CopyMissingFiles(source, target);
        } catch (const std::exception& e) {
            Report(e.what());
            return;
        }
        // The staging copy of a start that was cut short is no longer needed.
        fs::remove_all(partial, ec);
        return;
    }
    // An earlier copy that did not finish is completed (every file is copied again over it).
    if (!CopyFolder(source, partial, "*.*")) return;
    if (std::rename(partial.c_str(), target.c_str()) != 0)
        Report("Cannot rename " + partial.string() + " to " + target.string() + ": " + std::strerror(errno));
}

void ReplaceOutdatedPaperData(const std::string& ConfigPath, const std::string& DefaultPath) {
    fs::path user = fs::path(ConfigPath) / "Data" / "Paper" / "Xuan" / "PaperData1.qim";
    fs::path def = fs::path(DefaultPath) / "Data" / "Paper" / "Xuan" / "PaperData1.qim";
    std::error_code ec;
    if (!fs::is_regular_file(user, ec) || fs::file_size(user, ec) != kOutdatedPaperDataSize) return;
    if (!fs::is_regular_file(def, ec)) return;
    try {
        CopyFileChecked(def, user);
    } catch (const std::exception& e) {
        Report("Cannot replace " + user.string() + ": " + e.what());
    }
}

} // namespace lw
