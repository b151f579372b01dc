#pragma once
// The brush's pose in the main window's scene: the brush rig's nodes carry the tip position, the
// height, the pitch, roll and turn; the brush head reads its base frame from them each frame
// (UpdateBrushPosture). The pen's processed state, recorder playback and a pointer without pressure
// (the press state) all set the pose through here. Main thread only.
#include <functional>
#include <string>

#include "uBrushBase.h"
#include "uBrushPost.h"
#include "uInputRecords.h"
#include "uTypes.h"

namespace lw {

class TMainWindow;
struct TStrokeFrame;

struct TBrushPoseHost {
    std::function<bool()> EyeDropperEnabled;  // false
    std::function<bool()> FaderObjectsHidden; // false
    // Mouse mode: the main window has the focus (or compatibility) and the cursor is over the canvas.
    std::function<bool()> CursorOverFocusedCanvas; // true
    // The system cursor in canvas pixels (mouse mode follows it): the canvas centre.
    std::function<TVector2f()> CursorClientPos;
    std::function<bool()> SubPixelAccuracy; // false
    std::function<void()> RightClickAssignment;
    std::function<bool()> DebugMode; // false
    std::function<void(const std::string&)> ShowNormalizedPressure;
    std::function<void(bool emitting, float radius)> SetSprayerEmitting;
    std::function<float(float absoluteSize)> SprayerSourceHeight; // size x 1.5 + 4
    std::function<void(float pressure)> SetCursorPressure;        // the scene cursor
    std::function<void()> ResetIdle;
};

class TBrushPose {
public:
    explicit TBrushPose(TMainWindow& window);

    TBrushPoseHost Host;

    // ---- pose getters
    TVector3f GetBrushPos() const;
    TVector3f GetBrushBasePos() const;
    T3DFrame GetBrushFrame() const;
    TBrushPost GetBrush6DOF() const;
    // A stroke frame "s" with the brush pose; other fields as they are.
    void GetStrokeFrame(TStrokeFrame& frame) const;
    float GLBrushHeight() const;
    void SetGLBrushHeight(float y);
    uint8_t BrushQuarter() const;

    // ---- posture
    void UpdateBrushPosture(bool OnlyIfPosDeltaBigEnough, bool skipDeform);
    void UpdateBrushHeightByPressState(bool Pressed, bool Immediate);
    void UpdateBrushApparentSize(float BrushSize, float SceneScale);
    void SetSprayerEmitting(bool IsEmitting);
    // The resting pose once the window is placed: pitch -18, roll -23, no turn, straightened, just
    // above the paper.
    void InitBrushPosture();
    void OnTuftLengthChange();

    // ---- pen and pose
    void SetBrushTablet6DOF(const TTablet6DOF& Tablet6DOF, int Button, bool ignoreOrientation, bool MouseMode,
                            bool UsingWindowsAPI, bool LNPCompatible);
    void SetBrush6DOF(const TBrushPost& aBrushPost, bool ignoreOrientation, bool UpdatePhysics);
    void AutoAdjustHeight();
    void ApplyPressureToHeight(float aNormalizedPressure);
    void SetBrushOrientation(float Pitch, float Roll, float Turn);
    void RotateBrushDelta(float dPitch, float dRoll, float dTurn);
    void SetBrushPos(const TVector3f& aPos);
    void SetBrushPos2D(float PosX, float PosZ);
    void ShiftBrushPos(float PosDeltaX, float PosDeltaY, bool UpdateBrushMesh);

    float FBrushApparentSize = 1.0f;
    bool FBarrelButtonDown = false;
    bool FWaitUntilBrushUp = false;
    // The pen's second button.
    int FPrevButton = 0;
    float FButton2DownPos[2] = {0.0f, 0.0f};
    bool FButton2Held = false;
    bool FButton2Moved = false;

private:
    TMainWindow& W;
};

} // namespace lw
