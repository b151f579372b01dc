#pragma once
// The developer page's row handlers, shared by its bindings.
#include <functional>
#include <memory>
#include <vector>

#include "uSettingDefs.h"

class QObject;

namespace lw {

class TSettingsModel;

// The page's row handlers, unsubscribed when the owner goes: On runs on every change of the row;
// Command is a button row: it runs when the row is pressed, and the row goes back to 0.
class TDebugRowHandlers {
public:
    TDebugRowHandlers(TSettingsModel& Model, QObject& Owner);
    void On(TSettingId Id, std::function<void()> Run) const;
    void Command(TSettingId Id, std::function<void()> Run) const;

private:
    TSettingsModel* FModel;
    std::shared_ptr<std::vector<int>> FTokens;
};

} // namespace lw
