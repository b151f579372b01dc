/*
 * Keeps the scene rectangles up to date as the brush moves and caches their texel versions for one
 * map size. An update shifts the current footprint into the last one, rebuilds the deposit region,
 * extends the stroke region and marks the cache dirty. The getters convert again when the cache is
 * dirty or the map dimensions differ, so an aperture read straight from the record is as recent as
 * the last conversion.
 */
#include "uBrushRects.h"

#include <algorithm>

#include "uBrushAssert.h"
#include "uBrushHead.h"
#include "uUtilsMath.h"

namespace lw {

void TBrushBoundingRect::Init(TBrushHead* aBrushhead) {
    FOwner = aBrushhead;
    FFootprintRect.Zero();
    FLastFootprintRect.Zero();
    FDepositRect.Zero();
    FStrokeRect.Zero();
    FBrushAvatarRect.Zero();
    FTexelRectsDirty = true;
    FMinAparture = 1;
}

void TBrushBoundingRect::UpdateSceneRects(const TSceneSpaceRect& aFootprintRect) {
    BrushAssert(FOwner != nullptr, "uBrushRects", "bounding rectangles without a brush head");
    FTexelRectsDirty = true;
    // The old footprint must be saved before it is overwritten. Footprints spanning 0 to 2 and
    // then 1 to 3 give a deposit region of 0 to 3, which leaves no gap between frames.
    FLastFootprintRect = FFootprintRect;
    FFootprintRect = aFootprintRect;
    FDepositRect = FLastFootprintRect;
    FDepositRect.Union(FFootprintRect);
    FStrokeRect.Union(FFootprintRect);
}

void TBrushBoundingRect::UpdateFromFootprint() {
    BrushAssert(FOwner != nullptr, "uBrushRects", "bounding rectangles without a brush head");
    TSceneSpaceRect r;
    const TBrushHead& h = *FOwner;
    if (h.Stamp2DEnabled()) {
        r = h.Stamp2DRect();
    } else {
        // Starting from a real tuft keeps the default rectangle out of the union; the loop
        // therefore begins at index 1.
        r = h.MainTuft().FloatBoundingRect();
        for (int i = 1; i < h.Tufts->Count(); ++i)
            r.Union((*h.Tufts)[i].FloatBoundingRect());
    }
    UpdateSceneRects(r);
}

void TBrushBoundingRect::Update(const TDim2D& MapDim, float W, float H) {
    UpdateFromFootprint();
    RefreshTexelRects(MapDim, W, H);
}

void TBrushBoundingRect::RefreshTexelRects(const TDim2D& MapDim, float W, float H) {
    FootprintRectTexel = FFootprintRect.AsTexelRect(MapDim, W, H);
    DepositRect = FDepositRect.AsTexelRect(MapDim, W, H);
    if (FOwner) {
        const TTexelRect r =
            FOwner->MainTuft().Surface->TuftFootprintBoundingRect().AsTexelRect(MapDim, W, H);
        const float side = float(std::max(r.Rect.Width(), r.Rect.Height()));
        // The longer side reaches full aperture at 5 texels. The second term adds 1/128 for the
        // initial minimum of 1, so an empty footprint still has a small aperture.
        FAparture = SmoothStep(0, 1, side / 5) + float(FMinAparture) * 0.0078125f;
    }
    const TMyRect map{0, 0, MapDim.Width, MapDim.Height};
    DepositRect.Rect.Intersect(map);
    StrokeRect = FStrokeRect.AsTexelRect(MapDim, W, H);
    StrokeRect.Rect.Intersect(map);
    FTexelRectsDirty = false;
    FLastMapDim = MapDim;
}

void TBrushBoundingRect::RefreshIfNeeded(const TDim2D& MapDim, float W, float H) {
    if (FTexelRectsDirty || !(MapDim == FLastMapDim)) RefreshTexelRects(MapDim, W, H);
}

TTexelRect TBrushBoundingRect::GetDepositRect(const TDim2D& MapDim, float W, float H, int32_t Expansion) {
    RefreshIfNeeded(MapDim, W, H);
    TTexelRect r = DepositRect;
    // Growing comes after clipping, so the result may reach past the map: an edge at texel 0 with
    // Expansion 2 moves to -2.
    r.Expand(Expansion);
    return r;
}

TTexelRect TBrushBoundingRect::GetStrokeRect(const TDim2D& MapDim, float W, float H) {
    RefreshIfNeeded(MapDim, W, H);
    return StrokeRect;
}

TTexelRect TBrushBoundingRect::GetFootprintRect(const TDim2D& MapDim, float W, float H) {
    RefreshIfNeeded(MapDim, W, H);
    return FootprintRectTexel;
}

} // namespace lw
