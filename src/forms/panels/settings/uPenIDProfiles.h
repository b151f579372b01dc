#pragma once
// The pen profiles: one preset per pen identity in "PenID.cfg", holding the pen-ID group's rows of
// the developer page (the display name, the layer index and the brush tilt kept for pens that report
// none) and the brush's easy wetness level and pigment-adjuster mode. The pen-ID switcher creates a
// pen's profile when the pen first comes into use and, with more than one profile, applies the pen's
// profile whenever the pen changes; the handlers here then bring the pen's brush and colour presets
// (the presets named like its display name), its eraser and sprayer states and its tilt back.
//
// Main thread only; the model outlives the profiles.
#include <functional>
#include <optional>
#include <string>

#include "uInputRecords.h"
#include "uRowProfileStorage.h"

namespace lw {

class TPenIDSwitcher;
class TProfileManager;

struct TPenIDProfilesHost {
    // The main window's brush tilt: the pitch of DCBrushPitch and the roll of DCBrushRoll (degrees).
    std::function<float()> BrushPitch;
    std::function<float()> BrushRoll;
    std::function<void(float pitch, float roll)> SetBrushPitchRoll;
    // Whether the pen reports its own tilt, and the brush tilt's source (TBrushTiltControl).
    std::function<bool()> StylusHasTilt;
    std::function<int()> BrushTiltControl;
    // The master wetness's easy level and the brush head's pigment-adjuster mode.
    std::function<int()> EasyWetnessLevel;
    std::function<void(int)> SetEasyWetnessLevel;
    std::function<int()> AdjustmentMode;
    std::function<void(int)> SetAdjustmentMode;
    // Selects and applies the brush panel's and the colour panel's preset of that name when it exists.
    std::function<void(const std::string&)> ApplyBrushPreset;
    std::function<void(const std::string&)> ApplyColorPreset;
};

class TPenIDProfiles {
public:
    // MultiPenMode: whether more than one pen has a profile (the switcher's flag).
    TPenIDProfiles(TSettingsModel& Model, std::function<bool()> MultiPenMode);

    TPenIDProfilesHost Host;
    TRowProfileStorage& Storage() { return FStorage; }

    // Binds the storage to the manager (the last used profile stays unselected) and the switcher's
    // two events to the handlers below; the switcher then drives the manager.
    void Attach(TProfileManager& Manager, TPenIDSwitcher& Switcher);

    // A new pen: its association name goes into the display name (and a console line).
    void OnCreateIDAssociation(const TPenIDAssociation& Association);
    // The pen's profile was applied: its presets, eraser, sprayer and, where the pen gives no tilt
    // of its own or the mouse tilts the brush, its kept tilt.
    void OnApplyIDAssociation(const TPenIDAssociation& Association);

    // A tilt label's number: "." or "," as the decimal separator; nothing for text that is no number.
    static std::optional<float> ParseAngle(const std::string& Text);
    // "%.1f" with a "." whatever the locale.
    static std::string FormatAngle(float Degrees);

private:
    bool KeepsOwnTilt() const;

    TSettingsModel& FModel;
    std::function<bool()> FMultiPenMode;
    TRowProfileStorage FStorage;
};

} // namespace lw
