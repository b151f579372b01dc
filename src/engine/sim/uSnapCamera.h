#pragma once
// Where the simulation's export camera looks while a still picture of the painting is made: the
// whole paper, one quarter of it, or any rectangle of pixels of a larger picture (the tiles of a
// big export). One level of save and restore, so between renders the camera shows the whole paper.
// Also the flag the compositing reads while an export runs, and the small off-screen render of the
// shader warm-up. Main thread only.
#include <glm/vec3.hpp>

namespace lw {

class TModPaintSim;
class TGLMemoryViewer;
class TGLCamera;

enum TSnapPartMode { smWhole, smTopLeft, smTopRight, smBottomLeft, smBottomRight };

struct TSnapCameraPose {
    glm::vec3 Position{0.0f, 1.0f, 0.0f};
    float SceneScale = 1.0f;
};

// The camera for a part of a paper of paperW x paperH scene units whose paint map has the aspect
// ratio (width / height) aspect: the whole paper at scale 1/aspect above 1 (else 1), a quarter at
// twice that, centred on it (the picture's top is the paper's +z side).
TSnapCameraPose SnapCameraPose(TSnapPartMode part, float paperW, float paperH, float aspect);

// The camera that shows the pixels [x0, x0 + w) x [y0, y0 + h) (row 0 the top) of a picture of the
// whole paper fullW x fullH pixels, given the whole view's scene scale and the scene units its
// longer side spans. Rendering every tile of a grid gives the whole picture, also for odd sizes.
TSnapCameraPose TileCameraPose(float wholeScale, float wholeSpan, int fullW, int fullH, int x0, int y0, int w,
                               int h);

// True for the whole of one artwork export; the compositing then uses its export pass.
extern bool IsExportingArtwork;

class TSnapCamera {
public:
    explicit TSnapCamera(TModPaintSim& sim) : FSim(sim) {}

    TSnapPartMode SnapMode() const { return FSnapMode; }
    // Remembers the current part (one slot) and points the camera at the new one.
    void SaveAndSetSnapMode(TSnapPartMode mode);
    void RestoreSnapMode() { SaveAndSetSnapMode(FSaveSnapMode); }
    // Remembers the current part like SaveAndSetSnapMode and points the camera at one tile of a
    // fullW x fullH picture; RestoreSnapMode goes back.
    void SaveAndSetTile(int fullW, int fullH, int x0, int y0, int w, int h);

    // The whole view's scale and span for the current paint map.
    float WholeScale() const;
    float WholeSpan() const;
    float PaperWidth() const;
    float PaperHeight() const;

    // Renders the painting's snapshot root with the export camera into the viewer at w x h (the
    // paint-visualisation passes on meanwhile); part, passes and camera are restored afterwards.
    // False when there is nothing to render.
    bool RenderToMemoryViewer(int w, int h, TGLMemoryViewer& viewer, TSnapPartMode part);

private:
    void Apply(const TSnapCameraPose& pose);
    TModPaintSim& FSim;
    TSnapPartMode FSnapMode = smWhole;
    TSnapPartMode FSaveSnapMode = smWhole;
};

} // namespace lw

namespace lw {
// The export flag for the compositing and the warm-up's memory-viewer render (the composition
// root binds them; the render needs the module's memory viewer and a snapshot root).
void BindSnapshotHooks(TModPaintSim& sim);
} // namespace lw
