#pragma once
// The colour-gradient control of the colour tools: a horizontal ramp of the nodes of a gradient
// (TGradientRamp, which it views and edits but does not own), drawn over a transparency checkerboard
// when asked, and optionally the nodes as small colour wells under the ramp. The mouse adds (a press
// under the ramp), selects, duplicates (Alt), drags and removes (dragged off the bottom, above two
// nodes) nodes; with AllowNodeEditColorOnly a press only selects. Every pixel size is given at 96 DPI
// and scaled by DPIScale.
//
// Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "uGradientRamp.h"

class QMouseEvent;
class QPainter;

namespace lw {

class TGradientEditor : public QWidget {
    Q_OBJECT
public:
    explicit TGradientEditor(QWidget* Parent = nullptr);
    ~TGradientEditor() override;

    // The gradient shown; nullptr shows nothing. Takes the gradient's view hook.
    void SetGradient(TGradientRamp* Ramp);
    TGradientRamp* Gradient() const { return FRamp; }

    // ---- display properties (sizes at 96 DPI)
    int RampHeight() const { return FRampHeightRaw; }
    void SetRampHeight(int V);
    int ColorBoxSize() const { return FWellSizeRaw; }
    void SetColorBoxSize(int V);
    void SetTransparencyCheckersSize(int V);
    bool Transparency() const { return FTransparency; }
    void SetTransparency(bool V);
    void SetTrasparencyCheckersColor(QColor V);
    bool RenderNodes() const { return FRenderNodes; }
    void SetRenderNodes(bool V);
    void SetUseWidthOfRenderNodes(bool V);
    void SetRampAlignClient(bool V);
    bool ThickFrame() const { return FThickFrame; }
    void SetThickFrame(bool V);
    void SetSkipBottomLine(bool V);
    bool Undefined() const { return FUndefined; }
    void SetUndefined(bool V);
    bool AllowNodeEditColorOnly() const { return FAllowNodeEditColorOnly; }
    void SetAllowNodeEditColorOnly(bool V) { FAllowNodeEditColorOnly = V; }
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float V);

    // ---- layout
    int ScaledSize(int V) const;
    int RampDrawHeight() const;
    int GetRampWidth() const;
    int RampOffset() const { return (width() - GetRampWidth()) / 2; }
    float PositionToStop(int X) const;
    // The height a host gives the control to show its nodes.
    int HeightWithRenderNode() const { return RampDrawHeight() + 2 * FWellSize; }
    // The node centre's x in the control.
    int NodeX(int Index) const;
    bool Removing() const { return FRemoving; }
    // The ramp image as last rendered (the removal preview included).
    const QImage& RampImage() const { return FRampImage; }
    // The ramp image stretched over the whole target.
    void DrawToBitmap(QImage& Target) const;
    // Adds a node at x (pixels) with a colour.
    void AddItemAtX(TColor32 Color, int X);

    // Raised on a left release: a press that hit a node, or any other press.
    std::function<void()> OnClickOnNode, OnClickOnBar;
    // A drag moved a node.
    std::function<void()> OnChanging;
    // After the control's own handling.
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void()> OnDoubleClick, OnEnterOrLeave;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void enterEvent(QEnterEvent* E) override;
    void leaveEvent(QEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    void Rescale();
    void RenderRamps();
    void DrawNode(QPainter& P, int Index, const QColor& Frame) const;

    TGradientRamp* FRamp = nullptr;
    QImage FRampImage;
    bool FRemoving = false;
    bool FChanged = false;
    bool FUndefined = false;
    bool BoxDragging = false;
    int DragHint = 0;
    int FWellSize = 11, FWellSizeRaw = 11;
    int FCheckersSize = 4, FCheckersSizeRaw = 4;
    QColor FTransColor{0xC0, 0xC0, 0xC0};
    bool FTransparency = true;
    int FRampHeight = 17, FRampHeightRaw = 17;
    bool FRenderNodes = false;
    bool FRampAlignClient = false;
    bool FThickFrame = false;
    bool FSkipBottomLine = false;
    int FBottomDelta = 2;
    float FDPIScale = 1;
    bool FUseWidthOfRenderNodes = false;
    bool FClickedOnNode = false;
    bool FAllowNodeEditColorOnly = false;
};

} // namespace lw
