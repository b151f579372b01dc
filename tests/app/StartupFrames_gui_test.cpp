// What a user sees while the program starts: screenshots of a desktop with a window manager, taken
// one after another from the launch until a second after the start has ended. The root window is
// black, as are the pixels of a window that is mapped but not painted: whenever the main window is
// on the screen (mapped, so asked of the server just before the shot), its area in the shot must be
// painted, neither black nor showing the screen's old pixels. The shots are kept under the build
// folder's artifacts/startup-frames.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// The share of pure black pixels (every channel below 12) in the rectangle.
double BlackShare(const QImage& img, QRect r) {
    r &= img.rect();
    if (r.isEmpty()) return 0;
    long long black = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            black += qRed(line[x]) < 12 && qGreen(line[x]) < 12 && qBlue(line[x]) < 12;
    }
    return static_cast<double>(black) / (static_cast<double>(r.width()) * r.height());
}

int RunTool(const std::vector<std::string>& args, const std::string& display,
            const fs::path& out = "/dev/null") {
    const pid_t pid = Spawn(args, {{"DISPLAY", display}}, out, "/dev/null");
    if (pid == 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The main window's client area on the screen when it is mapped (its caption names the zoom), else
// an empty rectangle.
QRect MappedMainWindow(const std::string& display, const fs::path& scratch) {
    if (RunTool({"xdotool", "search", "--onlyvisible", "--name", " Zoom ", "getwindowgeometry", "--shell"},
                display, scratch) != 0)
        return {};
    std::map<std::string, int> v;
    std::istringstream in(ReadFile(scratch));
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

} // namespace

TEST(StartupFramesGui, TheMainWindowIsNeverOnTheScreenUnpainted) {
    TDesktop desktop(TempHome() / "frames-desktop", true, "1280x1024x24");
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    const fs::path shots = ProgramUnderTest().parent_path().parent_path() / "artifacts" / "startup-frames";
    fs::remove_all(shots);
    fs::create_directories(shots);

    TAppRun run(TempHome() / "frames");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Answers("100\n"); // the language chooser: English
    // A first start makes the per-user folder and answers the language: the second is a warm start.
    ASSERT_EQ(run.RunStarted(), 0);

    run.QuitOnRequest();
    run.Start();
    struct TShot {
        fs::path File;
        QRect Main;
    };
    std::vector<TShot> taken;
    std::chrono::steady_clock::time_point startedAt{};
    bool started = false;
    for (int k = 0; run.Running(); ++k) {
        ASSERT_LT(k, 3000) << "the start did not end";
        TShot s{shots / (std::to_string(1000 + k).substr(1) + ".png"),
                MappedMainWindow(desktop.Display, run.Home / "geometry")};
        if (RunTool({"import", "-window", "root", s.File.string()}, desktop.Display) == 0) taken.push_back(s);
        if (!started && fs::exists(run.Home / "started")) {
            started = true;
            startedAt = std::chrono::steady_clock::now();
        }
        if (started && std::chrono::steady_clock::now() - startedAt > std::chrono::seconds(1)) break;
    }
    ASSERT_TRUE(started) << "the program never finished its start";
    run.Quit();
    EXPECT_EQ(run.Wait(), 0);

    int withMain = 0;
    for (const TShot& s : taken) {
        if (s.Main.isEmpty()) continue;
        ++withMain;
        QImage img(QString::fromStdString(s.File.string()));
        ASSERT_FALSE(img.isNull()) << s.File;
        img = img.convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(BlackShare(img, s.Main), 0.05) << "the main window unpainted on " << s.File;
    }
    // The last shots, a second after the start, show the main window.
    EXPECT_GE(withMain, 1);
}
