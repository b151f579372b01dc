/*
 * Builds a skeleton once and writes a straight, tapering pose into its spine, with frames and left
 * and right points that all follow from the pose parameters.
 */
#include "uTuftPose.h"

namespace lw {

TFixedPoseTuft::TFixedPoseTuft(const TTuftPoseParams& p) : FParams(p) {
    Skeleton = std::make_unique<TTuftSkeleton>(this, p.SegCount, lmFull, 0);
    ApplyPose(p);
}

void TFixedPoseTuft::ApplyPose(const TTuftPoseParams& p) {
    FParams = p;
    TSpine& spine = *Skeleton->Spine;
    const int n = spine.NodeCount();
    // Direction cross Lateral, of unit length only if both are unit and square to each other. The
    // default pose gives (0, -1, 0).
    const TVector3f e0(p.Direction.y * p.Lateral.z - p.Direction.z * p.Lateral.y,
                       p.Direction.z * p.Lateral.x - p.Direction.x * p.Lateral.z,
                       p.Direction.x * p.Lateral.y - p.Direction.y * p.Lateral.x);
    for (int k = 0; k < n; ++k) { // k counts from the root
        TSpineNode& node = spine.Nodes[size_t(n - 1 - k)];
        // A single node would divide by zero, so it takes the root radius. With 5 nodes and the
        // default radii, k = 2 gives f = 0.5 and r = 0.06.
        const float f = n > 1 ? float(k) / float(n - 1) : 0.0f;
        const float r = p.RootRadius + (p.TipRadius - p.RootRadius) * f;
        node.Pos = p.Root + p.Direction * (p.BoneLength * float(k));
        node.Frame.e0 = e0;
        node.Frame.e1 = p.Direction;
        node.Frame.e2 = p.Lateral;
        node.FBoneLength = k > 0 ? p.BoneLength : 0.0f;
        node.FInitRadius = r;
        node.LateralNodes.LateralVector = p.Lateral;
        node.LateralNodes.Left.DistFrSpine = r;
        node.LateralNodes.Right.DistFrSpine = r;
        node.LateralNodes.Left.LatPos = node.Pos + p.Lateral * r;
        node.LateralNodes.Right.LatPos = node.Pos - p.Lateral * r;
    }
}

} // namespace lw
