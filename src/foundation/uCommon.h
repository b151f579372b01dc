#pragma once
// What every window needs to find its settings and speak the user's language: the global paths, the
// names of the main configuration files, the per-user data folder, the UI language state and its
// tables, the build date and two process-wide flags.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "uUtilsText.h" // TDateTime

namespace lw {

// ---- paths and configuration files ----

struct TGlobalPaths {
    std::string INIFileCustomPath; // the user configuration folder: per-user data folder + "Config/"
    std::string DefaultPath;       // the defaults folder: ProgramFolder + "Default/"
};
// Empty until start-up fills it; released at exit.
extern TGlobalPaths GlobalPaths;

// Fixed base name of the main configuration file (the defaults folder's copy uses it too).
inline constexpr const char* kConfigBaseName = "L";

// "L.cfg".
std::string GetConfigFileName();
// GlobalPaths.INIFileCustomPath + GetConfigFileName().
std::string GetConfigFilePath();
// GlobalPaths.INIFileCustomPath + "L_extra.cfg".
std::string GetExtraConfigFilePath();
// The local application-data folder + "Lumiwash/Lumiwash x64/" (trailing delimiter).
std::string GetUserDataFolderPath();
// Whether this start moved the older layout (everything directly in the product folder) into the
// per-user data folder; the settings that named the older layout's folders are mended after it.
bool UserDataJustMoved();
void SetUserDataJustMoved(bool Moved);
// Per-user data folder + "Multi.ins": while it exists, several instances may run side by side.
std::string GetMultiInstanceFlagFile();
// Allow: create the empty flag file when missing (raises on an I/O failure); otherwise delete it.
void SetAllowMultipleInstances(bool Allow);

// ---- UI languages ----

enum TUILanguage : int {
    uiEnglish = 0,
    uiChinese = 1,
    uiJapanese = 2,
    uiFrench = 3,
    uiSpanish = 4,
    uiFinnish = 5,
    uiCroatian = 6,
    uiKorean = 7,
    uiGerman = 8,
    uiItalian = 9,
    uiPortuguese = 10,
    uiArabic = 11,
};
inline constexpr int kUILanguageCount = 12;

using TLanguageChangeEvent = std::function<void(void* sender)>;

struct TLanguageState {
    int Index = uiEnglish;
    // The catalogue code in use before the last Apply: the language the texts on screen are in while
    // OnChange runs.
    std::string PreviousCode = "en_US";
    TLanguageChangeEvent OnChange; // raised with no sender after each Apply

    // Index := index; the translation layer switches to the index's code; OnChange is raised. Also
    // when the index is the current one.
    void Apply(int index);
    // Stores the index only.
    void SetIndex(int index) { Index = index; }
    void SetOnChange(TLanguageChangeEvent handler) { OnChange = std::move(handler); }
};
extern TLanguageState LanguageState;
// The last result of DetectLanguageIndex; 0 until then.
extern int DetectedLanguageIndex;

// LangId and $3FF.
uint16_t PrimaryLangID(uint16_t langId);
// Maps a primary language id by the table (4 Chinese, 17 Japanese, 12 French, 10 Spanish, 11 Finnish,
// 26 Croatian, 18 Korean, 7 German, 16 Italian, 22 Portuguese, 1 Arabic, anything else English),
// comparing the whole 16-bit value; stores the result in DetectedLanguageIndex, applies it to the
// state and returns it.
int DetectLanguageIndex(TLanguageState& state, uint16_t langId);
// The UI language of a POSIX locale name ("de_DE.UTF-8", "ja_JP", "pt_BR@euro", "zh_CN"): the one
// whose code's language part matches the name's (any Chinese gives Chinese); English for every
// other name, "C", "POSIX" and the empty name.
int LanguageIndexFromLocaleName(std::string_view localeName);
// The UI language the user's environment asks for: the messages locale (LC_ALL, else LC_MESSAGES,
// else LANG) by LanguageIndexFromLocaleName; stored in DetectedLanguageIndex. Does not apply it.
int DetectLanguageIndexFromEnvironment();
// "en_US", "zh_TW", "ja", "fr", "es", "fi", "hr", "ko", "de", "it", "pt", "ar"; "en_US" outside 1..11.
std::string LanguageIndexToCode(int index);
// "【 Chinese 】" and so on by primary id; any id not in the table gives DetectedLanguageIndex as text.
std::string GetLanguageName(uint16_t primaryId);
// "TW", "CN", "HK", "SG", "MO" for the sub-language ids 1..5; "??" otherwise.
std::string GetChineseRegionCode(uint16_t subLangId);
// GetLanguageName of the primary id; for Chinese followed by " (" region ")".
std::string GetLanguageDisplayName(uint16_t langId);
// ---- the stored UI language ----
// It is kept in two places: "Lang" in section "Main" of "Language.ini" (user configuration folder)
// and "UILanguage" in section "FormSettings" of the main configuration file.

// GlobalPaths.INIFileCustomPath + "Language.ini".
std::string GetLanguageFilePath();
// The index stored in "Language.ini"; -1 when none is stored, the file is missing or unreadable or
// the number is not a language index.
int LoadLanguageFromINIFile();
// True when "Language.ini" says a choice was asked for and never made (Lang=-1): a start that ended
// at the language chooser.
bool LanguageChoicePending();
// A stored index as the language state takes it: any value outside the table gives English.
int ValidLanguageIndex(int index);
// Writes the index (-1: a choice is pending) to "Language.ini"; with writeConfig also to the main
// configuration file. False when a file could not be written; the reasons, each with its path, are
// then in *error. A file that cannot be written keeps its old content.
bool SaveUILanguage(int index, bool writeConfig, std::string* error);
// True when the main configuration file holds more than the language choice SaveUILanguage writes
// into it, that is, a session was saved; false when it is missing or holds nothing else.
bool ConfigHoldsASession(const std::string& configFile);

// Switches the translation layer to defaultCode and registers what the form translator leaves alone.
void InitTranslation(const std::string& defaultCode = "en_US");

// ---- build date ----

struct TBuildDates {
    TDateTime Local = 0; // the build's time stamp in local time
    TDateTime UTC = 0;
    TDateTime UTC8 = 0; // UTC + 8 hours
    std::string Text;   // UTC8 as "yyyy.mm.dd"
};
// The build dates of a time stamp in seconds since 1970-01-01 UTC.
TBuildDates ComputeBuildDates(int64_t unixSeconds);
// Of this build (its configure time), computed once.
const TBuildDates& BuildDates();
// The program's version text: BuildDates().Text.
const std::string& BuildDateText();

// ---- process-wide state ----

// Set when the program begins to quit; panels and reports skip work then.
extern bool AppQuitting;
// Set when the main window's first show has been handled; cleared by the exit paths.
extern bool MainWindowShown;

} // namespace lw
