// Two-finger gestures: the processor's deltas and totals for pinch, turn and pan, contacts joining
// and leaving, bad contacts; the manipulator's rotation-start test, cancel and a failed creation;
// the touch manager's modes and its pen hold on a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "uClock.h"
#include "uManipulator.h"
#include "uTouchManager.h"

using namespace lw;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Totals {
    float TX = 0, TY = 0, Scale = 1, Expansion = 0, Rotation = 0;
};

// Records what the processor raises.
class Sink : public TManipulationEvents {
public:
    std::string Kinds;
    std::vector<Totals> Deltas; // the cumulative values of each delta
    Totals Last, Completed;
    float MaxStepTranslation = 0; // the largest single translation delta
    void ManipulationStarted(float, float) override { Kinds += 'S'; }
    void ManipulationDelta(float, float, float tx, float ty, float, float, float, float ctx, float cty, float cs,
                           float ce, float cr) override {
        Kinds += 'D';
        Last = {ctx, cty, cs, ce, cr};
        Deltas.push_back(Last);
        MaxStepTranslation = std::max(MaxStepTranslation, std::hypot(tx, ty));
    }
    void ManipulationCompleted(float, float, float ctx, float cty, float cs, float ce, float cr) override {
        Kinds += 'C';
        Completed = {ctx, cty, cs, ce, cr};
    }
};

void ExpectTotals(const Totals& t, float tx, float ty, float scale, float expansion, float rotation) {
    EXPECT_NEAR(t.TX, tx, 1e-4);
    EXPECT_NEAR(t.TY, ty, 1e-4);
    EXPECT_NEAR(t.Scale, scale, 1e-4);
    EXPECT_NEAR(t.Expansion, expansion, 1e-4);
    EXPECT_NEAR(t.Rotation, rotation, 1e-4);
}

class Processor : public ::testing::Test {
protected:
    void SetUp() override { P.Connect(&S); }
    TManipulationProcessor P;
    Sink S;
};

} // namespace

TEST_F(Processor, PinchTurnAndPanGiveTheirTotals) {
    // Two contacts 100 px apart about (150, 100) that move in ten steps (one event per contact, as the
    // canvas hooks give them) to their centre moved by (Dx, Dy), their distance times Scale and the
    // pair turned by Turn radians (screen axes, y down).
    struct Case {
        const char* Name;
        float Dx, Dy, Scale, Turn;
        bool FirstOnRight = false; // the line from the first contact to the second starts at pi
    };
    const Case cases[] = {
        {"apart from 100 to 200 px", 0, 0, 2, 0},
        {"quarter turn", 0, 0, 1, kPi / 2},
        {"both moved by (10, 5)", 10, 5, 1, 0},
        {"135 degrees across the line's wrap at pi", 0, 0, 1, 3 * kPi / 4, true},
        {"135 degrees back", 0, 0, 1, -3 * kPi / 4, true},
        {"pinch in while turning and panning", -20, 30, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TManipulationProcessor p;
        Sink s;
        p.Connect(&s);
        const auto at = [&c](int contact, float t) {
            const float r = 50.0f * (1.0f + (c.Scale - 1.0f) * t);
            const float a = ((contact == 1) != c.FirstOnRight ? kPi : 0.0f) + c.Turn * t;
            return std::pair<float, float>{150 + c.Dx * t + r * std::cos(a), 100 + c.Dy * t + r * std::sin(a)};
        };
        p.ProcessDown(1, at(1, 0).first, at(1, 0).second);
        p.ProcessDown(2, at(2, 0).first, at(2, 0).second);
        for (int i = 1; i <= 10; ++i)
            for (int k : {1, 2})
                p.ProcessMove(k, at(k, i / 10.0f).first, at(k, i / 10.0f).second);
        const float expansion = 50.0f * (c.Scale - 1.0f);
        ExpectTotals(s.Last, c.Dx, c.Dy, c.Scale, expansion, c.Turn);
        p.CompleteManipulation();
        EXPECT_EQ(s.Kinds, "S" + std::string(20, 'D') + "C");
        ExpectTotals(s.Completed, c.Dx, c.Dy, c.Scale, expansion, c.Turn);
    }
}

TEST_F(Processor, AContactJoiningOrLeavingDoesNotJump) {
    P.ProcessDown(1, 100, 100);
    P.ProcessDown(2, 200, 100);
    P.ProcessMove(2, 300, 100); // scale 1.5 x ... mean distance 50 -> 100: scale 2
    ExpectTotals(S.Last, 50, 0, 2, 50, 0);
    // A third finger far away moves the centroid, but only its moves count.
    P.ProcessDown(3, 200, 400);
    P.ProcessMove(3, 200, 401);
    EXPECT_LT(S.MaxStepTranslation, 51.0f);
    EXPECT_NEAR(S.Last.TX, 50, 1e-4);
    EXPECT_NEAR(S.Last.TY, 1.0f / 3.0f, 1e-4);
    EXPECT_NEAR(S.Last.Rotation, 0, 1e-4);
    // It leaves where it is, and the others go on from where they are.
    P.ProcessUp(3, 200, 401);
    const Totals before = S.Last;
    P.ProcessMove(1, 101, 100);
    EXPECT_NEAR(S.Last.TX - before.TX, 0.5f, 1e-4);
    EXPECT_EQ(S.Kinds, "SDDD");
}

TEST_F(Processor, BadContactsAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (uint32_t id = 0; id < 12; ++id)
        P.ProcessDown(id, 10.0f * id, 0);
    EXPECT_EQ(P.ContactCount(), TManipulationProcessor::kMaxContacts);
    P.ProcessMove(11, 500, 500); // beyond ten: not a contact
    P.ProcessDown(20, nan, 0);
    P.ProcessMove(0, inf, 0);
    P.ProcessMove(99, 1, 1); // never down
    EXPECT_EQ(P.ContactCount(), TManipulationProcessor::kMaxContacts);
    EXPECT_EQ(S.Kinds, "S");
    P.ProcessMove(0, 5, 0);
    EXPECT_EQ(S.Kinds, "SD");
    EXPECT_TRUE(std::isfinite(S.Last.TX));
}

TEST(Manipulator, RotationWithinTheFirst39DeltasMarksTheGesture) {
    for (const int at : {39, 40}) {
        TManipulator m;
        m.DoTouch(0, 0, 1, tmDown); // Started: the count begins at 1
        for (int i = 1; i < at; ++i)
            m.ManipulationDelta(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0f);
        m.ManipulationDelta(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.31f);
        EXPECT_EQ(m.StartedWithRotation(), at == 39) << at;
    }
    // A completed gesture is no longer tested until the next one starts.
    TManipulator m;
    m.ManipulationCompleted(0, 0, 0, 0, 1, 0, 0);
    m.ManipulationDelta(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f);
    EXPECT_FALSE(m.StartedWithRotation());
    m.ManipulationStarted(0, 0);
    m.ManipulationDelta(0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.0f);
    EXPECT_TRUE(m.StartedWithRotation());
}

TEST(Manipulator, TouchesRaiseStartDeltasAndEndAndCancelSuppressesTheRest) {
    TManipulator m;
    std::string kinds;
    float endScale = 0;
    m.OnManipulateStart = [&](float, float) { kinds += 'S'; };
    m.OnManipulate = [&](float, float, float, float, float, float, float, float, float, float, float, float) {
        kinds += 'D';
    };
    m.OnManipulateEnd = [&](float, float, float tx, float ty, float s, float e, float r, float, float, float cs, float,
                            float) {
        kinds += 'E';
        EXPECT_EQ(tx + ty + s + e + r, 0.0f); // no deltas at the end
        endScale = cs;
    };
    m.DoTouch(100, 100, 1, tmDown);
    m.DoTouch(200, 100, 2, tmDown);
    EXPECT_TRUE(m.IsManipulating());
    m.DoTouch(300, 100, 2, tmMove);
    m.DoTouch(300, 100, 2, tmUp);
    EXPECT_FALSE(m.IsManipulating());
    EXPECT_EQ(kinds, "SDE");
    EXPECT_NEAR(endScale, 2.0f, 1e-4);

    kinds.clear();
    m.DoTouch(200, 100, 2, tmDown);
    m.DoTouch(250, 100, 2, tmMove);
    m.DoTouch(0, 0, 0, tmCancel);
    EXPECT_TRUE(m.Cancelled());
    EXPECT_FALSE(m.IsManipulating());
    m.DoTouch(260, 100, 2, tmMove); // the fingers are still on the glass
    m.DoTouch(280, 100, 1, tmMove);
    EXPECT_EQ(kinds.find('D', 2), std::string::npos) << kinds;
    EXPECT_EQ(kinds.substr(0, 3), "SDE");
    // The next down starts afresh.
    m.DoTouch(300, 100, 3, tmDown);
    EXPECT_FALSE(m.Cancelled());
    m.DoTouch(310, 100, 3, tmMove);
    EXPECT_EQ(kinds.back(), 'D');
}

TEST(Manipulator, FailedCreationIgnoresTouches) {
    const TManipulator::TProcessorFactory failures[] = {
        [] { return std::unique_ptr<TManipulationProcessor>(); },
        []() -> std::unique_ptr<TManipulationProcessor> { throw std::runtime_error("no processor"); },
    };
    for (const auto& f : failures) {
        TManipulator m(f);
        EXPECT_TRUE(m.FailCreatingObject());
        int events = 0;
        m.OnManipulateStart = [&](float, float) { ++events; };
        m.DoTouch(1, 1, 1, tmDown);
        m.DoTouch(5, 5, 1, tmMove);
        m.DoTouch(5, 5, 1, tmUp);
        m.Reset();
        m.Disconnect();
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(m.IsManipulating());
    }
}

TEST(TouchManager, ModesAndThePenHold) {
    TManualClock clock;
    TScopedClock scoped(clock);
    TTouchManager t;
    EXPECT_TRUE(t.AllowMutiTouchGesture());
    t.RefreshLastPenInput(); // only counts in "Disabled given pen input"
    EXPECT_TRUE(t.AllowMutiTouchGesture());
    t.TouchInputMode = tiDisabled;
    EXPECT_FALSE(t.AllowMutiTouchGesture());

    t.TouchInputMode = tiDisabledWithPenInput;
    EXPECT_TRUE(t.AllowMutiTouchGesture());
    t.RefreshLastPenInput();
    EXPECT_FALSE(t.AllowMutiTouchGesture());
    clock.Advance(400);
    t.RefreshLastPenInput(); // extends the hold to 900
    clock.Advance(499);
    EXPECT_FALSE(t.AllowMutiTouchGesture());
    clock.Advance(1);
    EXPECT_TRUE(t.AllowMutiTouchGesture());
    clock.Advance(5000); // the timer stopped: nothing changes later
    EXPECT_TRUE(t.AllowMutiTouchGesture());
    t.TouchInputMode = tiEnabled;
    t.RefreshLastPenInput();
    EXPECT_TRUE(t.AllowMutiTouchGesture());
}
