#pragma once
// The main window's scene: the user camera under its focus node, the table under the paper, the
// paper plane that shows the screen cache's composite, the brush rig and the HUD group; and the
// viewer buffer the canvas shows (the scene rendered in the program's context into a target of the
// canvas's size in device pixels, with snapshots and freeze/melt). No widgets here: the canvas only
// draws the buffer's texture.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec4.hpp>

#include "uCacheCompositing.h"
#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLPassChanges.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uTypes.h"

namespace lw {

class TMainScene {
public:
    TMainScene();
    TMainScene(const TMainScene&) = delete;
    TMainScene& operator=(const TMainScene&) = delete;

    // Owns every node below.
    TGLDummyCube Root{"GLScene"};
    // The camera the user looks through: it hangs under its focus, which panning moves.
    TGLDummyCube* DCCameraFocus = nullptr;
    TGLCamera* GLCameraUser = nullptr;
    // The invisible box under the paper (top at y -0.01) that screen rays are cast onto.
    TGLPlane* GLTable = nullptr;
    // The paper as the user sees it: drawn with "CacheComposite", the screen cache's composite.
    TGLPlane* GLPaper = nullptr;
    // The brush rig: DCShadowingObjects > DCBrushPosAndViewAdjust > DCBrushPenOrientation >
    // DCBrushRoll > DCBrushPitch > DCBrushTurnAndBase (0.75 up) > DCBrushScale.
    TGLDummyCube *DCShadowingObjects = nullptr, *DCBrushPosAndViewAdjust = nullptr,
                 *DCBrushPenOrientation = nullptr, *DCBrushRoll = nullptr, *DCBrushPitch = nullptr,
                 *DCBrushTurnAndBase = nullptr, *DCBrushScale = nullptr;
    // The selection gizmo's group (the paper panel's "Selection (WIP)" shows it); it has no parts
    // yet and draws nothing.
    TGLDummyCube* DCSelection = nullptr;
    // Overlays drawn in viewport pixels after the scene.
    TGLDummyCube* DCHUD = nullptr;
    // The screen cache's in-context render request: the cache makes it visible when it wants to
    // render with the scene; the viewer's render runs the cache first and hides it again.
    TGLDummyCube* DGLPaintLayer = nullptr;

    // The paper library of the main window ("PaperVis", "CacheComposite") and the plane the view
    // caches render the layers with ("GLPaperVis" under "DCPaperVis", framed by the simulation
    // camera). Not part of Root: only the caches draw it.
    TPaperDisplayScene PaperVis;

    // Scene units of the paper plane.
    float PaperWidth() const;
    float PaperHeight() const;
};

// What the paper picture needs to know of the textures the paper's program reads: which of them are
// pictures of the paper itself, read at the plane's texture coordinates (the screen cache's layers,
// the simulation's maps), each with its ping-pong twin; and how many texels around a written texel
// the program reads (below 0: unknown, any change draws the picture whole).
struct TPaperPictureSource {
    std::function<bool(TGLTexture& t, TGLTexture*& twin)> PlaneMap;
    std::function<int(TGLSLShader& program)> Reach;
};

// The viewer buffer: the scene in a target of the canvas's device pixels. Freeze keeps the last
// picture (renders do nothing until Melt).
//
// With a paper plane set (and KeepPaperPicture on), the plane is drawn over the background into a
// picture of its own that lasts from render to render, and a render copies it and draws the rest of
// the scene over it. The picture is drawn again whole when anything its draw depends on changed
// (size, camera, the plane, its material, every value and texture its program is handed), only over
// the changed part of the pictures of the paper when that is all that changed, and not at all when
// nothing did. What shows is the same,
// texel for texel, as a render of the whole scene; a scene whose first drawn object is not the
// plane renders whole every time.
class TSceneViewerBuffer {
public:
    glm::vec4 BackgroundColor{0.67f, 0.67f, 0.67f, 1.0f};
    TGLPlane* PaperPlane = nullptr;
    TPaperPictureSource PaperSource;
    bool KeepPaperPicture = true;
    // Renders that drew the paper picture whole, and those that drew part of it (tests, benches).
    int PaperFullDraws() const { return FPaperFullDraws; }
    int PaperPartDraws() const { return FPaperPartDraws; }
    // The next render draws the paper picture whole.
    void InvalidatePaperPicture() { FPaperChanges.Forget(); }
    // 4x multisampling of the whole scene (the paper picture is not kept while it is on).
    bool Antialiasing() const { return FViewer.Samples() > 1; }
    void SetAntialiasing(bool on) {
        FViewer.SetSamples(on ? 4 : 0);
        FPaperChanges.Forget();
    }
    // Renders draw with a stencil buffer (the brush's shadow needs one).
    bool StencilBuffer() const { return FViewer.StencilBuffer; }
    void SetStencilBuffer(bool on) {
        FViewer.StencilBuffer = on;
        FPaperChanges.Forget();
    }

    // While the view moves, the paper shows its picture kept in paper space: drawn through the
    // paper's own camera (which frames the paper, as the screen cache's camera does) at the given
    // size, again only where the paper's pictures changed, and laid on the plane through the moving
    // camera by a plain texture program. A pan, zoom or turn then costs one textured quad instead of
    // the composite over the whole canvas; at rest the paper is drawn as always. Only while the
    // paper picture is kept (KeepPaperPicture) and without antialiasing.
    bool ViewMoving = false;
    std::function<TGLCamera*()> PaperCamera;
    std::function<TDim2D()> PaperPictureSize;
    // Renders that showed the paper-space picture.
    int MovingRenders() const { return FMovingRenders; }

    void SetSize(int w, int h);
    int Width() const { return FViewer.Width(); }
    int Height() const { return FViewer.Height(); }
    // Renders the scene with the camera; false when frozen or empty.
    bool Render(TGLBaseSceneObject& root, TGLCamera& camera);
    void Freeze() { FFrozen = true; }
    void Melt() { FFrozen = false; }
    bool Frozen() const { return FFrozen; }
    // The picture (texture of the canvas); row 0 is the bottom row.
    TGLTexture& Texture() { return FViewer.Buffer(); }
    // The picture as RGBA bytes, top row first.
    TPixels32 Snapshot();
    // One texel as floats (row 0 at the bottom).
    glm::vec4 Pixel(int x, int y);
    int RenderCount() const { return FRenderCount; }

private:
    bool RenderWithPaperPicture(TGLBaseSceneObject& root, TGLCamera& camera);
    bool RenderWithMovingPicture(TGLBaseSceneObject& root, TGLCamera& camera);
    // The plane alone into target through camera, whole, in part or not at all as changes finds.
    TGLPlanePassChanges::TKind DrawPaperPicture(TGLMemoryViewer& target, TGLPlanePassChanges& changes,
                                                TGLCamera& camera);
    bool PaperDrawsFirst(TGLBaseSceneObject& root) const;

    TGLMemoryViewer FViewer;
    TGLMemoryViewer FPaper;
    TGLPlanePassChanges FPaperChanges;
    bool FFrozen = false;
    int FRenderCount = 0;
    int FPaperFullDraws = 0;
    int FPaperPartDraws = 0;
    TGLMemoryViewer FFlat;
    TGLPlanePassChanges FFlatChanges;
    TGLMaterialLibrary FMovingLib{"MLPaperPicture"};
    TGLSLShader FMovingProgram{"ShPaperPicture"};
    int FMovingRenders = 0;
};

} // namespace lw
