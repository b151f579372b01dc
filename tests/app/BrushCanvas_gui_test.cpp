// Under Xvfb: the program's canvas shows the brush over the paper (the tufts with their dark outline
// and the handle), on the screen as in the viewer buffer, and a mouse drag of real X events (xdotool)
// paints a stroke. The screenshots are kept as build/artifacts/brush.png and brush_drag.png.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "ScreenCanvas.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

TEST(BrushCanvasGui, TheCanvasShowsTheBrushOverThePaper) {
    TDesktop desktop(TempHome() / "brushcanvas-screen", false);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb is needed (tools/apt-packages.txt)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path shot = artifacts / "brush.png", viewer = artifacts / "brush_canvas_viewer.png";
    fs::remove(shot);
    fs::remove(viewer);

    TAppRun run(TempHome() / "brushcanvas");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
    run.Answers("100\n");
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted());
    // The brush fades out ten seconds after the last input, and a loaded machine can spend them
    // starting up: a pointer moved over the paper's middle wakes it, and the shots follow within
    // the next frames.
    ASSERT_EQ(std::system(desktop.On("xdotool mousemove 640 500 sleep 0.2 mousemove 660 520 sleep 3").c_str()), 0);
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    const QImage buffer(QString::fromStdString(viewer.string()));
    const QImage screen(QString::fromStdString(shot.string()));
    ASSERT_FALSE(buffer.isNull());
    ASSERT_FALSE(screen.isNull());
    // The outlined tufts: dark blue pixels near the paper's middle; the handle: a pale wood shade.
    int outline = 0, wood = 0, sameOnScreen = 0;
    const int top = CanvasTop(screen, buffer); // the canvas sits below the menu bar
    const int w = buffer.width(), h = buffer.height();
    for (int y = h / 4; y < h * 3 / 4; ++y)
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            const QRgb c = buffer.pixel(x, y);
            const bool dark = qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > qRed(c);
            const bool pale = qRed(c) > 150 && qRed(c) < 235 && qBlue(c) < qRed(c) - 15;
            outline += dark;
            wood += pale;
            if ((dark || pale) && top >= 0 && screen.pixel(x, top + y) == c) ++sameOnScreen;
        }
    EXPECT_GT(outline, 30) << "the tufts' outline";
    // The resting brush stands upright, so from above the handle shows little more than its end.
    EXPECT_GT(wood, 5) << "the handle";
    EXPECT_GT(sameOnScreen, (outline + wood) / 2) << "the window shows the viewer's picture";
}

// The whole composition under real pointer events: a left drag across the paper leaves paint along
// its path. (A panel's setting once made every press refuse the stroke while the in-process tests,
// which drive the stroke funnel directly, still painted.)
TEST(BrushCanvasGui, AMouseDragOnThePaperPaints) {
    TDesktop desktop(TempHome() / "brushdrag-screen", false);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb is needed (tools/apt-packages.txt)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path shot = artifacts / "brush_drag.png", viewer = artifacts / "brush_drag_viewer.png";
    fs::remove(shot);
    fs::remove(viewer);

    TAppRun run(TempHome() / "brushdrag");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
    run.Answers("100\n");
    run.QuitOnRequest();
    run.Start();
    ASSERT_TRUE(run.WaitStarted()); // the splash is gone and the canvas takes the pointer

    // The window sits at the screen's top-left corner; the path crosses the paper left of its middle
    // (the settings window stands at the right).
    const int x0 = 400, y0 = 400, steps = 40, dx = 10, dy = 4;
    const std::string drag = desktop.On("xdotool") +
                             XdoDrag(x0, y0, x0 + steps * dx, y0 + steps * dy, steps, 0.5, 0.05) +
                             " sleep 3"; // the frames after the release
    ASSERT_EQ(std::system(drag.c_str()), 0);
    run.Quit();
    ASSERT_EQ(run.Wait(), 0);

    const QImage buffer(QString::fromStdString(viewer.string()));
    const QImage screen(QString::fromStdString(shot.string()));
    ASSERT_FALSE(buffer.isNull());
    ASSERT_FALSE(screen.isNull());
    const int top = CanvasTop(screen, buffer);
    ASSERT_GE(top, 0) << "the canvas on the screen";
    // Paint along the path's first two thirds (the brush rests at its end): the paper is near white.
    // The tufts may splay into separate lines on a loaded machine, so a point of the path counts as
    // painted when paint lies within a brush's width across it.
    int dark = 0, samples = 0;
    for (int i = steps / 10; i <= steps * 2 / 3; ++i, ++samples) {
        const int x = x0 + i * dx, y = y0 + i * dy - top;
        ASSERT_TRUE(buffer.valid(x, y - 15) && buffer.valid(x, y + 15));
        bool painted = false;
        for (int d = -15; d <= 15 && !painted; ++d)
            painted = qGray(buffer.pixel(x, y + d)) < 160;
        dark += painted;
    }
    EXPECT_GT(dark, samples * 3 / 4) << "paint along the drag (" << dark << " of " << samples << ")";
}
