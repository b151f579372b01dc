// The settings import: a ZIP archive unpacked over a configuration folder, all or nothing.
#include <filesystem>
#include <fstream>

#include "FuzzEntry.h"
#include "uSettingsArchive.h"
#include "uUtilsFiles.h"

LW_FUZZ_TARGET(settings_import) {
    using namespace lw;
    namespace fs = std::filesystem;
    const auto file = fuzz::WriteInput("settings.zip", data, size);
    // A configuration folder as a user has one: files it keeps unless the archive holds them.
    const auto root = fuzz::FreshFolder("settings_import");
    const fs::path config = root / "Config";
    fs::create_directories(config / "Data" / "Paper");
    std::ofstream(config / "L.cfg") << "[FormSettings]\nA=1\n";
    std::ofstream(config / "Data" / "Paper" / "paper.qim") << "paper";
    try {
        ImportSettingsArchive(file, config);
    } catch (const EFileError&) {
    }
    return 0;
}
