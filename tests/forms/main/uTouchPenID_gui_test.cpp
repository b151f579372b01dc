// Touch gestures and pen identities on a real widget under Xvfb: Qt touch events through the canvas
// input hooks drive the manipulator (refused while a pen is in use when the user asks so), and Qt
// tablet events of pens with their serials switch the pen-ID profiles of a list on disk.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "TestSupport.h"
#include "uCanvasInputBinding.h"
#include "uCanvasInputHooks.h"
#include "uClock.h"
#include "uInput.h"
#include "uManipulator.h"
#include "uProfileManager.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Drives a plain 400 by 300 widget with synthesized Qt touch and tablet events and checks what
// arrives behind the canvas input hooks. The binding connects the widget to the hooks, and the
// hooks, bound to the input manager, hand contacts to the manipulator through the callbacks that
// FeedManipulator installs. Tablet events reach the same manager's stylus handler, whose pen
// identities the program-wide PenIDSwitcher turns into profile changes. Hooks and callbacks both
// refer to one particular manager, so a test that replaces the manager must bind and feed again.
const QPointingDevice::Capabilities kPenCaps = QPointingDevice::Capability::Position |
                                               QPointingDevice::Capability::Pressure;

// The caller owns the returned device and must keep it alive while events refer to it. The serial
// travels as the device's unique id, separate from the system id, and it is the serial that the
// pen-ID code tells pens apart by.
QPointingDevice* MakePen(const char* name, qint64 id, qint64 serial) {
    return new QPointingDevice(name, id, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen, kPenCaps,
                               1, 3, QString(), QPointingDeviceUniqueId::fromNumericId(serial));
}

class TouchPenID : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        M = std::make_unique<TInputManager>();
        M->Initialize(true, false, 0);
        W = std::make_unique<QWidget>();
        W->resize(400, 300);
        Hooks.BindTo(*M);
        new TCanvasInputBinding(W.get(), Hooks);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get(), 20000));
    }
    void TearDown() override {
        // The widget goes first, while the input manager its hooks are bound to still exists. The
        // switcher outlives the test, so it is replaced by a fresh one: otherwise a failed ASSERT
        // that skips Init(nullptr) would leave it holding a dead manager and a callback into the
        // test's locals.
        W.reset();
        M.reset();
        PenIDSwitcher = TPenIDSwitcher{};
    }
    // The canvas's feed of the manipulator: down and move only while gestures are allowed.
    void FeedManipulator() {
        // The callbacks below keep this reference, so it must be taken from the manager the test
        // will really use. Calling this before M is replaced would leave them asking a destroyed
        // touch manager.
        TTouchManager& touch = *M->Touch;
        Hooks.OnTouchDown = [this, &touch](int x, int y, int, int, uint32_t id, int, bool) {
            if (touch.AllowMutiTouchGesture()) Manip.DoTouch(x, y, id, tmDown);
        };
        Hooks.OnTouchMove = [this, &touch](int x, int y, int, int, uint32_t id, int, bool) {
            if (touch.AllowMutiTouchGesture()) Manip.DoTouch(x, y, id, tmMove);
        };
        // A lift is passed on without asking for permission, so a gesture under way still ends if
        // the pen comes into use between its press and its release. The manipulator may therefore
        // see lifts of contacts it was never told about.
        Hooks.OnTouchUp = [this](int x, int y, int, int, uint32_t id, int, bool) { Manip.DoTouch(x, y, id, tmUp); };
        Hooks.RegisterTouch();
    }
    // The pressure decides whether the button counts as held: 0.5 gives a pen on the surface, 0.0
    // a hovering or lifted one. sendEvent delivers before it returns, so the effects can be
    // checked on the next line.
    void Tablet(QEvent::Type type, const QPointingDevice* dev, QPointF local, double pressure) {
        QTabletEvent e(type, dev, local, W->mapToGlobal(local), pressure, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton,
                       pressure > 0 ? Qt::LeftButton : Qt::NoButton);
        QCoreApplication::sendEvent(W.get(), &e);
    }
    // Qt addresses proximity events to the application object and not to a widget, so this one
    // goes to qApp and carries no position.
    void Proximity(const QPointingDevice* dev) {
        QTabletEvent e(QEvent::TabletEnterProximity, dev, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                       Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(qApp, &e);
    }

    std::unique_ptr<TInputManager> M;
    TCanvasInputHooks Hooks;
    std::unique_ptr<QWidget> W;
    TManipulator Manip;
};

} // namespace

TEST_F(TouchPenID, PinchThenTurnThroughTheCanvasHooks) {
    FeedManipulator();
    std::string kinds;
    float end[5] = {};
    Manip.OnManipulateStart = [&](float, float) { kinds += 'S'; };
    Manip.OnManipulate = [&](float, float, float, float, float, float, float, float, float, float, float, float) {
        // A run of deltas is folded into one letter, so the string shows the order of phases and
        // not the number of moves. Reading back() relies on a start having been recorded before
        // the first delta.
        if (kinds.back() != 'D') kinds += 'D';
    };
    Manip.OnManipulateEnd = [&](float, float, float, float, float, float, float, float tx, float ty, float s, float e,
                                float r) {
        kinds += 'E';
        const float v[] = {tx, ty, s, e, r};
        std::copy(v, v + 5, end);
    };
    QPointingDevice* finger = QTest::createTouchDevice();
    // Two fingers 100 px apart about (200, 150) ...
    const auto at = [](int k, double r, double turn) {
        // Finger 1 sits opposite finger 2, half a turn away. At radius 50 they are at (150, 150)
        // and (250, 150); at radius 100 and a quarter turn they are at (200, 50) and (200, 250).
        // Steps between are rounded to whole pixels, but these end points fall on them exactly,
        // which the tight tolerances below need.
        const double a = (k == 1 ? std::numbers::pi : 0.0) + turn;
        return QPoint(int(std::lround(200 + r * std::cos(a))), int(std::lround(150 + r * std::sin(a))));
    };
    // The touch sequence is a temporary that sends its event when it is destroyed, at the end of
    // the statement. Both presses thus arrive in one touch event.
    QTest::touchEvent(W.get(), finger).press(1, at(1, 50, 0)).press(2, at(2, 50, 0));
    // ... spread to 200 px over 40 deltas (each event moves both) ...
    for (int i = 1; i <= 20; ++i)
        QTest::touchEvent(W.get(), finger).move(1, at(1, 50 + 2.5 * i, 0)).move(2, at(2, 50 + 2.5 * i, 0));
    // ... and turned by a quarter (clockwise on the screen, y down).
    for (int i = 1; i <= 10; ++i) {
        const double turn = std::numbers::pi / 2 * i / 10;
        QTest::touchEvent(W.get(), finger).move(1, at(1, 100, turn)).move(2, at(2, 100, turn));
    }
    EXPECT_TRUE(Manip.IsManipulating());
    EXPECT_FALSE(Manip.StartedWithRotation()); // it turned only after its first 39 deltas
    QTest::touchEvent(W.get(), finger).release(1, at(1, 100, std::numbers::pi / 2)).release(2, at(2, 100, std::numbers::pi / 2));
    // Starts and ends are not folded, so this also proves that lifting two fingers ends the
    // gesture once: a second end would give SDEE.
    EXPECT_EQ(kinds, "SDE");
    EXPECT_NEAR(end[0], 0, 1e-4);
    EXPECT_NEAR(end[1], 0, 1e-4);
    // The span went from 100 to 200 pixels, a factor of 2, while each finger moved from 50 to 100
    // pixels off the centre, which is the 50 expected next. The midpoint finished where it began,
    // hence the two zeros above.
    EXPECT_NEAR(end[2], 2, 1e-4);
    EXPECT_NEAR(end[3], 50, 1e-4);
    EXPECT_NEAR(end[4], std::numbers::pi / 2, 1e-4);
    EXPECT_FALSE(Manip.IsManipulating());
}

TEST_F(TouchPenID, PenInputRefusesGesturesForHalfASecondWhenAsked) {
    // The touch manager's timer runs on the clock it was made with: a manager of a manual clock.
    TManualClock clock;
    // The scope must be in force before the manager is made, because the timer keeps the clock it
    // was created with. The manager from SetUp would not follow this clock.
    TScopedClock scoped(clock);
    M = std::make_unique<TInputManager>();
    M->Initialize(true, false, 0);
    Hooks.BindTo(*M);
    FeedManipulator();
    M->Touch->TouchInputMode = tiDisabledWithPenInput;
    std::unique_ptr<QPointingDevice> pen(MakePen("Test pen", 9101, 0x5001));
    int starts = 0;
    Manip.OnManipulateStart = [&](float, float) { ++starts; };
    QPointingDevice* finger = QTest::createTouchDevice();
    Tablet(QEvent::TabletMove, pen.get(), {50, 50}, 0.0); // hovering counts as pen input
    QTest::touchEvent(W.get(), finger).press(1, QPoint(100, 100)).press(2, QPoint(200, 100));
    // These lifts reach the manipulator although their presses were refused, and they must not
    // start anything either.
    QTest::touchEvent(W.get(), finger).release(1, QPoint(100, 100)).release(2, QPoint(200, 100));
    EXPECT_EQ(starts, 0);
    // Advancing by exactly the hold time is enough for gestures to be allowed again. The same
    // presses and releases are then repeated, so the elapsed time is the only difference.
    clock.Advance(TTouchManager::kPenHoldMs);
    QTest::touchEvent(W.get(), finger).press(1, QPoint(100, 100)).press(2, QPoint(200, 100));
    QTest::touchEvent(W.get(), finger).release(1, QPoint(100, 100)).release(2, QPoint(200, 100));
    EXPECT_EQ(starts, 1);
}

TEST_F(TouchPenID, TwoPensSwitchBetweenTheirProfiles) {
    const fs::path root = test::TempHome() / "touch-penid";
    fs::remove_all(root);
    fs::create_directories(root / "Default"); // no factory presets
    // Stands in for a settings panel with a single value. It is declared before the profile
    // managers that get its address, so it outlives them.
    struct TPanel : TProfileStorage {
        std::string Colour = "red";
        std::vector<std::pair<std::string, std::string>> SaveValues() const override { return {{"Colour", Colour}}; }
        void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override {
            if (auto s = read("Colour")) Colour = *s;
        }
    } panel;
    // Opens a manager on the folder under root. It is used twice, the second time to read back
    // what the first manager left on disk.
    auto open = [&] {
        auto m = std::make_unique<TProfileManager>("FrPenID");
        m->AskForDefaultOnLoadingEmptySet = false;
        m->Init("PenID", root, root / "Default", "", false);
        m->InitialRestoreProfiles(&panel, nullptr, false, false);
        return m;
    };
    auto profiles = open();
    PenIDSwitcher.Init(profiles.get());
    int applied = 0;
    PenIDSwitcher.OnApplyIDAssociation = [&](const TPenIDAssociation&) { ++applied; };
    std::unique_ptr<QPointingDevice> red(MakePen("Pen A", 9201, 0x0A0000A1)), blue(MakePen("Pen B", 9202, 0x0B0000B2));
    TStylusHandler& s = *M->Stylus;
    std::vector<uint64_t> seen;
    s.WacomPenID.FOnPenIDChange = [&](uint64_t id) { seen.push_back(id); };

    Proximity(red.get());
    Tablet(QEvent::TabletPress, red.get(), {40, 40}, 0.5);
    Tablet(QEvent::TabletRelease, red.get(), {40, 40}, 0.0);
    EXPECT_EQ(profiles->ProfileNames(), std::vector<std::string>{"A0000A1"});
    // Changed before the second pen appears, so that its new profile takes blue. The first pen's
    // profile must keep the red it was created with.
    panel.Colour = "blue";
    Proximity(blue.get());
    Tablet(QEvent::TabletPress, blue.get(), {60, 40}, 0.5);
    EXPECT_EQ(profiles->ProfileCount(), 2);
    EXPECT_EQ(applied, 1); // two profiles: switching has begun
    // The pens alternate: each brings its own values back.
    Tablet(QEvent::TabletMove, red.get(), {41, 40}, 0.5);
    // A move alone is enough to switch, with no proximity event before it.
    EXPECT_EQ(panel.Colour, "red");
    EXPECT_EQ(profiles->GetProfileName(), "A0000A1");
    Tablet(QEvent::TabletMove, blue.get(), {61, 40}, 0.5);
    EXPECT_EQ(panel.Colour, "blue");
    EXPECT_EQ(profiles->GetProfileName(), "B0000B2");
    // One entry for each change of pen and none for repeated events: the first pen's proximity,
    // press and release together make a single entry.
    EXPECT_EQ(seen, (std::vector<uint64_t>{0x0A0000A1, 0x0B0000B2, 0x0A0000A1, 0x0B0000B2}));
    EXPECT_EQ(s.WacomPenID.FPenID, 0x0B0000B2u);

    // A tool without a serial (Qt's invalid id) keeps the pen as it is.
    QPointingDevice anonymous("No serial", 9203, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                              kPenCaps, 1, 3);
    ASSERT_FALSE(anonymous.uniqueId().isValid());
    Tablet(QEvent::TabletMove, &anonymous, {62, 40}, 0.5);
    EXPECT_EQ(s.WacomPenID.FPenID, 0x0B0000B2u);
    EXPECT_EQ(profiles->ProfileCount(), 2);

    PenIDSwitcher.Init(nullptr);
    profiles.reset();
    // The first manager is already gone, so profiles found now can only have come from disk. Their
    // names are the serials in hexadecimal without the leading zero, 0x0A0000A1 giving A0000A1.
    auto again = open();
    EXPECT_GE(again->FindProfile("A0000A1"), 0);
    EXPECT_GE(again->FindProfile("B0000B2"), 0);
    again.reset(); // it writes its file as it goes
    fs::remove_all(root);
}
