#pragma once
// Keeps the settings window's values between runs: the main configuration file ("L.cfg", keys
// scrambled) and its "_extra" companion (keys as they are), both under the section "FormSettings",
// and "Language.ini". Every stored control property and every piece of window state (tab, groups
// rolled up, separated windows, toggle buttons) is a row of the settings tables; the stored values
// that are not a control's property are the named values below, each kept by a row, by a handler
// the window registers, or read and written back unchanged.
//
// Restoring runs, each under its own exception handler: the placement storage (the window's own
// placement, restored by the window's handler), then the main storage, then the casual one. Around
// the main and casual restores run the before- and after-restore sequences (RestoreSequence): each
// entry is a row's change handlers, a handler the window registered under a name, or a row set from
// another. Every entry that names a handler nobody registered is listed by EmptyHandlers and logged
// when it would run, never skipped in silence.
//
// Values that do not parse or do not fit their row (a choice index past its items, a number outside
// the range, NaN, text) are skipped with a console line naming the key and the reason; the row keeps
// the value it had. A file that exists but cannot be read is never overwritten.
//
// No Qt. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uIniFile.h"
#include "uSettingsModel.h"

namespace lw {

// The key-name mapping of the main configuration file: every stored property path and stored value
// name except "UILanguage" is written under its scrambled form. DecryptPropertyName is the inverse
// (the developer page's decode button); a text ScramblePropertyName cannot have written comes back
// unchanged.
std::string ScramblePropertyName(const std::string& Name);
std::string DecryptPropertyName(const std::string& Name);

// A restored window rectangle (left, top, width, height in the desktop's coordinates).
struct TPlacementRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TPlacementRect&, const TPlacementRect&) = default;
};
// A stored placement that shows at least a grip of MinVisible x MinVisible pixels on one of the work
// areas stays where it is (shrunk to that area where it is taller or wider); one off every screen comes back onto the primary work area: no larger than it,
// moved the shortest way inside it.
TPlacementRect BringOntoScreens(const TPlacementRect& placement, std::span<const TPlacementRect> workAreas,
                                const TPlacementRect& primary, int MinVisible = 32);

// The three storages of the settings window, in the order they restore.
enum class TSettingsStorage : uint8_t {
    ssPlacement, // "JvBaseStorage": the window's placement, client height and fade degree (main file)
    ssMain,      // "JvFormStorage": the main configuration file
    ssCasual     // "JvFormStorageCasual": the "_extra" file
};
// "JvBaseStorage", "JvFormStorage", "JvFormStorageCasual".
std::string_view SettingsStorageName(TSettingsStorage storage);

// How a named value is kept.
enum class TNamedValueBinding : uint8_t {
    nbKept,     // no handler: read from the file and written back unchanged
    nbRow,      // a row of the settings window's table whose stored key is the value's name
    nbWindow,   // a handler pair the window registers under the value's name
    nbSaveOnly, // saved through the window's handler; a restore does nothing
    nbPlacement // kept by the window's own placement storage (OnRestorePlacement)
};

struct TNamedValueDef {
    TSettingsStorage Storage;
    const char* Name;
    double Default;
    TSettingKind Kind; // skInt, skFloat or skBool (written TRUE / FALSE)
    TNamedValueBinding Binding;
    const char* Row; // nbRow: the control name in the settings window's table
};

// The named values of every storage, in the order they restore.
std::span<const TNamedValueDef> NamedValueDefs();

// What the window registers for a nbWindow / nbSaveOnly value. OnSave gives the value to store
// (nullopt: keep what the file had); OnRestore gets the stored value, or the default when the
// file has none. A value that does not parse never reaches OnRestore.
struct TNamedValueHandler {
    std::function<std::optional<double>()> OnSave;
    std::function<void(double value)> OnRestore;
};

// One entry of a before- or after-restore sequence.
enum class TRestoreStepKind : uint8_t {
    rkRow,      // RunChangeHandlers of the row Name
    rkWindow,   // the window handler registered under Name
    rkSetRow,   // first run only (no main file at start): row Name := Value (its handlers run)
    rkCopyIndex // row Name := the whole-number value of row Source (its handlers run)
};

struct TRestoreStep {
    TRestoreStepKind Kind;
    const char* Name;
    double Value = 0;           // rkSetRow
    const char* Source = "";    // rkCopyIndex
    bool DeveloperOnly = false; // runs only at the developer user level
};

// The sequences, in one place (docs/settings.md lists them): before / after the restore of the main
// or the casual storage. The placement storage has none.
std::span<const TRestoreStep> RestoreSequence(TSettingsStorage storage, bool after);

// What one storage's restore did.
struct TStorageRestoreResult {
    bool Ran = false;                 // false: skipped (the fatal-error flag was set before it)
    bool Failed = false;              // an exception stopped it; Message holds the box text
    std::string Message;              // "FormSettings.JvFormStorage.RestoreFormPlacement: <what>"
    std::vector<std::string> Skipped; // "key: reason" of each value not applied
};

class TSettingsPersistence {
public:
    // Reads the main and "_extra" files of the user configuration folder (folder / "L.cfg",
    // folder / "L_extra.cfg"); a missing file is an empty one. The system settings dialog's rows are
    // kept in the main file's section "DialogSystemSettings" from the start. The model must outlive this
    // object, and this object every window whose placement storage writes into MainIni().
    TSettingsPersistence(TSettingsModel& model, std::filesystem::path configFolder);
    TSettingsPersistence(const TSettingsPersistence&) = delete;
    TSettingsPersistence& operator=(const TSettingsPersistence&) = delete;

    static constexpr const char* FormName = "FormSettings";

    const std::filesystem::path& MainFileName() const { return FMainFile; }
    const std::filesystem::path& CasualFileName() const { return FCasualFile; }
    // The main file's INI object: the window and the panel hosts keep their placements in it (through
    // their own storages, with ScramblePropertyName); SaveAll writes it.
    TIniFile& MainIni() { return FMain; }
    TIniFile& CasualIni() { return FCasual; }

    // --- what the window binds before RestoreAll
    // The placement storage's restore (the window's TFormDockable placement, client height, fade).
    std::function<void()> OnRestorePlacement;
    // A handler of the sequences, by the name RestoreSequence gives (e.g. "PageControlMainChange").
    void RegisterWindowHandler(const std::string& name, std::function<void()> handler);
    // The handler pair of a nbWindow / nbSaveOnly named value of one storage.
    void RegisterNamedValue(TSettingsStorage storage, const std::string& name, TNamedValueHandler handler);
    // A tool page that keeps its own stored rows (stMain) in a section of the main file named after
    // the page; they restore after the window's own values and named values, then the page's
    // after-restore handler runs (TSettingsModel::SetAfterRestore).
    void RegisterPageStorage(TSettingOwner owner, const std::string& section);
    // The same for rows an earlier build kept among the window's own ("FormSettings" of the main
    // file, or of the "_extra" file for the rows it names in legacyExtraRows): while the page's section
    // holds none of its keys, those values are read from there once; the next save writes them into
    // the page's section.
    void RegisterPageStorage(TSettingOwner owner, const std::string& section, bool readLegacy,
                             std::vector<std::string> legacyExtraRows = {});
    // Whether the user is at the developer level (developer-only entries run only then); unset: no.
    std::function<bool()> IsDeveloperLevel;
    // The program's fatal-error flag: set, the main storage's after-restore sequence does not run.
    std::function<bool()> IsFatalError;
    // Shows a failed storage's box (error kind, OK); unset: the program's prompter shows it.
    std::function<void(const std::string& text)> OnRestoreError;

    // --- start-up and exit
    // Placement, main, casual, in that order, each under its own exception handler; a failing one is
    // reported through OnRestoreError and the next one still runs. settingsFileExistedAtStart false
    // (the first run) applies the first-run entries of the main after-restore sequence.
    void RestoreAll(bool settingsFileExistedAtStart);
    const TStorageRestoreResult& LastRestore(TSettingsStorage storage) const {
        return FResults[static_cast<int>(storage)];
    }
    // One storage alone (RestoreAll calls these); throws what its handlers throw.
    void RestoreMain(bool settingsFileExistedAtStart);
    void RestoreCasual();

    // Writes every stored row and named value into the two INI objects and both files atomically.
    // A file that existed but could not be read is left alone. False when a file could not be
    // written; the reasons are in LastSaveErrors and on the console.
    bool SaveAll();
    const std::vector<std::string>& LastSaveErrors() const { return FSaveErrors; }
    // After a settings import or a factory reset the files on disk are the ones to keep: from then on
    // SaveAll writes nothing (and reports success), nor does any window that flushes the two files.
    void StopWriting() {
        FStopped = true;
        FMain.Freeze();
        FCasual.Freeze();
    }
    bool WritingStopped() const { return FStopped; }

    // The start-up self-check: "<storage>: <handler>" for every sequence entry and named value whose
    // window handler is not registered (and "IsDeveloperLevel" / "OnRestorePlacement" when unset).
    std::vector<std::string> EmptyHandlers() const;
    void ReportEmptyHandlers() const; // one console line each, then their count

    // --- "Language.ini" (section "Main", key "Lang"), in the user configuration folder
    static bool SaveLanguageToINIFile(const std::filesystem::path& configFolder, int langIndex,
                                      std::string* error = nullptr);
    // The stored index; -1 when the file or key is missing or the value is not a language index
    // (the language in effect then stays).
    static int LoadLanguageToINIFile(const std::filesystem::path& configFolder);

private:
    void RunSequence(TSettingsStorage storage, bool after, bool firstRun);
    void RestoreStorage(TSettingsStorage storage, bool firstRun);
    void Skip(TStorageRestoreResult& result, const std::string& key, const std::string& reason);
    bool SaveStorage(TSettingsStorage storage);
    TIniFile& Ini(TSettingsStorage storage) {
        return storage == TSettingsStorage::ssCasual ? FCasual : FMain;
    }
    std::string FileKey(TSettingsStorage storage, const std::string& key) const;
    const TNamedValueHandler* NamedHandler(TSettingsStorage storage, const std::string& name) const;

    TSettingsModel& FModel;
    std::filesystem::path FMainFile, FCasualFile;
    TIniFile FMain, FCasual;
    std::map<std::string, std::function<void()>> FWindowHandlers;
    std::map<std::pair<int, std::string>, TNamedValueHandler> FNamedHandlers;
    struct TPageStorage {
        TSettingOwner Owner;
        std::string Section;
        bool ReadLegacy = false;
        std::vector<std::string> LegacyExtraRows;
    };
    std::vector<TPageStorage> FPages;
    bool FStopped = false;
    void RestorePageRows(const TPageStorage& page, TStorageRestoreResult& result);
    TStorageRestoreResult FResults[3];
    std::vector<std::string> FSaveErrors;
};

} // namespace lw
