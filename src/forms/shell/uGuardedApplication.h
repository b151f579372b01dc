#pragma once
// The program's application object. Every event the program handles (the canvas's pointer, paint
// and resize events, menu and key actions, timers, queued calls, sockets) is delivered through
// notify; an exception that leaves a handler is caught there and goes to the one error routine
// (TUsageLog::ErrorMessage), and the program keeps running. Qt must never see an exception pass
// through its event loop.
#include <QApplication>

#include <functional>
#include <string>

namespace lw {

class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The error routine; TUsageLog::ErrorMessage unless a test puts another in.
    static std::function<void(const std::string& Msg)> OnEventException;
    // Reports the exception being handled (call from a catch block).
    static void ReportCurrentException();
};

} // namespace lw
