#pragma once
// Small value types passed around the whole program: float vectors, integer points, sizes and
// rectangles. Plain values without ownership; every operation is arithmetic on integers and floats.
//
// Vectors: TVector2f / TVector3f / TVector4f are GLM's vec2 / vec3 / vec4 (32-bit floats, packed,
// x y z w, also r g b a and [i]). The GL side uses them as they are; the brush solver does its own
// float32 arithmetic on the same types (component-wise operators, glm::dot, ... all stay in float).
// They are trivially copyable and their default constructor leaves them uninitialised like any POD:
// write `TVector3f v{}` (or a member `TVector3f FPos{};`) for zero.
// Colour vectors are TVector4f (red, green, blue, alpha in 0..1) or TVector3f without alpha.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace lw {

using TVector2f = glm::vec2;
using TVector3f = glm::vec3;
using TVector4f = glm::vec4;
using TAffineVector = glm::vec3; // a 3-D point or direction
using TVector2i = glm::ivec2;
using TVector4i = glm::ivec4; // (Left, Top, Width, Height) for scissor boxes and viewports

static_assert(sizeof(TVector3f) == 3 * sizeof(float));
static_assert(sizeof(TVector4f) == 4 * sizeof(float));

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); values beyond
// the 32-bit range are clamped to it.
int32_t RoundHalfEven(double v);

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An integer width and height: canvas, paper, texture, image and export sizes.
// Scales are 32-bit floats; products and quotients are taken in double, then rounded half to even.
struct TDim2D {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TDim2D&, const TDim2D&) = default;

    static TDim2D Create(int32_t w, int32_t h) { return TDim2D{w, h}; }

    TVector2f AsVector2f() const { return TVector2f(float(Width), float(Height)); }
    float AspectRatio() const;  // Width / Height
    std::string AsText() const; // "1920 x 1080"
    // Grows (positive) or crops (negative) each side; neither side goes below 64.
    void CropExpand(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The scale that makes this size fit inside max (it may be above 1).
    float GetMaxScale(const TDim2D& max) const;
    // The scale that makes the longer side maxSide.
    float GetMaxScale(int32_t maxSide) const;
    bool IsDifferent(const TDim2D& other) const { return Width != other.Width || Height != other.Height; }
    bool HasZero() const { return Width == 0 || Height == 0; }
    void Scale(float s);
    TDim2D Scaled(float s) const;
    // The largest copy of the same aspect inside max (enlarges too).
    TDim2D ScaleToMax(const TDim2D& max) const { return Scaled(GetMaxScale(max)); }
    TDim2D ScaleToMax(int32_t maxW, int32_t maxH) const { return ScaleToMax(TDim2D{maxW, maxH}); }
    // A copy whose longer side is maxSide.
    TDim2D ScaleToMax(int32_t maxSide) const { return Scaled(GetMaxScale(maxSide)); }
};

// Scales (w, h) by min(maxH / h, maxW / w) without rounding.
void FitSizeInto(float& w, float& h, float maxW, float maxH);

// An integer rectangle; Right and Bottom are outside (the first column / row not covered).
// The program's platform rectangle is this same type.
struct TMyRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    static TMyRect Empty() { return TMyRect{}; }
    static TMyRect Create(const TPoint& p) { return TMyRect{p.X, p.Y, p.X, p.Y}; }
    static TMyRect Create(const TPoint& origin, int32_t w, int32_t h) {
        return TMyRect{origin.X, origin.Y, origin.X + w, origin.Y + h};
    }
    static TMyRect Create(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return TMyRect{left, top, right, bottom};
    }
    static TMyRect Create(const TPoint& p1, const TPoint& p2, bool normalize);
    static TMyRect Create(const TMyRect& r, bool normalize);
    static TMyRect CreateWH(int32_t left, int32_t top, int32_t w, int32_t h) {
        return TMyRect{left, top, left + w, top + h};
    }

    TPoint TopLeft() const { return TPoint{Left, Top}; }
    TPoint BottomRight() const { return TPoint{Right, Bottom}; }
    void SetTopLeft(const TPoint& p) { Left = p.X, Top = p.Y; }
    void SetBottomRight(const TPoint& p) { Right = p.X, Bottom = p.Y; }

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    void SetWidth(int32_t w) { Right = Left + w; }
    void SetHeight(int32_t h) { Bottom = Top + h; }
    int32_t MaxDim() const { return Width() > Height() ? Width() : Height(); }

    friend bool operator==(const TMyRect&, const TMyRect&) = default;
    // a + b is the union, a * b the intersection.
    friend TMyRect operator+(const TMyRect& a, const TMyRect& b) { return Union(a, b); }
    friend TMyRect operator*(const TMyRect& a, const TMyRect& b) { return Intersect(a, b); }

    void NormalizeRect();
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const TPoint& p) const { return Left <= p.X && p.X < Right && Top <= p.Y && p.Y < Bottom; }
    // Both corners inside; since Right and Bottom are outside, a rectangle does not contain itself.
    bool Contains(const TMyRect& r) const { return Contains(r.TopLeft()) && Contains(r.BottomRight()); }
    // Rectangles that only touch along an edge intersect.
    bool IntersectsWith(const TMyRect& r) const;
    // Zero width or height is kept; no overlap at all gives (0, 0, 0, 0).
    static TMyRect Intersect(const TMyRect& r1, const TMyRect& r2);
    void Intersect(const TMyRect& r) { *this = Intersect(*this, r); }
    // An empty r1 still takes part with its edges; an empty r2 is skipped; an empty result is zeroed.
    static TMyRect Union(const TMyRect& r1, const TMyRect& r2);
    void Union(const TMyRect& r) { *this = Union(*this, r); }
    // The bounding box of the points (no +1); no points give (0, 0, 0, 0).
    static TMyRect Union(const std::vector<TPoint>& points);
    void Inflate(int32_t dx, int32_t dy) { Left -= dx, Top -= dy, Right += dx, Bottom += dy; }
    TPoint CenterPoint() const { return TPoint{Left + (Right - Left) / 2, Top + (Bottom - Top) / 2}; }
};

// True when every character is 0-9 or A-F (upper case only); true for an empty text.
bool IsHexText(const std::string& s);
// Exactly six upper-case hexadecimal digits give (R, G, B) from the pairs; anything else (a leading
// "#", lower case, another length) gives (0, 0, 0).
void HexTextToRGB(const std::string& s, int& r, int& g, int& b);

} // namespace lw
