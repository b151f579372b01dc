#pragma once
// Where the quick colour picker meets the program, bound once with the colour panel: how it is made
// (with the colour panel, the blend row and its stored values), the double Alt and F8 that pop it up
// at the pointer, Esc and a press on the canvas that close it, the frame loop's loading while the
// pen presses its square, the settings window's step that drops its base bar's frame, the panel's
// dragger that mirrors adjustments into it, and the Colour menu's "Quick Colour Picker".
namespace lw {

class TFormMain;
class TFormSettings;
class TSettingsModel;

void BindQuickColorPicker(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model);
// The picker as a tool window (made on first use, with the brush's deposit colour), or closed.
void ShowQuickPickerToolWindow(bool Shown);

} // namespace lw
