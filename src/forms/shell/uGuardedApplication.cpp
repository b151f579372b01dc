#include "uGuardedApplication.h"

#include <cstdio>
#include <exception>
#include <new>

#include "uProgress.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

std::function<void(const std::string& Msg)> TGuardedApplication::OnEventException;

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TGuardedApplication::ReportCurrentException() {
    std::string msg;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        msg = _("Out of memory.");
    } catch (const std::exception& e) {
        msg = e.what();
    } catch (...) {
        msg = _("Unknown error.");
    }
    // The error routine shows a box (its own event loop); whatever goes wrong in it stays here.
    try {
        if (OnEventException)
            OnEventException(msg);
        else
            TUsageLog::ErrorMessage(msg);
    } catch (...) {
        std::fprintf(stderr, "Lumiwash: %s\n", msg.c_str());
    }
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EUserAbort&) {
        // The user stopped a long operation: that is no error.
        return true;
    } catch (...) {
        ReportCurrentException();
        return true;
    }
}

} // namespace lw
