// Under Xvfb: the program shows the paper in its canvas (the screen and the viewer buffer both have
// blank paper around the middle and the workspace around it) and quits cleanly. The screenshot is kept
// as build/artifacts/mainwindow.png.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "AppRunner.h"
#include "TestDesktop.h"
#include "ScreenCanvas.h"
#include "TestSupport.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

bool NearGray(QRgb c, int level, int tolerance) {
    return std::abs(qRed(c) - level) <= tolerance && std::abs(qGreen(c) - level) <= tolerance &&
           std::abs(qBlue(c) - level) <= tolerance;
}

} // namespace

TEST(MainWindowGui, TheCanvasShowsThePaperAndTheProgramQuitsCleanly) {
    TDesktop desktop(TempHome() / "mainwindow-screen", false);
    ASSERT_FALSE(desktop.Display.empty()) << "Xvfb is needed (tools/apt-packages.txt)";
    fs::path artifacts = ProgramUnderTest().parent_path().parent_path() / "artifacts";
    fs::create_directories(artifacts);
    const fs::path shot = artifacts / "mainwindow.png", viewer = artifacts / "mainwindow_viewer.png";
    fs::remove(shot);
    fs::remove(viewer);

    TAppRun run(TempHome() / "mainwindow");
    run.Env["DISPLAY"] = desktop.Display;
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Env["LW_TEST_SCREENSHOT"] = shot.string();
    run.Env["LW_TEST_VIEWER_SHOT"] = viewer.string();
    run.Answers("100\n");
    ASSERT_EQ(run.RunStarted(), 0);
    EXPECT_EQ(run.Asked().find("Are you sure to quit?"), std::string::npos) << "a forced exit asks nothing";
    EXPECT_NE(run.ConsoleText().find("Window resize to"), std::string::npos);

    const QImage buffer(QString::fromStdString(viewer.string()));
    ASSERT_FALSE(buffer.isNull());
    // Blank paper above the middle (the brush rests at the middle).
    EXPECT_TRUE(NearGray(buffer.pixel(buffer.width() / 2, buffer.height() / 4), 252, 8));
    EXPECT_TRUE(NearGray(buffer.pixel(2, 2), 171, 3));

    // The main window sits at the screen's top-left corner (no window manager), its menu bar above
    // the canvas: the canvas, a menu bar's height down, shows the same picture.
    const QImage screen(QString::fromStdString(shot.string()));
    ASSERT_FALSE(screen.isNull());
    ASSERT_GE(screen.width(), buffer.width());
    const int top = CanvasTop(screen, buffer);
    ASSERT_GE(top, 0) << "the viewer's picture is nowhere on the screen";
    EXPECT_GT(top, 10) << "the menu bar above the canvas";
    EXPECT_LT(top, 60);
    const int w = buffer.width(), h = buffer.height();
    EXPECT_EQ(screen.pixel(w / 2, top + h / 2), buffer.pixel(w / 2, h / 2));
    EXPECT_EQ(screen.pixel(2, top + 2), buffer.pixel(2, 2));
    // The right and bottom edges (the corner itself holds the window's size grip).
    EXPECT_EQ(screen.pixel(w - 3, top + h - 40), buffer.pixel(w - 3, h - 40));
    EXPECT_EQ(screen.pixel(w - 40, top + h - 3), buffer.pixel(w - 40, h - 3));
}
