#pragma once
// The settings window's pen profiles and brush-pen group in the running program: the pen-ID
// profiles on the switcher, the developer page's pen-ID group with its profile list, the brush-pen
// group on the application page with its sensor profiles, and what their handlers reach of the
// main window, the brush and the panels.
namespace lw {

class TBrushPenGroup;
class TFormMain;
class TPenIDProfiles;
class TFormSettings;
class TSettingsModel;

// Before the settings window's Init (the preset kinds are initialised): binds both.
void BindInputOptions(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);
// Once the brush-pen library was tried (loaded or not): the group shows with it and every brush-pen
// row reaches the manager.
void ApplyBrushPenGroup(TFormSettings& Settings);
// The bound pen profiles and brush-pen group of the window (nullptr before BindInputOptions).
TPenIDProfiles* PenIDProfilesOf(TFormSettings& Settings);
TBrushPenGroup* BrushPenGroupOf(TFormSettings& Settings);

} // namespace lw
