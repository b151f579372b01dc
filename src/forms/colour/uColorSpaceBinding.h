#pragma once
// The RYB colour space on the program: the "ColorSpace" presets keep the eight corner rows of the
// settings window; a corner row's change writes that corner of the RYB cube and redraws the colour
// panel's pickers; the presets' switch is the colour panel's RYB mode.
//
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uProfileManager.h"
#include "uSettingDefs.h"

namespace lw {

class TFormSettings;
class TProfileSets;
class TSettingsModel;

// The settings window's corner rows, in cube order (white, red, blue, yellow, orange, green,
// purple, near-black).
TSettingId RYBCornerRow(int Corner);

// A "ColorSpace" preset: exactly the eight corner rows, whatever else the settings window keeps in
// presets. A restore runs the rows' change handlers as a user's change would.
class TColorSpaceStorage : public TProfileStorage {
public:
    explicit TColorSpaceStorage(TSettingsModel& Model) : FModel(Model) {}
    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override;

private:
    TSettingsModel& FModel;
};

class TFrColors;

// The corner rows write the cube (their current values at once) and, when a panel is given, redraw
// its pickers; the switch row sets the panel's RYB mode. Returns the model tokens to unsubscribe.
std::vector<int> BindRYBCube(TSettingsModel& Model, TFrColors* Panel);

// Before the sets' Init: the "ColorSpace" kind keeps the corner rows.
void BindColorSpacePresets(TProfileSets& Sets, TSettingsModel& Model);
// The corner rows write the cube (the rows' current values are applied at once, so a preset the
// sets restored before counts) and redraw the colour panel's pickers; the switch row sets the
// colour panel's RYB mode. Unbound when the settings window goes.
void BindColorSpace(TFormSettings& Settings, TSettingsModel& Model);

} // namespace lw
