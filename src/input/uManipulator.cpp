/*
 * Turns touch contacts into gesture events with per-step deltas and running totals. DoTouch feeds
 * the processor, which compares the shape of its contacts with the stored reference FRef and calls
 * back into TManipulator before the touch call returns. The manipulator then adds its cancel and
 * rotation state and forwards to the On... callbacks. An up completes the gesture even when other
 * contacts remain; their next real move starts a new one with fresh totals.
 */
#include "uManipulator.h"

#include <cmath>
#include <numbers>

namespace lw {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The difference of two atan2 results can be almost a full turn although the fingers barely moved:
// from -3.1 to 3.1 is 6.2, which wraps to about -0.083.
float WrapAngle(float a) {
    a = std::remainder(a, 2.0f * kPi); // [-pi, pi]
    if (a <= -kPi) a += 2.0f * kPi;
    return a;
}

bool Finite(float X, float Y) {
    return std::isfinite(X) && std::isfinite(Y);
}

} // namespace

// ---- processor ----

int TManipulationProcessor::Connect(TManipulationEvents* Sink) {
    // There is one sink at a time. A new Connect replaces it and changes the cookie, so a
    // Disconnect with the older cookie has no effect.
    FSink = Sink;
    return ++FCookie;
}

void TManipulationProcessor::Disconnect(int Cookie) {
    if (Cookie == FCookie) FSink = nullptr;
}

int TManipulationProcessor::Find(uint32_t ID) const {
    for (size_t i = 0; i < FContacts.size(); ++i)
        if (FContacts[i].ID == ID) return static_cast<int>(i);
    return -1;
}

TManipulationProcessor::TShape TManipulationProcessor::Shape() const {
    TShape s;
    if (FContacts.empty()) return s;
    for (const TContact& c : FContacts) {
        s.CX += c.X;
        s.CY += c.Y;
    }
    const auto n = static_cast<float>(FContacts.size());
    s.CX /= n;
    s.CY /= n;
    // A second pass, because the distances need the finished centroid. Contacts at (0,0) and (6,8)
    // give centroid (3,4), Dist 5 and Angle about 0.927.
    for (const TContact& c : FContacts)
        s.Dist += std::hypot(c.X - s.CX, c.Y - s.CY);
    s.Dist /= n;
    if (FContacts.size() >= 2)
        s.Angle = std::atan2(FContacts[1].Y - FContacts[0].Y, FContacts[1].X - FContacts[0].X);
    return s;
}

void TManipulationProcessor::StartIfIdle() {
    if (FStarted) return;
    FStarted = true;
    // Totals are cleared at the start, not at completion. FRef supplies the pivot, so ProcessDown
    // rebases before calling this.
    FCumTX = FCumTY = FCumExpansion = FCumRotation = 0.0f;
    FCumScale = 1.0f;
    if (FSink) FSink->ManipulationStarted(FRef.CX, FRef.CY);
}

void TManipulationProcessor::ProcessDown(uint32_t ID, float X, float Y) {
    if (!Finite(X, Y)) return;
    const int i = Find(ID);
    // A second down for a known ID moves that contact instead of adding it twice; the rebase keeps
    // the jump out of the deltas.
    if (i >= 0) {
        FContacts[i].X = X;
        FContacts[i].Y = Y;
    } else {
        if (ContactCount() >= kMaxContacts) return;
        FContacts.push_back({ID, X, Y});
    }
    Rebase();
    StartIfIdle();
}

void TManipulationProcessor::ProcessMove(uint32_t ID, float X, float Y) {
    if (!Finite(X, Y)) return;
    const int i = Find(ID);
    if (i < 0) return;
    TContact& c = FContacts[i];
    // A repeated position raises no event and does not start a new gesture after a completion.
    if (c.X == X && c.Y == Y) return;
    c.X = X;
    c.Y = Y;
    // Has to precede Update, which adds to the totals that a start resets.
    StartIfIdle();
    Update();
}

void TManipulationProcessor::ProcessUp(uint32_t ID, float X, float Y) {
    const int i = Find(ID);
    if (i < 0) return;
    // The last stretch of movement is reported while the contact still counts. A non-finite
    // position skips this, yet the contact is removed.
    if (Finite(X, Y) && (FContacts[i].X != X || FContacts[i].Y != Y)) ProcessMove(ID, X, Y);
    FContacts.erase(FContacts.begin() + i);
    Rebase();
}

void TManipulationProcessor::Update() {
    const TShape now = Shape();
    const float tx = now.CX - FRef.CX, ty = now.CY - FRef.CY;
    const bool pair = FContacts.size() >= 2;
    // A zero distance on either side gives 1, which avoids a division by zero and a total scale
    // stuck at zero. With Dist going 50, 60, 90 the steps are 1.2 and 1.5 and the total is 1.8;
    // the expansions 10 and 30 sum to 40.
    const float scale = pair && FRef.Dist > 0.0f && now.Dist > 0.0f ? now.Dist / FRef.Dist : 1.0f;
    const float expansion = pair ? now.Dist - FRef.Dist : 0.0f;
    const float rotation = pair ? WrapAngle(now.Angle - FRef.Angle) : 0.0f;
    // The reference moves along with each update, so the next delta covers just the next step.
    FRef = now;
    FCumTX += tx;
    FCumTY += ty;
    FCumScale *= scale;
    FCumExpansion += expansion;
    FCumRotation += rotation;
    if (FSink)
        FSink->ManipulationDelta(now.CX, now.CY, tx, ty, scale, expansion, rotation, FCumTX, FCumTY, FCumScale,
                                 FCumExpansion, FCumRotation);
}

void TManipulationProcessor::CompleteManipulation() {
    // Makes a repeated call harmless: one start gets at most one Completed.
    if (!FStarted) return;
    FStarted = false;
    if (FSink) FSink->ManipulationCompleted(FRef.CX, FRef.CY, FCumTX, FCumTY, FCumScale, FCumExpansion, FCumRotation);
}

// ---- manipulator ----

TManipulator::TManipulator(const TProcessorFactory& Factory) {
    FFailCreatingObject = false;
    try {
        FManipulator = Factory ? Factory() : std::make_unique<TManipulationProcessor>();
        if (FManipulator) FManipulatorCookie = FManipulator->Connect(this);
    } catch (...) {
        FManipulator.reset();
    }
    // DoTouch tests this flag instead of the pointer before using the processor.
    FFailCreatingObject = !FManipulator;
}

TManipulator::~TManipulator() {
    Disconnect();
}

void TManipulator::Disconnect() {
    if (FFailCreatingObject || !FManipulator) return;
    FManipulator->Disconnect(FManipulatorCookie);
}

void TManipulator::DoTouch(int X, int Y, uint32_t ID, TTouchMessage TouchMessage) {
    if (FFailCreatingObject) return;
    const auto x = static_cast<float>(X), y = static_cast<float>(Y);
    switch (TouchMessage) {
    case tmDown:
        FCancelled = false;
        FManipulator->ProcessDown(ID, x, y);
        FIsManipulating = true;
        break;
    case tmMove:
        FManipulator->ProcessMove(ID, x, y);
        break;
    case tmUp:
        FManipulator->ProcessUp(ID, x, y);
        CompleteManipulation();
        FIsManipulating = false;
        break;
    case tmCancel:
        // Stays set until the next down. Later moves still update the processor, but
        // ManipulationDelta drops their deltas.
        FCancelled = true;
        CompleteManipulation();
        FIsManipulating = false;
        break;
    }
}

void TManipulator::CompleteManipulation() {
    if (FManipulator) FManipulator->CompleteManipulation();
}

void TManipulator::Reset() {
    ResetStartedWithRotation();
    if (FIsManipulating) {
        CompleteManipulation();
        FIsManipulating = false;
    }
}

void TManipulator::ResetStartedWithRotation() {
    // Opens the window in which ManipulationDelta looks for a rotation.
    FManipulationtStartedCount = 1;
    SetStartedWithRotation(false);
}

void TManipulator::ManipulationStarted(float X, float Y) {
    ResetStartedWithRotation();
    if (OnManipulateStart) OnManipulateStart(X, Y);
}

void TManipulator::ManipulationDelta(float X, float Y, float TranslationDeltaX, float TranslationDeltaY,
                                     float ScaleDelta, float ExpansionDelta, float RotationDelta,
                                     float CumulativeTranslationX, float CumulativeTranslationY, float CumulativeScale,
                                     float CumulativeExpansion, float CumulativeRotation) {
    if (FCancelled) return;
    // A gesture counts as a rotation when it turns past 0.3 radians within its first 39 deltas.
    if (!FStartedWithRotation && FManipulationtStartedCount < 40) {
        // The running total is tested, so slow turns count too: steps of 0.04 pass the limit at
        // the eighth, with 0.32.
        if (std::abs(CumulativeRotation) > 0.3f) SetStartedWithRotation(true);
        ++FManipulationtStartedCount;
    }
    if (OnManipulate)
        OnManipulate(X, Y, TranslationDeltaX, TranslationDeltaY, ScaleDelta, ExpansionDelta, RotationDelta,
                     CumulativeTranslationX, CumulativeTranslationY, CumulativeScale, CumulativeExpansion,
                     CumulativeRotation);
}

void TManipulator::ManipulationCompleted(float X, float Y, float CumulativeTranslationX, float CumulativeTranslationY,
                                         float CumulativeScale, float CumulativeExpansion, float CumulativeRotation) {
    // Any value from 40 up closes the rotation window until the next start sets it back to 1. The
    // flag is cleared before the callback, so an end handler reads false.
    FManipulationtStartedCount = 10000;
    SetStartedWithRotation(false);
    // The deltas, including the scale delta, are passed as 0, so an end handler has to work from
    // the totals.
    if (OnManipulateEnd)
        OnManipulateEnd(X, Y, 0, 0, 0, 0, 0, CumulativeTranslationX, CumulativeTranslationY, CumulativeScale,
                        CumulativeExpansion, CumulativeRotation);
}

} // namespace lw
