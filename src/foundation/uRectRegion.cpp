/*
 * Keeps an area as a short list of rectangles that may overlap, and answers questions about what
 * they cover together. Add is the way in for nearly every change: it ignores empty rectangles and
 * keeps the list free of any rectangle lying inside another. Covers works by cutting pieces away
 * with SubtractRect, while Area sweeps over columns so that overlaps count once. Simplify trades
 * exactness for a shorter list, so the region can only grow there.
 */
#include "uRectRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lw {

namespace {
// The width is widened to 64 bits before the multiplication, so the product of two large sides
// does not overflow 32 bits.
int64_t AreaOf(const TMyRect& r) {
    return r.IsEmpty() ? 0 : static_cast<int64_t>(r.Width()) * r.Height();
}
TMyRect Common(const TMyRect& a, const TMyRect& b) {
    const TMyRect c = a * b;
    return c.IsEmpty() ? TMyRect{} : c;
}
bool Inside(const TMyRect& a, const TMyRect& b) {
    return a.Left >= b.Left && a.Top >= b.Top && a.Right <= b.Right && a.Bottom <= b.Bottom;
}
} // namespace

TMyRect UnionOf(const TMyRect& a, const TMyRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TMyRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TMyRect BoundsOf(const std::vector<TMyRect>& rects) {
    TMyRect b;
    for (const TMyRect& r : rects)
        b = UnionOf(b, r);
    return b;
}

// The bands take the full width and the side pieces only the overlap's rows, so no two pieces
// share a texel. Taking (4, 4, 6, 6) out of (0, 0, 10, 10) leaves pieces of 40, 40, 8 and 8
// texels, which is 100 - 4.
std::vector<TMyRect> SubtractRect(const TMyRect& a, const TMyRect& b) {
    if (a.IsEmpty()) return {};
    const TMyRect c = Common(a, b);
    if (c.IsEmpty()) return {a};
    std::vector<TMyRect> out;
    // Full-width bands above and below the overlap, then what is left and right of it.
    if (a.Top < c.Top) out.push_back({a.Left, a.Top, a.Right, c.Top});
    if (c.Bottom < a.Bottom) out.push_back({a.Left, c.Bottom, a.Right, a.Bottom});
    if (a.Left < c.Left) out.push_back({a.Left, c.Top, c.Left, c.Bottom});
    if (c.Right < a.Right) out.push_back({c.Right, c.Top, a.Right, c.Bottom});
    return out;
}

TMyRect TRectRegion::Bounds() const {
    return BoundsOf(FRects);
}

int64_t TRectRegion::Area() const {
    // Column slabs between the rectangles' vertical edges; in each, the rows the rectangles cover.
    std::vector<int32_t> xs;
    for (const TMyRect& r : FRects)
        xs.insert(xs.end(), {r.Left, r.Right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    int64_t area = 0;
    std::vector<std::pair<int32_t, int32_t>> rows;
    // No edge lies inside a slab, so a rectangle either spans it fully or misses it. For (0, 0,
    // 10, 10) and (5, 5, 15, 15) the slabs give 5 * 10 + 5 * 15 + 5 * 10 = 175.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        rows.clear();
        for (const TMyRect& r : FRects)
            if (r.Left <= xs[i] && r.Right >= xs[i + 1]) rows.emplace_back(r.Top, r.Bottom);
        std::sort(rows.begin(), rows.end());
        int64_t covered = 0;
        int32_t end = std::numeric_limits<int32_t>::min();
        for (const auto& [t, b] : rows) {
            // With the rows sorted by top, only the part below the furthest bottom so far is new.
            const int32_t from = std::max(t, end);
            if (b > from) covered += b - from;
            end = std::max(end, b);
        }
        area += covered * (xs[i + 1] - xs[i]);
    }
    return area;
}

void TRectRegion::Set(const TMyRect& r) {
    FRects.clear();
    if (!r.IsEmpty()) FRects.push_back(r);
}

void TRectRegion::Add(const TMyRect& r) {
    if (r.IsEmpty()) return;
    for (const TMyRect& have : FRects)
        if (Inside(r, have)) return;
    // Those inside the new one go.
    std::erase_if(FRects, [&r](const TMyRect& q) { return Inside(q, r); });
    FRects.push_back(r);
}

// Adding a region to itself changes nothing, since each rectangle is already held and Add returns
// before touching the list.
void TRectRegion::Add(const TRectRegion& r) {
    for (const TMyRect& q : r.FRects)
        Add(q);
}

bool TRectRegion::Covers(const TMyRect& r) const {
    if (r.IsEmpty()) return true;
    // Holds what is still uncovered of r. Each rectangle of the region cuts its part away, so r
    // can be covered by several rectangles together even when none holds it alone.
    std::vector<TMyRect> left{r}, next;
    for (const TMyRect& q : FRects) {
        next.clear();
        for (const TMyRect& p : left)
            for (const TMyRect& s : SubtractRect(p, q))
                next.push_back(s);
        left.swap(next);
        if (left.empty()) return true;
    }
    return false;
}

bool TRectRegion::Covers(const TRectRegion& r) const {
    return std::all_of(r.FRects.begin(), r.FRects.end(), [this](const TMyRect& q) { return Covers(q); });
}

// The old list is moved out first, so that Add compares widened rectangles only with widened ones.
// Those that end up wholly outside the clip disappear.
void TRectRegion::Widen(int32_t by, const TMyRect& clip) {
    std::vector<TMyRect> old;
    old.swap(FRects);
    for (const TMyRect& r : old)
        Add(Common({r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}, clip));
}

// Rounding outwards keeps partly touched texels: at a scale of 0.5, columns 3 to 5 become 1 to 3.
TRectRegion TRectRegion::Scaled(double sx, double sy, const TMyRect& clip) const {
    TRectRegion out;
    for (const TMyRect& r : FRects)
        out.Add(Common({static_cast<int32_t>(std::floor(r.Left * sx)), static_cast<int32_t>(std::floor(r.Top * sy)),
                        static_cast<int32_t>(std::ceil(r.Right * sx)), static_cast<int32_t>(std::ceil(r.Bottom * sy))},
                       clip));
    return out;
}

void TRectRegion::Simplify(int maxRects, int64_t waste) {
    maxRects = std::max(1, maxRects);
    // The count is small (a measurement starts from a few dozen): every pair is looked at.
    while (FRects.size() > 1) {
        int64_t best = std::numeric_limits<int64_t>::max();
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < FRects.size(); ++i)
            for (size_t j = i + 1; j < FRects.size(); ++j) {
                const TMyRect& a = FRects[i];
                const TMyRect& b = FRects[j];
                // The texels the common box would add beyond the two rectangles. Two 10 x 10
                // squares side by side cost 0; with a gap of 10 between them they cost 300 - 200 =
                // 100.
                const int64_t w = AreaOf(a + b) - (AreaOf(a) + AreaOf(b) - AreaOf(Common(a, b)));
                if (w < best) best = w, bi = i, bj = j;
            }
        // Stops only when both limits hold: a pair within the waste limit is merged even if the
        // count is already low enough, and a costly one is merged while there are too many.
        if (best > waste && static_cast<int>(FRects.size()) <= maxRects) return;
        const TMyRect u = FRects[bi] + FRects[bj];
        // bj is the larger index, so erasing it first leaves bi valid. Add may then also drop
        // others that the merged box swallows, so the list shrinks in every round.
        FRects.erase(FRects.begin() + static_cast<ptrdiff_t>(bj));
        FRects.erase(FRects.begin() + static_cast<ptrdiff_t>(bi));
        Add(u);
    }
}

} // namespace lw
