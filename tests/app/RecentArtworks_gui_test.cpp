// Under Xvfb with a window manager, as a new user meets it: paint on a new artwork, wait past an
// auto-save (the auto-save rows of the settings set to one minute), then Ctrl+S asks where to save
// instead of writing into the AutoSave folder; save a second artwork, open both again, restart: both
// are in Recent Artwork, with their previews. Each step starts from what a user met: the title
// became the auto-save's "yyyymmdd_hhnn", Ctrl+S wrote silently into the AutoSave folder, and the
// recent list stayed empty after saves and loads. The last artwork opens at a start only when
// "Restore last opened files" is on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "uIniFile.h"
#include "uIniFileIO.h"
#include "uSettingDefs.h"
#include "uSettingsPersistence.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

std::string RowKey(lw::TSettingsCtl c) {
    return lw::ScramblePropertyName(lw::SettingStoredKey(lw::SettingDef(lw::TSettingId(c))));
}

// The main window's position and size on the screen ("" when it is not found).
struct TGeometry {
    int X = 0, Y = 0, W = 0, H = 0;
};
TGeometry MainWindow(const TDesktop& desktop, const fs::path& scratch) {
    const fs::path out = scratch / "geometry";
    const std::string cmd =
        desktop.On("xdotool search --onlyvisible --name ' - Lumiwash$' getwindowgeometry --shell") + " > '" +
        out.string() + "' 2>/dev/null";
    TGeometry g;
    if (std::system(cmd.c_str()) != 0) return g;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X") g.X = v;
        if (k == "Y") g.Y = v;
        if (k == "WIDTH") g.W = v;
        if (k == "HEIGHT") g.H = v;
    }
    return g;
}

bool AnyArtworkIn(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".qaw") return true;
    return false;
}

} // namespace

TEST(RecentArtworksGui, AutoSaveStaysACopySaveAsksWhereAndRecentArtworksSurviveARestart) {
    TDesktop desktop(TempHome() / "recent-screen", true, "1600x1000x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    TAppRun run(TempHome() / "recent");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    const fs::path art = run.Home / "art";
    fs::create_directories(art);
    // The first start writes the configuration; the auto-save rows then say: on, every minute.
    run.Answers("100\n"); // the language chooser: English
    ASSERT_EQ(run.RunStarted(), 0);
    const fs::path cfg = run.UserData() / "Config" / "L.cfg";
    {
        lw::TIniFile ini(cfg);
        ini.WriteString("DialogSystemSettings", RowKey(lw::TSettingsCtl::CheckBox_AutoSave), "TRUE");
        ini.WriteString("DialogSystemSettings", RowKey(lw::TSettingsCtl::ComboBox_AutoSave_Interval), "0");
        ASSERT_TRUE(ini.UpdateFile());
    }
    const fs::path autoSave = run.UserData() / "AutoSave";

    // The second start: every question in the order it comes.
    run.Answers("OK\n" // "No stylus detected"
                "File " +
                (art / "first.qaw").string() +
                "\n" // Ctrl+S of the new artwork
                "File " +
                (art / "second.qaw").string() +
                "\n" // Save As
                "File " +
                (art / "first.qaw").string() +
                "\n" // Ctrl+O
                "File " +
                (art / "second.qaw").string() + "\n"); // Ctrl+O
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()) << run.ConsoleText();
    TGeometry g;
    ASSERT_TRUE(WaitUntilSeconds([&] { return (g = MainWindow(desktop, run.Home)).W > 0; }, 60));
    const std::string activate =
        desktop.On("xdotool search --onlyvisible --name ' - Lumiwash$' windowactivate --sync");
    auto drag = [&](double y) {
        const int x0 = g.X + g.W * 35 / 100, x1 = g.X + g.W * 55 / 100, yy = g.Y + int(g.H * y);
        std::string cmd = activate + " mousemove " + std::to_string(x0) + " " + std::to_string(yy) +
                          " sleep 0.3 mousedown 1";
        for (int i = 1; i <= 20; ++i)
            cmd += " mousemove " + std::to_string(x0 + (x1 - x0) * i / 20) + " " +
                   std::to_string(yy + i * 2) + " sleep 0.05";
        cmd += " mouseup 1 sleep 1";
        return std::system(cmd.c_str()) == 0;
    };
    auto key = [&](const std::string& keys) { return std::system((activate + " key " + keys).c_str()) == 0; };
    // The window's title names the artwork.
    auto titled = [&](const std::string& name) {
        const std::string cmd =
            desktop.On("xdotool search --onlyvisible --name '^" + name + " \\(' >/dev/null 2>&1");
        return std::system(cmd.c_str()) == 0;
    };
    ASSERT_TRUE(drag(0.45));
    // The auto-save's minute (with the pointer at rest) writes the recovery copy.
    ASSERT_TRUE(WaitUntilSeconds([&] { return AnyArtworkIn(autoSave); }, 240)) << run.ConsoleText();
    EXPECT_TRUE(titled("New Artwork")) << "the auto-save names nothing";
    // Its pack ends before the user's save begins (the save waits for it otherwise).
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Ctrl+S: the save dialog, in a folder of the user's, and the artwork written there.
    ASSERT_TRUE(key("ctrl+s"));
    ASSERT_TRUE(WaitUntilSeconds([&] { return fs::exists(art / "first.qaw"); }, 120)) << run.Asked();
    std::string saveDialog;
    {
        std::istringstream in(run.Asked());
        for (std::string l; std::getline(in, l);)
            if (l.rfind("SaveFile ", 0) == 0 && saveDialog.empty()) saveDialog = l;
    }
    ASSERT_FALSE(saveDialog.empty()) << run.Asked();
    EXPECT_EQ(saveDialog.find(autoSave.string()), std::string::npos) << saveDialog;
    EXPECT_EQ(saveDialog.find("SaveFile " + run.UserData().string()), std::string::npos) << saveDialog;
    EXPECT_TRUE(AnyArtworkIn(autoSave)) << "the recovery copy stays";
    EXPECT_TRUE(WaitUntilSeconds([&] { return titled("first"); }, 30)) << "the saved artwork names the window";

    // A second artwork by Save As, then both opened again.
    ASSERT_TRUE(drag(0.6));
    ASSERT_TRUE(key("ctrl+shift+s"));
    ASSERT_TRUE(WaitUntilSeconds([&] { return fs::exists(art / "second.qaw"); }, 120)) << run.Asked();
    ASSERT_TRUE(WaitUntilSeconds([&] { return titled("second"); }, 30));
    ASSERT_TRUE(key("ctrl+o"));
    ASSERT_TRUE(WaitUntilSeconds([&] { return titled("first"); }, 120)) << run.Asked();
    ASSERT_TRUE(key("ctrl+o"));
    ASSERT_TRUE(WaitUntilSeconds([&] { return titled("second"); }, 120)) << run.Asked();
    run.Quit();
    ASSERT_EQ(run.Wait(), 0) << run.Asked();
    int opens = 0;
    {
        std::istringstream in(run.Asked());
        for (std::string l; std::getline(in, l);)
            opens += l.rfind("OpenFile ", 0) == 0;
    }
    EXPECT_EQ(opens, 2) << run.Asked();
    for (const char* name : {"first_preview.jpg", "second_preview.jpg"})
        EXPECT_TRUE(fs::exists(art / name)) << name;

    // The restart: both in the one list, newest first, each with its preview.
    const fs::path recent = run.UserData() / "Config" / "RecentFiles.txt";
    ASSERT_TRUE(fs::exists(recent));
    run.Answers("OK\n");
    ASSERT_EQ(run.RunStarted(), 0);
    const std::string list = lw::DecodeTextBytes(ReadFile(recent));
    EXPECT_EQ(list, (art / "second").string() + "\n" + (art / "first").string() + "\n");
    EXPECT_NE(run.ConsoleText().find("Recent Artwork: 2 entries, 2 with preview"), std::string::npos)
        << run.ConsoleText();
    // "Restore last opened files" is off at first: the restart opened nothing. Switched on, the next
    // start opens the last artwork.
    const std::string load = "LoadArtworkWithChecking : ";
    EXPECT_EQ(run.ConsoleText().find(load), std::string::npos) << run.ConsoleText();
    {
        lw::TIniFile ini(run.UserData() / "Config" / "L.cfg");
        ini.WriteString("DialogSystemSettings",
                        lw::ScramblePropertyName(lw::SettingStoredKey(
                            lw::SettingDef(lw::TSettingId(lw::TSystemSettingsCtl::CheckBox_Restore_Last_Files)))),
                        "TRUE");
        ASSERT_TRUE(ini.UpdateFile());
    }
    run.Answers("OK\n");
    ASSERT_EQ(run.RunStarted(), 0);
    EXPECT_NE(run.ConsoleText().find(load + (art / "second").string()), std::string::npos) << run.ConsoleText();
}
