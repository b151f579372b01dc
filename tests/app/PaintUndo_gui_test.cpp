// The program on a desktop of its own (Xvfb with a window manager), driven by real X events: five
// strokes with auto-settle on, each left to settle, then five Ctrl+Z leave the paper blank. The
// screens: build/artifacts/paint_undo_painted.png (the strokes) and paint_undo.png (after the undos;
// the canvas alone in paint_undo_viewer.png).
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "AppRunner.h"
#include "ScreenWaits.h"
#include "TestDesktop.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// Painted pixels along the strokes' rows of the viewer's picture (the paper is near white).
int PaintAlong(const QImage& img, const std::vector<int>& rows, int x0, int x1) {
    int n = 0;
    for (int r : rows)
        for (int y = r - 10; y <= r + 10; ++y)
            for (int x = x0; x <= x1; ++x)
                if (img.valid(x, y) && qGray(img.pixel(x, y)) < 170) ++n;
    return n;
}

} // namespace

TEST(PaintUndoGui, FiveCtrlZAfterFiveAutoSettledStrokesLeaveThePaperBlank) {
    TDesktop desktop(TempHome() / "paintundo-screen", true);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb and openbox are needed (tools/apt-packages.txt)";
    const fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path home = TempHome() / "paintundo";
    fs::remove_all(home);
    const fs::path shot = artifacts / "paint_undo.png", viewer = artifacts / "paint_undo_viewer.png";
    fs::remove(shot);
    fs::remove(viewer);
    TAppRun run(home);
    // The settle countdown at its shortest (the panel's time adjustment all the way down): each stroke
    // is settled, and saved as its undo step, on the first frame after the pen lifts, instead of after
    // some thirty frames that take half a minute on a two-core machine.
    fs::create_directories(run.UserData() / "Config");
    std::ofstream(run.UserData() / "Config" / "L_extra.cfg")
        << "[FormHUDSettlePaint]\nscGPTrackBar_SpeedAdjust.Value=-8\n";
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
    run.Answers("100\n");
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted());
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(MainWindowGeometry(desktop, home, wx, wy, ww, wh));
    // Five strokes across the left of the paper, each followed by small moves that keep the frames
    // going (the settler counts simulated frames) until the automatic settler has made its first pass,
    // the one that saves the undo step (the console says so), so that each stroke is one settled undo
    // step of its own.
    auto settlesDone = [&run] {
        int n = 0;
        std::istringstream lines(run.ConsoleText());
        for (std::string l; std::getline(lines, l);)
            n += l.find("Auto settle pass 1,") != std::string::npos;
        return n;
    };
    std::vector<int> rows;
    for (int s = 0; s < 5; ++s) {
        const int y = 220 + s * 70, x0 = 200, x1 = 560;
        rows.push_back(y);
        std::string cmd = desktop.On("xdotool") + XdoDrag(wx + x0, wy + y, wx + x1, wy + y, 20, 0.3, 0.04);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        for (int i = 0; settlesDone() <= s; ++i) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "stroke " << s + 1 << " never settled";
            cmd = desktop.On("xdotool mousemove ") + std::to_string(wx + 700 + (i % 2) * 6) + " " +
                  std::to_string(wy + 700) + " sleep 0.25";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    // The screen with the five strokes, then five Ctrl+Z.
    const fs::path painted = artifacts / "paint_undo_painted.png";
    fs::remove(painted);
    ASSERT_EQ(std::system(desktop.On("import -window root " + painted.string()).c_str()), 0);
    std::string cmd = desktop.On("xdotool");
    for (int i = 0; i < 5; ++i)
        cmd += " key ctrl+z sleep 0.8";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Undos that ran, none refused: each writes its time to the console. On a busy machine an undo
    // takes longer than the keys' pacing, so the quit waits (bounded) until all five have run.
    auto undosRun = [&run] {
        int n = 0;
        std::istringstream lines(run.ConsoleText());
        for (std::string l; std::getline(lines, l);)
            n += l.find("Undo ") != std::string::npos && l.find(" ms") != std::string::npos &&
                 l.find("Save") == std::string::npos;
        return n;
    };
    for (int i = 0; i < 600 && undosRun() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the frames after the last undo
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    // The five strokes were on the screen before the undos.
    const QImage before(QString::fromStdString(painted.string()));
    ASSERT_FALSE(before.isNull());
    std::vector<int> screenRows;
    for (int r : rows)
        screenRows.push_back(wy + r);
    EXPECT_GT(PaintAlong(before, screenRows, wx + 240, wx + 520), 2000) << "the strokes did not paint";
    // Five undos ran, none refused.
    const std::string console = run.ConsoleText();
    EXPECT_EQ(undosRun(), 5);
    EXPECT_EQ(console.find("UNDO blocked"), std::string::npos);
    const QImage picture(QString::fromStdString(viewer.string()));
    ASSERT_FALSE(picture.isNull());
    // The viewer's picture starts at the canvas, below the menu bar.
    const int menu = 30;
    std::vector<int> canvasRows;
    for (int r : rows)
        canvasRows.push_back(r - menu);
    EXPECT_LT(PaintAlong(picture, canvasRows, 240, 520), 40) << "paint left after five Ctrl+Z";
}
