/*
 * Does scalar, vector and rectangle arithmetic, with results leaving as return values or through
 * reference parameters. The one lasting state is the float array behind SharedValueArray, which a
 * later SetValues call overwrites in place. Divisors are mostly taken as given, so callers keep
 * ranges, steps and sizes away from zero. IsMultipleOf and the AssertInRange pair raise
 * EAssertionFailed when their condition is broken.
 */
#include "uUtilsMath.h"

#include <cmath>

#include "uErrors.h"

namespace lw {

std::vector<float>& TValueArray::SetValues(float value, int count) {
    // A negative count has to become 0 first, since converted to size_t it would turn into a huge
    // length.
    values.assign(count > 0 ? size_t(count) : 0, value);
    return values;
}

TValueArray& SharedValueArray() {
    static TValueArray instance;
    return instance;
}

float SmoothStep(float edge0, float edge1, float x) {
    // Guards the division below, which would be 0 / 0 once x is clamped.
    if (edge0 == edge1) return 0.0f;
    if (x > edge1) x = edge1;
    if (x < edge0) x = edge0;
    const float t = (x - edge0) / (edge1 - edge0);
    // With edges 0 and 10, x = 2.5 gives t = 0.25 and 0.1875 - 0.03125 = 0.15625.
    return 3.0f * t * t - 2.0f * t * t * t;
}

float InverseLerp(float a, float b, float x) {
    return (x - a) / (b - a);
}

float RemapClamped(float v, float inMin, float inMax, float outMin, float outMax) {
    float f = (v - inMin) / (inMax - inMin);
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return outMin + (outMax - outMin) * f;
}

float FloatMod(float a, float b) {
    return static_cast<float>(double(a) - double(b) * std::trunc(double(a) / double(b)));
}

uint32_t LatticeHash(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned products wrap modulo 2^32, so negative coordinates and large ones stay well
    // defined.
    uint32_t h = static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^ seed;
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

int32_t RoundToMultiple(int32_t v, int32_t step) {
    // A tie goes to the even multiple: with step 10, 25 becomes 20 and 35 becomes 40. step must
    // not be 0.
    return step * RoundHalfEven(double(v) / double(step));
}

bool IsMultipleOf(int32_t a, int32_t b) {
    if (b <= 0) throw EAssertionFailed();
    return a % b == 0;
}

namespace {
template <class T> T ClampOrAssert(T& v, T lo, T hi) {
    if (v < lo) {
        // Written before the throw, so a caller that catches the exception finds its variable
        // already in range.
        v = lo;
        throw EAssertionFailed();
    }
    if (v > hi) {
        v = hi;
        throw EAssertionFailed();
    }
    return v;
}
} // namespace

int32_t AssertInRange(int32_t& v, int32_t lo, int32_t hi) {
    return ClampOrAssert(v, lo, hi);
}

float AssertInRange(float& v, float lo, float hi) {
    return ClampOrAssert(v, lo, hi);
}

int32_t CycleIndex(int32_t index, int32_t max, bool backward) {
    // max is the last valid index, not the count: with max 3, going forward from 3 gives 0.
    if (backward) return index - 1 < 0 ? max : index - 1;
    return index + 1 > max ? 0 : index + 1;
}

TVector2f SelectAxisPair(float x, float y, float z, TAxisPair pair) {
    switch (pair) {
    case apXZ:
        return TVector2f(x, z);
    case apYZ:
        return TVector2f(y, z);
    case apXY:
    default:
        return TVector2f(x, y);
    }
}

float DistanceXZ(const TVector3f& a, const TVector3f& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Distance2f(const TVector2f& a, const TVector2f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

TVector2f RotateVector2f(const TVector2f& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return TVector2f(v.x * c + v.y * s, v.y * c - v.x * s);
}

TVector3f WorldToLocalXZ(const TVector3f& p, const TVector3f& origin, const TVector3f& axis) {
    const float dx = p.x - origin.x, dz = p.z - origin.z;
    return TVector3f(dx * axis.x + dz * axis.z, 0.0f, dz * axis.x - dx * axis.z);
}

TVector2f PaperPosToTexCoord(const TVector2f& pos, const TVector2f& size) {
    return TVector2f(pos.x / size.x + 0.5f, -pos.y / size.y + 0.5f);
}

bool RectUnion(TMyRect& result, const TMyRect& first, const TMyRect& second) {
    // result may be the same object as first but not as second, which this copy would overwrite
    // before it is read.
    result = first;
    if (!second.IsEmpty()) {
        if (second.Left < result.Left) result.Left = second.Left;
        if (second.Top < result.Top) result.Top = second.Top;
        if (second.Right > result.Right) result.Right = second.Right;
        if (second.Bottom > result.Bottom) result.Bottom = second.Bottom;
    }
    if (result.IsEmpty()) {
        result = TMyRect{};
        return false;
    }
    return true;
}

TMyRect EnsureMinRectSize(const TMyRect& r, int32_t minimum) {
    TMyRect out = r;
    if (RectWidth(out) < minimum) out.Right = out.Left + minimum;
    if (RectHeight(out) < minimum) out.Bottom = out.Top + minimum;
    return out;
}

bool IsPointInSprite(const TVector2f& centre, const TVector2f& size, float x, float y) {
    return std::fabs(x - centre.x) < size.x / 2.0f && std::fabs(y - centre.y) < size.y / 2.0f;
}

TVector2f AspectFit(TDim2D P, TDim2D Q) {
    const double pa = static_cast<double>(P.Width) / P.Height, qa = static_cast<double>(Q.Width) / Q.Height;
    // A 200 x 100 P against a square Q has ratios 2 and 1 and gives (2, 1).
    if (pa > qa) return {static_cast<float>(pa / qa), 1.0f};
    return {1.0f, static_cast<float>(qa / pa)};
}

} // namespace lw
