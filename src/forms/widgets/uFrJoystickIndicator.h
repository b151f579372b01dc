#pragma once
// The stick indicator: a 32 x 32 square that shows a two-dimensional stick position (or a hat's
// direction) as a grey dot, with a dotted circle at the rest position and an optional level-range
// ring; the dot turns red while it lies inside the ring. Drawn by hand; screen readers read its
// position as its value.
//
// Main thread only.
#include <QColor>
#include <QRect>
#include <QWidget>

namespace lw {

class TFrJoystickIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TFrJoystickIndicator(QWidget* Parent = nullptr);

    // -1..1 spans the square (values outside are clamped, NaN counts as 0).
    float TiltX() const { return FTiltX; }
    float TiltY() const { return FTiltY; }
    void SetTiltX(float V);
    void SetTiltY(float V);
    void Center();
    // The hat's direction: 0 at the top, a quarter turn at the right; beyond 6.284 radians (a hat at
    // rest reports 655.35 degrees) the dot goes back to the centre.
    float AngleInDeg() const { return FAngleInDeg; }
    float AngleInRad() const { return FAngleInRad; }
    void SetAngleInDeg(float D);
    void SetAngleInRad(float R);
    // The ring's diameter as a fraction of the width; 0 hides it.
    float LevelRange() const { return FLevelRange; }
    void SetLevelRange(float V);
    bool InLevelRange(float LevelRange) const;
    // Half the width and height in whole pixels.
    float cx() const { return float(width() / 2); }
    float cy() const { return float(height() / 2); }

    // The shapes as they are painted.
    QRect Shape_Dot() const { return FDot; }
    QRect Shape_Dot_Centered() const { return FDotCentered; }
    QRect Shape_LevelRange() const { return FRing; }
    bool LevelRangeVisible() const { return FLevelRange > 0; }
    QColor DotColor() const { return FDotColor; }

    // The Parts' colours: red #FF0000 inside the ring, medium grey #A0A0A4 outside.
    static QColor LevelColor() { return QColor(0xFF, 0x00, 0x00); }
    static QColor DotGrey() { return QColor(0xA0, 0xA0, 0xA4); }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void UpdatePos(QRect& Shape, float X, float Y) const;
    void UpdateColorIfLevel();

    float FAngleInDeg = 0, FTiltX = 0, FTiltY = 0, FAngleInRad = 0, FLevelRange = 0;
    QRect FDot{2, 3, 10, 10}, FDotCentered{14, 14, 10, 10}, FRing{6, 6, 20, 20};
    QColor FDotColor = DotGrey();
};

} // namespace lw
