// The stylus handler's per-frame processing, the packet queue, the pointer and mouse paths and the
// input manager's poll and idle detection, driven by packets and pointer messages made here.
#include <gtest/gtest.h>

#include <Qt>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "uClock.h"
#include "uDialogPressureCurve.h"
#include "uInput.h"

using namespace lw;

namespace {

// Cursor is fixed at 1 and Z at 0. What the orientation numbers mean depends on the path: tilt
// angles when FUsingWindowsAPI is set, azimuth and altitude in tenths of a degree otherwise.
TTabletPacket Packet(int x, int y, int pressure, int buttons = 0, int az = 0, int alt = 0, int twist = 0) {
    TTabletPacket p;
    p.Cursor = 1;
    p.Buttons = buttons;
    p.Coords = {x, y, 0};
    p.Pressure = pressure;
    p.Orientation = {az, alt, twist};
    return p;
}

// A copy of what a callback was handed, so the values and the order of the callbacks can be
// checked after the poll.
struct Event {
    char Kind; // 'P' packet, 'D' down, 'U' up
    float Pressure;
    int Button;
    float X;
};

// A stylus handler on the ink layer's conventions (raw positions, tilt angles), pressure range 1000.
class Stylus : public ::testing::Test {
protected:
    void SetUp() override {
        // The curve is shared by the whole test program. The expected pressures need it in
        // pass-through, whatever an earlier test left in it.
        GlobalPressureCurve.Reset(false);
        S.FUsingWindowsAPI = true;
        S.Range.Pressure = 1000;
        S.FTabletInProximity = true;
        S.FilteredTiltLerp = 1.0f; // no smoothing (the settings panel's "off")
        S.FOnProcessPacket = [this](const TTablet6DOF& t, int b, bool, bool, bool, uint64_t) {
            Events.push_back({'P', t.FPressure, b, t.Pos[0]});
        };
        S.FOnPenDown = [this](const TTablet6DOF& t, int b) {
            Events.push_back({'D', t.FPressure, b, t.Pos[0]});
        };
        S.FOnPenUp = [this](const TTablet6DOF& t, int b) {
            Events.push_back({'U', t.FPressure, b, t.Pos[0]});
        };
    }
    // One letter per callback in call order: "PD" means that the packet callback ran before the
    // pen-down one.
    std::string Kinds() const {
        std::string s;
        for (auto& e : Events)
            s += e.Kind;
        return s;
    }
    TStylusHandler S;
    std::vector<Event> Events;
};

} // namespace

// The factor grows with the amount from 1 towards 75/60 and beyond, and the result is clamped to
// 75 either way. Tilt 30 at amount 1 gives 30 x 1.25 = 37.5, tilt 12 at amount 10 gives 12 x (1 +
// 10 x 0.25) = 42, and -70 at amount 1 would be -87.5 and stops at -75.
TEST(ExaggerateTiltAngle, ScalesAndClamps) {
    struct Case {
        float t, amount, expected;
    } cases[] = {{80, 0, 75}, {30, 1, 37.5f}, {-70, 1, -75}, {-30, 0, -30}, {12, 10, 42}};
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(ExaggerateTiltAngle(c.t, c.amount, 60, 75), c.expected) << c.t << " x " << c.amount;
}

// What lies above the threshold is stretched back to the full range: (0.6 - 0.2) / (1 - 0.2) =
// 0.5. Below it the result is 0.
TEST(RemapMinPressure, ThresholdPointTwo) {
    EXPECT_FLOAT_EQ(RemapMinPressure(0.1f, 0.2f), 0.0f);
    EXPECT_FLOAT_EQ(RemapMinPressure(0.6f, 0.2f), 0.5f);
    EXPECT_FLOAT_EQ(RemapMinPressure(1.0f, 0.2f), 1.0f);
}

TEST(CoarseArcTan2, CloseToAtan2InEveryQuadrant) {
    // The sweep stops 5 degrees short of the half turn, where the angle jumps between -pi and pi
    // and a plain difference would mean nothing.
    for (float deg = -175; deg <= 175; deg += 5) {
        const float a = deg * 3.14159265f / 180.0f;
        EXPECT_NEAR(CoarseArcTan2(std::sin(a), std::cos(a)), a, 0.075f) << deg; // about 4 degrees
    }
}

TEST(StrokeFrameQueue, KeepsOnlyPressedPacketsThatMoved) {
    TStrokeFrameQueue q;
    q.QueueTabletFrame(Packet(10, 10, 0)); // in the air
    EXPECT_FALSE(q.PacketQueued());
    q.QueueTabletFrame(Packet(10, 10, 5)); // the first pressed one
    q.QueueTabletFrame(Packet(10, 10, 9)); // same place, other pressure
    q.QueueTabletFrame(Packet(10, 11, 9));
    // It moved but is not pressed, so it is left out as well and two packets remain.
    q.QueueTabletFrame(Packet(12, 11, 0));
    ASSERT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Dequeue()->Packet.Pressure, 5);
    EXPECT_EQ(q.Dequeue()->Packet.Coords.Y, 11);
    // An empty queue answers with null, so the result has to be checked before it is used.
    EXPECT_EQ(q.Dequeue(), nullptr);
}

TEST_F(Stylus, QueuedPacketsAreUsedOnePerFrameInArrivalOrder) {
    S.Queue->Enabled = true;
    S.TabletPacket(Packet(1, 0, 100));
    S.TabletPacket(Packet(2, 0, 200));
    EXPECT_TRUE(S.ProcessInput());
    S.TabletPacket(Packet(3, 0, 300));
    S.TabletPacket(Packet(4, 0, 400));
    S.FTabletInProximity = false; // the queue alone keeps the handler active
    // One of the first two packets was used above, so 2, 3 and 4 are waiting: three polls with
    // something new.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(S.ProcessInput());
    EXPECT_FALSE(S.ProcessInput()); // drained: the last packet again
    std::vector<float> xs;
    for (auto& e : Events)
        if (e.Kind == 'P') xs.push_back(e.X);
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(Stylus, WithoutQueueOnlyTheLatestPacketIsSeen) {
    S.TabletPacket(Packet(1, 0, 100));
    S.TabletPacket(Packet(2, 0, 200));
    EXPECT_TRUE(S.ProcessInput());
    // The second packet replaced the first before the poll, so nothing is left over for another
    // one.
    EXPECT_FALSE(S.ProcessInput());
    ASSERT_EQ(Kinds(), "PD");
    EXPECT_EQ(Events[0].X, 2);
}

TEST_F(Stylus, PenDownAndUpAreEdgesOfPressureWithButtonBitZero) {
    // The steps build on each other, since an edge is judged against the pressure of the step
    // before. At 500 the pen is already down, so only the packet is reported, and the change from
    // button 4 to 2 in the air raises no edge either.
    struct Step {
        int pressure, buttons;
        const char* expected;
    } steps[] = {{0, 0, "P"}, {300, 0, "PD"}, {500, 4, "P"}, {0, 4, "PU"}, {0, 2, "P"}, {10, 2, "PD"}};
    for (auto& s : steps) {
        Events.clear();
        S.TabletPacket(Packet(5, 5, s.pressure, s.buttons));
        EXPECT_TRUE(S.ProcessInput());
        EXPECT_EQ(Kinds(), s.expected) << "pressure " << s.pressure;
        for (auto& e : Events)
            if (e.Kind != 'P') {
                // The edge callbacks get the packet's buttons with bit 0 set for the tip, also on
                // the way up: buttons 4 arrive as 5.
                EXPECT_EQ(e.Button, s.buttons | 1);
            }
    }
}

TEST_F(Stylus, UnchangedHoverRaisesNothingButStaysActive) {
    S.TabletPacket(Packet(5, 5, 0));
    EXPECT_TRUE(S.ProcessInput());
    Events.clear();
    int buttons = 0;
    // Installed only after the first packet, so that a call made for that one would not be
    // counted.
    S.FOnButton = [&](int) { ++buttons; };
    for (int i = 0; i < 3; ++i) {
        S.TabletPacket(Packet(5, 5, 0));
        EXPECT_FALSE(S.ProcessInput());
    }
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(buttons, 0);
    // Out of proximity the handler is not active at all (and touches nothing).
    S.FTabletInProximity = false;
    // Half smoothing would move a roll of 40 if the filter ran, so the unchanged value shows that
    // the poll returned before it.
    S.FilteredTiltLerp = 0.5f;
    S.CurrentTablet6DOF.Roll = 40;
    EXPECT_FALSE(S.ProcessInput());
    EXPECT_EQ(S.CurrentTablet6DOF.Roll, 40);
}

TEST_F(Stylus, PacketsArrivingWhileProcessingAreDropped) {
    // Takes the place of the fixture's callback and feeds a packet back in from within
    // ProcessInput. The handler has to keep the packet it is working on, and its flag has to be
    // clear afterwards or later packets would be dropped too.
    S.FOnProcessPacket = [this](const TTablet6DOF&, int, bool, bool, bool, uint64_t) {
        S.TabletPacket(Packet(99, 99, 999)); // delivered while the events run
    };
    S.TabletPacket(Packet(1, 1, 100));
    S.ProcessInput();
    EXPECT_EQ(S.CurrentPacket.Coords.X, 1);
    EXPECT_FALSE(S.isProcessingPacket);
}

TEST_F(Stylus, MinimumPressureThresholdRemapsCurveOutput) {
    S.SetMinPressureThres(0.2f);
    // With a range of 10 and the curve in pass-through, pressure 6 is 0.6 before the threshold of
    // 0.2 is taken out, which leaves 0.5.
    S.Range.Pressure = 10;
    struct Case {
        int pressure;
        float expected;
    } cases[] = {{1, 0.0f}, {6, 0.5f}, {10, 1.0f}};
    for (auto& c : cases)
        EXPECT_NEAR(S.ConvertPacket(Packet(0, 0, c.pressure)).FPressure, c.expected, 1e-6f);
}

TEST_F(Stylus, PressureGoesThroughTheGlobalCurve) {
    GlobalPressureCurve.SetPressureAdjustmentSimple(1.0f);
    const float curve = GlobalPressureCurve.RemapCurve(0.5f);
    EXPECT_LT(curve, 0.45f); // the bend is softer than the diagonal
    // 500 of 1000 is the 0.5 asked of the curve above. No threshold is set here, so the curve's
    // output arrives unchanged.
    EXPECT_FLOAT_EQ(S.ConvertPacket(Packet(0, 0, 500)).FPressure, curve);
    GlobalPressureCurve.Reset(false);
}

// Roll comes from the first orientation value and pitch from the second, both with the sign
// turned: 20 and -10 give roll -20 and pitch 10. FlipX negates roll, FlipY negates pitch and
// SwapXY exchanges the two. In the last case FlipX undoes the screen's flip for roll only, hence
// -20 and -10. The position passes through as it is.
TEST_F(Stylus, InkLayerTiltAndPositions) {
    struct Case {
        bool flipX, flipY, swap, portraitInLandscape;
        float roll, pitch;
    } cases[] = {
        {false, false, false, false, -20, 10}, {true, false, false, false, 20, 10},
        {false, true, false, false, -20, -10}, {false, false, true, false, 10, -20},
        {false, false, false, true, 20, -10}, // an inverted screen flips both axes
        {true, false, false, true, -20, -10},
    };
    for (auto& c : cases) {
        // The handler is the same in every round, so each setting is written each time, also when
        // it is false.
        S.FlipX = c.flipX;
        S.FlipY = c.flipY;
        S.SwapXY = c.swap;
        S.SetPortraitNative(c.portraitInLandscape);
        S.SetScreenInLandscapeState(c.portraitInLandscape);
        TTablet6DOF t = S.ConvertPacket(Packet(640, 480, 0, 0, 20, -10, 33));
        EXPECT_EQ(t.Roll, c.roll);
        EXPECT_EQ(t.Pitch, c.pitch);
        EXPECT_EQ(t.Turn, 33);
        EXPECT_EQ(t.Pos[0], 640);
        EXPECT_EQ(t.Pos[1], 480);
    }
}

TEST_F(Stylus, VendorPathNeedsDetectedTiltAndScalesPositions) {
    S.FUsingWindowsAPI = false;
    S.FStylusTiltMode.Auto = true;
    // Positions are divided by this range on the vendor path: 500 / 2000 and 250 / 1000 both give
    // 0.25.
    S.Range.Positional = {2000, 1000};
    TTabletPacket p = Packet(500, 250, 400, 0, 0, 450, 100);
    p.Coords.Z = 512;
    // However many packets arrive, a tilt that does not change is no proof of tilt support, so
    // pitch, roll and turn stay 0 although the packet has an altitude and a twist.
    for (int i = 0; i < 15; ++i)
        S.TabletPacket(p); // the azimuth never changes
    TTablet6DOF t = S.ConvertPacket(p);
    EXPECT_EQ(t.Pitch, 0);
    EXPECT_EQ(t.Roll, 0);
    EXPECT_EQ(t.Turn, 0);
    EXPECT_FLOAT_EQ(t.Pos[0], 0.25f);
    EXPECT_FLOAT_EQ(t.Pos[1], 0.25f);
    EXPECT_FLOAT_EQ(t.FHover, 0.5f);
    // Azimuths 10 to 110 are eleven changes, just enough for the detector. The packet converted
    // before now gives its tilt: altitude 450 is 45 degrees and twist 100 is 10 degrees.
    for (int i = 1; i <= 11; ++i)
        S.TabletPacket(Packet(0, 0, 400, 0, i * 10, 450));
    ASSERT_TRUE(S.GotTiltSupport());
    t = S.ConvertPacket(p); // azimuth 0, altitude 45 degrees
    EXPECT_NEAR(t.Pitch, 45.0f, 1e-4f);
    EXPECT_NEAR(t.Roll, 0.0f, 1e-4f);
    EXPECT_NEAR(t.Turn, 10.0f, 1e-5f);
    EXPECT_NEAR(S.AltitudeAngle(), 45.0f, 1e-5f);
}

TEST_F(Stylus, IgnoreOrientationFollowsHoverWhenIgnoringHoverTilt) {
    struct Case {
        bool ignoreHover, force;
        float pressure, roll;
        bool expected;
    } cases[] = {
        {true, true, 0.3f, 0.0f, false},    {true, false, 0.0f, 12.0f, true},
        {false, false, 0.3f, 12.0f, false}, {false, true, 0.3f, 12.0f, true},
        {false, false, 0.3f, 0.0f, true},
    };
    // With FIgnoreHoverTilt on, pressure decides: 0.3 keeps the orientation even when ignoring is
    // forced, and 0 drops it even at roll 12. With it off, the orientation is dropped when forced
    // or when the roll is 0, pitch being 0 in every case.
    for (auto& c : cases) {
        S.FIgnoreHoverTilt = c.ignoreHover;
        S.SetForceIgnoreOrientation(c.force);
        S.CurrentTablet6DOF.FPressure = c.pressure;
        S.CurrentTablet6DOF.Roll = c.roll;
        EXPECT_EQ(S.IgnoreOrientation(), c.expected) << c.ignoreHover << c.force << c.pressure << c.roll;
    }
    // The override beats the forced setting: the getter answers false although true was just set.
    S.SetOverrideEnabled(true);
    S.SetForceIgnoreOrientation(true);
    EXPECT_FALSE(S.ForceIgnoreOrientation());
}

TEST_F(Stylus, TiltIsSmoothedAndExaggeratedOnEveryActivePoll) {
    S.FilteredTiltLerp = 0.5f;
    S.FTiltExaggerate = 1.0f;
    S.TabletPacket(Packet(0, 0, 100, 0, -40, 0));
    S.ProcessInput(); // roll 40: average 20, then x 75/60
    // The average moves half way from 0 to 40, which is 20, and the exaggeration makes it 20 x
    // 1.25 = 25.
    EXPECT_FLOAT_EQ(S.CurrentTablet6DOF.Roll, 25.0f);
    S.ProcessInput(); // same packet: no new sample, the state is filtered again
    // This poll takes in the roll of 25 that the last one left, not the packet's 40: half way from
    // 20 to 25 is 22.5. The result therefore depends on how often the handler is polled.
    EXPECT_FLOAT_EQ(S.FAvgTiltX, 22.5f);
}

TEST_F(Stylus, EraserEndOnTheLayerIsReportedOnce) {
    int changes = 0;
    S.FUseEmulator = true;
    S.FOnEraserModeChange = [&](bool) { ++changes; };
    // The tablet is not loaded here: every cursor reports type 0 (no eraser).
    S.TabletPacket(Packet(0, 0, 10));
    EXPECT_FALSE(S.EraserMode());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(S.TabletInProximity());
}

// ---- pointer path ----

namespace {
TWMPointer PenMessage(uint32_t id, double x, double y, int pressure, int tx, int ty,
                      TPointerType type = ptPen) {
    TWMPointer m;
    m.PointerID = id;
    m.PointerType = type;
    m.GlobalX = x;
    m.GlobalY = y;
    m.Pressure = pressure;
    m.TiltX = tx;
    m.TiltY = ty;
    // Not zero on purpose: a Turn that stays 0 then shows that the rotation is not taken over.
    m.Rotation = 7;
    return m;
}
} // namespace

class PointerPath : public Stylus {
protected:
    // The base SetUp turns tablet proximity on, so it has to run first. With it off again,
    // proximity seen in these tests cannot come from that flag's starting value. The last line
    // stops a test that would otherwise run on the packet path.
    void SetUp() override {
        Stylus::SetUp();
        S.FTabletInProximity = false;
        S.SetSubPixelAccuracy(true);
        S.SetCursorOnSubPixelAccuracy(true);
        ASSERT_TRUE(S.WMPointerHandler->WMPointerMode());
    }
    TPenEventHandler& Pen() { return S.WMPointerHandler->PenEventHandler; }
    // One frame: the stylus poll, then the pending pointer message is read.
    bool Frame() {
        // The order makes the delay of one frame: the poll sees what the previous frame read.
        // Reading first would let a message be used in the frame it arrives in.
        bool r = S.ProcessInput();
        Pen().ProcessPenInput();
        return r;
    }
};

TEST_F(PointerPath, SampleReadInOneFrameIsUsedInTheNext) {
    TWMPointer m = PenMessage(3, 100.25, 50.5, 512, 20, -10);
    Pen().PenEvent(m);
    EXPECT_FALSE(Frame()); // frame k: read, nothing new yet
    EXPECT_TRUE(Events.empty());
    EXPECT_TRUE(S.TabletInProximity());
    EXPECT_TRUE(Frame()); // frame k + 1: used
    ASSERT_EQ(Kinds(), "PD");
    const TTablet6DOF& t = S.CurrentTablet6DOF;
    // Pointer pressure does not use the handler's range of 1000, which would make 0.512 of the 512
    // sent.
    EXPECT_FLOAT_EQ(t.FPressure, 0.5f);
    EXPECT_FLOAT_EQ(t.Pos[0], 100.25f);
    EXPECT_FLOAT_EQ(t.Pos[1], 50.5f);
    EXPECT_EQ(t.Roll, -20);
    EXPECT_EQ(t.Pitch, 10);
    EXPECT_EQ(t.Turn, 0); // left as it was on this path
    Events.clear();
    EXPECT_FALSE(Frame()); // the same sample again: no new state
    EXPECT_TRUE(Events.empty());
}

TEST_F(PointerPath, SwapXYExchangesTheAxes) {
    S.SwapXY = true;
    TWMPointer m = PenMessage(3, 10, 10, 512, 20, -10);
    Pen().PenEvent(m);
    // The first frame reads the message and the second uses it. Unswapped, tilts 20 and -10 would
    // be roll -20 and pitch 10.
    Frame();
    Frame();
    EXPECT_EQ(S.CurrentTablet6DOF.Pitch, -20);
    EXPECT_EQ(S.CurrentTablet6DOF.Roll, 10);
}

TEST_F(PointerPath, OnlyTheLastMessageOfAFrameIsReadAndTouchNeverBecomesASample) {
    TWMPointer a = PenMessage(5, 10, 10, 100, 0, 0), b = PenMessage(7, 20, 20, 200, 0, 0);
    Pen().PenEvent(a);
    // Overwrites the waiting message before any frame has read it, so the sample at 10 is lost.
    Pen().PenEvent(b);
    Frame();
    EXPECT_EQ(Pen().FSavePointerID, 7);
    EXPECT_FALSE(Pen().FPointerProcessingPending);
    // The buffer is where a sample that was read waits for the next poll.
    EXPECT_FLOAT_EQ(S.WMPointerHandler->FBufferTablet6DOF.Pos[0], 20.0f);
    TWMPointer t = PenMessage(9, 300, 300, 900, 0, 0, ptTouch);
    Pen().PenEvent(t);
    Frame();
    EXPECT_FALSE(Pen().FPointerProcessingPending);                        // read ...
    EXPECT_FLOAT_EQ(S.WMPointerHandler->FBufferTablet6DOF.Pos[0], 20.0f); // ... but not a pen sample
}

TEST_F(PointerPath, TabletPacketsStandAsideInPointerMode) {
    S.FUseEmulator = true;
    // In pointer mode the packet's values are not kept, so the current pressure stays 0. Proximity
    // still reads true, although SetUp had turned the flag off.
    S.TabletPacket(Packet(1, 2, 300));
    EXPECT_EQ(S.CurrentPacket.Pressure, 0);
    EXPECT_TRUE(S.TabletInProximity());
}

// ---- mouse and manager ----

TEST(MouseHandler, MovesAndButtonChangesAreInput) {
    TMouseHandler m;
    uint32_t buttons = 0;
    m.ButtonState = [&] { return buttons; };
    TSCursor c;
    std::vector<float> moves;
    m.OnMouseMove = [&](void*, TShiftState, float x, float) { moves.push_back(x); };
    // The cursor and the handler's old position both start at 0, so the first poll finds no move.
    EXPECT_FALSE(m.ProcessInput(nullptr, c));
    buttons = Qt::LeftButton; // a press where the cursor is
    EXPECT_TRUE(m.ProcessInput(nullptr, c));
    // A button held down is not a change; only the poll that first sees it counts as input.
    EXPECT_FALSE(m.ProcessInput(nullptr, c));
    buttons = Qt::LeftButton | Qt::RightButton; // the right button is not watched
    EXPECT_FALSE(m.ProcessInput(nullptr, c));
    // The left button is released and the middle one pressed between two polls, which is one
    // input.
    buttons = Qt::MiddleButton;
    EXPECT_TRUE(m.ProcessInput(nullptr, c));
    c.Update(15, 4);
    EXPECT_TRUE(m.ProcessInput(nullptr, c));
    // The button changes counted as input but did not call the move callback; only the move to 15
    // did.
    EXPECT_EQ(moves, std::vector<float>{15});
    m.Enabled = false;
    c.Update(16, 4);
    EXPECT_FALSE(m.ProcessInput(nullptr, c));
}

// Time moves only through clock.Advance, so the tests can stand one millisecond before a deadline.
// The clock is in force before SetUp makes the manager. Members are destroyed in reverse order, so
// the manager goes before the cursor it points to and before the clock.
class Manager : public ::testing::Test {
protected:
    TManualClock clock;
    TScopedClock scoped{clock};
    TSCursor cursor;
    std::unique_ptr<TInputManager> M;
    uint32_t buttons = 0;
    void SetUp() override {
        M = std::make_unique<TInputManager>();
        M->MouseCursor = &cursor;
        M->Mouse2D->ButtonState = [this] { return buttons; };
    }
    bool Frame(bool panning = false) { return M->ProcessBrushControllerInput(nullptr, panning); }
};

TEST_F(Manager, IdleFiresAfterTheCheckTimeTimesTheMultiplierWithoutInput) {
    int idle = 0;
    M->OnIdle = [&](void*) { ++idle; };
    EXPECT_FALSE(Frame()); // the timer is made with 1000 ms
    clock.Advance(999);
    EXPECT_EQ(idle, 0);
    clock.Advance(1);
    EXPECT_EQ(idle, 1);
    EXPECT_TRUE(M->NoInputForAWhile());
    clock.Advance(5000); // it stopped itself
    EXPECT_EQ(idle, 1);
    M->SetIdleCheckTime(1000); // x 2
    EXPECT_FALSE(Frame());
    // Half of the 2000 ms has passed. The next frame does not restart the wait, so the end is at
    // 1000 + 999 + 1 ms after the first one.
    clock.Advance(1000);
    EXPECT_FALSE(Frame()); // the timer keeps running: counted from the first frame without input
    clock.Advance(999);
    EXPECT_EQ(idle, 1);
    clock.Advance(1);
    EXPECT_EQ(idle, 2);
    cursor.Update(3, 3);
    EXPECT_TRUE(Frame()); // input resets the idle state
    EXPECT_FALSE(M->NoInputForAWhile());
    EXPECT_FALSE(M->IdleCheckTimer().Enabled());
}

// With a quick idle time, frames that follow no device input (the start, a wake by another
// window) go idle after it; once a device gave input, the full check time applies until the next
// idle, also across a wake by other input.
TEST_F(Manager, TheQuickIdleTimeHoldsUntilADeviceGivesInput) {
    int idle = 0;
    M->OnIdle = [&](void*) { ++idle; };
    // The full time is 5000 ms from here on, ten times the quick one set next.
    M->SetIdleCheckTime(2500); // x 2
    M->QuickIdleCheckTime = 500;
    EXPECT_FALSE(Frame());
    clock.Advance(500);
    EXPECT_EQ(idle, 1);
    M->AcknowledgeOtherInput(); // a wake without device input
    EXPECT_FALSE(Frame());
    clock.Advance(500);
    EXPECT_EQ(idle, 2);
    cursor.Update(4, 4);
    // This move is the device input that puts the full time in force; the frame after it, without
    // input, starts the wait.
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());
    clock.Advance(4999);
    EXPECT_EQ(idle, 2);
    // The wake starts the wait again but does not bring the quick time back, so another 4999 ms
    // are still too short.
    M->AcknowledgeOtherInput();
    EXPECT_FALSE(Frame());
    clock.Advance(4999);
    EXPECT_EQ(idle, 2) << "painted since the last idle: the full time";
    clock.Advance(1);
    EXPECT_EQ(idle, 3);
    EXPECT_FALSE(Frame()); // rested: quick again
    clock.Advance(500);
    EXPECT_EQ(idle, 4);
    // 100 ms times 2 is 200 ms, less than the quick 500, and the smaller of the two is used.
    M->SetIdleCheckTime(100); // a shorter full time wins
    M->AcknowledgeOtherInput();
    EXPECT_FALSE(Frame());
    clock.Advance(200);
    EXPECT_EQ(idle, 5);
}

// Halves go to the even number: 1.5 x 333 = 499.5 gives 500, but 1.5 x 335 = 502.5 gives 502.
// Cutting off would give 499 for the first and rounding up 503 for the second.
TEST_F(Manager, IdleCheckTimeIsScaledByTheMultiplierInForce) {
    struct Case {
        float mult;
        int time;
        uint32_t interval;
    } cases[] = {{2.0f, 1000, 2000}, {1.5f, 333, 500}, {1.5f, 335, 502}, {10.0f, 40, 400}};
    for (auto& c : cases) {
        // The multiplier has to come first, because the interval is worked out when the check time
        // is set.
        M->SetIdleTimeMultipier(c.mult);
        M->SetIdleCheckTime(c.time);
        EXPECT_EQ(M->IdleCheckTimer().Interval(), c.interval);
    }
    M->SetIdleTimeMultipier(3.0f); // alone it changes nothing
    EXPECT_EQ(M->IdleCheckTimer().Interval(), 400u);
}

TEST_F(Manager, MouseIsPolledOnlyWhenTheStylusGaveNothingOrWhilePanning) {
    TStylusHandler& s = *M->Stylus;
    s.Range.Pressure = 1000;
    s.FTabletInProximity = true;
    s.TabletPacket(Packet(1, 1, 100));
    cursor.Update(50, 50);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(M->Mouse2D->oldPos.X, 0); // the stylus had input: the mouse was not asked
    // A new packet, so that the stylus has input again and only the panning can be the reason for
    // asking the mouse.
    s.TabletPacket(Packet(2, 1, 100));
    EXPECT_TRUE(Frame(true));
    EXPECT_EQ(M->Mouse2D->oldPos.X, 50);
}

TEST_F(Manager, AFailingPollReturnsTheInputSeenSoFar) {
    TStylusHandler& s = *M->Stylus;
    s.Range.Pressure = 1000;
    s.FTabletInProximity = true;
    s.TabletPacket(Packet(1, 1, 100));
    // Panning makes the manager ask the mouse after the stylus, and the moved cursor makes the
    // mouse call this. The exception must not leave the poll; it is only noted in the manager's
    // flag.
    M->Mouse2D->OnMouseMove = [](void*, TShiftState, float, float) { throw std::runtime_error("boom"); };
    cursor.Update(9, 9);
    EXPECT_TRUE(Frame(true)); // the stylus step had input before the mouse step failed
    EXPECT_TRUE(M->FProcessBrushControllerInputAV);
    EXPECT_FALSE(s.isProcessingPacket);

    s.FOnProcessPacket = [](const TTablet6DOF&, int, bool, bool, bool, uint64_t) {
        throw std::runtime_error("x");
    };
    s.TabletPacket(Packet(2, 1, 100));
    // Here the stylus step itself fails, before any input was noted, so the answer is false.
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(s.isProcessingPacket); // the next packet is not dropped
}

TEST_F(Manager, WithoutATabletLibraryTheStylusStaysInactive) {
    // No Qt application here: the backend cannot load.
    M->Initialize(true, false, 0);
    EXPECT_FALSE(M->Stylus->Detected());
    EXPECT_FALSE(M->Stylus->Open());
    // True even though no tablet was found and Open failed: it tells that the setup was run, not
    // that it succeeded.
    EXPECT_TRUE(M->Stylus->Initialized());
    EXPECT_FALSE(M->Stylus->ProcessInput());
    M->Finalize();
}
