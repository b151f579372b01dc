// Presets applied to the settings model: every section of a preset text restored into every owner's
// stores, as a preset manager restores a chosen preset. Whatever was read, each value the model then
// writes reads back as a value of its setting.
#include <cstdlib>

#include "FuzzEntry.h"
#include "uIniFile.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"

LW_FUZZ_TARGET(settings_presets) {
    using namespace lw;
    TIniFile ini;
    ini.SetText(fuzz::Bytes(data, size));
    TSettingsModel model;
    for (const std::string& section : ini.ReadSections()) {
        TSettingValues values;
        for (const auto& [k, v] : ini.ReadSectionValues(section))
            values[k] = v;
        for (int o = 0; o < SettingOwnerCount; ++o)
            for (TSettingStore store :
                 {TSettingStore::stPreset, TSettingStore::stMain, TSettingStore::stExtra}) {
                const auto owner = static_cast<TSettingOwner>(o);
                (void)model.Restore(owner, store, values);
                TSettingValues again;
                for (const auto& [k, v] : model.Save(owner, store))
                    again[k] = v;
                // What the model wrote restores without a single refusal.
                if (!model.Restore(owner, store, again).Errors.empty()) std::abort();
            }
    }
    return 0;
}
