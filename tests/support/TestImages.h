#pragma once
// Small pictures and hand-made BMP files for the image tests.
#include <cstdint>
#include <string>

#include "uPixels32.h"

namespace lw::test {

// A w x h picture with red rising left to right, green top to bottom and blue fixed; alpha rises by row
// when asked, opaque otherwise.
inline TBitmap32 Gradient(int w, int h, bool alpha) {
    TBitmap32 b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.At(x, y) = (uint32_t(alpha ? 40 + 50 * y : 255) << 24) | (uint32_t(x * 255 / (w - 1)) << 16) |
                         (uint32_t(y * 255 / (h - 1)) << 8) | 0x40;
    return b;
}

inline void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF), s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF), Put16(s, v >> 16);
}

// A BMP with a 40-byte header (or 108 with masks) and the given rows (bottom-up unless height < 0).
inline std::string MakeBMP(int w, int h, int bpp, const std::string& pixelRows, const std::string& palette = {},
                           uint32_t compression = 0, const std::string& masks = {}) {
    const uint32_t header = masks.empty() ? 40 : 108;
    std::string s = "BM";
    const uint32_t offset = 14 + header + uint32_t(palette.size());
    Put32(s, offset + uint32_t(pixelRows.size()));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, header);
    Put32(s, uint32_t(w));
    Put32(s, uint32_t(h));
    Put16(s, 1);
    Put16(s, uint32_t(bpp));
    Put32(s, compression);
    Put32(s, uint32_t(pixelRows.size()));
    Put32(s, 2835), Put32(s, 2835);
    Put32(s, uint32_t(palette.size() / 4));
    Put32(s, 0);
    if (!masks.empty()) s += masks + std::string(header - 40 - masks.size(), '\0');
    return s + palette + pixelRows;
}

} // namespace lw::test
