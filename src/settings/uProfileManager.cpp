/*
 * Keeps a numbered list of presets in one INI file and moves their values between that file and a
 * settings panel through a TProfileStorage. Init names the file and InitialRestoreProfiles must
 * follow to read the list; after that, selecting, saving and editing go through ChangeSelection,
 * LoadProfile and SaveProfile. FItemIndex is the row shown as selected, while
 * FSelectedProfileIndex is the preset whose values the panel holds and which automatic saving
 * writes to. Reordering exchanges section header lines in the file's text and then reads it again.
 * While FPauseFlush is set, edits stay in memory and ordinary reloads are skipped.
 */
#include "uProfileManager.h"

#include "uConsole.h"
#include "uFactoryNames.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsMath.h"
#include "uUtilsText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace lw {

namespace fs = std::filesystem;

namespace {

// These names are part of the file format: with a changed one, existing files would lose their
// count, last selection or preset names.
constexpr const char* kMain = "Main";
constexpr const char* kCount = "Profile Count";
constexpr const char* kLastUsed = "Profile Last Used";
constexpr const char* kName = "Name";
// Marks the pinned preset, but only when it is the first item and its name is exactly this.
constexpr const char* kPinned = "[Custom]";
constexpr const char* kPenIDPrefix = "[ID]";
constexpr const char* kFileExt = ".cfg";
// A damaged count does not make the list endless.
constexpr std::int64_t kMaxPresets = 10000;

// The console may not exist yet, or not any more, so the line is dropped then.
void DebugLine(const std::string& text) {
    if (Console) Console->DebugMsg(text);
}

// Replaces the first %s only. A pattern with two is filled by nesting two calls, the inner one
// supplying the first argument.
std::string Format1(const std::string& pattern, const std::string& a) {
    std::string out = pattern;
    const auto p = out.find("%s");
    if (p != std::string::npos) out.replace(p, 2, a);
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The lines of a text, without their line breaks.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A break at the very end adds no empty last line: "a\r\nb\n" gives "a" and "b". Blank lines
    // in between are kept, so the line indices match the text.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// Ends each line with a plain line feed, including the last, whatever ended it before.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// The index of the line that opens section `name` ("[name]", blanks and case aside); -1 when none.
int FindHeaderLine(const std::vector<std::string>& lines, const std::string& name) {
    // The first match wins. Lines that do not begin with "[" after trimming are passed over, so a
    // key that contains the name is not mistaken for a header.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = TrimText(lines[i]);
        if (l.size() < 2 || l.front() != '[') continue;
        l.remove_prefix(1);
        // Searching from the right lets the name itself contain "]", and ignores anything that
        // follows the closing bracket.
        const auto close = l.rfind(']');
        if (close != std::string_view::npos) l = l.substr(0, close);
        if (SameText(TrimText(l), name)) return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// ---- TModelProfileStorage ----

std::vector<std::pair<std::string, std::string>> TModelProfileStorage::SaveValues() const {
    return FModel.Save(FOwner, TSettingStore::stPreset);
}

void TModelProfileStorage::RestoreValues(
    const std::function<std::optional<std::string>(const std::string&)>& read) {
    // Save supplies the list of keys that belong to a preset; its values are not used. Keys the
    // reader does not know stay out of the map, so an older preset file simply names fewer
    // settings, and values that cannot be restored are logged instead of ending the load.
    TSettingValues values;
    for (const auto& [key, current] : FModel.Save(FOwner, TSettingStore::stPreset))
        if (auto v = read(key)) values[key] = *v;
    const TRestoreReport report = FModel.Restore(FOwner, TSettingStore::stPreset, values);
    for (const auto& e : report.Errors)
        DebugLine("Preset value skipped: " + e);
}

// ---- TProfileManager ----

TProfileManager::TProfileManager(std::string componentName) : FComponentName(std::move(componentName)) {}

TProfileManager::~TProfileManager() {
    // Without a file name Init never ran, so there is nowhere to write to. An exception must not
    // leave a destructor, hence the catch below.
    if (FPauseFlush || FFileName.empty()) return;
    try {
        SaveProfileState();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", FComponentName.c_str(), e.what());
    }
}

void TProfileManager::Init(const std::string& profileType, const fs::path& configFolder,
                           const fs::path& factoryDefaultPath, const std::string& profileDataSubPath,
                           bool userItemImages) {
    FProfileType = profileType;
    FConfigFolder = configFolder;
    FFileName = FConfigFolder / (FProfileType + kFileExt);
    FFactoryDefaultPath = factoryDefaultPath;
    FProfileDataSubPath = profileDataSubPath;
    FProfileRootPath = FProfileDataSubPath.empty() ? FConfigFolder : FConfigFolder / FProfileDataSubPath;
    FUserItemImages = userItemImages;
    // The file name is set before the factory copy and the reload comes after it, so a first run
    // reads the set that was just copied. The argument false leaves existing data files alone.
    FIni.SetFileName(FFileName);
    std::error_code ec;
    if (!fs::exists(FFileName, ec) && FactoryResetEnabled()) CopyFactoryDefaults(false);
    FIni.Reload();
}

void TProfileManager::InitialRestoreProfiles(TProfileStorage* storage, TRestoreItemEvent onRestoreItem,
                                             bool applyOnRestore, bool restoreLastUsed) {
    FStorage = storage;
    // The arguments are remembered because ReloadFromDisk repeats this call with them. It passes
    // FOnRestoreItem itself, which works because the parameter is a copy.
    FOnRestoreItem = std::move(onRestoreItem);
    FApplyOnRestore = applyOnRestore;
    FRestoreLastUsed = restoreLastUsed;
    // FMockUp tells listeners that presets are being walked through and not chosen; it has to be
    // cleared on an exception too.
    FMockUp = true;
    try {
        RestoreProfileList(applyOnRestore);
    } catch (...) {
        FMockUp = false;
        throw;
    }
    FMockUp = false;
    if (restoreLastUsed) RestoreProfileLastUsed();
    if (FView) FView->ProfileListChanged();
    ShowSelection();
    // Comes last, because it may replace the whole set by the factory one and so run this method
    // again from within.
    CheckEmptySet();
}

// Loading, saving and comparing all translate names here, so the handler must give the same result
// each time for one name.
std::string TProfileManager::Key(const std::string& name) const {
    return OnTranslatePropertyName ? OnTranslatePropertyName(name) : name;
}

// ---- change handling ----

void TProfileManager::ShowSelection() {
    if (FView) FView->ProfileSelectionShown(FItemIndex);
}

// The one path by which a preset becomes selected. An index outside the list means "no selection",
// and the before-event may refuse the change while nothing has been touched yet.
void TProfileManager::ChangeSelection(int index) {
    if (index < -1 || index >= ProfileCount()) index = -1;
    if (OnBeforeProfileChange) {
        bool cancelled = false;
        OnBeforeProfileChange(cancelled, index);
        if (cancelled) {
            // The row goes back to the last one that was loaded completely, since a list control
            // may already show the refused row.
            FItemIndex = FLastSelectedItemIndex;
            ShowSelection();
            return;
        }
    }
    FItemIndex = index;
    ShowSelection();
    // Clearing the selection loads nothing and leaves FSelectedProfileIndex alone, because the
    // panel still holds that preset's values.
    if (index < 0) return;
    LoadProfile(index);
    // Recorded only after the load has succeeded, so a later refusal returns to a row whose values
    // did arrive.
    FLastSelectedItemIndex = index;
    if (FView) FView->ProfileApplied(index);
    if (OnAfterProfileChange) OnAfterProfileChange(index);
}

void TProfileManager::LoadProfile(int index) {
    FRestoringProfileIndex = index;
    const std::string section = SectionName(index);
    // While the values arrive one by one the panel matches neither preset, so
    // CurrentProfileModified answers false as long as this is set.
    FUpdating = true;
    try {
        if (FStorage)
            FStorage->RestoreValues([&](const std::string& key) -> std::optional<std::string> {
                const std::string k = Key(key);
                // An absent key is reported as absent and not as an empty text, which would be
                // taken for a stored value.
                if (!FIni.ValueExists(section, k)) return std::nullopt;
                return FIni.ReadString(section, k, "");
            });
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // Reached only when the restore did not throw; otherwise automatic saving still aims at the
    // former preset.
    FSelectedProfileIndex = index;
}

void TProfileManager::SaveProfile(int index) {
    // Callers may pass -1 for "nothing selected"; that is logged and writes nothing.
    if (index < 0 || index >= ProfileCount()) {
        DebugLine(FComponentName + ": Attempted to save profile with index -1 or empty list");
        return;
    }
    const std::string section = SectionName(index);
    DebugLine(section);
    // The name is stored with the values, so renaming needs no more than a changed FItems entry
    // and a save.
    FIni.WriteString(section, kName, FItems[index]);
    if (FStorage)
        for (const auto& [k, v] : FStorage->SaveValues())
            FIni.WriteString(section, Key(k), v);
    WriteFile();
}

void TProfileManager::SaveCurrentProfile() {
    if (FSelectedProfileIndex >= 0) SaveProfile(FSelectedProfileIndex);
}

void TProfileManager::WriteFile() {
    // The values are already in FIni at this point; while flushing is paused they wait there for a
    // later write.
    if (FPauseFlush) return;
    if (!FIni.UpdateFile())
        ShowErrorBox("Lumiwash", "Cannot write " + FFileName.string() + ": " + FIni.LastError());
}

void TProfileManager::Reload() {
    // With flushing paused, the memory may hold edits the disk does not have, and reading the file
    // would lose them.
    if (!FPauseFlush) FIni.Reload();
}

// Takes the count as an argument because DeleteProfile stores the new one while FItems still has
// the old length.
void TProfileManager::SaveProfileCount(int n) {
    FIni.WriteInteger(kMain, kCount, n);
    if (FPauseFlush) return;
    if (!FIni.UpdateFile())
        ShowErrorBox("Lumiwash", "Error from " + FComponentName + ".SaveProfileCount(" + std::to_string(n) +
                                     "): " + FIni.LastError());
}

void TProfileManager::SaveProfileState() {
    FIni.WriteInteger(kMain, kCount, ProfileCount());
    FIni.WriteInteger(kMain, kLastUsed, FSelectedProfileIndex);
    WriteFile();
}

// ---- selection ----

void TProfileManager::SelectCurrentProfile(int index) {
    ChangeSelection(index);
}

void TProfileManager::SetCurrentProfile(int index, bool skipApplySavedParams) {
    if (index < 0 || index >= ProfileCount()) return;
    // Saves the preset being left before the new values overwrite the panel. The saving goes by
    // FSelectedProfileIndex, so the edits land in the preset they were made on.
    if (AutoSaveProfile) SaveCurrentProfile();
    // The flag applies to this one change; the former value is put back even when the load throws,
    // which also keeps nested calls right.
    const bool old = FSkipApplySavedParams;
    FSkipApplySavedParams = skipApplySavedParams;
    try {
        ChangeSelection(index);
    } catch (...) {
        FSkipApplySavedParams = old;
        throw;
    }
    FSkipApplySavedParams = old;
    // A cancelled change keeps the preset that is applied as the selected one, so that the next
    // save does not write its values into the refused preset.
}

bool TProfileManager::SetCurrentProfile(const std::string& name) {
    const int i = FindProfile(name);
    if (i < 0) return false;
    SetCurrentProfile(i, false);
    return true;
}

// The result tells whether the preset existed beforehand, so a newly created one still returns
// false.
bool TProfileManager::ApplyIfFound(const std::string& name, bool createIfNotFound,
                                   bool skipApplySavedParams) {
    if (AutoSaveProfile) SaveCurrentProfile();
    const bool old = FSkipApplySavedParams;
    FSkipApplySavedParams = skipApplySavedParams;
    const int i = FindProfile(name);
    try {
        if (i >= 0)
            ChangeSelection(i);
        else if (createIfNotFound)
            AddProfile(name, AddToBottom);
    } catch (...) {
        FSkipApplySavedParams = old;
        throw;
    }
    FSkipApplySavedParams = old;
    return i >= 0;
}

void TProfileManager::ReApplyProfile() {
    if (FItemIndex >= 0) ChangeSelection(FItemIndex);
}

namespace {
// Two stored texts of one value: equal as written, or as numbers (a factory file may write
// "0.5" where the panel writes "0.500000").
bool SameStoredValue(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto number = [](const std::string& s, double& v) {
        if (s.empty()) return false;
        std::string t = s;
        // Accepts a decimal comma, as in "0,5"; together with the classic locale below, the
        // reading does not depend on the system's language.
        std::replace(t.begin(), t.end(), ',', '.');
        std::istringstream in(t);
        in.imbue(std::locale::classic());
        in >> v;
        // The number must use up the whole text: "0.5" passes, "0.5 px" does not and is then
        // compared as text only.
        return !in.fail() && in.peek() == std::char_traits<char>::eof();
    };
    double x = 0, y = 0;
    if (!number(a, x) || !number(b, y)) return false;
    // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.5 and 0.50001
    // differ, while 1000000 and 1000000.5 count as equal.
    return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
}
} // namespace

// Compares the panel with what FIni holds for the loaded preset, stopping at the first difference.
bool TProfileManager::CurrentProfileModified() const {
    if (!FStorage || FSelectedProfileIndex < 0 || FSelectedProfileIndex >= ProfileCount() || FUpdating)
        return false;
    const std::string section = SectionName(FSelectedProfileIndex);
    for (const auto& [k, v] : FStorage->SaveValues()) {
        const std::string key = Key(k);
        // A setting the preset never stored has nothing to differ from; otherwise older presets
        // would look modified as soon as they were loaded.
        if (!FIni.ValueExists(section, key)) continue;
        if (!SameStoredValue(FIni.ReadString(section, key, ""), v)) return true;
    }
    return false;
}

void TProfileManager::RevertProfile() {
    if (FSelectedProfileIndex < 0 || FSelectedProfileIndex >= ProfileCount()) return;
    // Goes to ChangeSelection directly: SetCurrentProfile could first save the panel's edits into
    // the very preset that is to be brought back.
    ChangeSelection(FSelectedProfileIndex);
}

void TProfileManager::CycleProfile(bool reverse) {
    if (ProfileCount() == 0) return;
    // CycleIndex takes the highest valid index, not the count.
    SetCurrentProfile(CycleIndex(FItemIndex, ProfileCount() - 1, reverse), false);
}

void TProfileManager::Flush() {
    SaveProfile(FSelectedProfileIndex);
}

void TProfileManager::CopyProfile(int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= ProfileCount() || toIndex < 0 || toIndex >= ProfileCount()) return;
    // The copy runs through the panel: the source is loaded, then the panel is saved under the
    // target, which keeps its own name. A setting missing from the source is stored with the value
    // the panel has.
    LoadProfile(fromIndex);
    SaveProfile(toIndex);
    // The panel now holds the values of the preset that stays selected.
    FSelectedProfileIndex = toIndex;
}

void TProfileManager::SelectLoadingViaList(int nodeIndex) {
    if (nodeIndex < 0 || nodeIndex >= ProfileCount()) return;
    // A preset bound to a pen stays selected: picking another one copies that one's values into
    // it. ShowSelection then moves the list's mark back from the clicked row.
    if (CurrentProfileIsPenID()) {
        if (nodeIndex != FItemIndex) CopyProfile(nodeIndex, FItemIndex);
        ShowSelection();
    } else {
        SetCurrentProfile(nodeIndex, false);
    }
    if (OnItemSelected) OnItemSelected();
}

// ---- list ----

void TProfileManager::RestoreProfileList(bool apply) {
    const std::int64_t n = FIni.ReadInt64(kMain, kCount, -1);
    // A missing count leaves the present list as it is, whereas a stored 0 empties it.
    if (n == -1) return;
    FItems.clear();
    FItemIndex = -1;
    // Clamped while still 64 bits wide, so a huge number cannot wrap around in the conversion to
    // int.
    const int count = static_cast<int>(std::clamp<std::int64_t>(n, 0, kMaxPresets));
    for (int i = 0; i < count; ++i) {
        if (OnDisplayProgress) OnDisplayProgress(FComponentName + " preset #" + std::to_string(i));
        const std::string section = SectionName(i);
        // A section without a name is listed under its section name, so it can still be seen and
        // chosen.
        FItems.push_back(FIni.ReadString(section, kName, section));
        // Each preset is loaded before its item event, so the handler finds that preset's values
        // in place, for instance to draw a picture of it. Afterwards the last preset is the loaded
        // one, until RestoreProfileLastUsed selects the proper one.
        if (apply) {
            FItemIndex = i;
            LoadProfile(i);
            FLastSelectedItemIndex = i;
        }
        if (FOnRestoreItem) FOnRestoreItem(*this, i);
    }
    if (!apply) {
        FItemIndex = -1;
        // Without applying, the loaded preset stays on record unless the list has become too short
        // for it.
        if (FSelectedProfileIndex >= count) FSelectedProfileIndex = -1;
    }
    if (FItems.empty()) FSelectedProfileIndex = -1;
}

// Returns 0 on success, 1 without a storage and 2 for an unusable entry, in which case the
// selection stays unchanged.
int TProfileManager::RestoreProfileLastUsed() {
    if (!FStorage) return 1;
    const int n = ProfileCount();
    // Without an entry the last preset is taken. In an empty list that makes -1, which is accepted
    // and clears the selection. The entry is read as text so that an unreadable number can be told
    // from a missing one.
    const std::string text = FIni.ReadString(kMain, kLastUsed, std::to_string(n - 1));
    std::int64_t v = 0;
    if (!TIniFile::TextToInt64(text, v) || v < -1 || v >= n) return 2;
    ChangeSelection(static_cast<int>(v));
    return 0;
}

void TProfileManager::ItemsChanged() {
    if (FView) FView->ProfileListChanged();
    ShowSelection();
    if (OnItemsChange) OnItemsChange();
}

// The comparison is exact, including case, and the first of equal names is found.
int TProfileManager::FindProfile(const std::string& name) const {
    const auto it = std::find(FItems.begin(), FItems.end(), name);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TProfileManager::FindProfileWithPrefix(const std::string& prefix) const {
    for (int i = 0; i < ProfileCount(); ++i)
        if (StartsWith(FItems[i], prefix)) return i;
    return -1;
}

std::string TProfileManager::GetProfileName() const {
    return FItemIndex < 0 ? "Not selected" : FItems[FItemIndex];
}

std::string TProfileManager::GetProfileName(int index) const {
    return index < 0 || index >= ProfileCount() ? std::string() : FItems[index];
}

fs::path TProfileManager::GetProfilePath() const {
    return GetProfilePath(FItemIndex);
}

// An empty path means that the preset can have no data folder; GotDataFile then answers false, so
// callers need no test of their own.
fs::path TProfileManager::GetProfilePath(int index) const {
    if (index < 0 || index >= ProfileCount()) return {};
    const std::string& name = FItems[index];
    // A name read from a file may be anything: only a plain folder name leads to a data folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    // The empty last part makes the path end in a separator. RenameProfile relies on that when it
    // takes parent_path to get the folder itself.
    return FProfileRootPath / name / "";
}

bool TProfileManager::GotDataFile(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool TProfileManager::GotDataFile() const {
    return GotDataFile(GetProfilePath());
}

bool TProfileManager::CurrentProfileIsPenID() const {
    return FItemIndex >= 0 && StartsWith(FItems[FItemIndex], kPenIDPrefix);
}

bool TProfileManager::UsePinnedItem() const {
    return !FItems.empty() && FItems.front() == kPinned;
}

TProfileMenuStates TProfileManager::MenuStates() const {
    TProfileMenuStates s;
    const bool sel = FItemIndex >= 0;
    // While the pinned first preset is selected, it can be neither renamed, deleted nor moved.
    const bool pinned = sel && UsePinnedItem() && FItemIndex == 0;
    s.Rename = sel && !pinned;
    s.Delete = sel && !pinned;
    s.MoveUp = sel && !pinned && FItemIndex > 0;
    s.MoveDown = sel && !pinned && FItemIndex < ProfileCount() - 1;
    s.FactoryReset = FactoryResetEnabled();
    return s;
}

std::string TProfileManager::ComposeHint() const {
    std::string hint;
    if (!HintCaption.empty()) hint = _(HintCaption) + " - ";
    return hint + _("Selected Profile:") + "\r" + (FItemIndex < 0 ? std::string(_("Not selected")) : ShownName(GetProfileName()));
}

// An empty result means the name is usable. The name also serves as a folder name, hence the ban
// on separators and dot names. When renaming, `except` is the preset's own index, so that it does
// not collide with itself.
std::string TProfileManager::ValidateName(const std::string& name, int except) const {
    if (TrimText(name).empty()) return _("A profile needs a name.");
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return _("A profile name cannot be \".\" or \"..\" or hold \"/\" or \"\\\".");
    // Read as unsigned, because bytes of multi-byte characters could otherwise be negative and
    // pass for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return _("A profile name cannot hold control characters.");
    const int found = FindProfile(name);
    if (found >= 0 && found != except) return _("Name duplicated. Please try again.");
    return {};
}

// Guards the renaming and deleting of folders. Both paths are resolved first, so links and ".."
// cannot disguise a place outside. The root itself is refused, as is a path with no relation to
// it, such as one on another drive.
bool TProfileManager::IsInsideRoot(const fs::path& folder) const {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(FProfileRootPath, ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path rel = f.lexically_relative(root);
    if (rel.empty() || rel == ".") return false;
    const std::string first = rel.begin()->string();
    return first != ".." && !rel.is_absolute();
}

// ---- edits ----

bool TProfileManager::AddDefaultProfile(const std::string& profileName) {
    const std::string name =
        profileName.empty() ? std::string(_("New")) + " " + std::string(_("Profile")) : profileName;
    const std::string problem = ValidateName(name);
    if (!problem.empty()) {
        DebugLine(FComponentName + ": " + problem + " (" + name + ")");
        return false;
    }
    const bool ok = AddProfile(name, AddToBottom);
    if (OnMenuItemClick) OnMenuItemClick(pmAdd);
    return ok;
}

bool TProfileManager::AddProfile(const std::string& name, bool addToBottom) {
    if (!ValidateName(name).empty()) return false;
    const int n = ProfileCount();
    const int k = n;
    // Taken before anything changes, because GetProfilePath() goes by the present selection, whose
    // data folder the new preset inherits.
    const fs::path sourceData = GotDataFile() ? GetProfilePath() : fs::path();
    // The item is added first: the section, the target folder and the range check in SaveProfile
    // all need index k to exist.
    FItems.push_back(name);
    SaveProfileCount(n + 1);
    if (!sourceData.empty()) {
        const fs::path target = GetProfilePath(k);
        std::error_code ec;
        if (!fs::is_directory(target, ec)) {
            fs::create_directories(target, ec);
            if (ec) throw EFileError("Cannot create " + target.string());
        }
        CopyFolder(sourceData, target, "*.*");
    }
    FItemIndex = k; // its section is still empty: the panel keeps its values
    FSelectedProfileIndex = k;
    // Gives the new preset the panel's present values, which makes it a copy of what the user
    // sees.
    SaveProfile(k);
    ChangeSelection(k);
    // The reload may end on another preset, the last used one, so the new one is selected again
    // below.
    ReloadFromDisk(true);
    if (addToBottom) {
        ChangeSelection(ProfileCount() - 1);
    } else {
        const int top = UsePinnedItem() ? 1 : 0;
        // Neighbour swaps carry the new preset up without disturbing the order of the others. With
        // five presets and a pinned one, k is 5 and the last swap is 2 with 1, leaving it right
        // below the pinned one. The list itself is read again only once, afterwards.
        for (int i = k; i > top; --i)
            SwapProfiles(i, i - 1, false);
        ReloadFromDisk(true);
        ChangeSelection(std::min(top, ProfileCount() - 1));
    }
    ItemsChanged();
    return true;
}

bool TProfileManager::RenameProfile(const std::string& newName) {
    if (FItemIndex < 0) return false;
    const int i = FItemIndex;
    if (UsePinnedItem() && i == 0) return false;
    std::string name = newName;
    // An empty argument means that the user is asked. The prompt shows the name in its displayed
    // form, and NameToStore turns the answer back into the stored form.
    if (name.empty()) {
        TInputRequest r;
        r.Caption = _("Edit profile name");
        r.Prompt = _("Name:");
        r.Default = ShownName(FItems[i]);
        const TInputResult answer = Prompter().InputBox(r);
        if (!answer.Accepted) return false;
        name = NameToStore(answer.Value, FItems[i]);
    }
    if (name == FItems[i]) return true;
    const std::string problem = ValidateName(name, i);
    if (!problem.empty()) {
        ShowMessageBox(TMsgKind::mkError, _("Rename"), problem);
        return false;
    }
    // Both folder paths derive from FItems[i], so the old one must be fetched before the name
    // changes.
    const fs::path oldFolder = GetProfilePath(i);
    FItems[i] = name;
    SaveProfile(i);
    const fs::path newFolder = GetProfilePath(i);
    if (GotDataFile(oldFolder)) {
        std::error_code ec;
        // The data moves only when both places lie within the root and the target is free, so
        // another preset's folder is never merged or overwritten.
        bool ok = IsInsideRoot(oldFolder) && IsInsideRoot(newFolder) && !fs::exists(newFolder, ec);
        if (ok) {
            // parent_path strips the trailing separator here and gives the preset's folder, not
            // the one above it.
            fs::rename(oldFolder.parent_path(), newFolder.parent_path(), ec);
            ok = !ec;
        }
        if (!ok) {
            ShowErrorBox("Lumiwash",
                         Format1(Format1(_("Failed renaming data folder '%s' -> '%s'."), oldFolder.string()),
                                 newFolder.string()));
        }
    }
    SetCurrentProfile(i, false);
    ItemsChanged();
    return true;
}

void TProfileManager::DeleteProfile(int index) {
    const int n = ProfileCount();
    if (index < 0 || index >= n) throw EProfileAssertion("Delete Profile: index out of range");
    const std::string name = FItems[index];
    // Fetched now, since the name at this index changes once the item is gone.
    const fs::path folder = GetProfilePath(index);
    // Moves the doomed preset to the end, so that the others keep a numbering without gaps. With
    // four presets and index 1, the swaps are 1 with 2 and 2 with 3, and section 3 is what gets
    // erased. FItems is not touched by the swaps, so erasing at the original index matches the
    // file.
    for (int j = index; j < n - 1; ++j)
        SwapProfiles(j, j + 1, false);
    SaveProfileCount(n - 1);
    FItems.erase(FItems.begin() + index);
    if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
    if (FItems.empty()) FSelectedProfileIndex = -1;
    if (GotDataFile(folder)) {
        const int answer =
            ShowMessageBox(TMsgKind::mkWarning, "Lumiwash", _("Delete texture file too?"), {mrYes, mrCancel});
        if (answer == mrYes) {
            // The folder is checked again after the user's consent, as deleting it cannot be
            // undone.
            if (IsInsideRoot(folder))
                DeleteFolder(folder);
            else
                DebugLine(FComponentName + ": data folder outside " + FProfileRootPath.string() +
                          " kept: " + folder.string());
        }
    }
    FIni.EraseSection(SectionName(n - 1));
    WriteFile();
    ReloadFromDisk(true);
    ItemsChanged();
}

void TProfileManager::DeleteProfileswithPrefix(const std::string& prefix) {
    // The search starts over after each deletion, because the later presets have moved down by
    // one.
    for (int i = FindProfileWithPrefix(prefix); i >= 0; i = FindProfileWithPrefix(prefix))
        DeleteProfile(i);
    if (ProfileCount() > 0) ChangeSelection(0);
}

// Exchanges only the two header lines: each block of values, with its name and any remarks, stays
// where it is in the text and takes the other's number. Without both headers nothing changes and
// false is returned. The text is encoded again as the file was.
bool TProfileManager::SwapHeaderLines(int a, int b) {
    std::vector<std::string> lines = SplitLines(DecodeTextBytes(FIni.GetText()));
    const int la = FindHeaderLine(lines, SectionName(a));
    const int lb = FindHeaderLine(lines, SectionName(b));
    if (la < 0 || lb < 0) return false;
    std::swap(lines[la], lines[lb]);
    FIni.SetText(EncodeTextBytes(JoinLines(lines), FIni.Encoding));
    return true;
}

// Changes the file and FIni but not FItems. With rebuild false the caller has to bring the list in
// line, as AddProfile does by a reload and DeleteProfile by erasing the item.
void TProfileManager::SwapProfiles(int a, int b, bool rebuild) {
    if (a == -1 || b == -1) throw EProfileAssertion("SwapProfiles: index -1");
    if (SwapHeaderLines(a, b)) WriteFile();
    if (rebuild)
        ReloadFromDisk(true);
    else
        Reload();
}

void TProfileManager::Rearrange(const std::vector<int>& newOrder, bool doRefreshGUI) {
    const int n = ProfileCount();
    if (static_cast<int>(newOrder.size()) != n)
        throw EProfileAssertion("Rearrange: order length differs from the preset count");
    // A repeated index would give two sections the same header and lose a number, so anything but
    // a permutation is refused before the text is touched.
    std::vector<int> sorted = newOrder;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i)
        if (sorted[i] != i) throw EProfileAssertion("Rearrange: the order is no permutation");
    // The reload re-applies a preset: the panel's values are kept first.
    if (AutoSaveProfile) SaveCurrentProfile();
    std::vector<std::string> lines = SplitLines(DecodeTextBytes(FIni.GetText()));
    std::vector<int> header(n);
    for (int j = 0; j < n; ++j)
        header[j] = FindHeaderLine(lines, SectionName(j));
    // The headers are taken from an untouched copy, because the loop overwrites lines it still has
    // to read. newOrder[i] is the old index of the preset that ends up at i: {2, 0, 1} puts the
    // former third one first.
    const std::vector<std::string> old = lines;
    for (int i = 0; i < n; ++i)
        if (header[newOrder[i]] >= 0 && header[i] >= 0) lines[header[newOrder[i]]] = old[header[i]];
    FIni.SetText(EncodeTextBytes(JoinLines(lines), FIni.Encoding));
    WriteFile();
    ReloadFromDisk(doRefreshGUI);
    ItemsChanged();
}

void TProfileManager::MoveCurentItemUp() {
    const int i = FItemIndex;
    if (i < 1 || !MenuStates().MoveUp) return;
    // The swap rereads the file and loads presets from it, so unsaved edits have to be stored
    // beforehand. The selection then follows the preset to its new place.
    if (AutoSaveProfile) SaveCurrentProfile();
    SwapProfiles(i, i - 1, true);
    ChangeSelection(i - 1);
    ItemsChanged();
}

void TProfileManager::MoveCurentItemDown() {
    const int i = FItemIndex;
    if (i < 0 || i >= ProfileCount() - 1 || !MenuStates().MoveDown) return;
    if (AutoSaveProfile) SaveCurrentProfile();
    SwapProfiles(i, i + 1, true);
    ChangeSelection(i + 1);
    ItemsChanged();
}

void TProfileManager::AskAndAddProfile() {
    // Stores the edits in the preset they were made on before the new one takes over the
    // selection.
    if (AutoSaveProfile) SaveCurrentProfile();
    // Asks until the name is valid or the user gives up; the menu event after the loop is sent in
    // both cases.
    for (;;) {
        const std::string suggestion = FItemIndex < 0
                                           ? std::string(_("New")) + " " + std::string(_("Profile"))
                                           : MakeUniqueCaption(FItems[FItemIndex], FItems);
        TInputRequest r;
        r.Caption = _("Add New Profile");
        r.Prompt = _("New Profile name:");
        r.Default = suggestion;
        const TInputResult answer = Prompter().InputBox(r);
        if (!answer.Accepted) break;
        const std::string problem = ValidateName(answer.Value);
        if (!problem.empty()) {
            ShowMessageBox(TMsgKind::mkError, _("Add New Profile"), problem);
            continue;
        }
        AddProfile(answer.Value, AddToBottom);
        break;
    }
    if (OnMenuItemClick) OnMenuItemClick(pmAdd);
}

void TProfileManager::AskAndRenameProfile() {
    if (!MenuStates().Rename) return;
    RenameProfile("");
    if (OnMenuItemClick) OnMenuItemClick(pmRename);
}

void TProfileManager::AskAndDeleteCurrentProfile() {
    if (MenuStates().Delete) {
        const int i = FItemIndex;
        const int answer = ShowMessageBox(
            TMsgKind::mkWarning, "Lumiwash",
            std::string(_("Delete profile")) + " '" + ShownName(FItems[i]) + "'?", {mrYes, mrCancel});
        if (answer == mrYes) {
            DeleteProfile(i);
            if (ProfileCount() > 0) {
                // The same index now names the preset that followed the deleted one. After
                // deleting the last of four, 3 is clamped to 2.
                ChangeSelection(ClampInt(i, 0, ProfileCount() - 1));
                ReApplyProfile();
            }
        }
    }
    if (OnMenuItemClick) OnMenuItemClick(pmDelete);
}

void TProfileManager::ImportWholeSet() {
    TFileDialogRequest r;
    r.Title = _("Open Config File");
    r.Filter = std::string(_("Config Files")) + " (*" + kFileExt + ")|*" + kFileExt;
    r.DefaultExt = kFileExt;
    r.OverwritePrompt = false;
    const TFileDialogResult answer = Prompter().OpenFileDialog(r);
    if (!answer.Accepted || answer.Files.empty()) return;
    // Success is told only for a set that had presets of its own (not one the empty-set question
    // replaced by the factory set).
    if (LoadWholeSetFromFile(answer.Files.front()) && FLoadedSetHadPresets)
        ShowMessageBox(TMsgKind::mkInformation, "Lumiwash",
                       Format1(_("File %s copied sucessfully."), answer.Files.front().string()));
}

void TProfileManager::ExportWholeSet() {
    TFileDialogRequest r;
    r.Title = _("Save Config To File");
    r.Filter = std::string(_("Config Files")) + " (*" + kFileExt + ")|*" + kFileExt;
    r.DefaultExt = kFileExt;
    r.OverwritePrompt = true;
    const TFileDialogResult answer = Prompter().SaveFileDialog(r);
    if (!answer.Accepted || answer.Files.empty()) return;
    bool ok = false;
    try {
        // Copies the file as it is on disk, so panel values not yet saved are not part of the
        // export.
        ok = CopyFileChecked(FFileName, answer.Files.front());
    } catch (const std::exception& e) {
        ShowErrorBox("Error Notice", e.what());
    }
    if (ok)
        ShowMessageBox(TMsgKind::mkInformation, "Lumiwash",
                       Format1(_("File %s exported sucessfully."), answer.Files.front().string()));
}

bool TProfileManager::PressSaveButton() {
    // Runs before the selection is tested, so the handler may still change which preset gets
    // saved.
    if (OnBeforeSaveButtonPress) OnBeforeSaveButtonPress();
    if (FItemIndex < 0) return false;
    // Lets code that runs during the save tell the button from automatic saving; it is cleared
    // even when the save throws.
    SavingViaSaveButton = true;
    try {
        SaveProfile(FItemIndex);
    } catch (...) {
        SavingViaSaveButton = false;
        throw;
    }
    SavingViaSaveButton = false;
    return true;
}

// ---- whole set, factory ----

bool TProfileManager::LoadWholeSetFromFile(const fs::path& cfgFile) {
    bool ok = false;
    try {
        ok = CopyFileChecked(cfgFile, FFileName);
    } catch (const std::exception& e) {
        ShowErrorBox("Error Notice", e.what());
    }
    if (!ok) return false;
    FIni.Reload(); // the new file, also while flushing is paused
    // Has to be read before ReloadFromDisk, which may offer the factory set for an empty file and
    // so change the count.
    FLoadedSetHadPresets = FIni.ReadInt64(kMain, kCount, 0) > 0;
    FSelectedProfileIndex = -1; // the old selection names nothing in the new set
    FItemIndex = -1;
    FLastSelectedItemIndex = -1;
    ReloadFromDisk(true);
    if (ProfileCount() > 0) ChangeSelection(0);
    ItemsChanged();
    return true;
}

bool TProfileManager::CopyFactoryDefaults(bool replaceDataFiles) {
    if (!FactoryResetEnabled()) return false;
    bool ok = false;
    try {
        ok = CopyFileChecked(FFactoryDefaultPath / (FProfileType + kFileExt), FFileName);
    } catch (const std::exception& e) {
        ShowErrorBox("Error Notice", e.what());
    }
    if (CopyWholeDefautFolder && !FProfileDataSubPath.empty()) {
        const fs::path source = FFactoryDefaultPath / FProfileDataSubPath;
        if (replaceDataFiles) {
            // The folder copy stands before `&& ok` so that it runs even when the settings file
            // could not be copied; the result is true only if both worked.
            ok = CopyFolder(source, FProfileRootPath, "*.*") && ok;
        } else {
            // Only what is missing: files of the user's that merely share a name are kept.
            try {
                CopyMissingFiles(source, FProfileRootPath);
            } catch (const std::exception& e) {
                ShowOSErrorNotice("CopyFolder", -1, e.what());
                ok = false;
            }
        }
    }
    return ok;
}

bool TProfileManager::RestoreFactoryDefault(bool fromMenu) {
    if (!FactoryResetEnabled()) return false;
    if (OnBeforeProceedFactoryReset && !OnBeforeProceedFactoryReset(*this)) return false;
    const bool copied = CopyFactoryDefaults(true);
    FIni.Reload();
    FSelectedProfileIndex = -1;
    FItemIndex = -1;
    FLastSelectedItemIndex = -1;
    // A failed copy must not ask again and again about the set it could not fill.
    const bool ask = AskForDefaultOnLoadingEmptySet;
    if (!copied) AskForDefaultOnLoadingEmptySet = false;
    ReloadFromDisk(true);
    AskForDefaultOnLoadingEmptySet = ask;
    if (fromMenu) {
        RestoreProfileLastUsed();
        ItemsChanged();
    }
    return true;
}

// Repeats the first restore with the arguments stored then. Before a storage has been given, only
// the file is read again. The reading goes through Reload, so it is skipped while flushing is
// paused.
void TProfileManager::ReloadFromDisk(bool refreshUI) {
    Reload();
    if (refreshUI && FStorage)
        InitialRestoreProfiles(FStorage, FOnRestoreItem, FApplyOnRestore, FRestoreLastUsed);
}

void TProfileManager::ReloadAfterSettingFileChange() {
    // Read directly, because Reload would skip it while flushing is paused and the changed file
    // would go unnoticed.
    FIni.Reload();
    ReloadFromDisk(true);
    RestoreProfileLastUsed();
    ItemsChanged();
}

void TProfileManager::RefreshThumbImages() {
    // Walking through the presets leaves the last one loaded, so the current one is noted in FIni
    // first and RestoreProfileLastUsed finds it there afterwards.
    SaveProfileState();
    FMockUp = true;
    try {
        RestoreProfileList(true);
    } catch (...) {
        FMockUp = false;
        throw;
    }
    FMockUp = false;
    RestoreProfileLastUsed();
    ItemsChanged();
}

void TProfileManager::CheckEmptySet() {
    // The flag covers the time the question is open, so a reload in the meantime cannot ask it a
    // second time. It is cleared before the reset, which comes back here through its own reload.
    if (ProfileCount() > 0 || !AskForDefaultOnLoadingEmptySet || FInCheckEmptySet) return;
    FInCheckEmptySet = true;
    TMessageRequest r;
    r.Kind = TMsgKind::mkWarning;
    r.Caption = "Lumiwash";
    r.Text = "Profile set loaded from " + FProfileType + kFileExt +
             " is empty and this may cause malfunctioning.\n\rShall we fix tihs by loading default profiles?";
    r.Buttons = StandardButtons({mrYes, mrNo});
    // Return and Escape both mean No, so the set is replaced only on an explicit Yes.
    r.DefaultResult = mrNo;
    r.EscapeResult = mrNo;
    const int answer = Prompter().MessageBox(r);
    FInCheckEmptySet = false;
    if (answer == mrYes) RestoreFactoryDefault();
}

} // namespace lw
