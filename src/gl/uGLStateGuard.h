#pragma once
// Saves the GL state that scene callbacks switch around their neighbours and puts it back: the
// enables (depth test, blend, cull face, scissor test, polygon offsets, stencil test), the depth
// mask and function, the colour mask, the scissor box, the blend function, the cull mode, the polygon mode
// and offset. Core profile has no attribute stack; a guard on the C++ stack serves in its place, and a pair
// of callbacks (push in one, pop in the other) uses TGLStateStack.
#include <vector>

namespace lw {

struct TGLStateSnapshot {
    bool DepthTest = false, Blend = false, CullFace = false, ScissorTest = false;
    bool PolygonOffsetFill = false, PolygonOffsetLine = false, StencilTest = false;
    bool DepthMask = true;
    bool ColorMask[4] = {true, true, true, true};
    int DepthFunc = 0;
    int Scissor[4] = {0, 0, 0, 0};
    int BlendSrcRGB = 0, BlendDstRGB = 0, BlendSrcAlpha = 0, BlendDstAlpha = 0;
    int CullFaceMode = 0;
    int PolygonMode = 0;
    float PolygonOffsetFactor = 0.0f, PolygonOffsetUnits = 0.0f;

    // The current state of the current context.
    static TGLStateSnapshot Capture();
    void Apply() const;
    friend bool operator==(const TGLStateSnapshot&, const TGLStateSnapshot&) = default;
};

class TGLStateGuard {
public:
    TGLStateGuard();
    ~TGLStateGuard();
    TGLStateGuard(const TGLStateGuard&) = delete;
    TGLStateGuard& operator=(const TGLStateGuard&) = delete;
    const TGLStateSnapshot& Saved() const { return FSaved; }

private:
    TGLStateSnapshot FSaved;
};

// Push in one callback, pop in a later one of the same render. Pop on an empty stack does nothing.
class TGLStateStack {
public:
    void Push();
    void Pop();
    int Depth() const { return static_cast<int>(FStack.size()); }

private:
    std::vector<TGLStateSnapshot> FStack;
};

} // namespace lw
