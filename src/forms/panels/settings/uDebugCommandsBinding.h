#pragma once
// The developer page's commands that reach the main window, its dialogs and the other panels.
// Main thread only; called once by the composition root (through BindDebugPage).

#include <optional>
#include <string>

namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

void BindDebugCommands(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

// The key name a scrambled configuration key stands for; nothing for a text the scrambler cannot
// have written.
std::optional<std::string> DecodeKeyName(const std::string& Text);

// The acrylic blur alpha (0..255) of the developer page's percentage, halves to the even neighbour.
int AcrylicBlurAlphaOfPercent(double Percent);

} // namespace lw
