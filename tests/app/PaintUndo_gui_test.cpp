// The program on a desktop of its own (Xvfb with a window manager), driven by real X events: five
// strokes with auto-settle on, each left to settle, then five Ctrl+Z leave the paper blank. The
// program runs with "debug" so that its console tells how many settles ran. Screenshots:
// build/artifacts/paint_undo_painted.png (before the undos, through a first run) and
// paint_undo_blank.png (after them).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// The main window's place on the screen: "X Y" of its top-left corner (from xdotool).
bool MainWindowAt(const TDesktop& desktop, const fs::path& dir, int& x, int& y) {
    const fs::path out = dir / "geometry";
    const std::string cmd = desktop.On("xdotool search --sync --onlyvisible --classname lumiwash getwindowgeometry --shell %1 > ") +
                            out.string();
    if (std::system(cmd.c_str()) != 0) return false;
    const std::string g = ReadFile(out);
    const auto X = g.find("X="), Y = g.find("Y=");
    if (X == std::string::npos || Y == std::string::npos) return false;
    x = std::atoi(g.c_str() + X + 2);
    y = std::atoi(g.c_str() + Y + 2);
    return true;
}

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
    struct Case {
        const char* name;
        int undos;
        bool blank;
        const char* shot;
    };
    // The first run keeps its paint (the picture with the strokes); the second takes it back.
    const Case cases[] = {{"no undo", 0, false, "paint_undo_painted"}, {"five undos", 5, true, "paint_undo_blank"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = TempHome() / (std::string("paintundo-") + c.shot);
        fs::remove_all(home);
        const fs::path shot = artifacts / (std::string(c.shot) + ".png"),
                       viewer = artifacts / (std::string(c.shot) + "_viewer.png");
        fs::remove(shot);
        fs::remove(viewer);
        TAppRun run(home);
        run.Env["DISPLAY"] = desktop.Display;
        run.Env["QT_QPA_PLATFORM"] = "xcb";
        run.Env["LW_TEST_SCREENSHOT"] = shot.string();
        run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
        run.Args = {"debug"};
        run.Answers("100\n");
        run.QuitOnRequest();
        run.Start();
        ASSERT_TRUE(run.WaitStarted());
        int wx = 0, wy = 0;
        ASSERT_TRUE(MainWindowAt(desktop, home, wx, wy));
        // Five strokes across the left of the paper, each followed by moves that keep the frames
        // going while the automatic settler counts down and settles.
        std::vector<int> rows;
        std::string cmd = desktop.On("xdotool");
        for (int s = 0; s < 5; ++s) {
            const int y = 220 + s * 70, x0 = 200, x1 = 560;
            rows.push_back(y);
            cmd += " mousemove " + std::to_string(wx + x0) + " " + std::to_string(wy + y) + " sleep 0.3 mousedown 1";
            for (int i = 1; i <= 20; ++i)
                cmd += " mousemove " + std::to_string(wx + x0 + (x1 - x0) * i / 20) + " " + std::to_string(wy + y) +
                       " sleep 0.04";
            cmd += " mouseup 1";
            // Twelve seconds of small moves below the paper's strokes.
            for (int i = 0; i < 24; ++i)
                cmd += " mousemove " + std::to_string(wx + 640 + (i % 2) * 6) + " " + std::to_string(wy + 640) +
                       " sleep 0.5";
        }
        for (int i = 0; i < c.undos; ++i)
            cmd += " key ctrl+z sleep 0.8";
        cmd += " sleep 2";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        run.Quit();
        ASSERT_EQ(run.Wait(), 0);

        const std::string console = run.ConsoleText();
        int settles = 0;
        for (size_t at = console.find("TPaintSettler.SettlePaint() starts"); at != std::string::npos;
             at = console.find("TPaintSettler.SettlePaint() starts", at + 1))
            ++settles;
        EXPECT_GE(settles, 5) << "the strokes were not auto-settled";
        const QImage picture(QString::fromStdString(viewer.string()));
        ASSERT_FALSE(picture.isNull());
        // The viewer's picture starts at the canvas, below the menu bar: the rows shift by its height.
        const int menu = 30;
        std::vector<int> canvasRows;
        for (int r : rows)
            canvasRows.push_back(r - menu);
        const int paint = PaintAlong(picture, canvasRows, 240, 520);
        if (c.blank)
            EXPECT_LT(paint, 40) << "paint left after five Ctrl+Z (" << settles << " settles)";
        else
            EXPECT_GT(paint, 2000) << "the strokes did not paint";
    }
}
