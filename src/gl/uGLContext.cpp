#include "uGLContext.h"

#include <atomic>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "uGLBuffer.h"
#include "uGLErrors.h"
#include "uGLState.h"
#include "uImageCodecs.h"

namespace lw {

TGLContext::TGLContext() {
    static std::atomic<uint64_t> serials{0};
    FSerial = ++serials;
}


namespace {
TGLContext* gCurrent = nullptr;
TGLContext* gMain = nullptr;
std::thread::id gGLThread;
bool gGLThreadSet = false;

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
    EGLSurface Surface = EGL_NO_SURFACE; // the 1x1 pbuffer of a display without surfaceless contexts
    THeadlessRoute Route = THeadlessRoute::hrMesaSurfaceless;
    // Adopted context.
    TAdoptHooks Hooks;
    TGLStateCache State;
    TGLVertexArray Vao;
    int32_t MaxTextureSize = 0;
};

namespace {

THeadlessRoute gFirstRoute = THeadlessRoute::hrMesaSurfaceless;

// The decoders take no picture larger than the current context can hold as a texture.
int32_t CurrentMaxTextureSide() {
    TGLContext* c = TGLContext::Current();
    return c ? c->MaxTextureSize() : 0;
}

void RegisterFirstContext(TGLContext* c) {
    if (!gMain) gMain = c;
    if (!gGLThreadSet) {
        gGLThread = std::this_thread::get_id();
        gGLThreadSet = true;
    }
    SetImageSideLimit(&CurrentMaxTextureSide);
}

// An OpenGL 3.3 core context on an initialised display: with a config of the surface type when one
// matches, else without a config (EGL_KHR_no_config_context).
EGLContext CreateCoreContext(EGLDisplay dpy, EGLint surfaceType, EGLConfig* cfgOut) {
    const EGLint cfgAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, surfaceType,
                                 EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, cfgAttribs, &cfg, 1, &count) || count < 1) cfg = nullptr;
    if (cfgOut) *cfgOut = cfg;
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(dpy, cfg ? cfg : EGLConfig(nullptr), EGL_NO_CONTEXT, ctxAttribs);
}

struct THeadlessParts {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLSurface Surface = EGL_NO_SURFACE;
    EGLContext Context = EGL_NO_CONTEXT;
    THeadlessRoute Route = THeadlessRoute::hrMesaSurfaceless;
};

// The displays a driver without the Mesa surfaceless platform offers: each EGL device (when the
// device platform is there), then the default display.
std::vector<EGLDisplay> FallbackDisplays() {
    std::vector<EGLDisplay> result;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device") &&
        epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration")) {
        EGLDeviceEXT devices[8];
        EGLint n = 0;
        if (eglQueryDevicesEXT(8, devices, &n))
            for (EGLint i = 0; i < n; ++i) {
                EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY) result.push_back(d);
            }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY) result.push_back(d);
    return result;
}

// A context on an initialised display without the Mesa platform: surfaceless where the display
// allows it, else current on a 1x1 pbuffer. False (nothing left behind) when neither works.
bool CreateOnDisplay(EGLDisplay dpy, bool allowSurfaceless, THeadlessParts& out) {
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    if (allowSurfaceless && epoxy_has_egl_extension(dpy, "EGL_KHR_surfaceless_context")) {
        EGLContext ctx = CreateCoreContext(dpy, 0, nullptr);
        if (ctx != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
                out = {dpy, EGL_NO_SURFACE, ctx, THeadlessRoute::hrSurfaceless};
                return true;
            }
            eglDestroyContext(dpy, ctx);
        }
    }
    EGLConfig cfg = nullptr;
    EGLContext ctx = CreateCoreContext(dpy, EGL_PBUFFER_BIT, &cfg);
    if (ctx == EGL_NO_CONTEXT) return false;
    const EGLint pbAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = cfg ? eglCreatePbufferSurface(dpy, cfg, pbAttribs) : EGL_NO_SURFACE;
    if (surface != EGL_NO_SURFACE && eglMakeCurrent(dpy, surface, surface, ctx)) {
        out = {dpy, surface, ctx, THeadlessRoute::hrPbuffer};
        return true;
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(dpy, surface);
    eglDestroyContext(dpy, ctx);
    return false;
}

// The Mesa surfaceless platform. False, with the reason, when the driver lacks it or it fails.
bool CreateMesaSurfaceless(THeadlessParts& out, std::string& failure) {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        failure = "EGL_MESA_platform_surfaceless is not available";
        return false;
    }
    EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY)
        failure = EGLErrorText("No surfaceless EGL display");
    else if (!eglInitialize(dpy, &major, &minor))
        failure = EGLErrorText("eglInitialize failed");
    else if (!eglBindAPI(EGL_OPENGL_API))
        failure = EGLErrorText("eglBindAPI(OpenGL) failed");
    else if (EGLContext ctx = CreateCoreContext(dpy, 0, nullptr); ctx != EGL_NO_CONTEXT) {
        out = {dpy, EGL_NO_SURFACE, ctx, THeadlessRoute::hrMesaSurfaceless};
        return true;
    } else {
        failure = EGLErrorText("Cannot create an OpenGL 3.3 core context");
    }
    return false;
}

} // namespace

TGLContext::TDefaultStrings TGLContext::DefaultContextStrings() {
    std::vector<EGLDisplay> displays;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        displays.push_back(
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
    for (EGLDisplay d : FallbackDisplays())
        displays.push_back(d);
    for (EGLDisplay dpy : displays) {
        EGLint major = 0, minor = 0;
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
            continue;
        if (!epoxy_has_egl_extension(dpy, "EGL_KHR_surfaceless_context")) continue;
        const EGLint attribs[] = {EGL_NONE};
        EGLContext ctx = eglCreateContext(dpy, EGLConfig(nullptr), EGL_NO_CONTEXT, attribs);
        if (ctx == EGL_NO_CONTEXT) continue;
        TDefaultStrings out;
        if (eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
            auto text = [](GLenum name) {
                auto* v = reinterpret_cast<const char*>(glGetString(name));
                return std::string(v ? v : "");
            };
            out = {text(GL_VERSION), text(GL_RENDERER), text(GL_VENDOR)};
            eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(dpy, ctx);
        if (!out.Version.empty()) return out;
    }
    return {};
}

void TGLContext::SetHeadlessRouteForTests(THeadlessRoute first) {
    gFirstRoute = first;
}

std::unique_ptr<TGLContext> TGLContext::CreateHeadless() {
    THeadlessParts parts;
    std::string failure = "EGL_MESA_platform_surfaceless is not used";
    bool found = gFirstRoute == THeadlessRoute::hrMesaSurfaceless && CreateMesaSurfaceless(parts, failure);
    // Without the Mesa platform: a device or the default display.
    if (!found)
        for (EGLDisplay dpy : FallbackDisplays()) {
            EGLint major = 0, minor = 0;
            if (!eglInitialize(dpy, &major, &minor)) continue;
            found = CreateOnDisplay(dpy, gFirstRoute != THeadlessRoute::hrPbuffer, parts);
            if (found) break;
        }
    if (!found) throw EGLContextError(failure + "; no other EGL display gives an OpenGL 3.3 core context");
    std::unique_ptr<TGLContext> c(new TGLContext());
    c->FImpl = std::make_unique<TImpl>();
    c->FImpl->Display = parts.Display;
    c->FImpl->Surface = parts.Surface;
    c->FImpl->Context = parts.Context;
    c->FImpl->Route = parts.Route;
    RegisterFirstContext(c.get());
    c->MakeCurrent();
    return c;
}

std::unique_ptr<TGLContext> TGLContext::Adopt(TAdoptHooks hooks) {
    std::unique_ptr<TGLContext> c(new TGLContext());
    c->FImpl = std::make_unique<TImpl>();
    c->FImpl->Hooks = std::move(hooks);
    RegisterFirstContext(c.get());
    gCurrent = c.get();
    return c;
}

TGLContext::~TGLContext() {
    // The context's own objects go with it: current for their deletion (a GL call without a current
    // context may not even reach the driver).
    if (FImpl->Vao.Handle()) {
        try {
            MakeCurrent();
        } catch (...) {
            // Without it the name goes with the context.
        }
        FImpl->Vao.Release();
    }
    if (FImpl->Context != EGL_NO_CONTEXT) {
        eglMakeCurrent(FImpl->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(FImpl->Display, FImpl->Context);
        if (FImpl->Surface != EGL_NO_SURFACE) eglDestroySurface(FImpl->Display, FImpl->Surface);
        // The display is shared by every context of the process; it stays initialised.
    }
    if (gCurrent == this) gCurrent = nullptr;
    if (gMain == this) gMain = nullptr;
}

void TGLContext::MakeCurrent() {
    if (FImpl->Context != EGL_NO_CONTEXT) {
        if (!eglMakeCurrent(FImpl->Display, FImpl->Surface, FImpl->Surface, FImpl->Context))
            throw EGLContextError(EGLErrorText("eglMakeCurrent failed"));
    } else {
        if (FImpl->Hooks.MakeCurrent) FImpl->Hooks.MakeCurrent();
        // Qt binds its own objects while it holds the context.
        FImpl->State.Invalidate();
    }
    gCurrent = this;
}

bool TGLContext::ReallyCurrent() const {
    if (gCurrent != this) return false;
    if (FImpl->Context != EGL_NO_CONTEXT) return eglGetCurrentContext() == FImpl->Context;
    return FImpl->Hooks.IsCurrent && FImpl->Hooks.IsCurrent();
}

void TGLContext::EnsureCurrent() {
    if (!ReallyCurrent()) MakeCurrent();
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
THeadlessRoute TGLContext::Route() const {
    return FImpl->Route;
}
TGLContext* TGLContext::Main() { return gMain; }

TGLVertexArray& TGLContext::VertexArray() { return FImpl->Vao; }

TGLStateCache& TGLContext::State() { return FImpl->State; }

void TGLContext::InvalidateState() { FImpl->State.Invalidate(); }

int32_t TGLContext::MaxTextureSize() {
    if (!FImpl->MaxTextureSize) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        FImpl->MaxTextureSize = side;
    }
    return FImpl->MaxTextureSize;
}

TGLContextGuard::TGLContextGuard(TGLContext* ctx) : FPrevious(TGLContext::Current()), FContext(ctx) {
    if (FContext && !FContext->ReallyCurrent()) {
        FContext->MakeCurrent();
        FSwitched = true;
    }
}

TGLContextGuard::~TGLContextGuard() {
    // A context that was ours before (if Qt's was current meanwhile) stays: Qt makes its own current
    // again whenever it needs it.
    if (!FSwitched || FContext == FPrevious) return;
    try {
        if (FPrevious) FPrevious->MakeCurrent();
        else FContext->DoneCurrent();
    } catch (...) {
        // Restoring the previous context must not throw out of a destructor.
    }
}

bool IsGLThread() { return !gGLThreadSet || std::this_thread::get_id() == gGLThread; }

TGLInfo QueryGLInfo() {
    TGLInfo info;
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
