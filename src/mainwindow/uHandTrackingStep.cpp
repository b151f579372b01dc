/*
 * Applies one tracked-hand state to the brush: without hands or a BrushPose it returns false and
 * changes nothing, otherwise it sets emission, position and tilt, then the paper's gravity.
 */
#include "uHandTrackingStep.h"

#include "uBrushPose.h"
#include "uLeapHandState.h"
#include "uMainWindow.h"

namespace lw {

bool HandTrackingSprayerStep(TMainWindow& W, const TLeapHandState& State,
                             const std::function<void(float x, float y)>& SetGravityUI) {
    if (!State.HandsPresent || !W.BrushPose) return false;
    W.BrushPose->SetSprayerEmitting(State.RightHandTriggered());
    W.BrushPose->SetBrushPos(State.Pos);
    const TVector3f& n = State.RightPalmNormal;
    // The mapping is linear: a component of 0.5 gives 45 degrees.
    W.Scene.DCBrushPitch->SetPitchAngle(n.z * 90.0f);
    W.Scene.DCBrushRoll->SetRollAngle(n.x * 90.0f);
    if (State.LeftHandActionTriggered() && SetGravityUI) SetGravityUI(-State.LeftPalmNormal.x, State.LeftPalmNormal.z);
    return true;
}

} // namespace lw
