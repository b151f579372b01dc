#pragma once
// The input manager and its device handlers: the stylus handler (tablet packets or pointer samples
// to pen states, the packet queue, tilt smoothing and exaggeration, pen down and up), the pointer
// and mouse handlers and the devices this platform has no driver for (absent wrappers). Polled once
// per rendered frame by the main window's frame loop; it also runs the idle detection.
//
// Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uColorCapture.h"
#include "uInputRecords.h"
#include "uJoystick.h"
#include "uPenID.h"
#include "uRemoteTiltSensor.h"
#include "uSCursor.h"
#include "uSurfaceDial.h"
#include "uTablet.h"
#include "uTouchManager.h"

namespace lw {

class TTimer;
class TStylusHandler;
class TGLSceneViewerBase;

// ---- pure helpers ----

// clamp(t + (outMax x (t / inMax) - t) x amount, -outMax, outMax).
float ExaggerateTiltAngle(float t, float amount, float inMax, float outMax);
// A fast atan2 (errors up to about 4 degrees).
float CoarseArcTan2(float y, float x);
// max(0, (p - t) / (1 - t)).
float RemapMinPressure(float p, float t);

// ---- packet queue ----

class TStrokeFrameQueue {
public:
    // One queued packet (a frame of its own, apart from the stroke files' frames).
    struct TStrokeFrame {
        TTabletPacket Packet;
    };
    TStrokeFrameQueue();
    bool Enabled = false;
    bool PacketQueued() const { return !FFrames.empty(); }
    int Count() const { return static_cast<int>(FFrames.size()); }
    // Appends a copy when its pressure is above 0 and its X or Y differs from the last queued one.
    void QueueTabletFrame(const TTabletPacket& Packet);
    // The oldest frame, or nothing when empty.
    std::unique_ptr<TStrokeFrame> Dequeue();

private:
    std::deque<std::unique_ptr<TStrokeFrame>> FFrames;
};

// ---- pointer path ----

// One pointer-update message as the canvas forwards it: the pointer's state at that moment.
struct TWMPointer {
    uint32_t PointerID = 0;
    TPointerType PointerType = ptPen;
    double GlobalX = 0.0, GlobalY = 0.0; // screen position, logical pixels with a sub-pixel part
    int32_t Pressure = 0;                // 0..1024
    int32_t TiltX = 0, TiltY = 0;        // degrees
    int32_t Rotation = 0;                // degrees
    bool Eraser = false;
    int64_t Result = 0;
    // The size of the screen the pointer is on, in the same pixels (0: unknown).
    int32_t ScreenWidth = 0, ScreenHeight = 0;
};

class TWMPointerHandler;

struct TPenEventHandler {
    uint16_t FSavePointerID = 0;
    bool FPointerProcessingPending = false;
    float FMultiplierX = 0.0f, FMultiplierY = 0.0f;
    bool FEraser = false;
    TWMPointerHandler* Owner = nullptr;
    // Whether a user console window exists; while it does, every pointer message read writes a line
    // to it through UserConsoleLine (colour 3 for a pen, 5 for any other pointer).
    std::function<bool()> UserConsoleExists;
    std::function<void(const std::string& Line, uint8_t Color)> UserConsoleLine;
    // The line of a pointer message: type, position, raw position, the device's position, its raw
    // position, the device's range, the display's size, the display position, pressure, tilt and
    // twist. Positions come in pixels here, so the device's position is the pixel position and its
    // range and the display are the screen's size.
    static std::string UserConsoleText(const TWMPointer& Msg);

    // The canvas's pointer hook: remembers the message (the pointer's state in place of a later
    // query of the platform) and marks it pending.
    void PenEvent(TWMPointer& msg);
    // Once per frame after the input manager's poll.
    void ProcessPenInput();
    void ProcessPenInput(uint16_t PointerID);

private:
    TWMPointer FInfo;
};

class TWMPointerHandler {
public:
    explicit TWMPointerHandler(TStylusHandler* aOwner);
    bool WMPointerMode() const { return FWMPointerMode; }
    void SetWMPointerMode(bool value);
    TInputNotifyEvent OnWMPointerModeChange;

    void OnWMPointerEVent(float adX, float adY, float aPressure, float aTiltX, float aTiltY, float aTwist,
                          bool aEraser);
    bool ProcessInput(TTablet6DOF& CurrentTablet6DOF, bool FlipX, bool FlipY, bool SwapXY);

    TPenEventHandler PenEventHandler;
    TTablet6DOF FBufferTablet6DOF;
    TTablet6DOF FLastBufferTablet6DOF;
    // The pointer's whole-pixel screen position the sub-pixel offsets are added to.
    TPoint2i FCursorPos;

private:
    TStylusHandler* FOwner;
    bool FWMPointerMode = false;
};

// ---- mouse ----

class TMouseHandler {
public:
    TMouseHandler();
    TMyMouseMoveEvent OnMouseMove;
    TPoint2i oldPos, deltaPos;
    bool MouseDragging = false;
    TShiftState NewShift = 0;
    bool Enabled = true;
    // The pointer buttons held now (Qt's application state by default).
    std::function<uint32_t()> ButtonState;

    bool ProcessInput(const TGLSceneViewerBase* GLSceneViewer, const TSCursor& SCursor);

private:
    bool FLeft = false, FMiddle = false;
};

// ---- stylus ----

class TStylusHandler {
public:
    TStylusHandler();
    ~TStylusHandler();
    TStylusHandler(const TStylusHandler&) = delete;
    TStylusHandler& operator=(const TStylusHandler&) = delete;

    void Initialize(bool aMouseMode, bool ForceEmulator);
    void Initialize(bool aMouseMode) { Initialize(aMouseMode, FUseEmulator); }
    void Finalize();
    bool ProcessInput();
    void ResetProximity() { FTabletInProximity = false; }
    void DeriveBearingAltitude(float TiltX, float TiltY);
    bool VendorDllNotFound() const { return TabletDevice->VendorDllNotFound(); }
    bool IsVendorDLLLoaded() const { return TabletDevice->LoadedWintab32Lib() == wlVendor; }
    bool IsWindowsInkDLLLoaded() const { return TabletDevice->LoadedWintab32Lib() == wlWindowsInk; }
    bool IsUsingSubPixelAccuracy() const { return WMPointerHandler->WMPointerMode(); }
    int32_t DeviceAxisMax(uint16_t index) const { return TabletDevice->DeviceAxis(index).Max; }
    void LogStylusInfo();

    // The packet's conversion to a pen state (public for the pointer path and tests).
    TTablet6DOF ConvertPacket(const TTabletPacket& P);
    void FilterTilt(TTablet6DOF& state);
    void ExaggerateTilt(TTablet6DOF& state);
    void UpdateInverseTilt() { FShouldInverseTilt = FPortraitNative && FScreenInLandscapeState; }

    // The tablet's events.
    void TabletPacket(const TTabletPacket& packet);
    void TabletProximity(bool Entering);
    void CheckCursorType(const TTabletPacket& packet);
    // The pen identity of a digitizer's HID report (see lw::ReadPenID).
    uint64_t ReadPenID(const uint8_t* Report, size_t Size, int32_t& VendorID, int32_t& TypeID) {
        return lw::ReadPenID(Report, Size, WacomPenID, VendorID, TypeID);
    }
    // Raised for every stylus packet and pen pointer event (the touch manager's pen hold).
    std::function<void()> OnPenActivity;

    // Properties.
    TTablet& DirectTabletDevice() { return *TabletDevice; }
    int32_t StylusType() const { return FStylusType; }
    bool Open() const { return FDeviceOpen; }
    bool Initialized() const { return FInitialized; }
    float BearingAngle() const { return FBearingAngle; }
    float AltitudeAngle() const { return FAltitudeAngle; }
    float AirBrushWheelValue() const { return FAirBrushWheelValue; }
    const std::string& DeviceName() const { return FDeviceName; }
    bool TabletInProximity() const { return FTabletInProximity; }
    void SetTabletInProximity(bool v) { FTabletInProximity = v; }
    bool Detected() const { return TabletDevice->Present(); }
    bool IgnoreOrientation() const;
    bool GotTiltSupport() const { return FStylusTiltMode.HasTilt(); }
    bool GotTiltSupportReadyToRead() const { return FStylusTiltMode.IsReady(); }
    bool AFlipX() const { return FlipX != FShouldInverseTilt; }
    bool AFlipY() const { return FlipY != FShouldInverseTilt; }
    bool MouseMode() const { return FMouseMode; }
    void SetMouseMode(bool value);
    bool UseEmulator() const { return FUseEmulator; }
    void SetUseEmulator(bool value);
    bool AirbrushMode() const { return FAirbrushMode; }
    void SetAirbrushMode(bool value);
    bool ForceIgnoreOrientation() const { return FForceIgnoreOrientation; }
    void SetForceIgnoreOrientation(bool value) { FForceIgnoreOrientation = value && !FOverrideEnabled; }
    bool OverrideEnabled() const { return FOverrideEnabled; }
    void SetOverrideEnabled(bool value) { FOverrideEnabled = value; }
    bool EraserMode() const { return FEraserMode; }
    void SetEraserMode(bool value) { FEraserMode = value; }
    bool Disabled() const { return TabletDevice->Disabled; }
    void SetDisabled(bool value) { TabletDevice->Disabled = value; }
    bool PortraitNative() const { return FPortraitNative; }
    void SetPortraitNative(bool value) {
        FPortraitNative = value;
        UpdateInverseTilt();
    }
    bool ScreenInLandscapeState() const { return FScreenInLandscapeState; }
    void SetScreenInLandscapeState(bool value) {
        FScreenInLandscapeState = value;
        UpdateInverseTilt();
    }
    bool SubPixelAccuracy() const { return FSubPixelAccuracy; }
    void SetSubPixelAccuracy(bool value) { FSubPixelAccuracy = value; }
    bool CursorOnSubPixelAccuracy() const { return FCursorOnSubPixelAccuracy; }
    void SetCursorOnSubPixelAccuracy(bool value);
    float MinPressureThres() const { return FMinPressureThres; }
    void SetMinPressureThres(float v) { FMinPressureThres = v; }

    // Device and mode.
    int32_t FStylusType = 0;
    bool FDeviceOpen = false;
    bool FMouseMode = false;
    bool FTabletInProximity = false;
    bool FInitialized = false;
    bool FUseEmulator = false;
    bool FUsingWindowsAPI = false;
    bool FOverrideEnabled = false;
    bool FForceIgnoreOrientation = false;
    bool FIgnoreHoverTilt = false;
    // The barrel button reports as 4 instead of 2 (some makers' pens).
    bool AlternateButton = false;
    bool FEraserMode = false;
    bool FAirbrushMode = false;
    bool FailedCallingVendorDLL = false;
    bool Enabled = true;
    bool isProcessingPacket = false;
    bool NeedCheckCursorType = false;
    std::string FDeviceName;

    std::unique_ptr<TTablet> TabletDevice;
    std::unique_ptr<TWMPointerHandler> WMPointerHandler;
    std::unique_ptr<TStrokeFrameQueue> Queue;

    // Tilt.
    TStylusTiltMode FStylusTiltMode;
    float FTiltExaggerate = 0.0f;
    float FilteredTiltLerp = 0.0f;
    float FAvgTiltX = 0.0f, FAvgTiltY = 0.0f;
    float FAltitudeAngle = 0.0f, FBearingAngle = 0.0f;
    bool FlipX = false, FlipY = false, SwapXY = false;
    bool FPortraitNative = false, FScreenInLandscapeState = false, FShouldInverseTilt = false;

    // Pressure and airbrush.
    float FMinPressureThres = 0.0f;
    float FAirBrushWheelValue = 0.0f;
    TTabletRange Range;

    // Samples.
    TTabletPacket CurrentPacket, LastPacket;
    TTablet6DOF CurrentTablet6DOF, FLastTablet6DOF;
    TWacomPenID WacomPenID;

    float StylusShift = 0.0f;
    bool FSubPixelAccuracy = false;
    bool FCursorOnSubPixelAccuracy = false;

    // Events.
    TProcessPacketEvent FOnProcessPacket;
    TTabletButtonEvent FOnButton;
    TPenUpDownEvent FOnPenDown, FOnPenUp, FOnPenMove;
    TTabletModeChangeEvent FOnEraserModeChange, FOnAirBrushModeChange;

private:
    int32_t FLastReportedCursor = -1;
    bool FLastReportedEraser = false;
    bool FUsingWindowsAPIChosen = false;
};

// ---- devices without a driver on this platform ----
// Each reports itself absent; the logic above them is driven by fakes.


// ---- the manager ----

class TInputManager {
public:
    TInputManager();
    ~TInputManager();
    TInputManager(const TInputManager&) = delete;
    TInputManager& operator=(const TInputManager&) = delete;

    void Initialize(bool UseMouseMode, bool ForceEmulator, uintptr_t HWnd);
    // Each device wrapper's row of the device status (Initialize does it).
    void ReportDeviceStatus() const;
    void Finalize();
    // The per-frame poll; true when any device gave input.
    bool ProcessBrushControllerInput(const TGLSceneViewerBase* GLSceneViewer, bool IsPanning);
    void AcknowledgeOtherInput() { ResetIdleState(); }
    void SetNoInputForAWhile() { FNoInputForAWhile = true; }
    void ResetIdleState();
    void IdleCheckTimerTimer();

    bool NoInputForAWhile() const { return FNoInputForAWhile; }
    int32_t IdleCheckTime() const { return FIdleCheckTime; }
    void SetIdleCheckTime(int32_t value);
    float IdleTimeMultipier() const { return FIdleTimeMultipier; }
    void SetIdleTimeMultipier(float value) { FIdleTimeMultipier = value; }
    TTimer& IdleCheckTimer() { return *FIdleCheckTimer; }

    bool FNoInputForAWhile = false;
    // The idle time, in ms, while no device has given input since the last idle (the start, a
    // wake by a menu or a window): nothing the user painted may still be flowing, so the loop need
    // not wait the long check time. 0: the check time alone.
    uint32_t QuickIdleCheckTime = 0;
    bool FDeviceInputSinceIdle = false;
    uint32_t FIdleInterval = 1000; // what the check time set: the timer's interval after device input
    bool FProcessBrushControllerInputAV = false;
    float FIdleTimeMultipier = 2.0f;
    int32_t FIdleCheckTime = 1000;
    TInputNotifyEvent OnIdle;

    std::unique_ptr<TStylusHandler> Stylus;
    std::unique_ptr<TMouseHandler> Mouse2D;
    std::unique_ptr<TRemoteTiltSensor> RemoteTiltSensor;
    std::unique_ptr<TJoystickHandler> Joystick;
    std::unique_ptr<TTouchManager> Touch;
    std::unique_ptr<TSurfaceDial> SurfDial;
    std::unique_ptr<TColorCapturer> ColorCapturer;

    // The scene cursor the mouse step reads (the main scene cursor by default).
    const TSCursor* MouseCursor = &SceneCursor;
    // The brush-pen device's poll, while that device is enabled (its owner binds it).
    std::function<bool()> BrushPenProcessInput;

private:
    std::unique_ptr<TTimer> FIdleCheckTimer;
};

// The program's one input manager, while it exists.
extern TInputManager* InputManager;

} // namespace lw
