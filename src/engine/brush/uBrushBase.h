#pragma once
// Small value types shared by every module of the brush model: the frame chained along a bristle
// spine, the brush's motion vector with two smoothed copies, scene-space and texel rectangles with the
// conversions between them, a triple of raw float arrays and the base of the tuft surface.
//
// Scene space: the paper lies in the x-z plane, y is the height above it. A paper of scene width W and
// depth H is centred on the origin; scene x runs from -W/2 (texel column 0) to +W/2 (column
// MapDim.Width), scene z from +H/2 (texel row 0) down to -H/2 (row MapDim.Height).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "uTypes.h"

namespace lw {

// atan2(y, x) approximated to about 0.07 rad, as the brush has always measured headings.
float FastArcTan2(float y, float x);
// Heading of a vector in the paper plane: FastArcTan2(v.z, -v.x). Returns Previous when the result is
// not finite.
float HeadingOf(const TVector3f& v, float Previous);
// Length of (v.x, v.z).
float HorizontalLength(const TVector3f& v);

// The footprint's switches the settings panel writes ("Fix Cross Chain", "Depth Max Delta"); the brush
// head holds them (TBrushHead::FootprintOptions) and hands them to every footprint update. The depth
// divisor starts at 1, the slider's default; a divisor of 0 or less counts as 1.
struct TFootprintOptions {
    bool FootprintFixCrossChain = false;
    float FootprintDepthMaxDelta = 1;
};

// Three axes; along a bristle spine e1 points from the root towards the tip.
struct T3DFrame {
    TVector3f e0{};
    TVector3f e1{};
    TVector3f e2{};

    // The frame of the next spine node: a turn about e1 followed by a bend about the turned e2.
    T3DFrame DeriveNextFrame(float Turn, float Bend) const;
    // The same from the sines and cosines of the two angles (as TSinCos gives them).
    T3DFrame DeriveNextFrame(float sT, float cT, float sB, float cB) const;
    friend bool operator==(const T3DFrame&, const T3DFrame&) = default;
};
static_assert(sizeof(T3DFrame) == 36);

// sin and cos of an angle, remembered for the last angle asked (by its bit pattern): the solver asks a
// spine node for the same angles many times while it varies the others. Double: formed in double
// precision and rounded to 32 bits (as DeriveNextFrame does); Float: in single precision.
struct TSinCos {
    uint32_t Bits = 0;
    bool Valid = false;
    float S = 0, C = 0;
    void Double(float a, float& s, float& c);
    void Float(float a, float& s, float& c);
};

// The brush's latest displacement and two smoothed versions of it. Stage 0 serves the footprint and
// link meshes, stage 1 the dry-brush speed and the side-stroke measure. The settings window writes the
// smoothing factors; until then they are 0 (the stage stands still).
struct TMotionVector3f {
    struct TStage {
        TVector3f Vector{};
        float Angle = 0;  // heading of Vector, radians
        float Factor = 0; // 0..1
    };

    TVector3f FVector{};
    float FAngle = 0;
    std::array<TStage, 2> FSmoothed{};

    void Update(const TVector3f& aNewDelta);
    void ClearMotionVector() { Update(TVector3f(0.0f)); }
    void SetSmoothingFactor(int Index, float Factor) { FSmoothed[Index].Factor = Factor; }
    float SmoothedY() const { return FSmoothed[0].Vector.y; }
    bool IsUpward() const { return FSmoothed[0].Vector.y > 0.0f; }
    bool ZeroHorizontalMovement() const { return FVector.x == 0.0f && FVector.z == 0.0f; }
    float SmoothedAngle(int Index) const { return FSmoothed[Index].Angle; }
    float SmoothedHorizontalLength(int Index) const { return HorizontalLength(FSmoothed[Index].Vector); }
};

struct TTexelRect;

// A rectangle in the paper plane: x from Left to Right, z from Bottom to Top (Top is the larger z).
struct TSceneSpaceRect {
    float Top = 0;
    float Left = 0;
    float Right = 0;
    float Bottom = 0;

    // The inverted sentinel: the first UpdateBounds defines the rectangle.
    void PrepareForUpdate() { Top = -1000, Left = 1000, Right = -1000, Bottom = 1000; }
    void Zero() { Top = Left = Right = Bottom = 0; }
    // Grows to include scene point (x, z).
    void UpdateBounds(float x, float y);
    void UpdateBounds(const TVector2f& p) { UpdateBounds(p.x, p.y); }
    // Grows to include the box of the given size centred on (ax, ay).
    void UpdateBounds(float ax, float ay, float aWidth, float aHeight);
    // An empty R2 changes nothing.
    void Union(const TSceneSpaceRect& R2);
    bool IsEmpty() const { return Left >= Right || Bottom >= Top; }
    float Width() const { return Right - Left; }
    float Height() const { return Top - Bottom; }
    TVector2f AsDim() const { return TVector2f(Width(), Height()); }
    TVector2f Center() const { return TVector2f((Left + Right) / 2, (Top + Bottom) / 2); }
    TVector2f TopLeft() const { return TVector2f(Left, Top); }
    // "Top %.1f Left %.1f Right %.1f Bottom %.1f"
    std::string AsString() const;
    // Texel rectangle of a map of MapDim texels over a paper of the given scene size -> scene rectangle.
    void Assign(const TMyRect& aRect, const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight);
    // Scene rectangle -> texel rectangle (rounded half to even), clipped to the map; (0, 0, 0, 0) when
    // it does not overlap the map.
    TTexelRect AsTexelRect(const TDim2D& MapDim, float GLPaperWidth, float GLPaperHeight) const;
    // The debug outline's closed loop at height y: (Left, y, Top), (Right, y, Top), (Right, y, Bottom),
    // (Left, y, Bottom). The GL side draws it with line width 3.
    std::array<TVector3f, 4> Outline(float y) const;
};
static_assert(sizeof(TSceneSpaceRect) == 16);

// A rectangle in texels of a simulation map.
struct TTexelRect {
    TMyRect Rect;

    void Zero() { Rect = TMyRect{}; }
    int32_t Size() const { return Rect.MaxDim(); }
    void Expand(int32_t aExpand) { Rect.Inflate(aExpand, aExpand); }
    // (Left, Top, Width, Height) for the scissor test.
    TVector4i AsScissorBox() const;
    friend bool operator==(const TTexelRect&, const TTexelRect&) = default;
};
static_assert(sizeof(TTexelRect) == 16);

// Three separately allocated float arrays. GetMemory(size) gives each `size` bytes (rounded down to whole
// floats); FreeMemory (or destruction) releases them.
struct TPFloatVectorXYZ {
    std::unique_ptr<float[]> x, y, z;

    void GetMemory(std::size_t size);
    void FreeMemory();
    void AssignData(std::size_t i, float vx, float vy, float vz) { x[i] = vx, y[i] = vy, z[i] = vz; }
    void AssignData(std::size_t i, const TVector3f& v) { AssignData(i, v.x, v.y, v.z); }
};

// Base of the tuft surface: the lowest point of the mesh, written when the surface rebuilds it.
class TBaseTuftSurface {
public:
    virtual ~TBaseTuftSurface() = default;
    float LowestHeight() const { return FLowestHeight; }
    int LowestHeightRowIndex() const { return FLowestHeightRowIndex; }

protected:
    float FLowestHeight = 0;
    int FLowestHeightRowIndex = 0;
};

} // namespace lw
