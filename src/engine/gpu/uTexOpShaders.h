#pragma once
// The shader components of the whole-texture operations and their apply handlers: clear, copy,
// simple texture (mirror, shift, fill), multiply alpha and simple colour. Each handler reads the
// parameters of the texture-operation engine that runs the draw (ActiveTextureOp) or the
// program-wide records below.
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

// Inputs of ShTexSimple. After every apply the second and third sources, mirror mode, shift,
// negate and apply-alpha are reset; the first source and the fill colour keep their values.
struct TTexSimpleParams {
    TGLTexture* Source0 = nullptr;
    TGLTexture* Source1 = nullptr;
    TGLTexture* Source2 = nullptr;
    uint8_t MirrorMode = 0; // 0 none, 1 horizontal (left-right), 2 vertical (top-bottom)
    glm::vec2 Shift{0.0f};  // texture coordinates
    glm::vec4 FillColor{0.0f};
    bool Negate = false;
    bool ApplyAlpha = false;

    void ResetAfterApply();
};

extern TTextureCopyParams CopyParams;
extern TTexSimpleParams TexSimpleParams;
// The colour ShSimpleColor outputs.
extern glm::vec4 SimpleColor;
// The degree ShOpLightBox lightens by (0 none, 1 white).
extern float LightBoxDegree;
// The shading value the dry-mask handler hands its program; 0.99 from the unit's start-up.
extern float DryMaskShading;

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
