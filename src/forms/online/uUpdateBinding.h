#pragma once
// Where the updater and the help window meet the rest of the program: the one updater (made here at
// start-up), the Help menu's "Help" (F1) and "Update", the App Menu's update and help buttons, the
// start page's quiet check, update notice and update button, the start-up check after the start,
// the download-error switch of both update buttons to the other server, the help window's placement
// in the main configuration file and the language change. Part of the program's composition at
// start-up; the returned guard unbinds everything, frees the help window and the updater.
#include <memory>

namespace lw {

class TAutoUpdater;
class TFormHelp;
class TFormMain;
class TFormSettings;
class TFormWelcome;
class TSettingsModel;
struct TWelcomeStartState;

// Settings may be nullptr (nothing is stored, no App Menu).
[[nodiscard]] std::shared_ptr<void> BindUpdatesAndHelp(TFormMain& Main, TFormSettings* Settings,
                                                       TSettingsModel& Model, TFormWelcome& Welcome,
                                                       std::shared_ptr<TWelcomeStartState> Start);

// The program's updater and help window while bound (tests); nullptr otherwise.
TAutoUpdater* ProgramUpdater();
TFormHelp* ProgramHelpWindow();

} // namespace lw
