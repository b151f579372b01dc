#pragma once
// The frame loop's key poll: once a frame, with the keys held and the frame's time step, the arrow
// keys pan the view (or tilt the brush) with a speed that ramps up while a key is held, the
// modifier keys go to the cursor manager, the brush hides while a view interaction runs, and the
// stylus is kept in mouse mode for the time of an interaction. Main thread only.
#include <functional>

namespace lw {

class TCursorManager;
class TViewControl;

// The keys as held at this frame.
struct TKeyPollKeys {
    bool Left = false, Right = false, Up = false, Down = false;
    bool Space = false, Ctrl = false, Alt = false, Shift = false, Middle = false;
};

struct TKeyPollHost {
    std::function<bool()> HasFocus;        // the main window holds the focus: false
    std::function<bool()> ArrowsTiltBrush; // the arrow keys tilt the brush instead of panning: false
    // Adds to the brush's pitch and roll (kept within -90 .. 90 degrees).
    std::function<void(float dPitch, float dRoll)> RotateBrush;
    std::function<void()> UpdateBrushPosture; // after a tilt step
    std::function<void()> FaderShowNow;       // the brush shows at once after a tilt step
    std::function<void(float dPitch)> DebugPitch;
    std::function<void()> UpdateAllCache; // after a pan step
    std::function<bool()> RemoteAlt;      // the shortcut dialog's remote Alt: false
    std::function<bool()> PanningLayer;   // the layer-translate button: false
    std::function<bool()> AidEnabled;     // the geometric aid: false
    // The on-canvas icons are disabled for a while (after a stroke, in an interaction, with the
    // eyedropper); the brand sprite shows exactly while they are not.
    std::function<bool()> WithinMomentSinceStroking; // false
    std::function<bool()> EyeDropperEnabled;         // false
    std::function<void(bool disabled)> SetIconsTempDisabled;
    std::function<void(bool hide)> SetFaderTempHide;
    std::function<bool()> LiteMode;        // true
    std::function<void()> AltEyeDropper;   // the Alt eyedropper's step (full modes only)
    std::function<bool()> StylusMouseMode; // true
    std::function<void(bool)> SetStylusMouseMode;
};

class TKeyPoll {
public:
    TKeyPoll(TViewControl& view, TCursorManager& cursors) : FView(view), FCursors(cursors) {}

    TKeyPollHost Host;
    // Shared by both arrow modes: starts at 0.3 (pan) or 0.1 (tilt) each time the arrows are let go.
    float ArrowSpeed = 0.3f;
    bool ArrowMoved = false;
    bool StylusForcedToMouseMode = false;
    bool FShiftDown = false;

    void Poll(const TKeyPollKeys& keys, float sceneScale, float deltaTime);

private:
    void TiltStep(const TKeyPollKeys& keys, float deltaTime);
    void PanStep(const TKeyPollKeys& keys, float sceneScale, float deltaTime);
    TViewControl& FView;
    TCursorManager& FCursors;
};

} // namespace lw
