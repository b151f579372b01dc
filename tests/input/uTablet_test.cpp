// The tablet over its Qt backend: loading (disabled, the ink layer unavailable, the vendor library
// absent), the context gate, and the queries without a library.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <cstdlib>
#include <cstring>

#include "uTablet.h"

using namespace lw;

namespace {
// One application for all tests of the process, made at the first call and never deleted. Qt keeps
// references to argc and argv for the application's lifetime, so they are static. The platform
// must be chosen before the constructor runs; "offscreen" needs no display.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "lw-test";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// InkLayerAvailable is global; the destructor restores it even when an assertion leaves the test
// early.
struct LayerGuard {
    ~LayerGuard() { InkLayerAvailable = true; }
};
} // namespace

TEST(Tablet, DisabledLoadsNothing) {
    App();
    TTablet t;
    t.Disabled = true;
    // A true result does not mean that a library is loaded: with Disabled set it comes back for
    // the argument true, while Libloaded stays false.
    EXPECT_TRUE(t.LoadLib(true));
    EXPECT_FALSE(t.LoadLib(false));
    EXPECT_FALSE(t.Libloaded());
    EXPECT_EQ(t.LoadedWintab32Lib(), wlNone);
}

TEST(Tablet, WithoutTheLayerNothingLoadsAndQueriesAreEmpty) {
    App();
    LayerGuard g;
    InkLayerAvailable = false;
    TTablet t;
    t.SetEnabled(true); // before a library: stays false
    EXPECT_FALSE(t.Enabled());
    EXPECT_FALSE(t.LoadLib(false));
    EXPECT_FALSE(t.VendorDllNotFound());
    EXPECT_FALSE(t.Present());
    EXPECT_EQ(t.DeviceName(), "");
    EXPECT_EQ(t.WintabID(), "");
    EXPECT_EQ(t.Pressure().Max, 0);
    EXPECT_EQ(t.PacketRate(), 0);
    TLogContext ctx;
    EXPECT_FALSE(t.GetDefaultContext(ctx));
    t.Open(ctx);
    EXPECT_EQ(t.ContextHandle(), 0u);
}

TEST(Tablet, AbsentVendorLibraryFallsBackToTheLayer) {
    App();
    TTablet t;
    // The vendor library is tried first and not found; the call still succeeds because the ink
    // layer takes its place.
    EXPECT_TRUE(t.LoadLib(false));
    EXPECT_TRUE(t.VendorDllNotFound());
    EXPECT_EQ(t.LoadedWintab32Lib(), wlWindowsInk);
    EXPECT_TRUE(t.LoadLib(false)); // straight to the layer now
    EXPECT_EQ(t.Pressure().Max, TCustomTablet::kPressureMax);
    t.UnloadLib();
    EXPECT_FALSE(t.Libloaded());
}

TEST(Tablet, PacketsFlowOnlyThroughAnOpenEnabledContext) {
    App();
    TTablet t;
    t.SetPacketSize(40);
    int packets = 0, arrivals = 0;
    TTabletPacket last;
    t.OnPacket = [&](TCustomTablet*, uint32_t, uintptr_t ctx, const void* p) {
        EXPECT_EQ(ctx, t.ContextHandle());
        // The packet arrives as untyped bytes, so it is copied into the struct for the checks
        // after the event.
        std::memcpy(&last, p, sizeof last);
        ++packets;
    };
    t.OnInfoChanged = [&](TCustomTablet*, uintptr_t, uint16_t, uint16_t) { ++arrivals; };
    ASSERT_TRUE(t.LoadLib(true));
    QPointingDevice pen("pen", 7001, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                        QPointingDevice::Capability::Position | QPointingDevice::Capability::Pressure, 1, 2);
    // The fractions are chosen to tell truncating from rounding in the packet: the global position
    // 10.75, 20.25 becomes 10, 20, while the tilts 30.4 and -12.6 become 30 and -13 and the
    // rotation 45.5 becomes 46.
    QTabletEvent e(QEvent::TabletMove, &pen, QPointF(1, 2), QPointF(10.75, 20.25), 0.5, 30.4f, -12.6f, 0.25f,
                   45.5, 0.0f, Qt::NoModifier, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(t.TabletEvent(e)); // no context: seen, not delivered
    EXPECT_TRUE(t.Present());
    // The first event announces the pen even without a context; later events from the same pen do
    // not announce it again.
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(t.DeviceName(), "pen");
    TLogContext ctx;
    ASSERT_TRUE(t.GetDefaultContext(ctx));
    t.Open(ctx);
    EXPECT_FALSE(t.TabletEvent(e)); // open but not enabled
    t.SetEnabled(true);
    EXPECT_TRUE(t.TabletEvent(e));
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(last.Cursor, 1);
    // Both buttons are held, and Qt's left (1) and right (2) bits give 3.
    EXPECT_EQ(last.Buttons, 3);
    EXPECT_EQ(last.Coords.X, 10);
    EXPECT_EQ(last.Coords.Y, 20);
    EXPECT_EQ(last.Pressure, 16384); // 0.5 x 32767, to the nearest
    EXPECT_EQ(last.Wheel, 256);
    EXPECT_EQ(last.Orientation.Azimuth, 30);
    EXPECT_EQ(last.Orientation.Altitude, -13);
    EXPECT_EQ(last.Orientation.Twist, 46);
    // The tablet was enabled up to here, so closing the context is enough to end delivery.
    t.Close();
    EXPECT_FALSE(t.TabletEvent(e));
    EXPECT_EQ(packets, 1);
}
