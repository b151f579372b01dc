/*
 * Moves raw texels between a GPU texture and a stream through one buffer in main memory.
 * SaveToStream chains ReadFromGPU and WriteToStream, LoadFromStream chains ReadFromStream and
 * WriteToGPU, and both free the buffer when they succeed. PartOf gives the four steps the same
 * rectangle and byte count, so saving and loading agree as long as the mode and size fields do.
 * Init comes first; because it resets those sizes and none are written to the stream, a loading
 * caller has to set them after it.
 */
#include "uSimDataMan.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include "uErrors.h"
#include "uGLContext.h"
#include "uSimBase.h"

namespace lw {

bool TextureImageStripsMode = false;
bool TextureImageForceFloat = false;
std::function<void(const std::string& text)> OnTextureMemImageConsole;

namespace {
using TClock = std::chrono::steady_clock;
int64_t MsSince(TClock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t0).count();
}
const char* TypeName(TTexelType t) {
    switch (t) {
    case ttHalfFloat: return "GL_HALF_FLOAT";
    case ttFloat: return "GL_FLOAT";
    case ttUnsignedByte:
    default: return "GL_UNSIGNED_BYTE";
    }
}
} // namespace

void TTextureMemImage::Init(bool tiled, TGLContext* ctx, TGLTexture* stagingTexture) {
    // Copied once here, so a later change of the switch cannot alter which buffer slot this image
    // uses.
    Strips = TextureImageStripsMode;
    Texture = stagingTexture;
    BytesPerChannel = 1;
    TotalSize = 0;
    Width = Height = 0;
    FreeBuffers();
    Tiled = tiled;
    RenderingContext = ctx;
    ViewerHolds = nullptr;
}

// Both sets are cleared because Strips may have changed since the buffer was made.
void TTextureMemImage::FreeBuffers() {
    for (auto& b : TileBuffers) b.reset();
    for (auto& b : StripBuffers) b.reset();
}

TTexelType TTextureMemImage::TexelType() const {
    switch (BytesPerChannel) {
    case 2: return ttHalfFloat;
    case 4: return ttFloat;
    default: return ttUnsignedByte;
    }
}

TTextureMemImage::TPart TTextureMemImage::PartOf(int32_t col, int32_t row) const {
    TPart p;
    const int64_t texel = static_cast<int64_t>(BytesPerChannel) * 4;
    if (!Tiled) {
        p = {0, 0, Width, Height, TotalSize};
    } else if (Strips) {
        // The last strip takes the rows left over: a height of 770 gives three strips of 192 and
        // one of 194.
        int32_t sh = Height / 4;
        p.X = 0;
        p.Y = row * sh;
        p.Width = Width;
        p.Height = row == 3 ? Height - 3 * sh : sh;
        p.Bytes = Height == 0 ? 0 : static_cast<int64_t>(p.Height) * Width * texel;
    } else {
        // Tiles take no remainder, so both sides need to be multiples of 4 for the 16 parts to
        // cover the texture and for TotalSize / 16 to match one tile.
        int32_t tw = Width / 4, th = Height / 4;
        p = {col * tw, row * th, tw, th, TotalSize / 16};
    }
    return p;
}

void TTextureMemImage::Allocate(int64_t bytes) {
    auto& buf = FirstBuffer();
    // The old buffer goes before the new one is requested, so the two are not held at once.
    buf.reset();
    try {
        buf.reset(new uint8_t[static_cast<size_t>(bytes > 0 ? bytes : 1)]);
    } catch (const std::bad_alloc& e) {
        throw ELumiwash(std::string(e.what()) + " (asking for " + std::to_string(TotalSize / 1048576) +
                        "MB of main RAM)");
    }
}

int64_t TTextureMemImage::ReadFromGPU(TGLTexture& source, int32_t col, int32_t row, bool forceFloat) {
    BytesPerChannel = forceFloat ? 4 : TexelTypeChannelBytes(TexelTypeOf(source.Format()));
    Width = source.Width();
    Height = source.Height();
    // Widened before multiplying: 16384 x 16384 float texels take 4294967296 bytes, beyond 32
    // bits.
    TotalSize = static_cast<int64_t>(Width) * Height * BytesPerChannel * 4;
    TPart part = PartOf(col, row);
    Allocate(part.Bytes);
    auto t0 = TClock::now();
    try {
        TGLContextGuard guard(RenderingContext);
        if (!Tiled) {
            source.ReadImage(TexelType(), GetBuffer(), static_cast<size_t>(TotalSize));
        } else {
            if (!Texture) throw ELumiwash("No staging texture for a part read");
            if (!TexOp) throw ELumiwash("Texture operations are not initialised");
            Texture->SetFormat(source.Format());
            Texture->SetBlankSize(part.Width, part.Height);
            if (ViewerHolds != &source) {
                // Remembered again only after the copy has succeeded; later parts of the same
                // source then skip the full copy.
                ViewerHolds = nullptr;
                TexOp->CopyTextureToMemViewer(source);
                ViewerHolds = &source;
            }
            TexOp->CopyMemViewerToTextureBigToSmall(
                *Texture, TMyRect{part.X, part.Y, part.X + part.Width, part.Y + part.Height});
            Texture->ReadImage(TexelType(), GetBuffer(), static_cast<size_t>(part.Bytes));
        }
    } catch (const std::exception& e) {
        ViewerHolds = nullptr;
        throw ELumiwash(std::string(Tiled ? "Error reading data from GPU side in tiles" : "Error reading data from GPU side") +
                        ": " + e.what());
    }
    return MsSince(t0);
}

void TTextureMemImage::WriteToStream(std::ostream& s, int32_t col, int32_t row) const {
    TPart p = PartOf(col, row);
    if (p.Bytes > 0) s.write(reinterpret_cast<const char*>(GetBuffer()), static_cast<std::streamsize>(p.Bytes));
    if (!s) throw ELumiwash("Cannot write texture data to the stream");
}

void TTextureMemImage::ReadFromStream(std::istream& s, int32_t col, int32_t row) {
    TPart p = PartOf(col, row);
    Allocate(p.Bytes);
    if (p.Bytes > 0) s.read(reinterpret_cast<char*>(GetBuffer()), static_cast<std::streamsize>(p.Bytes));
    // Reading fewer bytes than asked sets the stream's fail bit, which turns a short file into an
    // error before anything is uploaded.
    if (!s) throw ELumiwash("Texture data ends early in the stream");
}

void TTextureMemImage::WriteToGPU(TGLTexture& target, int32_t col, int32_t row) {
    if (!GetBuffer()) throw ELumiwash("No texture data to upload");
    TGLContextGuard guard(RenderingContext);
    // With the switch on the buffer is taken as floats, so BytesPerChannel must be 4 for its size
    // to match.
    TTexelType t = TextureImageForceFloat ? ttFloat : TexelType();
    TPart p = PartOf(col, row);
    target.EnsureAllocated(); // a texture without a GL object gets one first
    target.WriteRegion(p.X, p.Y, p.Width, p.Height, t, GetBuffer());
    if (OnTextureMemImageConsole) OnTextureMemImageConsole(TypeName(t));
}

bool TTextureMemImage::SaveToStream(std::ostream& s, TGLTexture& source, int32_t col, int32_t row, int64_t& readMs,
                                    int64_t& writeMs) {
    // Times are added to the caller's totals, so they can be summed over the parts of a texture.
    readMs += ReadFromGPU(source, col, row, TextureImageForceFloat);
    auto t0 = TClock::now();
    WriteToStream(s, col, row);
    writeMs += MsSince(t0);
    FreeBuffers();
    return true;
}

void TTextureMemImage::LoadFromStream(std::istream& s, TGLTexture& target, int32_t col, int32_t row,
                                      int64_t& uploadMs, int64_t& readMs) {
    auto t0 = TClock::now();
    ReadFromStream(s, col, row);
    readMs += MsSince(t0);
    t0 = TClock::now();
    WriteToGPU(target, col, row);
    uploadMs += MsSince(t0);
    FreeBuffers();
}

} // namespace lw
