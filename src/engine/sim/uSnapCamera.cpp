/*
 * Aims the simulation's export camera and renders stills through it. The two pose functions are
 * pure arithmetic; TSnapCamera feeds them the paper's aspect ratio and the camera's focal length,
 * and Apply writes the result to the shared camera. CacheStackWindow is set alongside to describe
 * the same part to the compositing. Each save overwrites the single saved mode, so saves of
 * different parts must not be nested.
 */
#include "uSnapCamera.h"

#include <algorithm>

#include "uCacheCompositing.h"
#include "uGLMemoryViewer.h"
#include "uGLScene.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSimBase.h"

namespace lw {

bool IsExportingArtwork = false;

TSnapCameraPose SnapCameraPose(TSnapPartMode part, float paperW, float paperH, float aspect) {
    const float s = InverseScaleAboveOne(aspect);
    TSnapCameraPose p;
    if (part == smWhole) {
        p.SceneScale = s;
        return p;
    }
    p.SceneScale = 2.0f * s;
    const bool right = part == smTopRight || part == smBottomRight;
    const bool bottom = part == smBottomLeft || part == smBottomRight;
    // A quarter's centre lies a quarter of the paper from the middle: a width of 20 gives x = 5 or
    // -5.
    p.Position.x = (right ? 1.0f : -1.0f) * paperW / 4.0f;
    // The read-back's row 0 is the paper's +z edge in this scene: the picture's bottom row.
    p.Position.z = (bottom ? 1.0f : -1.0f) * paperH / 4.0f;
    return p;
}

TSnapCameraPose TileCameraPose(float wholeScale, float wholeSpan, int fullW, int fullH, int x0, int y0, int w,
                               int h) {
    // Double precision keeps the half-pixel centres exact for large pictures, so neighbouring
    // tiles meet.
    const double longFull = std::max(fullW, fullH), longTile = std::max(w, h);
    const double unit = wholeSpan / longFull; // scene units per pixel
    TSnapCameraPose p;
    // The tile's longer side fills the view. For a 4000 x 2000 picture and a 1000 x 500 tile the
    // scale is four times the whole view's; with a span of 10, the tile at (0, 0) is centred at x
    // = -3.75, z = 1.875.
    p.SceneScale = static_cast<float>(wholeScale * longFull / longTile);
    p.Position.x = static_cast<float>((x0 + w * 0.5 - fullW * 0.5) * unit);
    p.Position.z = static_cast<float>((fullH * 0.5 - y0 - h * 0.5) * unit);
    return p;
}

float TSnapCamera::WholeScale() const {
    return InverseScaleAboveOne(Paper ? Paper->PaintSimDimensons.GetAspectRatio() : 1.0f);
}

float TSnapCamera::WholeSpan() const {
    const TGLCamera* cam = FSim.GLCameraSim;
    const float f = cam ? cam->FocalLength : 10.0f;
    // With focal length 10 and aspect 2 the scale is 0.5 and the span 20, so the paper measures 20
    // x 10.
    return 100.0f / (f * WholeScale());
}

float TSnapCamera::PaperWidth() const {
    const float a = Paper ? Paper->PaintSimDimensons.GetAspectRatio() : 1.0f;
    return a >= 1.0f ? WholeSpan() : WholeSpan() * a;
}

float TSnapCamera::PaperHeight() const {
    const float a = Paper ? Paper->PaintSimDimensons.GetAspectRatio() : 1.0f;
    return a >= 1.0f ? WholeSpan() / a : WholeSpan();
}

void TSnapCamera::Apply(const TSnapCameraPose& pose) {
    TGLCamera* cam = FSim.GLCameraSim;
    if (!cam) return;
    // Height is left alone; only x, z and the scale follow the pose.
    cam->Position.x = pose.Position.x;
    cam->Position.z = pose.Position.z;
    cam->SceneScale = pose.SceneScale;
}

void TSnapCamera::SaveAndSetSnapMode(TSnapPartMode mode) {
    FSaveSnapMode = FSnapMode;
    CacheStackWindow = glm::vec4(0.0f);
    if (mode != smWhole) {
        const bool right = mode == smTopRight || mode == smBottomRight;
        const bool bottom = mode == smBottomLeft || mode == smBottomRight;
        CacheStackWindow = glm::vec4(right ? 0.5f : 0.0f, bottom ? 0.0f : 0.5f, 2.0f, 2.0f);
    }
    FSnapMode = mode;
    const float aspect = Paper ? Paper->PaintSimDimensons.GetAspectRatio() : 1.0f;
    Apply(SnapCameraPose(mode, PaperWidth(), PaperHeight(), aspect));
}

void TSnapCamera::SaveAndSetTile(int fullW, int fullH, int x0, int y0, int w, int h) {
    // FSnapMode does not change for a tile, so many tiles can follow one another and a single
    // RestoreSnapMode still returns to the part before them.
    FSaveSnapMode = FSnapMode;
    CacheStackWindow =
        glm::vec4(static_cast<float>(double(x0) / fullW), static_cast<float>(double(y0) / fullH),
                  static_cast<float>(double(fullW) / w), static_cast<float>(double(fullH) / h));
    Apply(TileCameraPose(WholeScale(), WholeSpan(), fullW, fullH, x0, y0, w, h));
}

bool TSnapCamera::RenderToMemoryViewer(int w, int h, TGLMemoryViewer& viewer, TSnapPartMode part) {
    TGLBaseSceneObject* root = FSim.Host.SnapshotRoot ? FSim.Host.SnapshotRoot : FSim.Host.GLPaper;
    // Checked before anything is changed, so a false result leaves viewer, shaders and camera
    // untouched.
    if (!root || !FSim.GLCameraSim || w <= 0 || h <= 0) return false;
    TGLSLShader& vis = FSim.Sh("ShPaintVis");
    TGLSLShader& visS = FSim.Sh("ShPaintVisS");
    const bool savedVis = vis.Enabled, savedVisS = visS.Enabled;
    TGLCamera* savedCamera = viewer.Camera;
    viewer.SetSize(w, h);
    SaveAndSetSnapMode(part);
    vis.Enabled = visS.Enabled = true;
    viewer.Camera = FSim.GLCameraSim;
    try {
        viewer.Render(*root);
    } catch (...) {
        // A failed render must undo the same state as a successful one, because the shaders and
        // the camera are shared.
        vis.Enabled = savedVis;
        visS.Enabled = savedVisS;
        viewer.Camera = savedCamera;
        RestoreSnapMode();
        throw;
    }
    vis.Enabled = savedVis;
    visS.Enabled = savedVisS;
    viewer.Camera = savedCamera;
    RestoreSnapMode();
    return true;
}

} // namespace lw

namespace lw {

void BindSnapshotHooks(TModPaintSim& sim) {
    CacheDisplayHost.ImageExportRunning = [] { return IsExportingArtwork; };
    // The hook holds sim by reference, so sim must outlive it. Its temporary camera starts at
    // smWhole, so restoring leaves the view on the whole paper.
    sim.Host.RenderRawPreview = [&sim](int size) {
        if (TGLMemoryViewer* mv = sim.GetMemViewer()) {
            TSnapCamera cam(sim);
            cam.RenderToMemoryViewer(size, size, *mv, smWhole);
        }
    };
}

} // namespace lw
