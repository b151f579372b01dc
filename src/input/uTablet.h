#pragma once
// The pen tablet. TCustomTablet and TTablet keep the shape of the classic tablet interface (a library
// that is loaded, a digitizing context that is opened and enabled, packet, cursor and proximity
// events) over one backend: Qt's tablet events. The canvas hands its QTabletEvents to TabletEvent;
// an application event filter, installed while the backend is loaded, turns Qt's proximity events
// into OnProximity. The backend counts as the ink layer: packets carry raw positions in global
// pixels and the tilt angles in place of azimuth and altitude (see TabletEvent).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uInputRecords.h"

class QTabletEvent;
class QEvent;

namespace lw {

enum TWintab32Lib { wlNone, wlVendor, wlWindowsInk };

// Whether the ink layer may serve (the platform facilities the layer needs); the "comp" command-line
// switch clears it.
extern bool InkLayerAvailable;

// Device axis of the tablet.
struct TAxis {
    int32_t Min = 0;
    int32_t Max = 0;
    uint32_t Units = 0;
    int32_t Resolution = 0; // 16.16 fixed point
};

// The digitizing context's settings the program uses.
struct TLogContext {
    std::string Name;
    uint32_t Options = 0;
    uint32_t Status = 0;
    uint32_t MsgBase = 0x7FF0;
    uint32_t PktRate = 0;
    uint32_t PktData = 0;
    uint32_t PktMode = 0;
    uint32_t MoveMask = 0;
    uint32_t BtnDnMask = 0;
    uint32_t BtnUpMask = 0;
    int32_t InOrgX = 0, InOrgY = 0, InExtX = 0, InExtY = 0;
    int32_t OutOrgX = 0, OutOrgY = 0, OutExtX = 0, OutExtY = 0;
};

// Device-category indices of the axes.
enum TDeviceIndex : uint16_t {
    DVC_NAME = 1,
    DVC_X = 12,
    DVC_Y = 13,
    DVC_Z = 14,
    DVC_NPRESSURE = 15,
    DVC_TPRESSURE = 16,
    DVC_ORIENTATION = 17,
};

class TCustomTablet;
using TPacketEvent = std::function<void(TCustomTablet* Sender, uint32_t PacketNumber, uintptr_t ContextHandle,
                                        const void* pPacket)>;
using TProximityEvent = std::function<void(TCustomTablet* Sender, uintptr_t ContextHandle, bool Entering)>;
using TInfoChangedEvent =
    std::function<void(TCustomTablet* Sender, uintptr_t Manager, uint16_t Category, uint16_t Index)>;
using TContextEvent = std::function<void(TCustomTablet* Sender, uintptr_t ContextHandle, int StatusFlags)>;

namespace detail {
class TTabletProximityFilter;
}

class TCustomTablet {
public:
    // The backend's axis maxima: pressure and tangential pressure in these units.
    static constexpr int32_t kPressureMax = 32767;
    static constexpr int32_t kWheelMax = 1023;

    TCustomTablet();
    virtual ~TCustomTablet();
    TCustomTablet(const TCustomTablet&) = delete;
    TCustomTablet& operator=(const TCustomTablet&) = delete;

    // Loads the backend; true when the ink layer ends up in use. With Disabled: returns
    // ForceEmulator and changes nothing.
    bool LoadLib(bool ForceEmulator);
    bool Libloaded() const { return FLoaded; }
    virtual void UnloadLib();

    // A stylus is listed by Qt or has been seen (a tablet or proximity event arrived).
    bool Present() const { return FPresent; }
    bool VendorDllNotFound() const { return FVendorDllNotFound; }
    TWintab32Lib LoadedWintab32Lib() const { return FLoadedWintab32Lib; }
    uint8_t PacketSize() const { return FPacketSize; }
    void SetPacketSize(uint8_t size);
    const uint8_t* PacketBuffer() const { return FPPacket.data(); }

    bool Disabled = false;

    TPacketEvent OnPacket;
    TPacketEvent OnCursorChanged;
    TProximityEvent OnProximity;
    TInfoChangedEvent OnInfoChanged;
    TContextEvent OnContextOpen, OnContextClose, OnContextOverlap, OnContextUpdate;

    // The backend's entry for the canvas: one Qt tablet event becomes one packet (and a cursor change
    // before it when the pen end changed). Ignored while the backend is not loaded. Returns whether
    // a packet event was raised.
    bool TabletEvent(const QTabletEvent& e);
    // Proximity entering or leaving (the application filter calls it; tests may too).
    void ProximityEvent(bool Entering, bool Eraser);

    // Whether Qt lists a stylus-like input device.
    static bool StylusListed();

protected:
    virtual uintptr_t ContextForEvents() const { return 0; }
    virtual bool DeliversPackets() const { return FLoaded; }
    // Marks a stylus seen; the first time, raises OnInfoChanged (a device arrived).
    void MarkSeen();

    bool FPresent = false;
    bool FLoaded = false;
    bool FVendorDllNotFound = false;
    TWintab32Lib FLoadedWintab32Lib = wlNone;
    uint8_t FPacketSize = 0;
    std::vector<uint8_t> FPPacket;
    uint32_t FPacketSerial = 0;
    int32_t FLastCursor = -1;
    bool FEraserActive = false;
    uint64_t FPhysID = 0;
    std::string FSeenDeviceName;
    std::unique_ptr<detail::TTabletProximityFilter> FFilter;

private:
    void LoadWintabLib(TWintab32Lib which);
};

class TTablet : public TCustomTablet {
public:
    TTablet();
    ~TTablet() override;

    void Open(const TLogContext& Context);
    void Close();
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    uintptr_t ContextHandle() const { return FContextHandle; }
    const TLogContext& Context() const { return FContext; }
    void UnloadLib() override;

    std::string DeviceName() const;
    std::string WintabID() const;
    int32_t PacketRate() const;
    TAxis Pressure() const;
    // The axis of the device category at Index (zeros without the backend).
    TAxis DeviceAxis(uint16_t Index) const;
    // The cursor's type (2: the eraser end) and physical id.
    int32_t CursorType(int32_t Cursor) const;
    uint64_t CursorPhysID(int32_t Cursor) const;
    bool GetDefaultContext(TLogContext& ctx) const;

protected:
    uintptr_t ContextForEvents() const override { return FContextHandle; }
    bool DeliversPackets() const override { return FLoaded && FContextHandle != 0 && FEnabled; }

private:
    uintptr_t FContextHandle = 0;
    bool FEnabled = false;
    TLogContext FContext;
};

// Fills a packet from a Qt tablet event: cursor 2 for the eraser end (else 1), Qt's button bits, the
// global position in whole pixels, pressure and tangential pressure scaled to the backend's maxima,
// the tilt in X and Y (degrees) as azimuth and altitude, the rotation (degrees) as twist.
TTabletPacket PacketFromTabletEvent(const QTabletEvent& e);

} // namespace lw
