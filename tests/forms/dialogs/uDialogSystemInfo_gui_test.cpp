// The system-information window on a real X server: the user's view of the report, the stylus
// packet event it borrows and gives back (pen events over its stylus group reach the feed), bad pen
// states, the gravity sensor with and without a feed, the game-controller readings, copy and send,
// the user-console button under the "comp" switch, what a screen reader finds, and screenshots of
// the report and the diagnostics pages (build/artifacts/sysinfo-*.png).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uDialogSystemInfo.h"
#include "uFrJoystickIndicator.h"
#include "uInput.h"
#include "uWin8API.h"

namespace lw {
namespace {

// build/artifacts/<Name>[-2x][-de].png
QString Artifact(const std::string& Name, const QWidget& W, const std::string& Lang) {
    // The path starts from the program's folder and not the working directory, so the pictures
    // land in the same place wherever the test is started.
    QDir dir(QCoreApplication::applicationDirPath() + "/../artifacts");
    dir.mkpath(".");
    // The suffixes keep runs at different pixel ratios and languages from overwriting one another:
    // a ratio of 2 in German gives "name-2x-de.png", while 1.25 adds no scale suffix.
    const std::string file =
        Name + (W.devicePixelRatioF() > 1.5 ? "-2x" : "") + (Lang == "de" ? "-de" : "") + ".png";
    return dir.filePath(QString::fromStdString(file));
}

std::string Language() {
    // The variable is tested first because a std::string must not be built from the null pointer
    // that getenv returns when it is unset.
    return std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
}

// The X server's pen, or one of our own when it lists none.
const QPointingDevice* TestPen() {
    // The cast relies on Qt describing stylus devices as QPointingDevice. The first one listed is
    // taken.
    for (const QInputDevice* dev : QInputDevice::devices())
        if (dev->type() == QInputDevice::DeviceType::Stylus) return static_cast<const QPointingDevice*>(dev);
    // Static, so the returned pointer stays valid after the function ends. The declared
    // capabilities cover the pressure and the two tilts that the test events carry.
    static QPointingDevice pen("Test pen", 77, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                                   QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
                               1, 3);
    return &pen;
}

// The feeds and the Win8API switches are global, so they are reset before and after every test.
// The stylus handler belongs to the fixture and outlives the windows, which are locals of the
// tests and point to it.
class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        InitWin8API({});
        SystemInfoFeeds = {};
    }
    void TearDown() override {
        SystemInfoFeeds = {};
        InitWin8API({});
    }
    // A window bound to fakes and shown (not modally).
    std::unique_ptr<TDialogSystemInfo> Shown(std::vector<std::string> report = {"Lumiwash x64",
                                                                                "OS: Debian 12"}) {
        auto d = std::make_unique<TDialogSystemInfo>();
        // Stylus and host callbacks are set before Init, so the window starts out on the fakes.
        d->Stylus = &stylus;
        TDialogSystemInfoHost& h = d->Host;
        // The report is captured by copy because the parameter ends with Shown(), while the window
        // may ask for it later.
        h.Report = [report] { return report; };
        h.DeviceLines = [] {
            return std::vector<std::string>{"Stylus: present (Test pen)",
                                            "Dial: not available (no dial bridge on this system)"};
        };
        h.StylusName = [] { return std::string("Test pen"); };
        // The stylus handler turns pen events into packets; here each becomes one at once.
        h.FeedTablet = [this](const QTabletEvent& e) {
            TTablet6DOF t;
            t.SetPressure(float(e.pressure()));
            // Vertical tilt becomes Pitch and horizontal tilt Roll. The first angle label shows
            // Pitch and the second Roll, so swapping them here would swap the readings.
            t.Pitch = float(e.yTilt());
            t.Roll = float(e.xTilt());
            fed++;
            // The count rises even with no receiver. The check matters because the event may be
            // empty, and calling an empty function would throw.
            if (stylus.FOnProcessPacket) stylus.FOnProcessPacket(t, 1, false, false, false, 0);
        };
        d->Init(false, false);
        d->show();
        // Waits until the window is really on the screen, since screenshots, visibility checks and
        // accessibility states depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // Feeds a packet straight into the handler's event, bypassing Qt's pen events. The event is
    // called unchecked, so it must have a receiver: an open window or one set by the test.
    void Packet(TDialogSystemInfo& d, float pressure, float hover, float pitch, float roll,
                bool eraser = false) {
        TTablet6DOF t;
        // The fields are written directly and not through SetPressure, so NaN and out-of-range
        // values reach the window as they are.
        t.FHover = hover;
        t.FPressure = pressure;
        t.Pitch = pitch;
        t.Roll = roll;
        (void)d;
        stylus.FOnProcessPacket(t, 2, false, eraser, false, 0);
    }
    TStylusHandler stylus;
    int fed = 0;
};

TEST_F(SystemInfoTest, TheUserSeesTheFirstFifteenLinesThatAreNotErrorEchoes) {
    std::vector<std::string> mixed;
    // Indices 1, 5, 9, 13 and 17 become error echoes, which leaves 15 of the 20 lines, just as
    // many as the view holds.
    for (int i = 0; i < 20; ++i)
        mixed.push_back(i % 4 == 1 ? "@error " + std::to_string(i) : "line " + std::to_string(i));
    const auto view = UserViewLines(mixed);
    ASSERT_EQ(view.size(), 15u);
    EXPECT_EQ(view.front(), "line 0");
    EXPECT_EQ(view[1], "line 2");
    for (const std::string& l : view)
        EXPECT_NE(l[0], '@');
    // A list shorter than the limit comes back unchanged and is not padded.
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(UserViewLines(five), five);
    // The window shows that view; the hidden memo keeps the whole report.
    auto d = Shown(mixed);
    EXPECT_EQ(d->Memo_UserView->toPlainText().split('\n').size(), 15);
    EXPECT_EQ(d->ContentMemo->toPlainText().split('\n').size(), 20);
    // This report does not hold the product name, so the legal text must get it from elsewhere, in
    // place of its "<Product>" marker.
    EXPECT_TRUE(d->Memo_Legal->toPlainText().contains("Lumiwash x64"));
    EXPECT_FALSE(d->Memo_Legal->toPlainText().contains("<Product>"));
    EXPECT_EQ(d->List_Devices->count(), 2);
}

// The report page and the diagnostics page with pen events moved over the stylus group, as a user
// sees them: everything fits, and pictures of both.
TEST_F(SystemInfoTest, PagesScreenshot) {
    const std::string lang = Language();
    // Set before the window is built, so its texts are made in the language under test. Between
    // here and the reset below there are only EXPECTs: an ASSERT would return early and leave the
    // language changed for later tests.
    test::UseInterfaceLanguage(lang);
    {
        std::vector<std::string> report = {"Lumiwash x64 (v.2026-12-15)",
                                           "OS: Debian GNU/Linux 12 (bookworm)",
                                           "CPU: 8 cores",
                                           "Memory: 15.6 GB",
                                           "GPU: llvmpipe (LLVM 15.0.6, 256 bits)",
                                           "OpenGL 4.5 (Core Profile) Mesa 22.3.6",
                                           "@error echo",
                                           "Screen resolution: 1600 x 1000 (DPI Scale 100%)"};
        auto d = Shown(report);
        const test::TPageFit fit = test::CheckPageFit(d->ClientPanel(), d->ClientPanel()->width());
        EXPECT_EQ(fit.PastTheEdge, "");
        EXPECT_EQ(fit.Cut, "");
        EXPECT_TRUE(d->grab().save(Artifact("sysinfo-info", *d, lang)));
        d->PageControl1->setCurrentWidget(d->TabSheet_Diagnostics);
        // Lets Qt lay out and show the new page before positions on it are mapped and events are
        // sent.
        QApplication::processEvents();
        const QPointingDevice* pen = TestPen();
        // Five moves, of which the last decides the reading: 0.15 * 4 + 0.1 = 0.7, shown as 70,
        // with tilts of 40 and -32 degrees.
        for (int i = 0; i <= 4; ++i) {
            const QPointF local(30 + 10 * i, 30);
            QTabletEvent e(QEvent::TabletMove, pen, local, d->GroupBox_Stylus->mapToGlobal(local),
                           0.15 * i + 0.1, float(10 * i), float(-8 * i), 0, 0, 0, Qt::NoModifier,
                           Qt::LeftButton, Qt::LeftButton);
            QApplication::sendEvent(d->GroupBox_Stylus, &e);
        }
        EXPECT_EQ(d->PB_Pressure->value(), 70);
        d->OnJoystickInput(0.6f, -0.3f, 0.5f, 0.2f, -0.7f, -0.4f, 5);
        d->OnJoystickPOV(90);
        QApplication::processEvents();
        const test::TPageFit diag = test::CheckPageFit(d->ClientPanel(), d->ClientPanel()->width());
        EXPECT_EQ(diag.PastTheEdge, "");
        EXPECT_EQ(diag.Cut, "");
        EXPECT_TRUE(d->grab().save(Artifact("sysinfo-diagnostics", *d, lang)));
        d->done(0);
    }
    test::UseInterfaceLanguage("en_US");
}

TEST_F(SystemInfoTest, ThePacketEventIsBorrowedPassedOnAndGivenBack) {
    int mainPackets = 0;
    // Set before the window opens, because the window can pass packets on to a receiver only if it
    // finds one when it takes the event over.
    stylus.FOnProcessPacket = [&](const TTablet6DOF&, int, bool, bool, bool, uint64_t) { ++mainPackets; };
    auto d = Shown();
    // The altitude bar maps -90..90 to 0..100, so 45 gives (45 + 90) / 180 = 75%. The bearing bar
    // runs the other way: -90 fills it. Pressure 0.5 and hover 0.25 read as 50 and 25.
    Packet(*d, 0.5f, 0.25f, 45.0f, -90.0f, true);
    EXPECT_EQ(mainPackets, 1); // drawing goes on
    EXPECT_EQ(d->PB_Pressure->value(), 50);
    EXPECT_EQ(d->Label_Pressure_Reading->text(), "50");
    EXPECT_EQ(d->Label_Hover_Reading->text(), "25");
    EXPECT_EQ(d->Label_Button->text(), "2");
    EXPECT_EQ(d->PB_Altitude->value(), 75);
    EXPECT_EQ(d->Label_Angle1->text(), "45");
    EXPECT_EQ(d->PB_Bearing->value(), 100);
    EXPECT_EQ(d->Label_EraserTip->text(), "1");
    // A pen state of NaN and out-of-range values: clamped bars, "0" readings.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN counts as zero for the readings. Hover 7.0 stops at 100, and the huge roll ends at 0
    // because the bearing bar is reversed. The main receiver still gets this packet.
    Packet(*d, nan, 7.0f, nan, 1e9f);
    EXPECT_EQ(d->PB_Pressure->value(), 0);
    EXPECT_EQ(d->Label_Pressure_Reading->text(), "0");
    EXPECT_EQ(d->PB_Hover->value(), 100);
    EXPECT_EQ(d->Label_Angle1->text(), "0");
    EXPECT_EQ(d->PB_Bearing->value(), 0);
    EXPECT_EQ(mainPackets, 2);
    d->done(0);
    // Given back: packets reach the main window's event alone.
    Packet(*d, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(mainPackets, 3);
    EXPECT_EQ(d->PB_Pressure->value(), 0);
}

TEST_F(SystemInfoTest, PenEventsOverTheStylusGroupMoveTheBars) {
    auto d = Shown();
    d->PageControl1->setCurrentWidget(d->TabSheet_Diagnostics);
    QApplication::processEvents();
    const QPointF local(40, 30);
    // The tilts are 20 across and -30 along. They arrive as Roll 20 and Pitch -30, hence "-30" in
    // the first label and "20" in the second.
    QTabletEvent e(QEvent::TabletMove, TestPen(), local, d->GroupBox_Stylus->mapToGlobal(local), 0.7, 20.0f,
                   -30.0f, 0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(d->GroupBox_Stylus, &e);
    EXPECT_EQ(fed, 1);
    EXPECT_EQ(d->PB_Pressure->value(), 70);
    EXPECT_EQ(d->Label_Angle1->text(), "-30");
    EXPECT_EQ(d->Label_Angle2->text(), "20");
    // Not on the diagnostics page: nothing is fed.
    d->PageControl1->setCurrentWidget(d->TabSheet_Info);
    // The same event goes straight to the group even though its page is hidden, so it is the
    // window's own page check that holds it back.
    QApplication::sendEvent(d->GroupBox_Stylus, &e);
    EXPECT_EQ(fed, 1);
}

TEST_F(SystemInfoTest, TheGSensorGroupWithoutAndWithAFeed) {
    {
        auto d = Shown();
        EXPECT_EQ(d->GroupBox_GSensor->title(), "G-Sensor (not available)");
        EXPECT_FALSE(d->GroupBox_GSensor->isEnabled());
        EXPECT_TRUE(d->CheckBox_GSensor->isHidden());
        EXPECT_EQ(d->Label_X->text(), "-");
        EXPECT_EQ(d->PB_GSensor_Z->value(), 0);
    }
    // The feeds below refer to these locals. The window is created after them and so destroyed
    // before them, which keeps its last calls valid.
    bool on = false;
    std::vector<bool> switched;
    SystemInfoFeeds.GSensorEnabled = [&] { return on; };
    SystemInfoFeeds.SetGSensorEnabled = [&](bool v) {
        on = v;
        switched.push_back(v);
    };
    SystemInfoFeeds.ReadGSensor = [](float& x, float& y, float& z) {
        // One ordinary value, one at the edge and one that is not finite. The bars map -1..1 to
        // 0..100: 0.5 gives 75 and -1 gives 0. Infinity is shown as "0.00".
        x = 0.5f, y = -1.0f, z = std::numeric_limits<float>::infinity();
        return true;
    };
    auto d = Shown();
    EXPECT_TRUE(d->tMotion->isActive());
    d->CheckBox_GSensor->setChecked(true);
    // The reading comes from a timer, so the event loop must run until the "-" placeholder gives
    // way, for two seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Label_X->text() != "-"; }, 2000));
    EXPECT_EQ(d->Label_X->text(), "0.50");
    EXPECT_EQ(d->PB_GSensor_X->value(), 75);
    EXPECT_EQ(d->PB_GSensor_Y->value(), 0);
    EXPECT_EQ(d->Label_Z->text(), "0.00");
    d->done(0);
    // The sensor's former state comes back.
    EXPECT_FALSE(on);
    EXPECT_FALSE(d->tMotion->isActive());
}

TEST_F(SystemInfoTest, GameControllerReadings) {
    auto d = Shown();
    std::vector<bool> enabled;
    // Replaced after the window is shown, which works because the host's callbacks are looked up
    // when the check box is clicked.
    d->Host.SetJoystickEnabled = [&](bool v) { enabled.push_back(v); };
    // The value is a bit mask: 5 is binary 101, so buttons 0 and 2 light up.
    d->OnJoystickButton(5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d->JoystickButtonLit(i), i == 0 || i == 2) << i;
    struct TCase {
        float Z;
        // The bar is (Z + 1) / 2 * 100, so a stick at rest reads 50. NaN is treated as rest and
        // not as the lower end.
        int Bar;
    } cases[] = {{-1, 0}, {1, 100}, {0, 50}, {std::numeric_limits<float>::quiet_NaN(), 50}};
    for (const TCase& c : cases) {
        d->OnJoystickInput(0, 0, c.Z, 0, 0, c.Z, 0);
        EXPECT_EQ(d->PB_Joy_Z->value(), c.Bar) << c.Z;
        EXPECT_EQ(d->PB_Joy_V->value(), c.Bar) << c.Z;
    }
    // The first stick's dot rests at (11, 11) and moves 11 pixels for a full deflection, so (1,
    // -1) puts it at (22, 0). For the second stick the fourth argument becomes TiltY and the fifth
    // TiltX.
    d->OnJoystickInput(1, -1, 0, 0.5f, -0.5f, 0, 0);
    EXPECT_EQ(d->FFrJoyStick1->Shape_Dot().topLeft(), QPoint(22, 0));
    EXPECT_FLOAT_EQ(d->FFrJoyStick2->TiltX(), -0.5f);
    EXPECT_FLOAT_EQ(d->FFrJoyStick2->TiltY(), 0.5f);
    d->OnJoystickIdle();
    EXPECT_EQ(d->FFrJoyStick1->Shape_Dot().topLeft(), QPoint(11, 11));
    EXPECT_FALSE(d->JoystickButtonLit(0));
    // Fills both bars, so that the fall to 0 after switching off can be seen. That is an empty bar
    // and not the 50 of a stick at rest.
    d->OnJoystickInput(0, 0, 1, 0, 0, 1, 0);
    d->CheckBox_Game_Controller->click();
    EXPECT_EQ(enabled, std::vector<bool>{true});
    d->CheckBox_Game_Controller->click();
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(d->PB_Joy_Z->value(), 0);
    EXPECT_EQ(d->PB_Joy_V->value(), 0);
}

TEST_F(SystemInfoTest, CopyAndSend) {
    // The middle line is an error echo, which the copied text must leave out, as the user's view
    // does.
    auto d = Shown({"one", "@two", "three"});
    d->Button_Copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "one\nthree");
    EXPECT_EQ(d->Label1->text(), "Copied to clipboard!");
    EXPECT_EQ(d->Timer_ClearMsg->interval(), 2000);
    // The message clears itself through the timer. The wait allows twice its interval, so a slow
    // machine does not fail the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Label1->text().isEmpty(); }, 4000));

    bool online = false, sendResult = false;
    int sends = 0, notices = 0, thanks = 0;
    // The callbacks refer to the locals above, so changing online or sendResult alters the outcome
    // of the next click without setting the host again.
    d->Host.CheckInternetConnection = [&] { return online; };
    d->Host.SendReport = [&] {
        ++sends;
        // Checked during the send itself: the button is disabled then, so a second click cannot
        // start another one. The last check of the test sees it enabled again.
        EXPECT_FALSE(d->Button_Send->isEnabled());
        return sendResult;
    };
    d->Host.ShowNoConnection = [&](bool retry, const std::string&) {
        EXPECT_TRUE(retry);
        ++notices;
    };
    d->Host.ShowInformation = [&](const std::string& t) {
        EXPECT_EQ(t, "System Info Sent. Thank you!");
        ++thanks;
    };
    d->Button_Send->click(); // offline: only the notice
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(notices, 1);
    online = true;
    d->Button_Send->click(); // no mail sender yet: the notice again
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(notices, 2);
    // A send whose secure connection was refused says so, not "no internet connection".
    std::vector<std::string> errors;
    // With a failure text at hand a failed send goes to ShowError in place of the connection
    // notice, so the notice count stays at 2.
    d->Host.SendFailureText = [] { return std::string("The mail server refused a secure connection"); };
    d->Host.ShowError = [&errors](const std::string& t) { errors.push_back(t); };
    d->Button_Send->click();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(errors, std::vector<std::string>{"The mail server refused a secure connection"});
    sendResult = true;
    d->Button_Send->click();
    EXPECT_EQ(thanks, 1);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(d->Button_Send->isEnabled());
}

TEST_F(SystemInfoTest, TheUserConsoleButtonNeedsTheNewerFacilities) {
    {
        TDialogSystemInfo d;
        EXPECT_FALSE(d.Button_ShowUserConsole->isHidden());
    }
    // The switch must be set before the window is constructed. Neither window in this test is
    // initialised or shown, so the constructor alone decides whether the button is hidden.
    InitWin8API({"-comp"});
    TDialogSystemInfo d;
    EXPECT_TRUE(d.Button_ShowUserConsole->isHidden());
}

TEST_F(SystemInfoTest, TheBenchmarkButtonRunsItAndTheWindowComesBackEvenWhenItRaises) {
    auto d = Shown();
    int runs = 0, shownAfter = 0;
    bool hiddenDuring = false;
    // The return type is spelled out because the body only throws, and the compiler would
    // otherwise deduce void.
    d->Host.PerformBenchmarking = [&]() -> std::string {
        ++runs;
        hiddenDuring = !d->isVisible();
        throw std::runtime_error("context lost");
    };
    d->Host.ShowBenchmarkWindow = [&] { ++shownAfter; };
    // The exception must be caught inside the window's handler. If it escaped through the click,
    // the checks below would not be reached.
    d->Button_Benchmark->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hiddenDuring);
    EXPECT_TRUE(d->isVisible());
    // The benchmark window is opened even after a failed run.
    EXPECT_EQ(shownAfter, 1);
}

TEST_F(SystemInfoTest, EveryControlHasANameForScreenReaders) {
    auto d = Shown();
    // Controls on a page that is not current count as invisible and would be skipped, so the
    // diagnostics page with its many bars is opened first.
    d->PageControl1->setCurrentWidget(d->TabSheet_Diagnostics);
    QApplication::processEvents();
    std::vector<std::string> unnamed;
    // A std::function, because a plain lambda has no name by which to call itself on the children.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (!a) return;
        const QAccessible::State s = a->state();
        // An invisible node is not checked itself, but the walk still goes down to its children.
        // Roles outside the list, such as plain labels and groupings, are not required to have a
        // name.
        if (!s.invisible) {
            switch (a->role()) {
            case QAccessible::PushButton:
            case QAccessible::CheckBox:
            case QAccessible::ProgressBar:
            case QAccessible::EditableText:
            case QAccessible::List:
            case QAccessible::Indicator:
            case QAccessible::PageTab:
                // A name made of blanks counts as no name. The object name is collected so that a
                // failure points to the control, with "?" where the node has no object behind it.
                if (a->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed.push_back(a->object() ? a->object()->objectName().toStdString() : "?");
                break;
            default:
                break;
            }
        }
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(d.get()));
    EXPECT_TRUE(unnamed.empty()) << unnamed.size()
                                 << " unnamed, first: " << (unnamed.empty() ? "" : unnamed[0]);
}

} // namespace
} // namespace lw
