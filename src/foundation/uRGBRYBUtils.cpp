/*
 * Turns RGB colours into the colours RYB mode shows. A colour's bytes become a point in a cube,
 * RYBToRGB blends the eight corner colours of one shared table at that point, and ToByte brings
 * the result back to bytes. The setters change that table, so a later conversion uses the new
 * corners at once; the defaults are kept in a separate constant copy.
 */
#include "uRGBRYBUtils.h"

#include <cmath>

namespace lw {

namespace {

TRYBCorners MakeDefaultCorners() {
    return {TVector3f(1, 1, 1),          TVector3f(1, 0, 0),      TVector3f(0.163f, 0.373f, 0.6f),
            TVector3f(1, 1, 0),          TVector3f(1, 0.5f, 0),   TVector3f(0, 0.66f, 0.2f),
            TVector3f(0.5f, 0, 0.5f),    TVector3f(0.2f, 0.094f, 0)};
}

TRYBCorners& Table() {
    static TRYBCorners table = MakeDefaultCorners();
    return table;
}

uint8_t ToByte(float v) {
    const double x = std::nearbyint(double(v) * 255.0); // halves to even
    return uint8_t(x < 0 ? 0 : x > 255 ? 255 : x);
}

} // namespace

const TRYBCorners& DefaultRYBCorners() {
    static const TRYBCorners defaults = MakeDefaultCorners();
    return defaults;
}

const TRYBCorners& RYBCorners() {
    return Table();
}

void SetRYBCorners(const TRYBCorners& Corners) {
    Table() = Corners;
}

void ResetRYBCorners() {
    Table() = DefaultRYBCorners();
}

TVector3f RYBCubeInterpolate(const TRYBPoint& P, const TRYBCorners& C) {
    const float r = P.R, b = P.B, y = P.Y;
    const float r1 = 1.0f - r, b1 = 1.0f - b, y1 = 1.0f - y;
    // Each weight is rounded to a float after each product, as the corner order below adds them.
    const float w[8] = {float(r1 * b1) * y1, float(r * b1) * y1, float(r1 * b) * y1, float(r1 * b1) * y,
                        float(r * b1) * y,   float(r1 * b) * y,  float(r * b) * y1,  float(r * b) * y};
    TVector3f sum(0.0f);
    for (int i = 0; i < 8; ++i)
        sum = sum + C[size_t(i)] * w[i];
    return sum;
}

TVector3f RYBToRGB(const TRYBPoint& P) {
    return RYBCubeInterpolate(P, Table());
}

TRYBPoint RGBBytesToRYBPoint(uint8_t R, uint8_t G, uint8_t B) {
    // Red comes from missing green and blue from missing red. RGB (255, 0, 0) gives R = 1, B = 0,
    // Y = 1, which is corner 4, so the default table shows (255, 128, 0).
    return {float(1.0 - G / 255.0), float(1.0 - R / 255.0), float(1.0 - B / 255.0)};
}

TColor ColorToRYB(TColor C) {
    const TVector3f v = RYBToRGB(RGBBytesToRYBPoint(GetRValue(C), GetGValue(C), GetBValue(C)));
    return RGBColor(ToByte(v.x), ToByte(v.y), ToByte(v.z));
}

uint32_t Color32ToRYB(TColor32 C) {
    const TVector3f v = RYBToRGB(RGBBytesToRYBPoint(uint8_t(C >> 16), uint8_t(C >> 8), uint8_t(C)));
    return (uint32_t(ToByte(v.x)) << 16) | (uint32_t(ToByte(v.y)) << 8) | ToByte(v.z);
}

TColor32 Color32ToRYBColor32(TColor32 C) {
    const TColor rgb = RGBColor(uint8_t(C >> 16), uint8_t(C >> 8), uint8_t(C));
    const TColor ryb = ColorToRYB(rgb);
    return 0xFF000000u | (uint32_t(GetRValue(ryb)) << 16) | (uint32_t(GetGValue(ryb)) << 8) | GetBValue(ryb);
}

TColor32 Color32ToRYBKeepAlpha(TColor32 C) {
    return (C & 0xFF000000u) | (Color32ToRYBColor32(C) & 0x00FFFFFFu);
}

TColor RYBCornerToColor(const TVector3f& Corner) {
    return RGBColor(ToByte(Corner.x), ToByte(Corner.y), ToByte(Corner.z));
}

TVector3f RYBCornerFromColor(int Corner, TColor C) {
    if (Corner >= 0 && Corner < 8) {
        const TVector3f& d = DefaultRYBCorners()[size_t(Corner)];
        // Default orange has green 0.5, shown as byte 128. No byte divided by 255 gives exactly
        // 0.5, so the stored corner is returned instead of a converted one.
        if (RYBCornerToColor(d) == TColor(C & 0x00FFFFFF)) return d;
    }
    return ColorToVector3f(C);
}

void SetRYBCorner(int Corner, const TVector3f& RGB) {
    if (Corner < 0 || Corner >= 8) return;
    Table()[size_t(Corner)] = RGB;
}

} // namespace lw
