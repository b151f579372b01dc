#pragma once
// Where the local stroke-command web service meets the program: the control behind the control
// panel's "Start Server" button, bound to the network row, the main window's idle timer and screen
// hint, and freed with the control panel. Part of the program's composition at start-up.
namespace lw {

class TFormMain;
class TFormSettings;
class TSettingsModel;
class TWebServiceControl;

void BindWebService(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);
// The control made by BindWebService (a child of the panel), or nullptr.
TWebServiceControl* WebServiceControl(TFormSettings& Settings);

} // namespace lw
