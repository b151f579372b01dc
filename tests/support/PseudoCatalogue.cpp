/*
 * Builds, once per process, a catalogue in which each English text is its own translation behind a
 * marker, and judges whether a shown text carries that marker. PseudoLocaleFolder drives the
 * gettext tools through the shell, each step reading what the step before it wrote, and keeps the
 * outcome for later calls. IsPseudoTranslated works on the string alone.
 */
#include "PseudoCatalogue.h"

#include "TestSupport.h"
#include "uTranslate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace lw::test {

namespace fs = std::filesystem;

namespace {

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

bool Run(const std::string& command, const fs::path& log, std::string* error) {
    if (std::system((command + " >>" + Quote(log) + " 2>&1").c_str()) == 0) return true;
    // The log is shared, so the reason also holds the output of earlier commands.
    std::ifstream in(log);
    *error = "failed: " + command + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
    return false;
}

} // namespace

fs::path PseudoLocaleFolder(std::string* error) {
    static fs::path made;
    static std::string failure;
    // A failed build is remembered as well: later calls hand back the same reason and an empty
    // path instead of running the tools again.
    if (!made.empty() || !failure.empty()) {
        if (error) *error = failure;
        return made;
    }
    const fs::path dir = TempHome() / "pseudo-locale";
    fs::remove_all(dir);
    fs::create_directories(dir / kPseudoLanguage / "LC_MESSAGES");
    const fs::path pot = dir / "lumiwash.pot", en = dir / "en.po", po = dir / "xx.po", log = dir / "log.txt";
    std::string keywords;
    // CMake reads semicolons as list separators: keywords a and b become --keyword=a;--keyword=b
    // once the last semicolon is dropped.
    for (const char* k : {LW_XGETTEXT_KEYWORDS}) keywords += std::string("--keyword=") + k + ";";
    keywords.pop_back();
    const bool ok =
        Run(std::string(LW_CMAKE_COMMAND) + " '-DSOURCE_DIR=" LW_SOURCE_DIR "' '-DPOT=" + pot.string() +
                "' -DXGETTEXT=xgettext '-DKEYWORDS=" + keywords + "' '-DLIST_FILE=" + (dir / "sources.txt").string() +
                "' -P '" LW_SOURCE_DIR "/cmake/UpdateTranslations.cmake'",
            log, &failure) &&
        Run("msgen " + Quote(pot) + " -o " + Quote(en), log, &failure) &&
        Run("msgfilter -i " + Quote(en) + " -o " + Quote(po) + " sed -e '1s/^/\u00bb/'", log, &failure) &&
        Run("msgfmt -o " + Quote(dir / kPseudoLanguage / "LC_MESSAGES" / "lumiwash.mo") + " " + Quote(po), log,
            &failure);
    if (ok) {
        // The shipped languages beside it: a window can go from the made-up language to a real one.
        std::error_code ec;
        const fs::path shipped = LocaleFolder();
        if (shipped != dir)
            for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec))
                if (fs::is_directory(e.path() / "LC_MESSAGES") && e.path().filename() != kPseudoLanguage)
                    fs::create_directory_symlink(e.path(), dir / e.path().filename(), ec);
        made = dir;
    }
    if (error) *error = failure;
    return made;
}

bool IsPseudoTranslated(const std::string& shown) {
    const size_t a = shown.find_first_not_of(" \t\n"), b = shown.find_last_not_of(" \t\n");
    if (a == std::string::npos) return true;
    std::string t = shown.substr(a, b - a + 1);
    // Signs in front ("- ", "+ ", arrows) need no translation.
    while (!t.empty() && !std::isalnum(static_cast<unsigned char>(t[0])) && t[0] != '&' &&
           t.rfind(kPseudoMark, 0) != 0) {
        const unsigned char c = static_cast<unsigned char>(t[0]);
        // The lead byte gives the UTF-8 length: an arrow starting with 0xE2 loses its 3 bytes at
        // once, so the next pass begins on a whole character.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        t.erase(0, std::min(n, t.size()));
    }
    if (!t.empty() && t[0] == '&') t.erase(0, 1);
    if (t.rfind(kPseudoMark, 0) == 0) return true;
    // No word in it (colour codes are none): nothing to translate.
    static const std::regex code("(#|\\$)[0-9A-Fa-f]{6,8}\\b");
    // Two letters in a row make a word, so "3 x 4" passes and "12 px" does not.
    static const std::regex word("[A-Za-z]{2,}");
    t = std::regex_replace(t, code, "");
    return !std::regex_search(t, word);
}

} // namespace lw::test
