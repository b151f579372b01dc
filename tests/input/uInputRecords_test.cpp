// Pen-state records: the hover mix, the NaN check, the tilt-support detector, pointer kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "uInputRecords.h"

using namespace lw;

namespace {
// Holds the global switch for one scope. The destructor sets it to false and not to its former
// value, so guards must not be nested.
struct HoverMixGuard {
    explicit HoverMixGuard(bool on) { StylusHoverMix = on; }
    ~HoverMixGuard() { StylusHoverMix = false; }
};
} // namespace

TEST(Tablet6DOF, PressureMixesHoverOnlyWhenHoverMixIsOn) {
    struct Case {
        bool mix;
        float hover, raw, expected;
    } cases[] = {
        {true, 0.0f, 0.2f, 0.35f}, {true, 0.5f, 0.2f, 0.1f},    {true, 0.9f, 0.2f, 0.1f},
        {false, 0.0f, 0.2f, 0.2f}, {false, 0.7f, 0.73f, 0.73f},
    };
    // With the mix on, a raw 0.2 becomes 0.35 at hover 0 but 0.1 at both hover 0.5 and 0.9. The
    // raw value is kept unmixed beside it.
    for (const Case& c : cases) {
        HoverMixGuard g(c.mix);
        TTablet6DOF t;
        t.SetHover(c.hover);
        t.SetPressure(c.raw);
        EXPECT_FLOAT_EQ(t.FPressure, c.expected) << "mix " << c.mix << " hover " << c.hover;
        EXPECT_EQ(t.FRawPressure, c.raw);
    }
}

TEST(Tablet6DOF, AnyNANIgnoresRawPressureOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TTablet6DOF t;
    EXPECT_FALSE(t.AnyNAN());
    t.FRawPressure = nan;
    EXPECT_FALSE(t.AnyNAN());
    float TTablet6DOF::*fields[] = {&TTablet6DOF::FHover, &TTablet6DOF::FPressure, &TTablet6DOF::Pitch,
                                    &TTablet6DOF::Roll, &TTablet6DOF::Turn};
    // A fresh record per field, so a NaN left from the previous round cannot hide a field that is
    // not looked at.
    for (auto f : fields) {
        TTablet6DOF u;
        u.*f = nan;
        EXPECT_TRUE(u.AnyNAN());
    }
    TTablet6DOF p;
    p.Pos[1] = nan;
    EXPECT_TRUE(p.AnyNAN());
}

TEST(TabletPacket, IsFortyBytesInTheTabletsFieldOrder) {
    TTabletPacket p;
    p.Cursor = 1;
    p.Buttons = 2;
    p.Coords = {3, 4, 5};
    p.Pressure = 6;
    p.Wheel = 7;
    p.Orientation = {8, 9, 10};
    int32_t words[10];
    // Ten 32-bit words: padding or an added field stops the build here, before memcpy could read
    // or write a wrong size.
    static_assert(sizeof words == sizeof p);
    std::memcpy(words, &p, sizeof p);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(words[i], i + 1);
    TTabletPacket q = p;
    EXPECT_TRUE(q == p);
    q.Orientation.Twist = 11;
    EXPECT_FALSE(q == p);
    q.Clear();
    EXPECT_TRUE(q == TTabletPacket{});
}

TEST(StylusTiltMode, TiltCountsOnTheEleventhChangeAndStays) {
    TStylusTiltMode m;
    // The first update already counts as a change, so tilts 1 to 10 make ten changes, one short of
    // what is needed.
    for (int i = 1; i <= 10; ++i)
        m.Update(static_cast<float>(i), 0.5f);
    EXPECT_FALSE(m.HasTilt());
    EXPECT_TRUE(m.IsReady()); // ten pressed packets
    m.Update(11.0f, 0.5f);
    EXPECT_TRUE(m.HasTilt());
    // Neither a steady tilt nor zero pressure takes the finding back, and the change count stays
    // at 11.
    for (int i = 0; i < 20; ++i)
        m.Update(11.0f, 0.0f);
    EXPECT_TRUE(m.HasTilt());
    EXPECT_EQ(m.FDiffCount, 11);

    TStylusTiltMode z; // zero tilt never counts as a change; hovering packets do not make it ready
    for (int i = 0; i < 30; ++i)
        z.Update(0.0f, 0.0f);
    EXPECT_FALSE(z.HasTilt());
    EXPECT_FALSE(z.IsReady());
    // Thirty zero updates were made, but the counter stops at 11.
    EXPECT_EQ(z.FZeroCount, 11);
}

TEST(PointerShiftState, KindAndDiagnosticText) {
    // Touch wins when both flags are set.
    EXPECT_EQ(PointerTypeOfShiftState(ssTouch | ssPen), ptTouch);
    EXPECT_EQ(PointerTypeOfShiftState(ssPen | ssLeft), ptPen);
    EXPECT_EQ(PointerTypeOfShiftState(ssLeft), ptMouse);
    std::string s = "x: ";
    PointerShiftStateAsString(ssRight | ssPen | ssTouch | ssLeft, s);
    // The names are appended to the text already there, in a fixed order that does not follow the
    // order of the flags in the call.
    EXPECT_EQ(s, "x: ptTouch ptPen ssLeft ssRight ");
}
