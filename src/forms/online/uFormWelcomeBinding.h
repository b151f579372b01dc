#pragma once
// Where the start page meets the rest of the program: the main window (opening a recent artwork,
// the help action, the update schedule, every artwork opened or saved entering the recent list, the
// after-start step that shows the page), the settings window (the App Menu's "Welcome Screen"
// button, the connectivity test of its update button, the close hooks of the panels) and the main
// settings file, where the page keeps its values under "FormWelcome". The returned guard writes the
// page's values into the main settings file and unbinds what it bound.
#include <memory>

namespace lw {

class TFormMain;
class TFormSettings;
class TFormWelcome;
class TSettingsModel;

struct TWelcomeStartState {
    bool OpenedFromCommandLine = false; // files named on the command line were opened
    bool Suppressed = false;            // never shown at the start (test runs that drive the canvas)
};

// Settings may be nullptr (tests of the main window alone: nothing is stored).
[[nodiscard]] std::shared_ptr<void> BindFormWelcome(TFormMain& Main, TFormSettings* Settings,
                                                    TSettingsModel& Model, TFormWelcome& Welcome,
                                                    std::shared_ptr<TWelcomeStartState> Start);

} // namespace lw
