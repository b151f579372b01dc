#pragma once
// The settings window on the program's settings storages: its placement and its hosts' placements in
// the main configuration file, the restore of the main and "_extra" files in Init, the window's
// named handlers and named values (the main tab, the separated windows), and the save when the
// window goes. The returned object must outlive the window and its hosts.
#include <filesystem>
#include <memory>

class QWidget;

namespace lw {

class TFormSettings;
class TSettingsModel;

// A restored window comes whole onto the work area that holds most of it (the primary one when none
// does), shrunk to it when larger.
void BringOntoScreens(QWidget& Window);

std::shared_ptr<void> BindSettingsWindowStorages(TFormSettings& Form, TSettingsModel& Model,
                                                 const std::filesystem::path& ConfigFolder);

} // namespace lw
