/*
 * Converts a TColor to and from HSV and HSL, and onward to CMYK, XYZ, Lab and hex text. Hue is in
 * degrees, the other HSV, HSL and CMYK parts run 0..255, and XYZ and Lab are doubles. RGBToLab
 * builds on RGBToXYZ, and FormatHintText gathers the results into one text. The functions keep no
 * state, so calls need no order.
 */
#include "uColorPack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace lw {

namespace {

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4. MulDiv
// below differs in this.
int RoundEven(double v) {
    return int(std::nearbyint(v));
}

int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// MulDiv: a * b / c rounded half away from zero, as the platform's routine.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits so it cannot overflow. Half the divisor then pushes it away
    // from zero: 60 * -1 / 8 becomes (-60 - 4) / 8 = -8, the exact value being -7.5.
    const long long p = (long long)a * b;
    const long long half = (c > 0 ? c : -c) / 2;
    const long long q = p >= 0 ? (p + half) / c : (p - half) / c;
    return int(q);
}

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

bool StartsWithNoCase(const std::string& s, size_t at, const char* key) {
    for (size_t i = 0; key[i]; ++i) {
        if (at + i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(key[i])))
            return false;
    }
    return true;
}

void ReplaceAllNoCase(std::string& s, const char* key, const std::string& value) {
    const size_t n = std::char_traits<char>::length(key);
    for (size_t at = 0; at + n <= s.size();) {
        if (StartsWithNoCase(s, at, key)) {
            s.replace(at, n, value);
            at += value.size();
        } else {
            ++at;
        }
    }
}

} // namespace

TColor HSVtoColor(int H, int S, int V) {
    H = Clamp(H, 0, 360);
    S = Clamp(S, 0, 255);
    V = Clamp(V, 0, 255);
    if (S == 0) return RGBColor(uint8_t(V), uint8_t(V), uint8_t(V));
    // 360 is the same hue as 0; left as it is, it would reach the default case and turn red into
    // magenta.
    if (H == 360) H = 0;
    // f is the position within a 60-degree sector, and 15300 is 255 * 60. For H 90, S 255, V 200:
    // f is 30, p 0 and q 100, so sector 1 gives red 100, green 200, blue 0.
    const int f = H % 60;
    const int p = V - S * V / 255;
    const int q = V - S * V * f / 15300;
    const int t = V - S * V * (60 - f) / 15300;
    int r = 0, g = 0, b = 0;
    switch (H / 60) {
    case 0: r = V, g = t, b = p; break;
    case 1: r = q, g = V, b = p; break;
    case 2: r = p, g = V, b = t; break;
    case 3: r = p, g = q, b = V; break;
    case 4: r = t, g = p, b = V; break;
    default: r = V, g = p, b = q; break;
    }
    return RGBColor(uint8_t(r), uint8_t(g), uint8_t(b));
}

THSV RGBToHSV(TColor C) {
    const int r = GetRValue(C), g = GetGValue(C), b = GetBValue(C);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    THSV o;
    o.V = mx;
    o.S = mx == 0 ? 0 : RoundEven(255.0 * (mx - mn) / mx);
    // S is 0 just when the three channels are equal, so d below cannot be 0.
    if (o.S == 0) return o;
    const double d = mx - mn;
    double h;
    if (r == mx)
        h = 60.0 * (g - b) / d;
    else if (g == mx)
        h = 60.0 * (b - r) / d + 120;
    else
        h = 60.0 * (r - g) / d + 240;
    if (h < 0) h += 360;
    // A hue just below red can round up to 360: 255, 0, 1 gives 359.76. HSVtoColor takes 360 as 0.
    o.H = RoundEven(h);
    return o;
}

// Whole-number variant of RGBToHSV. Rounding before the wrap keeps the hue below 360: for 255, 0,
// 1 MulDiv gives 0, so the hue is 0 where RGBToHSV returns 360.
THSV RGBToHSVInt(TColor C) {
    const int r = GetRValue(C), g = GetGValue(C), b = GetBValue(C);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    THSV o;
    o.V = mx;
    o.S = mx == 0 ? 0 : MulDiv(mx - mn, 255, mx);
    if (o.S == 0) return o;
    const int d = mx - mn;
    int h;
    if (r == mx)
        h = MulDiv(60, g - b, d);
    else if (g == mx)
        h = MulDiv(60, b - r, d) + 120;
    else
        h = MulDiv(60, r - g, d) + 240;
    if (h < 0) h += 360;
    o.H = h;
    return o;
}

TColor HSLtoColor(int H, int S, int L) {
    S = Clamp(S, 0, 255);
    L = Clamp(L, 0, 255);
    const double h = H / 360.0, s = S / 255.0, l = L / 255.0;
    if (s == 0) {
        const auto v = uint8_t(RoundEven(255 * l));
        return RGBColor(v, v, v);
    }
    const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s;
    const double m1 = 2 * l - m2;
    auto ch = [&](double x) {
        // Wraps the hue into 0..1, which is why H needs no clamp: -30 and 330 give the same
        // colour.
        x -= std::floor(x);
        double v;
        if (x < 1.0 / 6)
            v = m1 + (m2 - m1) * 6 * x;
        else if (x < 0.5)
            v = m2;
        else if (x < 2.0 / 3)
            v = m1 + (m2 - m1) * (2.0 / 3 - x) * 6;
        else
            v = m1;
        return uint8_t(Clamp(RoundEven(255 * v), 0, 255));
    };
    return RGBColor(ch(h + 1.0 / 3), ch(h), ch(h - 1.0 / 3));
}

THSL RGBToHSL(TColor C) {
    const double r = GetRValue(C) / 255.0, g = GetGValue(C) / 255.0, b = GetBValue(C) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    if (mx != mn) {
        const double d = mx - mn;
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h *= 60;
        if (h < 0) h += 360;
    }
    return {Clamp(RoundEven(h), 0, 360), Clamp(RoundEven(s * 255), 0, 255), Clamp(RoundEven(l * 255), 0, 255)};
}

TColor GetWebSafe(TColor C) {
    // Rounds to the nearest multiple of 51: 76 gives 51, 77 gives 102.
    auto w = [](int c) { return uint8_t((c + 25) / 51 * 51); };
    return RGBColor(w(GetRValue(C)), w(GetGValue(C)), w(GetBValue(C)));
}

std::string ColorToHex(TColor C) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
    return buf;
}

TCMYK RGBToCMYK(TColor C) {
    const int r = GetRValue(C), g = GetGValue(C), b = GetBValue(C);
    // K is the part all three inks share: 200, 100, 50 leaves 55, 155, 205, so K is 55 and C, M, Y
    // are 0, 100, 150.
    const int k = std::min({255 - r, 255 - g, 255 - b});
    return {255 - r - k, 255 - g - k, 255 - b - k, k};
}

TCIEXYZ RGBToXYZ(TColor C) {
    const double r = Linear(GetRValue(C) / 255.0), g = Linear(GetGValue(C) / 255.0),
                 b = Linear(GetBValue(C) / 255.0);
    return {100 * (0.4124564 * r + 0.3575761 * g + 0.1804375 * b),
            100 * (0.2126729 * r + 0.7151522 * g + 0.0721750 * b),
            100 * (0.0193339 * r + 0.1191920 * g + 0.9503041 * b)};
}

TCIELab RGBToLab(TColor C) {
    const TCIEXYZ x = RGBToXYZ(C);
    // The divisors are the XYZ of the white point, so 255, 255, 255 ends at L 100 with A and B
    // close to 0.
    const double fx = LabF(x.X / 95.047), fy = LabF(x.Y / 100.0), fz = LabF(x.Z / 108.883);
    TCIELab o{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
    o.L = std::clamp(o.L, 0.0, 100.0);
    o.A = std::clamp(o.A, -128.0, 127.0);
    o.B = std::clamp(o.B, -128.0, 127.0);
    return o;
}

std::string FormatHintText(const std::string& Format, TColor C) {
    C = ColorToRGB(C);
    const TCIELab lab = RGBToLab(C);
    const TCIEXYZ xyz = RGBToXYZ(C);
    const THSL hsl = RGBToHSL(C);
    const THSV hsv = RGBToHSV(C);
    const TCMYK k = RGBToCMYK(C);
    double hue = std::atan2(lab.B, lab.A) * 180 / 3.14159265358979323846;
    if (hue < 0) hue += 360;
    auto n = [](double v) { return std::to_string(RoundEven(v)); };
    std::string s = Format;
    // The order matters, since each key is replaced throughout before the next is tried. Were "%h"
    // to come before "%hex", it would put the hue there and leave "ex" behind; "%c" would break
    // the "%cie" keys likewise. The short "%h", "%s" and "%l" are HSL, "%v" is from HSV.
    const std::pair<const char*, std::string> steps[] = {
        {"%hex", ColorToHex(C)},
        {"%cieL", n(lab.L)},
        {"%cieA", n(lab.A)},
        {"%cieB", n(lab.B)},
        {"%cieX", n(xyz.X)},
        {"%cieY", n(xyz.Y)},
        {"%cieZ", n(xyz.Z)},
        {"%cieC", n(std::sqrt(lab.A * lab.A + lab.B * lab.B))},
        {"%cieH", n(hue)},
        {"%hslH", n(hsl.H)},
        {"%hslS", n(hsl.S)},
        {"%hslL", n(hsl.L)},
        {"%hsvH", n(hsv.H)},
        {"%hsvS", n(hsv.S)},
        {"%hsvV", n(hsv.V)},
        {"%r", n(GetRValue(C))},
        {"%g", n(GetGValue(C))},
        {"%b", n(GetBValue(C))},
        {"%c", n(k.C)},
        {"%m", n(k.M)},
        {"%y", n(k.Y)},
        {"%k", n(k.K)},
        {"%h", n(hsl.H)},
        {"%s", n(hsl.S)},
        {"%l", n(hsl.L)},
        {"%v", n(hsv.V)},
    };
    for (const auto& [key, value] : steps)
        ReplaceAllNoCase(s, key, value);
    return s;
}

} // namespace lw
