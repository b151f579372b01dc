#pragma once
// The regions the brush reaches: this frame's footprint, the deposit region (this and the previous
// footprint) and the stroke region (every footprint since stroke-down), kept in scene units on the
// paper plane and converted to texels of a map on demand; and the brush's aperture, which grows with
// the main tuft's footprint size in texels.
#include <cstdint>

#include "uBrushBase.h"

namespace lw {

class TBrushHead;

struct TBrushBoundingRect {
    TBrushHead* FOwner = nullptr;
    bool FTexelRectsDirty = true;
    TDim2D FLastMapDim{};
    TSceneSpaceRect FFootprintRect;
    TSceneSpaceRect FLastFootprintRect;
    TSceneSpaceRect FDepositRect;
    TSceneSpaceRect FStrokeRect;
    TSceneSpaceRect FBrushAvatarRect;
    TTexelRect DepositRect; // clipped to the map
    TTexelRect StrokeRect;  // clipped to the map
    TTexelRect FootprintRectTexel;
    float FAparture = 0;
    int32_t FMinAparture = 1;

    void Init(TBrushHead* aBrushhead);
    void PrepareForStrokeRectUpdate() { FStrokeRect.PrepareForUpdate(); }
    // As if the brush had always been where it is now: the last footprint, the deposit region and
    // the stroke region are this footprint.
    void HoldStill() {
        FLastFootprintRect = FDepositRect = FStrokeRect = FFootprintRect;
        FTexelRectsDirty = true;
    }
    // Asserts an owner. An empty footprint enlarges neither the deposit nor the stroke region.
    void UpdateSceneRects(const TSceneSpaceRect& aFootprintRect);
    // The current effector's footprint (the 2-D stamp's, or the union of every tuft's).
    void UpdateFromFootprint();
    void Update(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
    // The deposit region grown by Expansion texels on every side. The grown copy is returned; the
    // stored region is left as it is, so repeated reads give the same rectangle.
    TTexelRect GetDepositRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight,
                              int32_t Expansion);
    TTexelRect GetStrokeRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
    TTexelRect GetFootprintRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
    const TTexelRect& FootprintRect() const { return FootprintRectTexel; }
    bool IsEmpty() const { return FDepositRect.IsEmpty(); }
    float Aparture() const { return FAparture; }
    float Width() const { return FFootprintRect.Width(); }
    float Height() const { return FFootprintRect.Height(); }
    TVector2f DimAsVector2f() const { return TVector2f(Width(), Height()); }

private:
    void RefreshIfNeeded(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
    void RefreshTexelRects(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
};

} // namespace lw
