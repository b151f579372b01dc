#pragma once
// Where the report mail meets the rest of the program: the one network manager (made here at
// start-up with the mail settings of "Online.ini"), the usage-data module's sender (the error report
// at quit under its progress window, the system information), the usage report 30 s after the start
// when the user allows it, the install notice before an update installs, the system-information
// dialog's status texts, and the developer page's "Upload" (file exchange) and "Display IP". Part of
// the program's composition at start-up; the returned guard unbinds everything and frees the
// manager (which waits up to 15 s for network activity still running).
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace lw {

class TFormMain;
class TFormSettings;
class TModUserData;
class TNetworkManager;
class TSettingsModel;
class TTimer;

[[nodiscard]] std::shared_ptr<void> BindNetwork(TFormMain& Main, TFormSettings* Settings, TSettingsModel& Model,
                                                TModUserData& UserData);

// The usage-data module's sender: the error report (SendErrorReport, over Owner) and every other
// report through the manager, with the address line.
void BindReportMail(TModUserData& UserData, TNetworkManager& Manager, std::function<QWidget*()> Owner);
// The usage report's timer (of the program's clock; disabled, to be enabled after the start): every
// 30 s it asks MayReport (the window is initialised, the program is not quitting, the user allows
// it); the first yes stops it and, when online, starts the report in the background.
std::shared_ptr<TTimer> MakeUsageReportTimer(TNetworkManager& Manager, TModUserData& UserData,
                                             std::function<bool()> MayReport);

// Runs Send on a worker thread while this thread's events keep flowing (windows stay painted and
// buttons clickable); returns its result.
bool RunKeepingEventsFlowing(const std::function<bool()>& Send);

// Runs Send (which mails through the program's network manager) with the manager's status texts
// ("Information sent.") shown in Label meanwhile.
bool SendShowingStatus(QLabel* Label, const std::function<bool()>& Send);

// The error report at quit: mail time-out 3000 ms, the progress window "Sending Error Report"
// whose Abort drops the connection so that quitting goes on at once.
bool SendErrorReport(TNetworkManager& Manager, QWidget* Owner, const std::vector<std::string>& Lines);

// The install notice: "Update <new> <- <current>" from the install account to the usage address,
// with the update source's last path part, the installer's name and the address line.
bool SendInstallUpdateNotice(TNetworkManager& Manager, const std::string& UpdateFileName, const std::string& Host,
                             const std::string& NewVersion, const std::string& CurrentVersion);

// The usage report's title: the external address with its last part as "*" ("*" in front for a
// first run).
std::string UsageReportTitle(const std::string& Address, bool NewUser);

} // namespace lw
