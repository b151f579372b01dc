#pragma once
// Small scalar, vector and rectangle routines shared by the brush, the input devices and the
// simulation. All float arithmetic stays in 32-bit floats unless a routine says otherwise.
#include <cstdint>
#include <vector>

#include "uTypes.h"

namespace lw {

// A dynamic array of floats; SetValues resizes it to count entries of value and returns the array.
struct TValueArray {
    std::vector<float> values;
    std::vector<float>& SetValues(float value, int count);
};
// The one shared instance (one value per layer for the overlay images and the reference panel).
// Main thread only.
TValueArray& SharedValueArray();

// Which two of three coordinates make a 2-D point.
enum TAxisPair { apXY, apXZ, apYZ };

// ---- numbers ----

// 3t^2 - 2t^3 of x clamped to [edge0, edge1]; 0 when the edges are equal or edge0 > edge1.
float SmoothStep(float edge0, float edge1, float x);
// (x - a) / (b - a), not clamped; callers keep a and b apart.
float InverseLerp(float a, float b, float x);
// The fraction of v between the in bounds, clamped to 0..1, mapped onto the out bounds.
float RemapClamped(float v, float inMin, float inMax, float outMin, float outMax);
// a - b x trunc(a / b): the sign follows a.
float FloatMod(float a, float b);
inline bool InRangeF(float v, float lo, float hi) {
    return lo <= v && v <= hi;
}
// step x (v / step rounded half to even).
int32_t RoundToMultiple(int32_t v, int32_t step);
// a mod b = 0; b <= 0 raises EAssertionFailed.
bool IsMultipleOf(int32_t a, int32_t b);
// min(max(v, lo), hi): hi wins when lo > hi.
inline int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
    const int32_t m = v < lo ? lo : v;
    return m > hi ? hi : m;
}
// A value outside [lo, hi] is a programming error: the variable is clamped into the range and then
// EAssertionFailed is raised. Inside the range the value is returned unchanged.
int32_t AssertInRange(int32_t& v, int32_t lo, int32_t hi);
float AssertInRange(float& v, float lo, float hi);
inline void SwapInt(int32_t& a, int32_t& b) {
    const int32_t t = a;
    a = b;
    b = t;
}
inline void SwapSingle(float& a, float& b) {
    const float t = a;
    a = b;
    b = t;
}
// Forward: index + 1, or 0 past max. Backward: index - 1, or max below 0.
int32_t CycleIndex(int32_t index, int32_t max, bool backward);
TVector2f SelectAxisPair(float x, float y, float z, TAxisPair pair);
// A hash of the lattice point (x, y) and a seed, the same on every run and machine: the noise of
// generated pictures.
uint32_t LatticeHash(int32_t x, int32_t y, uint32_t seed);

// ---- vectors ----

inline TVector3f AddScaledVector3f(const TVector3f& v, const TVector3f& d, float s) {
    return TVector3f(v.x + s * d.x, v.y + s * d.y, v.z + s * d.z);
}
inline void AddScaledVector2f(TVector2f& v, const TVector2f& d, float s) {
    v.x = v.x + s * d.x;
    v.y = v.y + s * d.y;
}
// Distance in the x-z plane (the paper's plane); y is ignored.
float DistanceXZ(const TVector3f& a, const TVector3f& b);
float Distance2f(const TVector2f& a, const TVector2f& b);
// x' = x cos a + y sin a, y' = y cos a - x sin a (angle in radians).
TVector2f RotateVector2f(const TVector2f& v, float angle);
// The offset d = p - origin in the x-z plane along the unit axis (axis.x, axis.z) and its normal
// (-axis.z, axis.x): (d.x axis.x + d.z axis.z, 0, d.z axis.x - d.x axis.z). Defined for every
// direction of the axis, including one along z.
TVector3f WorldToLocalXZ(const TVector3f& p, const TVector3f& origin, const TVector3f& axis);
// A position relative to the paper's centre (paper units) to texture coordinates 0..1, y flipped.
TVector2f PaperPosToTexCoord(const TVector2f& pos, const TVector2f& size);
// Aspect fit of P against Q: the scale (>= 1 on one axis) that fits P's shape into Q's.
TVector2f AspectFit(TDim2D P, TDim2D Q);

// ---- rectangles ----

inline int32_t RectWidth(const TMyRect& r) {
    return r.Right - r.Left;
}
inline int32_t RectHeight(const TMyRect& r) {
    return r.Bottom - r.Top;
}
// (Left, Top, width, height): the form scissor boxes and viewports take.
inline TVector4i RectToVector4i(const TMyRect& r) {
    return TVector4i(r.Left, r.Top, RectWidth(r), RectHeight(r));
}
// result := first grown to the second (skipped when the second is empty); an empty result is set to
// (0, 0, 0, 0) and gives false. An empty first rectangle still takes part with its edges.
bool RectUnion(TMyRect& result, const TMyRect& first, const TMyRect& second);
// A side below minimum is stretched from Left / Top to minimum.
TMyRect EnsureMinRectSize(const TMyRect& r, int32_t minimum);
// (0, 0, client width, client height) of a view of the given client size.
inline TMyRect GetViewerClientRect(const TDim2D& clientSize) {
    return TMyRect{0, 0, clientSize.Width, clientSize.Height};
}
// A HUD sprite's hit test: |x - centre.x| < size.x / 2 and |y - centre.y| < size.y / 2 (strict).
bool IsPointInSprite(const TVector2f& centre, const TVector2f& size, float x, float y);

} // namespace lw
