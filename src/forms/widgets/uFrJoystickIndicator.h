#pragma once
// The stick indicator: a white square with a dotted ring at rest in the middle and a grey dot at
// the stick's position (TiltX, TiltY in -1..1 span the square; a hat angle puts the dot on the
// edge, 0 at the top, a quarter turn at the right). An optional level ring (LevelRange, a fraction
// of the width) turns the dot red while the stick stays inside it.
//
// Main thread only.
#include <QRect>
#include <QWidget>

namespace lw {

class TFrJoystickIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TFrJoystickIndicator(QWidget* Parent = nullptr);

    float TiltX() const { return FTiltX; }
    float TiltY() const { return FTiltY; }
    void SetTiltX(float v);
    void SetTiltY(float v);
    void Center();
    float AngleInDeg() const { return FAngleInDeg; }
    void SetAngleInDeg(float d);
    float AngleInRad() const { return FAngleInRad; }
    void SetAngleInRad(float r);
    float LevelRange() const { return FLevelRange; }
    void SetLevelRange(float v);
    bool InLevelRange(float aLevelRange) const;
    // Half the width and height in whole pixels.
    float cx() const { return float(width() / 2); }
    float cy() const { return float(height() / 2); }

    // The shapes' places (client pixels) and the dot's fill.
    QRect Shape_Dot() const { return FDot; }
    QRect Shape_Dot_Centered() const { return FCentered; }
    QRect Shape_LevelRange() const { return FRing; }
    bool LevelRangeVisible() const { return FLevelRange > 0; }
    QColor DotColor() const { return FDotColor; }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void UpdatePos(QRect& Shape, float X, float Y) const;
    void UpdateColorIfLevel();
    void Changed();

    float FAngleInDeg = 0, FTiltX = 0, FTiltY = 0, FAngleInRad = 0, FLevelRange = 0;
    QRect FDot{2, 3, 10, 10};
    QRect FCentered{14, 14, 10, 10};
    QRect FRing{6, 6, 20, 20};
    QColor FDotColor{0xA0, 0xA0, 0xA4};
};

} // namespace lw
