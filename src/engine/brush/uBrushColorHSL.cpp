/*
 * Converts 32-bit colours to hue, saturation and lightness and back. The hue is a fraction of a
 * full turn, and greys take a separate path in both directions because they have no hue to
 * compute.
 */
#include "uBrushColorHSL.h"

#include <algorithm>
#include <cmath>

namespace lw {

void RGBToHSL(TColor32 c, float& H, float& S, float& L) {
    const float R = float((c >> 16) & 0xFF) / 255.0f;
    const float G = float((c >> 8) & 0xFF) / 255.0f;
    const float B = float(c & 0xFF) / 255.0f;
    const float cmax = std::max(R, std::max(G, B));
    const float cmin = std::min(R, std::min(G, B));
    L = (cmax + cmin) * 0.5f;
    // Equal extremes would make d zero below, so greys, black and white leave here with hue and
    // saturation 0.
    if (cmax == cmin) {
        H = 0;
        S = 0;
        return;
    }
    const float d = cmax - cmin;
    S = L < 0.5f ? d / (cmax + cmin) : d / (2 - cmax - cmin);
    if (R == cmax)
        H = (G - B) / d;
    else if (G == cmax)
        H = 2 + (B - R) / d;
    else
        H = 4 + (R - G) / d;
    // Sixths of a turn become a fraction; magenta (255, 0, 255) gives -1, then -1/6, and wraps to
    // 5/6.
    H /= 6;
    if (H < 0) H += 1;
}

namespace {
uint32_t HueToByte(float m1, float m2, float hue) {
    // The callers shift the hue by a third either way, so it is brought back into 0 .. 1 first.
    hue -= std::floor(hue);
    float v;
    if (6 * hue < 1)
        v = m1 + (m2 - m1) * hue * 6;
    else if (2 * hue < 1)
        v = m2;
    else if (3 * hue < 2)
        v = m1 + (m2 - m1) * (2.0f / 3.0f - hue) * 6;
    else
        v = m1;
    return uint32_t(std::clamp(RoundHalfEven(255.0 * v), 0, 255));
}
} // namespace

TColor32 HSLToRGB(float H, float S, float L, uint8_t Alpha) {
    uint32_t r, g, b;
    if (S == 0) {
        r = g = b = uint32_t(std::clamp(RoundHalfEven(255.0 * L), 0, 255));
    } else {
        const float m2 = L <= 0.5f ? L * (1 + S) : L + S - L * S;
        const float m1 = 2 * L - m2;
        r = HueToByte(m1, m2, H + 1.0f / 3.0f);
        g = HueToByte(m1, m2, H);
        b = HueToByte(m1, m2, H - 1.0f / 3.0f);
    }
    return (uint32_t(Alpha) << 24) | (r << 16) | (g << 8) | b;
}

} // namespace lw
