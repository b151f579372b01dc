#pragma once
// The single-instance guard: unless the flag file "Multi.ins" exists in the per-user data folder, a
// second instance hands its parameters to the running one over a per-user local socket, asks it to
// come to the front and ends before it shows any window.
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "uCommon.h"
#include "uInstanceMessage.h"

class QLocalServer;

namespace lw {

// GetMultiInstanceFlagFile and SetAllowMultipleInstances: uCommon.h.

class TInstanceGuard : public QObject {
    Q_OBJECT
public:
    TInstanceGuard();
    ~TInstanceGuard() override;

    // True when this process may go on. False when another instance runs and received Params.
    // While this process is the one others hand over to, a restart (RestartApplication) calls
    // Release first, so the new process runs instead of handing its parameters back to this one.
    bool CheckSingleInstanceAtStart(const QStringList& Params);
    // Stops listening: a later instance no longer finds this one and goes on by itself.
    void Release();
    bool MultiInstanceAllowed() const { return FAllowed; }
    const std::string& MultiInstanceFlagFile() const { return FFlagFile; }

    // Raised on the main thread with the parameters another instance forwarded (maybe empty), from
    // the event loop after the message was acknowledged, never inside the socket's own handler.
    // An exception it raises goes to the program's error routine.
    std::function<void(const QStringList&)> OnForwarded;
    // A connection that has not sent a whole message within this time is dropped.
    int MessageTimeoutMs = 5000;
    // Runs after the first look for a running instance found none, before this one listens (tests
    // start a rival there).
    std::function<void()> OnBeforeListen;

    // The local socket instances meet at: one per user and data folder, in the user's runtime
    // folder when there is one (only the user can reach it), else a name in the temp folder.
    static std::string ServerName();

private:
    void AcceptConnections();
    void Deliver(const QStringList& Params);
    std::string FFlagFile;
    bool FAllowed = false;
    std::unique_ptr<QLocalServer> FServer;
};

} // namespace lw
