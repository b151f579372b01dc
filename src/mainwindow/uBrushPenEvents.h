#pragma once
// The brush-pen surface's contacts turned into pointer events and the virtual brush's pose: a
// contact presses at its centre, its ellipse's shape gives the brush's tilt and (scaled) pressure,
// its angle the brush's turn; the screen's bottom-left and top-left corners (80 px) clear and undo;
// fingers paint, erase, pan or are ignored as the device's finger mode says. These are the handlers
// of the brush-pen manager's events, bound at the device's start-up.
//
// Main thread only (the manager raises them from its message handling).
#include <functional>
#include <string>

#include "uBrushPen.h"
#include "uTypes.h"

namespace lw {

class TMainWindow;

struct TBrushPenEventsHost {
    // The window's actions.
    std::function<void()> ActionClearArtwork, ActionUndo;
    // A diagnostic label of the settings window's brush-pen page, by its name
    // ("Label_BrushPen_DetectedType", ...).
    std::function<void(const char* label, const std::string& text)> SetLabel;
    // Label_BrushPen_Turn's font: red when the preferred orientation changed the angle, else black.
    std::function<void(bool red)> SetTurnLabelRed;
    // The eraser by finger: the colour panel's eraser button down (or up), the brush panel's copy and
    // its click handler when that ends up.
    std::function<void(bool on)> SetFingerEraser;
    // The system mouse cursor to a screen point.
    std::function<void(int x, int y)> SetCursorPos;
    // A screen point in the viewer's client pixels (identity when empty).
    std::function<TVector2f(float x, float y)> ScreenToClient;
    // The DPI scale of the corners (1).
    std::function<float()> DPIScale;
};

class TBrushPenEvents {
public:
    static constexpr float kCorner = 80.0f;
    static constexpr float kPressureDelta = 0.75f;

    explicit TBrushPenEvents(TMainWindow& window);

    TBrushPenEventsHost Host;

    void OnBrushPenDown(const TCONTACT_DATA& Buffer, int aTouchCount);
    void OnBrushPenMove(const TCONTACT_DATA& Buffer, int aTouchCount);
    void OnBrushPenUp(const TCONTACT_DATA& Buffer, int aTouchCount);
    void OnBrushPenMultiTouchDown(int X, int Y, int TouchID, int TouchCount, bool FromFinger);
    void OnBrushPenMultiTouchMove(int X, int Y, int TouchID, int TouchCount, bool FromFinger);
    void OnBrushPenMultiTouchUp(int X, int Y, int TouchID, int TouchCount, bool FromFinger);
    void OnBrushPenSwitchSize(int aObjectType);

    // The brush's tilt from a contact's axes: 90 for a round contact (an upright brush).
    static float DerivedTilt(double axis_l, double axis_s);
    // a moved towards b by s along the unit circle (degrees; s = 0 keeps a).
    static float BlendAngle(float a, float b, float s);

    // A brush-pen press happened since the start (the module flag).
    bool BrushPenPressed = false;

private:
    void AngleStep(float& angle);
    void Label(const char* name, const std::string& text);
    TMainWindow& W;
};

} // namespace lw
