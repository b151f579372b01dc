#pragma once
// The paper-tilt ("moisture") thumbnail: a small 3-D view of the paper, tinted with its wetness by the
// simulation's moisture-thumbnail shader and turned and pitched as the paper is tilted. Dragging in it
// tilts the paper (the flow-gravity vector), a click or "Level" levels it; every change is recorded
// as 't' x y while recording.
//
// TThumbMoistureProxy (one global, ThumbMoistureProxy) stands for the thumbnail whether or not its
// window exists: it keeps the settings the window takes when created, and takes controller input.
//
//   ThumbMoistureProxy.CreateThumbnail(panel);   // once, when the panel's section rolls
//   ThumbMoistureProxy.SetGravity(x, y);         // a controller, while its button is on
//
// Main thread only; the window draws in a context of the program's context family.
#include <QOpenGLWidget>
#include <QPointer>

#include <functional>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "uGravityUI.h"
#include "uTypes.h"

class QMenu;
class QAction;

namespace lw {

// What the thumbnail reaches of the simulation and the recorder (the composition root binds these).
struct TThumbMoistureHost {
    // The flow-gravity vector (raw, before the view's rotation) and whether it is zero.
    std::function<void(glm::vec2)> SetFlowGravity;
    std::function<glm::vec2()> FlowGravityRotated; // (0, 0) when empty
    std::function<bool()> FlowGravityIsZero;       // true when empty
    // The stroke recorder records (false when empty) and takes a command.
    std::function<bool()> Recording;
    std::function<void(char, float, float)> RecordCommand;
    // The moisture-thumbnail shader's fragment program and its two textures (GL names of the
    // program's context family; 0: none). Empty: the plane is drawn in a flat colour.
    std::function<std::string()> MoistureFragmentProgram;
    std::function<uint32_t()> Dist0Map;
    std::function<uint32_t()> MaskMap;
    std::function<int()> MonitorDPI; // 96 when empty
};

class TThumbMoisture : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TThumbMoisture(TThumbMoistureHost& Host, QWidget* Parent = nullptr);
    ~TThumbMoisture() override;

    // Tilt from normalised input (-1 .. 1 each; non-finite counts as 0): recorded as 't' while
    // recording, then 0.05 x the input becomes the gravity vector.
    void SetGravityUI(float Nx, float Ny);
    // The gravity vector and the scene angles (1500 degrees per unit).
    void SetGravityVector(float Gx, float Gy);
    // Levels the paper: angles, drag offset and gravity to zero; records 't' 0 0 while recording.
    void LevelSurface();
    // Re-derives the gravity vector from the scene angles, rotated into the view.
    void UpdateGravityFromUI(float ViewRotateAngle);
    // The tilt input again, -1 .. 1.
    float TiltX() const { return FTiltXDeg / 75.0f; }
    float TiltY() const { return FTiltYDeg / 75.0f; }

    // The scene, for the proxy and tests.
    float TurnAngle() const { return FNodes.Turn; }
    float PitchAngle() const { return -FNodes.Pitch; } // DCPitch's pitch angle is minus FNodes.Pitch
    float RollAngle() const { return FRoll; }
    void SetRollAngle(float A);
    bool IsDragging() const { return FTiltUIMouseDown; }
    void SetThumbSize(int W, int H);
    TDim2D ScaledThumbDim() const { return FScaledThumbDim; }
    glm::vec2 PlaneSize() const { return FPlaneSize; }
    void SetAntiAliasing(bool On);
    void SetDebugContext(bool On);
    // The plane's model-view-projection for a viewer of W x H pixels.
    glm::mat4 ModelViewProj(int W, int H) const;
    // Level marks are drawn (the paper is level).
    bool LevelMarksShown() const;
    QMenu* PopupMenu() const { return FMenu; }
    QAction* LevelAction() const { return FLevel1; }
    int PaintCount() const { return FPaintCount; }
    // Time of the last paintGL, milliseconds.
    double LastPaintMs() const { return FLastPaintMs; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int W, int H) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;

private:
    void ApplySceneAngles();
    void ApplyThumbSize();
    void FreeGL();
    bool BuildProgram();

    TThumbMoistureHost& FHost;
    QMenu* FMenu = nullptr;
    QAction* FLevel1 = nullptr;
    int tx = 0, ty = 0, sx = 0, sy = 0;
    int FTx = 0, FTy = 0;
    bool FTiltUIMouseDown = false;
    float FTiltXDeg = 0.0f, FTiltYDeg = 0.0f;
    TGravityNodes FNodes; // DCTurn's turn, minus DCPitch's pitch
    float FRoll = 0.0f;
    int FThumbW = 0, FThumbH = 0;
    TDim2D FScaledThumbDim{0, 0};
    glm::vec2 FPlaneSize{1.0f, 1.0f};
    uint32_t FProgram = 0;
    uint32_t FVao = 0;
    uint32_t FVbo = 0;
    bool FProgramFailed = false;
    int FPaintCount = 0;
    double FLastPaintMs = 0.0;
};

struct TThumbMoistureProxy {
    bool AntiAliasing = false;
    bool DebugContext = false;
    float ViewRollAngle = 0.0f;
    float GravityX = 0.0f, GravityY = 0.0f;
    std::function<void()> OnChange;
    int ThumbWidth = 0, ThumbHeight = 0;
    bool Enabled = false;
    TThumbMoistureHost Host;

    // The one window (nullptr until created).
    TThumbMoisture* Thumb() const { return FThumb.data(); }
    // Creates the window inside Panel (nothing when it exists): levels the paper, applies size,
    // anti-aliasing and roll, shows it.
    void CreateThumbnail(QWidget* Panel);
    // Controller input: ignored without a window or while not Enabled; a new pair raises OnChange.
    void SetGravity(float Nx, float Ny);
    void SetTiltDeg(float Ax, float Ay) { SetGravity(Ax / 90.0f, Ay / 90.0f); }
    bool IsDragging() const { return FThumb && FThumb->IsDragging(); }
    void Repaint();
    void UpdateGravityFromView(float Angle);
    void SetThumbSize(int W, int H);
    void SetViewAngle(float Angle);
    void SetAntiAliasing(bool V);
    void SetDebugContext(bool V);
    // A recorded or main-window tilt (normalised) that may arrive before the window exists: the
    // window's SetGravityUI, or without a window the recording, the gravity vector and the kept tilt
    // the window takes when it is created.
    void CommandTilt(float Nx, float Ny);
    // The tilt kept for the window's creation (normalised input).
    glm::vec2 PendingTilt() const { return FPendingTilt; }
    // Forgets the window (tests).
    void Reset();

private:
    QPointer<TThumbMoisture> FThumb;
    glm::vec2 FPendingTilt{0.0f, 0.0f};
    bool FHasPendingTilt = false;
};

extern TThumbMoistureProxy ThumbMoistureProxy;

// Input clamped to -1 .. 1, non-finite values 0.
float ClampTiltInput(float V);

} // namespace lw
