#include "uSimWetArea.h"

#include <algorithm>

namespace lw {

namespace {
TMyRect Clip(const TMyRect& r, TDim2D dim) {
    TMyRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, dim.Width),
              std::min(r.Bottom, dim.Height)};
    if (c.Right <= c.Left || c.Bottom <= c.Top) return {};
    return c;
}
} // namespace

void TWetAreaBox::MarkWhole(TDim2D dim) {
    FBox = {0, 0, dim.Width, dim.Height};
}

void TWetAreaBox::Grow(const TMyRect& r, TDim2D dim) {
    const TMyRect c = Clip(r, dim);
    if (c.Right <= c.Left) return;
    if (Empty()) {
        FBox = c;
        return;
    }
    FBox = {std::min(FBox.Left, c.Left), std::min(FBox.Top, c.Top), std::max(FBox.Right, c.Right),
            std::max(FBox.Bottom, c.Bottom)};
}

void TWetAreaBox::Spread(int32_t reach, TDim2D dim) {
    if (Empty()) return;
    FBox = Clip({FBox.Left - reach, FBox.Top - reach, FBox.Right + reach, FBox.Bottom + reach}, dim);
}

void TWetAreaBox::Set(const TMyRect& r, TDim2D dim) {
    FBox = Clip(r, dim);
}

TWetAreaBox& TSimWetArea::For(const void* key, TDim2D dim) {
    auto [it, added] = FBoxes.try_emplace(key);
    if (added) it->second.MarkWhole(dim);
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
