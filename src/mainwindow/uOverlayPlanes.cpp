/*
 * Fits the overlay and underlay pictures to the paper and mirrors the overlay. Both sizing paths
 * pass a picture's size and the paper's to FitSizeInto and keep the result, but only the overlay's
 * is also written to a plane. Both flip setters go through ApplyFlip, which keeps the texture
 * transform, the image's flag and the view caches in step.
 */
#include "uOverlayPlanes.h"

#include <utility>

#include "uCacheManager.h"
#include "uExtraImage.h"
#include "uGLTexture.h"
#include "uGLScene.h"

namespace lw {

TOverlayPlanes::TOverlayPlanes(TGLPlane* paper, TGLPlane* overlayPlane, TFindTexture findTexture)
    : FPaper(paper), FOverlayPlane(overlayPlane), FFindTexture(std::move(findTexture)) {}

void TOverlayPlanes::AlignOverlayGLPlane(const std::string& matName, const TGLPlane& masterPaperPlane,
                                         TGLPlane& targetGLPlane) {
    // Looked up on each call, so no texture pointer is kept. The early returns leave the plane and
    // OverlayPlaneDim at their previous size.
    TGLTexture* t = FFindTexture ? FFindTexture(matName) : nullptr;
    if (!t || !t->Enabled()) return;
    float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    if (w <= 0.0f || h <= 0.0f) return;
    FitSizeInto(w, h, masterPaperPlane.Width, masterPaperPlane.Height);
    OverlayPlaneDim = TVector2f(w, h);
    targetGLPlane.Width = w;
    targetGLPlane.Height = h;
}

void TOverlayPlanes::OnOverlayLoad() {
    if (FPaper && FOverlayPlane) AlignOverlayGLPlane("PaperOverlay", *FPaper, *FOverlayPlane);
}

void TOverlayPlanes::UpdateUnderlayPlane(TDim2D texDim) {
    if (!FPaper || texDim.Width <= 0 || texDim.Height <= 0) return;
    float w = static_cast<float>(texDim.Width), h = static_cast<float>(texDim.Height);
    FitSizeInto(w, h, FPaper->Width, FPaper->Height);
    UnderlayPlaneDim = TVector2f(w, h);
}

void TOverlayPlanes::ApplyFlip(int axis, bool on) {
    // Scale -1 with offset 1 maps a coordinate u to 1 - u, so 0.25 becomes 0.75 and the range
    // stays 0 to 1.
    OverlayTextureScale[axis] = on ? -1.0f : 1.0f;
    OverlayTextureOffset[axis] = on ? 1.0f : 0.0f;
    // The canvas draws the overlay through the composite, which mirrors by the image's flags.
    if (Overlay) {
        (axis == 0 ? Overlay->FlipH : Overlay->FlipV) = on;
        Overlay->NotifyChange();
    }
    if (CacheManager) CacheManager->UpdateAllCache();
}

void TOverlayPlanes::SetOverlayFlipped(bool isFlipped) {
    FOverlayFlipped = isFlipped;
    ApplyFlip(0, isFlipped);
}

void TOverlayPlanes::SetOverlayFlippedVertical(bool value) {
    FOverlayFlippedVertical = value;
    ApplyFlip(1, value);
}

void TOverlayPlanes::ClearUnderlay() {
    if (Underlay) Underlay->Clear();
    if (CacheManager) CacheManager->UpdateAllCache();
}

} // namespace lw
