#pragma once
// The part of each layer's paper that may hold water, as a few rectangles of paint-map texels. The
// fluid passes run only over them (grown by their reach), and not at all while they are empty. Deposits grow it
// by the rectangle they wrote, each fluid frame grows it by how far water and pigment can move in one
// frame, and a periodic measurement of the wet mask and the water shrinks it to what is really wet
// (TSimFlowPasses::MeasureWetArea, a reduction on the GPU).
// A write behind the stepper's back that sets the module's SkipEarlyExit (clear, dry, load) makes it
// the whole map until it is measured; any other write shows up at the next periodic measurement.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "uRectRegion.h"
#include "uTypes.h"

namespace lw {

class TWetAreaBox {
public:
    // A region keeps at most this many rectangles; two whose common box wastes at most kFreeWaste
    // texels are one (each rectangle is one more draw of every pass).
    static constexpr int kMaxRects = 24;
    static constexpr int64_t kFreeWaste = 2048;

    // Unknown: the whole map (the state of a layer never measured).
    void MarkWhole(TDim2D dim);
    void Clear() { FBox.Clear(), FWater.Clear(); }
    // Adds a rectangle (clipped to the map).
    void Grow(const TMyRect& r, TDim2D dim);
    // One fluid frame: the water's region grows each side by flow texels (how far water moves in a
    // frame), and the region by edge texels more (how far beyond the water the wet rim and the
    // pigment can act). Clipped to the map.
    void Spread(int32_t flow, int32_t edge, TDim2D dim);
    // Replaces the region with a measured one.
    void Set(const TMyRect& r, TDim2D dim);
    void Set(const TRectRegion& r, TDim2D dim);
    bool Empty() const { return FBox.Empty(); }
    // The box around the region.
    TMyRect Box() const { return FBox.Bounds(); }
    // Where the passes may change a texel: a few rectangles (they may overlap; the fluid passes
    // neither blend nor read their targets).
    const TRectRegion& Region() const { return FBox; }

private:
    TRectRegion FBox;   // where the passes may change a texel
    TRectRegion FWater; // where there may be water or wet paper (inside FBox)
};

// The region a measurement found, from the wet texels' bounds in blocks of the map (paint texels,
// in any order): blocks are gathered into cells of a thirty-second of the map's larger side (16
// texels at least) and runs of cells along a row into one rectangle, then simplified as the box
// keeps it.
TRectRegion GroupWetBlocks(const std::vector<TMyRect>& blocks, TDim2D dim);

// One box per layer (keyed by the layer's lattice set).
class TSimWetArea {
public:
    // Frames between two measurements while a box is not empty (each looks at the box alone).
    int32_t MeasureInterval = 8;

    void Reset() {
        FBoxes.clear();
        FLastKey = nullptr;
        FFramesToMeasure = 0;
    }
    // The box of the layer whose lattice set is key (the whole map when first seen).
    TWetAreaBox& For(const void* key, TDim2D dim);
    // Every layer's box becomes the whole map (something wrote the maps outside the stepper).
    void MarkAllWhole(TDim2D dim);
    // The layer the stepper last worked on may still hold water (a box not yet measured counts as
    // wet). The other layers' water does not move while they are not active.
    bool LastWet() const {
        const auto it = FBoxes.find(FLastKey);
        return it != FBoxes.end() && !it->second.Empty();
    }
    // Counts a fluid frame; true when the next measurement is due.
    bool MeasureDue();
    // A measurement was made: the next is due in MeasureInterval frames, four times that when the
    // region it found covers much of the map (its few loose texels cost little, its measurement about
    // as much as a pass).
    void Measured(bool largeBox);

private:
    std::unordered_map<const void*, TWetAreaBox> FBoxes;
    const void* FLastKey = nullptr;
    int32_t FFramesToMeasure = 0;
};

} // namespace lw
