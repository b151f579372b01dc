/*
 * Supplies the brush's small geometry: headings, cached sines, bone-like frame rotations, smoothed
 * motion, and rectangles converted between map texels and paper space. Motion updates turn each
 * vector into an angle through the fast arctangent. Scene rectangles are centred on the paper with
 * Top as the larger value, whereas texel rows count downwards, so both conversions flip the
 * vertical axis.
 */
#include "uBrushBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "uUtilsMath.h"

namespace lw {

// Replaces the arctangent by a ratio that is linear within each quadrant: y = 1, x = 2 gives pi/4
// - pi/4 * (1/3), about 0.524, where the true angle is 0.464.
float FastArcTan2(float y, float x) {
    constexpr double kQuarterPi = 0.78539816339744830962;
    // The small offset keeps the denominators nonzero when both inputs are zero; that case yields
    // about pi/2.
    const double a = std::fabs(static_cast<double>(y)) + 1e-10;
    const double xd = x;
    double r;
    if (y < 0) {
        r = xd >= 0 ? kQuarterPi * (xd - a) / (xd + a) - kQuarterPi
                    : kQuarterPi * (xd + a) / (a - xd) - 3 * kQuarterPi;
    } else {
        r = xd >= 0 ? kQuarterPi - kQuarterPi * (xd - a) / (xd + a)
                    : 3 * kQuarterPi - kQuarterPi * (xd + a) / (a - xd);
    }
    return static_cast<float>(r);
}

// Previous is returned just for a non-finite result, such as from a NaN component; a zero vector
// still gives about pi/2.
float HeadingOf(const TVector3f& v, float Previous) {
    const float a = FastArcTan2(v.z, -v.x);
    return std::isfinite(a) ? a : Previous;
}

float HorizontalLength(const TVector3f& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

void TSinCos::Double(float a, float& s, float& c) {
    // Comparing bits instead of values keeps 0.0 and -0.0 apart and lets a repeated NaN hit the
    // cache. Double and Float share this single entry, so whichever computed an angle first
    // determines what both return for it.
    const uint32_t bits = std::bit_cast<uint32_t>(a);
    if (!Valid || bits != Bits) {
        S = static_cast<float>(std::sin(static_cast<double>(a)));
        C = static_cast<float>(std::cos(static_cast<double>(a)));
        Bits = bits;
        Valid = true;
    }
    s = S;
    c = C;
}

void TSinCos::Float(float a, float& s, float& c) {
    const uint32_t bits = std::bit_cast<uint32_t>(a);
    if (!Valid || bits != Bits) {
        S = std::sin(a);
        C = std::cos(a);
        Bits = bits;
        Valid = true;
    }
    s = S;
    c = C;
}

T3DFrame T3DFrame::DeriveNextFrame(float Turn, float Bend) const {
    const float sT = static_cast<float>(std::sin(static_cast<double>(Turn)));
    const float cT = static_cast<float>(std::cos(static_cast<double>(Turn)));
    const float sB = static_cast<float>(std::sin(static_cast<double>(Bend)));
    const float cB = static_cast<float>(std::cos(static_cast<double>(Bend)));
    return DeriveNextFrame(sT, cT, sB, cB);
}

// Turns about e1 first, then bends in the plane of the turned e0 and e1. With Turn 0 and Bend
// pi/2, the new e0 is -e1 and the new e1 is the old e0.
T3DFrame T3DFrame::DeriveNextFrame(float sT, float cT, float sB, float cB) const {
    const float r00 = cT * cB, r01 = -sB, r02 = sT * cB;
    const float r10 = cT * sB, r11 = cB, r12 = sT * sB;
    const float r20 = -sT, r21 = 0.0f, r22 = cT;
    T3DFrame f;
    f.e0 = r00 * e0 + r01 * e1 + r02 * e2;
    f.e1 = r10 * e0 + r11 * e1 + r12 * e2;
    f.e2 = r20 * e0 + r21 * e1 + r22 * e2;
    return f;
}

void TMotionVector3f::Update(const TVector3f& aNewDelta) {
    FVector = aNewDelta;
    FAngle = HeadingOf(FVector, FAngle);
    for (auto& st : FSmoothed) {
        if (st.Factor >= 0.999f) {
            st.Vector = FVector;
        } else {
            // Moves by Factor of the remaining gap: at 0.25, a steady input of 8 takes 0 to 2,
            // then 3.5.
            st.Vector.x = st.Vector.x + (FVector.x - st.Vector.x) * st.Factor;
            st.Vector.y = st.Vector.y + (FVector.y - st.Vector.y) * st.Factor;
            st.Vector.z = st.Vector.z + (FVector.z - st.Vector.z) * st.Factor;
        }
        // Taken from the smoothed vector, since averaging angles directly would fail across the
        // jump at pi.
        st.Angle = HeadingOf(st.Vector, st.Angle);
    }
}

void TSceneSpaceRect::UpdateBounds(float x, float y) {
    Left = std::min(Left, x);
    Right = std::max(Right, x);
    Top = std::max(Top, y);
    Bottom = std::min(Bottom, y);
}

void TSceneSpaceRect::UpdateBounds(float ax, float ay, float aWidth, float aHeight) {
    // Two opposite corners are enough to cover the whole box.
    UpdateBounds(ax - aWidth / 2, ay - aHeight / 2);
    UpdateBounds(ax + aWidth / 2, ay + aHeight / 2);
}

void TSceneSpaceRect::Union(const TSceneSpaceRect& R2) {
    // An empty rectangle's bounds must not stretch this one.
    if (R2.IsEmpty()) return;
    Left = std::min(Left, R2.Left);
    Top = std::max(Top, R2.Top);
    Right = std::max(Right, R2.Right);
    Bottom = std::min(Bottom, R2.Bottom);
}

std::string TSceneSpaceRect::AsString() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Top %.1f Left %.1f Right %.1f Bottom %.1f", Top, Left, Right, Bottom);
    return buf;
}

void TSceneSpaceRect::Assign(const TMyRect& aRect, const TDim2D& MapDim, float GLPaperWidth,
                             float GLPaperHeight) {
    const double W = GLPaperWidth, H = GLPaperHeight;
    // Both map dimensions must be nonzero. On paper 2 wide with 100 texels, texel 75 lands at 75 *
    // 0.02 - 1 = 0.5.
    const double sx = W / MapDim.Width, sz = H / MapDim.Height;
    Left = static_cast<float>(aRect.Left * sx - W / 2);
    Right = static_cast<float>(aRect.Right * sx - W / 2);
    Top = static_cast<float>(H / 2 - aRect.Top * sz);
    Bottom = static_cast<float>(H / 2 - aRect.Bottom * sz);
}

TTexelRect TSceneSpaceRect::AsTexelRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight) const {
    const double W = GLPaperWidth, H = GLPaperHeight;
    const double kx = MapDim.Width / W, kz = MapDim.Height / H;
    TMyRect r;
    r.Left = RoundHalfEven((Left + W / 2) * kx);
    r.Right = RoundHalfEven((Right + W / 2) * kx);
    r.Top = RoundHalfEven((H / 2 - Top) * kz);
    r.Bottom = RoundHalfEven((H / 2 - Bottom) * kz);
    // Clipping comes after rounding, so edges beyond the paper end at the map's border.
    return TTexelRect{TMyRect::Intersect(r, TMyRect{0, 0, MapDim.Width, MapDim.Height})};
}

std::array<TVector3f, 4> TSceneSpaceRect::Outline(float y) const {
    return {TVector3f(Left, y, Top), TVector3f(Right, y, Top), TVector3f(Right, y, Bottom),
            TVector3f(Left, y, Bottom)};
}

TVector4i TTexelRect::AsScissorBox() const {
    return RectToVector4i(Rect);
}

// The size is in bytes per array, not in total: 4096 gives 1024 zeroed floats for each of x, y and
// z.
void TPFloatVectorXYZ::GetMemory(std::size_t size) {
    const std::size_t n = size / sizeof(float);
    x = std::make_unique<float[]>(n);
    y = std::make_unique<float[]>(n);
    z = std::make_unique<float[]>(n);
}

void TPFloatVectorXYZ::FreeMemory() {
    x.reset();
    y.reset();
    z.reset();
}

} // namespace lw
