/*
 * Answers questions about screen orientation, suspend/resume notices and missing platform
 * facilities on a Linux/X11 desktop. The system access itself is plugged in: an owner hands over a
 * suspend/resume watch and a display query, and the functions here work through those two hooks.
 * InitWin8API sets a mode flag from the command line, which gates suspend registration and
 * orientation preferences and changes the G-sensor error text. The state is global and has no
 * lock. Orientations are quarter turns numbered 0 to 3.
 */
#include "uWin8API.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "uTranslate.h"

namespace lw {

bool Win8APIActive = true;
bool IsWin8OrLater = true;

namespace {

// Being function-local, the hook is built on first use, so it can be set even during another
// file's static initialisation.
TSuspendResumeWatch& Watch() {
    static TSuspendResumeWatch w;
    return w;
}
bool Registered = false;

TDisplayOrientationQuery& OrientationQuery() {
    static TDisplayOrientationQuery q;
    return q;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Without a query, or when it fails, the orientation is 0 and the result false. A successful
// reading outside 0..3 also becomes 0, so callers may do arithmetic on it unchecked.
bool ReadDisplay(int& Orientation, int& Width, int& Height) {
    Orientation = 0;
    Width = Height = 0;
    if (!OrientationQuery() || !OrientationQuery()(Orientation, Width, Height)) {
        Orientation = 0;
        return false;
    }
    if (Orientation < 0 || Orientation > 3) Orientation = 0;
    return true;
}

} // namespace

// The whole argument must match, in any letter case: "-COMP" counts, "--comp" does not.
bool HasCompatibilitySwitch(const std::vector<std::string>& Params) {
    return std::any_of(Params.begin(), Params.end(), [](const std::string& p) {
        const std::string l = Lower(p);
        return l == "comp" || l == "-comp" || l == "/comp";
    });
}

void InitWin8API(const std::vector<std::string>& Params) {
    IsWin8OrLater = true;
    Win8APIActive = !HasCompatibilitySwitch(Params);
}

void SetSuspendResumeWatch(TSuspendResumeWatch W) {
    // Must come before the assignment, so that an active registration is removed by the same watch
    // that installed it.
    UnregisterSuspendResume();
    Watch() = std::move(W);
}

bool RegisterSuspendResume(bool Register, std::function<void(bool Sleeping)> Notify) {
    if (!Win8APIActive) return false;
    if (Register && !Registered) {
        Registered = Watch().Install && Watch().Install(std::move(Notify));
        return Registered;
    }
    UnregisterSuspendResume();
    return true;
}

void UnregisterSuspendResume() {
    if (!Registered) return;
    // Cleared before Remove runs, so a nested call from there returns at once.
    Registered = false;
    if (Watch().Remove) Watch().Remove();
}

bool SuspendResumeRegistered() {
    return Registered;
}

// Each orientation has its own bit (1, 2, 4, 8); AllowFlipped adds the opposite one, so landscape
// gives 1 | 4 = 5 and portrait 2 | 8 = 10. soFree gives 0, no preference.
int OrientationPreferenceBits(TScreenOrientation Orientation, bool AllowFlipped) {
    switch (Orientation) {
    case soLandscape:
        return AllowFlipped ? 5 : 1;
    case soPortrait:
        return AllowFlipped ? 10 : 2;
    case soLandscapeFlipped:
        return AllowFlipped ? 5 : 4;
    case soPortraitFlipped:
        return AllowFlipped ? 10 : 8;
    case soFree:
        break;
    }
    return 0;
}

int GetAutoRotationPreferences() {
    return 0;
}

void SetAutoRotationPreferences(int) {}

void SetOrientationPreference(TScreenOrientation Orientation, bool AllowFlipped) {
    if (!Win8APIActive) return;
    SetAutoRotationPreferences(OrientationPreferenceBits(Orientation, AllowFlipped));
}

void SetAutoRotation(bool) {}

void GetAutoRotationState(int&) {}

void SetDisplayOrientationQuery(TDisplayOrientationQuery Query) {
    OrientationQuery() = std::move(Query);
}

int GetDisplayOrientation() {
    int o = 0, w = 0, h = 0;
    ReadDisplay(o, w, h);
    return o;
}

bool IsNativePortrait(int Orientation) {
    int o = 0, w = 0, h = 0;
    ReadDisplay(o, w, h);
    // An odd quarter turn swaps width and height. A 1080x1920 reading is native portrait at
    // orientation 0, but native landscape at orientation 1.
    return ((Orientation & 1) != 0) != (w < h);
}

bool IsNativePortraitDisplay() {
    return IsNativePortrait(GetDisplayOrientation());
}

int GetLogicalOrientation() {
    const int o = GetDisplayOrientation();
    // Natively portrait panels are shifted by one quarter turn, wrapping round: 0 becomes 1 and 3
    // becomes 0.
    return IsNativePortrait(o) ? (o + 1) % 4 : o;
}

// Throws on every call, with the translated explanation as its message, so callers must be ready
// to catch it.
void SetDisplayOrientation(int) {
    throw std::runtime_error(PlatformFacilityUnavailable(TPlatformFacility::pfDisplayOrientation));
}

std::string PlatformFacilityUnavailable(TPlatformFacility Facility) {
    switch (Facility) {
    case TPlatformFacility::pfDisplayOrientation:
        return _("X11 lets no program turn the display: the desktop's display settings do that.");
    case TPlatformFacility::pfAutoRotation:
        return _("X11 has no auto-rotation switch or orientation preferences for a program to set.");
    case TPlatformFacility::pfOrientationLock:
        return _("X11 lets no program lock the screen orientation: the desktop's display settings "
                 "do that.");
    case TPlatformFacility::pfVendorPenAPI:
        return _("Tablet makers ship no pen library of their own (WinTab) for Linux: the pen is read "
                 "through the system's XInput2.");
    case TPlatformFacility::pfVolumePopup:
        return _("The volume pop-up belongs to the desktop environment: no common interface lets a "
                 "program hide it.");
    }
    // Reached only for a value outside the listed facilities; the text is then empty.
    return {};
}

std::string SystemPenInputName() {
    // The interface's own name, shown in the panels like any caption: a language may write it its way.
    return _("XInput2");
}

// A Detail of "busy" adds ": (busy)" before the full stop; an empty one adds nothing.
std::string GetGSensorErrorText(const std::string& Detail) {
    std::string s = _("Unable to set G-Sensor active");
    if (!Detail.empty()) s += ": (" + Detail + ")";
    s += ".";
    if (Win8APIActive) {
        s += "\r\n";
        s += _("The G-sensor is read from an IIO accelerometer in /sys/bus/iio/devices.");
    }
    return s;
}

} // namespace lw
