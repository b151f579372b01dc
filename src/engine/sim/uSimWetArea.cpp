#include "uSimWetArea.h"

#include <algorithm>

namespace lw {

namespace {
// The part of r on the map; nothing when they do not overlap.
TMyRect Clip(const TMyRect& r, TDim2D dim) {
    const TMyRect c = r * TMyRect{0, 0, dim.Width, dim.Height};
    return c.IsEmpty() ? TMyRect{} : c;
}
TMyRect Widen(const TMyRect& r, int32_t by, TDim2D dim) {
    return Clip({r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}, dim);
}
} // namespace

void TWetAreaBox::MarkWhole(TDim2D dim) {
    FBox = FWater = {0, 0, dim.Width, dim.Height};
}

void TWetAreaBox::Grow(const TMyRect& r, TDim2D dim) {
    const TMyRect c = Clip(r, dim);
    if (c.IsEmpty()) return;
    // An empty box takes no part (its edges are not a place).
    FWater = FWater.IsEmpty() ? c : FWater + c;
    FBox = FBox.IsEmpty() ? c : FBox + c;
}

void TWetAreaBox::Spread(int32_t flow, int32_t edge, TDim2D dim) {
    if (Empty()) return;
    FWater = Widen(FWater, flow, dim);
    FBox = Widen(FWater, edge, dim);
}

void TWetAreaBox::Set(const TMyRect& r, TDim2D dim) {
    FBox = FWater = Clip(r, dim);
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
    return --FFramesToMeasure <= 0;
}

void TSimWetArea::Measured(bool largeBox) {
    FFramesToMeasure = std::max(1, MeasureInterval) * (largeBox ? 4 : 1);
}

} // namespace lw
