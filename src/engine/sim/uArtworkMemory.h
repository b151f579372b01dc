#pragma once
// The status line of the artwork's GPU memory: active layer (with the distance maps), inactive
// layers, screen cache, thumbnails, undo history and the GPU's free memory, in megabytes.
#include <cstdint>
#include <string>

namespace lw {

struct TArtworkMemory {
    int32_t Active = 0, Inactive = 0, Cache = 0, Thumbnails = 0, Undo = 0, Free = 0;
};

// "Act:12 MB Inact:... Free:2.50 GB" (amounts above 1024 MB in gigabytes).
std::string ArtworkMemoryLine(const TArtworkMemory& m);

} // namespace lw
