/*
 * Builds the configuration paths, maps language ids and locale names to UI language indexes,
 * stores the chosen index, and computes the build dates. The path functions read GlobalPaths at
 * each call, so it has to be filled before they are used. The index lookups go through one table
 * whose row number is the language index. DetectLanguageIndex also applies its result to the given
 * state, while the environment form only records it and leaves the switch to the caller. The
 * stored choice is read and written through short-lived TIniFile objects, so nothing is cached
 * between calls.
 */
#include "uCommon.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "uIniFile.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

TGlobalPaths GlobalPaths;
TLanguageState LanguageState;
int DetectedLanguageIndex = 0;
bool AppQuitting = false;
bool MainWindowShown = false;

namespace {

struct TLanguageRow {
    const char* Code;
    uint16_t PrimaryId; // 0: every id not listed
};

// The row number is the TUILanguage value, so a row may not be moved without the enum: uiGerman is
// 8 and row 8 is "de". Row 0 is the fallback, and the searches below start at 1 so that its id 0
// is not matched.
constexpr TLanguageRow kLanguages[kUILanguageCount] = {
    {"en_US", 0}, {"zh_TW", 4}, {"ja", 17}, {"fr", 12}, {"es", 10}, {"fi", 11},
    {"hr", 26},   {"ko", 18},   {"de", 7},  {"it", 16}, {"pt", 22}, {"ar", 1},
};

// Date and time of day as days since 1899-12-30.
TDateTime ToDateTime(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days d = year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                      std::chrono::day(unsigned(day))};
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, where sys_days starts. 1970-01-02
    // 12:00:00 gives 1 + 25569 + 0.5 = 25570.5.
    return double(d.time_since_epoch().count()) + 25569.0 +
           (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

} // namespace

// ---- paths ----

std::string GetConfigFileName() {
    return std::string(kConfigBaseName) + ".cfg";
}
std::string GetConfigFilePath() {
    return GlobalPaths.INIFileCustomPath + GetConfigFileName();
}
std::string GetExtraConfigFilePath() {
    return GlobalPaths.INIFileCustomPath + std::string(kConfigBaseName) + "_extra" + ".cfg";
}
std::string GetUserDataFolderPath() {
    return GetLocalAppDataFolder() + "/Lumiwash/Lumiwash x64/";
}

namespace {
bool gUserDataJustMoved = false;
}

bool UserDataJustMoved() { return gUserDataJustMoved; }
void SetUserDataJustMoved(bool Moved) { gUserDataJustMoved = Moved; }

// ---- languages ----

void TLanguageState::Apply(int index) {
    // Has to be read before UseLanguage, which replaces the current code.
    PreviousCode = CurrentLanguage();
    Index = index;
    // An index outside the table switches to "en_US", but Index keeps the number as given; pass
    // stored numbers through ValidLanguageIndex first.
    UseLanguage(LanguageIndexToCode(index));
    if (OnChange) OnChange(nullptr);
}

uint16_t PrimaryLangID(uint16_t langId) {
    // The low ten bits are the primary language and the upper six the sub-language: 0x0804 gives 4
    // here and 2 for the region.
    return static_cast<uint16_t>(langId & 0x3FF);
}

int DetectLanguageIndex(TLanguageState& state, uint16_t langId) {
    int result = uiEnglish;
    // A full id such as 0x0407 equals no row and gives English; only the bare primary id 7 gives
    // German.
    for (int i = 1; i < kUILanguageCount; ++i)
        if (kLanguages[i].PrimaryId == langId) result = i;
    DetectedLanguageIndex = result;
    state.Apply(result);
    return result;
}

int LanguageIndexFromLocaleName(std::string_view localeName) {
    std::string lang;
    for (char c : localeName) {
        // Cuts territory, encoding and modifier off: "de_DE.UTF-8" leaves "de". The lower-casing
        // matters because the table's language parts are lower case.
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang.empty()) return uiEnglish;
    for (int i = 1; i < kUILanguageCount; ++i) {
        const std::string_view code = kLanguages[i].Code;
        // For a code without an underscore find returns npos and substr keeps the whole code.
        // "zh_TW" is reduced to "zh", which is why "zh_CN" also gives index 1.
        if (code.substr(0, code.find('_')) == lang) return i;
    }
    return uiEnglish;
}

int DetectLanguageIndexFromEnvironment() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, and the next one is asked.
        if (v && *v) {
            name = v;
            break;
        }
    }
    DetectedLanguageIndex = LanguageIndexFromLocaleName(name ? name : "");
    return DetectedLanguageIndex;
}

std::string LanguageIndexToCode(int index) {
    return index >= 1 && index < kUILanguageCount ? kLanguages[index].Code : "en_US";
}

std::string GetLanguageName(uint16_t primaryId) {
    switch (primaryId) {
    case 0:
        return "【 Neutral 】";
    case 4:
        return "【 Chinese 】";
    case 7:
        return "【 German 】";
    case 9:
        return "【 English 】";
    case 10:
        return "【 Spanish 】";
    case 11:
        return "【 Finnish 】";
    case 16:
        return "【 Italian 】";
    case 17:
        return "【 Japanese 】";
    case 18:
        return "【 Korean 】";
    case 26:
        return "【 Croatian 】";
    default:
        return std::to_string(DetectedLanguageIndex);
    }
}

std::string GetChineseRegionCode(uint16_t subLangId) {
    switch (subLangId) {
    case 1:
        return "TW";
    case 2:
        return "CN";
    case 3:
        return "HK";
    case 4:
        return "SG";
    case 5:
        return "MO";
    default:
        return "??";
    }
}

std::string GetLanguageDisplayName(uint16_t langId) {
    const uint16_t primary = PrimaryLangID(langId);
    std::string name = GetLanguageName(primary);
    if (primary == 4) name += " (" + GetChineseRegionCode(static_cast<uint16_t>((langId >> 10) & 0x3F)) + ")";
    return name;
}

std::string GetLanguageFilePath() {
    return GlobalPaths.INIFileCustomPath + "Language.ini";
}

int ValidLanguageIndex(int index) {
    return index >= 0 && index < kUILanguageCount ? index : uiEnglish;
}

int LoadLanguageFromINIFile() {
    const TIniFile ini(GetLanguageFilePath());
    const int index = ini.ReadInteger("Main", "Lang", -1);
    return index >= 0 && index < kUILanguageCount ? index : -1;
}

bool LanguageChoicePending() {
    const TIniFile ini(GetLanguageFilePath());
    // The default is 0, not -1, so that a missing key is not mistaken for a pending choice.
    // LoadLanguageFromINIFile returns -1 in both cases and cannot tell them apart.
    return !ini.LoadFailed() && ini.ReadInteger("Main", "Lang", 0) == -1;
}

bool SaveUILanguage(int index, bool writeConfig, std::string* error) {
    std::string reasons;
    // Reads the file before changing the one key, so that its other values are written back too. A
    // failure only adds to the reasons, so a problem with the first file does not stop the second
    // from being written.
    auto save = [&](const std::string& file, const char* section, const char* key) {
        TIniFile ini(file);
        if (ini.LoadFailed()) {
            // What cannot be read is not replaced by a file holding only this one value.
            reasons += (reasons.empty() ? "" : "\n") + ini.LastError();
            return;
        }
        ini.WriteInteger(section, key, index);
        if (!ini.UpdateFile()) reasons += (reasons.empty() ? "" : "\n") + ini.LastError();
    };
    save(GetLanguageFilePath(), "Main", "Lang");
    if (writeConfig) save(GetConfigFilePath(), "FormSettings", "UILanguage");
    // Also assigned on success, which clears a text left from an earlier call.
    if (error) *error = reasons;
    return reasons.empty();
}

bool ConfigHoldsASession(const std::string& configFile) {
    std::error_code ec;
    if (!std::filesystem::exists(configFile, ec)) return false;
    const TIniFile ini(configFile);
    if (ini.LoadFailed()) return true; // what cannot be read is not taken for a first start's file
    for (const std::string& section : ini.ReadSections()) {
        if (section != "FormSettings") return true;
        const std::vector<std::string> keys = ini.ReadSection(section);
        // A file whose only content is UILanguage under FormSettings is what SaveUILanguage leaves
        // on a first start, so it does not count as a session.
        if (keys.size() != 1 || keys.front() != "UILanguage") return true;
    }
    return false;
}

void InitTranslation(const std::string& defaultCode) {
    // Goes straight to the translation layer: LanguageState keeps its index and OnChange is not
    // raised.
    UseLanguage(defaultCode);
    AddTranslationIgnoredProperty("TAction", "Category");
    AddTranslationIgnoredProperty("TControl", "HelpKeyword");
    AddTranslationIgnoredProperty("TControl", "ImeName");
    for (const char* cls : {"TFont", "TVirtualStringTree", "TComboBox", "TComboBoxEx"})
        AddTranslationIgnoredClass(cls);
}

// ---- build date ----

TBuildDates ComputeBuildDates(int64_t unixSeconds) {
    TBuildDates d;
    d.UTC = double(unixSeconds) / 86400.0 + 25569.0;
    // Stays the UTC value if localtime_r fails.
    d.Local = d.UTC;
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (localtime_r(&t, &tm))
        d.Local = ToDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    d.UTC8 = d.UTC + 480.0 / 1440.0;

    using namespace std::chrono;
    // Whole days rounded down. Integer division truncates towards zero, so negative sums are
    // lowered by 86399 first: a sum of -1 gives -86400 / 86400 = -1, that is 1969-12-31, where
    // plain division would give day 0.
    const sys_days day{
        days(int64_t((unixSeconds + 8 * 3600) >= 0 ? (unixSeconds + 8 * 3600) / 86400
                                                   : ((unixSeconds + 8 * 3600) - 86399) / 86400))};
    const year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02u.%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    d.Text = text;
    return d;
}

const TBuildDates& BuildDates() {
#ifdef LW_BUILD_EPOCH
    static const TBuildDates dates = ComputeBuildDates(int64_t(LW_BUILD_EPOCH));
#else
    // Without the build macro the stamp is 0 and the version text reads "1970.01.01".
    static const TBuildDates dates = ComputeBuildDates(0);
#endif
    return dates;
}

const std::string& BuildDateText() {
    return BuildDates().Text;
}

std::string GetMultiInstanceFlagFile() {
    return GetUserDataFolderPath() + "Multi.ins";
}

void SetAllowMultipleInstances(bool Allow) {
    const std::string f = GetMultiInstanceFlagFile();
    std::error_code ec;
    if (Allow) {
        // An existing flag file is left alone; opening it for output would truncate it.
        if (std::filesystem::exists(f, ec)) return;
        std::ofstream out(f);
        if (!out) throw ELumiwash("Cannot create file " + f);
    } else if (std::filesystem::exists(f, ec)) {
        std::filesystem::remove(f, ec);
    }
}

} // namespace lw
