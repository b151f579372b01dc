#pragma once
// The flat planes shown with the painting: the overlay (over the paint), the underlay (under it)
// and the big reference image. Their pictures live in the paper's material library (the extra
// images own them); here the planes are sized to the paper keeping the picture's aspect, the overlay
// is mirrored through its material's texture transform, and the underlay is cleared.
//
// Main thread only.
#include <functional>
#include <string>

#include "uTypes.h"

namespace lw {

class TGLTexture;
class TGLPlane;

class TOverlayPlanes {
public:
    // The texture of a material of the paper's library by name ("PaperOverlay", "BigRef"), or
    // nullptr.
    using TFindTexture = std::function<TGLTexture*(const std::string& matName)>;
    // paper: the paper plane (the reference for sizes); overlayPlane: the plane the overlay is shown
    // on; findTexture: the paper library's textures, looked up when needed.
    TOverlayPlanes(TGLPlane* paper, TGLPlane* overlayPlane, TFindTexture findTexture);

    // Width and height (scene units) last given to the overlay or reference plane, and the
    // underlay's.
    TVector2f OverlayPlaneDim{0.0f, 0.0f};
    TVector2f UnderlayPlaneDim{0.0f, 0.0f};

    // The target plane takes the material's picture fitted into the master plane; nothing when the
    // material has no picture (its texture is disabled or empty).
    void AlignOverlayGLPlane(const std::string& matName, const TGLPlane& masterPaperPlane, TGLPlane& targetGLPlane);
    // The overlay plane over the paper (after the overlay loaded).
    void OnOverlayLoad();
    // UnderlayPlaneDim := the texture's size fitted into the paper plane.
    void UpdateUnderlayPlane(TDim2D texDim);

    // The overlay's texture transform: scale -1 with offset 1 on a mirrored axis, else 1 and 0.
    TVector2f OverlayTextureScale{1.0f, 1.0f};
    TVector2f OverlayTextureOffset{0.0f, 0.0f};
    bool OverlayFlippedHorizontal() const { return FOverlayFlipped; }
    bool OverlayFlippedVertical() const { return FOverlayFlippedVertical; }
    // Mirrors the overlay left-right (top-bottom): the texture transform's scale -1 and offset 1 on
    // that axis, or 1 and 0; the overlay image's display flag (what the canvas mirrors by) follows.
    void SetOverlayFlipped(bool isFlipped);
    void SetOverlayFlippedVertical(bool value);

    // The underlay image cleared and the view caches updated.
    void ClearUnderlay();

private:
    TGLPlane* FPaper;
    TGLPlane* FOverlayPlane;
    TFindTexture FFindTexture;
    bool FOverlayFlipped = false;
    bool FOverlayFlippedVertical = false;
    void ApplyFlip(int axis, bool on);
};

} // namespace lw
