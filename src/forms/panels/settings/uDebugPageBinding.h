#pragma once
// Binds the developer page's rows that reach the main window, the settle overlay and the file
// manager (the simulation binds its own), and the page's background colour button.
#include <functional>
#include <memory>
#include <vector>

#include "uSettingDefs.h"

class QObject;

namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;
class TSettingsModel;

void BindDebugPage(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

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
