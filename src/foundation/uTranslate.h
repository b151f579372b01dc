#pragma once
// The translation layer: texts shown to the user pass through _() and come back in the current UI
// language, from the GNU message catalogues <locale folder>/<code>/LC_MESSAGES/lumiwash.mo (built
// from resources/locale/<code>/lumiwash.po). A text without a translation comes back as it is.
//
// Main thread only (switching the language changes process-wide state).
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw {

// The catalogue's domain name.
inline constexpr const char* kTextDomain = "lumiwash";

// The text in the current language. The pointer stays valid for the whole run.
const char* _(const char* text);
std::string _(const std::string& text);
// Marks a text for the template where it is written (tables, names chosen before they are shown);
// whoever shows it passes it through _() then.
constexpr const char* N_(const char* text) {
    return text;
}
// The text in the current language as its context reads it: one English word that needs two
// translations ("Pan" of the view tools and a paint pan) is written once per context, and each
// catalogue entry carries its context (msgctxt). Without a translation the text comes back as it is.
const char* C_(const char* context, const char* text);
// Marks a text with its context where it is written; whoever shows it passes both through C_().
constexpr const char* NC_(const char* context, const char* text) {
    (void)context;
    return text;
}

// The folder holding <code>/LC_MESSAGES/lumiwash.mo: set by SetLocaleFolder, else ProgramFolder +
// "locale" when it exists, else the build tree's catalogues.
std::filesystem::path LocaleFolder();
void SetLocaleFolder(const std::filesystem::path& folder);

// A translated text with its "%s" filled in by the arguments in order ("%1$s", "%2$s" pick one by
// number, "%%" is a percent sign). A translation cannot make it read past the arguments: a
// placeholder without one stays as written.
std::string FormatTr(const char* translatedFormat, const std::vector<std::string>& args);

// Switches the catalogue to the code ("en_US", "fr", "zh_TW", ...). Texts from then on come from it.
// A language other than English whose catalogue is missing or damaged (not a well-formed .mo file)
// leaves every text in English and writes one line saying so to the terminal (and to the debug
// console when it exists). False only for a code that cannot name a catalogue (empty, or holding
// anything but letters, digits, "_", "-", "@" and ".").
bool UseLanguage(std::string_view code);
// The code last passed to UseLanguage ("en_US" before any).
const std::string& CurrentLanguage();
// False while the current language's texts stay English because its catalogue is missing or
// damaged (English itself: true).
bool CatalogueUsable();
// True when the locale folder holds a catalogue for the code.
bool HasCatalogue(std::string_view code);
// The catalogue file of the code: <locale folder>/<code>/LC_MESSAGES/lumiwash.mo.
std::filesystem::path CataloguePath(std::string_view code);

using TCatalogueEntries = std::vector<std::pair<std::string, std::string>>;
// Reads the messages of a compiled catalogue (.mo) into *entries: msgid and msgstr in file order,
// the header (empty msgid) included. False, with the reason in *error, when the file cannot be read
// or is not a well-formed catalogue (wrong magic number, tables or texts outside the file, texts
// not ended by a NUL).
bool ReadCatalogue(const std::filesystem::path& file, TCatalogueEntries* entries, std::string* error);

// What the form translator must leave alone: properties of a class ("TAction", "Category") and whole
// classes ("TFont"). The Qt forms ask before translating a component.
void AddTranslationIgnoredProperty(std::string_view className, std::string_view property);
void AddTranslationIgnoredClass(std::string_view className);
bool IsTranslationIgnoredProperty(std::string_view className, std::string_view property);
bool IsTranslationIgnoredClass(std::string_view className);

// Where a text missing from the current catalogue is reported (one line; the usage log installs
// itself here). Null: not reported.
using TMissingTextReport = void (*)(const std::string& Line);
void SetMissingTextReport(TMissingTextReport Report);

} // namespace lw
