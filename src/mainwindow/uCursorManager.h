#pragma once
// The cursor manager: turns the held modifier keys, the settings window's view-tool buttons and a
// game controller's held buttons into the canvas's view-interaction states (pan view or move content,
// zoom, rotate, move, aid angle) and into the canvas's cursor. Fed once per frame by the key poll.
//
// Cursors are numbers: the program's own (below) and the standard ones; the canvas maps them to
// images. Main thread only.
#include <functional>
#include <memory>

namespace lw {

class TTimer;

enum : int {
    crNone = -1,
    crDefault = 0,
    crNo = -18,
    crPanning = 5,
    crBrush = 6,
    crZoomInt = 7,
    crMove = 9,
    crRotate = 10,
    crVerticalDrag = 11,
    crVertHoriDrag = 12,
};

struct TCursorManagerHost {
    std::function<void(int cursor)> SetTargetCursor;
    std::function<int()> TargetCursor;                                        // crDefault
    std::function<bool()> ShortcutDialogExists;                               // false
    std::function<bool()> RemoteZoomKeyPressed;                               // false
    std::function<bool()> RemoteRotateKeyPressed;                             // false
    std::function<bool()> RemoteColorPickerKeyPressed;                        // false
    std::function<bool()> EyeDropperEnabled;                                  // false
    std::function<bool()> EraserErasing;                                      // false
    std::function<void()> EyeDropperOnMouseMove;                              // Shift changed
    std::function<void(bool pan, bool zoom, bool rotate)> SetViewButtonsDown; // the settings window
};

class TCursorManager {
public:
    TCursorManager();
    ~TCursorManager();
    TCursorManager(const TCursorManager&) = delete;
    TCursorManager& operator=(const TCursorManager&) = delete;

    TCursorManagerHost Host;

    // The target is bound (the canvas): no arrow by default, a lone Alt is accepted.
    void Init();
    void UpdateKeyPressed(bool space, bool ctrl, bool alt, bool shift, bool mButton,
                          bool menuIconTranslateDown, bool aidEnabled);
    void UpdateRemoteState(bool panKeyPressed) { RemotePanKeyPressed = panKeyPressed; }

    bool PanViewOrContentState();
    bool RotateState() const;
    bool ZoomState() const;
    bool InInteractState();
    int SceneCursor();
    bool AnySpaceCompKey() const { return SpaceCtrlPressed || SpaceAltPressed; }

    void OnKeyDown() {}
    void OnKeyUp();

    bool ShowCursor() const { return FShowCursor; }
    void SetShowCursor(bool v);
    bool ActiveLayerNotVisible = false;
    bool ViewRotateIconDown() const { return FViewRotateIconDown; }
    bool ViewZoomIconDown() const { return FViewZoomIconDown; }
    bool ViewPanIconDown() const { return FViewPanIconDown; }
    void SetViewRotateIconDown(bool v);
    void SetViewZoomIconDown(bool v);
    void SetViewPanIconDown(bool v);
    bool ReadyToAcceptSingleAlt = true;
    std::function<void(TCursorManager& sender)> OnPanLayerStateChange;
    TTimer& ReadyToAcceptSingleAltResetTimer() { return *FResetTimer; }

    bool PanKeyPressed = false;
    bool SpaceCtrlPressed = false;
    bool SpaceAltPressed = false;
    bool MoveKeyPressed = false;
    bool ShiftPressed = false, CtrlPressed = false, AltPressed = false;
    bool SingleTouchPanning = false;
    bool AidAdjustAnglelPressed = false;
    bool AidRadialPressed = false;
    bool AltKeyCombinationPressed = false;
    bool RemotePanKeyPressed = false;

private:
    bool Remote(const std::function<bool()>& key) const;
    void SetTarget(int cursor);
    bool FShowCursor = false;
    bool FViewZoomIconDown = false, FViewRotateIconDown = false, FViewPanIconDown = false;
    bool FLastAltPressed = false;
    bool FLastPanState = false;
    std::unique_ptr<TTimer> FResetTimer;
};

} // namespace lw
