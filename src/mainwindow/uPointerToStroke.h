#pragma once
// Every press, move and release on the canvas is funnelled into CatchAllPointerDown, -Move and -Up,
// which decide in a fixed order whether it belongs to an on-canvas icon, the touch modifier, a brush
// stroke or a view or layer drag. A stroke opens at the press and ends once the brush no longer
// touches the paper (the frame loop's TrackBrushUp), which can be frames after the release; the
// brush lifts at the release point meanwhile, whatever the pointer does after it. The pen's
// packets and its down and up events reach the brush pose and the same funnel from here.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "uInputRecords.h"
#include "uTypes.h"

namespace lw {

class TMainWindow;

enum TPointerButton { pbLeft, pbRight, pbMiddle };

struct TPointerToStrokeHost {
    // Neighbours not built yet (an empty entry: nothing, or the default noted).
    std::function<bool()> IconTookPress;           // an on-canvas icon took the press: false
    std::function<bool()> Gesture3FingerSwipeDown; // false
    std::function<bool()> EyeDropperEnabled;       // false
    std::function<void()> EyeDropperPointerUp;     // the eyedropper's auto-save at a release
    std::function<bool()> MouseButtonsFlipped;     // the system settings' option: false
    std::function<bool()> HUDMenuEnabled;          // false
    // The geometric aid sees the press (client pixels) and the release.
    std::function<void(int x, int y)> GeometricAidPointerDown;
    std::function<void()> GeometricAidPointerUp;
    std::function<void(int x, int y)> TouchDown, TouchMove, TouchUp; // the touch modifier
    std::function<void()> QuickColorPickerPointerLeft;
    std::function<bool()> UserPanningOrManipulationPage; // false
    std::function<bool()> CursorCanStartStroke;          // true
    std::function<bool()> ApplyAllLayers;                // false
    std::function<void()> ForceDisplayBrushUILevel;      // on a right press with mouse-only tilt
    std::function<void()> ReleaseBrushUILevel;
    std::function<TPoint2i()> ScreenCursorPos; // (0, 0)
    std::function<void(TPoint2i)> SetScreenCursorPos;
    std::function<void(bool)> SetMouseDragging;
    std::function<void()> RefreshThumbnails;      // the active layer's (and the moved layers')
    std::function<void()> RefreshUndoRedoEnabled; // the undo and redo actions
    std::function<void()> SettingsOnStrokeUp;
    std::function<void()> PaintSettlerOnStrokeUp;
    std::function<void()> CancelLastStrokeRegistration; // the settle-paint overlay forgets the stroke
    std::function<void()> RefreshWithDebugPlanes;  // the first pointer-up's one extra refresh
    std::function<void(int mode)> SetCadencerMode; // the frame clock's mode from the settings
    std::function<bool()> CanFocus;                // the window may take the focus now: true
    std::function<void()> SetFocus;
    std::function<void()> FaderWakeUp;           // the fader's objects fade back in
    std::function<bool()> FaderObjectsHidden;    // false
    std::function<void(bool idle)> FaderFadeOut; // right click: show or fade out at once
    std::function<bool()> PenInProximity;        // false
    std::function<bool()> RightClickAssigned;    // the right-click shortcut row did its job: false
    std::function<bool()> InForeground;          // true
    std::function<void()> StartHoverTimer;
    std::function<void(bool show)> SetShowCursor;
    std::function<void(bool on)> SetSubPixelCursor;
    std::function<void(bool save)> SaveCopyPasteShortcuts; // true: save and clear; false: restore
    std::function<bool()> BrushPenDirectEllipse;           // false
    std::function<bool()> StylusTiltControlMouseOnly;      // false
    std::function<void(uint8_t quarter)> SetCurrentQuarter;
};

class TPointerToStroke {
public:
    explicit TPointerToStroke(TMainWindow& window);

    TPointerToStrokeHost Host;

    // ---- the canvas's mouse (and the pen's, marked ssPen)
    void GLSceneViewerMouseDown(TPointerButton Button, TShiftState Shift, int X, int Y);
    void GLSceneViewerMouseMove(TShiftState Shift, int X, int Y);
    void GLSceneViewerMouseUp(TPointerButton Button, TShiftState Shift, int X, int Y);
    void GLSceneViewerMouseEnter();
    void GLSceneViewerMouseLeave();

    void CatchAllPointerDown(TShiftState Shift, int X, int Y, TPointerType PointerType);
    void CatchAllPointerMove(TShiftState Shift, int X, int Y, TPointerType PointerType, int TouchWidth = 0,
                             int TouchHeight = 0, uint32_t TouchID = 0);
    void CatchAllPointerUp(TShiftState Shift, int X, int Y, TPointerType PointerType);

    void EndStroke();
    // The system cancelled the touch sequence: an open stroke ends where it is and the settle-paint
    // overlay forgets it (its countdown waits for the next stroke); the paint and its undo step stay.
    void CancelStrokeForTouch();
    void TrackBrushUp();
    void GetBrushUp();
    void MySetFocus();

    // ---- the pen (the stylus handler's packet, pen-down and pen-up events)
    void OnStylusPacket(const TTablet6DOF& Tablet6DOF, int Button, bool ignoreOrientation, bool EraserMode,
                        bool MouseMode, uint64_t CursorID);
    void OnStylusPenDown(const TTablet6DOF& Tablet6DOF, int Button);
    void OnStylusPenUp(const TTablet6DOF& Tablet6DOF, int Button);
    // What the packet handler needs of the stylus handler (bound to the input manager's).
    std::function<bool()> StylusUsingWindowsAPI; // false
    std::function<bool()> StylusLNPCompatible;   // false
    std::function<bool()> StylusAirbrushMode;    // false
    std::function<float()> StylusAirbrushWheel;  // 0
    std::function<float()> StylusShift;          // 0
    std::function<void()> RestartProximityTimer;
    std::function<TVector2f()> MouseClientPos; // for the pen-state events

    // ---- state
    bool FLastPointerIsTouch = false;
    TPoint2i FMMBDownPos;
    bool FJustMMBDrag = false;
    bool FRegisteredUdoBuffer = false;
    bool FPanAllLayer = false;
    bool FLayerMovedDuringPress = false;
    bool FYetToReportTiltSupport = true;
    uint64_t FLastCursorID = 0;
    TPoint2i SaveMousePos;
    int StrokesEnded = 0; // how many strokes EndStroke closed (the console counts them too)
    // How long a released stroke's brush may keep touching before it is lifted (with the main
    // window's FlagMakeSureBrushIsUp), and since when (monotonic ms; -1 while no release waits).
    static constexpr int64_t kStickyBrushMs = 400;
    int64_t FBrushUpWaitSince = -1;

private:
    TMainWindow& W;
};

} // namespace lw
