#pragma once
// Touch on the canvas: the canvas's touch-down, -move and -up events (per contact, with its size, id
// and the number of contacts) become one-finger painting or panning, two-finger view manipulation
// (pan, pinch zoom and twist through the manipulation processor), a two-finger double tap that runs
// its shortcut row, a three-finger swipe, the on-screen touch modifier and the tap of an on-canvas
// icon when a finger lifts over it.
//
// One-finger painting runs through the stroke funnel as a left press, move and release of the first
// finger (the mouse events a touch screen stands for).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "uManipulator.h"
#include "uSCursor.h"
#include "uUIDragger.h"

namespace lw {

class TGLDirectOpenGL;
class TGLDummyCube;
class TGLLines;
class TMainWindow;

struct TTouchInputHost {
    // Two-finger gestures are taken now (the input manager's touch manager): true.
    std::function<bool()> AllowMultiTouchGesture;
    // The settings window's pan, zoom and rotate view buttons go up.
    std::function<void()> ReleaseViewButtons;
    // The touch cursor (DGL_TouchCursor) and the system settings' "Flip touch Width && height" show
    // exactly while one finger paints.
    std::function<void(bool visible)> ShowOneFingerControls;
};

class TTouchInput {
public:
    static constexpr float kSwipeStep = 0.2f;
    static constexpr int kArtworkMargin = 100;
    static constexpr float kTapTravel = 5.0f;

    explicit TTouchInput(TMainWindow& window);
    ~TTouchInput();
    TTouchInput(const TTouchInput&) = delete;
    TTouchInput& operator=(const TTouchInput&) = delete;

    TTouchInputHost Host;

    // ---- the canvas's touch events (client device pixels; width and height in hundredths)
    void GLSceneViewerTouchDown(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID, int TouchCount,
                                bool FromPen);
    void GLSceneViewerTouchMove(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID, int TouchCount,
                                bool FromPen);
    void GLSceneViewerTouchUp(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID, int TouchCount,
                              bool FromPen);
    // The system took the touch sequence away: an open stroke ends where it is, the manipulation
    // completes, and the touch pause, the one-finger state and single-touch panning are cleared.
    void OnTouchCancel();

    // ---- the manipulation processor's event
    void GLSceneViewerManipulate(float X, float Y, float translationDeltaX, float translationDeltaY, float scaleDelta,
                                 float expansionDelta, float rotationDelta, float cumulativeTranslationX,
                                 float cumulativeTranslationY, float cumulativeScale, float cumulativeExpansion,
                                 float cumulativeRotation);
    // Below Thres degrees the view's rotation goes back to exactly 0 (only 0 attracts).
    void SnapToRightAngles(float Thres);

    // ---- set-up steps
    // Creates the manipulator (the system reports touch) and binds it to GLSceneViewerManipulate.
    void CreateManipulator(const TManipulator::TProcessorFactory& Factory = {});
    // The one-finger mode changed: the touch cursor and the flip option follow; run once at set-up.
    void OnOneFingerTouchModeChange();
    // The touch cursor DGL_TouchCursor (hidden until one finger paints) under root, before the HUD
    // and the paint layer's node, which stay last.
    void PlaceTouchCursor(TGLDummyCube& root);
    // Its render step: the touching contact as a faint blue ring while the last pointer was a finger
    // (not while the brush-pen surface drives the cursor).
    void DGL_TouchCursorRender();
    TGLDirectOpenGL* DGL_TouchCursor = nullptr;
    TGLLines* FTouchCursorLine = nullptr;
    static constexpr int kTouchCursorSegments = 32;
    void OnDoublePresserSingleTap() {}
    // The window's scale changed: the swipe's step and the touch modifier's sprite follow it (a
    // swipe step is the same finger travel on the screen at any scale).
    void SetDPIScale(float Scale);
    // The swipe dragger's event: past +0.2 the left swipe's row, below -0.2 the right one's; then
    // the step starts again.
    void OnThreeFingerSwipe(float LDeltaX, float LDeltaY, float& FDragStepX, float& FDragStepY);

    // ---- state
    std::unique_ptr<TManipulator> Manipulator;
    TUIDragger Gesture3FingerSwipe;
    TTouchModifier TouchModifier;
    bool MTRotationEnabled = true;
    // Every contact's down, move and up goes to the debug console (the developer's "Debug Touch").
    bool DebugTouch = false;
    bool FIsMultiTouch = false;
    // A manipulation moved the view; the frame loop clears it once the view's rest render ran.
    bool FManipulationRenderUpdatePending = false;
    bool AnyContactDown() const { return !FContactsDown.empty(); }
    // Painting strokes the first finger opened (the stand-in for the system's mouse press).
    bool FFirstFingerPressed = false;

private:
    bool MultiTouchAllowed() const;
    bool OneFingerPaintStroking() const;
    bool SwipeEnabled() const;
    void TouchSize(int TouchWidth, int TouchHeight);
    void LogTouch(const char* What, int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID, int TouchCount,
                  bool FromPen) const;
    std::set<uint32_t> FContactsDown;
    TMainWindow& W;
};

} // namespace lw
