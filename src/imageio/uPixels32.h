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

// Room for n pixels in `pixels` (its pixels kept), taken so that a large picture lands on huge pages
// where the system gives them on request (Linux transparent huge pages): filling a fresh 64 MB
// picture then costs a few dozen page faults instead of sixteen thousand, which on a virtual
// machine is most of a picture's decoding. SetSize takes its room this way.
void ReservePixels(std::vector<uint32_t>& pixels, size_t n);
// The same advice for any block the caller has just allocated and not yet touched.
void ReserveHugeFirst(void* data, size_t bytes);

// The name the picture helpers use for it.
using TBitmap32 = TPixels32;

} // namespace lw
