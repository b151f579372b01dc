/*
 * Drains the error flags of OpenGL into one text, which CheckGLError raises as an EGLError
 * prefixed with the caller's place.
 */
#include "uGLErrors.h"

#include <epoxy/gl.h>

namespace lw {

namespace {
const char* GLErrorName(GLenum e) {
    switch (e) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "GL error";
    }
}
} // namespace

std::string TakeGLErrors() {
    std::string all;
    // A lost context can report the same error forever; a bounded loop never hangs.
    for (int i = 0; i < 32; ++i) {
        // Each call returns and resets one flag, so several errors come out one by one and are
        // joined as in "GL_INVALID_ENUM, GL_INVALID_VALUE".
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (!all.empty()) all += ", ";
        all += GLErrorName(e);
    }
    return all;
}

void CheckGLError(const char* where) {
    std::string errs = TakeGLErrors();
    if (!errs.empty()) throw EGLError(std::string(where) + ": " + errs);
}

} // namespace lw
