// Under Xvfb: the main window comes back as it was left. A first start writes the window's section
// of the main configuration file (keys scrambled, "UILanguage" plain); a size, zoom and rotation put
// there come back at the next start and are written again unchanged at its quit; an unreadable
// "Fullscreen" leaves the window as placed. "MultiPen" (more than one pen profile) comes back too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AppRunner.h"
#include "TestSupport.h"
#include "uIniFile.h"
#include "uSettingsPersistence.h"

using namespace lw::test;
namespace fs = std::filesystem;

namespace {

std::string Value(const lw::TIniFile& ini, const std::string& key) {
    return ini.ReadString("FormMain", lw::ScramblePropertyName(key), "");
}

} // namespace

TEST(WindowRestoreGui, SizeZoomAndRotationSurviveARestart) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    TAppRun run(TempHome() / "windowrestore");
    run.Env["QT_QPA_PLATFORM"] = "xcb";
    run.Answers("100\n");
    ASSERT_EQ(run.RunStarted(), 0);
    const fs::path cfg = run.UserData() / "Config" / "L.cfg";
    {
        const lw::TIniFile ini(cfg);
        EXPECT_FALSE(Value(ini, "ClientWidth").empty()) << lw::test::ReadFile(cfg);
        EXPECT_FALSE(ini.ValueExists("FormMain", "ClientWidth")) << "a key was written plain";
        EXPECT_EQ(Value(ini, "Fullscreen"), "FALSE");
        EXPECT_EQ(Value(ini, "MultiPen"), "0"); // one pen profile at most so far
        EXPECT_NE(lw::test::ReadFile(cfg).find("UILanguage="), std::string::npos);
    }
    {
        lw::TIniFile ini(cfg);
        auto put = [&](const std::string& k, const std::string& v) {
            ini.WriteString("FormMain", lw::ScramblePropertyName(k), v);
        };
        put("Left", "40");
        put("Top", "30");
        put("Width", "900");
        put("Height", "640");
        put("ClientWidth", "900");
        put("ClientHeight", "640");
        put("GLCameraUser.SceneScale", "2.5");
        put("DCBrushPosAndViewAdjust.TurnAngle", "30");
        put("InZoomToAll", "-1");
        put("MultiPen", "1");
        put("Fullscreen", "maybe"); // unreadable: the window starts as it was placed
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_EQ(run.RunStarted(), 0);
    const lw::TIniFile ini(cfg);
    EXPECT_EQ(Value(ini, "ClientWidth"), "900") << run.ConsoleText();
    EXPECT_EQ(Value(ini, "ClientHeight"), "640");
    EXPECT_NEAR(std::atof(Value(ini, "GLCameraUser.SceneScale").c_str()), 2.5, 1e-4);
    EXPECT_NEAR(std::atof(Value(ini, "DCBrushPosAndViewAdjust.TurnAngle").c_str()), 30.0, 1e-4);
    EXPECT_EQ(Value(ini, "InZoomToAll"), "-1");
    EXPECT_EQ(Value(ini, "MultiPen"), "1");
    EXPECT_EQ(Value(ini, "Fullscreen"), "FALSE");
}
