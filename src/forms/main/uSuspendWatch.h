#pragma once
// The suspend-and-resume watch over D-Bus: logind's PrepareForSleep(bool) on a bus (the system bus
// in the program, a session bus in tests). Installed as the platform facilities' watch, so that
// registering for sleep and wake-up notices goes through RegisterSuspendResume. Watching fails when
// the bus is not connected or nobody owns logind's name on it. A signal of the same name with other
// arguments is not delivered.
//
// Main thread only.
#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

namespace lw {

class TSuspendWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.login1";
    static constexpr const char* kPath = "/org/freedesktop/login1";
    static constexpr const char* kInterface = "org.freedesktop.login1.Manager";

    explicit TSuspendWatch(QDBusConnection Bus, QObject* Parent = nullptr);
    ~TSuspendWatch() override;
    bool Install(std::function<void(bool Sleeping)> Notify);
    void Remove();
    bool Watching() const { return FWatching; }

public slots:
    void PrepareForSleep(bool Sleeping);

private:
    QDBusConnection FBus;
    std::function<void(bool)> FNotify;
    bool FWatching = false;
};

// Installs a watch on Bus as the facilities' watch; the returned object must outlive its use (its
// end uninstalls it).
std::unique_ptr<TSuspendWatch> InstallSuspendWatch(QDBusConnection Bus);

} // namespace lw
