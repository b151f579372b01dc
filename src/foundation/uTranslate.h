#pragma once
// The translation layer: texts shown to the user pass through _() and come back in the current UI
// language, from the GNU message catalogues <locale folder>/<code>/LC_MESSAGES/lumiwash.mo (built
// from resources/locale/<code>/lumiwash.po). A text without a translation comes back as it is.
//
// Main thread only (switching the language changes process-wide state).
#include <filesystem>
#include <string>
#include <string_view>

namespace lw {

// The catalogue's domain name.
inline constexpr const char* kTextDomain = "lumiwash";

// The text in the current language. The pointer stays valid for the whole run.
const char* _(const char* text);
std::string _(const std::string& text);

// The folder holding <code>/LC_MESSAGES/lumiwash.mo: set by SetLocaleFolder, else ProgramFolder +
// "locale" when it exists, else the build tree's catalogues.
std::filesystem::path LocaleFolder();
void SetLocaleFolder(const std::filesystem::path& folder);

// Switches the catalogue to the code ("en_US", "fr", "zh_TW", ...). Texts from then on come from it;
// a code without a catalogue leaves every text untranslated. False only for a code that cannot name
// a catalogue (empty, or holding anything but letters, digits, "_", "-", "@" and ".").
bool UseLanguage(std::string_view code);
// The code last passed to UseLanguage ("en_US" before any).
const std::string& CurrentLanguage();
// True when the locale folder holds a catalogue for the code.
bool HasCatalogue(std::string_view code);

// What the form translator must leave alone: properties of a class ("TAction", "Category") and whole
// classes ("TFont"). The Qt forms ask before translating a component.
void AddTranslationIgnoredProperty(std::string_view className, std::string_view property);
void AddTranslationIgnoredClass(std::string_view className);
bool IsTranslationIgnoredProperty(std::string_view className, std::string_view property);
bool IsTranslationIgnoredClass(std::string_view className);

} // namespace lw
