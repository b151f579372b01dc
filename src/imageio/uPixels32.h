#pragma once
// The 32-bit picture in main memory that the image codecs produce and take, and that textures
// upload.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lw {

enum TDrawMode { dmOpaque, dmBlend };

// Each pixel is 0xAARRGGBB, that is the bytes blue, green, red, alpha in memory order; row 0 is the
// top row (and becomes texture row 0).
struct TPixels32 {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;
    TDrawMode DrawMode = dmOpaque;

    void SetSize(int32_t w, int32_t h, uint32_t fill = 0);
    uint32_t& At(int32_t x, int32_t y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// The name the picture helpers use for it.
using TBitmap32 = TPixels32;

} // namespace lw
