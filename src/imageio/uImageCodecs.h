#pragma once
// Image file formats: PNG, JPEG and BMP decoding, PNG and JPEG encoding, and resampling of 32-bit
// pictures. No GL here: the GPU layer only tells the decoders the largest side it can hold.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "uPixels32.h"

namespace lw {

// The longest side a decoder accepts: what the registered limit gives (the GPU layer registers the
// current context's maximum texture size), or kMaxImageSideWithoutGL when it gives nothing (no limit
// registered, or no context current). Decoders check it (and a pixel-count limit) before they take
// any memory for the picture.
inline constexpr int32_t kMaxImageSideWithoutGL = 16384;
using TImageSideLimit = int32_t (*)();
void SetImageSideLimit(TImageSideLimit limit);
int32_t MaxImageSide();

// Decoders (each raises ELumiwash with the reason for data it cannot read, among them a picture
// larger than MaxImageSide and data that ends before the picture does). DecodePNG: DrawMode is
// dmBlend when the PNG carries transparency (alpha channel or a transparent colour), dmOpaque
// otherwise. JPEG and BMP pictures are opaque (dmOpaque) except a 32-bit BMP with an alpha mask.
// DecodeImage picks the decoder by the data's signature (PNG, JPEG, BMP).
TPixels32 DecodePNG(std::string_view data);
TPixels32 DecodeJPEG(std::string_view data);
TPixels32 DecodeBMP(std::string_view data);
TPixels32 DecodeImage(std::string_view data);
// Reads and decodes an image file; raises ELumiwash when it cannot be read or decoded.
TPixels32 LoadImageFile(const std::filesystem::path& file);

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

// PNG encoding of a 32-bit picture with its alpha. Progress receives the percentage done (0..100)
// between rows, outside the encoder's own frames: an exception it throws stops the encoding and
// reaches the caller unchanged.
using TPNGProgressEvent = std::function<void(float percent)>;
std::string EncodePNG(const TBitmap32& bmp, const TPNGProgressEvent& progress = {});
// Encodes the bitmap and writes the file (atomically: a failure leaves an existing file as it was).
// False when anything fails; an exception of the progress (the user's abort) is passed on, with no
// file written.
bool SaveBitmap32AsPNG(const TBitmap32& bmp, const std::filesystem::path& file,
                       const TPNGProgressEvent& progress = {});
// JPEG at quality 1..100 (clamped); alpha is dropped. Raises ELumiwash when encoding fails.
std::string EncodeJPEG(const TBitmap32& bmp, int quality);
bool SaveBitmap32AsJPEG(const TBitmap32& bmp, const std::filesystem::path& file, int quality);
// Resamples the bitmap in place to w x h with a bilinear filter (pixel centres aligned, edges
// clamped). A size below 1 gives an empty bitmap.
void ResizeBitmap32(TBitmap32& bmp, int w, int h);

} // namespace lw
