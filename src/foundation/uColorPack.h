#pragma once
// The colour arithmetic the picker controls share: HSV and HSL in the pickers' integer ranges, the
// web-safe rounding, the hex text of a colour, CMYK, CIE XYZ and L*a*b* (from sRGB with the D65
// white) and the hint formatter that fills a picker's hint text from a colour.
//
// Colours are TColor ($00BBGGRR). Round is to the nearest integer with halves to the even neighbour.
// No Qt.
#include <string>

#include "uUtilsColor.h"

namespace lw {

struct THSV {
    int H = 0, S = 0, V = 0; // 0..360, 0..255, 0..255
};
struct THSL {
    int H = 0, S = 0, L = 0; // 0..360, 0..255, 0..255 (the pack's maxima)
};

// HSV to RGB in integer arithmetic (divisions truncate); hue 360 is taken as 0. The arguments are
// clamped to their ranges first.
TColor HSVtoColor(int H, int S, int V);
// RGB to HSV, the slider form (floating point, rounded).
THSV RGBToHSV(TColor C);
// RGB to HSV, the square's form (integer, MulDiv).
THSV RGBToHSVInt(TColor C);
// HSL to RGB over 360 / 255 / 255; saturation and lightness are clamped first.
TColor HSLtoColor(int H, int S, int L);
THSL RGBToHSL(TColor C);

// Each channel to the nearest of 0, 51, .. 255: (c + 25) div 51 * 51.
TColor GetWebSafe(TColor C);
// Red, green, blue as two upper-case hex digits each ("000000" for black).
std::string ColorToHex(TColor C);

struct TCMYK {
    int C = 0, M = 0, Y = 0, K = 0;
};
TCMYK RGBToCMYK(TColor C);

struct TCIEXYZ {
    double X = 0, Y = 0, Z = 0; // 0..~100
};
struct TCIELab {
    double L = 0, A = 0, B = 0;
};
TCIEXYZ RGBToXYZ(TColor C);
// L clamped to 0..100, a and b to -128..127.
TCIELab RGBToLab(TColor C);

// Replaces, in this order and every occurrence regardless of letter case, %hex, %cieL, %cieA, %cieB,
// %cieX, %cieY, %cieZ, %cieC, %cieH, %hslH, %hslS, %hslL, %hsvH, %hsvS, %hsvV, %r, %g, %b, %c, %m,
// %y, %k, %h, %s, %l and %v with the colour's values (whole numbers, hex text for the first).
std::string FormatHintText(const std::string& Format, TColor C);

} // namespace lw
