#pragma once
// Carries one GPU texture through main memory: reads it back into a buffer, writes the buffer to a
// stream, reads it from a stream and uploads it into a texture. A large texture may move in parts
// (4 horizontal strips, or 4 x 4 tiles) so that only one part's worth of memory is held at a time.
//
// Texels are RGBA. The channel type follows the texture's format: 8-bit textures move as unsigned
// bytes, 16-bit float as halves, 32-bit float as floats; with the force-float switch (or a read
// asked for floats) every format moves as floats.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <memory>
#include <ostream>

#include "uGLTexture.h"

namespace lw {

class TGLContext;

// Copied into Strips by every Init (the artwork file code sets it by file version).
extern bool TextureImageStripsMode;
// Reads and uploads use floats.
extern bool TextureImageForceFloat;

struct TTextureMemImage {
    TGLContext* RenderingContext = nullptr;
    TGLTexture* Texture = nullptr; // staging texture of part reads
    int32_t BytesPerChannel = 1;
    std::unique_ptr<uint8_t[]> TileBuffers[16];
    std::unique_ptr<uint8_t[]> StripBuffers[4];
    int64_t TotalSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Tiled = false;
    bool Strips = false;
    // The source the operations' memory viewer holds since this image's last part read: the
    // following parts of the same source copy only their own rectangle from it. Init, a read of
    // another texture and a failed read forget it; a caller reading the parts of one texture back
    // to back carries it over its Init calls.
    const TGLTexture* ViewerHolds = nullptr;

    void Init(bool tiled, TGLContext* ctx, TGLTexture* stagingTexture);
    uint8_t* GetBuffer() const { return Strips ? StripBuffers[0].get() : TileBuffers[0].get(); }
    void FreeBuffers();

    // Part geometry (column/row of a tile; strips use column 0 and the strip as row).
    struct TPart {
        int32_t X = 0, Y = 0, Width = 0, Height = 0;
        int64_t Bytes = 0;
    };
    TPart PartOf(int32_t col, int32_t row) const;

    // Reads the texture (or the part) back; returns the milliseconds the read took.
    int64_t ReadFromGPU(TGLTexture& source, int32_t col, int32_t row, bool forceFloat);
    void WriteToStream(std::ostream& s, int32_t col, int32_t row) const;
    // Width, Height, BytesPerChannel and TotalSize must be set first.
    void ReadFromStream(std::istream& s, int32_t col, int32_t row);
    // Uploads into the target, which already has its full size and format.
    void WriteToGPU(TGLTexture& target, int32_t col, int32_t row);

    // Read, write, free. True once the data is in the stream: a failed read (a GL error) or write
    // raises. How long the read took says nothing about it; a fast driver reads megabytes in 0 ms.
    bool SaveToStream(std::ostream& s, TGLTexture& source, int32_t col, int32_t row, int64_t& readMs,
                      int64_t& writeMs);
    void LoadFromStream(std::istream& s, TGLTexture& target, int32_t col, int32_t row, int64_t& uploadMs,
                        int64_t& readMs);

private:
    std::unique_ptr<uint8_t[]>& FirstBuffer() { return Strips ? StripBuffers[0] : TileBuffers[0]; }
    void Allocate(int64_t bytes);
    TTexelType TexelType() const;
};

// Diagnostic lines of the upload ("GL_UNSIGNED_BYTE", "GL_HALF_FLOAT", "GL_FLOAT").
extern std::function<void(const std::string& text)> OnTextureMemImageConsole;

} // namespace lw
