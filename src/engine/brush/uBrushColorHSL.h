#pragma once
// Hue, saturation and lightness (each 0 .. 1) of 32-bit colours, for the colour adjustments of the
// brush loading. The hue wraps around.
#include "uUtilsColor.h"

namespace lw {

void RGBToHSL(TColor32 c, float& H, float& S, float& L);
// Opaque to the given alpha byte.
TColor32 HSLToRGB(float H, float S, float L, uint8_t Alpha = 255);

} // namespace lw
