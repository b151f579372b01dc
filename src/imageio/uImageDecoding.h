#pragma once
// Decoding beyond the plain decoders of uImageCodecs.h: at a reduced size, watched and stopped from
// another thread, with the picture's size read from its header first; and the room of large
// pictures taken on huge pages.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "uPixels32.h"

namespace lw {

// What a caller may ask of a decoding beyond the picture:
// - MinWidth x MinHeight: the smallest size it needs (0: the picture's own). A JPEG is then decoded
//   at the smallest of its reduced sizes (1/8 .. 8/8 of each side, rounded up) that still covers it
//   on both sides, at a fraction of the work; other formats come at their own size. The caller
//   resamples to the exact size it wants.
// - Percent: set to the share of rows decoded (0..100) as the decoding goes, for another thread to
//   show.
// - Stop: when another thread sets it, the decoding ends soon after with EDecodeStopped.
struct TDecodeOptions {
    int32_t MinWidth = 0, MinHeight = 0;
    std::atomic<int>* Percent = nullptr;
    const std::atomic<bool>* Stop = nullptr;
};
class EDecodeStopped : public std::runtime_error {
public:
    EDecodeStopped() : std::runtime_error("The picture's decoding was stopped") {}
};
TPixels32 DecodePNG(std::string_view data, const TDecodeOptions& options);
TPixels32 DecodeJPEG(std::string_view data, const TDecodeOptions& options);
TPixels32 DecodeImage(std::string_view data, const TDecodeOptions& options);
// The picture's size from the file's header alone (PNG, JPEG, BMP); false when the data is none of
// them or its header is unreadable.
bool ReadImageSize(std::string_view data, int32_t& width, int32_t& height);

// Reads and decodes an image file for a view of at most Side pixels a side: a JPEG comes at the
// smallest reduced size that still covers the picture fitted into that square, other formats whole.
// Width and Height get the file's picture size. Raises ELumiwash as LoadImageFile does.
TPixels32 LoadImagePreview(const std::filesystem::path& file, int32_t side, int32_t& width, int32_t& height);

// The largest side the decoders accept on the calling thread while it lives (a decoding moved to a
// worker thread takes the limit its owner read where the GL context is current).
class TImageSideLimitScope {
public:
    explicit TImageSideLimitScope(int32_t side);
    ~TImageSideLimitScope();
    TImageSideLimitScope(const TImageSideLimitScope&) = delete;
    TImageSideLimitScope& operator=(const TImageSideLimitScope&) = delete;

private:
    int32_t FSaved;
};

// Room for n pixels in `pixels` (its pixels kept), taken so that a large picture lands on huge pages
// where the system gives them on request (Linux transparent huge pages): filling a fresh 64 MB
// picture then costs a few dozen page faults instead of sixteen thousand, which on a virtual
// machine is most of a picture's decoding. SetSize takes its room this way.
void ReservePixels(std::vector<uint32_t>& pixels, size_t n);
// The same advice for any block the caller has just allocated and not yet touched.
void ReserveHugeFirst(void* data, size_t bytes);

} // namespace lw
