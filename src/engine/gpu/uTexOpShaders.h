#pragma once
// The shader components of the whole-texture operations and their apply handlers: clear, copy,
// simple texture (mirror, shift, fill), multiply alpha and simple colour. Each handler reads the
// inputs of the draw under way from the texture-operation engine that runs it (ActiveTextureOp):
// the record the routine handed with the draw (TTextureOp::PassInput) or the engine's own fields.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLShader.h"
#include "uGLTexture.h"

namespace lw {

class TTextureOp;

enum TSrcCopyTextureNegated { tnNoNegation, tnNegateRGBOnly, tnNegateRGBA };

// Source and negation of the copy shader.
struct TTextureCopyParams {
    TGLTexture* SrcCopyTexture = nullptr;
    TSrcCopyTextureNegated SrcCopyTextureNegated = tnNoNegation;
};

// Inputs of ShTexSimple, handed with the draw. A draw without them samples no source and shows the
// defaults below.
struct TTexSimpleParams {
    TGLTexture* Source0 = nullptr;
    TGLTexture* Source1 = nullptr;
    TGLTexture* Source2 = nullptr;
    uint8_t MirrorMode = 0; // 0 none, 1 horizontal (left-right), 2 vertical (top-bottom)
    glm::vec2 Shift{0.0f};  // texture coordinates
    glm::vec4 FillColor{0.0f};
    bool Negate = false;
    bool ApplyAlpha = false;
};

// Input of ShSimpleColor: the colour it outputs (a draw without it outputs opaque black; a mesh
// drawn with the program outside a texture operation sets uColor itself).
struct TSimpleColorParams {
    glm::vec4 Color{0.0f, 0.0f, 0.0f, 1.0f};
};

// The texture-operation engine whose draw is under way (nullptr outside one).
TTextureOp* ActiveTextureOp();

struct TTexOpShaders {
    TGLSLShader ShTexClear{"ShTexClear"};
    TGLSLShader ShTexSimple{"ShTexSimple"};
    TGLSLShader ShOpCopyTexture{"ShOpCopyTexture"};
    TGLSLShader ShOpMulAlpha{"ShOpMulAlpha"};
    TGLSLShader ShSimpleColor{"ShSimpleColor"};

    // Binds the programs (raises EResourceNotFound for a missing one) and the apply handlers.
    explicit TTexOpShaders(std::string_view defineFlag = {});
};

// The program-wide set; created by InitTextureOps (uSimBase.h).
TTexOpShaders& TexOpShaders();

namespace detail {
extern std::unique_ptr<TTexOpShaders> gTexOpShaders;
extern TTextureOp* gActiveTextureOp;
} // namespace detail

} // namespace lw
