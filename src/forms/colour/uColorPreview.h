#pragma once
// A framed swatch of one colour, over a checkerboard when the colour is partly see-through or
// absent (clNone). The colour panel shows the last colour loaded onto the brush in it, with the
// opacity of its alpha slider. Drawn into an off-screen image of the widget's size plus one block.
//
// Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

class TmbColorPreview : public QWidget {
    Q_OBJECT
public:
    explicit TmbColorPreview(QWidget* Parent = nullptr);

    TColor Color() const { return FSelColor; }
    void SetColor(TColor C);
    int Opacity() const { return FOpacity; }
    void SetOpacity(int O);
    int BlockSize() const { return FBlockSizeRaw; }
    void SetBlockSize(int B);
    int ScaledBlockSize() const { return FBlockSize; }
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S);
    bool SwatchStyle() const { return FSwatchStyle; }
    void SetSwatchStyle(bool V);

    // Blend(a, b, p): a mixed into b by p percent, channel by channel (a * p + b * (d - p) + d / 2) div d
    // with d = 100 below 100 percent, else 1000.
    static TColor Blend(TColor A, TColor B, int Percent);

    // The picture a paint copies (the tests read it).
    QImage Render() const;

    std::function<void(TmbColorPreview*)> OnColorChange, OnOpacityChange;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TColor FSelColor = clWhite;
    int FOpacity = 100;
    int FBlockSize = 6;
    int FBlockSizeRaw = 6;
    bool FSwatchStyle = false;
    float FDPIScale = 1.0f;
};

} // namespace lw
