// The per-frame stylus poll allocates nothing when it converts a new packet (queue off).
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "uDialogPressureCurve.h"
#include "uInput.h"

using namespace lw;

// One packet goes through before counting starts, so setup done by the first conversion is not
// counted. Each round then changes both X and pressure, so no packet equals the one before.
TEST(StylusPoll, ConvertingANewPacketAllocatesNothing) {
    TStylusHandler s;
    s.FUsingWindowsAPI = true;
    s.Range.Pressure = 1000;
    s.FTabletInProximity = true;
    int events = 0;
    s.FOnProcessPacket = [&](const TTablet6DOF&, int, bool, bool, bool, uint64_t) { ++events; };
    s.FOnPenDown = [&](const TTablet6DOF&, int) { ++events; };
    GlobalPressureCurve.SetPressureAdjustmentSimple(0.5f);
    TTabletPacket p;
    p.Pressure = 1;
    s.TabletPacket(p);
    s.ProcessInput(); // warm
    test::alloc::Count = 0;
    test::alloc::Counting = true;
    for (int i = 0; i < 50; ++i) {
        p.Coords.X = i;
        p.Pressure = 10 * i + 5;
        s.TabletPacket(p);
        s.ProcessInput();
    }
    test::alloc::Counting = false;
    EXPECT_EQ(test::alloc::Count.load(), 0);
    // Without this, a handler that ignored the packets would also count zero allocations.
    EXPECT_GE(events, 50);
    GlobalPressureCurve.Reset(false);
}
