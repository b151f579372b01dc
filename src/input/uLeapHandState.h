#pragma once
// The hand state that hand tracking writes and the frame loop reads every frame: the right palm
// moves and tilts the brush, its gesture makes the sprayer emit, and the left hand can tilt the
// paper. Written and read on the main thread only.
#include <cstdint>

#include "uLeapC.h"
#include "uTypes.h"

namespace lw {

// The gesture that triggers a hand.
enum TLeapTriggerMode : uint8_t { ltmGrab = 0, ltmPinch = 1, ltmFlat = 2, ltmAny = 3 };
// What the left hand does while triggered.
enum TLeapLeftHandAction : uint8_t { llaNone = 0, llaTiltPaper = 1, llaPusher = 2, llaSprayerBrush = 3 };

struct TLeapHandState {
    TVector3f Pos{0.0f, 0.0f, 0.0f}; // the right palm, scaled (x, z by XYScale; y by ZScale)
    bool Enabled = false;            // the console's tracking switch is on
    bool HandsPresent = false;       // the last tracking event had a hand
    TVector3f RightPalmNormal{0.0f, 0.0f, 0.0f};
    uint8_t LeftHandAction = llaNone;
    TVector3f LeftPalmNormal{0.0f, 0.0f, 0.0f}; // kept only while the action is "Tilt Paper"
    bool LeftTriggered = false, RightTriggered = false;
    float XYScale = 0.1f, ZScale = 0.1f;
    uint8_t RightTriggerMode = ltmGrab, LeftTriggerMode = ltmGrab;

    bool RightHandTriggered() const { return HandsPresent && RightTriggered; }
    bool LeftHandActionTriggered() const { return LeftHandAction != llaNone && LeftTriggered; }
    // Switching tracking off: the hands are gone, nothing stays triggered.
    void DropHands() {
        HandsPresent = false;
        LeftTriggered = false;
        RightTriggered = false;
    }
};

extern TLeapHandState LeapHandState;

// Whether a hand shows the gesture: grab strength above 0.9, pinch strength above 0.9, both
// strengths below 0.5 (flat), or any.
bool LeapHandTriggered(const LEAP_HAND& Hand, uint8_t Mode);
// The most hands one tracking event may carry; an event with more is refused.
constexpr uint32_t kLeapMaxHands = 16;
// Steps 2 to 5 of a tracking event on the state: the triggers, the right palm's position and normal,
// the left palm's normal (for "Tilt Paper") and HandsPresent. False (and nothing changed) when the
// event is refused (too many hands, or hands without their array).
bool ApplyLeapTrackingEvent(const LEAP_TRACKING_EVENT& Event, TLeapHandState& State);

// The device-status check boxes, in the console's order: "Streaming", "Paused", "Low Resource",
// "Robust", "Smudged", "Unknown Failure", "Bad Calibration", "Bad Firmware", "Bad Transport",
// "Bad Control". A status below 0xE8000000 sets the first five from its flags, a failure status the
// last five (each equal to its code); the other group keeps what it showed.
constexpr int kLeapStatusBoxes = 10;
void ApplyLeapDeviceStatus(uint32_t Status, bool (&Boxes)[kLeapStatusBoxes]);

// A stored "XY Range" or "Z Range" of 0 reads as 100.
inline int LeapRangeFromStored(int v) { return v == 0 ? 100 : v; }

} // namespace lw
