#pragma once
// Every pointer move over the canvas goes through OnBrushDriverMove, which decides in a fixed order
// whether it turns the brush, pans the view or a layer, rotates or zooms the view, adjusts the
// drawing aid, drives the brush or only updates the cursor. The pointer's press and release seed and
// end the view drags. Main thread only.
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "uTypes.h"

namespace lw {

class TViewControl;
class TCursorManager;
class TMainScene;

struct TPointerShift {
    bool Shift = false, Ctrl = false, Alt = false;
    bool Left = false, Right = false, Middle = false;
    bool Touch = false;
};

// What a move did (the branch taken).
enum TPointerMoveResult {
    pmIgnored,
    pmTiltView,
    pmBrushRig,
    pmPanLayer,
    pmPanView,
    pmTwistBrush,
    pmRotateView,
    pmZoomView,
    pmAidAngle,
    pmBrush,
    pmCursorOnly,
};

struct TPointerDispatchHost {
    std::function<bool()> OneFingerTouchMode;                 // false
    // The move goes to the geometric aid; true (with the point on its ruler) when the aid is on.
    std::function<bool(const TPointerShift& shift, int x, int y, glm::vec2& projected)> AidPointerMove; // false
    std::function<void(float x, float y)> PlaceDotCursor;
    std::function<void(bool hide)> BrushTempHide;
    std::function<void()> EyeDropperOnMouseMove;
    std::function<bool()> EyeDropperEnabled; // false (no stroke starts while it is)
    std::function<bool()> PenTiltAvailable; // proximity with tilt, orientation used: false
    std::function<bool()> UserLevelDev;     // false
    std::function<void()> RenderNow;
    std::function<bool()> ApplyAllLayers;  // false
    std::function<bool()> AidAngleKeyHeld; // false
    std::function<void(float angleDelta)> RotateAid;
    std::function<bool()> IsCursorDrivingBrush; // true
    std::function<bool()> PenInProximity;       // false
    std::function<float()> StylusShift;         // 0
    std::function<float()> TuftLength;          // 0
    std::function<glm::vec3()> BrushBaseAxisE1; // (1, 0, 0)
    std::function<void(glm::vec2 p)> StampEffectorFollow;
    std::function<void(int cursor)> SetViewerCursor;
    std::function<bool()> BrushPenStroking; // false
    std::function<int()> BrushUILevel;      // 2
    std::function<bool()> BrushFadedOut;    // false
    std::function<void(bool allLayer)> TranslateBegin;
    std::function<void()> TranslateEnd;
};

class TPointerDispatch {
public:
    TPointerDispatch(TMainScene& scene, TViewControl& view, TCursorManager& cursors);

    TPointerDispatchHost Host;
    bool RightMouseButtonDown = false;
    bool RightDragRotatedBrush = false;
    bool MouseTwistingBrush = false;
    bool UserPanning = false;
    bool FSPanningLayer = false;
    bool FIsMultiTouch = false;
    bool MouseControlSceneSpace = false; // the first mode: the mouse moves the brush by deltas
    float FBrushApparentSize = 1.0f;
    glm::ivec2 FPos{0, 0}, FLastPos{0, 0}, FDelta{0, 0};
    bool LeftDown = false;
    // Pointer travel (pixels) of the aid's angle drag since the press: a press that hardly moved
    // is a click, which levels the ruler.
    int AidRotateTravel = 0;
    // A released stroke waits for the brush to lift off the paper: until it has, the brush stays
    // where the button was released and pointer moves only move the cursor.
    bool BrushHeldAtRelease = false;

    TPointerMoveResult OnBrushDriverMove(const TPointerShift& shift, int x, int y);
    // The press and release of a button over the canvas: a view drag starts where the press was.
    void OnPointerDown(const TPointerShift& shift, int x, int y);
    void OnPointerUp(const TPointerShift& shift, int x, int y);

    glm::vec3 GetBrushPosFromCursorPos(int x, int y) const;
    void SetBrushPosFromCursorPos(int x, int y, float maxStylusShift, float brushApparentSize);
    void SetBrushPos2D(float x, float z);
    // Whether a press here may start a stroke: not on a HUD icon, in a view interaction, while the
    // eyedropper is on (the live one, not the colour panel's option that allows it) or the HUD menu
    // shows, nor on a hidden layer.
    bool CursorCanStartStroke(bool onHudIcon, bool hudMenuVisible);

private:
    TMainScene& FScene;
    TViewControl& FView;
    TCursorManager& FCursors;
    bool FLayerPanStarted = false;
};

} // namespace lw
