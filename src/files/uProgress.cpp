/*
 * Stores each report in the base class, echoes it to the console if there is one, and turns a
 * user's abort into an exception that unwinds the running operation.
 */
#include "uProgress.h"

#include <cmath>

#include "uConsole.h"

namespace lw {

void TConsoleProgress::ShowMessage(const std::string& text) {
    TProgressReporter::ShowMessage(text);
    if (Console) Console->Display(text, 5);
}

void TConsoleProgress::SetDetailText(const std::string& text) {
    TProgressReporter::SetDetailText(text);
    if (Console && !text.empty()) Console->Display(text, 5, true);
}

void TConsoleProgress::ShowProgressSecondary(float fraction) {
    TProgressReporter::ShowProgressSecondary(fraction);
    // 0.37 gives 3 and prints "30%"; further calls below 0.4 print nothing. FLastTenth starts at
    // -1, so 0% is printed too.
    int tenth = static_cast<int>(std::floor(fraction * 10.0f));
    if (tenth == FLastTenth) return;
    FLastTenth = tenth;
    if (Console) Console->Display(std::to_string(tenth * 10) + "%", 5);
}

void TProgressReporter::OnPNGEncode(float percent) {
    ShowProgressSecondary(percent / 100.0f);
    CheckUserAbort(this);
}

void CheckUserAbort(const TProgressReporter* progress) {
    if (progress && progress->UserAbort()) throw EUserAbort("User Aborted");
}

} // namespace lw
