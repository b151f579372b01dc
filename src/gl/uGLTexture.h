#pragma once
// 2-D textures: move-only handles of GL texture objects. A texture holds either a blank image (only
// a size; render passes write it) or a picture (32-bit pixels kept in memory and uploaded). The GL
// storage is (re)built lazily at the next use after a change of size, format or picture, so callers
// may set size and format freely: nothing is reallocated when they do not change.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "uPixels32.h"
#include "uTypes.h"

namespace lw {

enum TGLTextureFormat { tfRGBA, tfRGBAFloat16, tfRGBAFloat32 };
enum TGLMinFilter { miNearest, miLinear, miNearestMipmapNearest, miLinearMipmapNearest, miNearestMipmapLinear,
                    miLinearMipmapLinear };
enum TGLMagFilter { maNearest, maLinear };
enum TGLTextureWrap { twClampToEdge, twRepeat, twClampToBorder, twMirroredRepeat };
// Channel type of texels moved between a texture and main memory (always four channels, RGBA).
enum TTexelType { ttUnsignedByte, ttHalfFloat, ttFloat };

const char* TextureFormatName(TGLTextureFormat f);
// Bytes of one RGBA texel of the format on the GPU.
int TextureFormatTexelBytes(TGLTextureFormat f);
int TexelTypeChannelBytes(TTexelType t);
// The GL type enum (GL_UNSIGNED_BYTE, GL_HALF_FLOAT, GL_FLOAT) of a texel type.
uint32_t GLTexelType(TTexelType t);
// The natural read-back type of a format (8-bit: bytes; 16-bit float: halves; 32-bit float: floats).
TTexelType TexelTypeOf(TGLTextureFormat f);

enum TGLImageKind { ikBlank, ikPicture };

class TGLTexture {
public:
    TGLTexture() = default;
    ~TGLTexture();
    TGLTexture(TGLTexture&& o) noexcept;
    TGLTexture& operator=(TGLTexture&& o) noexcept;
    TGLTexture(const TGLTexture&) = delete;
    TGLTexture& operator=(const TGLTexture&) = delete;

    // Image.
    TGLImageKind ImageKind() const { return FKind; }
    // The image becomes a blank image of w x h; size changes only when it differs.
    void SetBlankSize(int32_t w, int32_t h);
    void SetBlankSize(TDim2D d) { SetBlankSize(d.Width, d.Height); }
    // The image becomes a picture; uploaded at the next use.
    void SetPicture(TPixels32 picture);
    const TPixels32* Picture() const { return FKind == ikPicture ? &FPicture : nullptr; }
    // Marks the image changed (the GPU copy is rebuilt at the next use).
    void Invalidate() { FDirty = true; }

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TDim2D Dim() const { return {FWidth, FHeight}; }
    TGLTextureFormat Format() const { return FFormat; }
    // Changes the texel format (only when it differs); the content is lost.
    void SetFormat(TGLTextureFormat f);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { FEnabled = on; }
    // Bytes the image takes on the GPU at level 0.
    std::size_t MemoryBytes() const;

    // Sampling state.
    TGLMinFilter MinFilter() const { return FMinFilter; }
    TGLMagFilter MagFilter() const { return FMagFilter; }
    void SetMinFilter(TGLMinFilter f);
    void SetMagFilter(TGLMagFilter f);
    bool UsesMipmaps() const;
    TGLTextureWrap WrapS() const { return FWrapS; }
    TGLTextureWrap WrapT() const { return FWrapT; }
    void SetWrap(TGLTextureWrap s, TGLTextureWrap t);
    glm::vec4 BorderColor() const { return FBorder; }
    void SetBorderColor(glm::vec4 c);

    // True once the GL object and its storage exist and are up to date.
    bool IsAllocated() const { return FHandle != 0 && !FDirty; }
    // Creates or rebuilds the GL object and its storage when needed.
    void EnsureAllocated();
    // Builds the mipmap chain from level 0.
    void GenerateMipmaps();
    // Reads level 0 whole as RGBA of `type` into dst (Width x Height texels, row 0 first).
    void ReadImage(TTexelType type, void* dst, std::size_t dstBytes);
    // Replaces a rectangle of level 0 with RGBA texels of `type` (rows of w texels, tightly packed).
    void WriteRegion(int32_t x, int32_t y, int32_t w, int32_t h, TTexelType type, const void* src);
    // Copies the rectangle (x, y, w, h) of src's level 0 into the same place of this texture's level 0,
    // texel for texel, without a draw: false (nothing done) unless the context can copy images and both
    // textures have the same format and size and no mipmaps. On a software rasteriser this is a
    // memory copy on the calling thread, where a draw would start the rasteriser's threads once more;
    // callers keep it for small rectangles.
    bool CopyRegionFrom(TGLTexture& src, int32_t x, int32_t y, int32_t w, int32_t h);
    // Level 0 read back as a 32-bit picture (8-bit channels; floats are clamped to 0..1).
    TPixels32 ToPixels32();

    // The GL object name (GL layer only; 0 before the first use).
    uint32_t GLHandle();

    // Counts the writes to the texture's texels: an allocation or upload, a region written, a bind as
    // a render or blit target, a move of other storage into it. Whoever needs to know that the texels
    // may have changed since it last looked compares two counts (no GPU work, no read-back).
    uint64_t WriteCount() const { return FWrites; }
    void CountWrite() { ++FWrites; }
    // A write of the texels in (x, y, w, h) only: remembered with its count, so a reader can ask
    // where the texels changed.
    void CountWrite(int32_t x, int32_t y, int32_t w, int32_t h);
    // The last write was not kept to its rectangle after all (a draw widened its scissor).
    void ForgetLastWriteRect();
    // The union of the texels written since the count `since` (empty: none): false when a write since
    // then was not a rectangle (a whole write, an upload, a move) or is forgotten.
    bool WrittenSince(uint64_t since, TMyRect& box) const;
    // Unique to this texture object among all made in the process: a reader that kept a texture's
    // counts tells by it that the object it sees now is the same one.
    uint64_t Serial() const { return FSerial; }

private:
    void ApplySampling();
    void Release() noexcept;

    uint32_t FHandle = 0;
    bool FDirty = true;
    TGLImageKind FKind = ikBlank;
    TPixels32 FPicture;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TGLTextureFormat FFormat = tfRGBA;
    bool FEnabled = true;
    TGLMinFilter FMinFilter = miLinear;
    TGLMagFilter FMagFilter = maLinear;
    TGLTextureWrap FWrapS = twClampToEdge;
    TGLTextureWrap FWrapT = twClampToEdge;
    glm::vec4 FBorder{0.0f, 0.0f, 0.0f, 0.0f};
    uint64_t FWrites = 0;
    uint64_t FSerial = NextSerial();
    static uint64_t NextSerial();
    // Runs of rectangle writes, oldest first: counts First..Last wrote within the box. Equal boxes in
    // a row share a run; when all are taken, the two neighbouring runs with the smallest union merge
    // (a coarser box over the same counts), so small boxes stay small beside a large one.
    struct TRectWrite {
        uint64_t First = 0, Last = 0;
        TMyRect Box;
    };
    static constexpr std::size_t kRectWrites = 16;
    std::array<TRectWrite, kRectWrites> FRectWrites{};
    std::size_t FRectWriteCount = 0;
};

} // namespace lw
