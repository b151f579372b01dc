#pragma once
// A paper with its shared simulation textures and three layers, an overlay and an underlay, for
// the undo history's tests and benchmark. Needs a current GL context; no test framework.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "GLMatLibPingPong.h"
#include "uPaperTestWorld.h"
#include "uUndoManager.h"

namespace lw::undotest {

// Every texel of the texture becomes v (the texture keeps its size and format).
inline void Fill(TGLTexture& t, glm::vec4 v) {
    std::vector<float> d(static_cast<size_t>(t.Width()) * t.Height() * 4);
    for (size_t i = 0; i < d.size(); i += 4)
        d[i] = v.r, d[i + 1] = v.g, d[i + 2] = v.b, d[i + 3] = v.a;
    t.WriteRegion(0, 0, t.Width(), t.Height(), ttFloat, d.data());
}

inline std::vector<glm::vec4> Texels(TGLTexture& t) {
    std::vector<glm::vec4> out(static_cast<size_t>(t.Width()) * t.Height());
    t.ReadImage(ttFloat, out.data(), out.size() * sizeof(glm::vec4));
    return out;
}

// An overlay or underlay: a texture and a loaded flag, counting clears and notifications.
struct FakeImage : TUndoImage {
    TGLTexture Tex;
    bool Loaded = false;
    int Clears = 0;
    int Notifies = 0;
    TGLTexture* UndoImageTexture() override { return &Tex; }
    bool UndoImageLoaded() const override { return Loaded; }
    void SetUndoImageLoaded(bool v) override { Loaded = v; }
    void UndoImageClear() override {
        Tex.SetBlankSize(0, 0);
        Tex.SetEnabled(false);
        Loaded = false;
        ++Clears;
    }
    void UndoImageNotifyChange() override { ++Notifies; }
    // Loads a w x h picture of one colour.
    void Load(int w, int h, glm::vec4 v) {
        Tex.SetFormat(tfRGBA);
        Tex.SetBlankSize(w, h);
        Tex.SetEnabled(true);
        Fill(Tex, v);
        Loaded = true;
    }
};

// The paper world made the global Paper for the world's life, with an overlay and an underlay.
struct World : test::PaperWorld {
    FakeImage Overlay, Underlay;
    TPaper* PreviousPaper = Paper;

    World(int w, int h) : PaperWorld(w, h) { Paper = &ThePaper; }
    ~World() { Paper = PreviousPaper; }

    void FillShared(TGLMatLibPingPong* pp, const char* n, glm::vec4 v) {
        Fill(Ping(pp, n), v);
        Fill(Pong(pp, n), v);
    }
    // Every shared texture the history keeps, both sides.
    void FillAllShared(glm::vec4 v) {
        const TActiveLayerMLPPSet s = Set();
        FillShared(s.PaintMap, "PaintMap", v);
        FillShared(s.LBM, "AggreMap", v);
        FillShared(s.LBM, "Dist0Map", v);
        FillShared(s.WetMask, "MaskMap", v);
        for (const char* n : {"DryMaskMap", "DryPaintMap", "DryAttribMap"})
            FillShared(s.DryPaint, n, v);
    }
};

} // namespace lw::undotest
