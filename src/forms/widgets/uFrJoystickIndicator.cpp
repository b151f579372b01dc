/*
 * Keeps a stick position as a tilt pair in -1..1 and turns it into pixel rectangles for the paint
 * handler. A tilt setter cleans its value, moves the dot's rectangle, picks the colour and asks
 * for a repaint; angles become a point on the unit circle and go through the same setters. The
 * rectangles depend on the widget's size, so a resize computes them again.
 */
#include "uFrJoystickIndicator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "uTranslate.h"

namespace lw {

namespace {

float Clean(float v) {
    // The finite test comes first because std::clamp would let NaN through. Infinity also becomes
    // 0, not 1.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

class TJoystickIndicatorAccessible : public QAccessibleWidget {
public:
    explicit TJoystickIndicatorAccessible(TFrJoystickIndicator* W) : QAccessibleWidget(W, QAccessible::Indicator) {}
    QString text(QAccessible::Text t) const override {
        auto* w = static_cast<TFrJoystickIndicator*>(widget());
        if (t == QAccessible::Name && w->accessibleName().isEmpty()) return QString::fromUtf8(_("Stick position"));
        if (t == QAccessible::Value)
            return QString::asprintf("%.2f, %.2f", static_cast<double>(w->TiltX()), static_cast<double>(w->TiltY()));
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* IndicatorAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TFrJoystickIndicator*>(Object)) return new TJoystickIndicatorAccessible(w);
    return nullptr;
}

} // namespace

TFrJoystickIndicator::TFrJoystickIndicator(QWidget* Parent) : QWidget(Parent) {
    // The static's initializer runs once per process, so further indicators do not install the
    // factory again.
    static const bool installed = (QAccessible::installFactory(IndicatorAccessibleFactory), true);
    (void)installed;
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(32, 32);
    SetLevelRange(0);
    Center();
    // The resize at creation puts the rest circle in the middle.
    UpdatePos(FDotCentered, 0, 0);
}

void TFrJoystickIndicator::UpdatePos(QRect& Shape, float X, float Y) const {
    const double w = Shape.width(), h = Shape.height();
    // The travel is shortened by half the shape, which keeps it inside at full tilt. For a width
    // of 32 and a dot of 10, X = 1 gives 16 + 11 - 5 = 22 (pixels 22 to 31) and X = -1 gives 0.
    const int left = static_cast<int>(std::nearbyint(cx() + X * (cx() - w / 2) - w / 2));
    const int top = static_cast<int>(std::nearbyint(cy() + Y * (cy() - h / 2) - h / 2));
    Shape.moveTo(left, top);
}

void TFrJoystickIndicator::UpdateColorIfLevel() {
    FDotColor = InLevelRange(FLevelRange) ? LevelColor() : DotGrey();
}

void TFrJoystickIndicator::SetTiltX(float V) {
    FTiltX = Clean(V);
    UpdatePos(FDot, FTiltX, FTiltY);
    UpdateColorIfLevel();
    update();
}

void TFrJoystickIndicator::SetTiltY(float V) {
    FTiltY = Clean(V);
    UpdatePos(FDot, FTiltX, FTiltY);
    UpdateColorIfLevel();
    update();
}

void TFrJoystickIndicator::Center() {
    SetTiltX(0);
    SetTiltY(0);
}

void TFrJoystickIndicator::SetAngleInDeg(float D) {
    FAngleInDeg = D;
    SetAngleInRad(D * float(M_PI) / 180.0f);
}

void TFrJoystickIndicator::SetAngleInRad(float R) {
    FAngleInRad = R;
    // The limit lies just above a full turn, so 360 degrees (about 6.2832) still points to the
    // top.
    if (!std::isfinite(R) || R > 6.284f) {
        Center();
        return;
    }
    SetTiltX(std::sin(R));
    // Widget y grows downwards, hence the minus: R = 0 gives (0, -1), the top.
    SetTiltY(-std::cos(R));
}

void TFrJoystickIndicator::SetLevelRange(float V) {
    FLevelRange = std::isfinite(V) ? V : 0.0f;
    const int d = static_cast<int>(std::nearbyint(width() * FLevelRange));
    FRing = QRect(0, 0, d, d);
    // Centred at (cx, cy) as the shapes' centring does: left := cx - width div 2.
    FRing.moveTo(static_cast<int>(cx()) - d / 2, static_cast<int>(cy()) - d / 2);
    update();
}

bool TFrJoystickIndicator::InLevelRange(float LevelRange) const {
    // Comparing squares saves the root. Tilt (0.3, 0.3) gives 0.18, inside a range of 0.5 (0.25);
    // a dot exactly on the ring counts as outside.
    return LevelRange > 0 && LevelRange * LevelRange > FTiltX * FTiltX + FTiltY * FTiltY;
}

void TFrJoystickIndicator::resizeEvent(QResizeEvent*) {
    // The tilt does not survive a resize: it goes back to (0, 0).
    Center();
    UpdatePos(FDotCentered, 0, 0);
    SetLevelRange(FLevelRange);
}

void TFrJoystickIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background square: white with a black frame.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);
    if (LevelRangeVisible()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        p.drawEllipse(QRectF(FRing).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QPen dotted(QColor(0x80, 0x80, 0x80));
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(FDotCentered).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::black);
    p.setBrush(FDotColor);
    p.drawEllipse(QRectF(FDot).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace lw
