// Under Xvfb: the program's canvas shows the brush over the paper (the tufts with their dark outline
// and the handle), on the screen as in the viewer buffer. The screenshot is kept as
// build/artifacts/brush.png.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "AppRunner.h"
#include "ScreenCanvas.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

TEST(BrushCanvasGui, TheCanvasShowsTheBrushOverThePaper) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path shot = artifacts / "brush.png", viewer = artifacts / "brush_canvas_viewer.png";
    fs::remove(shot);
    fs::remove(viewer);

    TAppRun run(TempHome() / "brushcanvas");
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_QUIT_AFTER_MS"] = "6000"; // the first frames come late on a loaded machine
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
    run.Answers("100\n");
    ASSERT_EQ(run.Run(), 0);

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
