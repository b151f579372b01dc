#pragma once
// The main window's "Developer" menu, shown only at the developer user level: the texture view on
// and off (following the settings' channel combo), its channel submenu, the vis-shader choice and
// the OpenGL information.
namespace lw {

class TFormMain;
class TFormSettings;

void BuildDeveloperMenu(TFormMain& main, TFormSettings& settings);

} // namespace lw
