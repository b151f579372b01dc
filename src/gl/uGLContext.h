#pragma once
// The OpenGL context every GL object of the program lives in. Tests, batch runs and benchmarks make
// a headless one (EGL, surfaceless Mesa platform, OpenGL 3.3 core); the application adopts the
// canvas widget's context, which its owner makes current. GL objects are made and freed on the
// thread that created the first context (the main thread) only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lw {

class TGLStateCache;
class TGLVertexArray;

// The ways CreateHeadless reaches a context, in the order it tries them.
enum class THeadlessRoute {
    hrMesaSurfaceless, // the Mesa surfaceless platform
    hrSurfaceless,     // an EGL device or the default display, no surface (EGL_KHR_surfaceless_context)
    hrPbuffer,         // an EGL device or the default display, current on a 1x1 pbuffer
};

class TGLContext {
public:
    struct TAdoptHooks {
        std::function<void()> MakeCurrent;
        std::function<void()> DoneCurrent;
        // The frame buffer that stands for "the screen" in this context (0 for EGL; a widget's own
        // frame buffer object under Qt).
        std::function<uint32_t()> DefaultFramebuffer;
        // Whether the context is current on this thread right now (Qt makes its widgets' contexts
        // current behind the layer's back). Unset: never taken for granted.
        std::function<bool()> IsCurrent;
    };

    // A headless EGL context (OpenGL 3.3 core), made current: on EGL_PLATFORM_SURFACELESS_MESA; where
    // the driver lacks it, on an EGL device or the default display, surfaceless when the display
    // allows it, else on a 1x1 pbuffer. Raises EGLContextError when none of them gives a context.
    static std::unique_ptr<TGLContext> CreateHeadless();
    // GL_VERSION, GL_RENDERER and GL_VENDOR of a context of the driver's default version and profile:
    // an old driver that cannot make an OpenGL 3.3 core context still says what it offers. Empty
    // when the driver gives no context at all. Nothing stays current afterwards.
    struct TDefaultStrings {
        std::string Version, Renderer, Vendor;
    };
    static TDefaultStrings DefaultContextStrings();
    // Tests only: the first route CreateHeadless may take (the later ones are the fallbacks).
    static void SetHeadlessRouteForTests(THeadlessRoute first);
    // Wraps a context someone else created (e.g. the canvas widget's). It must be current now.
    static std::unique_ptr<TGLContext> Adopt(TAdoptHooks hooks);

    ~TGLContext();
    TGLContext(const TGLContext&) = delete;
    TGLContext& operator=(const TGLContext&) = delete;

    void MakeCurrent();
    // Makes the context current unless it really is current already (then the state cache is kept).
    // For every entry from Qt into the engine: a widget's paint may have left its own context current.
    void EnsureCurrent();
    // Current on this thread now, asked of EGL or of the adopting toolkit.
    bool ReallyCurrent() const;
    void DoneCurrent();
    bool IsCurrent() const { return Current() == this; }
    // A number no other context of this process had or will have (an address can be reused by a
    // context made after this one is gone; owners of GL names compare this instead).
    uint64_t Serial() const { return FSerial; }
    uint32_t DefaultFramebuffer() const;
    // The route a headless context was made on (adopted contexts: hrMesaSurfaceless, meaningless).
    THeadlessRoute Route() const;

    // The context made current last through this class (nullptr when none).
    static TGLContext* Current();
    // The context of the program: the first one created and still alive.
    static TGLContext* Main();

    // Per-context objects that OpenGL does not share between contexts (internal use).
    TGLVertexArray& VertexArray();
    // The bindings of this context as the GL layer set them. An adopted context forgets them each
    // time it is made current; InvalidateState is for whoever binds in this context behind the GL
    // layer's back.
    TGLStateCache& State();
    void InvalidateState();
    // GL_MAX_TEXTURE_SIZE of this context (asked once).
    int32_t MaxTextureSize();

private:
    TGLContext();
    uint64_t FSerial;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Makes a context current for a scope (unless it really is current) and restores the one current
// before.
class TGLContextGuard {
public:
    explicit TGLContextGuard(TGLContext* ctx);
    ~TGLContextGuard();
    TGLContextGuard(const TGLContextGuard&) = delete;
    TGLContextGuard& operator=(const TGLContextGuard&) = delete;

private:
    TGLContext* FPrevious;
    TGLContext* FContext;
    bool FSwitched = false;
};

// True on the thread that created the first GL context.
bool IsGLThread();

// Strings and limits of the current context.
struct TGLInfo {
    std::string Version;
    std::string Renderer;
    std::string Vendor;
    std::string ShadingLanguage;
    int MajorVersion = 0;
    int MinorVersion = 0;
    int MaxTextureSize = 0;
};
TGLInfo QueryGLInfo();

} // namespace lw
