#pragma once
// The preset kinds the program keeps and the managers of those bound so far (colours, brush, paper
// material, paper operations, special effects), each on its panel's preset-bound values of the
// settings model. Start-up creates the one TProfileSets and publishes it in ProfileSets; the
// painting-record reader loads whole sets into it with LoadProfileSetsFromFolder.
#include "uProfileManager.h"
#include "uSettingDefs.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace lw {

class TSettingsModel;

// What differs between the preset kinds.
struct TPresetKindInfo {
    const char* ProfileType;    // file base name: "<ProfileType>.cfg"
    TSettingOwner Owner;        // whose preset-bound values a preset holds
    const char* DataSubPath;    // per-preset data folders below the configuration folder ("" none)
    bool ApplyOnRestore;        // the list rebuild at start applies each preset
    bool RestoreLastUsed;       // start selects the last used preset
    bool Thumbnails;            // the combo box shows one thumbnail per preset
    int QuickAccessRows;        // rows of the quick-access list on a first run (0: no list)
    bool CopyWholeDefautFolder; // the factory copy brings the data folders too
    bool AskForDefaultOnLoadingEmptySet;
    uint16_t ScrambleKey; // stored key names are scrambled with it (0: as they are)
    bool AutoSaveProfile; // false: saved only through the Save button
    // The panel binds its own storage and rebuilds the list when it initialises (the sets' Init
    // only names the file and makes the factory copy).
    bool PanelRestores = false;
};

// The kinds bound to the settings model, in the order start-up creates them: "Colors", "Brush",
// "Paper", "PaperUsage", "SFX", "ColorSpace" (the eight corners of the RYB cube), "GlobalPreset"
// (the settings window's, on a storage of its own), "OilPaint", "Palette" (the marbling palettes,
// restored by their editor on the effects panel), "PenID" and "BrushPenSensor" (the settings
// window's pen profiles and brush-pen sensor profiles, bound by their groups).
std::span<const TPresetKindInfo> BoundPresetKinds();
const TPresetKindInfo* FindPresetKind(const std::string& profileType);

// A manager on one kind's values, with the kind's settings applied (not yet Init'ed).
struct TBoundProfileManager {
    const TPresetKindInfo* Kind = nullptr;
    std::unique_ptr<TModelProfileStorage> Storage;
    std::unique_ptr<TProfileManager> Manager;
    // A panel's own storage in place of the model's (bound before Init), and its per-preset step
    // while the list is built at start.
    TProfileStorage* StorageOverride = nullptr;
    TProfileManager::TRestoreItemEvent OnRestoreItem;
};
TBoundProfileManager MakeBoundProfileManager(TSettingsModel& model, const TPresetKindInfo& kind);

class TProfileSets {
public:
    explicit TProfileSets(TSettingsModel& model);
    TProfileSets(const TProfileSets&) = delete;
    TProfileSets& operator=(const TProfileSets&) = delete;

    // Init and InitialRestoreProfiles of every manager (the factory copy where the user has no file);
    // a kind its panel restores gets only the Init.
    void Init(const std::filesystem::path& configFolder, const std::filesystem::path& defaultFolder);
    // Every manager's current values into its selected preset (at exit).
    void FlushAll();

    TProfileManager& Manager(const std::string& profileType); // EProfileAssertion for an unknown kind
    TProfileManager& Colors() { return Manager("Colors"); }
    TProfileManager& Brush() { return Manager("Brush"); }
    TProfileManager& Paper() { return Manager("Paper"); }
    TProfileManager& PaperUsage() { return Manager("PaperUsage"); }
    TProfileManager& SFX() { return Manager("SFX"); }
    TProfileManager& GlobalPresets() { return Manager("GlobalPreset"); }
    TProfileManager& Palettes() { return Manager("Palette"); }
    std::span<TBoundProfileManager> All() { return FManagers; }
    TBoundProfileManager* Bound(const std::string& profileType);

    // Progress of LoadProfileSetsFromFolder: a detail text and the step (0 at the start, 1..3), and
    // step -1 when the loading ended (also after a failed step). A window binds its progress box here.
    std::function<void(const std::string& detail, int step, int steps)> OnProgress;

private:
    std::vector<TBoundProfileManager> FManagers;
};

// The program's sets; set by start-up, nullptr before and after.
extern TProfileSets* ProfileSets;

// Loads "Colors.cfg", "Brush.cfg" and "Paper.cfg" from the folder into the colour, brush and paper
// managers, in that order; the first that fails ends the loading (the earlier ones stay loaded).
// True when all three loaded. Never raises.
bool LoadProfileSetsFromFolder(TProfileSets& sets, const std::filesystem::path& folder);
bool LoadProfileSetsFromFolder(const std::filesystem::path& folder); // into ProfileSets

// Copies the user's "Colors.cfg", "Brush.cfg" and "Paper.cfg" (those that exist) into
// userDataFolder/PresetBackup/<yyyymmdd_hhnnss>/ and returns that folder; EFileError on failure.
std::filesystem::path BackupProfileSetFiles(const std::filesystem::path& configFolder,
                                            const std::filesystem::path& userDataFolder);

} // namespace lw
