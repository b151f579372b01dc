#pragma once
// A stand-in tuft for the skeleton tests: fixed radius, length and base origin.
#include <memory>

#include "uBrushSkeleton.h"

namespace lw::test {

class TTestTuft : public TTuftBase {
public:
    explicit TTestTuft(int Segments = 6, TLateralMode Mode = lmFull, float aRadius = 0.1f,
                       float aLength = 1.0f)
        : Radius(aRadius), Length(aLength) {
        Skeleton = std::make_unique<TTuftSkeleton>(this, Segments, Mode, 0);
    }
    TVector3f GetBaseOrigin() override { return Origin; }
    float GetRadius() override { return Radius; }
    float GetTuftLength() override { return Length; }
    bool GetStraightened() override { return Straight; }
    float GetDimRadiusScale() override { return DimRadiusScale; }
    void NotifyTexCoordChange() override { ++TexCoordChanges; }
    const TBrushSkeletonOptions& SkeletonOptions() const override { return Options; }

    TSpine& Spine() { return *Skeleton->Spine; }

    TVector3f Origin{0, 1, 0};
    float Radius;
    float Length;
    bool Straight = true;
    float DimRadiusScale = 1;
    int TexCoordChanges = 0;
    TBrushSkeletonOptions Options; // what a brush head would hold
};

// e1 straight down, e0 along +x, e2 along +z.
inline T3DFrame VerticalFrame() {
    return T3DFrame{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
}

} // namespace lw::test
