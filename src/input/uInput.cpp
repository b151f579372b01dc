/*
 * Polls the input devices and turns what they delivered into events for the program. Tablet
 * callbacks and pointer events arrive between polls and are only stored, in CurrentPacket, the
 * frame queue or the pointer buffer; TStylusHandler::ProcessInput later converts one of them into
 * a position, pressure and tilt state and raises its callbacks. TInputManager owns the handlers,
 * starts them in Initialize, and in ProcessBrushControllerInput asks the stylus first, then the
 * brush pen hook, then possibly the mouse, while a timer reports idleness. Pen input that arrives
 * while isProcessingPacket is set is dropped, so a poll works on stable data.
 */
#include "uInput.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "uClock.h"
#include "uConsole.h"
#include "uDeviceStatus.h"
#include "uDialogPressureCurve.h"
#include "uLeapMotionLib.h"
#include "uTranslate.h"
#include "uWin8API.h"

namespace lw {

TInputManager* InputManager = nullptr;

namespace {
void ConsoleLine(const std::string& s, uint8_t color = 0) {
    if (Console) Console->Display(s, color);
}

template <class... A> std::string Format(const char* fmt, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, a...);
    return buf;
}

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;
} // namespace

// ---- helpers ----

float ExaggerateTiltAngle(float t, float amount, float inMax, float outMax) {
    // With inMax 60 and outMax 75, a tilt of 30 scales to 37.5; an amount of 0.5 goes half of the
    // way and gives 33.75. An amount of 0 leaves the tilt alone apart from the limit.
    const float q = t / inMax;
    const float scaled = outMax * q;
    return std::clamp(t + (scaled - t) * amount, -outMax, outMax);
}

// Approximates the angle in radians from a simple ratio per half plane: (1, 1) gives pi / 4. The
// tiny addition to |y| prevents 0 / 0 at the origin, which comes out as pi / 2.
float CoarseArcTan2(float y, float x) {
    constexpr double q1 = std::numbers::pi / 4.0, q3 = 3.0 * std::numbers::pi / 4.0;
    const double a = std::abs(static_cast<double>(y)) + 1e-10;
    double r;
    if (x >= 0.0f)
        r = q1 - q1 * (x - a) / (x + a);
    else
        r = q3 - q1 * (x + a) / (a - x);
    return static_cast<float>(y < 0.0f ? -r : r);
}

// Cuts off the range below t and stretches the rest back to 0..1: with t = 0.2, 0.6 becomes 0.5,
// 0.1 becomes 0 and 1 stays 1. t must stay below 1, or the divisor reaches zero.
float RemapMinPressure(float p, float t) {
    const float r = std::max(0.0f, (p - t) / (1.0f - t));
    if (Console) Console->DebugMsg(Format("%.2f -> %.2f", static_cast<double>(p), static_cast<double>(r)));
    return r;
}

// ---- queue ----

TStrokeFrameQueue::TStrokeFrameQueue() = default;

// Queues strokes only: packets without pressure, and packets at the position of the last queued
// one, are left out, even if their pressure differs.
void TStrokeFrameQueue::QueueTabletFrame(const TTabletPacket& Packet) {
    if (Packet.Pressure <= 0) return;
    if (!FFrames.empty()) {
        const TTabletPacket& last = FFrames.back()->Packet;
        const int64_t dx = static_cast<int64_t>(Packet.Coords.X) - last.Coords.X;
        const int64_t dy = static_cast<int64_t>(Packet.Coords.Y) - last.Coords.Y;
        if (dx * dx + dy * dy <= 0) return;
    }
    auto f = std::make_unique<TStrokeFrame>();
    f->Packet = Packet;
    FFrames.push_back(std::move(f));
}

std::unique_ptr<TStrokeFrameQueue::TStrokeFrame> TStrokeFrameQueue::Dequeue() {
    if (FFrames.empty()) return nullptr;
    auto f = std::move(FFrames.front());
    FFrames.pop_front();
    return f;
}

// ---- pointer path ----

void TPenEventHandler::PenEvent(TWMPointer& msg) {
    // Only the latest event is kept: one that has not been processed yet is overwritten. The ID is
    // cut to 16 bits here and again when it is compared.
    FInfo = msg;
    FSavePointerID = static_cast<uint16_t>(msg.PointerID & 0xFFFF);
    FPointerProcessingPending = true;
}

std::string TPenEventHandler::UserConsoleText(const TWMPointer& m) {
    const int x = static_cast<int>(std::floor(m.GlobalX)), y = static_cast<int>(std::floor(m.GlobalY));
    const int w = m.ScreenWidth, h = m.ScreenHeight;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "%d (%d, %d) raw (%d, %d) (%d, %d) raw (%d, %d) range (%d, %d) disp (%d, %d) (%.2f, %.2f) Pr %d "
                  "Tilt (%d, %d) Tw: %d",
                  static_cast<int>(m.PointerType), x, y, x, y, x, y, x, y, w, h, w, h, m.GlobalX, m.GlobalY,
                  m.Pressure, m.TiltX, m.TiltY, m.Rotation);
    return buf;
}

void TPenEventHandler::ProcessPenInput() {
    if (!Owner) return;
    if (Owner->WMPointerMode() || (UserConsoleExists && UserConsoleExists())) ProcessPenInput(FSavePointerID);
}

void TPenEventHandler::ProcessPenInput(uint16_t PointerID) {
    if (!FPointerProcessingPending || static_cast<uint16_t>(FInfo.PointerID & 0xFFFF) != PointerID) return;
    // The position travels as a whole pixel plus a fraction, 100.75 as 100 and 0.75;
    // OnWMPointerEVent adds them up again.
    const double px = std::floor(FInfo.GlobalX), py = std::floor(FInfo.GlobalY);
    // Positions come in logical pixels already: one unit per pixel.
    FMultiplierX = 1.0f;
    FMultiplierY = 1.0f;
    const float dX = static_cast<float>(FInfo.GlobalX - px);
    const float dY = static_cast<float>(FInfo.GlobalY - py);
    FEraser = FInfo.Eraser;
    if (UserConsoleExists && UserConsoleExists() && UserConsoleLine)
        UserConsoleLine(UserConsoleText(FInfo), FInfo.PointerType == ptPen ? 3 : 5);
    FPointerProcessingPending = false;
    if (Owner && Owner->WMPointerMode() && FInfo.PointerType == ptPen) {
        Owner->FCursorPos = {static_cast<int32_t>(px), static_cast<int32_t>(py)};
        Owner->OnWMPointerEVent(dX, dY, static_cast<float>(FInfo.Pressure), static_cast<float>(FInfo.TiltX),
                                static_cast<float>(FInfo.TiltY), static_cast<float>(FInfo.Rotation), FEraser);
    }
}

TWMPointerHandler::TWMPointerHandler(TStylusHandler* aOwner) : FOwner(aOwner) {
    // The other methods use FOwner without a check, so a missing handler is refused at once.
    if (!aOwner) throw std::invalid_argument("TWMPointerHandler needs its stylus handler");
    PenEventHandler.Owner = this;
}

void TWMPointerHandler::SetWMPointerMode(bool value) {
    if (value == FWMPointerMode) return;
    FWMPointerMode = value;
    if (OnWMPointerModeChange) OnWMPointerModeChange(this);
}

void TWMPointerHandler::OnWMPointerEVent(float adX, float adY, float aPressure, float aTiltX, float aTiltY,
                                         float aTwist, bool /*aEraser*/) {
    // Set before the busy test, so that even a dropped event keeps the pen marked as near.
    FOwner->SetTabletInProximity(true);
    if (FOwner->isProcessingPacket) return;
    FBufferTablet6DOF.Pos[0] = adX + static_cast<float>(FCursorPos.X);
    FBufferTablet6DOF.Pos[1] = adY + static_cast<float>(FCursorPos.Y);
    FBufferTablet6DOF.Roll = aTiltX;
    FBufferTablet6DOF.Pitch = aTiltY;
    FBufferTablet6DOF.Turn = aTwist;
    FBufferTablet6DOF.SetPressure(aPressure);
    if (FOwner->FStylusTiltMode.Auto) FOwner->FStylusTiltMode.Update(aTiltX, aPressure);
}

bool TWMPointerHandler::ProcessInput(TTablet6DOF& CurrentTablet6DOF, bool FlipX, bool FlipY, bool SwapXY) {
    if (!FWMPointerMode) return true;
    // An unchanged buffer is no new input. The comparison is bytewise over the whole struct, so a
    // change in any field, such as twist alone, counts.
    if (std::memcmp(&FBufferTablet6DOF, &FLastBufferTablet6DOF, sizeof(TTablet6DOF)) == 0) return false;
    FLastBufferTablet6DOF = FBufferTablet6DOF;
    // The buffer holds pressure in units where 1024 is full: 512 becomes 0.5.
    CurrentTablet6DOF.SetPressure(FBufferTablet6DOF.FRawPressure / 1024.0f);
    if (FOwner->MinPressureThres() > 0.0f)
        CurrentTablet6DOF.SetPressure(
            RemapMinPressure(CurrentTablet6DOF.FRawPressure, FOwner->MinPressureThres()));
    // The signs follow ConvertPacket's pointer branch: a flipped axis keeps the incoming sign, an
    // unflipped one is negated, and the swap comes last.
    CurrentTablet6DOF.Pitch = FlipY ? FBufferTablet6DOF.Pitch : -FBufferTablet6DOF.Pitch;
    CurrentTablet6DOF.Roll = FlipX ? FBufferTablet6DOF.Roll : -FBufferTablet6DOF.Roll;
    if (SwapXY) std::swap(CurrentTablet6DOF.Pitch, CurrentTablet6DOF.Roll);
    CurrentTablet6DOF.Pos[0] = FBufferTablet6DOF.Pos[0];
    CurrentTablet6DOF.Pos[1] = FBufferTablet6DOF.Pos[1];
    return true;
}

// ---- mouse ----

TMouseHandler::TMouseHandler() {
    ButtonState = [] {
        return QCoreApplication::instance() ? static_cast<uint32_t>(QGuiApplication::mouseButtons().toInt())
                                            : 0u;
    };
}

bool TMouseHandler::ProcessInput(const TGLSceneViewerBase* /*GLSceneViewer*/, const TSCursor& SCursor) {
    bool result = false;
    if (!Enabled) return result;
    const TPoint2i newPos = SCursor.FPos;
    deltaPos = {newPos.X - oldPos.X, newPos.Y - oldPos.Y};
    if (deltaPos.X != 0 || deltaPos.Y != 0) {
        result = true;
        if (OnMouseMove)
            OnMouseMove(this, NewShift, static_cast<float>(newPos.X), static_cast<float>(newPos.Y));
        oldPos = newPos;
    }
    const uint32_t b = ButtonState ? ButtonState() : 0u;
    const bool left = (b & Qt::LeftButton) != 0, middle = (b & Qt::MiddleButton) != 0;
    // A change of the left or middle button counts as input even with the cursor still; the right
    // button does not.
    if (left != FLeft || middle != FMiddle) result = true;
    FLeft = left;
    FMiddle = middle;
    return result;
}

// ---- stylus ----

TStylusHandler::TStylusHandler() {
    Queue = std::make_unique<TStrokeFrameQueue>();
    WMPointerHandler = std::make_unique<TWMPointerHandler>(this);
    TabletDevice = std::make_unique<TTablet>();
    TabletDevice->OnPacket = [this](TCustomTablet*, uint32_t, uintptr_t, const void* p) {
        TTabletPacket packet;
        std::memcpy(&packet, p, sizeof packet);
        TabletPacket(packet);
    };
    TabletDevice->OnProximity = [this](TCustomTablet*, uintptr_t, bool entering) {
        TabletProximity(entering);
    };
    TabletDevice->OnCursorChanged = [](TCustomTablet*, uint32_t, uintptr_t, const void*) {};
    // A pen that turns up after start-up (Qt lists devices only once they are used on some
    // platforms): open the context for it then.
    TabletDevice->OnInfoChanged = [this](TCustomTablet*, uintptr_t, uint16_t, uint16_t) {
        if (FInitialized && !FDeviceOpen) Initialize(FMouseMode, FUseEmulator);
    };
    CurrentPacket.Clear();
}

TStylusHandler::~TStylusHandler() = default;

void TStylusHandler::Initialize(bool aMouseMode, bool ForceEmulator) {
    // LoadLib's answer, not the request, decides which source counts as in use from here on.
    const bool r = TabletDevice->LoadLib(ForceEmulator);
    FUseEmulator = r;
    FMouseMode = aMouseMode;
    FStylusTiltMode.Auto = true;
    FTabletInProximity = false;
    if (TabletDevice->Present()) {
        bool failed = false;
        try {
            // An earlier context is closed first, since Initialize runs again on a mode change, an
            // emulator switch or a late pen.
            TabletDevice->Close();
            TLogContext ctx;
            TabletDevice->GetDefaultContext(ctx);
            ctx.Options = aMouseMode ? 13 : 12;
            ctx.PktData = 0x1FE0;
            ctx.BtnDnMask = 7;
            ctx.BtnUpMask = 7;
            ctx.MsgBase = 0x7FF0;
            TabletDevice->Open(ctx);
            TabletDevice->SetPacketSize(40);
            Range.Positional = {DeviceAxisMax(DVC_X), DeviceAxisMax(DVC_Y)};
            Range.Pressure = DeviceAxisMax(DVC_NPRESSURE);
            Range.AirBrushWheel = 180;
            TabletDevice->SetEnabled(true);
            Enabled = true;
            FDeviceOpen = true;
        } catch (const std::exception& e) {
            failed = true;
            TabletDevice->SetEnabled(false);
            Enabled = false;
            FDeviceOpen = false;
            if (!FUseEmulator) FailedCallingVendorDLL = true;
            ConsoleLine(std::string("Error calling functions from Wintab32.dll: ") + e.what(), 1);
        }
        if (failed) {
            // Falls back to the emulator. If the emulator itself was the one that failed,
            // SetUseEmulator sees no change and only logs, so this does not start over.
            SetUseEmulator(true);
        } else {
            if (Enabled) {
                switch (TabletDevice->LoadedWintab32Lib()) {
                case wlNone:
                    FDeviceName = "Not loaded";
                    break;
                case wlVendor:
                    FDeviceName = "Vendor Wintab32.dll";
                    break;
                case wlWindowsInk:
                    FDeviceName = SystemPenInputName();
                    break;
                }
            }
            // The first time a device opens (here: also a pen that arrives after start-up).
            if (Enabled && !FUsingWindowsAPIChosen) {
                // The choice of coordinate source is made at the first successful open; later
                // changes come from SetUseEmulator.
                FUsingWindowsAPIChosen = true;
                LogStylusInfo();
                FUsingWindowsAPI = FUseEmulator;
            }
        }
    } else if (!FInitialized) {
        ConsoleLine("No stylus detected via WinTAB API");
    }
    FInitialized = true;
}

void TStylusHandler::Finalize() {
    if (TabletDevice->ContextHandle() != 0) {
        TabletDevice->Close();
        FDeviceOpen = false;
    }
}

void TStylusHandler::LogStylusInfo() {
    try {
        switch (TabletDevice->LoadedWintab32Lib()) {
        case wlVendor:
            ConsoleLine(Format("Stylus: %s (x:%d y:%d p:%d @ %dHz)", TabletDevice->DeviceName().c_str(),
                               Range.Positional.X, Range.Positional.Y, Range.Pressure,
                               TabletDevice->PacketRate()));
            break;
        case wlWindowsInk:
            ConsoleLine(Format("Stylus: %s, %s (p:%d)", TabletDevice->DeviceName().c_str(),
                               "Windows Pointer Emulation", Range.Pressure));
            break;
        case wlNone:
            break;
        }
    } catch (...) {
    }
}

void TStylusHandler::SetMouseMode(bool value) {
    // The mode is part of the context options, so a change has to reopen the device.
    if (value != FMouseMode) Initialize(value, FUseEmulator);
}

void TStylusHandler::SetUseEmulator(bool value) {
    if (value != FUseEmulator) {
        FUseEmulator = value;
        FUseEmulator = TabletDevice->LoadLib(value);
        Initialize(true, FUseEmulator);
        FUsingWindowsAPI = FUseEmulator;
    }
    LogStylusInfo();
}

void TStylusHandler::SetAirbrushMode(bool value) {
    if (value == FAirbrushMode) return;
    FAirbrushMode = value;
    const int32_t m = DeviceAxisMax(DVC_TPRESSURE);
    // A device that reports no wheel range gets 1, which keeps ConvertPacket's division valid.
    Range.AirBrushWheel = m == 0 ? 1 : m;
    if (FOnAirBrushModeChange) FOnAirBrushModeChange(FAirbrushMode);
}

void TStylusHandler::SetCursorOnSubPixelAccuracy(bool value) {
    FCursorOnSubPixelAccuracy = value;
    // Pointer mode is left alone unless the Windows source is in use, and goes on only when both
    // sub-pixel settings are set.
    if (FUsingWindowsAPI) WMPointerHandler->SetWMPointerMode(value && FSubPixelAccuracy);
}

bool TStylusHandler::IgnoreOrientation() const {
    // With this option on, pressure alone decides: a hovering pen's tilt is ignored and a touching
    // pen's is used, whatever FForceIgnoreOrientation says.
    if (FIgnoreHoverTilt) return CurrentTablet6DOF.FPressure == 0.0f;
    return FForceIgnoreOrientation || CurrentTablet6DOF.Roll == 0.0f;
}

void TStylusHandler::TabletProximity(bool Entering) {
    FTabletInProximity = Entering;
    // Entering and leaving both ask for a new check, because the pen may come back with its other
    // end or be a different one.
    NeedCheckCursorType = true;
}

void TStylusHandler::CheckCursorType(const TTabletPacket& packet) {
    const int32_t c = packet.Cursor;
    if (c != FLastReportedCursor) {
        if (Console) Console->DisplayValue("Csr", c);
        FLastReportedCursor = c;
    }
    // Starts from the tip and lets the tests below turn the eraser on; FOnEraserModeChange is
    // raised at the end against the last reported value, so this interim state is not announced
    // there.
    SetEraserMode(false);
    // The pen's identity: the tool serial of the last tablet event, on every check.
    WacomPenID.FTypeID = 1;
    WacomPenID.SetPenID(TabletDevice->CursorPhysID(c));
    if (FUseEmulator) {
        FStylusType = TabletDevice->CursorType(0);
        if (FStylusType == 2) SetEraserMode(true);
    } else {
        FStylusType = TabletDevice->CursorType(c);
        switch (FStylusType) {
        case 0xC80A:
        case 0xC82B:
        case 0xC85A:
        case 0xC022:
        case 0xC020:
            SetEraserMode(true);
            break;
        default:
            break;
        }
        if (c == 2 || c == 8 || c == 14) SetEraserMode(true);
        // Only the bits in the mask count: 0x902 and 0x912 both match, 0x802 does not.
        SetAirbrushMode((FStylusType & 0xF06) == 0x902);
    }
    NeedCheckCursorType = false;
    if (FEraserMode != FLastReportedEraser) {
        FLastReportedEraser = FEraserMode;
        if (FOnEraserModeChange) FOnEraserModeChange(FEraserMode);
    }
}

void TStylusHandler::TabletPacket(const TTabletPacket& packet) {
    if (FUseEmulator) FTabletInProximity = true;
    if (OnPenActivity) OnPenActivity();
    if (isProcessingPacket) return;
    // The emulator is checked on each packet that gets this far, a real device only after a
    // proximity change.
    if (FUseEmulator || NeedCheckCursorType) CheckCursorType(packet);
    // In pointer mode the pointer buffer supplies position and pressure, so the emulator's packet
    // is not stored; the cursor check above has still used it.
    if (FUseEmulator && WMPointerHandler->WMPointerMode()) return;
    if (Queue->Enabled) Queue->QueueTabletFrame(packet);
    CurrentPacket = packet;
    if (FStylusTiltMode.Auto)
        FStylusTiltMode.Update(static_cast<float>(CurrentPacket.Orientation.Azimuth),
                               static_cast<float>(CurrentPacket.Pressure));
}

TTablet6DOF TStylusHandler::ConvertPacket(const TTabletPacket& P) {
    TTablet6DOF r;
    // Here Azimuth and Altitude are used directly as the two tilts; in the tablet branch below
    // they are a bearing and a height in tenths of a degree.
    if (FUsingWindowsAPI) {
        r.Roll = -static_cast<float>(P.Orientation.Azimuth);
        r.Pitch = -static_cast<float>(P.Orientation.Altitude);
        r.Turn = static_cast<float>(P.Orientation.Twist);
        if (AFlipX()) r.Roll = -r.Roll;
        if (AFlipY()) r.Pitch = -r.Pitch;
        if (SwapXY) std::swap(r.Roll, r.Pitch);
    } else if (GotTiltSupport()) {
        FBearingAngle = static_cast<float>(P.Orientation.Azimuth * 0.1);
        FAltitudeAngle = static_cast<float>(P.Orientation.Altitude * 0.1);
        const double az = FBearingAngle * kDegToRad, alt = FAltitudeAngle * kDegToRad;
        // Turns bearing and altitude into two tilts from upright: 900 and 600 mean 90 and 60
        // degrees and give pitch 0, roll -30. A pen lying flat has sin(alt) = 0, and its pitch is
        // set to 0.
        r.Pitch =
            std::sin(alt) == 0.0
                ? 0.0f
                : static_cast<float>(std::atan2(std::cos(alt) * std::cos(az), std::sin(alt)) * kRadToDeg);
        r.Roll = static_cast<float>(-std::atan2(std::cos(alt) * std::sin(az), std::sin(alt)) * kRadToDeg);
        r.Turn = static_cast<float>(P.Orientation.Twist * 0.1);
    }
    // Windows positions are passed on as they are; tablet positions become fractions of the axis
    // range, or 0 where that range is 0.
    if (FUsingWindowsAPI) {
        r.Pos[0] = static_cast<float>(P.Coords.X);
        r.Pos[1] = static_cast<float>(P.Coords.Y);
    } else {
        r.Pos[0] = Range.Positional.X
                       ? static_cast<float>(P.Coords.X) / static_cast<float>(Range.Positional.X)
                       : 0.0f;
        r.Pos[1] = Range.Positional.Y
                       ? static_cast<float>(P.Coords.Y) / static_cast<float>(Range.Positional.Y)
                       : 0.0f;
        r.SetHover(static_cast<float>(P.Coords.Z) / 1024.0f);
    }
    // A device without a pressure range gives no pressure rather than an infinite one.
    const float raw =
        Range.Pressure > 0 ? static_cast<float>(P.Pressure) / static_cast<float>(Range.Pressure) : 0.0f;
    // The order matters: scale to 0..1, bend with the curve, then cut off the minimum, so the
    // threshold applies to the adjusted pressure.
    r.SetPressure(GlobalPressureCurve.RemapCurve(raw));
    if (FMinPressureThres > 0.0f) r.SetPressure(RemapMinPressure(r.FRawPressure, FMinPressureThres));
    if (FAirbrushMode && Range.AirBrushWheel != 0)
        FAirBrushWheelValue = static_cast<float>(P.Wheel) / static_cast<float>(Range.AirBrushWheel);
    return r;
}

void TStylusHandler::FilterTilt(TTablet6DOF& state) {
    if (FilteredTiltLerp == 1.0f) return;
    // A running average: with a factor of 0.25, two packets with a tilt of 20 after rest at 0 give
    // 5, then 8.75. A factor of 1 means no smoothing.
    FAvgTiltX += (state.Roll - FAvgTiltX) * FilteredTiltLerp;
    FAvgTiltY += (state.Pitch - FAvgTiltY) * FilteredTiltLerp;
    state.Roll = FAvgTiltX;
    state.Pitch = FAvgTiltY;
}

void TStylusHandler::ExaggerateTilt(TTablet6DOF& state) {
    state.Roll = ExaggerateTiltAngle(state.Roll, FTiltExaggerate, 60.0f, 75.0f);
    state.Pitch = ExaggerateTiltAngle(state.Pitch, FTiltExaggerate, 60.0f, 75.0f);
}

void TStylusHandler::DeriveBearingAltitude(float TiltX, float TiltY) {
    const double tx = TiltX * kDegToRad, ty = TiltY * kDegToRad;
    // Tilts of 30 and 0 degrees give a bearing of about 90 and an altitude of 60; the arc cosine
    // of the two cosines is the lean away from upright.
    FBearingAngle = static_cast<float>(
        CoarseArcTan2(static_cast<float>(std::sin(ty)), static_cast<float>(std::sin(tx))) * kRadToDeg + 90.0);
    FAltitudeAngle = static_cast<float>(90.0 - std::abs(std::acos(std::cos(tx) * std::cos(ty)) * kRadToDeg));
}

bool TStylusHandler::ProcessInput() {
    if (!(Enabled && (FTabletInProximity || WMPointerHandler->WMPointerMode() || Queue->PacketQueued())))
        return false;
    // Clears the flag on every way out, including an exception from a callback; left set, it would
    // make the handlers drop all further pen input.
    struct TGuard {
        bool& f;
        ~TGuard() { f = false; }
    } guard{isProcessingPacket};
    isProcessingPacket = true;
    bool isNew = true;
    // One queued frame per poll, oldest first; it replaces the packet stored last. With the queue
    // empty, that packet stays in place.
    if (Queue->Enabled)
        if (auto frame = Queue->Dequeue()) CurrentPacket = frame->Packet;
    if (WMPointerHandler->WMPointerMode()) {
        isNew = WMPointerHandler->ProcessInput(CurrentTablet6DOF, AFlipX(), AFlipY(), SwapXY);
    } else {
        isNew = !(CurrentPacket == LastPacket);
        LastPacket = CurrentPacket;
        if (isNew) CurrentTablet6DOF = ConvertPacket(CurrentPacket);
    }
    FilterTilt(CurrentTablet6DOF);
    ExaggerateTilt(CurrentTablet6DOF);
    if (isNew) {
        const int buttons = CurrentPacket.Buttons;
        if (FOnProcessPacket)
            FOnProcessPacket(CurrentTablet6DOF, buttons, IgnoreOrientation(), FEraserMode, FMouseMode,
                             WacomPenID.FPenID);
        if (FOnButton) FOnButton(buttons);
        // Down and up come from comparing pressure with the previous state: 0 to 0.3 is a pen
        // down, 0.3 to 0 a pen up. Bit 0 is set in both calls, whatever the packet's buttons say.
        if (FLastTablet6DOF.FPressure == 0.0f && CurrentTablet6DOF.FPressure > 0.0f && FOnPenDown)
            FOnPenDown(CurrentTablet6DOF, buttons | 1);
        if (FLastTablet6DOF.FPressure > 0.0f && CurrentTablet6DOF.FPressure == 0.0f && FOnPenUp)
            FOnPenUp(CurrentTablet6DOF, buttons | 1);
        FLastTablet6DOF = CurrentTablet6DOF;
    }
    return isNew;
}

// ---- manager ----

TInputManager::TInputManager() {
    Stylus = std::make_unique<TStylusHandler>();
    Mouse2D = std::make_unique<TMouseHandler>();
    RemoteTiltSensor = std::make_unique<TRemoteTiltSensor>();
    Joystick = std::make_unique<TJoystickHandler>();
    Touch = std::make_unique<TTouchManager>();
    // The callback keeps a plain pointer to Touch, so Touch is created before this line and
    // outlives Stylus in the destructor.
    Stylus->OnPenActivity = [touch = Touch.get()] { touch->RefreshLastPenInput(); };
    SurfDial = std::make_unique<TSurfaceDial>();
    ColorCapturer = std::make_unique<TColorCapturer>();
    FIdleTimeMultipier = 2.0f;
    FIdleCheckTimer = Clock().CreateTimer();
    FIdleCheckTimer->SetEnabled(false);
    FIdleCheckTimer->OnTimer = [this](TTimer&) { IdleCheckTimerTimer(); };
    // Needs the multiplier and the timer set above. It yields 2000 ms; the two lines after it set
    // the first interval to a plain 1000.
    SetIdleCheckTime(1000);
    FIdleCheckTimer->SetInterval(1000);
    FIdleInterval = 1000;
}

TInputManager::~TInputManager() {
    RemoteTiltSensor.reset();
    Stylus.reset();
    Mouse2D.reset();
    Joystick.reset();
    FIdleCheckTimer.reset();
    SurfDial.reset();
    ColorCapturer.reset();
    Touch.reset();
    if (InputManager == this) InputManager = nullptr;
}

void TInputManager::Initialize(bool UseMouseMode, bool ForceEmulator, uintptr_t HWnd) {
    Stylus->Initialize(UseMouseMode, ForceEmulator);
    RemoteTiltSensor->Init();
    std::string err = SurfDial->Init(HWnd);
    if (!err.empty())
        ConsoleLine("Dial Initialization Error: " + err);
    else
        SurfDial->SetRotationResolution(2.0f);
    // The capture library starts after the dial, so that its switch in the system settings works.
    try {
        // Init can throw when an entry point is missing; it is caught here, so the status report
        // still runs.
        ColorCapturer->Init(HWnd);
    } catch (const std::exception& e) {
        ConsoleLine(std::string("Color Capture Initialization Error: ") + e.what());
    }
    // Last, because each row reads what the starts above left behind.
    ReportDeviceStatus();
}

void TInputManager::ReportDeviceStatus() const {
    // The stylus and touch rows come from the toolkit's device list (the GUI reports them).
    TDeviceStatus::Report(_("Dial"), SurfDial->Present(), SurfDial->AbsentReason());
    TDeviceStatus::Report(_("Colour capture pen"), ColorCapturer->Present(), ColorCapturer->AbsentReason());
    // The controllers' reader starts only when they are enabled: until then nothing is asked of it.
    const bool padsStarted = Joystick->JoystickObjectsCreated();
    const bool pads = padsStarted && Joystick->ControllerCount() > 0;
    TDeviceStatus::Report(_("Game controllers"), pads,
                          pads ? "" : padsStarted ? _("none connected") : _("not started until game controllers are enabled"));
    TDeviceStatus::Report(_("Phone tilt sensor"), RemoteTiltSensor->Active(),
                          RemoteTiltSensor->Active() ? "" : _("not listening (Input > Smart Device > Setup)"));
    // The brush-pen sensor's row comes from the main window, which loads its library.
    TDeviceStatus::Report(_("Hand tracking"), LeapCRuntimeFound(), LeapCRuntimeFound() ? "" : LeapCMissingReason());
}

void TInputManager::Finalize() {
    RemoteTiltSensor->StopServer();
    Stylus->Finalize();
}

void TInputManager::SetIdleCheckTime(int32_t value) {
    FIdleCheckTime = value;
    const double ms = std::nearbyint(static_cast<double>(value) * FIdleTimeMultipier);
    // A time of 500 with multiplier 2 gives 1000 ms; a negative time ends at 0 rather than
    // wrapping to a huge unsigned interval.
    FIdleInterval = static_cast<uint32_t>(std::max(0.0, ms));
    FIdleCheckTimer->SetInterval(FIdleInterval);
}

void TInputManager::ResetIdleState() {
    FNoInputForAWhile = false;
    FIdleCheckTimer->SetEnabled(false);
}

// Stops the timer, which the next poll without input starts again; with FDeviceInputSinceIdle
// cleared, that wait may use the shorter QuickIdleCheckTime.
void TInputManager::IdleCheckTimerTimer() {
    FNoInputForAWhile = true;
    FDeviceInputSinceIdle = false;
    FIdleCheckTimer->SetEnabled(false);
    if (OnIdle) OnIdle(this);
}

bool TInputManager::ProcessBrushControllerInput(const TGLSceneViewerBase* GLSceneViewer, bool IsPanning) {
    bool got = false;
    try {
        const bool s = Stylus->ProcessInput();
        if (s) got = true;
        if (BrushPenProcessInput && BrushPenProcessInput()) got = true;
        // Tests s rather than got: input from the brush pen does not keep the mouse from being
        // polled.
        if (Stylus->MouseMode() || !s || IsPanning)
            if (MouseCursor && Mouse2D->ProcessInput(GLSceneViewer, *MouseCursor)) got = true;
        if (got) {
            ResetIdleState();
            FDeviceInputSinceIdle = true;
        } else if (!FIdleCheckTimer->Enabled()) {
            // Set only when the timer is not running, since restarting it on each empty poll would
            // keep it from running out. With QuickIdleCheckTime 200 and an interval of 1000, the
            // wait is 200 as long as no device input came since the last idle, otherwise 1000.
            FIdleCheckTimer->SetInterval(QuickIdleCheckTime > 0 && !FDeviceInputSinceIdle
                                             ? std::min(QuickIdleCheckTime, FIdleInterval)
                                             : FIdleInterval);
            FIdleCheckTimer->SetEnabled(true);
        }
    } catch (...) {
        // A failing handler does not end the polling; the flag records it and input seen so far is
        // still returned.
        FProcessBrushControllerInputAV = true;
    }
    return got;
}

} // namespace lw
