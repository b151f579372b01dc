#pragma once
// The computer's own gravity sensor: an accelerometer tilts the paper, so that tilting a tablet
// computer lets the water run downhill. On Linux the sensor is an IIO accelerometer under
// /sys/bus/iio/devices (in_accel_x_raw and in_accel_y_raw times in_accel_scale, in m/s^2, read here
// in g); Root is injectable for tests. A sensor that cannot be enabled is reported once (unless the
// request was silent) and later silent requests leave it off for the rest of the run.
//
// Main thread only: the 100 ms tick reads the sensor on the program's clock.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uTypes.h"

namespace lw {

class TTimer;

// One IIO accelerometer device folder.
class TIIOAccelerometer {
public:
    // The first device under Root with readable x and y axes and a scale; nullptr when none. A value
    // that does not parse counts as no sensor.
    static std::unique_ptr<TIIOAccelerometer> Find(const std::filesystem::path& Root);
    explicit TIIOAccelerometer(std::filesystem::path Folder) : FFolder(std::move(Folder)) {}
    const std::filesystem::path& Folder() const { return FFolder; }
    // x, y, z in g (z 0 when the device has no z axis); raises ELumiwash with the reason when the
    // device cannot be read or a value does not parse.
    TVector3f Read() const;
    bool Active = false;

private:
    std::filesystem::path FFolder;
};

struct TGravitySensorHost {
    // The paper's gravity (the paper-tilt thumbnail's SetGravity).
    std::function<void(float Nx, float Ny)> SetGravity;
    // A warning box with an OK button.
    std::function<void(const std::string& Text)> WarningBox;
    // The system settings: whether the sensor is in use (enabled and the paper panel's tilt
    // controller down).
    std::function<void(bool GSensorInUse)> DoOnGSensorEnabledChange;
    std::function<bool()> TiltControllerDown;       // false
    std::function<bool()> SystemInfoReadsSensor;    // the system-information dialog's own timer: false
};

class TGravitySensor {
public:
    static constexpr uint32_t kTickMs = 100;
    static constexpr const char* kDefaultRoot = "/sys/bus/iio/devices";

    TGravitySensor();
    ~TGravitySensor();
    TGravitySensor(const TGravitySensor&) = delete;
    TGravitySensor& operator=(const TGravitySensor&) = delete;

    TGravitySensorHost Host;
    // Where the IIO devices are looked for (set before the first use).
    std::filesystem::path Root = kDefaultRoot;

    // The accelerometer, looked up on first use (only with the system's facilities on); nullptr
    // when there is none.
    TIIOAccelerometer* GetGSensor();
    bool GSensorEnabled() const { return FGSensorEnabled; }
    void SetGSensorEnabled(bool Value);
    void SilentSetGSensor(bool Value);
    // On or off without a box of its own (the caller tells the user); LastError says why it failed.
    void SetGSensorEnabledQuietly(bool Value) { SetEnabledCore(Value, true, true); }
    const std::string& LastError() const { return FLastError; }
    void TempSetEnabled();
    void TempSetEnabledRestore();
    void Pause();
    void Resume();
    // One reading of the three axes in g; nothing without an active sensor or when it fails.
    std::optional<TVector3f> ReadAcceleration();
    bool GotException() const { return FGSensorGotExecption; }
    TTimer& Timer() { return *tGSensorMotion; }
    // The timer's work (public for the system-information dialog's read-out and tests).
    void Tick();

private:
    void SetEnabledCore(bool Value, bool StartTimer, bool Silent);

    bool FGSensorGotExecption = false;
    std::string FLastError;
    std::unique_ptr<TTimer> tGSensorMotion;
    std::unique_ptr<TIIOAccelerometer> msAccelerometer;
    bool FLookedUp = false;
    bool FGSensorEnabled = false;
    bool FSavedGSensorEnabled = false;
    bool FSaveGSensorEnabled = false;
};

} // namespace lw
