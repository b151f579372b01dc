#pragma once
// The newer platform facilities and the switch that turns them off: a start with "comp" (written
// "comp", "-comp" or "/comp", any case) is a compatibility start, and every reader of
// Win8APIActive then keeps to the older ways. On Linux the facilities map as follows:
//
// - suspend and resume: a watch the GUI installs (logind's PrepareForSleep on the system bus);
//   without a watch, a system bus or logind, registering fails;
// - the display orientation: a query the GUI installs (the primary screen's orientation against its
//   natural one); without it every orientation reads 0;
// - auto-rotation preferences and the auto-rotation switch: there is nothing to bind on X11, so the
//   getters answer 0 and the setters do nothing;
// - changing the display orientation is not supported: it raises an error that says so.
//
// Which of these facilities a control may offer is decided here alone (PlatformFacilityUnavailable):
// a control whose facility cannot exist on this system shows disabled, with the reason as its tip.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace lw {

enum TScreenOrientation { soLandscape, soPortrait, soLandscapeFlipped, soPortraitFlipped, soFree };

// No "comp" switch was given.
extern bool Win8APIActive;
// Always true here: the dial and the colour capturer look for their libraries whatever the switch.
extern bool IsWin8OrLater;

// Whether Params (the command line without the program) hold the "comp" switch.
bool HasCompatibilitySwitch(const std::vector<std::string>& Params);
// Sets both flags from the command line; start-up calls it once, before anything reads them.
void InitWin8API(const std::vector<std::string>& Params);

// ---- suspend and resume

// Where sleep and wake-up notices come from: Install starts watching and calls Notify(true) before
// the system sleeps and Notify(false) after it woke; it returns false when it cannot watch. Remove
// stops watching.
struct TSuspendResumeWatch {
    std::function<bool(std::function<void(bool Sleeping)> Notify)> Install;
    std::function<void()> Remove;
};
// Installs the watch (empty: none). A registration made through the previous one is removed first.
void SetSuspendResumeWatch(TSuspendResumeWatch Watch);
// False when the facilities are off. With Register and no registration yet: starts watching for
// Notify and returns whether that worked. In every other case: removes the registration (when
// there is one) and returns true.
bool RegisterSuspendResume(bool Register, std::function<void(bool Sleeping)> Notify);
void UnregisterSuspendResume();
bool SuspendResumeRegistered();

// ---- orientation

// The preference bits of an orientation (1 landscape, 2 portrait, 4 landscape flipped, 8 portrait
// flipped; with AllowFlipped a position and its flip together; soFree 0).
int OrientationPreferenceBits(TScreenOrientation Orientation, bool AllowFlipped);
// 0 here: nothing to read them from.
int GetAutoRotationPreferences();
// Nothing here (no auto-rotation preference to set).
void SetAutoRotationPreferences(int Bits);
void SetOrientationPreference(TScreenOrientation Orientation, bool AllowFlipped);
void SetAutoRotation(bool Enable);
void GetAutoRotationState(int& State);

// The primary display: its orientation (0 natural, 1 turned 90 degrees, 2 180, 3 270) and its
// current width and height in pixels; false when it cannot be read.
using TDisplayOrientationQuery = std::function<bool(int& Orientation, int& Width, int& Height)>;
void SetDisplayOrientationQuery(TDisplayOrientationQuery Query);
// 0-3; 0 when the display cannot be read.
int GetDisplayOrientation();
// (Orientation and 1) xor (width < height): a display whose natural position is portrait.
bool IsNativePortrait(int Orientation);
bool IsNativePortraitDisplay();
// The orientation counted from landscape: on a portrait-native display 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 0.
int GetLogicalOrientation();
// Raises an error: this system does not change the display's orientation.
void SetDisplayOrientation(int Orientation);

// ---- what this system offers

enum class TPlatformFacility {
    pfDisplayOrientation, // turning the display from the program
    pfAutoRotation,       // the system's auto-rotation switch and its orientation preferences
    pfOrientationLock,    // locking the screen in one orientation (the system settings' row)
    pfVendorPenAPI,       // a tablet vendor's own pen library beside the system's pen input
    pfVolumePopup,        // hiding the system's volume pop-up while the volume keys are bound
};
// "" when the facility works on this system; otherwise why it cannot, translated.
std::string PlatformFacilityUnavailable(TPlatformFacility Facility);
inline bool PlatformFacilityAvailable(TPlatformFacility Facility) {
    return PlatformFacilityUnavailable(Facility).empty();
}
// What the pen is read through on this system, as the interface rows and reports name it.
std::string SystemPenInputName();

// "Unable to set G-Sensor active" with ": (Detail)" when Detail is given, then "."; while the
// facilities are on a second line tells where the sensor is read from. Translated.
std::string GetGSensorErrorText(const std::string& Detail);

} // namespace lw
