/*
 * Does the arithmetic behind integer sizes and rectangles, and reads colours from hexadecimal
 * text. A fit runs in two steps: GetMaxScale turns a limit into a float factor, then Scale
 * multiplies both sides by it and rounds each through RoundHalfEven. Rectangle results are built
 * from minima and maxima of edges, and a result without area may be reset to zeros. No state is
 * kept between calls.
 */
#include "uTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lw {

int32_t RoundHalfEven(double v) {
    // std::nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even.
    const double r = std::nearbyint(v);
    // NaN fails both range tests below, and casting it to an integer is undefined, so it has to
    // leave here.
    if (std::isnan(r)) return 0;
    // The clamps also catch the infinities, which keeps the final cast in range.
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// ---- TDim2D ----

float TDim2D::AspectRatio() const {
    return static_cast<float>(double(Width) / double(Height));
}

std::string TDim2D::AsText() const {
    // The longest text, two times -2147483648, takes 25 characters and the NUL.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d x %d", Width, Height);
    return buf;
}

void TDim2D::CropExpand(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Both sides add to one sum before the limit applies: width 100 with -30 and -20 gives 50,
    // raised to 64.
    Width = std::max(Width + left + right, 64);
    Height = std::max(Height + top + bottom, 64);
}

float TDim2D::GetMaxScale(const TDim2D& max) const {
    // The smaller ratio wins so that neither side overshoots: 4000 x 3000 into 1000 x 1000 gives
    // min(0.333, 0.25) = 0.25.
    return static_cast<float>(
        std::min(double(max.Height) / double(Height), double(max.Width) / double(Width)));
}

float TDim2D::GetMaxScale(int32_t maxSide) const {
    return static_cast<float>(double(maxSide) / double(std::max(Width, Height)));
}

void TDim2D::Scale(float s) {
    // Each side rounds by itself, so the aspect can shift: 5 x 3 at 0.5 becomes 2 x 2.
    Width = RoundHalfEven(double(Width) * double(s));
    Height = RoundHalfEven(double(Height) * double(s));
}

TDim2D TDim2D::Scaled(float s) const {
    TDim2D d = *this;
    d.Scale(s);
    return d;
}

void FitSizeInto(float& w, float& h, float maxW, float maxH) {
    const float s = static_cast<float>(std::min(double(maxH) / double(h), double(maxW) / double(w)));
    w = static_cast<float>(double(s) * double(w));
    h = static_cast<float>(double(s) * double(h));
}

// ---- TMyRect ----

TMyRect TMyRect::Create(const TPoint& p1, const TPoint& p2, bool normalize) {
    TMyRect r{p1.X, p1.Y, p2.X, p2.Y};
    if (normalize) r.NormalizeRect();
    return r;
}

TMyRect TMyRect::Create(const TMyRect& src, bool normalize) {
    TMyRect r = src;
    if (normalize) r.NormalizeRect();
    return r;
}

void TMyRect::NormalizeRect() {
    if (Bottom < Top) std::swap(Top, Bottom);
    if (Right < Left) std::swap(Left, Right);
}

bool TMyRect::IntersectsWith(const TMyRect& r) const {
    return !(Right < r.Left || Bottom < r.Top || r.Right < Left || r.Bottom < Top);
}

TMyRect TMyRect::Intersect(const TMyRect& r1, const TMyRect& r2) {
    TMyRect r{std::max(r1.Left, r2.Left), std::max(r1.Top, r2.Top), std::min(r1.Right, r2.Right),
              std::min(r1.Bottom, r2.Bottom)};
    // The strict test keeps touching rectangles: spans 0..10 and 10..20 leave 10..10.
    if (r.Right < r.Left || r.Bottom < r.Top) return TMyRect{};
    return r;
}

TMyRect TMyRect::Union(const TMyRect& r1, const TMyRect& r2) {
    TMyRect r = r1;
    if (r2.Left < r2.Right && r2.Top < r2.Bottom) {
        r.Left = std::min(r.Left, r2.Left);
        r.Top = std::min(r.Top, r2.Top);
        r.Right = std::max(r.Right, r2.Right);
        r.Bottom = std::max(r.Bottom, r2.Bottom);
    }
    // Tested only after merging, so a zero r1 joined with (10, 10, 20, 20) gives (0, 0, 20, 20).
    if (r.IsEmpty()) return TMyRect{};
    return r;
}

TMyRect TMyRect::Union(const std::vector<TPoint>& points) {
    if (points.empty()) return TMyRect{};
    // Starting from zeros instead would pull the origin into the box.
    TMyRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// ---- hexadecimal colour text ----

bool IsHexText(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

void HexTextToRGB(const std::string& s, int& r, int& g, int& b) {
    r = g = b = 0;
    if (s.size() != 6 || !IsHexText(s)) return;
    // Relies on the IsHexText check above; "FF8000" gives 15 * 16 + 15 = 255, then 128 and 0.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    auto pair = [&](size_t i) { return digit(s[i]) * 16 + digit(s[i + 1]); };
    r = pair(0);
    g = pair(2);
    b = pair(4);
}

} // namespace lw
