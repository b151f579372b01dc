#pragma once
// Global presets: one named preset that remembers which colour-loading, brush, paper-material,
// effects and pan-set presets were in use, and selects them all again when it is chosen. The
// program keeps one TGlobalPreset record (GlobalPreset); the "GlobalPreset" preset manager stores it
// through TGlobalPresetStorage. With the manager's switch off, choosing a global preset only records
// the names.
//
// Main thread only.
#include <array>
#include <functional>
#include <string>

#include "uProfileManager.h"

namespace lw {

struct TNameStatus {
    std::string Name;
    bool NotFound = false;
};

// The parts of a global preset, in the order they are restored.
enum TGlobalPresetPart : int { gpColorLoading, gpBrush, gpPaperMat, gpSFX, gpColorPans, GlobalPresetPartCount };

// One part's preset manager as the global preset sees it. An empty entry: the part has no manager
// (its name is recorded but never found).
struct TGlobalPresetPartHost {
    std::function<std::string()> CurrentName;              // the selected preset's name
    std::function<bool(const std::string& Name)> Exists;   // a preset of that name exists
    std::function<void(const std::string& Name)> Select;   // selects and applies it
};

struct TGlobalPreset {
    std::string Name;
    TNameStatus ColorLoading, Brush, PaperMat, SFX, ColorPans;
    bool Enabled = false; // follows the global preset manager's switch
    bool WarningPending = false;

    TNameStatus& Part(TGlobalPresetPart P);
    const TNameStatus& Part(TGlobalPresetPart P) const;
    // The missing presets: "Loading: 'name'", then each further one after a carriage return
    // ("Brush: 'name'", "Paper Material: name", "Pans: name", "SFX: name"); empty when none is missing.
    std::string MissingList() const;
    // After a restore with the switch on: the missing presets, when there are any, go to Notify (title,
    // text) with the preset's name. WarningPending is cleared in every case.
    void ShowWarningIfNeeded(const std::string& PresetName,
                             const std::function<void(const std::string& Title, const std::string& Text)>& Notify);
};

// The program's one record.
extern TGlobalPreset GlobalPreset;

// The stored value names, by part ("ColorPreset", "BrushPreset", "PaperMatPreset", "SFXPreset",
// "ColorPansPreset").
const char* GlobalPresetValueName(TGlobalPresetPart P);

// What a global preset stores: the five names of the record.
class TGlobalPresetStorage : public TProfileStorage {
public:
    explicit TGlobalPresetStorage(TGlobalPreset& Record) : FRecord(Record) {}
    std::array<TGlobalPresetPartHost, GlobalPresetPartCount> Parts;

    // Before the manager saves: the record takes the global preset's name and every part's current name.
    void RecordCurrentNames(const std::string& GlobalPresetName);
    // The switch of the manager.
    void SwitchChange(bool On) { FRecord.Enabled = On; }

    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    // Each name goes into the record; with the switch on, the part's preset of that name is selected
    // and a name that is not empty and not found is marked missing. Then a warning is pending (on).
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& Read) override;

private:
    TGlobalPreset& FRecord;
};

} // namespace lw
