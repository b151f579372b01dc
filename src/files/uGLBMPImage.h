#pragma once
// Windows BMP files: the reader of textures loaded from BMP files and the writer of the artwork's
// exchange format (every texture as an upright 32-bit BGRA file, alpha in the fourth byte).
//
// The image holds its pixels bottom row first, four bytes a pixel in RGBA order, like a texture read
// back from the GPU. The reader takes 1, 4, 8, 16, 24 and 32 bits a pixel, RLE4 and RLE8, bit fields
// and top-down files; files without alpha become opaque.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "uErrors.h"
#include "uGLUtils.h"

namespace lw {

class TGLTexture;

// A raster file that cannot be read (the message says why).
class EInvalidRasterFile : public ELumiwash {
public:
    explicit EInvalidRasterFile(const std::string& msg) : ELumiwash(msg) {}
};

class TGLBMPImage {
public:
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    // RGBA, bottom row first.
    const std::vector<uint8_t>& Data() const { return FData; }
    void SetData(int32_t w, int32_t h, std::vector<uint8_t> rgbaBottomUp);
    const std::string& ResourceName() const { return FResourceName; }
    bool TopDown() const { return FTopDown; }

    // Texture row 0 is the bottom row: the texels as 8-bit RGBA.
    void AssignFromTexture(TGLTexture& texture);

    // Raises EInvalidRasterFile: "File %s not found", "Invalid BMP header", "Bad BMP compression
    // mode", "Top-down bitmaps cannot be compressed", "Bad BMP RLE chunk at row R, col C, file offset
    // $HEX" and the like.
    void LoadFromFile(const std::filesystem::path& fileName);
    void LoadFromStream(std::istream& s);
    void LoadFromData(const std::string& data);
    // An empty image is refused (EInvalidRasterFile). The file is written whole or not at all.
    void SaveToFile(const std::filesystem::path& fileName);
    void SaveToStream(std::ostream& s) const;

    // New pictures of the image (top row first); nullptr for an empty image. The 24-bit one is opaque.
    std::unique_ptr<TBitmap32> Create32BitsBitmap() const;
    std::unique_ptr<TBitmap32> Create24BitsBitmap() const;

private:
    int32_t FWidth = 0, FHeight = 0;
    std::vector<uint8_t> FData;
    bool FTopDown = false;
    std::string FResourceName;
};

// Writes <fileNameNoExt>.bmp of the texture through TGLBMPImage.
void SaveTextureAsBMP(const std::string& fileNameNoExt, TGLTexture& texture);

} // namespace lw
