#pragma once
// The global preset group of the application page (Panel_Global_Desktop_Profile): the "GlobalPreset"
// preset manager's frame with its switch, on the program's TGlobalPreset record and the colour,
// brush, paper-material, effects and pan-set managers.

namespace lw {

class TFormMain;
class TFormSettings;
class TSettingsModel;

// Builds the group into the application page (after BindAppMenuPage) and binds the manager's storage,
// its save, switch and after-change events. Nothing without the program's preset sets.
void BindGlobalPresets(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);

} // namespace lw
