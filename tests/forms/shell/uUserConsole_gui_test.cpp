// The user console: its lines (no time stamps, its own colours, a clear that always clears), the
// pen's pointer messages written to it while it exists, its size, place and fade across two runs
// (a place off every screen brought back), the panel menu it keeps, and a screenshot
// (build/artifacts/user-console.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uInput.h"
#include "uIniFile.h"
#include "uUserConsole.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

class UserConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        File = fs::temp_directory_path() /
               ("lw_userconsole_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
        fs::remove(File);
    }
    void TearDown() override {
        FreeUserConsole();
        fs::remove(File);
    }
    fs::path File;
};

QColor LineColor(QTextEdit* memo, int block) {
    QTextCursor c(memo->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::EndOfBlock);
    return c.charFormat().foreground().color();
}

TEST_F(UserConsoleTest, LinesKeepTheirTextAndColourCodesAboveSevenAreBlack) {
    TUserConsole c;
    c.Display("pen", 3);
    c.Display("other", 8);
    c.Display("odd", 200);
    c.Display("red", 1);
    ASSERT_EQ(c.Memo()->document()->blockCount(), 4);
    EXPECT_EQ(c.Memo()->document()->findBlockByNumber(0).text(), "pen"); // no time stamp
    EXPECT_EQ(LineColor(c.Memo(), 0), QColor(0, 0, 255));
    EXPECT_EQ(LineColor(c.Memo(), 1), QColor(0, 0, 0));
    EXPECT_EQ(LineColor(c.Memo(), 2), QColor(0, 0, 0));
    EXPECT_EQ(LineColor(c.Memo(), 3), QColor(255, 0, 0));
    c.Model().Clear();
    EXPECT_TRUE(c.Memo()->toPlainText().isEmpty());
    EXPECT_EQ(c.Caption(), "User Console");
    // Of the panel menu only the fade items show.
    EXPECT_FALSE(c.AutoRollup1()->isVisible());
    EXPECT_FALSE(c.DockasTab1()->isVisible());
    EXPECT_FALSE(c.RefreshUI1()->isVisible());
    EXPECT_TRUE(c.MenuItemFadeHigh()->isVisible());
}

TEST_F(UserConsoleTest, PointerMessagesAreLoggedWhileTheConsoleExistsScreenshot) {
    const std::string lang = std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
    test::UseInterfaceLanguage(lang);
    TStylusHandler stylus;
    TPenEventHandler& pen = stylus.WMPointerHandler->PenEventHandler;
    pen.UserConsoleExists = [] { return UserConsole() != nullptr; };
    pen.UserConsoleLine = [](const std::string& l, uint8_t color) {
        if (UserConsole()) UserConsole()->Display(l, color);
    };
    TWMPointer m;
    m.PointerID = 4;
    m.PointerType = ptPen;
    m.GlobalX = 100.25;
    m.GlobalY = 50.5;
    m.Pressure = 512;
    m.TiltX = 20;
    m.TiltY = -10;
    m.Rotation = 90;
    m.ScreenWidth = 1600;
    m.ScreenHeight = 1000;
    pen.PenEvent(m);
    pen.ProcessPenInput(); // no console, pointer mode off: not read
    EXPECT_TRUE(pen.FPointerProcessingPending);
    TIniFile ini(File);
    TPanelStorage storage(ini);
    TUserConsole* c = EnsureUserConsole(&storage);
    pen.ProcessPenInput();
    EXPECT_FALSE(pen.FPointerProcessingPending);
    ASSERT_EQ(c->Model().Lines().size(), 1u);
    EXPECT_EQ(c->Model().Lines()[0].Text, "2 (100, 50) raw (100, 50) (100, 50) raw (100, 50) range (1600, 1000) "
                                          "disp (1600, 1000) (100.25, 50.50) Pr 512 Tilt (20, -10) Tw: 90");
    EXPECT_EQ(c->Model().Lines()[0].Color, 0x0000FFu);
    m.PointerType = ptTouch;
    pen.PenEvent(m);
    pen.ProcessPenInput();
    EXPECT_EQ(c->Model().Lines().back().Color, 0x808080u);

    // What a user sees after the system-information window opened it.
    c->SetStatus("Format: Type Pos(x,y) Sub-pixel-Pos(x,y) Pressure Tilt(x,y) Twist");
    c->Display("[Move stylus in main window to log stylus data]", 3);
    c->move(60, 60);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    QDir dir(QCoreApplication::applicationDirPath() + "/../artifacts");
    dir.mkpath(".");
    const std::string name = std::string("user-console") + (c->devicePixelRatioF() > 1.5 ? "-2x" : "") +
                             (lang == "de" ? "-de" : "") + ".png";
    EXPECT_TRUE(c->grab().save(dir.filePath(QString::fromStdString(name))));
    FreeUserConsole(); // while its storage lives
    test::UseInterfaceLanguage("en_US");
}

// A console as a start makes it: its storage read from the file, its placement restored.
struct TStarted {
    TIniFile Ini;
    TPanelStorage Storage{Ini};
    TUserConsole C;
    explicit TStarted(const fs::path& File) : Ini(File) {
        C.MagnetActive = false;
        C.Init(&Storage);
    }
};

TEST_F(UserConsoleTest, SizePlaceAndFadeSurviveARestartAndAPlaceOffTheScreensComesBack) {
    {
        TStarted s(File);
        // A first start: the 15% fade.
        EXPECT_EQ(s.C.FadeAlphaDegree(), 1);
        EXPECT_EQ(s.C.AppliedAlpha(), 216);
        s.C.show();
        s.C.setGeometry(200, 150, 420, 330);
        s.C.MenuItemFadeHigh()->trigger();
        EXPECT_EQ(s.C.AppliedAlpha(), 192);
        s.C.close();
    }
    {
        TStarted s(File);
        EXPECT_EQ(s.C.geometry(), QRect(200, 150, 420, 330));
        EXPECT_EQ(s.C.FadeAlphaDegree(), 2);
        EXPECT_EQ(s.C.AppliedAlpha(), 192);
        s.C.MenuItemOff()->trigger();
        EXPECT_EQ(s.C.AppliedAlpha(), 255);
    }
    // A monitor that is gone: the stored place lies off every screen.
    {
        TIniFile ini(File);
        ini.WriteString("UserConsole", "Left", "-9000");
        ini.WriteString("UserConsole", "Top", "7000");
        ini.UpdateFile();
    }
    TStarted s(File);
    bool onAScreen = false;
    for (QScreen* screen : QGuiApplication::screens())
        onAScreen = onAScreen || screen->geometry().intersects(s.C.frameGeometry());
    EXPECT_TRUE(onAScreen) << s.C.x() << "," << s.C.y();
}

} // namespace
} // namespace lw
