#pragma once
// A square of one hue: saturation grows to the right, brightness (HSV value, named Luminance)
// upward. The square image (256 x 256) is computed only when the hue, RYB mode, enabled state or
// web-safe option changes and is stretched over the control; a drag only moves the marker. A
// disabled square shows a grey ramp without a marker. Pointer and keys raise OnChange at once.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "uSelPropUtils.h"
#include "uUtilsColor.h"

namespace lw {

class TSLColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit TSLColorPicker(QWidget* Parent = nullptr);

    int Hue() const { return FHue; }
    void SetHue(int H);
    int Saturation() const { return FSat; }
    void SetSaturation(int S);
    int Luminance() const { return FLum; }
    void SetLuminance(int L);
    TColor SelectedColor() const;
    // Silent: raises no OnChange.
    void SetSelectedColor(TColor C);
    TMarkerStyle MarkerStyle() const { return FMarkerStyle; }
    void SetMarkerStyle(TMarkerStyle S);
    bool RYBMode() const { return FRYBMode; }
    void SetRYBMode(bool V);
    bool WebSafe() const { return FWebSafe; }
    void SetWebSafe(bool V);
    bool Manual() const { return FManual; }
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& F) { FHintFormat = F; }

    TColor GetColorAtPoint(int X, int Y) const;
    TColor GetColorUnderCursor() const { return GetColorAtPoint(mx, my); }
    QPoint Marker() const { return QPoint(mdx, mdy); }
    void UpdateRendering();
    const QImage& SquareImage() const { return FBMP; }
    int ImageBuilds() const { return FImageBuilds; }
    // The picture a paint puts on the screen (the tests read it).
    QImage Render() const;

    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void(QObject*, QKeyEvent*)> OnKeyDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* E) override;

private:
    void CreateSLGradient();
    void UpdateCoords();
    void SelectionChanged(int X, int Y);
    void DoChange();
    QPoint Clamped(QPoint P) const;

    bool FManual = false;
    int FHue = 0, FSat = 0, FLum = 255;
    bool FChange = true;
    QImage FBMP;
    bool FRYBMode = false;
    bool FWebSafe = false;
    TMarkerStyle FMarkerStyle = TMarkerStyle::msCircle;
    QString FHintFormat;
    int mdx = 0, mdy = 0, mx = 0, my = 0;
    bool FHeld = false;
    int FImageBuilds = 0;
};

} // namespace lw
