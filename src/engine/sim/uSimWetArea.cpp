/*
 * Tracks, for each layer key, a region of water and a wider region the passes may change, both
 * clipped to the map and merged under the same limits. Grow adds to both, Spread derives the wider
 * one from the water, and Set makes them equal. GroupWetBlocks condenses measured blocks into such
 * a region, while TSimWetArea hands out the boxes and counts down to the next measurement.
 */
#include "uSimWetArea.h"

#include <algorithm>

namespace lw {

namespace {
TMyRect MapRect(TDim2D dim) {
    return {0, 0, dim.Width, dim.Height};
}
} // namespace

void TWetAreaBox::MarkWhole(TDim2D dim) {
    FBox.Set(MapRect(dim));
    FWater.Set(MapRect(dim));
}

void TWetAreaBox::Grow(const TMyRect& r, TDim2D dim) {
    const TMyRect c = r * MapRect(dim);
    if (c.IsEmpty()) return;
    FWater.Add(c);
    FBox.Add(c);
    FWater.Simplify(kMaxRects, kFreeWaste);
    FBox.Simplify(kMaxRects, kFreeWaste);
}

void TWetAreaBox::Spread(int32_t flow, int32_t edge, TDim2D dim) {
    if (Empty()) return;
    FWater.Widen(flow, MapRect(dim));
    FWater.Simplify(kMaxRects, kFreeWaste);
    // Starting again from the water keeps the rim from adding up. With flow 2 and edge 3, two
    // frames widen the water by 4 and the region by 7, not 10, before merging.
    FBox = FWater;
    FBox.Widen(edge, MapRect(dim));
    FBox.Simplify(kMaxRects, kFreeWaste);
}

void TWetAreaBox::Set(const TMyRect& r, TDim2D dim) {
    Set(TRectRegion(r * MapRect(dim)), dim);
}

void TWetAreaBox::Set(const TRectRegion& r, TDim2D dim) {
    FWater.Clear();
    for (const TMyRect& q : r.Rects())
        FWater.Add(q * MapRect(dim));
    FWater.Simplify(kMaxRects, kFreeWaste);
    FBox = FWater;
}

TRectRegion GroupWetBlocks(const std::vector<TMyRect>& blocks, TDim2D dim) {
    TRectRegion out;
    if (blocks.empty() || dim.Width <= 0 || dim.Height <= 0) return out;
    // A 1000 x 600 map gives cells of 32 texels in 32 columns and 19 rows.
    const int32_t cell = std::max<int32_t>(16, (std::max(dim.Width, dim.Height) + 31) / 32);
    const int32_t cols = (dim.Width + cell - 1) / cell, rows = (dim.Height + cell - 1) / cell;
    // Each cell: the box around the blocks whose corner lies in it.
    std::vector<TMyRect> cells(static_cast<size_t>(cols) * rows);
    for (const TMyRect& b : blocks) {
        if (b.IsEmpty()) continue;
        // A block belongs to the cell of its top left corner, even if it reaches into the next.
        const int32_t cx = std::clamp(b.Left / cell, 0, cols - 1), cy = std::clamp(b.Top / cell, 0, rows - 1);
        TMyRect& c = cells[static_cast<size_t>(cy) * cols + cx];
        c = UnionOf(c, b);
    }
    // Runs of wet cells along a row are one rectangle.
    for (int32_t y = 0; y < rows; ++y) {
        TMyRect run;
        // One step past the last column supplies an empty cell, which closes a run touching the
        // right edge.
        for (int32_t x = 0; x <= cols; ++x) {
            const TMyRect c = x < cols ? cells[static_cast<size_t>(y) * cols + x] : TMyRect{};
            if (!c.IsEmpty()) {
                run = UnionOf(run, c);
            } else if (!run.IsEmpty()) {
                out.Add(run * MapRect(dim));
                run = {};
            }
        }
    }
    out.Simplify(TWetAreaBox::kMaxRects, TWetAreaBox::kFreeWaste);
    return out;
}

TWetAreaBox& TSimWetArea::For(const void* key, TDim2D dim) {
    auto [it, added] = FBoxes.try_emplace(key);
    if (added) it->second.MarkWhole(dim);
    FLastKey = key;
    return it->second;
}

void TSimWetArea::MarkAllWhole(TDim2D dim) {
    for (auto& [key, box] : FBoxes)
        box.MarkWhole(dim);
}

bool TSimWetArea::MeasureDue() {
    // Starts at 0, so the first call is due at once, and stays due until Measured sets the count
    // again.
    return --FFramesToMeasure <= 0;
}

void TSimWetArea::Measured(bool largeBox) {
    FFramesToMeasure = std::max(1, MeasureInterval) * (largeBox ? 4 : 1);
}

} // namespace lw
