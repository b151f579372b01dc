#pragma once
// Image file formats: PNG, JPEG and BMP decoding, PNG and JPEG encoding, and resampling of 32-bit
// pictures. No GL here: the GPU layer only tells the decoders the largest side it can hold.
#include <cstdint>
#include <filesystem>
#include <functional>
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
