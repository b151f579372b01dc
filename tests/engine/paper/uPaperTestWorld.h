/*
 * Sets up a complete paper in one constructor call: it fills each library with named blank
 * textures, fits the camera to a textured-size plane, then passes pointers to all of these to
 * ThePaper.Init. Tests run passes on the result, reach the layers through LM and Set, and pick one
 * texture of a ping-pong pair by name through Ping and Pong. The world owns everything the paper
 * points to, so it must outlive any use of the paper.
 */
#pragma once
// The simulation module's libraries, passes and paper plane as it builds them, with a paper on them:
// paint map W x H, LBM ratio lbmRatio, dry-mask ratio 2 (flow mask x 2). The paper is not made the
// global Paper. Needs a current GL context; no test framework.
#include "GLMatLibPingPong.h"
#include "uGLScene.h"
#include "uPaper.h"
#include "uSimBase.h"

namespace lw::test {

struct PaperWorld {
    int W, H;
    TGLMaterialLibrary MLLBM{"MLLBM"}, MLPaintMap{"MLPaintMap"}, MLWetMask{"MLWetMask"},
        MLDryPaint{"MLDryPaint"}, MLFlowMask{"MLFlowMask"}, MLPaintMap2{"MLPaintMap2"},
        MLWetMask2{"MLWetMask2"}, MLTemp{"MLTempSDF"}, MLPlane{"MLPlane"};
    TGLCamera Camera{"GLCameraSim"};
    TGLDummyCube Root{"Root"};
    TGLPlane* Plane = nullptr;
    // Declared last, so it is destroyed first, while the libraries, camera and plane it points to
    // still exist.
    TPaper ThePaper;

    static void Add(TGLMaterialLibrary& lib, const char* name, int w, int h, TGLTextureFormat f) {
        TGLTexture& t = lib.Add(name).Texture;
        t.SetFormat(f);
        t.SetBlankSize(w, h);
    }

    PaperWorld(int w, int h, int lbmRatio = 1) : W(w), H(h) {
        // TexOp is global and shared: a second world reuses the one already there.
        if (!TexOp) InitTextureOps();
        for (const char* n : {"AggreMap", "Dist0Map", "Dist1Map", "Dist2Map"})
            Add(MLLBM, n, W / lbmRatio, H / lbmRatio, tfRGBAFloat16);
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
        // For W x H = 200 x 100, a is 2: the plane is 20 x 10 and the scale 0.5, which brings the
        // width back to 10. Tall paper keeps scale 1.
        const float a = static_cast<float>(W) / H;
        Camera.SceneScale = a > 1.0f ? 1.0f / a : 1.0f;
        Plane = &Root.AddChild<TGLPlane>("PaperPlane", 10.0f * a, 10.0f);
        LayPlaneOnPaper(*Plane);
        Plane->Material = {&MLPlane, "PaperPlane"};

        TPaintSimDimensons d;
        // The 2 must agree with the 2 * W by 2 * H dry and flow textures added above.
        d.Assign(W, H, lbmRatio, 2, 1, 4.0f);
        ThePaper.PaintSimDimensons = d;
        TPaper::TInitParams p;
        p.LayerManager.MLLBM = &MLLBM;
        p.LayerManager.MLPaintMap = &MLPaintMap;
        p.LayerManager.MLWetMask = &MLWetMask;
        p.LayerManager.MLDryMask = &MLDryPaint;
        p.LayerManager.MLFlowMask = &MLFlowMask;
        p.LayerManager.MLTemp = &MLTemp;
        p.LayerManager.Camera = &Camera;
        p.LayerManager.RootObject = Plane; // the passes draw the paper plane
        p.MLPaintMap2 = &MLPaintMap2;
        p.MLWetMask2 = &MLWetMask2;
        ThePaper.Init(p);
        // Captures nothing: TexOp is looked up at each call.
        ThePaper.OnGetMemViewer = [] { return &TexOp->MemViewer(); };
    }
    // A copy's paper would still point into the first world's members.
    PaperWorld(const PaperWorld&) = delete;
    PaperWorld& operator=(const PaperWorld&) = delete;

    TLayerManager& LM() { return *ThePaper.LayerManager; }
    TActiveLayerMLPPSet Set() { return LM().ActiveMLPPSet(); }
    static TGLTexture& Ping(TGLMatLibPingPong* pp, const char* n) { return *pp->PingTex(pp->IndexOf(n)); }
    static TGLTexture& Pong(TGLMatLibPingPong* pp, const char* n) { return *pp->PongTex(pp->IndexOf(n)); }
};

} // namespace lw::test
