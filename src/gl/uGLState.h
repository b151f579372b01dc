#pragma once
// The bindings of one GL context as the GL layer last set them: frame buffers, program, textures of
// each unit, array buffer, vertex array, viewport and scissor. Binding through the cache skips a call
// that would change nothing, and asking for a binding answers from the cache, so neither a bind nor a
// pass queries GL. An entry is unknown after Invalidate (and for an object deleted while bound); the
// next bind then always reaches GL and the next question asks GL once.
//
// The rule that keeps it right: every bind in a context the GL layer owns goes through its cache, and
// whoever binds behind its back (another library, a raw call) calls Invalidate before the GL layer is
// used again. An adopted context (the application's Qt context) is invalidated each time it is made
// current, since Qt may bind its own objects while it holds it.
#include <array>
#include <cstdint>

namespace lw {

struct TGLBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TGLBox&) const = default;
};

class TGLStateCache {
public:
    // Texture units the cache follows; binding on a higher unit always reaches GL.
    static constexpr int kTrackedUnits = 32;

    TGLStateCache() { Invalidate(); }

    // Forgets every binding.
    void Invalidate();

    void BindDrawFramebuffer(uint32_t fbo);
    void BindReadFramebuffer(uint32_t fbo);
    uint32_t DrawFramebuffer();
    uint32_t ReadFramebuffer();

    void UseProgram(uint32_t program);
    uint32_t Program();

    // Binds a 2-D texture on the unit (making the unit active when the binding changes).
    void BindTexture2D(int unit, uint32_t texture);
    uint32_t Texture2D(int unit);

    void BindArrayBuffer(uint32_t buffer);
    void BindVertexArray(uint32_t vao);
    uint32_t VertexArray();

    void SetViewport(const TGLBox& box);
    TGLBox Viewport();
    void SetScissorBox(const TGLBox& box);
    TGLBox ScissorBox();
    void SetScissorTest(bool on);
    bool ScissorTest();

    // The object is being deleted: the entries that name it become unknown (GL unbinds it in the
    // current context, and a new object may get its name).
    void ForgetFramebuffer(uint32_t fbo);
    void ForgetProgram(uint32_t program);
    void ForgetTexture(uint32_t texture);
    void ForgetBuffer(uint32_t buffer);
    void ForgetVertexArray(uint32_t vao);

    // Calls that reached GL since the cache was made (for tests and benchmarks).
    uint64_t GLCalls() const { return FGLCalls; }

private:
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    void ActiveUnit(int unit);

    uint32_t FDraw = kUnknown;
    uint32_t FRead = kUnknown;
    uint32_t FProgram = kUnknown;
    int FActiveUnit = -1;
    std::array<uint32_t, kTrackedUnits> FTextures{};
    uint32_t FArrayBuffer = kUnknown;
    uint32_t FVertexArray = kUnknown;
    bool FViewportKnown = false;
    TGLBox FViewport;
    bool FScissorBoxKnown = false;
    TGLBox FScissorBox;
    int FScissorTest = -1; // -1 unknown, 0 off, 1 on
    uint64_t FGLCalls = 0;
};

// The cache of the current context. Without a current context: a cache that forgets everything
// before each use, so every bind reaches GL.
TGLStateCache& GLState();

// Binds a texture on unit 0 for set-up or read-back work and restores the unit's previous binding
// (a pass may have its own texture there).
class TTextureBindScope {
public:
    explicit TTextureBindScope(uint32_t Texture) : FState(GLState()), FPrev(FState.Texture2D(0)) {
        FState.BindTexture2D(0, Texture);
    }
    ~TTextureBindScope() { FState.BindTexture2D(0, FPrev); }
    TTextureBindScope(const TTextureBindScope&) = delete;
    TTextureBindScope& operator=(const TTextureBindScope&) = delete;

private:
    TGLStateCache& FState;
    uint32_t FPrev = 0;
};

} // namespace lw
