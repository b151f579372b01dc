/*
 * Reduces hand-tracking records to plain state. Each accepted frame updates palm data and asks
 * LeapHandTriggered whether a hand makes its configured gesture; device status words are turned
 * into box values separately.
 */
#include "uLeapHandState.h"

namespace lw {

TLeapHandState LeapHandState;

bool LeapHandTriggered(const LEAP_HAND& Hand, uint8_t Mode) {
    switch (Mode) {
    case ltmGrab:
        return Hand.grab_strength > 0.9f;
    case ltmPinch:
        return Hand.pinch_strength > 0.9f;
    case ltmFlat:
        // Both strengths must be low: a grab of 0.7 counts as neither grab nor flat.
        return Hand.grab_strength < 0.5f && Hand.pinch_strength < 0.5f;
    default:
        return true;
    }
}

bool ApplyLeapTrackingEvent(const LEAP_TRACKING_EVENT& Event, TLeapHandState& State) {
    // Refused before anything is written, so State keeps the previous frame.
    if (Event.nHands > kLeapMaxHands || (Event.nHands > 0 && !Event.pHands)) return false;
    // Cleared for each frame, so a hand that left the view stops triggering, while its last palm
    // values remain.
    State.LeftTriggered = false;
    State.RightTriggered = false;
    for (uint32_t i = 0; i < Event.nHands; ++i) {
        const LEAP_HAND& h = Event.pHands[i];
        const LEAP_VECTOR& n = h.palm.normal;
        if (h.type == eLeapHandType_Left) {
            if (State.LeftHandAction == llaTiltPaper) State.LeftPalmNormal = {n.x, n.y, n.z};
            State.LeftTriggered = LeapHandTriggered(h, State.LeftTriggerMode);
        } else if (h.type == eLeapHandType_Right) {
            const LEAP_VECTOR& p = h.palm.position;
            State.Pos = {p.x * State.XYScale, p.y * State.ZScale, p.z * State.XYScale};
            State.RightPalmNormal = {n.x, n.y, n.z};
            State.RightTriggered = LeapHandTriggered(h, State.RightTriggerMode);
        }
    }
    State.HandsPresent = Event.nHands > 0;
    return true;
}

void ApplyLeapDeviceStatus(uint32_t Status, bool (&Boxes)[kLeapStatusBoxes]) {
    if (Status < 0xE8000000u) {
        Boxes[0] = Status & 0x1;  // Streaming
        Boxes[1] = Status & 0x2;  // Paused
        Boxes[2] = Status & 0x10; // Low Resource
        Boxes[3] = Status & 0x4;  // Robust
        Boxes[4] = Status & 0x8;  // Smudged
        return;
    }
    // At most one box matches: 0xE8010002 sets Boxes[7] and clears the other four.
    for (uint32_t i = 0; i < 5; ++i)
        Boxes[5 + i] = Status == 0xE8010000u + i;
}

} // namespace lw
