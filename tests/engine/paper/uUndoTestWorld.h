#pragma once
// A paper with its shared simulation textures and three layers, an overlay and an underlay, for
// the undo history's tests and benchmark. Needs a current GL context; no test framework.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "GLMatLibPingPong.h"
#include "uPaper.h"
#include "uSimBase.h"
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

// The simulation module's libraries and passes as it builds them, at paint map W x H (LBM ratio
// 1, dry-mask ratio 2).
struct World {
    int W, H;
    TGLMaterialLibrary MLLBM{"MLLBM"}, MLPaintMap{"MLPaintMap"}, MLWetMask{"MLWetMask"},
        MLDryPaint{"MLDryPaint"}, MLFlowMask{"MLFlowMask"}, MLPaintMap2{"MLPaintMap2"},
        MLWetMask2{"MLWetMask2"}, MLTemp{"MLTempSDF"}, MLPlane{"MLPlane"};
    TGLCamera Camera{"GLCameraSim"};
    TGLDummyCube Root{"Root"};
    TPaper ThePaper;
    FakeImage Overlay, Underlay;
    TPaper* PreviousPaper;

    static void Add(TGLMaterialLibrary& lib, const char* name, int w, int h, TGLTextureFormat f) {
        TGLTexture& t = lib.Add(name).Texture;
        t.SetFormat(f);
        t.SetBlankSize(w, h);
    }

    World(int w, int h) : W(w), H(h), PreviousPaper(Paper) {
        if (!TexOp) InitTextureOps();
        for (const char* n : {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"})
            Add(MLLBM, n, W, H, tfRGBAFloat16);
        Add(MLPaintMap, "PaintMap", W, H, tfRGBAFloat32);
        Add(MLPaintMap, "DampPaintMap", W, H, tfRGBAFloat32);
        Add(MLWetMask, "MaskMap", W, H, tfRGBAFloat16);
        for (const char* n : {"DryPaintMap", "DryMaskMap", "DryAttribMap"})
            Add(MLDryPaint, n, 2 * W, 2 * H, tfRGBA);
        Add(MLFlowMask, "FlowMaskMap", 2 * W, 2 * H, tfRGBAFloat16);
        Add(MLPaintMap2, "SupPaintMap", W, H, tfRGBA);
        Add(MLWetMask2, "SeepMap", W, H, tfRGBA);
        Add(MLTemp, "SDFMap00", W, H, tfRGBA);
        MLPlane.Add("PaperPlane").TextureEnabled = false;
        SetTopDownCamera(Camera);
        const float a = static_cast<float>(W) / H;
        Camera.SceneScale = a > 1.0f ? 1.0f / a : 1.0f;
        TGLPlane& plane = Root.AddChild<TGLPlane>("PaperPlane", 10.0f * a, 10.0f);
        LayPlaneOnPaper(plane);
        plane.Material = {&MLPlane, "PaperPlane"};
        TPaintSimDimensons d;
        d.Assign(W, H, 1, 2, 1, 4.0f);
        ThePaper.PaintSimDimensons = d;
        TPaper::TInitParams p;
        p.LayerManager.MLLBM = &MLLBM;
        p.LayerManager.MLPaintMap = &MLPaintMap;
        p.LayerManager.MLWetMask = &MLWetMask;
        p.LayerManager.MLDryMask = &MLDryPaint;
        p.LayerManager.MLFlowMask = &MLFlowMask;
        p.LayerManager.MLTemp = &MLTemp;
        p.LayerManager.Camera = &Camera;
        p.LayerManager.RootObject = &plane; // the passes draw the paper plane
        p.MLPaintMap2 = &MLPaintMap2;
        p.MLWetMask2 = &MLWetMask2;
        ThePaper.Init(p);
        ThePaper.OnGetMemViewer = [] { return &TexOp->MemViewer(); };
        Paper = &ThePaper;
    }
    ~World() { Paper = PreviousPaper; }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    TLayerManager& LM() { return *ThePaper.LayerManager; }
    TActiveLayerMLPPSet Set() { return LM().ActiveMLPPSet(); }
    static TGLTexture& Ping(TGLMatLibPingPong* pp, const char* n) { return *pp->PingTex(pp->IndexOf(n)); }
    static TGLTexture& Pong(TGLMatLibPingPong* pp, const char* n) { return *pp->PongTex(pp->IndexOf(n)); }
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
