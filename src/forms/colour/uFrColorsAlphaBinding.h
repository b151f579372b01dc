#pragma once
// The colour panel's alpha and blend controls meet the program: the RGBA switch's rules from the
// painting's composition (with the artwork file and the layers panel they need), and the Colour
// menu's "Master Alpha -/+" ("{", "}"), "Deposition Blend -/+" ("<", ">") and the source alpha mode
// cycle (Shift+A), each with its screen hint.
class QMenu;

namespace lw {

class TFormMain;
class TFormSettings;

void BindColorAlphaControls(TFormMain& Main, TFormSettings& Settings, QMenu& ColourMenu);

} // namespace lw
