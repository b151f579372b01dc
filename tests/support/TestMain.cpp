// The main of every test program. It pins what makes results drift between machines: the locale
// and the per-user folders (a fresh temporary XDG home per run).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "TestSupport.h"

namespace {
std::filesystem::path gTempHome;
}

namespace lw::test {
const std::filesystem::path& TempHome() { return gTempHome; }

std::filesystem::path Artifacts() {
    std::error_code ec;
    const auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}
} // namespace lw::test

int main(int argc, char** argv) {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");

    std::string tmpl = (std::filesystem::temp_directory_path() / "lumiwash-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    gTempHome = tmpl;
    std::filesystem::create_directories(gTempHome / "data");
    std::filesystem::create_directories(gTempHome / "config");
    std::filesystem::create_directories(gTempHome / "docs");
    setenv("HOME", gTempHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (gTempHome / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gTempHome / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (gTempHome / "docs").c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();

    std::error_code ec;
    if (!std::getenv("LW_KEEP_TEST_HOME")) std::filesystem::remove_all(gTempHome, ec);
    return rc;
}
