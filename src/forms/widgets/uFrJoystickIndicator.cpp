#include "uFrJoystickIndicator.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

#include "uQtTranslate.h"

namespace lw {

namespace {

// A screen reader reads the stick's position as the value.
class TIndicatorAccessible : public QAccessibleWidget {
public:
    explicit TIndicatorAccessible(TFrJoystickIndicator* W) : QAccessibleWidget(W, QAccessible::Indicator) {}
    const TFrJoystickIndicator* Ind() const { return static_cast<const TFrJoystickIndicator*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Tr("Stick position");
        if (t == QAccessible::Value)
            return QString::asprintf("%.2f, %.2f", double(Ind()->TiltX()), double(Ind()->TiltY()));
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* IndicatorFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TFrJoystickIndicator*>(Object)) return new TIndicatorAccessible(w);
    return nullptr;
}

// Round half to even.
int RoundEven(double v) {
    return int(std::nearbyint(v));
}

} // namespace

TFrJoystickIndicator::TFrJoystickIndicator(QWidget* Parent) : QWidget(Parent) {
    static const bool installed = [] {
        QAccessible::installFactory(IndicatorFactory);
        return true;
    }();
    (void)installed;
    setObjectName("FrJoystickIndicator");
    setMinimumSize(32, 32);
    resize(32, 32);
    SetLevelRange(0);
    Center();
}

void TFrJoystickIndicator::UpdatePos(QRect& Shape, float X, float Y) const {
    const double w = Shape.width(), h = Shape.height();
    Shape.moveTo(RoundEven(cx() + X * (cx() - w / 2) - w / 2), RoundEven(cy() + Y * (cy() - h / 2) - h / 2));
}

void TFrJoystickIndicator::UpdateColorIfLevel() {
    FDotColor = InLevelRange(FLevelRange) ? QColor(0xFF, 0, 0) : QColor(0xA0, 0xA0, 0xA4);
}

void TFrJoystickIndicator::Changed() {
    update();
    QAccessibleValueChangeEvent ev(this, QString::asprintf("%.2f, %.2f", double(FTiltX), double(FTiltY)));
    QAccessible::updateAccessibility(&ev);
}

void TFrJoystickIndicator::SetTiltX(float v) {
    FTiltX = v;
    UpdatePos(FDot, FTiltX, FTiltY);
    UpdateColorIfLevel();
    Changed();
}

void TFrJoystickIndicator::SetTiltY(float v) {
    FTiltY = v;
    UpdatePos(FDot, FTiltX, FTiltY);
    UpdateColorIfLevel();
    Changed();
}

void TFrJoystickIndicator::Center() {
    SetTiltX(0);
    SetTiltY(0);
}

void TFrJoystickIndicator::SetAngleInDeg(float d) {
    FAngleInDeg = d;
    SetAngleInRad(float(double(d) * M_PI / 180.0));
}

void TFrJoystickIndicator::SetAngleInRad(float r) {
    FAngleInRad = r;
    if (r > 6.284f) {
        Center();
        return;
    }
    SetTiltX(std::sin(r));
    SetTiltY(-std::cos(r));
}

void TFrJoystickIndicator::SetLevelRange(float v) {
    FLevelRange = v;
    const int side = RoundEven(double(width()) * v);
    FRing.setSize(QSize(side, side));
    // Centred at (cx, cy) as whole pixels.
    FRing.moveTo(int(cx()) - side / 2, int(cy()) - side / 2);
    update();
}

bool TFrJoystickIndicator::InLevelRange(float aLevelRange) const {
    return aLevelRange > 0 && aLevelRange * aLevelRange > FTiltX * FTiltX + FTiltY * FTiltY;
}

void TFrJoystickIndicator::resizeEvent(QResizeEvent*) {
    Center();
    UpdatePos(FCentered, 0, 0);
    SetLevelRange(FLevelRange);
}

void TFrJoystickIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (LevelRangeVisible()) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(FRing.adjusted(0, 0, -1, -1));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    p.drawEllipse(FCentered.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setBrush(FDotColor);
    p.drawEllipse(FDot.adjusted(0, 0, -1, -1));
}

} // namespace lw
