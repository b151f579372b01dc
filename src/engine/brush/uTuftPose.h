#pragma once
// A tuft held in a fixed pose, without physics: a straight spine from a root point along a direction,
// equal bones, radius tapering linearly from the root to the tip. The developer tool and the tests
// build skins, footprints and links from it.
#include <memory>

#include "uBrushSkeleton.h"

namespace lw {

struct TTuftPoseParams {
    int SegCount = 6;
    TVector3f Root{0.0f, 0.04f, 0.0f};
    TVector3f Direction{1.0f, 0.0f, 0.0f}; // root to tip, unit
    TVector3f Lateral{0.0f, 0.0f, 1.0f};   // towards the left points, unit, square to Direction
    float BoneLength = 0.1f;
    float RootRadius = 0.1f;
    float TipRadius = 0.02f;
};

class TFixedPoseTuft : public TTuftBase {
public:
    explicit TFixedPoseTuft(const TTuftPoseParams& p);
    // Writes the pose into the spine: nodes from the tip (0) to the root (NodeCount - 1).
    void ApplyPose(const TTuftPoseParams& p);
    TSpine& Spine() { return *Skeleton->Spine; }

    TVector3f GetBaseOrigin() override { return FParams.Root; }
    float GetRadius() override { return FParams.RootRadius; }
    float GetTuftLength() override { return FParams.BoneLength * float(FParams.SegCount + 1); }
    bool GetStraightened() override { return false; }
    float GetDimRadiusScale() override { return 1; }
    void NotifyTexCoordChange() override {}

private:
    TTuftPoseParams FParams;
};

} // namespace lw
