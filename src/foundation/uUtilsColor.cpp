/*
 * Converts colours between the integer forms and float vectors, and between TColor and its
 * settings text. Conversions from TColor to a vector go through ColorToRGB, so a system colour is
 * looked up before its bytes are split. Conversions from vectors to bytes share UnitToByte, and
 * with it one rounding and wrapping rule. The installed resolver is the one piece of changeable
 * state and sits behind a mutex; the other functions depend on their arguments alone.
 */
#include "uUtilsColor.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include "uUtilsMath.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace lw {

namespace {

constexpr float kByteToUnit = 0.003921569f; // 1 / 255 as the program has always used it

// A light desktop palette ($00BBGGRR) for the classic system colour indices 0..30.
constexpr TColor kSystemPalette[31] = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 background
    0xD1B499, // 2 active caption
    0xDBCDBF, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xFCF7F4, // 11 inactive border
    0xABABAB, // 12 application work space
    0xD77800, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x000000, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3-D dark shadow
    0xE3E3E3, // 22 3-D light
    0x000000, // 23 info text
    0xE1FFFF, // 24 info background
    0xB5B5B5, // 25 (unused)
    0xCC6600, // 26 hot light
    0xEAD1B9, // 27 gradient active caption
    0xF2E4D7, // 28 gradient inactive caption
    0xFF9933, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

std::mutex gResolverLock;
TSystemColorResolver gResolver;

uint32_t UnitToByte(float c) {
    // Wraps within the byte as documented: no clamping.
    const double r = std::nearbyint(double(c) * 255.0);
    // NaN and infinity have no byte value, and converting them to an integer would be undefined,
    // so they give 0.
    if (!std::isfinite(r)) return 0;
    // The remainder is taken before the cast so that a huge value still fits the integer. 2.0
    // gives 510 and then 254; -1.0 gives -255, which the mask turns into 1.
    return uint32_t(int64_t(std::fmod(r, 256.0))) & 0xFFu;
}

} // namespace

void SetSystemColorResolver(TSystemColorResolver resolver) {
    std::lock_guard<std::mutex> lock(gResolverLock);
    gResolver = std::move(resolver);
}

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c)) return c;
    const int index = int(uint32_t(c) & 0xFF);
    {
        // The lock is held while the resolver runs, so a resolver must not resolve another system
        // colour or install a resolver: the mutex is not recursive. The mask clears the top byte,
        // so the answer is a plain colour.
        std::lock_guard<std::mutex> lock(gResolverLock);
        if (gResolver) return gResolver(index) & 0xFFFFFF;
    }
    // The index can be 0..255 but the palette ends at 30; higher ones fall through to black.
    if (index < int(std::size(kSystemPalette))) return kSystemPalette[index];
    return clBlack;
}

TColor32 VectorToColor32(const TVector4f& v) {
    return (UnitToByte(v.a) << 24) | (UnitToByte(v.r) << 16) | (UnitToByte(v.g) << 8) | UnitToByte(v.b);
}

TColor VectorToColor(const TVector4f& v) {
    return Color32ToWinColor(VectorToColor32(v));
}

TColor VectorToColor(const TVector3f& v) {
    return VectorToColor(TVector4f(v.r, v.g, v.b, 0.0f));
}

TColor Color32ToWinColor(TColor32 c) {
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return TColor(r | (g << 8) | (b << 16));
}

// A system colour has to go through ColorToRGB first. Passed directly, clBtnFace ($FF00000F) would
// give its index as red: $FF0F0000.
TColor32 WinColorToColor32(TColor c) {
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TVector4f ColorToVector4f(TColor c) {
    return ColorToVector4f(c, 1.0f);
}

TVector4f ColorToVector4f(TColor c, float alpha) {
    // The low byte of a system colour is an index, not red, so it must be resolved before the
    // channels are read.
    const TColor rgb = ColorToRGB(c);
    return TVector4f(float(GetRValue(rgb)) * kByteToUnit, float(GetGValue(rgb)) * kByteToUnit,
                     float(GetBValue(rgb)) * kByteToUnit, alpha);
}

TVector3f ColorToVector3f(TColor c) {
    const TVector4f v = ColorToVector4f(c);
    return TVector3f(v.r, v.g, v.b);
}

TVector4f Color32ToVector4f(TColor32 c) {
    return TVector4f(float((c >> 16) & 0xFF) * kByteToUnit, float((c >> 8) & 0xFF) * kByteToUnit,
                     float(c & 0xFF) * kByteToUnit, float((c >> 24) & 0xFF) * kByteToUnit);
}

TVector4f BytesToColorVector(uint8_t r, uint8_t g, uint8_t b) {
    return TVector4f(float(r) * kByteToUnit, float(g) * kByteToUnit, float(b) * kByteToUnit, 1.0f);
}

std::string IntToHexText(int32_t value) {
    char buf[16];
    // The unsigned cast prints negative values as their bit pattern, so clBtnFace becomes
    // "$FF00000F", which TextToColor reads back.
    std::snprintf(buf, sizeof buf, "$%08X", uint32_t(value));
    return buf;
}

namespace {

struct TColorName {
    TColor Color;
    const char* Name;
};

// The names written, then those only read.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},   {clMaroon, "clMaroon"}, {clGreen, "clGreen"},     {clOlive, "clOlive"},
    {clNavy, "clNavy"},     {clPurple, "clPurple"}, {clTeal, "clTeal"},       {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"},       {clLime, "clLime"},       {clYellow, "clYellow"},
    {clBlue, "clBlue"},     {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},     {clWhite, "clWhite"},
    {clNone, "clNone"},     {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}};
// Counts the entries from clBlack to clNone, so the table order matters. The entries after them
// are recognised on reading only: clCream is written as "$00F0FBFF".
constexpr int kWrittenNames = 17;

} // namespace

std::string ColorToText(TColor c) {
    for (int i = 0; i < kWrittenNames; ++i)
        if (kColorNames[i].Color == c) return kColorNames[i].Name;
    return IntToHexText(c);
}

std::optional<TColor> TextToColor(const std::string& text) {
    auto lower = [](std::string s) {
        for (char& ch : s)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string t = lower(text);
    for (const TColorName& n : kColorNames)
        if (lower(n.Name) == t) return n.Color;
    if (t.empty()) return std::nullopt;
    const bool hex = t[0] == '$';
    const std::string digits = hex ? t.substr(1) : (t[0] == '-' || t[0] == '+') ? t.substr(1) : t;
    // The length limits keep the number within what stoll can hold, so it cannot throw for range.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return std::nullopt;
    // Checked by hand because stoll would accept a second sign, leading blanks or trailing text.
    for (char ch : digits)
        if (!(std::isdigit(static_cast<unsigned char>(ch)) || (hex && std::isxdigit(static_cast<unsigned char>(ch)))))
            return std::nullopt;
    const long long v = std::stoll(digits, nullptr, hex ? 16 : 10) * (!hex && t[0] == '-' ? -1 : 1);
    // Hexadecimal text is a 32-bit pattern and may exceed INT32_MAX: "$FF00000F" becomes the
    // negative clBtnFace. Decimal text must fit the signed range, where the same colour is
    // "-16777201".
    if (!hex && (v < INT32_MIN || v > INT32_MAX)) return std::nullopt;
    return TColor(int32_t(uint32_t(v)));
}

TVector4f InvertColorVector(const TVector4f& v) {
    return TVector4f(1.0f - v.r, 1.0f - v.g, 1.0f - v.b, v.a);
}

TVector3f InvertVector3f(const TVector3f& v) {
    return TVector3f(1.0f - v.x, 1.0f - v.y, 1.0f - v.z);
}

TVector3f InvertVector3f(const TVector4f& v) {
    return TVector3f(1.0f - v.x, 1.0f - v.y, 1.0f - v.z);
}

TVector3f BlendOverWhite(const TVector4f& v) {
    return TVector3f(1.0f + (v.r - 1.0f) * v.a, 1.0f + (v.g - 1.0f) * v.a, 1.0f + (v.b - 1.0f) * v.a);
}

TVector4f BlendTowardColor(const TVector4f& current, const TVector4f& target, float t) {
    // The target is reached at t = 0.5, and a larger t goes past it. From 0.2 towards 0.6, t =
    // 0.25 gives 0.4.
    const float k = 2.0f * t;
    return TVector4f(current.r + (target.r - current.r) * k, current.g + (target.g - current.g) * k,
                     current.b + (target.b - current.b) * k, current.a + (target.a - current.a) * k);
}

TVector4f AnnulusTargetColor(bool useColor, const TVector4f& color) {
    return useColor ? color : TVector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

TVector4f BlinkTargetColor(float time, float period, const TVector4f& colorA, const TVector4f& colorB) {
    // The comparison is strict: with a period of 2, a remainder of exactly 1 still gives colorB.
    return FloatMod(time, period) > period * 0.5f ? colorA : colorB;
}

} // namespace lw
