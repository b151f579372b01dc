/*
 * Turns Qt's tablet and proximity events into packets and callbacks, and keeps track of which
 * backend is loaded. LoadLib chooses the layer; TabletEvent then records the tool in use, builds a
 * packet, copies it into the shared buffer FPPacket and hands the callbacks a pointer to it. On a
 * TTablet packets flow only while a context is open and enabled, and Open and SetEnabled(true)
 * take effect only after a successful LoadLib. SetPacketSize must also have made the buffer large
 * enough for a whole TTabletPacket.
 */
#include "uTablet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "uConsole.h"

namespace lw {

bool InkLayerAvailable = true;

namespace {
const char* kBackendName = "Qt tablet events";

void ConsoleLine(const std::string& s, uint8_t color) {
    if (Console) Console->Display(s, color);
}

bool IsEraser(const QPointingDevice* d) {
    return d && d->pointerType() == QPointingDevice::PointerType::Eraser;
}

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(std::lround(v));
}
} // namespace

namespace detail {
// Qt delivers proximity events to the application object only.
class TTabletProximityFilter : public QObject {
public:
    explicit TTabletProximityFilter(TCustomTablet& tablet) : FTablet(tablet) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A filter on the application object sees the events of other objects too, so the target
        // is checked as well as the type.
        if (watched == QCoreApplication::instance() &&
            (e->type() == QEvent::TabletEnterProximity || e->type() == QEvent::TabletLeaveProximity)) {
            auto* te = static_cast<QTabletEvent*>(e);
            FTablet.ProximityEvent(e->type() == QEvent::TabletEnterProximity, IsEraser(te->pointingDevice()));
        }
        return false;
    }

private:
    TCustomTablet& FTablet;
};
} // namespace detail

TTabletPacket PacketFromTabletEvent(const QTabletEvent& e) {
    TTabletPacket p;
    p.Cursor = IsEraser(e.pointingDevice()) ? 2 : 1;
    p.Buttons = static_cast<int32_t>(e.buttons().toInt());
    QPointF g = e.globalPosition();
    // Floor keeps negative positions, left of or above the primary screen, in their own pixel:
    // -0.5 becomes -1, where truncation would give 0.
    p.Coords.X = static_cast<int32_t>(std::floor(g.x()));
    p.Coords.Y = static_cast<int32_t>(std::floor(g.y()));
    p.Coords.Z = RoundToInt(e.z());
    // A pressure of 0.5 gives 16383.5, rounded to 16384; the clamp keeps out-of-range input within
    // 0 to 32767.
    p.Pressure = RoundToInt(std::clamp(e.pressure(), 0.0, 1.0) * TCustomTablet::kPressureMax);
    p.Wheel = RoundToInt(std::clamp(e.tangentialPressure(), -1.0, 1.0) * TCustomTablet::kWheelMax);
    p.Orientation.Azimuth = RoundToInt(e.xTilt());
    p.Orientation.Altitude = RoundToInt(e.yTilt());
    p.Orientation.Twist = RoundToInt(e.rotation());
    return p;
}

TCustomTablet::TCustomTablet() = default;

TCustomTablet::~TCustomTablet() {
    if (Libloaded()) TCustomTablet::UnloadLib();
}

void TCustomTablet::SetPacketSize(uint8_t size) {
    FPacketSize = size;
    FPPacket.assign(static_cast<size_t>(size) + 1, 0);
}

bool TCustomTablet::StylusListed() {
    if (!QCoreApplication::instance()) return false;
    for (const QInputDevice* d : QInputDevice::devices()) {
        auto t = d->type();
        if (t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush ||
            t == QInputDevice::DeviceType::Puck)
            return true;
    }
    return false;
}

void TCustomTablet::LoadWintabLib(TWintab32Lib which) {
    if (FLoadedWintab32Lib == which) return;
    // The call is virtual: on a TTablet it closes an open context first. Even a vendor request
    // that then fails has dropped the layer in use.
    UnloadLib();
    if (Libloaded()) return;
    // The vendor's library does not exist on this platform; the Qt backend is the layer.
    if (which == wlWindowsInk && QCoreApplication::instance()) {
        FLoaded = true;
        FFilter = std::make_unique<detail::TTabletProximityFilter>(*this);
        QCoreApplication::instance()->installEventFilter(FFilter.get());
        ConsoleLine(std::string("LoadLib sucessful: ") + kBackendName, 3);
    } else {
        ConsoleLine(std::string("LoadLib failed: ") +
                        (which == wlVendor ? "vendor tablet library" : kBackendName),
                    1);
    }
    // After a failure this is wlNone, so the next request for the same layer tries again instead
    // of returning early.
    FLoadedWintab32Lib = FLoaded ? which : wlNone;
}

bool TCustomTablet::LoadLib(bool ForceEmulator) {
    if (Disabled) return ForceEmulator;
    bool result = ForceEmulator;
    if (ForceEmulator || FVendorDllNotFound) {
        if (InkLayerAvailable)
            LoadWintabLib(wlWindowsInk);
        else
            UnloadLib();
    } else {
        // The first LoadLib(false) fails here, falls back to the ink layer and sets
        // FVendorDllNotFound, so later calls skip the vendor attempt, which would unload the
        // working layer. With InkLayerAvailable false the flag stays clear and the next call tries
        // the vendor again.
        LoadWintabLib(wlVendor);
        FVendorDllNotFound = false;
        if (!Libloaded() && InkLayerAvailable) {
            LoadWintabLib(wlWindowsInk);
            FVendorDllNotFound = true;
            result = true;
        }
    }
    // FSeenDeviceName outlives an unload, so a tablet seen earlier counts as present right after a
    // reload even when Qt lists none.
    FPresent = Libloaded() && (StylusListed() || !FSeenDeviceName.empty());
    // The result says whether the layer serves: also when an earlier fallback sent this call
    // straight to it (the caller keeps it as its emulator flag, which gates proximity).
    return result || FLoadedWintab32Lib == wlWindowsInk;
}

void TCustomTablet::UnloadLib() {
    if (!Libloaded()) return;
    if (FFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(FFilter.get());
    FFilter.reset();
    FLoaded = false;
    FPresent = false;
    FLoadedWintab32Lib = wlNone;
}

void TCustomTablet::MarkSeen() {
    // FPresent limits the notice to once per load, and a stylus that LoadLib already found raises
    // none.
    if (FPresent || !Libloaded()) return;
    FPresent = true;
    if (FSeenDeviceName.empty()) FSeenDeviceName = "Tablet";
    if (OnInfoChanged) OnInfoChanged(this, 0, 3 /* devices */, 0);
}

bool TCustomTablet::TabletEvent(const QTabletEvent& e) {
    if (!Libloaded()) return false;
    if (const QPointingDevice* d = e.pointingDevice()) {
        if (!d->name().isEmpty()) FSeenDeviceName = d->name().toStdString();
        // A tool without a serial has an invalid id (numeric -1): no identity.
        const QPointingDeviceUniqueId uid = d->uniqueId();
        FPhysID = uid.isValid() ? static_cast<uint64_t>(uid.numericId()) : 0;
    }
    FEraserActive = IsEraser(e.pointingDevice());
    // Name and id are stored before this, so an OnInfoChanged handler finds them already set; this
    // happens even while no context is open.
    MarkSeen();
    if (!DeliversPackets() || FPPacket.size() < sizeof(TTabletPacket)) return false;
    TTabletPacket p = PacketFromTabletEvent(e);
    std::memcpy(FPPacket.data(), &p, sizeof p);
    ++FPacketSerial;
    // FLastCursor starts at -1, so the first packet raises a cursor change too. Both callbacks get
    // the same serial and buffer, which the next packet overwrites.
    if (p.Cursor != FLastCursor) {
        FLastCursor = p.Cursor;
        if (OnCursorChanged) OnCursorChanged(this, FPacketSerial, ContextForEvents(), FPPacket.data());
    }
    if (!OnPacket) return false;
    OnPacket(this, FPacketSerial, ContextForEvents(), FPPacket.data());
    return true;
}

void TCustomTablet::ProximityEvent(bool Entering, bool Eraser) {
    if (!Libloaded()) return;
    FEraserActive = Eraser;
    MarkSeen();
    if (!DeliversPackets()) return;
    if (OnProximity) OnProximity(this, ContextForEvents(), Entering);
}

TTablet::TTablet() = default;

TTablet::~TTablet() {
    // Must run here: by the time the base destructor runs, the TTablet part is gone and an open
    // context could no longer be closed with OnContextClose.
    if (Libloaded()) TTablet::UnloadLib();
}

void TTablet::Open(const TLogContext& Context) {
    if (!Libloaded()) return;
    FContext = Context;
    FContextHandle = 1;
    if (OnContextOpen) OnContextOpen(this, FContextHandle, 0);
}

void TTablet::Close() {
    if (!Libloaded() || FContextHandle == 0) return;
    // The handle is cleared only after the callback, which still sees the context as open.
    if (OnContextClose) OnContextClose(this, FContextHandle, 0);
    FContextHandle = 0;
}

void TTablet::SetEnabled(bool value) {
    FEnabled = value && Libloaded();
}

void TTablet::UnloadLib() {
    if (!Libloaded()) return;
    // Close does nothing once the backend is unloaded, so it has to come before the base call or
    // OnContextClose would be missed.
    Close();
    TCustomTablet::UnloadLib();
    FContextHandle = 0;
}

std::string TTablet::DeviceName() const {
    if (!Present()) return {};
    if (!FSeenDeviceName.empty()) return FSeenDeviceName;
    for (const QInputDevice* d : QInputDevice::devices())
        if (d->type() == QInputDevice::DeviceType::Stylus ||
            d->type() == QInputDevice::DeviceType::Airbrush || d->type() == QInputDevice::DeviceType::Puck)
            return d->name().toStdString();
    return {};
}

std::string TTablet::WintabID() const {
    if (!Present()) return {};
    return std::string("Qt ") + qVersion() + " tablet events";
}

int32_t TTablet::PacketRate() const {
    return 0; // Qt does not report one
}

TAxis TTablet::Pressure() const {
    return DeviceAxis(DVC_NPRESSURE);
}

TAxis TTablet::DeviceAxis(uint16_t Index) const {
    TAxis a;
    if (!Libloaded()) return a;
    QRect desk;
    if (QGuiApplication::primaryScreen()) desk = QGuiApplication::primaryScreen()->virtualGeometry();
    switch (Index) {
    case DVC_X:
        // right() is the last pixel inside, not the width: a desktop 1920 pixels wide from 0 gives
        // 1919.
        a.Max = desk.isValid() ? desk.right() : 0;
        break;
    case DVC_Y:
        a.Max = desk.isValid() ? desk.bottom() : 0;
        break;
    case DVC_NPRESSURE:
        a.Max = kPressureMax;
        break;
    case DVC_TPRESSURE:
        a.Max = kWheelMax;
        break;
    default:
        break;
    }
    return a;
}

int32_t TTablet::CursorType(int32_t Cursor) const {
    if (!Libloaded()) return 0;
    // On the layer every cursor reports the pen end in use.
    (void)Cursor;
    return FEraserActive ? 2 : 1;
}

uint64_t TTablet::CursorPhysID(int32_t /*Cursor*/) const {
    return Libloaded() ? FPhysID : 0;
}

bool TTablet::GetDefaultContext(TLogContext& ctx) const {
    if (!Libloaded()) return false;
    ctx = TLogContext{};
    ctx.Name = "Lumiwash";
    return true;
}

} // namespace lw
