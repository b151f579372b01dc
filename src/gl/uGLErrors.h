#pragma once
// Failures of the GL layer. Every GL error, compile or link failure and incomplete frame buffer is
// raised as one of these, so a user operation catches them at its edge like any other failure.
#include <string>

#include "uErrors.h"

namespace lw {

// Any failure reported by OpenGL or EGL.
class EGLError : public ELumiwash {
public:
    explicit EGLError(const std::string& msg) : ELumiwash(msg) {}
};

// No usable context could be created or made current.
class EGLContextError : public EGLError {
public:
    explicit EGLContextError(const std::string& msg) : EGLError(msg) {}
};

// A shader component failed to compile or link; Shader names the component.
class EGLShaderError : public EGLError {
public:
    EGLShaderError(const std::string& shader, const std::string& msg)
        : EGLError("Shader " + shader + ": " + msg), Shader(shader) {}
    std::string Shader;
};

// A frame buffer whose attachments cannot be rendered to.
class EGLFramebufferIncomplete : public EGLError {
public:
    explicit EGLFramebufferIncomplete(const std::string& msg) : EGLError(msg) {}
};

// Raises EGLError naming `where` when OpenGL has recorded an error; clears every pending error.
void CheckGLError(const char* where);
// The pending GL errors as text ("" when none); clears them. For tests and diagnostics.
std::string TakeGLErrors();

} // namespace lw
