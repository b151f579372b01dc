#pragma once
// Reading a texture back without waiting for the GPU (a pixel-pack buffer and a fence).
#include <cstddef>
#include <cstdint>
#include <string>

#include "uGLTexture.h"

namespace lw {

// Reads rows of a texture's level 0 into a pixel-pack buffer without waiting for the GPU: Start
// issues the read and a fence after it; Ready asks the fence; Take maps the buffer a frame later and
// hands the texels over (RGBA of the type asked, rows of the texture's width, tightly packed, in the
// order glGetTexImage gives them). A reader without a sub-image read (below GL 4.5 and without
// ARB_get_texture_sub_image) reads whole textures only: CanReadRows says so. Made, used and freed
// with the context it started in current.
class TGLTextureRowReader {
public:
    TGLTextureRowReader() = default;
    ~TGLTextureRowReader();
    TGLTextureRowReader(const TGLTextureRowReader&) = delete;
    TGLTextureRowReader& operator=(const TGLTextureRowReader&) = delete;

    // The current context reads a band of rows (not only whole textures).
    static bool CanReadRows();
    // Issues the read of rows y .. y + h - 1. Raises EGLError (a read already pending, rows outside).
    void Start(TGLTexture& texture, int32_t y, int32_t h, TTexelType type);
    bool Pending() const { return FFence != nullptr; }
    // The read has ended on the GPU (never waits).
    bool Ready();
    // Waits for the read when it has not ended, and appends its bytes to dst.
    void Take(std::string& dst);
    // Bytes of the pending read.
    std::size_t Bytes() const { return FBytes; }
    // Drops a pending read and the buffer.
    void Release() noexcept;

private:
    uint32_t FBuffer = 0;
    std::size_t FCapacity = 0, FBytes = 0;
    void* FFence = nullptr;
    const void* FContext = nullptr;
};

} // namespace lw
