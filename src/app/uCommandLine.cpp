/*
 * Turns the argument list into one TCommandLine result in a single pass from left to right, and
 * builds the texts for help, version and errors. Each word is tried in a fixed order: older bare
 * words, "--", file names, Qt's options, long options, then grouped short ones. The first match
 * takes the word, so moving a test changes what a word means. A mistake is reported through Action
 * and Error. DisplayAvailable works on its own arguments and shares no state with the parser.
 */
#include "uCommandLine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "uCommon.h"

#ifndef LW_VERSION
#error "LW_VERSION: the project's version, set by the build"
#endif

namespace lw {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a UTF-8 byte
// gives where char is signed.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Qt reads these itself (with one dash or two) and takes them out of the arguments before the
// program sees them; the first group takes a value, "-name value" or "-name=value".
const char* const kQtValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",      "geometry",           "name",          "title",  "visual",
    "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// How many words a Qt option takes (1 or 2), 0 when Word is none of Qt's.
int QtOptionWords(const std::string& word) {
    if (word.size() < 2 || word[0] != '-') return 0;
    std::string name = word.substr(word[1] == '-' ? 2 : 1);
    const auto eq = name.find('=');
    const bool joined = eq != std::string::npos;
    // With "--platform=xcb" the name is first "platform=xcb" and eq is 8, so the cut leaves
    // "platform".
    if (joined) name.resize(eq);
    // A joined value sits in the same word, so "-style=fusion" counts 1 and "-style fusion" counts
    // 2.
    for (const char* o : kQtValueOptions)
        if (name == o) return joined ? 1 : 2;
    // These take no value: "-sync=1" gives 0 and is then read as short options, where 's' fails.
    for (const char* o : kQtFlagOptions)
        if (name == o && !joined) return 1;
    return 0;
}

// "RRGGBB" in upper case, from six hexadecimal digits with or without a leading '#'; empty when the
// text is no such colour.
std::string NormalColour(std::string text) {
    // Only one '#' goes: "#ff8000" becomes "FF8000", while "##ff8000" still has seven characters
    // and is refused.
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6) return {};
    for (char& c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

std::vector<std::string> TCommandLine::OpenParams() const {
    // The parser refuses a colour together with files, so at most one is set; with neither, the
    // list is empty.
    if (!Colour.empty()) return {"-c", Colour};
    return Files;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& Args, const std::string& WorkingDir) {
    TCommandLine r;
    // Returns a copy of the result so far, so options read before the mistake keep their values
    // beside caError. The caller must return it at once to end the parse.
    auto fail = [&r](std::string why) {
        r.Action = TCommandLine::caError;
        r.Error = std::move(why);
        return r;
    };
    auto addFile = [&r, &WorkingDir](const std::string& name) {
        std::filesystem::path p(name);
        if (p.is_relative() && !WorkingDir.empty()) p = std::filesystem::path(WorkingDir) / p;
        // Normalising works on the text alone, without touching the disk: "../a.qaw" from
        // "/home/u/pics" becomes "/home/u/a.qaw", and the file need not exist.
        r.Files.push_back(p.lexically_normal().string());
    };
    auto setColour = [&](const std::string& value) {
        // A later colour replaces an earlier one. An invalid one leaves Colour empty, and both
        // callers then fail.
        r.Colour = NormalColour(value);
        return !r.Colour.empty();
    };
    bool filesOnly = false;
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (filesOnly) {
            addFile(a);
            continue;
        }
        // The words of older scripts and desktop files.
        const std::string low = Lower(a);
        if (i == 0 && low == "debug") {
            r.Debug = true;
            continue;
        }
        if (low == "bench") {
            r.Bench = true;
            continue;
        }
        if (low == "comp" || low == "-comp" || low == "/comp") {
            r.Compat = true;
            continue;
        }
        // A driver check: texture uploads keep no staging memory.
        if (low == "testintel" || low == "-testintel" || low == "/testintel") {
            r.TestIntel = true;
            continue;
        }
        // A test switch that nothing acts on; still taken so that a script with it opens no file.
        if (low == "testsave") continue;
        if (a == "--") {
            filesOnly = true;
            continue;
        }
        // A lone "-" counts as a file name. Past this point a[1] exists, which the tests below
        // rely on.
        if (a.size() < 2 || a[0] != '-') {
            addFile(a);
            continue;
        }
        // Must come before the short options, or "-display" would be read as -d followed by an
        // invalid 'i'.
        if (const int words = QtOptionWords(a)) {
            if (words == 2 && i + 1 >= Args.size()) return fail("option '" + a + "' requires an argument");
            const std::string name = a.substr(a[1] == '-' ? 2 : 1);
            // Only these two values are kept; other Qt options are just skipped. An exact name
            // match means the value is the next word, which the check above made sure exists;
            // "-platform=offscreen" yields "offscreen".
            for (auto [option, value] :
                 {std::pair{"platform", &r.QtPlatform}, std::pair{"display", &r.QtDisplay}}) {
                const std::string o = option;
                if (name == o)
                    *value = Args[i + 1];
                else if (name.rfind(o + "=", 0) == 0)
                    *value = name.substr(o.size() + 1);
            }
            // The loop's own ++i passes the option, so only a separate value is skipped here: 2
            // words add 1, 1 word adds 0.
            i += static_cast<std::size_t>(words - 1);
            continue;
        }
        if (a[1] == '-') {
            // --name or --name=value
            const auto eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const bool hasValue = eq != std::string::npos;
            if (name == "colour" || name == "color") {
                std::string value;
                if (hasValue) {
                    value = a.substr(eq + 1);
                } else if (i + 1 < Args.size()) {
                    // The next word is taken whatever it looks like, so "--colour --debug" fails
                    // as an invalid colour.
                    value = Args[++i];
                } else {
                    return fail("option '--" + name + "' requires an argument");
                }
                if (!setColour(value))
                    return fail("invalid colour '" + value + "' (six hexadecimal digits, RRGGBB)");
                continue;
            }
            bool* flag = name == "debug"    ? &r.Debug
                         : name == "bench"  ? &r.Bench
                         : name == "compat" ? &r.Compat
                                            : nullptr;
            const bool help = name == "help", version = name == "version";
            if (!flag && !help && !version) return fail("unrecognized option '" + a + "'");
            if (hasValue) return fail("option '--" + name + "' doesn't allow an argument");
            // Ends the parse at once, so later words are not checked: "--help --nosuch" shows the
            // help, "--nosuch --help" is an error.
            if (help || version) {
                r.Action = help ? TCommandLine::caHelp : TCommandLine::caVersion;
                return r;
            }
            *flag = true;
            continue;
        }
        // Short options, grouped or not; -c takes the rest of the word or the next word.
        for (std::size_t k = 1; k < a.size(); ++k) {
            // One word may hold several letters: "-dbc ff8000" sets Debug and Bench, then takes
            // the next word as the colour.
            const char c = a[k];
            if (c == 'h' || c == 'V') {
                r.Action = c == 'h' ? TCommandLine::caHelp : TCommandLine::caVersion;
                return r;
            }
            if (c == 'd') {
                r.Debug = true;
            } else if (c == 'b') {
                r.Bench = true;
            } else if (c == 'c') {
                std::string value;
                if (k + 1 < a.size()) {
                    // Everything after the letter is the value, so "-cff8000" works but
                    // "-c=ff8000" fails on the '='.
                    value = a.substr(k + 1);
                } else if (i + 1 < Args.size()) {
                    value = Args[++i];
                } else {
                    return fail("option requires an argument -- 'c'");
                }
                if (!setColour(value))
                    return fail("invalid colour '" + value + "' (six hexadecimal digits, RRGGBB)");
                break;
            } else {
                return fail(std::string("invalid option -- '") + c + "'");
            }
        }
    }
    // Tested after the loop because the two may come in either order.
    if (!r.Colour.empty() && !r.Files.empty())
        return fail("a colour and files to open cannot be given together");
    return r;
}

bool DisplayAvailable(const std::string& Platform, const char* Display, const char* WaylandDisplay) {
    // "xcb", "wayland", "wayland-egl", with or without ":options"; empty: Qt's default (xcb here).
    const std::string name = Platform.substr(0, Platform.find(':'));
    if (!name.empty() && name != "xcb" && name.rfind("wayland", 0) != 0) return true;
    const bool x11 = Display && *Display, wayland = WaylandDisplay && *WaylandDisplay;
    // With no platform named either display will do, but a named one needs its own: "xcb" with
    // only a Wayland display gives false.
    if (name.empty()) return x11 || wayland;
    return name == "xcb" ? x11 : wayland;
}

// The text repeats by hand what ParseCommandLine accepts, so a changed option must be changed in
// both places. "testintel" and "testsave" are accepted but not listed.
std::string CommandLineHelpText(const std::string& Program) {
    return "Usage: " + Program +
           " [OPTION]... [ARTWORK]...\n"
           "Paint with watercolour, ink and oil on simulated paper.\n"
           "\n"
           "Opens ARTWORK (a .qaw file) in the main window; of several, the first that exists\n"
           "opens and a notice names the others. When Lumiwash is already running, the files\n"
           "(or the colour) go to its window and this start ends.\n"
           "\n"
           "  -d, --debug            show the debug console from the start and log the\n"
           "                           brush-pen sensor\n"
           "  -b, --bench            run the simulation benchmark once the start has ended\n"
           "                           (its score shows in Help > System Information)\n"
           "  -c, --colour=RRGGBB    put the colour (six hexadecimal digits) on the brush,\n"
           "                           as a colour-capture pen does; --color is the same\n"
           "      --compat           compatibility mode: the stylus and the ink layer are\n"
           "                           off and the debug console shows\n"
           "  -h, --help             display this help and exit\n"
           "  -V, --version          output version information and exit\n"
           "      --                 every word after it is a file name\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, -display DISPLAY, -reverse, ...)\n"
           "are passed on to Qt. The older forms \"debug\" (as the first word), \"bench\",\n"
           "\"comp\" and \"-comp\" are still taken; to open a file of one of those names,\n"
           "write it as ./bench.\n"
           "\n"
           "Settings, presets and auto-saved artworks are kept in\n"
           "$XDG_DATA_HOME/Lumiwash/Lumiwash x64/ (~/.local/share/Lumiwash/Lumiwash x64/).\n"
           "\n"
           "Exit status: 0 when the program ends normally, 1 when it cannot start (no\n"
           "display, no OpenGL 3.3, a folder it cannot make), 2 for a wrong command line.\n"
           "\n"
           "See the lumiwash(1) manual page and docs/user-guide.md.\n";
}

std::string CommandLineVersionText() {
    return std::string("Lumiwash ") + LW_VERSION + " (built " + BuildDateText() + ")\n";
}

std::string CommandLineErrorText(const std::string& Program, const std::string& Error) {
    return Program + ": " + Error + "\nTry '" + Program + " --help' for more information.\n";
}

} // namespace lw
