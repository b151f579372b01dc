/*
 * Collects what the machine offers before any window exists: OpenGL strings and limits from a
 * temporary headless context, the touch point count and the stored language number. The
 * constructor runs the queries, falls back to the driver's default context when the first attempt
 * gives no version, and passes the result to SystemInfo. The failure text and the detected version
 * stay in two globals for later readers. The epoxy header comes first because it must precede
 * other OpenGL headers.
 */
#include <epoxy/gl.h>

#include "uFormPreRun.h"

#include <QInputDevice>
#include <QPointingDevice>

#include "uConsole.h"
#include "uGLContext.h"
#include "uIniFile.h"

namespace lw {

std::string DetectedOpenGLVersion;
std::string OpenGLContextFailure;

namespace {
// glGetString returns null on an error, and building a std::string from null is undefined, so null
// becomes an empty text.
std::string GLString(GLenum name) {
    auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}
} // namespace

TGLContextInfo QueryHeadlessGLInfo(std::string* Error) {
    TGLContextInfo info;
    try {
        // The context must live until the last query below, as the gl calls need a current one. If
        // creation throws, info keeps its defaults and the reason goes to Error.
        auto ctx = TGLContext::CreateHeadless();
        info.Version = GLString(GL_VERSION);
        info.Renderer = GLString(GL_RENDERER);
        info.Vendor = GLString(GL_VENDOR);
        info.GLSLVersion = GLString(GL_SHADING_LANGUAGE_VERSION);
        GLint maxTex = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        info.MaxTextureSize = maxTex;
        if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
            GLint v = 0;
            glGetIntegerv(0x9048, &v);
            info.NvTotalMemoryKB = v;
            glGetIntegerv(0x9049, &v);
            info.NvAvailMemoryKB = v;
        }
        if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
            // This query writes four integers, so the array needs all four places although only
            // the first is used. A GL error is recorded as -1.
            GLint v[4] = {0, 0, 0, 0};
            glGetIntegerv(0x87FC, v);
            info.AtiFreeMemoryKB = glGetError() == GL_NO_ERROR ? v[0] : -1;
        }
        // Reads the error flags until none is left, so no stale error remains in the context.
        while (glGetError() != GL_NO_ERROR) {
        }
    } catch (const std::exception& e) {
        if (Error) *Error = e.what();
    }
    return info;
}

int MaxTouchPoints() {
    int n = 0;
    // Takes the maximum and not the sum: a 10-point screen and a 5-point pad give 10.
    for (const QInputDevice* d : QInputDevice::devices())
        if (d->type() == QInputDevice::DeviceType::TouchScreen ||
            d->type() == QInputDevice::DeviceType::TouchPad)
            if (auto* p = qobject_cast<const QPointingDevice*>(d)) n = std::max(n, p->maximumPoints());
    return n;
}

TFormPreRun::TFormPreRun() {
    std::string err;
    auto info = QueryHeadlessGLInfo(&err);
    // Kept even if the fallback below finds a version, so a reader can tell the two cases apart.
    OpenGLContextFailure = err;
    // Without a 3.3 core context the driver's default context tells what the machine has.
    if (info.Version.empty()) {
        const TGLContext::TDefaultStrings d = TGLContext::DefaultContextStrings();
        info.Version = d.Version;
        info.Renderer = d.Renderer;
        info.Vendor = d.Vendor;
    }
    SystemInfo.Update(info, MaxTouchPoints());
    DetectedOpenGLVersion = SystemInfo.GPUInfo.OpenGLVersion;
    if (!err.empty() && Console) Console->Display("OpenGL context: " + err, 1);
}

int TFormPreRun::RestoreLanguID(const std::filesystem::path& ConfigFile) {
    TIniFile ini(ConfigFile);
    return ini.ReadInteger("FormSettings", "UILanguage", -1);
}

} // namespace lw
