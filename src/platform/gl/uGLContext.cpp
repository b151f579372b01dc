/*
 * Creates or adopts OpenGL contexts and tracks which one is current and which is the main one.
 * CreateHeadless builds a 3.3 core context on a surfaceless EGL display, while Adopt wraps an
 * existing one and reaches it through hooks; a non-null EGL context in TImpl tells the two apart.
 * Both record the main context and the GL thread in file-level variables that take no lock.
 * TGLContextGuard switches contexts for a scope on top of MakeCurrent and DoneCurrent, which keep
 * the current pointer in step.
 */
#include "uGLContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <thread>

#include "uGLErrors.h"

namespace lw {

namespace {
TGLContext* gCurrent = nullptr;
TGLContext* gMain = nullptr;
std::thread::id gGLThread;
bool gGLThreadSet = false;

// Must run before any other EGL call, since eglGetError reports on the latest one only.
std::string EGLErrorText(const char* what) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (EGL error 0x%04x)", static_cast<unsigned>(eglGetError()));
    return std::string(what) + buf;
}
} // namespace

struct TGLContext::TImpl {
    // Headless EGL context.
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    // Adopted context.
    TAdoptHooks Hooks;
    uint32_t Vao = 0;
};

std::unique_ptr<TGLContext> TGLContext::CreateHeadless() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        throw EGLContextError("EGL_MESA_platform_surfaceless is not available");
    EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) throw EGLContextError(EGLErrorText("No surfaceless EGL display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) throw EGLContextError(EGLErrorText("eglInitialize failed"));
    if (!eglBindAPI(EGL_OPENGL_API)) throw EGLContextError(EGLErrorText("eglBindAPI(OpenGL) failed"));

    // EGL_SURFACE_TYPE 0 asks for no kind of surface; left out, it defaults to window support,
    // which a surfaceless display may not offer.
    const EGLint cfgAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, cfgAttribs, &cfg, 1, &count) || count < 1) cfg = nullptr; // no-config below

    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, cfg ? cfg : EGLConfig(nullptr), EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        // The text is built before eglTerminate, whose own result would replace the error code.
        std::string msg = EGLErrorText("Cannot create an OpenGL 3.3 core context");
        eglTerminate(dpy);
        throw EGLContextError(msg);
    }
    std::unique_ptr<TGLContext> c(new TGLContext());
    c->FImpl = std::make_unique<TImpl>();
    c->FImpl->Display = dpy;
    c->FImpl->Context = ctx;
    // Set before MakeCurrent; if that throws, the destructor of c clears gMain again.
    if (!gMain) gMain = c.get();
    if (!gGLThreadSet) {
        gGLThread = std::this_thread::get_id();
        gGLThreadSet = true;
    }
    c->MakeCurrent();
    return c;
}

std::unique_ptr<TGLContext> TGLContext::Adopt(TAdoptHooks hooks) {
    std::unique_ptr<TGLContext> c(new TGLContext());
    c->FImpl = std::make_unique<TImpl>();
    c->FImpl->Hooks = std::move(hooks);
    if (!gMain) gMain = c.get();
    if (!gGLThreadSet) {
        gGLThread = std::this_thread::get_id();
        gGLThreadSet = true;
    }
    // No hook runs here: the caller must already have the adopted context current on this thread.
    gCurrent = c.get();
    return c;
}

TGLContext::~TGLContext() {
    // Vertex array names belong to one context, so deleting this one while another is current
    // could hit a foreign object.
    if (FImpl->Vao && IsCurrent()) glDeleteVertexArrays(1, &FImpl->Vao);
    if (FImpl->Context != EGL_NO_CONTEXT) {
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(FImpl->Display, FImpl->Context);
        // The display is shared by every context of the process; it stays initialised.
    }
    if (gCurrent == this) gCurrent = nullptr;
    if (gMain == this) gMain = nullptr;
}

void TGLContext::MakeCurrent() {
    if (FImpl->Context != EGL_NO_CONTEXT) {
        if (!eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FImpl->Context))
            throw EGLContextError(EGLErrorText("eglMakeCurrent failed"));
    } else if (FImpl->Hooks.MakeCurrent) {
        FImpl->Hooks.MakeCurrent();
    }
    // Reached only when the switch did not throw, so a failed one leaves the old pointer.
    gCurrent = this;
}

void TGLContext::DoneCurrent() {
    if (FImpl->Context != EGL_NO_CONTEXT)
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else if (FImpl->Hooks.DoneCurrent)
        FImpl->Hooks.DoneCurrent();
    if (gCurrent == this) gCurrent = nullptr;
}

uint32_t TGLContext::DefaultFramebuffer() const {
    return FImpl->Hooks.DefaultFramebuffer ? FImpl->Hooks.DefaultFramebuffer() : 0u;
}

TGLContext* TGLContext::Current() { return gCurrent; }
TGLContext* TGLContext::Main() { return gMain; }

// The name is generated at the first call and reused afterwards. This context must be current at
// that call, as the name is valid only in it.
uint32_t TGLContext::VertexArray() {
    if (!FImpl->Vao) glGenVertexArrays(1, &FImpl->Vao);
    return FImpl->Vao;
}

// Nothing happens for a null ctx or one that is already current. With A current, a guard on B
// switches to B and later back to A; with none current, it ends in B's DoneCurrent.
TGLContextGuard::TGLContextGuard(TGLContext* ctx) : FPrevious(TGLContext::Current()), FContext(ctx) {
    if (FContext && FContext != FPrevious) FContext->MakeCurrent();
}

TGLContextGuard::~TGLContextGuard() {
    if (!FContext || FContext == FPrevious) return;
    try {
        if (FPrevious) FPrevious->MakeCurrent();
        else FContext->DoneCurrent();
    } catch (...) {
        // Restoring the previous context must not throw out of a destructor.
    }
}

// Until the first context is made, every thread passes.
bool IsGLThread() { return !gGLThreadSet || std::this_thread::get_id() == gGLThread; }

TGLInfo QueryGLInfo() {
    TGLInfo info;
    // glGetString gives null on failure, and std::string must not be built from null.
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    info.Version = str(GL_VERSION);
    info.Renderer = str(GL_RENDERER);
    info.Vendor = str(GL_VENDOR);
    info.ShadingLanguage = str(GL_SHADING_LANGUAGE_VERSION);
    glGetIntegerv(GL_MAJOR_VERSION, &info.MajorVersion);
    glGetIntegerv(GL_MINOR_VERSION, &info.MinorVersion);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.MaxTextureSize);
    return info;
}

} // namespace lw
