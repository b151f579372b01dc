#pragma once
// The program's command line, read before anything else is made: --help and --version answer
// without a display, a wrong option ends the start with exit code 2. GNU-style options, the words
// older scripts and desktop files pass ("debug" first, "bench", "comp", "-c RRGGBB"), and the
// options Qt reads itself (passed on to it untouched).
#include <string>
#include <vector>

namespace lw {

struct TCommandLine {
    enum TAction { caRun, caHelp, caVersion, caError };
    TAction Action = caRun;
    std::string Error;              // caError: what was wrong, one line without the program's name
    bool Debug = false;             // the debug console from the start, the brush-pen sensor's log
    bool Bench = false;             // the simulation benchmark once the start has ended
    bool Compat = false;            // compatibility mode: stylus and ink layer off, the debug console shown
    bool TestIntel = false;         // the texture operations free their staging memory after every copy
    std::string Colour;             // "RRGGBB" (upper case) for the brush; empty when none was given
    std::vector<std::string> Files; // artworks to open, made absolute against the start's folder
    std::string QtPlatform;         // the values of Qt's -platform and -display options, when given
    std::string QtDisplay;

    // What the main window and a running instance take: "-c" and the colour, or the files.
    std::vector<std::string> OpenParams() const;
};

// Args: argv without the program's name. WorkingDir: where relative file names are found (the
// program later makes its own folder the current one).
TCommandLine ParseCommandLine(const std::vector<std::string>& Args, const std::string& WorkingDir);

// The texts of --help and --version (each ends with a line break); Program: the name it was run by.
std::string CommandLineHelpText(const std::string& Program);
std::string CommandLineVersionText();
// Whether Qt can find a display: a platform that needs none (offscreen, minimal, ...), or an X11 or
// Wayland display named in the environment. Without one Qt's platform plug-in ends the process by
// abort(). Platform: the -platform option's value, else QT_QPA_PLATFORM (either may be empty).
bool DisplayAvailable(const std::string& Platform, const char* Display, const char* WaylandDisplay);

// The two lines on stderr after a wrong command line.
std::string CommandLineErrorText(const std::string& Program, const std::string& Error);

} // namespace lw
