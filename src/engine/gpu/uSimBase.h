#pragma once
// Whole-texture GPU operations: clear, copy (whole, a rectangle, resized), crop/expand, mirror,
// translate, negate, multiply by alpha, read-back through the memory viewer. Every operation is one
// render of a quad with a shader, either straight into the target (render-to-texture) or into the
// memory viewer's buffer and then copied into the target (read-write, for shaders that read the
// texture they replace). Main thread only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLContext.h"
#include "uGLFBORenderer.h"
#include "uGLFramebuffer.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uRectRegion.h"
#include "uTexOpShaders.h"
#include "uTypes.h"

namespace lw {

enum TMultiplyAlphaMode { maMultiplyAlpha, maInverveMultiplyAlpha };
enum TBoundaryCondition { bcNone, bcBlock, bcInFlow };

// Four side margins in texels; positive grows, negative crops.
struct TMargin4i {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    void Assign(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom);
    void Clear() { Assign(0, 0, 0, 0); }
    bool IsAllZeros() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    void Add(const TMargin4i& d);
    void Reverse();
    TMargin4i Reversed() const;
    // Each side times the scale, rounded half to even.
    TMargin4i Scaled(float aScale) const { return Scaled(aScale, aScale); }
    TMargin4i Scaled(float aScaleH, float aScaleV) const;
    friend bool operator==(const TMargin4i&, const TMargin4i&) = default;
};

struct TCropExpandOp {
    bool ResizeFlag = false;
    TMargin4i Delta;
    void Clear() {
        ResizeFlag = false;
        Delta.Clear();
    }
};
inline constexpr TCropExpandOp NoCropExpand{};

struct TTextureClearParams {
    glm::vec4 ClearColor{0.0f};
    glm::vec4 ClearMask{1.0f};
    bool ClearingPingPong = false;
    bool SavePaintSimVisible = false;
    bool UsePBuffer = false;
    TGLTexture* SourceTex = nullptr;
};

// The whole-texture rectangle of the rectangle overloads: Left -1, the other edges 0.
inline constexpr TMyRect kWholeTextureRect{-1, 0, 0, 0};
inline bool IsWholeTextureRect(const TMyRect& r) {
    return r.Left == -1 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}

class TTextureOp {
public:
    // Draws with the given programs (nullptr: the program-wide set, TexOpShaders()).
    explicit TTextureOp(TTexOpShaders* shaders = nullptr);
    ~TTextureOp();
    TTextureOp(const TTextureOp&) = delete;
    TTextureOp& operator=(const TTextureOp&) = delete;

    // Frees and recreates the memory viewer.
    void Reset();

    void ProcessTexture(TGLTexture& target, TGLSLShader& shader, bool readWrite);
    // The same with `in` as the draw's input for the program's apply handler (PassInput).
    template <class T>
    void ProcessTexture(TGLTexture& target, TGLSLShader& shader, bool readWrite, const T& in) {
        TInputScope scope(*this, &in, typeid(T));
        ProcessTexture(target, shader, readWrite);
    }
    void ProcessTexture(TGLLibMaterial& target, TGLSLShader& shader, bool readWrite) {
        ProcessTexture(target.Texture, shader, readWrite);
    }
    // Several targets in one pass (render-to-texture); an empty list renders nothing.
    void ProcessTexture(const TGLTextureArray& targets, TGLSLShader& shader);
    // Renders into a viewer of the rectangle's size and copies that into the rectangle of target.
    void ProcessTexturePartOf(TGLTexture& target, TGLSLShader& shader, const TMyRect& rect);

    void ClearTexture(TGLTexture& tex, glm::vec4 color, glm::vec4 mask, TGLTexture* srcTex);
    // One pass that clears two textures alike (same size as each other and as srcTex), e.g. both
    // sides of a ping-pong texture from a third.
    void ClearTextures(TGLTexture& a, TGLTexture& b, glm::vec4 color, glm::vec4 mask, TGLTexture& srcTex);
    void ClearTexture(TGLTexture& tex, glm::vec4 color) { ClearTexture(tex, color, glm::vec4(1.0f), nullptr); }
    void ClearTexture(TGLTexture& tex) { ClearTexture(tex, glm::vec4(0.0f)); }
    void ClearTexture(TGLLibMaterial& m, glm::vec4 color = glm::vec4(0.0f)) { ClearTexture(m.Texture, color); }

    void CopyTexture(TGLTexture& dst, TGLTexture& src, bool readWrite = false);
    void CopyTexture(TGLLibMaterial& dst, TGLLibMaterial& src, bool readWrite = false) {
        CopyTexture(dst.Texture, src.Texture, readWrite);
    }
    // Copies the rectangle (texels; kWholeTextureRect for all of it); see the routine for the cases.
    void CopyTexture(TGLTexture& dst, TGLTexture& src, const TMyRect& rect);
    // The rectangle of src (it may reach outside src: the border colour shows there) fills all of dst.
    void CopyTextureToSub(TGLTexture& dst, TGLTexture& src, const TMyRect& rect, glm::vec4 borderColor);
    // All of src goes into the rectangle of dst; the rest of dst is untouched.
    void CopyTextureFromSub(TGLTexture& dst, TGLTexture& src, const TMyRect& rect);
    // dst takes the size targetDim in src's format, then receives src scaled.
    void CopyTextureResize(TGLTexture& dst, TGLTexture& src, TDim2D targetDim);
    // dst takes src's size and format, then receives a copy.
    void CloneTex(TGLTexture& dst, TGLTexture& src);

    void CropExpand(TGLTexture& tex, int dLeft, int dTop, int dRight, int dBottom, glm::vec4 borderColor);
    void CropExpand(TGLTexture& tex, int dLeft, int dTop, int dRight, int dBottom) {
        CropExpand(tex, dLeft, dTop, dRight, dBottom, glm::vec4(0.0f));
    }
    void CropExpand(TGLTexture& tex, const TMargin4i& d, glm::vec4 borderColor = glm::vec4(0.0f)) {
        CropExpand(tex, d.Left, d.Top, d.Right, d.Bottom, borderColor);
    }

    void Negate(TGLTexture& tex, TSrcCopyTextureNegated negation);
    void MultiplyAlpha(TGLTexture& src, TGLTexture& dst, TMultiplyAlphaMode mode);
    void MultiplyAlpha(TGLTexture& tex, TMultiplyAlphaMode mode);

    // Read-back support: the viewer's buffer receives src's image (in src's format).
    void CopyTextureToMemViewer(TGLTexture& src);
    // The rectangle of the viewer's buffer goes to dst at (0, 0); dst must have the rectangle's size.
    void CopyMemViewerToTextureBigToSmall(TGLTexture& dst, const TMyRect& rect);
    // The viewer's buffer from (0, 0), of the rectangle's size, goes into dst at (Left, Top).
    void CopyMemViewerToTextureSmallToBig(TGLTexture& dst, const TMyRect& rect);
    void FreeMemViewerMemory();

    // Simulation passes rendered through this engine.
    void RenderPass(TGLFBORenderer& fbo);
    void RenderPass(TGLFBORenderer& fbo, const TGLScissorBox& box);
    void RenderPass(TGLFBORenderer& fbo, const TGLTextureArray& targets);
    template <class T> void RenderPass(TGLFBORenderer& fbo, const TGLTextureArray& targets, const T& in) {
        TInputScope scope(*this, &in, typeid(T));
        RenderPass(fbo, targets);
    }
    // Renders a scene object into the viewer's buffer.
    void Render(TGLBaseSceneObject& obj);
    TGLContext* RenderingContext() const;

    void SetScissorBox(const TGLScissorBox& box) {
        FScissorBox = box;
        FScissorRects.clear();
        FUseScissor = true;
    }
    // The next draw once in each rectangle (see TGLFBORenderer::SetScissorRects).
    void SetScissorRects(const std::vector<TMyRect>& rects) {
        const TMyRect b = BoundsOf(rects);
        FScissorBox = {b.Left, b.Top, b.Width(), b.Height()};
        FScissorRects = rects;
        FUseScissor = true;
    }
    void DisableScissor() {
        FUseScissor = false;
        FScissorRects.clear();
    }
    TGLMemoryViewer& MemViewer();
    TGLCamera& Camera() { return FCamera; }
    TGLPlane& Plane() { return *FPlane; }

    // The input record of the draw under way when it is a T (nullptr otherwise). A routine hands it
    // with its draw (the overloads taking `in`); a pass rendered through RenderPass may hand one from
    // its renderer's OnBeforeRender (SetPassInput). Either way it goes when the draw ends, and the
    // caller keeps the record alive until then.
    template <class T> const T* PassInput() const {
        return FInputType && *FInputType == typeid(T) ? static_cast<const T*>(FInput) : nullptr;
    }
    // Only while this engine runs a draw (raises otherwise).
    template <class T> void SetPassInput(const T& in) { SetInput(&in, typeid(T)); }

    // Parameters read by the shaders' apply handlers.
    TTextureClearParams TextureClear;
    glm::vec4 TCShiftScale{0.0f, 0.0f, 1.0f, 1.0f};
    TMultiplyAlphaMode OpMode = maMultiplyAlpha;
    TGLTexture* OpSourceTex = nullptr;

private:
    friend class TDrawScope;
    // Hands a record to the draws made while it lives, then restores the one before.
    class TInputScope {
    public:
        TInputScope(TTextureOp& op, const void* in, const std::type_info& type)
            : FOp(op), FPrev(op.FInput), FPrevType(op.FInputType) {
            op.FInput = in;
            op.FInputType = &type;
        }
        ~TInputScope() {
            FOp.FInput = FPrev;
            FOp.FInputType = FPrevType;
        }
        TInputScope(const TInputScope&) = delete;
        TInputScope& operator=(const TInputScope&) = delete;

    private:
        TTextureOp& FOp;
        const void* FPrev;
        const std::type_info* FPrevType;
    };
    void SetInput(const void* in, const std::type_info& type);

    TTexOpShaders& Shaders() const { return FShaders ? *FShaders : TexOpShaders(); }
    void SetFormatFrom(TGLTexture& tex, bool readWrite);
    void SetupTarget(int w, int h, bool readWrite, TGLTextureFormat format);
    void RenderToTargets(const TGLTextureArray& targets);

    TTexOpShaders* FShaders = nullptr;
    TGLCamera FCamera{"GLCameraTexOp"};
    TGLDummyCube FScene{"SceneTexOp"};
    TGLPlane* FPlane = nullptr;
    TGLMaterialLibrary FMaterialLibrary{"MLTexOp"};
    TGLLibMaterial* FMaterial = nullptr;
    TGLFBORenderer FFBOTexOp{"FBOTexOp"};
    std::unique_ptr<TGLMemoryViewer> FMemViewer;
    bool FUseScissor = false;
    TGLScissorBox FScissorBox;
    std::vector<TMyRect> FScissorRects; // with FScissorBox around them
    TGLTextureArray FTargetTexs;
    bool FIsBusy = false;
    bool FAutoSetGLPlaneSize = true;
    const void* FInput = nullptr;
    const std::type_info* FInputType = nullptr;
    bool FDrawing = false;
};

class TRenderPass {
public:
    void Reset() { FTextureOp.Reset(); }
    void Render(TGLFBORenderer& fbo) { FTextureOp.RenderPass(fbo); }
    void Render(TGLFBORenderer& fbo, const TGLScissorBox& box) { FTextureOp.RenderPass(fbo, box); }

private:
    TTextureOp FTextureOp;
};

// The texture operation whose draw is under way; raises outside one.
TTextureOp& RunningTextureOp();
// Hands `in` to the texture operation drawing the pass under way, for the pass's programs (from a
// renderer's OnBeforeRender, with the pass rendered through TTextureOp::RenderPass or TRenderPass).
template <class T> void HandPassInput(const T& in) { RunningTextureOp().SetPassInput(in); }
// The input of type T of the draw under way, or T's defaults when it has none (an apply handler's
// view of its pass's parameters).
template <class T> const T& PassInputOrDefault() {
    static const T kDefault{};
    const TTextureOp* op = ActiveTextureOp();
    const T* in = op ? op->PassInput<T>() : nullptr;
    return in ? *in : kDefault;
}

// Reads one value of a texture at a point of the paper on the GPU.
class TPaperSampler {
public:
    TPaperSampler();
    // The sampling shader reads uTexMap at uSamplePos.
    void Init(TGLSLShader* shader, TGLContext* ctx);
    // Scene position (x, y) centred on the paper of size paperSize (scene units).
    glm::vec4 Sample(TGLTexture* texMap, glm::vec2 scenePos, glm::vec2 paperSize, TGLTexture* outTex,
                     TGLContext* ctx = nullptr);
    glm::vec4 Sample(TGLTexture* texMap, glm::vec2 scenePos, glm::vec2 paperSize, TGLContext* ctx = nullptr) {
        return Sample(texMap, scenePos, paperSize, nullptr, ctx);
    }
    glm::vec2 SamplePos() const { return FSamplePos; }

    // Several samples with one read-back: sample i is texture i at its point, each rendered into
    // texel i of one row of the given format and the row read back at once; as Sample gives, at
    // that format's precision ((0,0,0,0) for an absent texture). Nothing else is written.
    struct TRequest {
        TGLTexture* TexMap = nullptr;
        glm::vec2 ScenePos{0.0f};
        glm::vec2 PaperSize{1.0f};
    };
    std::vector<glm::vec4> SampleEach(const std::vector<TRequest>& requests, TGLTextureFormat format,
                                      TGLContext* ctx = nullptr);
    // Every texel of out := colour (what Sample leaves in its output for a sample of that colour).
    void Fill(TGLTexture& out, glm::vec4 colour);

private:
    TTextureOp FTextureOp;
    TGLSLShader* FShader = nullptr;
    TGLMaterialLibrary FMatLib{"MLSampler"};
    TGLLibMaterial* FOutputMaterial = nullptr;
    glm::vec2 FSamplePos{0.0f};
    TGLTexture* FTexMap = nullptr;
    TGLContext* FRenderingContext = nullptr;
    TGLFramebuffer FReadBuffer; // reads the sample's one texel
    TGLTexture FRow;            // SampleEach's samples side by side
    // The sampling pass of texMap at the scene point into out (inside the scissor box when one is set).
    void RenderSample(TGLTexture& out, TGLTexture* texMap, glm::vec2 scenePos, glm::vec2 paperSize);
};

// Program-wide engines (created by InitTextureOps once a GL context is current; freed by
// FreeTextureOps before it goes).
extern std::unique_ptr<TTextureOp> TexOp;
extern std::unique_ptr<TTextureOp> TexOp2;
extern std::unique_ptr<TPaperSampler> PaperSampler;
// "testintel" on the command line: the viewer's buffer is freed after every read-write copy.
extern bool TestIntelMode;
// Set by the simulation module to its GPU-error handler.
extern std::function<void(const std::string& text)> OnTextureOpGPUError;
// Diagnostic lines ("ProcessTex %s %d ms", ...) with a console colour code.
extern std::function<void(const std::string& text, int color)> OnTextureOpConsole;

void InitTextureOps(std::string_view defineFlag = {});
void FreeTextureOps();
// True when an argument is "testintel" after a leading '-' or '/', in any case.
bool ParseTestIntelSwitch(int argc, const char* const* argv);

// Routines over textures and libraries.
void SetTextureSizeFormat(TGLTexture& tex, int w, int h, TGLTextureFormat f);
inline void SetTextureSizeFormat(TGLTexture& tex, TDim2D d, TGLTextureFormat f) {
    SetTextureSizeFormat(tex, d.Width, d.Height, f);
}
void SetTextureWrapAround(TGLTexture& tex, bool on);
void SetLibraryWrapAround(TGLMaterialLibrary& lib, bool on);
void ClearLibraryTextures(TGLMaterialLibrary& lib);
void CropExpandLibrary(TGLMaterialLibrary& lib, const TMargin4i& d);
// tex redrawn through ShTexSimple with the params (their first source is a copy of tex).
void TransformTexture(TGLTexture& tex, TTexSimpleParams params = {});
void TranslateTexture(TGLTexture& tex, glm::vec2 delta, glm::vec4 fill);
void FlipTextureHorizontal(TGLTexture& tex);
void FlipTextureVertical(TGLTexture& tex);
void FlipLibraryHorizontal(TGLMaterialLibrary& lib);
void FlipLibraryVertical(TGLMaterialLibrary& lib);
float InverseScaleAboveOne(float x);

} // namespace lw
