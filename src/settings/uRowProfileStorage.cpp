/*
 * Turns a list of settings rows, plus some named values, into key and text pairs for a preset, and
 * writes such pairs back through the settings model. Both directions build a row's key with
 * SettingStoredKey, so what a save wrote is found again on a restore. Rows are handled before
 * named values each way, with BeforeSave ahead of everything and AfterRestore behind it.
 */
#include "uRowProfileStorage.h"

#include "uConsole.h"

#include <cmath>

namespace lw {

namespace {

void Skipped(const std::string& Key, const std::string& Text) {
    if (Console) Console->Display("Preset value skipped: " + Key + ": \"" + Text + "\"", 1);
}

} // namespace

std::vector<std::pair<std::string, std::string>> TRowProfileStorage::SaveValues() const {
    if (BeforeSave) BeforeSave();
    std::vector<std::pair<std::string, std::string>> out;
    for (TSettingId id : FRows) {
        const TSettingDef& d = TSettingsModel::Def(id);
        // Text rows go out as they are; the other kinds pass through FormatValue, and
        // RestoreValues makes the same split with SetText and ParseValue.
        out.emplace_back(SettingStoredKey(d),
                         d.Kind == TSettingKind::skText ? FModel.Text(id) : FModel.FormatValue(id));
    }
    for (const TPresetNamedValue& v : NamedValues)
        if (v.Save) out.emplace_back(v.Key, v.Save());
    return out;
}

void TRowProfileStorage::RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& Read) {
    for (TSettingId id : FRows) {
        const TSettingDef& d = TSettingsModel::Def(id);
        const std::string key = SettingStoredKey(d);
        const std::optional<std::string> text = Read(key);
        if (!text) continue;
        if (d.Kind == TSettingKind::skText) {
            FModel.SetText(id, *text);
            continue;
        }
        const std::optional<double> v = FModel.ParseValue(id, *text);
        if (!v) {
            Skipped(key, *text);
            continue;
        }
        // This only reports: the unchanged number still goes to SetValue below. For a whole-number
        // row ranging 0 to 10, both 12 and 3.5 get the console line.
        if (*v < FModel.Min(id) || *v > FModel.Max(id) || (d.Kind == TSettingKind::skInt && *v != std::floor(*v)))
            if (Console) Console->Display("Preset value out of range, taken as the nearest: " + key + ": " + *text, 1);
        // A throw here costs this one row; the later rows, the named values and AfterRestore still
        // get their turn.
        try {
            FModel.SetValue(id, *v);
        } catch (const std::exception&) {
            Skipped(key, *text);
        }
    }
    for (const TPresetNamedValue& v : NamedValues) {
        if (!v.Restore) continue;
        if (const std::optional<std::string> text = Read(v.Key))
            if (!v.Restore(*text)) Skipped(v.Key, *text);
    }
    if (AfterRestore) AfterRestore();
}

std::vector<TSettingId> BrushPenSensorRows() {
    using S = TSettingsCtl;
    return {S::scGPNumericEdit_BrushPen_Thres,      S::scGPNumericEdit_BrushPenObjRecogMax,
            S::scGPNumericEdit_BrushPenObjRecogMin, S::scGPNumericEdit_BrushPenSensorShiftX,
            S::scGPNumericEdit_BrushPenSensorShiftY, S::scGPNumericEdit_MappingScaleX,
            S::scGPNumericEdit_MappingScaleY,       S::scGPNumericEdit_MinAgeToSend};
}

std::vector<TSettingId> PenIDProfileRows() {
    using S = TSettingsCtl;
    return {S::Edit_PenID_DisplayName, S::SpinEdit_PenID_LayerIndex, S::Label_PenID_TiltX, S::Label_PenID_TiltY};
}

} // namespace lw
