#pragma once
// A set of texels held as a few rectangles: where a pass must draw when one box around everything
// would draw much that cannot change (two drops far apart, a long diagonal stroke). The rectangles
// may overlap (a widened staircase of them would otherwise fall apart into slivers): a pass drawn
// once per rectangle draws a texel in two of them twice, which only a pass that neither blends nor
// reads its own target may do.
#include <cstdint>
#include <vector>

#include "uTypes.h"

namespace lw {

// The smallest rectangle holding both; an empty one adds nothing (its corner is not a place).
TMyRect UnionOf(const TMyRect& a, const TMyRect& b);
// The smallest rectangle holding them all (empty when there is none).
TMyRect BoundsOf(const std::vector<TMyRect>& rects);

// a minus b: at most four disjoint rectangles (a itself when they do not overlap).
std::vector<TMyRect> SubtractRect(const TMyRect& a, const TMyRect& b);

class TRectRegion {
public:
    TRectRegion() = default;
    explicit TRectRegion(const TMyRect& r) { Set(r); }

    const std::vector<TMyRect>& Rects() const { return FRects; }
    bool Empty() const { return FRects.empty(); }
    // The box around every rectangle (empty when the region is).
    TMyRect Bounds() const;
    // Texels in the region (each once).
    int64_t Area() const;
    bool IsRect() const { return FRects.size() == 1; }

    void Clear() { FRects.clear(); }
    void Set(const TMyRect& r);
    // Adds a rectangle (nothing when the region holds it already).
    void Add(const TMyRect& r);
    void Add(const TRectRegion& r);
    // Every texel of r is in the region.
    bool Covers(const TMyRect& r) const;
    bool Covers(const TRectRegion& r) const;
    // Every rectangle grows by `by` texels each side, clipped to `clip`.
    void Widen(int32_t by, const TMyRect& clip);
    // The texels of a map of another size that each rectangle touches: texel x of this region's map
    // falls on floor(x * sx) .. ceil((x + 1) * sx) of the other.
    TRectRegion Scaled(double sx, double sy, const TMyRect& clip) const;
    // Drops rectangles inside others, merges two whose common box holds at most `waste` texels
    // outside both, then keeps merging the cheapest pair until at most maxRects remain.
    void Simplify(int maxRects, int64_t waste);

    friend bool operator==(const TRectRegion&, const TRectRegion&) = default;

private:
    std::vector<TMyRect> FRects;
};

} // namespace lw
