/*
 * Keeps a GL texture object in step with a size, format, picture and sampling settings held in
 * memory. Changes to size, format or picture mark the storage dirty; EnsureAllocated, which the
 * methods that move texels run before they touch GL, then makes the name and storage. A side table
 * ties a name to the context it was made in, and LiveHere consults it before a name is deleted or
 * its parameters are changed. Alongside runs a write counter with a short list of rectangles, from
 * which a reader learns where texels changed since its last look.
 */
#include "uGLTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLState.h"
#include "uRectRegion.h"

namespace lw {

namespace {
// The context (by serial) each texture object's name was made in. A name means nothing in another
// context: deleting or reshaping it there would reach whichever texture of that context has the
// same name (two owners of one name, one of them reading back more texels than it allocated).
// Kept apart from the objects and never freed, so that textures destroyed at exit still find it.
// Main thread only, as every GL call.
std::unordered_map<const TGLTexture*, uint64_t>& NameOwners() {
    static auto* owners = new std::unordered_map<const TGLTexture*, uint64_t>();
    return *owners;
}

// The texture's name was made in the context current now.
bool LiveHere(const TGLTexture* t, uint32_t handle) {
    const TGLContext* c = TGLContext::Current();
    if (!handle || !c) return false;
    const auto it = NameOwners().find(t);
    return it != NameOwners().end() && it->second == c->Serial();
}

// Internal is the storage format; Format and Type only describe the null data pointer of a blank
// allocation, since pictures are uploaded as 8-bit BGRA whatever the format.
struct TFormatInfo {
    GLint Internal;
    GLenum Format;
    GLenum Type;
};

TFormatInfo InfoOf(TGLTextureFormat f) {
    switch (f) {
    case tfRGBAFloat16: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case tfRGBAFloat32: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case tfRGBA:
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

GLint GLMin(TGLMinFilter f) {
    switch (f) {
    case miNearest: return GL_NEAREST;
    case miNearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case miLinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case miNearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case miLinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
    case miLinear:
    default: return GL_LINEAR;
    }
}

GLint GLWrap(TGLTextureWrap w) {
    switch (w) {
    case twRepeat: return GL_REPEAT;
    case twClampToBorder: return GL_CLAMP_TO_BORDER;
    case twMirroredRepeat: return GL_MIRRORED_REPEAT;
    case twClampToEdge:
    default: return GL_CLAMP_TO_EDGE;
    }
}

} // namespace

const char* TextureFormatName(TGLTextureFormat f) {
    switch (f) {
    case tfRGBAFloat16: return "tfRGBAFloat16";
    case tfRGBAFloat32: return "tfRGBAFloat32";
    case tfRGBA:
    default: return "tfRGBA";
    }
}

int TextureFormatTexelBytes(TGLTextureFormat f) {
    switch (f) {
    case tfRGBAFloat16: return 8;
    case tfRGBAFloat32: return 16;
    case tfRGBA:
    default: return 4;
    }
}

uint32_t GLTexelType(TTexelType t) {
    switch (t) {
    case ttHalfFloat: return GL_HALF_FLOAT;
    case ttFloat: return GL_FLOAT;
    case ttUnsignedByte:
    default: return GL_UNSIGNED_BYTE;
    }
}

int TexelTypeChannelBytes(TTexelType t) {
    switch (t) {
    case ttHalfFloat: return 2;
    case ttFloat: return 4;
    case ttUnsignedByte:
    default: return 1;
    }
}

TTexelType TexelTypeOf(TGLTextureFormat f) {
    switch (f) {
    case tfRGBAFloat16: return ttHalfFloat;
    case tfRGBAFloat32: return ttFloat;
    case tfRGBA:
    default: return ttUnsignedByte;
    }
}

TGLTexture::~TGLTexture() { Release(); }

uint64_t TGLTexture::NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void TGLTexture::CountWrite(int32_t x, int32_t y, int32_t w, int32_t h) {
    ++FWrites;
    TRectWrite r;
    r.First = r.Last = FWrites;
    // Clipped to the texture, with the left and top edges as lower bounds so that the size is
    // never negative. In a texture 100 wide, x = -10 and w = 30 give 0 to 20, and x = 150 gives
    // the empty span 100 to 100.
    r.Box.Left = std::clamp(x, 0, FWidth);
    r.Box.Top = std::clamp(y, 0, FHeight);
    r.Box.Right = std::clamp(x + std::max(w, 0), r.Box.Left, FWidth);
    r.Box.Bottom = std::clamp(y + std::max(h, 0), r.Box.Top, FHeight);
    if (FRectWriteCount > 0) {
        TRectWrite& last = FRectWrites[FRectWriteCount - 1];
        // A repeat of the same box only lengthens the last run. A whole write in between took a
        // count of its own, which breaks the sequence and forces a new run.
        if (last.Last + 1 == FWrites && last.Box == r.Box) {
            last.Last = FWrites;
            return;
        }
    }
    if (FRectWriteCount == kRectWrites) {
        // Merge the neighbours (with no whole write between them) whose union is the smallest (the
        // oldest of equals); with none, the oldest run is forgotten.
        auto area = [](const TMyRect& b) { return b.IsEmpty() ? 0LL : (long long)b.Width() * b.Height(); };
        std::size_t best = kRectWrites;
        long long bestArea = 0;
        for (std::size_t i = 0; i + 1 < FRectWriteCount; ++i) {
            const TRectWrite& a = FRectWrites[i];
            const TRectWrite& b = FRectWrites[i + 1];
            // A gap in the counts stands for a whole write; merging across it would let
            // WrittenSince report a rectangle where everything may have changed.
            if (b.First != a.Last + 1) continue;
            const long long u = area(UnionOf(a.Box, b.Box));
            if (best == kRectWrites || u < bestArea) {
                best = i;
                bestArea = u;
            }
        }
        // Index of the entry to close up: the right half of the merged pair, or the oldest run.
        // With best = 3, run 3 takes over run 4, runs 5 to 15 move down to 4 to 14, and the new
        // write lands at 15.
        const std::size_t gone = best == kRectWrites ? 0 : best + 1;
        if (best != kRectWrites) {
            FRectWrites[best].Box = UnionOf(FRectWrites[best].Box, FRectWrites[best + 1].Box);
            FRectWrites[best].Last = FRectWrites[best + 1].Last;
        }
        std::copy(FRectWrites.begin() + static_cast<std::ptrdiff_t>(gone) + 1, FRectWrites.end(),
                  FRectWrites.begin() + static_cast<std::ptrdiff_t>(gone));
        --FRectWriteCount;
    }
    FRectWrites[FRectWriteCount++] = r;
}

// The count itself stays, so readers still see a write. With no run ending at it, WrittenSince
// answers false for an earlier count. A second call for the same write changes nothing.
void TGLTexture::ForgetLastWriteRect() {
    if (FRectWriteCount == 0) return;
    TRectWrite& r = FRectWrites[FRectWriteCount - 1];
    if (r.Last != FWrites) return;
    // The run now ends one count early: the last write is a whole one.
    if (r.First == r.Last) --FRectWriteCount;
    else --r.Last;
}

// Walks back from the newest count. With runs 5..7 and 8..8 and FWrites at 8, since = 5 needs
// counts 6 to 8: both runs join and the answer is true, though a merged run may also bring in the
// box of count 5. since = 3 needs count 4, which neither run holds, so the answer is false. The
// box means something only when the result is true.
bool TGLTexture::WrittenSince(uint64_t since, TMyRect& box) const {
    box = {};
    if (since > FWrites) return false;
    if (since == FWrites) return true;
    // Newest first: the runs must cover every count after `since` without a gap.
    uint64_t want = FWrites;
    for (std::size_t k = FRectWriteCount; k > 0; --k) {
        const TRectWrite& r = FRectWrites[k - 1];
        if (r.Last != want) return false;
        box = UnionOf(box, r.Box);
        if (r.First <= since + 1) return true;
        want = r.First - 1;
    }
    box = {};
    return false;
}

TGLTexture::TGLTexture(TGLTexture&& o) noexcept { *this = std::move(o); }

// FSerial is not moved, and FWrites goes on from this object's own count, so the count never falls
// back for a reader that kept it. The source keeps its size and format but is left dirty with no
// name, so its next use allocates storage of its own.
TGLTexture& TGLTexture::operator=(TGLTexture&& o) noexcept {
    if (this == &o) return *this;
    Release();
    FHandle = std::exchange(o.FHandle, 0u);
    FDirty = std::exchange(o.FDirty, true);
    if (FHandle) {
        // The table is keyed by object address, so the entry has to follow the name; otherwise
        // LiveHere would deny the name here and it would not be deleted.
        NameOwners()[this] = NameOwners()[&o];
        NameOwners().erase(&o);
    }
    FKind = o.FKind;
    FPicture = std::move(o.FPicture);
    FWidth = o.FWidth;
    FHeight = o.FHeight;
    FFormat = o.FFormat;
    FEnabled = o.FEnabled;
    FMinFilter = o.FMinFilter;
    FMagFilter = o.FMagFilter;
    FWrapS = o.FWrapS;
    FWrapT = o.FWrapT;
    FBorder = o.FBorder;
    ++FWrites; // other texels now (and no rectangle: a reader sees a whole write)
    return *this;
}

void TGLTexture::Release() noexcept {
    // Only the context the name belongs to can free it; elsewhere (or with none current) it goes
    // with its context.
    if (LiveHere(this, FHandle)) {
        // GL may give a deleted name out again, so the context's state drops it before the
        // deletion.
        TGLContext::Current()->State().ForgetTexture(FHandle);
        glDeleteTextures(1, &FHandle);
    }
    // Erased even when the name could not be freed here, so a later texture at the same address
    // finds no stale owner.
    if (FHandle) NameOwners().erase(this);
    FHandle = 0;
    FDirty = true;
}

// A blank image of the same size stays as it is and keeps its texels. The write count does not
// move here; it does when EnsureAllocated rebuilds.
void TGLTexture::SetBlankSize(int32_t w, int32_t h) {
    if (FKind != ikBlank) {
        FKind = ikBlank;
        FPicture = TPixels32();
        FDirty = true;
    }
    if (w != FWidth) {
        FWidth = w;
        FDirty = true;
    }
    if (h != FHeight) {
        FHeight = h;
        FDirty = true;
    }
    FEnabled = true;
}

void TGLTexture::SetPicture(TPixels32 picture) {
    FKind = ikPicture;
    FPicture = std::move(picture);
    FWidth = FPicture.Width;
    FHeight = FPicture.Height;
    FDirty = true;
    ++FWrites; // a new picture: other texels, whether uploaded yet or not
}

void TGLTexture::SetFormat(TGLTextureFormat f) {
    if (f == FFormat) return;
    FFormat = f;
    FDirty = true;
}

std::size_t TGLTexture::MemoryBytes() const {
    // Widened before multiplying: 16384 x 16384 texels of 16 bytes make 4294967296, too much for
    // 32 bits. A negative side counts as 0.
    return static_cast<std::size_t>(std::max(0, FWidth)) * static_cast<std::size_t>(std::max(0, FHeight)) *
           static_cast<std::size_t>(TextureFormatTexelBytes(FFormat));
}

bool TGLTexture::UsesMipmaps() const { return FMinFilter != miNearest && FMinFilter != miLinear; }

void TGLTexture::SetMinFilter(TGLMinFilter f) {
    if (f == FMinFilter) return;
    bool hadMips = UsesMipmaps();
    FMinFilter = f;
    // While the storage is dirty or belongs to another context only the field changes, and
    // ApplySampling sends it with the next build. The same holds for the setters below.
    if (!FDirty && LiveHere(this, FHandle)) {
        TTextureBindScope b(FHandle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLMin(f));
        // Level 0 may have been written without its chain while no mipmap filter was set, so the
        // chain is built on entering such a filter; moving between two of them keeps it.
        if (UsesMipmaps() && !hadMips && FWidth > 0 && FHeight > 0) glGenerateMipmap(GL_TEXTURE_2D);
    }
}

void TGLTexture::SetMagFilter(TGLMagFilter f) {
    FMagFilter = f;
    if (!FDirty && LiveHere(this, FHandle)) {
        TTextureBindScope b(FHandle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f == maNearest ? GL_NEAREST : GL_LINEAR);
    }
}

void TGLTexture::SetWrap(TGLTextureWrap s, TGLTextureWrap t) {
    FWrapS = s;
    FWrapT = t;
    if (!FDirty && LiveHere(this, FHandle)) {
        TTextureBindScope b(FHandle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLWrap(s));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLWrap(t));
    }
}

void TGLTexture::SetBorderColor(glm::vec4 c) {
    FBorder = c;
    if (!FDirty && LiveHere(this, FHandle)) {
        TTextureBindScope b(FHandle);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &FBorder.x);
    }
}

void TGLTexture::ApplySampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLMin(FMinFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FMagFilter == maNearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLWrap(FWrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLWrap(FWrapT));
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &FBorder.x);
}

void TGLTexture::EnsureAllocated() {
    TGLContext* ctx = TGLContext::Current();
    // Must precede the early return: a texture already built in its old context would otherwise
    // hand out a name that means nothing here.
    if (FHandle && ctx && !LiveHere(this, FHandle)) {
        // Made in another context: allocated anew here, that context keeps (or freed) its name.
        NameOwners().erase(this);
        FHandle = 0;
        FDirty = true;
    }
    if (FHandle && !FDirty) return;
    if (!ctx) throw EGLError("Texture used without a current GL context");
    TakeGLErrors();
    if (!FHandle) {
        glGenTextures(1, &FHandle);
        // Recorded before anything below can throw, so that a failed allocation still leaves a
        // name that Release can delete.
        NameOwners()[this] = ctx->Serial();
    }
    TTextureBindScope b(FHandle);
    ApplySampling();
    TFormatInfo fi = InfoOf(FFormat);
    // With an empty size the texture gets a name and no storage, and still ends up marked as up to
    // date.
    if (FWidth > 0 && FHeight > 0) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (FKind == ikPicture && !FPicture.Pixels.empty())
            glTexImage2D(GL_TEXTURE_2D, 0, fi.Internal, FWidth, FHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         FPicture.Pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, fi.Internal, FWidth, FHeight, 0, fi.Format, fi.Type, nullptr);
        if (UsesMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    }
    ++FWrites;
    std::string err = TakeGLErrors();
    if (!err.empty())
        throw EGLError("Cannot allocate a " + std::to_string(FWidth) + " x " + std::to_string(FHeight) + " " +
                       TextureFormatName(FFormat) + " texture: " + err);
    // Reached only on success; after a throw the texture stays dirty and the next use tries again.
    FDirty = false;
}

uint32_t TGLTexture::GLHandle() {
    EnsureAllocated();
    return FHandle;
}

void TGLTexture::GenerateMipmaps() {
    EnsureAllocated();
    if (FWidth <= 0 || FHeight <= 0) return;
    TTextureBindScope b(FHandle);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void TGLTexture::ReadImage(TTexelType type, void* dst, std::size_t dstBytes) {
    EnsureAllocated();
    std::size_t need = static_cast<std::size_t>(FWidth) * FHeight * 4 * TexelTypeChannelBytes(type);
    if (dstBytes < need) throw EGLError("ReadImage: buffer too small");
    if (need == 0) return;
    TTextureBindScope b(FHandle);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GLTexelType(type), dst);
    CheckGLError("ReadImage");
}

void TGLTexture::WriteRegion(int32_t x, int32_t y, int32_t w, int32_t h, TTexelType type, const void* src) {
    // Any pending rebuild has to run first, or it would later wipe the region. For the same reason
    // the region is lost when a picture texture is rebuilt: FPicture does not receive it.
    EnsureAllocated();
    if (w <= 0 || h <= 0) return;
    if (x < 0 || y < 0 || x + w > FWidth || y + h > FHeight)
        throw EGLError("WriteRegion: rectangle outside the texture");
    TTextureBindScope b(FHandle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GLTexelType(type), src);
    CountWrite(x, y, w, h);
    CheckGLError("WriteRegion");
    if (UsesMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
}

namespace {
// Whether the current context has glCopyImageSubData (GL 4.3 or ARB_copy_image), asked once a context.
bool CanCopyImages() {
    static const TGLContext* asked = nullptr;
    static bool can = false;
    const TGLContext* ctx = TGLContext::Current();
    if (!ctx) return false;
    if (ctx != asked) {
        can = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
        asked = ctx;
    }
    return can;
}
} // namespace

bool TGLTexture::CopyRegionFrom(TGLTexture& src, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (&src == this || src.FFormat != FFormat || src.FWidth != FWidth || src.FHeight != FHeight) return false;
    if (UsesMipmaps() || !CanCopyImages()) return false;
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > FWidth || y + h > FHeight) return false;
    EnsureAllocated();
    src.EnsureAllocated();
    // Counted after both allocations, since a rebuild of this texture adds a whole write that must
    // come before the rectangle's count.
    CountWrite(x, y, w, h);
    if (w == 0 || h == 0) return true;
    glCopyImageSubData(src.FHandle, GL_TEXTURE_2D, 0, x, y, 0, FHandle, GL_TEXTURE_2D, 0, x, y, 0, w, h, 1);
    CheckGLError("CopyRegionFrom");
    return true;
}

TPixels32 TGLTexture::ToPixels32() {
    TPixels32 p;
    p.SetSize(FWidth, FHeight);
    if (p.Pixels.empty()) return p;
    EnsureAllocated();
    TTextureBindScope b(FHandle);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA bytes are the layout in which EnsureAllocated uploads a picture, so the result can be
    // handed back to SetPicture.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, p.Pixels.data());
    CheckGLError("ToPixels32");
    p.DrawMode = dmBlend;
    return p;
}

} // namespace lw
