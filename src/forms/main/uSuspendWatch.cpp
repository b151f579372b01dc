/*
 * Turns the login service's sleep signal into calls of one stored callback. InstallSuspendWatch
 * gives the platform layer a pair of functions that reach Install and Remove; Install checks the
 * bus and the service's owner before it connects, and Remove ends the delivery.
 */
#include "uSuspendWatch.h"

#include <QDBusConnectionInterface>

#include <memory>

#include "uWin8API.h"

namespace lw {

TSuspendWatch::TSuspendWatch(QDBusConnection Bus, QObject* Parent) : QObject(Parent), FBus(std::move(Bus)) {}

TSuspendWatch::~TSuspendWatch() {
    Remove();
}

bool TSuspendWatch::Install(std::function<void(bool)> Notify) {
    // A new Install first drops the old watch, so when it then fails no watch is left, not even
    // the earlier one.
    Remove();
    if (!FBus.isConnected() || !FBus.interface()) return false;
    const auto owned = FBus.interface()->isServiceRegistered(kService);
    if (!owned.isValid() || !owned.value()) return false;
    FWatching = FBus.connect(kService, kPath, kInterface, "PrepareForSleep", this, SLOT(PrepareForSleep(bool)));
    if (FWatching) FNotify = std::move(Notify);
    return FWatching;
}

void TSuspendWatch::Remove() {
    if (!FWatching) return;
    FBus.disconnect(kService, kPath, kInterface, "PrepareForSleep", this, SLOT(PrepareForSleep(bool)));
    FWatching = false;
    FNotify = nullptr;
}

void TSuspendWatch::PrepareForSleep(bool Sleeping) {
    if (FNotify) FNotify(Sleeping);
}

std::unique_ptr<TSuspendWatch> InstallSuspendWatch(QDBusConnection Bus) {
    auto w = std::make_unique<TSuspendWatch>(std::move(Bus));
    TSuspendWatch* raw = w.get();
    SetSuspendResumeWatch({[raw](std::function<void(bool)> n) { return raw->Install(std::move(n)); },
                           [raw] { raw->Remove(); }});
    return w;
}

} // namespace lw
