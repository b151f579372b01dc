#pragma once
// The program's three colour forms and the conversions between them:
//   TColor    $00BBGGRR, red in the low byte ("Windows colour"); values with the top byte $FF name a
//             system colour (clBtnFace, ...), resolved by ColorToRGB; clNone ($1FFFFFFF) means none.
//   TColor32  $AARRGGBB, blue in the low byte, alpha in the high byte.
//   vectors   TVector4f (red, green, blue, alpha) or TVector3f (red, green, blue), each 0..1.
// Vector -> bytes multiplies by 255 and rounds half to even; bytes -> vector multiplies by the float
// 1/255. Nothing is clamped: an out-of-range channel wraps within its byte.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "uTypes.h"

namespace lw {

using TColor = int32_t;
using TColor32 = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: $FF000000 or the index of the colour (the classic desktop colour indices).
inline constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0xFF000000u | uint32_t(index));
}
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

inline constexpr bool IsSystemColor(TColor c) {
    return (uint32_t(c) & 0xFF000000u) == 0xFF000000u;
}

// Resolves a system colour to its current $00BBGGRR value; any other colour is returned as is.
// Without a resolver a fixed light desktop palette answers; the window layer may install one that
// reads its widget palette (an empty function restores the fixed palette).
TColor ColorToRGB(TColor c);
using TSystemColorResolver = std::function<TColor(int index)>;
void SetSystemColorResolver(TSystemColorResolver resolver);

inline constexpr uint8_t GetRValue(TColor c) {
    return uint8_t(c & 0xFF);
}
inline constexpr uint8_t GetGValue(TColor c) {
    return uint8_t((c >> 8) & 0xFF);
}
inline constexpr uint8_t GetBValue(TColor c) {
    return uint8_t((c >> 16) & 0xFF);
}
inline constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(r | (g << 8) | (b << 16));
}

// Each channel x 255, rounded half to even, kept to its low byte, packed as $AARRGGBB.
TColor32 VectorToColor32(const TVector4f& v);
// VectorToColor32 (alpha 0 for the RGB form), then Color32ToWinColor.
TColor VectorToColor(const TVector4f& v);
TColor VectorToColor(const TVector3f& v);
// Red and blue swapped, alpha dropped.
TColor Color32ToWinColor(TColor32 c);
// The colour's bytes with alpha 255; system colours are not resolved.
TColor32 WinColorToColor32(TColor c);
// System colours resolved, bytes / 255, alpha 1 or the given alpha.
TVector4f ColorToVector4f(TColor c);
TVector4f ColorToVector4f(TColor c, float alpha);
TVector3f ColorToVector3f(TColor c);
TVector4f Color32ToVector4f(TColor32 c);
TVector4f BytesToColorVector(uint8_t r, uint8_t g, uint8_t b);
// "$" and eight upper-case hexadecimal digits: the form colours are stored in settings.
std::string IntToHexText(int32_t value);
// The colour texts of palettes and pan lists: the 16 standard colours and clNone by name ("clRed"),
// every other colour as "$" and eight hexadecimal digits. Reading takes those names (any letter
// case, also clMoneyGreen, clSkyBlue, clCream and clMedGray), "$" hex and decimal numbers; anything
// else gives nothing.
std::string ColorToText(TColor c);
std::optional<TColor> TextToColor(const std::string& text);
// 1 - red, 1 - green, 1 - blue; alpha kept.
TVector4f InvertColorVector(const TVector4f& v);
TVector3f InvertVector3f(const TVector3f& v);
TVector3f InvertVector3f(const TVector4f& v);
// The colour composited over white: 1 + (c - 1) x alpha per channel.
TVector3f BlendOverWhite(const TVector4f& v);

// The colour arithmetic behind the indicator discs and rings of the canvas (the scene objects
// themselves live in the GL layer): each channel c + (target - c) x 2t.
TVector4f BlendTowardColor(const TVector4f& current, const TVector4f& target, float t);
// The ring's target: the colour, or opaque black when useColor is false.
TVector4f AnnulusTargetColor(bool useColor, const TVector4f& color);
// The blinking disc's target: colorA when FloatMod(time, period) > period x 0.5, else colorB.
TVector4f BlinkTargetColor(float time, float period, const TVector4f& colorA, const TVector4f& colorB);

} // namespace lw
