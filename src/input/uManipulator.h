#pragma once
// Two-finger gestures: TManipulationProcessor turns touch contacts into translation, scale,
// expansion and rotation deltas with their running totals (definitions in docs/devices.md), and
// TManipulator feeds it the canvas's touch messages, marks a gesture that starts as a rotation and
// passes the deltas on. The processor raises its events synchronously inside the Process calls.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lw {

enum TTouchMessage { tmMove, tmDown, tmUp, tmCancel };

// (X, Y, translationDeltaX, translationDeltaY, scaleDelta, expansionDelta, rotationDelta,
//  cumulativeTranslationX, cumulativeTranslationY, cumulativeScale, cumulativeExpansion, cumulativeRotation)
using TManipulationEvent = std::function<void(float X, float Y, float TranslationDeltaX, float TranslationDeltaY,
                                              float ScaleDelta, float ExpansionDelta, float RotationDelta,
                                              float CumulativeTranslationX, float CumulativeTranslationY,
                                              float CumulativeScale, float CumulativeExpansion,
                                              float CumulativeRotation)>;
using TManipulationStartEvent = std::function<void(float X, float Y)>;

// The processor's event sink.
class TManipulationEvents {
public:
    virtual ~TManipulationEvents() = default;
    virtual void ManipulationStarted(float X, float Y) = 0;
    virtual void ManipulationDelta(float X, float Y, float TranslationDeltaX, float TranslationDeltaY,
                                   float ScaleDelta, float ExpansionDelta, float RotationDelta,
                                   float CumulativeTranslationX, float CumulativeTranslationY, float CumulativeScale,
                                   float CumulativeExpansion, float CumulativeRotation) = 0;
    virtual void ManipulationCompleted(float X, float Y, float CumulativeTranslationX, float CumulativeTranslationY,
                                       float CumulativeScale, float CumulativeExpansion,
                                       float CumulativeRotation) = 0;
};

// Contacts down (at most ten; more are ignored) and the gesture they make. Pivot: the centroid of
// the contacts. Per update: translation = centroid change; scale = new / old mean distance to the
// centroid (1 with one contact); expansion = change of that mean distance in pixels; rotation =
// change of the angle of the line from the first to the second contact down (radians, screen axes
// with y down) wrapped to (-pi, pi]. Totals: translation, expansion and rotation summed, scale
// multiplied. A contact joining or leaving re-bases the reference, so the gesture does not jump.
// Started comes with the first down (or the first move after a completion while contacts stay
// down), Completed with CompleteManipulation. Non-finite positions are ignored.
class TManipulationProcessor {
public:
    static constexpr int kMaxContacts = 10;

    // Connects the sink; returns the connection's cookie (never 0).
    int Connect(TManipulationEvents* Sink);
    void Disconnect(int Cookie);

    void ProcessDown(uint32_t ID, float X, float Y);
    void ProcessMove(uint32_t ID, float X, float Y);
    void ProcessUp(uint32_t ID, float X, float Y);
    void CompleteManipulation();

    int ContactCount() const { return static_cast<int>(FContacts.size()); }
    bool Started() const { return FStarted; }

private:
    struct TContact {
        uint32_t ID;
        float X, Y;
    };
    struct TShape {
        float CX = 0, CY = 0; // centroid
        float Dist = 0;       // mean distance to the centroid
        float Angle = 0;      // first to second contact (when two are down)
    };
    TShape Shape() const;
    void Rebase() { FRef = Shape(); }
    void StartIfIdle();
    void Update();
    int Find(uint32_t ID) const;

    std::vector<TContact> FContacts;
    TShape FRef;
    bool FStarted = false;
    float FCumTX = 0, FCumTY = 0, FCumScale = 1, FCumExpansion = 0, FCumRotation = 0;
    TManipulationEvents* FSink = nullptr;
    int FCookie = 0;
};

class TManipulator : public TManipulationEvents {
public:
    using TProcessorFactory = std::function<std::unique_ptr<TManipulationProcessor>()>;
    // Creates the processor (through the factory when given; one that returns nothing or throws
    // makes the manipulator ignore every touch) and connects itself as its sink.
    explicit TManipulator(const TProcessorFactory& Factory = {});
    ~TManipulator() override;
    TManipulator(const TManipulator&) = delete;
    TManipulator& operator=(const TManipulator&) = delete;

    void Disconnect();
    // X, Y: integer screen positions.
    void DoTouch(int X, int Y, uint32_t ID, TTouchMessage TouchMessage);
    void CompleteManipulation();
    void Reset();
    void ResetStartedWithRotation();

    bool StartedWithRotation() const { return FStartedWithRotation; }
    void SetStartedWithRotation(bool Value) { FStartedWithRotation = Value; }
    bool Cancelled() const { return FCancelled; }
    bool IsManipulating() const { return FIsManipulating; }
    bool FailCreatingObject() const { return FFailCreatingObject; }
    int ManipulationStartedCount() const { return FManipulationtStartedCount; }

    TManipulationEvent OnManipulate;
    TManipulationStartEvent OnManipulateStart;
    TManipulationEvent OnManipulateEnd;

    // The sink.
    void ManipulationStarted(float X, float Y) override;
    void ManipulationDelta(float X, float Y, float TranslationDeltaX, float TranslationDeltaY, float ScaleDelta,
                           float ExpansionDelta, float RotationDelta, float CumulativeTranslationX,
                           float CumulativeTranslationY, float CumulativeScale, float CumulativeExpansion,
                           float CumulativeRotation) override;
    void ManipulationCompleted(float X, float Y, float CumulativeTranslationX, float CumulativeTranslationY,
                               float CumulativeScale, float CumulativeExpansion, float CumulativeRotation) override;

private:
    std::unique_ptr<TManipulationProcessor> FManipulator;
    int FManipulatorCookie = 0;
    bool FStartedWithRotation = false;
    int FManipulationtStartedCount = 0;
    bool FCancelled = false;
    bool FFailCreatingObject = false;
    bool FIsManipulating = false;
};

} // namespace lw
