#include "uTranslate.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "uLibLoading.h"

// glibc's catalogue cache counter: bumping it makes gettext look the language up again.
extern "C" int _nl_msg_cat_cntr;

namespace lw {

namespace {

std::filesystem::path gLocaleFolder;
bool gBound = false;
std::string gCurrent = "en_US";
std::set<std::pair<std::string, std::string>> gIgnoredProperties;
std::set<std::string> gIgnoredClasses;

std::filesystem::path DefaultLocaleFolder() {
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::path(ProgramFolder()) / "locale";
    if (std::filesystem::is_directory(beside, ec)) return beside;
#ifdef LW_LOCALE_DIR
    if (std::filesystem::is_directory(LW_LOCALE_DIR, ec)) return LW_LOCALE_DIR;
#endif
    return beside;
}

void Bind() {
    if (gBound) return;
    if (gLocaleFolder.empty()) gLocaleFolder = DefaultLocaleFolder();
    bindtextdomain(kTextDomain, gLocaleFolder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    gBound = true;
}

bool IsSafeCode(std::string_view code) {
    if (code.empty() || code.size() > 32 || code.front() == '.') return false;
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '@' || c == '.';
        if (!ok) return false;
    }
    return code.find("..") == std::string_view::npos;
}

} // namespace

const char* _(const char* text) {
    if (!text || !*text) return text; // "" would give the catalogue's header
    Bind();
    return dgettext(kTextDomain, text);
}

std::string _(const std::string& text) {
    return _(text.c_str());
}

std::filesystem::path LocaleFolder() {
    if (gLocaleFolder.empty()) gLocaleFolder = DefaultLocaleFolder();
    return gLocaleFolder;
}

void SetLocaleFolder(const std::filesystem::path& folder) {
    gLocaleFolder = folder;
    gBound = false;
    Bind();
    ++_nl_msg_cat_cntr;
}

bool UseLanguage(std::string_view code) {
    if (!IsSafeCode(code)) return false;
    Bind();
    gCurrent = std::string(code);
    // gettext ignores LANGUAGE while messages are in the "C" locale; C.UTF-8 behaves the same for
    // everything else and lets the catalogue choice through.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", gCurrent.c_str(), 1);
    ++_nl_msg_cat_cntr;
    return true;
}

const std::string& CurrentLanguage() {
    return gCurrent;
}

bool HasCatalogue(std::string_view code) {
    if (!IsSafeCode(code)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(
        LocaleFolder() / std::string(code) / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), ec);
}

void AddTranslationIgnoredProperty(std::string_view className, std::string_view property) {
    gIgnoredProperties.emplace(std::string(className), std::string(property));
}

void AddTranslationIgnoredClass(std::string_view className) {
    gIgnoredClasses.emplace(className);
}

bool IsTranslationIgnoredProperty(std::string_view className, std::string_view property) {
    return gIgnoredProperties.count({std::string(className), std::string(property)}) > 0;
}

bool IsTranslationIgnoredClass(std::string_view className) {
    return gIgnoredClasses.count(std::string(className)) > 0;
}

} // namespace lw
