#pragma once
// A small editor of a curve given by a row of nodes, each with an x and a y between 0 and 1 (y grows
// downward): the nodes are handles over a smooth curve through them, dragged with the mouse or moved
// with the arrow keys. The brush panel shapes its tufts along their length with one.
//
// The control draws into its own 32-bit picture in device pixels; node positions, mouse deltas and the
// handle size are worked out in those pixels. The module's smooth-drawing routine turns polylines into
// Catmull-Rom style cubic Bezier segments, flattens them by subdivision and fills or strokes the result.
//
// Main thread only.
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "uErrors.h"

namespace lw {

// ---- the smooth-drawing routine ----

// 16.16 fixed point.
struct TFixedPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};
using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;
inline constexpr int32_t FixedOne = 0x10000;
inline TFixedPoint FixedPoint(int X, int Y) {
    return {X * FixedOne, Y * FixedOne};
}

enum class TSmoothDrawMode { sdFill, sdLine };

// The control points of the cubic segments through the polyline (n > 2 vertices, else empty), with
// k = (1 - Smoothness) / 6: open, 3n - 2 points (the end vertices are their own outer control
// points); closed, 3n + 1 points ending with the first vertex again.
TArrayOfFixedPoint SmoothControlPoints(const TArrayOfFixedPoint& P, float Smoothness, bool Closed);
// The segments (3m + 1 control points) flattened within ClipW x ClipH (fixed point): the first point,
// then for every flat piece its two control points and its end point.
TArrayOfFixedPoint FlattenBezierSegments(const TArrayOfFixedPoint& Ctrl, int32_t ClipW, int32_t ClipH);
// Each polyline of at least 3 vertices drawn smoothed into the bitmap: filled (even-odd rule) or as a
// one-pixel line (mitred joins, butt ends, open). Nothing at all is drawn when one polyline lies
// wholly outside the bitmap on one side.
void PolyPolylineFSSmooth(QImage& Bitmap, const TArrayOfArrayOfFixedPoint& Points, float Smoothness,
                          QRgb Color, bool Closed, TSmoothDrawMode Mode);

// ---- the curve editor ----

// A node data file that cannot be read (missing, too few numbers, a text that is no finite number).
class EEditGraphData : public ELumiwash {
public:
    explicit EEditGraphData(const std::string& msg) : ELumiwash(msg) {}
};

struct TCoord2D {
    float X = 0;
    float Y = 0;
};

struct TEditGraphNode {
    QPoint DisplayCoord;
    TCoord2D Coord;
    void UpdateDisplayCoord(int HandleSize, int ClientWidth, int ClientHeight);
};
using TEditGraphNodes = std::vector<TEditGraphNode>;

enum TNodeInitialization { niFlat, niRamp };

using TEditGraphNotifyEvent = std::function<void(QObject* Sender)>;
using TEditGraphMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TEditGraphMouseMoveEvent =
    std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

class TEditGraph32 : public QWidget {
    Q_OBJECT
public:
    explicit TEditGraph32(QWidget* Owner = nullptr);
    ~TEditGraph32() override;

    TEditGraphNodes Nodes;
    int SelectedNodeIndex = -1;
    int HotTrackNodeIndex = -1;
    bool Selected = false; // kept; nothing reads it
    QPoint MouseDownPos;   // bitmap pixels
    bool MouseIsDown = false;
    int HandleSize = 3; // pixels at scale 1

    void InitNodes(TNodeInitialization NodeInit);
    // Moves node i by a delta in bitmap pixels, keeping it inside 0..1 and NodeSperation from its
    // neighbours in x; nothing while no node is selected.
    void MoveNode(int i, int dx, int dy);
    // Line 1 the x values, line 2 the y values, each "%g" with "." whatever the locale. Raises
    // EEditGraphData when the file cannot be written.
    void SaveDataToFile(const std::filesystem::path& aFilename) const;
    // Reads NodeCount x values, then NodeCount y values ("," is taken as the decimal point too) and
    // changes the nodes only once all of them were read; otherwise raises EEditGraphData with the
    // reason and the nodes stay as they were.
    void LoadDataFromFile(const std::filesystem::path& aFilename);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    QString FinalCaption() const { return FFinalCaption; }
    int NodeCount() const { return FNodeCount; }
    void SetNodeCount(int Value);
    QRgb CurveColor() const { return FCurveColor; }
    void SetCurveColor(QRgb Value);
    QRgb Fillcolor() const { return FFillColor; }
    void SetFillcolor(QRgb Value);
    // Stored only: the handles keep their own colours.
    QRgb NodeColor() const { return FNodeColor; }
    void SetNodeColor(QRgb Value);
    bool FillUpper() const { return FFillUpper; }
    void SetFillUpper(bool Value);
    bool DragNode() const { return FDragNode; }
    void SetDragNode(bool Value) { FDragNode = Value; }
    bool DragNodeYOnly() const { return FDragNodeYOnly; }
    void SetDragNodeYOnly(bool Value) { FDragNodeYOnly = Value; }
    float NodeSperation() const { return FNodeSperation; }
    void SetNodeSperation(float Value) { FNodeSperation = Value; }
    bool EndPointFixed() const { return FEndPointFixed; }
    void SetEndPointFixed(bool Value) { FEndPointFixed = Value; }
    bool ShowCoordinates() const { return FShowCoordinates; }
    void SetShowCoordinates(bool Value);
    float DPIScale() const { return FDPIScale; }

    // The picture of the last paint (device pixels).
    const QImage& Bitmap() const { return FBitmap; }
    // Runs the paint steps into the picture now.
    void PaintBitmap();

    TEditGraphMouseEvent OnMouseDown;
    TEditGraphMouseEvent OnMouseUp;
    TEditGraphMouseMoveEvent OnMouseMove;
    // After every node move (Sender: the control) and every key while a node is selected (nullptr).
    TEditGraphNotifyEvent OnNodeChange;

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    void ResizeBitmap();
    QPoint ToBitmap(QPointF P) const;
    void UpdateHotNode(QPoint P);
    void MouseDown(QMouseEvent* E, bool DoubleClick);

    int FNodeCount = 0;
    QString FCaption;
    QString FFinalCaption;
    QRgb FCurveColor = 0xFF000000;
    QRgb FNodeColor = 0xFF000000;
    bool FFillUpper = false;
    QRgb FFillColor = 0xFF000000;
    bool FDragNode = false;
    float FNodeSperation = 0.01f;
    bool FEndPointFixed = false;
    bool FShowCoordinates = true;
    bool FDragNodeYOnly = false;
    float FDPIScale = 1;
    TArrayOfArrayOfFixedPoint fPolygon;
    QImage FBitmap;
};

} // namespace lw
