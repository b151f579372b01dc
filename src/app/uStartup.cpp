#include "uStartup.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "uCommon.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

void Report(const std::string& s) {
    std::fprintf(stderr, "%s\n", s.c_str());
    if (Console) Console->Display(s, 1);
}

fs::path NoSlash(const std::string& p) {
    fs::path r(p);
    return r.has_filename() ? r : r.parent_path();
}

// Every file under A has a counterpart of the same size under B.
bool AllArrived(const std::vector<std::pair<fs::path, std::uintmax_t>>& files, const fs::path& root) {
    for (auto& [rel, size] : files) {
        std::error_code ec;
        if (!fs::exists(root / rel, ec)) return false;
        if (!fs::is_directory(root / rel, ec) && fs::file_size(root / rel, ec) != size) return false;
    }
    return true;
}

} // namespace

std::string GetProductFolderPath() {
    fs::path data = fs::path(GetUserDataFolderPath()).parent_path().parent_path();
    return data.string() + "/";
}

void CheckAndCreateFolderOrRaise(const fs::path& Folder) {
    CheckAndCreateFolder(Folder, true);
}

void MigrateUserData() {
    fs::path product = NoSlash(GetProductFolderPath());
    fs::path user = NoSlash(GetUserDataFolderPath());
    fs::path temp = NoSlash(GetTempFolder() + "Lumiwash" + RandomLetters(3));
    while (fs::exists(temp))
        temp = NoSlash(GetTempFolder() + "Lumiwash" + RandomLetters(3));
    fs::create_directories(temp); // raises on an I/O failure

    // What was there, to check that all of it arrived before the temporary copy goes.
    std::vector<std::pair<fs::path, std::uintmax_t>> files;
    for (auto& e : fs::recursive_directory_iterator(product)) {
        std::error_code ec;
        files.emplace_back(fs::relative(e.path(), product), e.is_directory() ? 0 : e.file_size(ec));
    }

    bool movedBack = false;
    try {
        if (!MoveFolderContents(product, temp))
            Report("Not all of " + product.string() + " could be moved; what stayed is still there");
        CheckAndCreateFolderOrRaise(user);
        movedBack = MoveFolderContents(temp, user) && AllArrived(files, user);
    } catch (...) {
        Report("Moving the user data did not finish; the data is kept in " + temp.string());
        throw;
    }
    if (movedBack) {
        std::error_code ec;
        fs::remove_all(temp, ec);
        fs::path nested = user / "Lumiwash x64";
        if (fs::is_directory(nested, ec)) fs::remove_all(nested, ec);
    } else {
        Report("Not all user data arrived in " + user.string() + "; the data is kept in " + temp.string());
    }
}

void MigrateUserDataIfNeeded() {
    std::error_code ec;
    if (!fs::exists(NoSlash(GetUserDataFolderPath()), ec)) MigrateUserData();
}

void CreateUserDataFolder() {
    fs::path user = NoSlash(GetUserDataFolderPath());
    std::error_code ec;
    if (fs::exists(user, ec)) return;
    CheckAndCreateFolderOrRaise(user);
    CheckAndCreateFolderOrRaise(user / "Config");
}

void CopyDefaultPaperData(const std::string& ConfigPath, const std::string& DefaultPath) {
    fs::path target = fs::path(ConfigPath) / "Data" / "Paper";
    fs::path source = fs::path(DefaultPath) / "Data" / "Paper";
    std::error_code ec;
    if (fs::exists(target, ec) || !fs::is_directory(source, ec)) return;
    CopyFolder(source, target, "*.*");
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
