#pragma once
// Named presets of one tool panel, kept in one INI file per kind ("<Kind>.cfg" in the user
// configuration folder): [Main] holds "Profile Count" and "Profile Last Used", [Profile i] holds
// preset i's "Name" and the panel's stored values. The manager owns the list, the selection and its
// change handling, the list edits (add, rename, delete, swap, rearrange, move), the per-preset data
// folders, the factory copy and the whole-set load and save. It knows nothing of the panel: a
// TProfileStorage writes and reads the values, and a view (the Qt frame) follows through
// TProfileManagerView. Questions go through the prompter.
//
// Main thread only.
#include "uErrors.h"
#include "uIniFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lw {

class TSettingsModel;
enum class TSettingOwner : uint8_t;

// A programming error in a list edit (index out of range, an order that is no permutation).
class EProfileAssertion : public ELumiwash {
public:
    explicit EProfileAssertion(const std::string& msg) : ELumiwash(msg) {}
};

// What a panel stores in a preset: its values as (key, text) pairs, and reading them back.
class TProfileStorage {
public:
    virtual ~TProfileStorage() = default;
    virtual std::vector<std::pair<std::string, std::string>> SaveValues() const = 0;
    // read(key) gives the stored text, or nothing when the preset lacks that key (the value then
    // stays as it is).
    virtual void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) = 0;
};

// The preset-bound values of one owner of the settings model (its stPreset rows). A restore runs
// the model's change handlers as a user's change would.
class TModelProfileStorage : public TProfileStorage {
public:
    TModelProfileStorage(TSettingsModel& model, TSettingOwner owner) : FModel(model), FOwner(owner) {}
    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override;

private:
    TSettingsModel& FModel;
    TSettingOwner FOwner;
};

// The view of a manager (the frame's combo box and quick-access list). Every call is a notice
// after the model changed.
class TProfileManagerView {
public:
    virtual ~TProfileManagerView() = default;
    virtual void ProfileListChanged() {}       // names or order changed: rebuild the items
    virtual void ProfileSelectionShown(int) {} // the selection (possibly -1) the combo box shows
    virtual void ProfileApplied(int) {}        // a preset was applied through the change handling
};

// Indices of the options menu's items (OnMenuItemClick reports these).
enum TProfileMenuItem : int {
    pmAdd = 0,
    pmRename = 1,
    pmDelete = 2,
    pmMoveUp = 4,
    pmMoveDown = 5,
    pmWholeSet = 7
};

struct TProfileMenuStates {
    bool Rename = false, Delete = false, MoveUp = false, MoveDown = false;
    bool FactoryReset = false; // shown at all
};

class TProfileManager {
public:
    using TProfileChangeEvent = std::function<void(bool& cancelled, int newProfile)>;
    using TRestoreItemEvent = std::function<void(TProfileManager& sender, int itemIndex)>;

    explicit TProfileManager(std::string componentName = "FrameProfileManager");
    // Writes "Profile Count" and "Profile Last Used" unless flushing is paused.
    ~TProfileManager();
    TProfileManager(const TProfileManager&) = delete;
    TProfileManager& operator=(const TProfileManager&) = delete;

    // --- set-up
    // Names the preset file (config folder + type + ".cfg"), the factory folder and the data
    // sub-folder ("Data/Paper"; empty: the configuration folder itself); copies the factory file when
    // the user has none yet.
    void Init(const std::string& profileType, const std::filesystem::path& configFolder,
              const std::filesystem::path& factoryDefaultPath, const std::string& profileDataSubPath,
              bool userItemImages);
    // Binds the panel's storage, rebuilds the list (applying each preset when asked), selects the
    // last used preset when asked, then asks about an empty set.
    void InitialRestoreProfiles(TProfileStorage* storage, TRestoreItemEvent onRestoreItem,
                                bool applyOnRestore, bool restoreLastUsed);

    // --- selection
    void SelectCurrentProfile(int index);
    void SetCurrentProfile(int index, bool skipApplySavedParams);
    bool SetCurrentProfile(const std::string& name);
    bool ApplyIfFound(const std::string& name, bool createIfNotFound, bool skipApplySavedParams);
    void ReApplyProfile();
    // Whether the panel's values differ from what the selected preset holds (they go into it at
    // the next switch or save). A key the preset lacks counts as unchanged: its restore keeps the
    // value as it is.
    bool CurrentProfileModified() const;
    // Puts the selected preset's stored values back into the panel, dropping the changes.
    void RevertProfile();
    void CycleProfile(bool reverse);
    void Flush();
    void CopyProfile(int fromIndex, int toIndex);
    // Applies the preset of a quick-access node (the pen-identity rule included).
    void SelectLoadingViaList(int nodeIndex);

    // --- list edits
    // False when the name is refused (see ValidateName) or no preset was added.
    bool AddDefaultProfile(const std::string& profileName);
    bool AddProfile(const std::string& name, bool addToBottom);
    bool RenameProfile(const std::string& newName);
    void DeleteProfile(int index);
    void DeleteProfileswithPrefix(const std::string& prefix);
    void SwapProfiles(int a, int b, bool rebuild);
    void Rearrange(const std::vector<int>& newOrder, bool doRefreshGUI);
    void MoveCurentItemUp();
    void MoveCurentItemDown();
    // The menu's commands with their questions.
    void AskAndAddProfile();
    void AskAndRenameProfile();
    void AskAndDeleteCurrentProfile();
    void ImportWholeSet();
    void ExportWholeSet();
    bool PressSaveButton(); // true when something was saved

    // --- whole set, factory, reload
    bool LoadWholeSetFromFile(const std::filesystem::path& cfgFile);
    // The factory preset file over the user's; with CopyWholeDefautFolder also the factory data
    // folders, replacing files of the same names when asked (a factory reset), else adding only
    // what is missing (a start without a preset file).
    bool CopyFactoryDefaults(bool replaceDataFiles);
    bool RestoreFactoryDefault(bool fromMenu = false);
    int RestoreProfileLastUsed(); // 0 done, 1 no storage bound, 2 reading failed
    void ReloadFromDisk(bool refreshUI);
    void ReloadAfterSettingFileChange();
    void RefreshThumbImages();
    void CheckEmptySet();

    // --- queries
    int ProfileCount() const { return static_cast<int>(FItems.size()); }
    int CurrentProfile() const { return FItemIndex; }
    int SelectedProfileIndex() const { return FSelectedProfileIndex; }
    int FindProfile(const std::string& name) const;
    int FindProfileWithPrefix(const std::string& prefix) const;
    std::string GetProfileName() const;
    std::string GetProfileName(int index) const;
    const std::vector<std::string>& ProfileNames() const { return FItems; }
    int ItemImageIndex(int index) const { return FUserItemImages ? index : 0; }
    // The preset's data folder (with a trailing "/"); empty when nothing is selected or the name
    // cannot be a folder name.
    std::filesystem::path GetProfilePath() const;
    std::filesystem::path GetProfilePath(int index) const;
    bool GotDataFile() const;
    static bool GotDataFile(const std::filesystem::path& path);
    bool CurrentProfileIsPenID() const;
    bool UsePinnedItem() const;
    const std::filesystem::path& INIFilenameWithFullPath() const { return FFileName; }
    const std::filesystem::path& ProfileRootPath() const { return FProfileRootPath; }
    const std::filesystem::path& FactoryDefaultPath() const { return FFactoryDefaultPath; }
    bool FactoryResetEnabled() const { return !FFactoryDefaultPath.empty(); }
    const std::string& ProfileType() const { return FProfileType; }
    const std::string& ComponentName() const { return FComponentName; }
    TProfileMenuStates MenuStates() const;
    // "(hint caption - )Selected Profile:\r<name>".
    std::string ComposeHint() const;
    // Why a name cannot be a preset's (empty when it can): empty, ".", "..", "/" or "\", control
    // characters, or the name of another preset than `except`.
    std::string ValidateName(const std::string& name, int except = -1) const;

    // --- state
    bool Updating() const { return FUpdating; }
    // Set while the frame that shows the manager moves between windows (its lists are rebuilt then).
    void SetUpdating(bool v) { FUpdating = v; }
    bool MockUp() const { return FMockUp; }
    bool SkipApplySavedParams() const { return FSkipApplySavedParams; }
    int RestoringProfileIndex() const { return FRestoringProfileIndex; }
    bool PauseFlush() const { return FPauseFlush; }
    void SetPauseFlush(bool pause) { FPauseFlush = pause; }

    // --- properties the owner sets
    bool AutoSaveProfile = true;
    bool AddToBottom = false;
    bool CopyWholeDefautFolder = false;
    bool AskForDefaultOnLoadingEmptySet = true;
    bool SavingViaSaveButton = false;
    std::string HintCaption;
    // Stored key names pass through this (the panel's key renaming); empty: as they are.
    std::function<std::string(const std::string&)> OnTranslatePropertyName;

    // --- events
    TProfileChangeEvent OnBeforeProfileChange;
    std::function<void(int)> OnAfterProfileChange;
    std::function<void()> OnItemsChange;
    std::function<void(int)> OnMenuItemClick;
    std::function<void()> OnItemSelected;
    std::function<void()> OnBeforeSaveButtonPress;
    std::function<void(const std::string&)> OnDisplayProgress;
    std::function<bool(TProfileManager&)> OnBeforeProceedFactoryReset;

    void SetView(TProfileManagerView* view) { FView = view; }
    TProfileStorage* Storage() const { return FStorage; }
    // Binds another storage without rebuilding the list (a panel that goes before its manager
    // unbinds its own this way).
    void SetStorage(TProfileStorage* storage) { FStorage = storage; }

private:
    static std::string SectionName(int i) { return "Profile " + std::to_string(i); }
    std::string Key(const std::string& name) const;
    void ChangeSelection(int index);
    void LoadProfile(int index);
    void SaveProfile(int index);
    void SaveCurrentProfile();
    void SaveProfileCount(int n);
    void SaveProfileState();
    void RestoreProfileList(bool apply);
    void ItemsChanged();
    void WriteFile(); // flushes the memory copy unless paused
    bool SwapHeaderLines(int a, int b);
    void Reload(); // memory copy from disk (kept while paused: it is the only copy)
    bool IsInsideRoot(const std::filesystem::path& folder) const;
    void ShowSelection();

    std::string FComponentName;
    std::string FProfileType;
    std::filesystem::path FConfigFolder;
    std::filesystem::path FFileName;
    std::filesystem::path FFactoryDefaultPath;
    std::string FProfileDataSubPath;
    std::filesystem::path FProfileRootPath;
    bool FUserItemImages = false;
    TIniFile FIni;

    std::vector<std::string> FItems; // the combo box's items
    int FItemIndex = -1;             // the combo box's selection
    int FSelectedProfileIndex = -1;
    int FLastSelectedItemIndex = -1;
    int FRestoringProfileIndex = -1;
    bool FUpdating = false;
    bool FMockUp = false;
    bool FSkipApplySavedParams = false;
    bool FPauseFlush = false;
    bool FApplyOnRestore = true;
    bool FRestoreLastUsed = true;
    bool FInCheckEmptySet = false;
    bool FLoadedSetHadPresets = false;

    TProfileStorage* FStorage = nullptr;
    TRestoreItemEvent FOnRestoreItem;
    TProfileManagerView* FView = nullptr;
};

} // namespace lw
