#pragma once
// A ring of hues: saturation grows from about 191 at the inner edge to 255 at the outer edge, every
// pixel at the ring's Value; the selected hue is marked by a line across the ring. Hue grows
// counter-clockwise from red at the right (360) through 90 at the top, 180 at the left and 270 at
// the bottom. The ring is as wide as the smaller side of the control and centred in its parent.
//
// The ring image is computed pixel by pixel only when its inputs change (size, Value, RYB mode,
// web-safe); a drag only moves the line. A press or drag on the ring raises OnChange at the next
// paint. Colours are TColor ($00BBGGRR). Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

class THRingPicker : public QWidget {
    Q_OBJECT
public:
    explicit THRingPicker(QWidget* Parent = nullptr);

    int Hue() const { return FHue; }
    void SetHue(int H);
    int Saturation() const { return FSat; }
    void SetSaturation(int S);
    int Value() const { return FValue; }
    void SetValue(int V);
    TColor HueLineColor() const { return FHueLineColor; }
    void SetHueLineColor(TColor C);
    int Radius() const { return FRadius; }
    void SetRadius(int R);
    // clNone until something was selected.
    TColor SelectedColor() const;
    void SetSelectedColor(TColor C);
    int BaseLeft() const { return FBaseLeft; }
    Qt::CursorShape CursorOnRing() const { return FCursorOnRing; }
    void SetCursorOnRing(Qt::CursorShape C) { FCursorOnRing = C; }
    bool RYBMode() const { return FRYBMode; }
    void SetRYBMode(bool V);
    bool WebSafe() const { return FWebSafe; }
    void SetWebSafe(bool V);
    bool Manual() const { return FManual; }
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& F) { FHintFormat = F; }

    TColor GetColorAtPoint(int X, int Y) const;
    // (x - centre)^2 + (y - centre)^2 in (inner radius^2, radius^2]; false before the first paint.
    bool PointOnRing(int X, int Y) const;
    void CallResize();
    void UpdateRendering();

    // The inner and outer radius of the hit test (set at each paint).
    int RingInnerRadius() const { return FRingInnerRadius; }
    int RingRadius() const { return FRingRadius; }
    const QImage& RingImage() const { return FBMP; }
    // How often the ring image was computed (tests and benchmarks read it).
    int ImageBuilds() const { return FImageBuilds; }

    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void(QObject*, QKeyEvent*)> OnKeyDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    bool event(QEvent* E) override;

private:
    void CreateHSVCircle();
    void SelectionChanged(int X, int Y);
    void DoChange();

    int FHue = 0;
    int FSat = 0;
    int FValue = 255;
    TColor FHueLineColor = 0x808080;
    TColor FSelectedColor = clNone;
    bool FManual = false;
    bool Fchange = true;
    int FRadius = 30;
    QImage FBMP;
    bool FDoChange = false;
    int FBaseLeft = 0;
    int FRingDim = 0;
    bool FRYBMode = false;
    bool FWebSafe = false;
    QPoint FCenter;
    int FRingInnerRadius = 0, FRingRadius = 0;
    Qt::CursorShape FCursorOnRing = Qt::ArrowCursor;
    QString FHintFormat = "Hue: %h";
    int FImageBuilds = 0;
};

// Helpers the pickers share.
namespace pickers {
// TColor to a $00RRGGBB pixel.
uint32_t PixelOf(TColor C);
// Windows' MulDiv: a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int A, int B, int C);
int RoundEven(double V);
// The hint text of a colour: the format filled in, "\r" and "\n" turned into line breaks.
QString HintText(const QString& Format, TColor C);
} // namespace pickers

} // namespace lw
