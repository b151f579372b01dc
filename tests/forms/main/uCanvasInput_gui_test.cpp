// A pen, a finger and the pointer path on a real widget under Xvfb: Qt tablet, proximity and touch
// events go through the canvas input hooks and the Qt tablet seam into the input manager, whose
// per-frame poll raises the stylus's packet, pen-down and pen-up events.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>

#include <stdexcept>
#include <vector>

#include "QtTestApp.h"
#include "uCanvasInputBinding.h"
#include "uCanvasInputHooks.h"
#include "uDialogPressureCurve.h"
#include "uInput.h"

using namespace lw;

namespace {

// Drives tablet, proximity and touch events by hand through the input hooks and checks what comes
// out. The fixture's stylus callbacks append to one shared log, and a test sends an event, runs a
// frame and then reads that log. Sending is synchronous, but a pen sample reaches the log only
// when the frame's poll picks it up, so the number and order of frames matter. Touch callbacks
// need no frame: they fire while the event is being delivered. The scaled-screen test uses its own
// hooks and event filter, so that it can choose the pixel ratio.
const QPointingDevice::Capabilities kPenCaps =
    QPointingDevice::Capability::Position | QPointingDevice::Capability::Pressure |
    QPointingDevice::Capability::XTilt | QPointingDevice::Capability::YTilt |
    QPointingDevice::Capability::Rotation | QPointingDevice::Capability::TangentialPressure;

// One record type serves all three callbacks, so that their relative order can be checked. Kind is
// 'P' for a packet, 'D' for pen down and 'U' for pen up; 'D' and 'U' records carry only pressure
// and button, and their other fields stay zero or false.
struct Packet {
    char Kind;
    float Pressure, X, Y, Roll, Pitch, Turn;
    int Button;
    bool Eraser;
};

class CanvasInput : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The pressure curve is global state that outlives a test, and the tests expect the logged
        // pressure to equal the pressure sent.
        GlobalPressureCurve.Reset(false);
        M = std::make_unique<TInputManager>();
        M->Initialize(true, false, 0);
        TStylusHandler& s = *M->Stylus;
        s.FilteredTiltLerp = 1.0f; // smoothing off
        s.FOnProcessPacket = [this](const TTablet6DOF& t, int b, bool, bool eraser, bool, uint64_t) {
            Log.push_back({'P', t.FPressure, t.Pos[0], t.Pos[1], t.Roll, t.Pitch, t.Turn, b, eraser});
        };
        s.FOnPenDown = [this](const TTablet6DOF& t, int b) {
            Log.push_back({'D', t.FPressure, 0, 0, 0, 0, 0, b, false});
        };
        s.FOnPenUp = [this](const TTablet6DOF& t, int b) {
            Log.push_back({'U', t.FPressure, 0, 0, 0, 0, 0, b, false});
        };
        W = std::make_unique<QWidget>();
        W->resize(320, 240);
        // The manager must exist before the hooks are bound to it, and the hooks are bound before
        // the widget can send them events.
        Hooks.BindTo(*M);
        Binding = new TCanvasInputBinding(W.get(), Hooks);
        W->show();
        QCoreApplication::processEvents();
    }
    // Members are destroyed in reverse order of declaration, so left to themselves the log and
    // both pen devices would go before the widget. Resetting it here ends the widget while
    // everything its events refer to still exists.
    void TearDown() override { W.reset(); }

    // Delivers one tablet event straight to the widget and returns once it is handled. The global
    // position is derived from the local one, so both describe the same point.
    void Tablet(QEvent::Type type, const QPointingDevice& dev, QPointF local, double pressure,
                float xTilt = 0, float yTilt = 0, double rotation = 0) {
        // The held buttons follow the pressure: 0.25 counts as the tip being down, while 0.0, as
        // in a release, leaves no button held.
        const Qt::MouseButtons held = pressure > 0 ? Qt::LeftButton : Qt::NoButton;
        QTabletEvent e(type, &dev, local, W->mapToGlobal(local), pressure, xTilt, yTilt, 0.0f, rotation, 0.0f,
                       Qt::NoModifier, Qt::LeftButton, held);
        QCoreApplication::sendEvent(W.get(), &e);
    }
    void Proximity(bool enter, const QPointingDevice& dev) {
        QTabletEvent e(enter ? QEvent::TabletEnterProximity : QEvent::TabletLeaveProximity, &dev, QPointF(),
                       QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
        // Qt delivers proximity events to the application object, not to a widget, so this one
        // goes to qApp.
        QCoreApplication::sendEvent(qApp, &e);
    }
    // One frame of the main window's loop: the manager's poll, then the pending pointer message.
    bool Frame() {
        // The poll comes first, so a pointer message read by the next line can only be used by the
        // following frame's poll. The result tells whether this poll found something new.
        bool r = M->ProcessBrushControllerInput(nullptr, false);
        M->Stylus->WMPointerHandler->PenEventHandler.ProcessPenInput();
        return r;
    }
    std::string Kinds() const {
        std::string k;
        for (auto& p : Log)
            k += p.Kind;
        return k;
    }

    std::unique_ptr<TInputManager> M;
    TCanvasInputHooks Hooks;
    std::unique_ptr<QWidget> W;
    TCanvasInputBinding* Binding = nullptr;
    std::vector<Packet> Log;
    QPointingDevice Pen{"Test pen",
                        9001,
                        QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        kPenCaps,
                        1,
                        3,
                        QString(),
                        QPointingDeviceUniqueId::fromNumericId(4711)};
    // Differs from the pen in system id, pointer type and unique id, like the other end of the
    // same stylus.
    QPointingDevice Eraser{"Test pen",
                           9002,
                           QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           kPenCaps,
                           1,
                           3,
                           QString(),
                           QPointingDeviceUniqueId::fromNumericId(4712)};
};

} // namespace

TEST_F(CanvasInput, PenStrokeGivesPacketsPenDownAndPenUp) {
    TStylusHandler& s = *M->Stylus;
    EXPECT_TRUE(s.IsWindowsInkDLLLoaded()); // the Qt backend is the layer
    const bool listed = TCustomTablet::StylusListed();
    Proximity(true, Pen); // a pen seen: the tablet counts as present and its context opens
    ASSERT_TRUE(s.Detected());
    ASSERT_TRUE(s.Open());
    EXPECT_TRUE(s.UseEmulator());
    EXPECT_TRUE(s.FUsingWindowsAPI);
    EXPECT_TRUE(s.TabletInProximity());
    (void)listed;

    // The last two points are equal because the pen lifts where it last moved.
    const QPointF at[] = {{40, 30}, {60, 35}, {80, 40}, {100, 45}, {100, 45}};
    const double pressure[] = {0.25, 0.5, 0.75, 1.0, 0.0};
    Tablet(QEvent::TabletPress, Pen, at[0], pressure[0], 20, -10, 30);
    EXPECT_TRUE(Frame());
    for (int i = 1; i < 4; ++i) {
        Tablet(QEvent::TabletMove, Pen, at[i], pressure[i], 20, -10, 30);
        EXPECT_TRUE(Frame());
    }
    // A poll without a new event must return false and log nothing, otherwise the sequence checked
    // below would hold an extra 'P'.
    EXPECT_FALSE(Frame()); // nothing new
    Tablet(QEvent::TabletRelease, Pen, at[4], 0.0);
    EXPECT_TRUE(Frame());
    // The press gives a packet and then pen down, the three moves give a packet each, and the
    // release gives a packet and then pen up. That makes five packets, the last with pressure 0.
    ASSERT_EQ(Kinds(), "PDPPPPU");
    std::vector<float> ramp;
    for (auto& p : Log)
        if (p.Kind == 'P') ramp.push_back(p.Pressure);
    ASSERT_EQ(ramp.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(ramp[static_cast<size_t>(i)], pressure[i], 1e-4) << i;
    const Packet& first = Log[0];
    const QPointF g = W->mapToGlobal(at[0]);
    EXPECT_EQ(first.X, std::floor(g.x())); // raw positions in global pixels
    EXPECT_EQ(first.Y, std::floor(g.y()));
    // Tilts arrive with their sign turned: x tilt 20 becomes roll -20 and y tilt -10 becomes pitch
    // 10. The rotation of 30 is passed on as it is.
    EXPECT_EQ(first.Roll, -20);
    EXPECT_EQ(first.Pitch, 10);
    EXPECT_EQ(first.Turn, 30);
    EXPECT_EQ(first.Button & 1, 1);
    EXPECT_FALSE(first.Eraser);
    EXPECT_EQ(Log[1].Button & 1, 1);
    // Pen up still names the tip button, although the release event itself reports no button held.
    EXPECT_EQ(Log.back().Button & 1, 1);

    Proximity(false, Pen);
    EXPECT_FALSE(s.TabletInProximity());
    EXPECT_FALSE(Frame());
}

TEST_F(CanvasInput, EraserEndIsReportedWithItsPackets) {
    TStylusHandler& s = *M->Stylus;
    std::vector<bool> modes;
    s.FOnEraserModeChange = [&](bool m) { modes.push_back(m); };
    Proximity(true, Eraser);
    Tablet(QEvent::TabletPress, Eraser, {50, 50}, 0.6);
    Frame();
    ASSERT_FALSE(Log.empty());
    EXPECT_TRUE(Log[0].Eraser);
    EXPECT_EQ(s.StylusType(), 2);
    // The pen comes near with no leave event for the eraser, so the change of end has to be
    // noticed from the new device alone.
    Proximity(true, Pen);
    Tablet(QEvent::TabletMove, Pen, {55, 50}, 0.6);
    Frame();
    EXPECT_FALSE(Log.back().Eraser);
    // One call for each change: true for the eraser, then false for the pen.
    EXPECT_EQ(modes, (std::vector<bool>{true, false}));
}

TEST_F(CanvasInput, PointerPathReadsEachTabletEventOneFrameLater) {
    TStylusHandler& s = *M->Stylus;
    int updates = 0;
    // Keeps the bound handler so that the counting wrapper can still pass the message on; without
    // that call no sample would reach the log.
    auto forward = Hooks.OnPointerUpdate;
    Hooks.OnPointerUpdate = [&](TWMPointer& m) {
        ++updates;
        forward(m);
    };
    Proximity(true, Pen);
    s.SetSubPixelAccuracy(true);
    s.SetCursorOnSubPixelAccuracy(true); // the cursor is over the canvas
    ASSERT_TRUE(s.IsUsingSubPixelAccuracy());
    const QPointF local(30.25, 20.75);
    Tablet(QEvent::TabletPress, Pen, local, 0.5, 20, -10);
    // The hook has already run inside the send, before any frame.
    EXPECT_EQ(updates, 1);
    Frame(); // frame k: the message is read
    EXPECT_TRUE(Log.empty());
    Frame(); // frame k + 1: the sample is used
    ASSERT_EQ(Kinds(), "PD");
    const QPointF g = W->mapToGlobal(local);
    // The fraction of 30.25 survives here, while the packet path in the stroke test gives whole
    // pixels.
    EXPECT_FLOAT_EQ(Log[0].X, static_cast<float>(g.x())); // sub-pixel position
    EXPECT_FLOAT_EQ(Log[0].Y, static_cast<float>(g.y()));
    EXPECT_FLOAT_EQ(Log[0].Pressure, 0.5f);
    EXPECT_EQ(Log[0].Roll, -20);
    EXPECT_EQ(Log[0].Pitch, 10);
}

TEST_F(CanvasInput, TwoFingerTouchGivesTwoEventsOfCountTwo) {
    struct Touch {
        char kind;
        int x, y;
        uint32_t id;
        int count;
        bool fromPen;
    };
    std::vector<Touch> got;
    // Makes a recorder for one kind of event. The letter is captured by value because the
    // parameter is gone once the factory returns; the list is captured by reference so that all
    // three recorders fill the same one.
    auto rec = [&](char k) {
        return [&got, k](int x, int y, int, int, uint32_t id, int count, bool fromPen) {
            got.push_back({k, x, y, id, count, fromPen});
        };
    };
    Hooks.OnTouchDown = rec('d');
    Hooks.OnTouchMove = rec('m');
    Hooks.OnTouchUp = rec('u');
    QPointingDevice* finger = QTest::createTouchDevice();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get(), 20000));
    const QPoint a(12, 30), b(200, 100);
    // The temporary touch sequence is sent when it is destroyed at the end of the statement, so
    // both fingers travel in one event and the results can be read on the next line.
    QTest::touchEvent(W.get(), finger).press(1, a).press(2, b); // not registered yet
    QTest::touchEvent(W.get(), finger).release(1, a).release(2, b);
    EXPECT_TRUE(got.empty());

    Hooks.RegisterTouch();
    EXPECT_TRUE(W->testAttribute(Qt::WA_AcceptTouchEvents));
    QTest::touchEvent(W.get(), finger).press(1, a).press(2, b);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, 'd');
    EXPECT_EQ(got[0].x, 12);
    EXPECT_EQ(got[0].y, 30);
    EXPECT_EQ(got[1].x, 200);
    EXPECT_EQ(got[1].y, 100);
    // Only the difference between the ids is checked, not their values.
    EXPECT_NE(got[0].id, got[1].id);
    EXPECT_EQ(got[0].count, 2);
    EXPECT_EQ(got[1].count, 2);
    EXPECT_FALSE(got[0].fromPen);
    QTest::touchEvent(W.get(), finger).move(1, a + QPoint(3, 0)).move(2, b + QPoint(0, 4));
    QTest::touchEvent(W.get(), finger).release(1, a + QPoint(3, 0)).release(2, b + QPoint(0, 4));
    // Two downs, two moves and two ups. Index 5 is the second finger's up, which must carry the
    // same id as its down at index 1.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[2].kind, 'm');
    EXPECT_EQ(got[2].x, 15);
    EXPECT_EQ(got[3].y, 104);
    EXPECT_EQ(got[5].kind, 'u');
    EXPECT_EQ(got[5].id, got[1].id);

    // Pen contacts reported as touch: dropped unless the pen counts as touch.
    QPointingDevice* penTouch = QTest::createTouchDevice(QInputDevice::DeviceType::Stylus);
    got.clear();
    QTest::touchEvent(W.get(), penTouch).press(1, a);
    QTest::touchEvent(W.get(), penTouch).release(1, a);
    EXPECT_TRUE(got.empty());
    Hooks.PenAsTouch = true;
    QTest::touchEvent(W.get(), penTouch).press(1, a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].fromPen);
    QTest::touchEvent(W.get(), penTouch).release(1, a);

    Hooks.UnregisterTouch();
    EXPECT_FALSE(W->testAttribute(Qt::WA_AcceptTouchEvents));
}

TEST_F(CanvasInput, AHandlersExceptionGoesToTheErrorRoutine) {
    std::vector<std::string> errors;
    // Both sends below must return normally, with each exception handed to this routine in the
    // order thrown.
    Hooks.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
    Hooks.RegisterTouch();
    Hooks.OnTouchDown = [](int, int, int, int, uint32_t, int, bool) {
        throw std::runtime_error("touch failed");
    };
    QPointingDevice finger("Test touch", 9005, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger, QPointingDevice::Capability::Position, 10,
                           0);
    const QPointF a(5, 5);
    QTouchEvent e(QEvent::TouchBegin, &finger, Qt::NoModifier,
                  {QEventPoint(1, QEventPoint::Pressed, a, W->mapToGlobal(a))});
    QCoreApplication::sendEvent(W.get(), &e);
    Hooks.OnPointerUpdate = [](TWMPointer&) { throw std::runtime_error("pointer failed"); };
    // No proximity event precedes this move; the update hook is expected to run all the same.
    Tablet(QEvent::TabletMove, Pen, {5, 5}, 0.1);
    EXPECT_EQ(errors, (std::vector<std::string>{"touch failed", "pointer failed"}));
}

// Hands the widget's events to hooks as a canvas at the given device pixel ratio would.
class TScaledCanvasFilter : public QObject {
public:
    // Keeps a reference to the hooks, so they must outlive the filter.
    TScaledCanvasFilter(TCanvasInputHooks& hooks, double ratio) : FHooks(hooks), FRatio(ratio) {}
    // A true result from the hooks stops the event here, before the widget sees it.
    bool eventFilter(QObject*, QEvent* e) override { return FHooks.HandleEvent(e, FRatio); }

private:
    TCanvasInputHooks& FHooks;
    double FRatio;
};

TEST_F(CanvasInput, TouchPointsOfAScaledScreenArriveInDevicePixels) {
    // Qt's positions are logical pixels; the view works in the canvas's device pixels.
    QPointingDevice* finger = QTest::createTouchDevice();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get(), 20000));
    struct Case {
        double ratio;
        int x, y;
    };
    // The hooks made in the loop are not bound to the widget, so registering touch on them cannot
    // set this attribute.
    W->setAttribute(Qt::WA_AcceptTouchEvents);
    // Fractions are cut off: at ratio 1.5 the point (40, 25) becomes (60, 37.5) and arrives as
    // (60, 37).
    for (const Case c : {Case{1.0, 40, 25}, Case{1.5, 60, 37}, Case{2.0, 80, 50}}) {
        TCanvasInputHooks hooks;
        hooks.RegisterTouch();
        // Starting at -1 makes a touch that never arrives fail the comparison.
        int x = -1, y = -1;
        hooks.OnTouchDown = [&](int X, int Y, int, int, uint32_t, int, bool) { x = X, y = Y; };
        TScaledCanvasFilter filter(hooks, c.ratio);
        W->installEventFilter(&filter);
        QTest::touchEvent(W.get(), finger).press(1, QPoint(40, 25));
        QTest::touchEvent(W.get(), finger).release(1, QPoint(40, 25));
        // Taken off before the next ratio, so that each touch is scaled by one filter only.
        W->removeEventFilter(&filter);
        EXPECT_EQ(x, c.x) << c.ratio;
        EXPECT_EQ(y, c.y) << c.ratio;
    }
}
