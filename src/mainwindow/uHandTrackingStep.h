#pragma once
// The frame loop's hand-tracking sprayer step: while hands are tracked the right palm moves and tilts
// the brush and its gesture makes the sprayer emit; a triggered left-hand action tilts the paper.
//
// Main thread only.
#include <functional>

namespace lw {

class TMainWindow;
struct TLeapHandState;

// Returns whether hands are present (the brush then counts as moved). SetGravityUI shows the paper's
// tilt (x, y) on the tilt thumbnail.
bool HandTrackingSprayerStep(TMainWindow& W, const TLeapHandState& State,
                             const std::function<void(float x, float y)>& SetGravityUI);

} // namespace lw
