#include "uTranslate.h"

#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "uConsole.h"
#include "uLibLoading.h"

// glibc's catalogue cache counter: bumping it makes gettext look the language up again.
extern "C" int _nl_msg_cat_cntr;

namespace lw {

namespace {

std::filesystem::path gLocaleFolder;
bool gBound = false;
std::string gCurrent = "en_US";
bool gUsable = true;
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

// English is the language the texts are written in: it needs no catalogue.
bool IsSourceLanguage(std::string_view code) {
    return code == "en" || code.rfind("en_", 0) == 0 || code.rfind("en.", 0) == 0 ||
           code.rfind("en@", 0) == 0;
}

// One line about a catalogue that cannot be used: to the terminal, and to the debug console once it
// exists. Each catalogue is reported once a run, however often its language is applied.
std::set<std::string> gReportedCatalogues;

void ReportCatalogueProblem(const std::filesystem::path& file, const std::string& line) {
    if (!gReportedCatalogues.insert(file.string()).second) return;
    std::fprintf(stderr, "Lumiwash: %s\n", line.c_str());
    if (Console) Console->Display(line, 1);
}

// A text the current catalogue does not hold shows in English and leaves one line in the usage log,
// once per language and text (texts without a letter are no sentences to translate). The lines stop
// at a bound so that a badly out-of-date catalogue cannot fill the log.
std::set<std::string> gReportedMissing;
constexpr size_t kMaxMissingLines = 100;
TMissingTextReport gMissingTextReport = nullptr;

void ReportMissing(const char* text) {
    if (!gUsable || IsSourceLanguage(gCurrent) || !gMissingTextReport) return;
    if (gReportedMissing.size() >= kMaxMissingLines) return;
    bool letter = false;
    for (const char* c = text; *c && !letter; ++c)
        letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
    if (!letter || !gReportedMissing.insert(gCurrent + '\n' + text).second) return;
    gMissingTextReport("No " + gCurrent + " translation of \"" + text + "\"; shown in English");
}

// A catalogue larger than this is not one of ours.
constexpr std::uintmax_t kMaxCatalogueBytes = 64u << 20;

} // namespace

bool ReadCatalogue(const std::filesystem::path& file, TCatalogueEntries* entries, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        if (entries) entries->clear();
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("not a file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxCatalogueBytes) return fail("too large for a catalogue");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail("cannot be read");
    if (bytes.size() < 28) return fail("too short for a catalogue");
    auto u32 = [&](size_t at, bool swap) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return swap ? __builtin_bswap32(v) : v;
    };
    bool swap = false;
    if (u32(0, false) != 0x950412deu) {
        if (u32(0, true) != 0x950412deu) return fail("not a catalogue (wrong magic number)");
        swap = true;
    }
    if ((u32(4, swap) >> 16) > 1) return fail("unknown catalogue revision");
    const uint64_t count = u32(8, swap), ids = u32(12, swap), strs = u32(16, swap);
    const uint64_t hashSize = u32(20, swap), hashAt = u32(24, swap);
    if (ids + count * 8 > bytes.size() || strs + count * 8 > bytes.size())
        return fail("message tables reach past the end of the file");
    if (hashSize > 0 && hashAt + hashSize * 4 > bytes.size())
        return fail("hash table reaches past the end of the file");
    // Hash entries name a message by its index + 1 (0: empty). A revision 1 file may also name its
    // system-dependent messages, which follow the plain ones.
    if (u32(4, swap) == 0)
        for (uint64_t i = 0; i < hashSize; ++i)
            if (u32(hashAt + i * 4, swap) > count)
                return fail("hash table names a message the file does not hold");
    TCatalogueEntries out;
    out.reserve(count);
    auto text = [&](uint64_t table, uint64_t i, std::string* t) {
        const uint64_t len = u32(table + i * 8, swap), at = u32(table + i * 8 + 4, swap);
        if (at + len >= bytes.size() || bytes[at + len] != '\0') return false;
        t->assign(bytes.data() + at, len);
        return true;
    };
    for (uint64_t i = 0; i < count; ++i) {
        std::string id, str;
        if (!text(ids, i, &id) || !text(strs, i, &str))
            return fail("message " + std::to_string(i) + " lies outside the file or is not ended");
        out.emplace_back(std::move(id), std::move(str));
    }
    if (entries) *entries = std::move(out);
    return true;
}

std::string FormatTr(const char* translatedFormat, const std::vector<std::string>& args) {
    const std::string f = translatedFormat ? translatedFormat : "";
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%' || i + 1 >= f.size()) {
            out += f[i];
            continue;
        }
        if (f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (f[i + 1] == 's') {
            if (next < args.size()) {
                out += args[next++];
                ++i;
                continue;
            }
        } else if (f[i + 1] >= '1' && f[i + 1] <= '9' && i + 3 < f.size() && f[i + 2] == '$' &&
                   f[i + 3] == 's') {
            const size_t n = static_cast<size_t>(f[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                i += 3;
                continue;
            }
        }
        out += f[i];
    }
    return out;
}

const char* _(const char* text) {
    if (!text || !*text) return text; // "" would give the catalogue's header
    Bind();
    const char* found = dgettext(kTextDomain, text);
    if (found == text) ReportMissing(text);
    return found;
}

std::string _(const std::string& text) {
    return _(text.c_str());
}

const char* C_(const char* context, const char* text) {
    if (!text || !*text) return text;
    if (!context || !*context) return _(text);
    Bind();
    // The catalogue's key of a text with a context: the context, EOT, the text.
    const std::string key = std::string(context) + '\004' + text;
    const char* found = dgettext(kTextDomain, key.c_str());
    if (found != key.c_str()) return found;
    ReportMissing(text);
    return text;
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
    // gettext is only ever pointed at a catalogue that reads well; otherwise the texts stay in
    // English ("C" in LANGUAGE means no catalogue at all).
    std::string use = gCurrent;
    const std::filesystem::path file = CataloguePath(code);
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    std::string error;
    if (exists && !ReadCatalogue(file, nullptr, &error)) {
        ReportCatalogueProblem(file, "Damaged catalogue " + error + "; the texts stay in English");
        use = "C";
    } else if (!exists && !IsSourceLanguage(code)) {
        ReportCatalogueProblem(file, "No catalogue for the language " + gCurrent + " (" + file.string() +
                                         "); the texts stay in English");
        use = "C";
    }
    // gettext ignores LANGUAGE while messages are in the "C" locale; C.UTF-8 behaves the same for
    // everything else and lets the catalogue choice through.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    gUsable = use != "C";
    setenv("LANGUAGE", use.c_str(), 1);
    ++_nl_msg_cat_cntr;
    return true;
}

const std::string& CurrentLanguage() {
    return gCurrent;
}

bool CatalogueUsable() {
    return gUsable;
}

std::filesystem::path CataloguePath(std::string_view code) {
    return LocaleFolder() / std::string(code) / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo");
}

bool HasCatalogue(std::string_view code) {
    if (!IsSafeCode(code)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(CataloguePath(code), ec);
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

void SetMissingTextReport(TMissingTextReport Report) {
    gMissingTextReport = Report;
}

} // namespace lw
