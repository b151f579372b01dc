#pragma once
// One-channel slider pickers: a gradient of one channel of a colour model with the other channels
// held fixed, and a marker at the channel's value. TmbTrackBarPicker lays out the pick area and the
// marker, maps pointer positions to values, and handles the wheel and the arrow keys; the seven
// members (value, hue, HSL lightness, saturation, red, green, blue) keep their model.
//
// Gradients are computed into narrow images (12 pixels across, or one row of 31 to 45 pixels) only
// when a channel other than the slider's own changes, and stretched over the pick area at a paint.
// A pointer change raises OnChange once, at the paint that follows it; the wheel and keys raise it
// at once. A slider whose axis is s(12) pixels or shorter shows value 0 with the marker at 0.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

enum class TTrackBarLayout { lyHorizontal, lyVertical };
enum class TSliderPlacement { spBefore, spAfter, spBoth };
enum class TSelIndicator { siArrows, siRect };

class TmbTrackBarPicker : public QWidget {
    Q_OBJECT
public:
    enum class TChannel { chValue, chHue, chLuminance, chSaturation, chRed, chGreen, chBlue };

    int Increment() const { return FIncrement; }
    void SetIncrement(int I) { FIncrement = I; }
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& F) { FHintFormat = F; }
    TTrackBarLayout Layout() const { return FLayout; }
    void SetLayout(TTrackBarLayout L);
    TSliderPlacement ArrowPlacement() const { return FPlacement; }
    void SetArrowPlacement(TSliderPlacement P);
    bool NewArrowStyle() const { return FNewArrowStyle; }
    void SetNewArrowStyle(bool V);
    TSelIndicator SelectionIndicator() const { return FSelIndicator; }
    void SetSelectionIndicator(TSelIndicator S);
    bool WebSafe() const { return FWebSafe; }
    void SetWebSafe(bool V);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S) { FDPIScale = S; }
    bool Manual() const { return FManual; }

    TChannel Channel() const { return FChannel; }
    // The channel's maximum (360 for hue, 255 for the others).
    int ChannelMax() const;
    int ChannelValue() const;
    // Through the channel's setter: clamped, marker moved, OnChange while the gate is on.
    void SetChannelValue(int V);

    TColor SelectedColor() const;
    void SetSelectedColor(TColor C);

    // The geometry of the last paint (computed on demand too).
    QRect PickRect();
    int ArrowPos() const { return FArrowPos; }
    // The marker position for a value, and the value at a marker position.
    int ArrowPosFromValue(int V);
    int ValueFromArrowPos(int P);
    // The hint text for the current value.
    QString HintText() const;
    // How often the gradient image was computed (tests read it).
    int ImageBuilds() const { return FImageBuilds; }
    const QImage& GradientImage() const { return FBmp; }

    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void(QObject*, QKeyEvent*)> OnKeyDown;

protected:
    TmbTrackBarPicker(TChannel Channel, QWidget* Parent);

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    bool event(QEvent* E) override;

    // Other channels of the model: a different value rebuilds the gradient.
    void SetOther(int& Field, int V, int Max);
    void CreateGradient();
    int S(int n) const;

    TChannel FChannel;
    int FHue = 0, FSat = 0, FVal = 255, FLum = 127, FRed = 122, FGreen = 122, FBlue = 122;
    TColor FColor = clNone;

private:
    void CalcPickRect();
    int AxisLength() const;
    double Scale() const; // pixels per unit; <= 0 when the axis is too short
    int PosFromPointer(int C) const;
    void Execute(int Code);
    void DoChange();
    uint32_t GradientPixel(int T) const;

    int mx = 0, my = 0;
    int FIncrement = 1;
    QString FHintFormat;
    TTrackBarLayout FLayout = TTrackBarLayout::lyHorizontal;
    TSliderPlacement FPlacement = TSliderPlacement::spAfter;
    bool FNewArrowStyle = false;
    int Aw = 0, Ah = 0;
    bool FDoChange = false;
    TSelIndicator FSelIndicator = TSelIndicator::siArrows;
    bool FWebSafe = false;
    float FDPIScale = 1.0f;
    int FArrowPos = 0;
    bool FManual = false;
    bool FChange = true;
    QRect FPickRect;
    int FLimit = 7;
    int FExtra = 0;
    QImage FBmp;
    int FImageBuilds = 0;
};

// Value (HSV V): vertical, 22 x 267, "Value: %value".
class TVColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TVColorPicker(QWidget* Parent = nullptr);
    int Hue() const { return FHue; }
    void SetHue(int H) { SetOther(FHue, H, 360); }
    int Saturation() const { return FSat; }
    void SetSaturation(int V) { SetOther(FSat, V, 255); }
    int Value() const { return FVal; }
    void SetValue(int V) { SetChannelValue(V); }
};

// Hue: horizontal, 267 x 22, "Hue: %value"; hue 0 at the top in the vertical layout.
class THColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit THColorPicker(QWidget* Parent = nullptr);
    int Hue() const { return FHue; }
    void SetHue(int H) { SetChannelValue(H); }
    int Saturation() const { return FSat; }
    void SetSaturation(int V) { SetOther(FSat, V, 255); }
    int Value() const { return FVal; }
    void SetValue(int V) { SetOther(FVal, V, 255); }
};

// HSL lightness: vertical, 22 x 252, "Luminance: %value".
class TLColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TLColorPicker(QWidget* Parent = nullptr);
    int Hue() const { return FHue; }
    void SetHue(int H) { SetOther(FHue, H, 360); }
    int Saturation() const { return FSat; }
    void SetSaturation(int V) { SetOther(FSat, V, 255); }
    int Luminance() const { return FLum; }
    void SetLuminance(int V) { SetChannelValue(V); }
};

// HSV saturation: horizontal, 267 x 22, "Saturation: %value".
class TSColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TSColorPicker(QWidget* Parent = nullptr);
    int Hue() const { return FHue; }
    void SetHue(int H) { SetOther(FHue, H, 360); }
    int Saturation() const { return FSat; }
    void SetSaturation(int V) { SetChannelValue(V); }
    int Value() const { return FVal; }
    void SetValue(int V) { SetOther(FVal, V, 255); }
};

// Red, green, blue: vertical, 22 x 268; every SelectedColor write reports.
class TRColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TRColorPicker(QWidget* Parent = nullptr);
    int Red() const { return FRed; }
    void SetRed(int V) { SetChannelValue(V); }
    void SetGreen(int V) { SetOther(FGreen, V, 255); }
    void SetBlue(int V) { SetOther(FBlue, V, 255); }
};
class TGColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TGColorPicker(QWidget* Parent = nullptr);
    int Green() const { return FGreen; }
    void SetGreen(int V) { SetChannelValue(V); }
    void SetRed(int V) { SetOther(FRed, V, 255); }
    void SetBlue(int V) { SetOther(FBlue, V, 255); }
};
class TBColorPicker : public TmbTrackBarPicker {
    Q_OBJECT
public:
    explicit TBColorPicker(QWidget* Parent = nullptr);
    int Blue() const { return FBlue; }
    void SetBlue(int V) { SetChannelValue(V); }
    void SetRed(int V) { SetOther(FRed, V, 255); }
    void SetGreen(int V) { SetOther(FGreen, V, 255); }
};

} // namespace lw
