/*
 * Turns the text files of an accelerometer's device folder into gravity for the paper. Every
 * request to switch the sensor ends in SetEnabledCore, which finds the device, takes a trial
 * reading and sets the timer. Each Tick then takes a reading, adapts it to the display orientation
 * and hands it to Host. A failure sets a flag that makes SilentSetGSensor, and with it Pause and
 * Resume, do nothing from then on.
 */
#include "uGravitySensor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "uClock.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uWin8API.h"

namespace lw {

namespace {

constexpr double kStandardGravity = 9.80665; // m/s^2 in one g

// The number a sysfs attribute holds (one line); nothing when it is missing or does not parse.
std::optional<double> ReadNumber(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty()) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise be taken for its own.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text has to be used up: "12abc" is refused, not read as 12.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> AxisScale(const std::filesystem::path& folder, char axis) {
    // A scale of the axis's own goes before the one shared by all axes.
    if (auto s = ReadNumber(folder / (std::string("in_accel_") + axis + "_scale"))) return s;
    return ReadNumber(folder / "in_accel_scale");
}

std::optional<double> AxisG(const std::filesystem::path& folder, char axis) {
    const auto raw = ReadNumber(folder / (std::string("in_accel_") + axis + "_raw"));
    const auto scale = AxisScale(folder, axis);
    if (!raw || !scale) return std::nullopt;
    // Raw value times scale is in m/s^2: 1000 * 0.00980665 is 9.80665, which becomes 1 g.
    return *raw * *scale / kStandardGravity;
}

} // namespace

std::unique_ptr<TIIOAccelerometer> TIIOAccelerometer::Find(const std::filesystem::path& Root) {
    std::error_code ec;
    std::vector<std::filesystem::path> folders;
    // With the error code a missing Root ends the loop instead of throwing, and Find returns
    // nullptr.
    for (std::filesystem::directory_iterator it(Root, ec), end; !ec && it != end; it.increment(ec))
        folders.push_back(it->path());
    // Directory order is unspecified; sorting makes the choice between several devices repeatable.
    std::sort(folders.begin(), folders.end());
    for (const auto& f : folders)
        if (AxisG(f, 'x') && AxisG(f, 'y')) return std::make_unique<TIIOAccelerometer>(f);
    return nullptr;
}

TVector3f TIIOAccelerometer::Read() const {
    const auto x = AxisG(FFolder, 'x');
    const auto y = AxisG(FFolder, 'y');
    if (!x || !y) throw ELumiwash("the accelerometer in " + FFolder.string() + " cannot be read");
    const auto z = AxisG(FFolder, 'z');
    return {static_cast<float>(*x), static_cast<float>(*y), z ? static_cast<float>(*z) : 0.0f};
}

// ---------------------------------------------------------------------------------------------

TGravitySensor::TGravitySensor() : tGSensorMotion(Clock().CreateTimer()) {
    tGSensorMotion->SetEnabled(false);
    tGSensorMotion->SetInterval(kTickMs);
    tGSensorMotion->OnTimer = [this](TTimer&) { Tick(); };
}

TGravitySensor::~TGravitySensor() {
    tGSensorMotion->SetEnabled(false);
    // The handler holds this, so it must not outlast the object.
    tGSensorMotion->OnTimer = nullptr;
    if (msAccelerometer) msAccelerometer->Active = false;
}

TIIOAccelerometer* TGravitySensor::GetGSensor() {
    // A search that finds nothing is not repeated. While Win8APIActive is off FLookedUp stays
    // unset, so a later call can still search.
    if (!msAccelerometer && !FLookedUp && Win8APIActive) {
        FLookedUp = true;
        msAccelerometer = TIIOAccelerometer::Find(Root);
    }
    return msAccelerometer.get();
}

void TGravitySensor::SetEnabledCore(bool Value, bool StartTimer, bool Silent) {
    try {
        if (Value) GetGSensor();
        // Asking for the present state leaves the timer alone and calls no host function.
        if (Value == FGSensorEnabled) return;
        if (Value && Console) Console->Display("Setting msAccelerometr.Active");
        TIIOAccelerometer* s = msAccelerometer.get();
        // Thrown so that a missing device takes the same path as a failed reading.
        if (Value && !s) throw ELumiwash("");
        if (s && s->Active != Value) {
            // Activating proves the device answers: one reading that must parse.
            if (Value) s->Read();
            s->Active = Value;
        }
        if (s && s->Active) {
            FGSensorEnabled = true;
            tGSensorMotion->SetEnabled(StartTimer);
            if (Console) Console->Display("msAccelerometr IS Active");
        } else {
            FGSensorEnabled = false;
            tGSensorMotion->SetEnabled(false);
            if (Console) Console->Display("msAccelerometr.Active is FALSE");
        }
    } catch (const std::exception& e) {
        // Everything goes back to off, whichever step failed. The exception flag is not cleared
        // again in this class, while the non-silent calls can still retry.
        FGSensorEnabled = false;
        tGSensorMotion->SetEnabled(false);
        FGSensorGotExecption = true;
        FLastError = e.what();
        if (msAccelerometer) msAccelerometer->Active = false;
        if (!Silent && Host.WarningBox) Host.WarningBox(GetGSensorErrorText(e.what()));
    }
    // Without this the paper would keep the tilt of the last tick after the sensor goes off.
    if (!FGSensorEnabled && Host.SetGravity) Host.SetGravity(0.0f, 0.0f);
    if (Host.DoOnGSensorEnabledChange)
        Host.DoOnGSensorEnabledChange(FGSensorEnabled && Host.TiltControllerDown && Host.TiltControllerDown());
}

void TGravitySensor::SetGSensorEnabled(bool Value) {
    SetEnabledCore(Value, true, false);
}

void TGravitySensor::SilentSetGSensor(bool Value) {
    if (!FGSensorGotExecption) SetEnabledCore(Value, Value, true);
}

void TGravitySensor::TempSetEnabled() {
    // Kept apart from the state Pause saves, so the two pairs of calls do not overwrite each
    // other. The timer is not started, so a sensor switched on here serves direct readings without
    // tilting the paper.
    FSaveGSensorEnabled = FGSensorEnabled;
    SetEnabledCore(true, false, true);
}

void TGravitySensor::TempSetEnabledRestore() {
    SetGSensorEnabled(FSaveGSensorEnabled);
}

void TGravitySensor::Pause() {
    // Pair each Pause with one Resume: a second Pause in a row would save the off state.
    FSavedGSensorEnabled = FGSensorEnabled;
    SilentSetGSensor(false);
}

void TGravitySensor::Resume() {
    SilentSetGSensor(FSavedGSensorEnabled);
}

std::optional<TVector3f> TGravitySensor::ReadAcceleration() {
    if (!msAccelerometer || !msAccelerometer->Active) return std::nullopt;
    try {
        const TVector3f v = msAccelerometer->Read();
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TGravitySensor::Tick() {
    if (AppQuitting || !msAccelerometer || !FGSensorEnabled) return;
    // Skips the tick while the host says that its dialog is reading the sensor.
    if (Host.SystemInfoReadsSensor && Host.SystemInfoReadsSensor()) return;
    try {
        const auto a = ReadAcceleration();
        if (!a) return;
        const float x = a->x, y = a->y;
        float nx, ny;
        // The orientation code decides which axis and sign goes where: under code 1 a reading of
        // (0.5, 0.2) becomes (0.2, -0.5).
        switch (GetDisplayOrientation()) {
        case 0: nx = x, ny = y; break;
        case 1: nx = y, ny = -x; break;
        case 2: nx = x, ny = -y; break;
        default: nx = y, ny = x; break;
        }
        if (Host.SetGravity) Host.SetGravity(nx, ny);
    } catch (...) {
        // A failing tick leaves the paper as it is; the next one tries again.
    }
}

} // namespace lw
