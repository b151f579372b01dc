// "cmake --install" into a fresh prefix, as a user installs the program: the program folder with its
// data, the link on the PATH, the menu entry, the AppStream file, the icons and the artwork type, each
// checked by the desktop's own tools; then, for a user whose desktop knows only this prefix, a saved
// artwork is of the artwork type and the type opens with our entry.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SimModuleTest.h"
#include "TestSupport.h"
#include "uArtworkFiles.h"
#include "uFileAssociation.h"
#include "uFileIO.h"
#include "uPaper.h"
#include "uZipManager.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

struct TRun {
    int Status = -1;
    std::string Output; // stdout and stderr
};

TRun Shell(const std::string& command) {
    TRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.Output.append(buf.data(), n);
    const int status = pclose(p);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const fs::path& p) {
    std::string q = "'";
    for (char c : p.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

class DesktopInstall : public SimModuleTest {};

TEST_F(DesktopInstall, TheInstalledProgramIsInTheMenuWithItsIconAndOpensSavedArtworks) {
    for (const char* tool : {"desktop-file-validate", "update-desktop-database", "appstreamcli", "xdg-mime",
                             "mimetype", "update-mime-database"})
        ASSERT_EQ(Shell(std::string("command -v ") + tool).Status, 0)
            << tool << " is missing: install the packages of tools/apt-packages.txt";
    const fs::path root = TempHome() / "install";
    fs::remove_all(root);
    const fs::path prefix = root / "prefix", home = root / "home";
    fs::create_directories(home);

    // A saved artwork, as the program writes it.
    ASSERT_TRUE(StartThroughStartup({256, 192}));
    BindArtworkFiles(*sim);
    ZipManager.UseThread = false;
    const fs::path artwork = home / "Sketch.qaw";
    ASSERT_TRUE(SaveArtwork(artwork, *Paper, false)) << FileIOManager.LastErrorMsg;
    ZipManager.UseThread = true;

    const TRun install =
        Shell(std::string(LW_CMAKE_COMMAND) + " --install " + Quote(LW_BINARY_DIR) + " --prefix " + Quote(prefix));
    ASSERT_EQ(install.Status, 0) << install.Output;

    // The program folder keeps its data beside the executable; the PATH's link reaches it.
    const fs::path program = prefix / "lib" / "lumiwash";
    EXPECT_TRUE(fs::is_regular_file(program / "lumiwash"));
    EXPECT_TRUE(fs::is_regular_file(program / "Default" / "L.cfg"));
    EXPECT_TRUE(fs::is_directory(program / "Lib"));
    EXPECT_TRUE(fs::is_directory(program / "locale"));
    EXPECT_EQ(fs::canonical(prefix / "bin" / "lumiwash"), fs::canonical(program / "lumiwash"));
    // The manual page of the command line, and the installed program answering it.
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1/lumiwash.1"));
    const TRun version = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Quote(prefix / "bin" / "lumiwash") + " --version");
    EXPECT_EQ(version.Status, 0) << version.Output;
    EXPECT_EQ(version.Output.rfind("Lumiwash ", 0), 0u) << version.Output;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const fs::path dir = prefix / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size));
        EXPECT_TRUE(fs::is_regular_file(dir / "apps" / "lumiwash.png")) << size;
        EXPECT_TRUE(fs::is_regular_file(dir / "mimetypes" / "lumiwash-artwork.png")) << size;
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/lumiwash.svg"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/mimetypes/lumiwash-artwork.svg"));

    const fs::path entry = prefix / "share/applications" / (std::string(kDesktopAppId) + ".desktop");
    const TRun entryCheck = Shell("desktop-file-validate " + Quote(entry));
    EXPECT_EQ(entryCheck.Status, 0) << entryCheck.Output;
    EXPECT_EQ(entryCheck.Output, "") << "warnings count too";
    const TRun metaCheck =
        Shell("appstreamcli validate --no-net " +
            Quote(prefix / "share/metainfo" / (std::string(kDesktopAppId) + ".metainfo.xml")));
    EXPECT_EQ(metaCheck.Status, 0) << metaCheck.Output;

    // A user whose desktop knows the system's types and this prefix, nothing of their own yet.
    const std::string env = "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u "
                            "GNOME_DESKTOP_SESSION_ID HOME=" +
                            Quote(home) + " XDG_DATA_HOME=" + Quote(home / ".local/share") +
                            " XDG_CONFIG_HOME=" + Quote(home / ".config") + " XDG_DATA_DIRS=" +
                            Quote(prefix / "share") + ":/usr/local/share:/usr/share ";
    const std::string type = FileAssociationPaths(kArtworkProgId).MimeType;
    const TRun filetype = Shell(env + "xdg-mime query filetype " + Quote(artwork));
    EXPECT_EQ(Trim(filetype.Output), type);
    const TRun opener = Shell(env + "xdg-mime query default " + type);
    EXPECT_EQ(Trim(opener.Output), std::string(kDesktopAppId) + ".desktop");
    fs::remove_all(root);
}

} // namespace
