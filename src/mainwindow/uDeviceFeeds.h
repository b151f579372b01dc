#pragma once
// Readings of the devices other than the pen and the brush-pen surface: the phone's tilt (the remote
// tilt sensor) tilts the brush or, with "Smart Device" as the surface tilt controller, the paper; the
// pen's airbrush end switches the sprayer; a pressure feed. Also the interaction queries the frame
// loop, the pointer and the render-quality choice ask of the main window.
//
// A tilt reading is stored in the window's pending fields and applied by the next frame; a second
// reading before that frame replaces the first. Non-finite readings are dropped.
//
// Main thread only: the sensor's listener thread hands its readings over in arrival order.
#include <functional>
#include <memory>

#include "uTypes.h"
#include "uUtilsMath.h"

namespace lw {

class TBrushPenEvents;
class TMainWindow;
class TRemoteTiltSensor;

struct TDeviceFeedsHost {
    // The smart-device tilt dialog, while it shows: the brush's tilt in degrees, the paper's tilt
    // (normalised).
    std::function<void(float Roll, float Pitch)> DisplayTiltDeg;
    std::function<void(float TiltX, float TiltY)> DisplayTilt;
    // The paper-tilt thumbnail: the tilt in degrees (the paper's gravity follows), and its tilt now.
    std::function<void(float Ax, float Ay)> SetPaperTiltDeg;
    std::function<TVector2f()> PaperTilt; // (0, 0)
};

class TDeviceFeeds {
public:
    static constexpr int kSurfaceTiltSmartDevice = 3; // item of ComboBoxEx_SurfaceTiltMode
    static constexpr float kRemoteInMax = 35.0f, kRemoteOutMax = 85.0f;

    explicit TDeviceFeeds(TMainWindow& window);
    ~TDeviceFeeds();
    TDeviceFeeds(const TDeviceFeeds&) = delete;
    TDeviceFeeds& operator=(const TDeviceFeeds&) = delete;

    TDeviceFeedsHost Host;
    // The phone tilt sensor whose settings (axis pair, magnification, swap and flips) the readings
    // are converted with; nullptr: the defaults (apXY, no magnification, no swap or flips).
    TRemoteTiltSensor* RemoteTiltSensor = nullptr;
    // The brush-pen surface's contact handlers (the manager's events are bound to them).
    std::unique_ptr<TBrushPenEvents> BrushPenEvents;

    // ---- handlers
    // The remote tilt sensor's OnReadData (x, y, z: tilt angles in degrees).
    void OnRemoteSensorTiltReadData(float x, float y, float z);
    // The stylus's airbrush end came into use (true) or left it.
    void OnAirModeChange(bool Mode);

    // ---- feeds
    // (p, q) of a phone reading: the sensor's own axis pair (the caller's is not consulted),
    // exaggerated (35 in, 85 out), negated, swapped and flipped as the sensor says.
    TVector2f ConvertRemoteTilt(float x, float y, float z) const;
    void FeedTiltDataToBrush(float x, float y, float z, float LScale, TAxisPair AxisPair);
    void FeedTiltDataToPaper(float x, float y, float z);
    void FeedPressure(float aPressure);

    // ---- posture
    // After a lost pointer-up (and the brush-pen's up): the brush head stops stroking with no
    // pressure, the paper hears the stroke's end, the pointer stops waiting for the brush and the
    // scene cursor's down states clear.
    void RecoverFromBrushDown();

    // ---- queries (no side effects)
    bool IsCursorDrivingBrush() const;
    bool IsManipulating() const;
    bool IsPanning() const;
    bool IsZooming() const;
    bool IsTabletInProximity() const;

private:
    TMainWindow& W;
};

} // namespace lw
