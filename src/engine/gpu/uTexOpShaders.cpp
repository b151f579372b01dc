/*
 * Binds the shader programs of the whole-texture operations and sends their uniforms when a draw
 * applies them. A handler receives just the program, so it reaches the rest of its input through
 * gActiveTextureOp, the engine drawing at that moment. The simple-texture and simple-colour
 * handlers fall back to default parameters when no record was handed over, while clear, copy and
 * multiply-alpha read fields of the engine and therefore raise outside a draw.
 */
#include "uTexOpShaders.h"

#include "uErrors.h"
#include "uGLUtils.h"
#include "uSimBase.h"

namespace lw {

namespace detail {
std::unique_ptr<TTexOpShaders> gTexOpShaders;
TTextureOp* gActiveTextureOp = nullptr;
} // namespace detail

TTextureOp* ActiveTextureOp() { return detail::gActiveTextureOp; }

TTexOpShaders& TexOpShaders() {
    if (!detail::gTexOpShaders) throw ELumiwash("Texture operations are not initialised");
    return *detail::gTexOpShaders;
}

namespace {
TTextureOp& RunningOp() {
    if (!detail::gActiveTextureOp) throw ELumiwash("Texture-operation shader applied outside a texture operation");
    return *detail::gActiveTextureOp;
}

void ShTexSimpleApply(TGLSLShader& sh) {
    const TTexSimpleParams& p = PassInputOrDefault<TTexSimpleParams>();
    if (p.Source0) sh.SetTexture("uSource0", *p.Source0);
    if (p.Source1) sh.SetTexture("uSource1", *p.Source1);
    if (p.Source2) sh.SetTexture("uSource2", *p.Source2);
    // Sent on each draw because a program keeps its uniform values: after a draw with two sources,
    // a draw with one would otherwise still count the second as present.
    sh.SetUniform("uHasSource1", p.Source1 ? 1 : 0);
    sh.SetUniform("uHasSource2", p.Source2 ? 1 : 0);
    sh.SetUniform("uFillColor", p.FillColor);
    sh.SetUniform("uNegate", p.Negate ? 1.0f : 0.0f);
    sh.SetUniform("uApplyAlpha", p.ApplyAlpha ? 1 : 0);
    sh.SetUniform("uMirror", static_cast<int>(p.MirrorMode));
    sh.SetUniform("uShift", p.Shift);
}

void ShTexClearApply(TGLSLShader& sh) {
    const TTextureClearParams& c = RunningOp().TextureClear;
    // The mask matters just when there is a source to keep channels from. Mask (1,1,1,0) with a
    // source takes the masked path; the same mask without one, or a mask of all ones, is a plain
    // fill.
    bool masked = c.SourceTex && c.ClearMask != glm::vec4(1.0f);
    sh.SetUniform("uMasked", masked ? 1 : 0);
    if (masked) {
        sh.SetTexture("uSourceTex", *c.SourceTex);
        sh.SetUniform("uClearMask", c.ClearMask);
    }
    sh.SetUniform("uClearColor", c.ClearColor);
}

void ShOpMulAlphaApply(TGLSLShader& sh) {
    TTextureOp& op = RunningOp();
    if (op.OpSourceTex) sh.SetTexture("uSourceTex", *op.OpSourceTex);
    sh.SetUniform("uMode", op.OpMode == maMultiplyAlpha ? 0.0f : 1.0f);
}

void ShOpCopyTextureApply(TGLSLShader& sh) {
    TTextureOp& op = RunningOp();
    const TTextureCopyParams& copy = PassInputOrDefault<TTextureCopyParams>();
    TGLTexture* src = copy.SrcCopyTexture;
    if (src) sh.SetTexture("uSrcTex", *src);
    // Border mode needs clamp-to-border on both axes; a source that clamps on one alone is copied
    // without it.
    bool border = src && src->WrapS() == twClampToBorder && src->WrapT() == twClampToBorder;
    sh.SetUniform("uBorderMode", border ? 1 : 0);
    if (border) sh.SetUniform("uBorderColor", src->BorderColor());
    sh.SetUniform("uNegate", static_cast<float>(copy.SrcCopyTextureNegated));
    sh.SetUniform("uShiftScale", op.TCShiftScale);
}

void ShSimpleColorApply(TGLSLShader& sh) { sh.SetUniform("uColor", PassInputOrDefault<TSimpleColorParams>().Color); }
} // namespace

TTexOpShaders::TTexOpShaders(std::string_view flag) {
    BindShaderResources(ShTexClear, "TexSimple.vp", "OpClearTexture.fp", flag);
    BindShaderResources(ShTexSimple, "TexSimple.vp", "TexSimple.fp", flag);
    BindShaderResources(ShOpCopyTexture, "OpCopyTexture.vp", "OpCopyTexture.fp", flag);
    BindShaderResources(ShOpMulAlpha, "TexSimple.vp", "OpMulAlpha.fp", flag);
    BindShaderResources(ShSimpleColor, "TexSimple.vp", "SimpleColor.fp", flag);
    ShTexClear.OnApply = ShTexClearApply;
    ShTexSimple.OnApply = ShTexSimpleApply;
    ShOpCopyTexture.OnApply = ShOpCopyTextureApply;
    ShOpMulAlpha.OnApply = ShOpMulAlphaApply;
    ShSimpleColor.OnApply = ShSimpleColorApply;
}

} // namespace lw
