#pragma once
// A preset storage on a fixed list of settings rows and a few named values: what the settings
// window's own preset kinds keep (the pen-ID profiles, the brush-pen sensor profiles). Rows are
// stored under their stored keys ("Edit_PenID_DisplayName.Text") as FormatValue writes them; a
// restore writes each value through the model as a user's change would, clamped into the row's
// range. A value that does not parse is skipped with a console line and the others still apply; a
// missing key leaves its value as it is.
//
// Main thread only; the model outlives the storage.
#include "uProfileManager.h"
#include "uSettingsModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw {

// A value of the preset that is no row.
struct TPresetNamedValue {
    std::string Key;
    std::function<std::string()> Save;
    // The stored text; false when it cannot be taken (the console names the key).
    std::function<bool(const std::string&)> Restore;
};

class TRowProfileStorage : public TProfileStorage {
public:
    TRowProfileStorage(TSettingsModel& Model, std::vector<TSettingId> Rows) : FModel(Model), FRows(std::move(Rows)) {}

    std::vector<TPresetNamedValue> NamedValues;
    // Runs before the values are taken (a save), and after every value went in (a restore).
    std::function<void()> BeforeSave;
    std::function<void()> AfterRestore;

    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& Read) override;

    const std::vector<TSettingId>& Rows() const { return FRows; }

private:
    TSettingsModel& FModel;
    std::vector<TSettingId> FRows;
};

// The brush-pen sensor profile's rows: threshold, recognition range, shift, mapping scale and the
// minimum age to send.
std::vector<TSettingId> BrushPenSensorRows();
// The pen-ID profile's rows: display name, layer index and the two tilt labels.
std::vector<TSettingId> PenIDProfileRows();

} // namespace lw
