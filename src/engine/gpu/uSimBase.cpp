/*
 * Runs shader passes over textures by drawing one flat plane, and builds copying, clearing,
 * cropping, mirroring and point sampling on that single step. A pass sets the material's shader,
 * sizes the camera and plane through SetupTarget, then draws either straight into the target or
 * into a memory viewer whose pixels are copied back, which is the route for a shader that samples
 * its own target. While a draw runs, TDrawScope publishes the engine so that shader handlers can
 * reach it and its input. Scissor settings, plane placement and texture coordinate shift are
 * shared state on the engine, so the routines that change them for one pass undo it in small local
 * guards, also when the pass throws. InitTextureOps has to run before the library-wide helpers at
 * the end can draw.
 */
#include "uSimBase.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "uErrors.h"
#include "uGLContext.h"
#include "uGLErrors.h"

namespace lw {

// Null until InitTextureOps and again after FreeTextureOps; the free functions below reach TexOp
// through RequireTexOp, which throws in that state.
std::unique_ptr<TTextureOp> TexOp;
std::unique_ptr<TTextureOp> TexOp2;
std::unique_ptr<TPaperSampler> PaperSampler;
bool TestIntelMode = false;
std::function<void(const std::string& text)> OnTextureOpGPUError;
std::function<void(const std::string& text, int color)> OnTextureOpConsole;

namespace {
constexpr int kConsoleRed = 1;
constexpr int kConsoleBlack = 0;

void Console(const std::string& text, int color = kConsoleBlack) {
    if (OnTextureOpConsole) OnTextureOpConsole(text, color);
}

// Follows the current floating-point rounding mode, which by default sends ties to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

TTextureOp& RequireTexOp() {
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    return *TexOp;
}

long long MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

// Marks the engine whose draw is under way, for the shaders' apply handlers. An input handed during
// the draw (SetPassInput) goes with it; one handed with the draw stays to its routine's end.
class TDrawScope {
public:
    // Saves the engine's input and drawing flag as well as the previously active engine, so scopes
    // can nest: a draw started inside another one hands everything back when it ends.
    explicit TDrawScope(TTextureOp* op)
        : FOp(op), FPrev(detail::gActiveTextureOp), FInput(op->FInput), FInputType(op->FInputType),
          FDrawing(op->FDrawing) {
        detail::gActiveTextureOp = op;
        op->FDrawing = true;
    }
    ~TDrawScope() {
        detail::gActiveTextureOp = FPrev;
        // Puts back the input held when the scope opened. An input set during the draw is dropped
        // here, while one set before the draw survives.
        FOp->FInput = FInput;
        FOp->FInputType = FInputType;
        FOp->FDrawing = FDrawing;
    }
    TDrawScope(const TDrawScope&) = delete;
    TDrawScope& operator=(const TDrawScope&) = delete;

private:
    TTextureOp* FOp;
    TTextureOp* FPrev;
    const void* FInput;
    const std::type_info* FInputType;
    bool FDrawing;
};

// ---- TMargin4i ----

void TMargin4i::Assign(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) {
    Left = aLeft;
    Top = aTop;
    Right = aRight;
    Bottom = aBottom;
}

void TMargin4i::Add(const TMargin4i& d) {
    Left += d.Left;
    Top += d.Top;
    Right += d.Right;
    Bottom += d.Bottom;
}

void TMargin4i::Reverse() { *this = Reversed(); }

// Applying a margin and then its reverse restores the size, not the content: texels cropped by the
// first step come back as border colour.
TMargin4i TMargin4i::Reversed() const { return {-Left, -Top, -Right, -Bottom}; }

TMargin4i TMargin4i::Scaled(float h, float v) const {
    // Each side is rounded on its own, so opposite sides need not add up to the scaled total: Left
    // 5 and Right 5 at h = 0.5 give 2 and 2, although the sum scales to 5.
    return {RoundHalfEven(static_cast<float>(Left) * h), RoundHalfEven(static_cast<float>(Top) * v),
            RoundHalfEven(static_cast<float>(Right) * h), RoundHalfEven(static_cast<float>(Bottom) * v)};
}

// ---- TTextureOp ----

TTextureOp::TTextureOp(TTexOpShaders* shaders) : FShaders(shaders) {
    SetTopDownCamera(FCamera);
    FCamera.DepthOfView = 100.0f;
    FCamera.FocalLength = 10.0f;
    // CopyTextureFromSub moves and resizes this plane and then restores the literal values 10, 10
    // and 0.005, so a change here has to be made there too.
    FPlane = &FScene.AddChild<TGLPlane>("GLPlaneTexOp", 10.0f, 10.0f);
    LayPlaneOnPaper(*FPlane, 0.005f);
    FMaterial = &FMaterialLibrary.Add("TexOp");
    FMaterial->Texture.SetMinFilter(miLinear);
    // The passes get their textures from the shader parameters, not from the material's own
    // texture.
    FMaterial->TextureEnabled = false;
    FPlane->Material = {&FMaterialLibrary, "TexOp"};
    FFBOTexOp.Camera = &FCamera;
    FFBOTexOp.RootObject = FPlane;
    // Runs at render time, so it picks up the scissor state as it is when the pass starts. The
    // last branch switches the scissor off explicitly; otherwise a box from an earlier pass would
    // stay on this renderer and clip the next one.
    FFBOTexOp.OnBeforeRender = [this](TGLFBORenderer& r) {
        if (FUseScissor && FScissorRects.size() > 1) r.SetScissorRects(FScissorRects);
        else if (FUseScissor) r.SetScissorBox(FScissorBox);
        else r.DisableScissor();
    };
    FFBOTexOp.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) { t = FTargetTexs; };
    Reset();
}

TTextureOp::~TTextureOp() = default;

void TTextureOp::Reset() {
    // Replacing the viewer also drops the old one's buffer, so pixels left there by
    // CopyTextureToMemViewer are gone after a reset.
    FMemViewer = std::make_unique<TGLMemoryViewer>();
    FMemViewer->Camera = &FCamera;
}

void TTextureOp::SetInput(const void* in, const std::type_info& type) {
    // Outside a draw no TDrawScope would restore the previous input, and the stored address could
    // outlive its object. Just the address and type are kept, so the caller's object must live
    // until the draw ends.
    if (!FDrawing) throw ELumiwash("A pass input is handed outside the texture operation's draw");
    FInput = in;
    FInputType = &type;
}

TGLMemoryViewer& TTextureOp::MemViewer() {
    if (!FMemViewer) throw ELumiwash("Texture operation has no memory viewer");
    return *FMemViewer;
}

TGLContext* TTextureOp::RenderingContext() const {
    if (!FMemViewer) throw ELumiwash("Texture operation has no memory viewer");
    return TGLContext::Current();
}

void TTextureOp::SetupTarget(int w, int h, bool readWrite, TGLTextureFormat format) {
    // A wide target is scaled down to fit the camera's view and the plane is widened to match. For
    // 400 x 200 the aspect is 2, so the scale becomes 0.5 and the plane 20 x 10. A zero height
    // counts as aspect 1, which avoids the division.
    FCamera.SceneScale = InverseScaleAboveOne(h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f);
    if (readWrite) {
        MemViewer().SetFormat(format);
        MemViewer().SetSize(w, h);
    } else {
        // Render-to-texture: the viewer keeps no buffer memory.
        if (MemViewer().Width() > 1 || MemViewer().Height() > 1) MemViewer().SetSize(1, 1);
        FFBOTexOp.SetSize(w, h);
    }
    // Off while CopyTextureFromSub has placed the plane by hand.
    if (FAutoSetGLPlaneSize)
        FPlane->Width = h > 0 ? static_cast<float>(w) / static_cast<float>(h) * FPlane->Height : FPlane->Height;
}

void TTextureOp::SetFormatFrom(TGLTexture& tex, bool readWrite) {
    SetupTarget(tex.Width(), tex.Height(), readWrite, tex.Format());
}

void TTextureOp::RenderToTargets(const TGLTextureArray& targets) {
    // The render callback copies this list into the renderer. The guard below empties it after the
    // draw, even on a throw, so no pointer to a caller's texture is left behind.
    FTargetTexs = targets;
    TDrawScope active(this);
    struct TClear {
        TTextureOp* Op;
        ~TClear() { Op->FTargetTexs.clear(); }
    } clear{this};
    FFBOTexOp.Render();
}

// With readWrite false the shader draws straight into the target and so must not sample it. With
// readWrite true it draws into the viewer first, and the target is overwritten once the draw is
// done.
void TTextureOp::ProcessTexture(TGLTexture& target, TGLSLShader& shader, bool readWrite) {
    FMaterial->Shader = &shader;
    SetFormatFrom(target, readWrite);
    if (!readWrite) {
        RenderToTargets({&target});
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    {
        TDrawScope active(this);
        MemViewer().Render(FScene);
    }
    long long ms = MsSince(t0);
    if (FUseScissor) {
        // The box's region of the buffer becomes the texture's whole content.
        TGLScissorBox b = FScissorBox;
        // In this branch the box is a crop, not a clip: with a box of 30 x 40 at (10, 20), a 100 x
        // 100 target ends up 30 x 40. In the direct path the same box merely limits which texels
        // are written.
        target.SetBlankSize(b.Width, b.Height);
        MemViewer().CopyToTexture(target, b.X, b.Y, b.Width, b.Height, 0, 0);
    } else {
        MemViewer().CopyToTexture(target, 0, 0, target.Width(), target.Height(), 0, 0);
    }
    if (TestIntelMode) FreeMemViewerMemory();
    Console("ProcessTex " + shader.Name() + " " + std::to_string(ms) + " ms");
}

// All targets are written by one draw, whose size comes from the first. The scissor is switched
// off afterwards, so a box has to be set again for each such call.
void TTextureOp::ProcessTexture(const TGLTextureArray& targets, TGLSLShader& shader) {
    if (targets.empty()) return;
    FMaterial->Shader = &shader;
    SetFormatFrom(*targets[0], false);
    struct TOff {
        TTextureOp* Op;
        ~TOff() { Op->FUseScissor = false; }
    } off{this};
    RenderToTargets(targets);
}

void TTextureOp::ProcessTexturePartOf(TGLTexture& target, TGLSLShader& shader, const TMyRect& rect) {
    FMaterial->Shader = &shader;
    int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (w <= 0 || h <= 0) return;
    // The viewer takes the size of the rectangle, not of the texture, so the shader runs over w x
    // h pixels and the result is then placed at the rectangle's corner. Texels of the target
    // outside it stay as they were.
    SetupTarget(w, h, true, target.Format());
    auto t0 = std::chrono::steady_clock::now();
    {
        TDrawScope active(this);
        MemViewer().Render(FScene);
    }
    long long renderMs = MsSince(t0);
    t0 = std::chrono::steady_clock::now();
    CopyMemViewerToTextureSmallToBig(target, rect);
    long long copyMs = MsSince(t0);
    FreeMemViewerMemory();
    Console("Render Time " + std::to_string(renderMs) + " ms   Copy  " + std::to_string(copyMs) + " ms");
}

void TTextureOp::ClearTexture(TGLTexture& tex, glm::vec4 color, glm::vec4 mask, TGLTexture* srcTex) {
    TextureClear.ClearColor = color;
    TextureClear.ClearMask = mask;
    TextureClear.SourceTex = srcTex;
    // A source that is the target itself would be read while written: go through the viewer.
    bool masked = srcTex && mask != glm::vec4(1.0f);
    // With a mask of all ones the source does not matter, so the direct path is kept even if the
    // source is the target.
    ProcessTexture(tex, Shaders().ShTexClear, masked && srcTex == &tex);
}

void TTextureOp::ClearTextures(TGLTexture& a, TGLTexture& b, glm::vec4 color, glm::vec4 mask,
                               TGLTexture& srcTex) {
    // Several targets can be drawn only through the direct path, where reading a texture that is
    // being written gives undefined results.
    if (&srcTex == &a || &srcTex == &b) throw ELumiwash("ClearTextures: the source is one of the targets");
    TextureClear.ClearColor = color;
    TextureClear.ClearMask = mask;
    TextureClear.SourceTex = &srcTex;
    ProcessTexture(TGLTextureArray{&a, &b}, Shaders().ShTexClear);
}

void TTextureOp::CopyTexture(TGLTexture& dst, TGLTexture& src, bool readWrite) {
    // Copying a texture onto itself is forced through the viewer, whatever the caller asked for.
    ProcessTexture(dst, Shaders().ShOpCopyTexture, readWrite || &dst == &src, TTextureCopyParams{&src, tnNoNegation});
}

void TTextureOp::CloneTex(TGLTexture& dst, TGLTexture& src) {
    // The format is set before the size, so that the storage is made in the source's format. The
    // old content of dst is lost.
    dst.SetFormat(src.Format());
    dst.SetMinFilter(miLinear);
    dst.SetBlankSize(src.Width(), src.Height());
    CopyTexture(dst, src, false);
}

void TTextureOp::CopyTextureResize(TGLTexture& dst, TGLTexture& src, TDim2D targetDim) {
    dst.SetFormat(src.Format());
    dst.SetBlankSize(targetDim.Width, targetDim.Height);
    CopyTexture(dst, src, false);
}

namespace {
// The largest rectangle (texels) copied without a draw: 256 x 256, a megabyte of 32-bit float texels.
constexpr int64_t kDrawlessCopyTexels = 256 * 256;
} // namespace

// What the rectangle refers to depends on the sizes. With equal sizes it is the same area in both
// textures; if dst is smaller in either direction it is an area of src that fills dst; otherwise
// it is an area of dst that receives the whole of src.
void TTextureOp::CopyTexture(TGLTexture& dst, TGLTexture& src, const TMyRect& rect) {
    if (IsWholeTextureRect(rect)) {
        CopyTexture(dst, src, false);
    } else if (dst.Width() == src.Width() && dst.Height() == src.Height()) {
        // A small rectangle is copied without a draw (a software rasteriser would start all its
        // threads for it); a large one is drawn, which spreads the copy over those threads.
        const TMyRect r{std::max(0, rect.Left), std::max(0, rect.Top), std::min(dst.Width(), rect.Right),
                        std::min(dst.Height(), rect.Bottom)};
        // The limit is inclusive: 256 x 256 (65536 texels) qualifies, 257 x 256 does not. The
        // product is taken in 64 bits so that huge rectangles cannot overflow. When CopyRegionFrom
        // returns false, the drawn copy below takes over.
        if (r.Right > r.Left && r.Bottom > r.Top &&
            static_cast<int64_t>(r.Right - r.Left) * (r.Bottom - r.Top) <= kDrawlessCopyTexels &&
            dst.CopyRegionFrom(src, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top))
            return;
        SetScissorBox({rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top});
        struct TOff {
            TTextureOp* Op;
            ~TOff() { Op->FUseScissor = false; }
        } off{this};
        CopyTexture(dst, src, false);
    } else if (dst.Width() < src.Width() || dst.Height() < src.Height()) {
        CopyTextureToSub(dst, src, rect, glm::vec4(0.0f));
    } else {
        CopyTextureFromSub(dst, src, rect);
    }
}

// Stretches the rectangle of src over the whole of dst. The rectangle may reach beyond src, and
// those parts take borderColor because the wrap mode is set to clamp to border for the draw.
void TTextureOp::CopyTextureToSub(TGLTexture& dst, TGLTexture& src, const TMyRect& rect, glm::vec4 borderColor) {
    if (src.Width() <= 0 || src.Height() <= 0) throw ELumiwash("CopyTextureToSub from an empty texture");
    TGLTextureWrap ws = src.WrapS(), wt = src.WrapT();
    glm::vec4 border = src.BorderColor();
    // The source belongs to the caller, so its wrap mode and border colour are put back. The shift
    // and scale return to identity, since later copies by this engine would otherwise read a
    // shifted area.
    struct TRestore {
        TTextureOp* Op;
        TGLTexture& Src;
        TGLTextureWrap S, T;
        glm::vec4 B;
        ~TRestore() {
            Op->TCShiftScale = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
            Src.SetWrap(S, T);
            Src.SetBorderColor(B);
        }
    } restore{this, src, ws, wt, border};
    src.SetWrap(twClampToBorder, twClampToBorder);
    src.SetBorderColor(borderColor);
    float sw = static_cast<float>(src.Width()), sh = static_cast<float>(src.Height());
    // Offset in xy and extent in zw, both as fractions of the source. For a source 100 wide and a
    // rectangle from -10 to 110 the offset is -0.1 and the extent 1.2, leaving a border on either
    // side.
    TCShiftScale = glm::vec4(static_cast<float>(rect.Left) / sw, static_cast<float>(rect.Top) / sh,
                             static_cast<float>(rect.Right - rect.Left) / sw,
                             static_cast<float>(rect.Bottom - rect.Top) / sh);
    CopyTexture(dst, src, false);
}

void TTextureOp::CopyTextureFromSub(TGLTexture& dst, TGLTexture& src, const TMyRect& rect) {
    int rw = rect.Right - rect.Left, rh = rect.Bottom - rect.Top;
    if (rw <= 0 || rh <= 0 || dst.Width() <= 0 || dst.Height() <= 0) return;
    struct TRestore {
        TTextureOp* Op;
        ~TRestore() {
            Op->FUseScissor = false;
            Op->FPlane->Width = 10.0f;
            Op->FPlane->Height = 10.0f;
            Op->FPlane->Position = glm::vec3(0.0f, 0.005f, 0.0f);
            Op->FAutoSetGLPlaneSize = true;
        }
    } restore{this};
    // The scissor keeps texels outside the rectangle untouched; the plane's placement below
    // decides where the source lands.
    SetScissorBox({rect.Left, rect.Top, rw, rh});
    // CopyTexture goes through SetupTarget, which would otherwise set the plane's width back to
    // the target's aspect.
    FAutoSetGLPlaneSize = false;
    float dw = static_cast<float>(dst.Width()), dh = static_cast<float>(dst.Height());
    float a = dw / dh;
    // The exact centre, so odd-sized rectangles land on whole texels.
    float cx = static_cast<float>(rect.Left + rect.Right) * 0.5f;
    float cy = static_cast<float>(rect.Top + rect.Bottom) * 0.5f;
    // The target spans a * 10 by 10 scene units around the origin, and texture y runs against
    // scene z. For a 200 x 100 target and the rectangle (50, 0, 150, 50), a is 2, the plane
    // becomes 10 x 5, and its centre lies at x = 0, z = 2.5.
    FPlane->Width = static_cast<float>(rw) / dw * a * 10.0f;
    FPlane->Height = static_cast<float>(rh) / dh * 10.0f;
    FPlane->Position = glm::vec3((cx / dw - 0.5f) * a * 10.0f, 0.005f, (0.5f - cy / dh) * 10.0f);
    CopyTexture(dst, src, false);
}

// Positive margins add border on their side, negative ones crop. On a 100 x 80 texture, dLeft 10
// and dRight -20 give a width of 90 and read the source from x = -10 to 80.
void TTextureOp::CropExpand(TGLTexture& tex, int dLeft, int dTop, int dRight, int dBottom, glm::vec4 borderColor) {
    if (FIsBusy) throw ELumiwash("CropExpand re-entered while another is under way");
    int w = tex.Width(), h = tex.Height();
    int nw = dLeft + w + dRight, nh = dTop + h + dBottom;
    if (nw <= 0 || nh <= 0)
        throw ELumiwash("CropExpand would leave a " + std::to_string(nw) + " x " + std::to_string(nh) + " texture");
    FIsBusy = true;
    TGLTexture clone;
    struct TDone {
        TTextureOp* Op;
        ~TDone() { Op->FIsBusy = false; }
    } done{this};
    // The clone has to be taken before the resize below, which discards the texture's content.
    CloneTex(clone, tex);
    TMyRect r{-dLeft, -dTop, w + dRight, h + dBottom};
    tex.SetMinFilter(miLinear);
    tex.SetBlankSize(nw, nh);
    CopyTextureToSub(tex, clone, r, borderColor);
}

void TTextureOp::Negate(TGLTexture& tex, TSrcCopyTextureNegated negation) {
    // The pass reads this copy, so the result can be drawn straight into the texture without the
    // viewer.
    TGLTexture clone;
    CloneTex(clone, tex);
    ProcessTexture(tex, Shaders().ShOpCopyTexture, false, TTextureCopyParams{&clone, negation});
}

void TTextureOp::MultiplyAlpha(TGLTexture& src, TGLTexture& dst, TMultiplyAlphaMode mode) {
    OpSourceTex = &src;
    OpMode = mode;
    ProcessTexture(dst, Shaders().ShOpMulAlpha, &src == &dst);
}

void TTextureOp::MultiplyAlpha(TGLTexture& tex, TMultiplyAlphaMode mode) {
    OpSourceTex = &tex;
    OpMode = mode;
    ProcessTexture(tex, Shaders().ShOpMulAlpha, true);
}

// Leaves the picture in the viewer's buffer, from where the CopyMemViewerToTexture routines fetch
// parts of it. With an error handler installed a GL error is reported there and the call returns
// normally; without one it is thrown on.
void TTextureOp::CopyTextureToMemViewer(TGLTexture& src) {
    FMaterial->Shader = &Shaders().ShOpCopyTexture;
    const TTextureCopyParams copy{&src, tnNoNegation};
    // Opened before the draw scope, so the scope saves this input and puts the same one back when
    // it closes.
    TInputScope input(*this, &copy, typeid(TTextureCopyParams));
    try {
        SetFormatFrom(src, true);
        TDrawScope active(this);
        MemViewer().Render(FScene);
    } catch (const EGLError& e) {
        if (!OnTextureOpGPUError) throw;
        OnTextureOpGPUError(e.what());
    }
}

void TTextureOp::CopyMemViewerToTextureBigToSmall(TGLTexture& dst, const TMyRect& rect) {
    int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (w <= 0 || h <= 0) return;
    // The viewer's rectangle becomes the whole of dst without scaling, so the sizes must match
    // exactly.
    if (dst.Width() != w || dst.Height() != h) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "Big2Small() Dst Tex %d x %d SrcRect %d x %d", dst.Width(), dst.Height(), w, h);
        Console(buf, kConsoleRed);
        throw ELumiwash(buf);
    }
    MemViewer().CopyToTexture(dst, rect.Left, rect.Top, w, h, 0, 0);
}

void TTextureOp::CopyMemViewerToTextureSmallToBig(TGLTexture& dst, const TMyRect& rect) {
    int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    TGLMemoryViewer& v = MemViewer();
    if (w <= 0 || h <= 0) return;
    // Reads from the viewer's origin and writes at the rectangle's corner, the reverse of the
    // big-to-small copy: here the rectangle lies in dst.
    v.CopyToTexture(dst, 0, 0, w, h, rect.Left, rect.Top);
}

void TTextureOp::FreeMemViewerMemory() { MemViewer().FreeMemory(); }

void TTextureOp::RenderPass(TGLFBORenderer& fbo) {
    // The renderer is not this engine's own, yet its shader handlers can find this engine through
    // RunningTextureOp while the scope is open.
    TDrawScope active(this);
    fbo.Render();
}

void TTextureOp::RenderPass(TGLFBORenderer& fbo, const TGLScissorBox& box) {
    TDrawScope active(this);
    fbo.SetScissorBox(box);
    fbo.Render();
}

void TTextureOp::RenderPass(TGLFBORenderer& fbo, const TGLTextureArray& targets) {
    TGLFBORenderer::TSetTargetsEvent saved = fbo.OnSetTextureTargets;
    struct TRestore {
        TGLFBORenderer& F;
        TGLFBORenderer::TSetTargetsEvent& S;
        ~TRestore() { F.OnSetTextureTargets = std::move(S); }
    } restore{fbo, saved};
    // Holds the list by reference, which is sound only because the guard above puts the old
    // handler back before this call returns.
    fbo.OnSetTextureTargets = [&targets](TGLFBORenderer&, TGLTextureArray& t) { t = targets; };
    TDrawScope active(this);
    fbo.Render();
}

void TTextureOp::Render(TGLBaseSceneObject& obj) {
    TDrawScope active(this);
    // Neither size nor format is set here: the viewer draws with those it last received.
    MemViewer().Render(obj);
}

// For shader handlers that need the input of the pass being drawn. It throws instead of returning
// null, so a handler does not run with a missing input.
TTextureOp& RunningTextureOp() {
    TTextureOp* op = ActiveTextureOp();
    if (!op) throw ELumiwash("A pass that takes an input is drawn outside a texture operation");
    return *op;
}

// ---- TPaperSampler ----

TPaperSampler::TPaperSampler() {
    FOutputMaterial = &FMatLib.Add("Output");
    FOutputMaterial->Texture.SetBlankSize(128, 128);
}

void TPaperSampler::Init(TGLSLShader* shader, TGLContext* ctx) {
    FShader = shader;
    FRenderingContext = ctx;
}

void TPaperSampler::RenderSample(TGLTexture& out, TGLTexture* texMap, glm::vec2 scenePos, glm::vec2 paperSize) {
    FTexMap = texMap;
    // Scene coordinates have their origin at the paper's centre with y upwards, whereas the sample
    // position runs from 0 to 1 with y reversed. On a 10 x 8 paper, scene point (2.5, 2) becomes
    // (0.75, 0.25). Neither side of paperSize may be zero.
    FSamplePos = glm::vec2(scenePos.x / paperSize.x + 0.5f, -scenePos.y / paperSize.y + 0.5f);
    TGLSLShader::TShaderEvent saved = FShader->OnApply;
    // The shader may be shared, so its own handler is replaced for this draw alone and restored by
    // the guard below. The values go through members, which the handler reads when the shader is
    // applied.
    FShader->OnApply = [this](TGLSLShader& sh) {
        sh.SetTexture("uTexMap", *FTexMap);
        sh.SetUniform("uSamplePos", FSamplePos);
    };
    struct TRestore {
        TGLSLShader* S;
        TGLSLShader::TShaderEvent& E;
        ~TRestore() { S->OnApply = std::move(E); }
    } restore{FShader, saved};
    FTextureOp.ProcessTexture(out, *FShader, false);
}

glm::vec4 TPaperSampler::Sample(TGLTexture* texMap, glm::vec2 scenePos, glm::vec2 paperSize, TGLTexture* outTex,
                                TGLContext* ctx) {
    // Checked before the shader, so a missing texture gives zeros even if Init has not been
    // called.
    if (!texMap) return glm::vec4(0.0f);
    if (!FShader) throw ELumiwash("Paper sampler has no shader");
    TGLTexture& out = outTex ? *outTex : FOutputMaterial->Texture;
    FTextureOp.ClearTexture(out, glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
    RenderSample(out, texMap, scenePos, paperSize);
    // A context passed once is remembered and used by later calls that pass none.
    if (ctx) FRenderingContext = ctx;
    TGLContextGuard guard(FRenderingContext);
    if (out.Width() <= 0 || out.Height() <= 0) return glm::vec4(0.0f);
    // Every texel holds the sample: one is read back.
    glm::vec4 texel(0.0f);
    TGLFramebufferStateSaver keepBindings;
    FReadBuffer.BindForDraw({&out}, false);
    FReadBuffer.BindForRead();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, &texel);
    FReadBuffer.Detach();
    return texel;
}

// Gives each request one texel of an n x 1 row and reads the row back in a single call, which
// avoids a separate readback per sample. Results keep the order of the requests, and their number
// is bounded by the GL's largest texture width.
std::vector<glm::vec4> TPaperSampler::SampleEach(const std::vector<TRequest>& requests, TGLTextureFormat format,
                                                 TGLContext* ctx) {
    std::vector<glm::vec4> texels(requests.size(), glm::vec4(0.0f));
    if (requests.empty()) return texels;
    if (!FShader) throw ELumiwash("Paper sampler has no shader");
    const int n = static_cast<int>(requests.size());
    if (FRow.Format() != format) FRow.SetFormat(format);
    // The row is reused while its format and size fit, so it can still hold the previous call's
    // samples.
    if (FRow.Width() != n || FRow.Height() != 1) FRow.SetBlankSize(n, 1);
    // Each pass writes its own texel only; an absent texture leaves (0,0,0,0) there.
    FTextureOp.ClearTexture(FRow, glm::vec4(0.0f));
    {
        struct TOff {
            TTextureOp& Op;
            ~TOff() { Op.DisableScissor(); }
        } off{FTextureOp};
        for (int i = 0; i < n; ++i) {
            const TRequest& r = requests[static_cast<size_t>(i)];
            if (!r.TexMap) continue;
            // Confines request i to column i. This relies on RenderSample using the direct path;
            // the viewer path would cut the row down to the size of the box.
            FTextureOp.SetScissorBox({i, 0, 1, 1});
            RenderSample(FRow, r.TexMap, r.ScenePos, r.PaperSize);
        }
    }
    if (ctx) FRenderingContext = ctx;
    TGLContextGuard guard(FRenderingContext);
    TGLFramebufferStateSaver keepBindings;
    FReadBuffer.BindForDraw({&FRow}, false);
    FReadBuffer.BindForRead();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, n, 1, GL_RGBA, GL_FLOAT, texels.data());
    FReadBuffer.Detach();
    return texels;
}

void TPaperSampler::Fill(TGLTexture& out, glm::vec4 colour) {
    // Works before Init, because clearing does not use the sampler's own shader.
    FTextureOp.ClearTexture(out, colour);
}

// ---- program-wide instances and routines ----

void InitTextureOps(std::string_view defineFlag) {
    // Calling this again creates only what is absent, so defineFlag takes effect just in the call
    // that creates the shader set. The shaders come first because the engines draw with them.
    if (!detail::gTexOpShaders) detail::gTexOpShaders = std::make_unique<TTexOpShaders>(defineFlag);
    if (!TexOp) TexOp = std::make_unique<TTextureOp>();
    if (!TexOp2) TexOp2 = std::make_unique<TTextureOp>();
    if (!PaperSampler) PaperSampler = std::make_unique<TPaperSampler>();
}

void FreeTextureOps() {
    // Released in the reverse order of creation, so the shader set outlives the engines and the
    // sampler.
    PaperSampler.reset();
    TexOp2.reset();
    TexOp.reset();
    detail::gTexOpShaders.reset();
}

bool ParseTestIntelSwitch(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i] ? argv[i] : "";
        // One prefix character plus the nine letters of the switch, in any case: "-TestIntel" and
        // "/TESTINTEL" match, "--testintel" is too long. A null argument counts as empty and is
        // skipped.
        if (a.size() != 10 || (a[0] != '-' && a[0] != '/')) continue;
        std::string low;
        for (char c : a.substr(1)) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (low == "testintel") return true;
    }
    return false;
}

void SetTextureSizeFormat(TGLTexture& tex, int w, int h, TGLTextureFormat f) {
    // This is just a warning; the texture is still set up with that width.
    if (w == 1) Console("SetTextureSizeFormat Width = 1 ", kConsoleRed);
    tex.SetFormat(f);
    tex.SetBlankSize(w, h);
    tex.SetEnabled(true);
}

void SetTextureWrapAround(TGLTexture& tex, bool on) {
    if (on) tex.SetWrap(twRepeat, twRepeat);
    else tex.SetWrap(twClampToEdge, twClampToEdge);
}

void SetLibraryWrapAround(TGLMaterialLibrary& lib, bool on) {
    for (int i = 0; i < lib.Count(); ++i) SetTextureWrapAround(lib[i].Texture, on);
}

void ClearLibraryTextures(TGLMaterialLibrary& lib) {
    for (int i = 0; i < lib.Count(); ++i)
        if (lib[i].Texture.Width() > 0 && lib[i].Texture.Height() > 0)
            RequireTexOp().ClearTexture(lib[i].Texture, glm::vec4(0.0f));
}

void CropExpandLibrary(TGLMaterialLibrary& lib, const TMargin4i& d) {
    // The margins are the same for every texture, whatever its size. If one would be left without
    // area the loop stops with an exception, and the textures before it have already been resized.
    for (int i = 0; i < lib.Count(); ++i) RequireTexOp().CropExpand(lib[i].Texture, d, glm::vec4(0.0f));
}

// Redraws the texture from a temporary copy of itself, keeping its size and format. The parameters
// are taken by value so that the source can be pointed at that local copy, which lives until the
// draw has finished.
void TransformTexture(TGLTexture& tex, TTexSimpleParams params) {
    TTextureOp& op = RequireTexOp();
    TGLTexture clone;
    op.CloneTex(clone, tex);
    params.Source0 = &clone;
    op.ProcessTexture(tex, TexOpShaders().ShTexSimple, false, params);
}

void TranslateTexture(TGLTexture& tex, glm::vec2 delta, glm::vec4 fill) {
    TTexSimpleParams p;
    p.Shift = delta;
    p.FillColor = fill;
    TransformTexture(tex, p);
}

void FlipTextureHorizontal(TGLTexture& tex) {
    TTexSimpleParams p;
    p.MirrorMode = 1;
    TransformTexture(tex, p);
}

void FlipTextureVertical(TGLTexture& tex) {
    TTexSimpleParams p;
    p.MirrorMode = 2;
    TransformTexture(tex, p);
}

void FlipLibraryHorizontal(TGLMaterialLibrary& lib) {
    for (int i = 0; i < lib.Count(); ++i) FlipTextureHorizontal(lib[i].Texture);
}

void FlipLibraryVertical(TGLMaterialLibrary& lib) {
    for (int i = 0; i < lib.Count(); ++i) FlipTextureVertical(lib[i].Texture);
}

// 2 gives 0.5, while 1 and anything below, zero included, gives 1, so there is no division by
// zero.
float InverseScaleAboveOne(float x) { return x > 1.0f ? 1.0f / x : 1.0f; }

} // namespace lw
