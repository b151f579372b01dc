/*
 * Shows a ring of hues to pick from with the mouse or arrow keys, and keeps the choice as hue,
 * saturation and value. CreateHSVCircle bakes the value and colour mode into an image, so changing
 * those rebuilds it, while hue and saturation need just a repaint. Angles run counter-clockwise
 * from hue 0 at the right, and the image, the marker line and the mouse code have to agree on
 * that. Mouse picks silence the setters and leave OnChange to the next paintEvent; keys raise it
 * at once.
 */
#include "uHRingPicker.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "uColorPack.h"
#include "uQtTranslate.h"
#include "uRGBRYBUtils.h"

namespace lw {

namespace pickers {

uint32_t PixelOf(TColor C) {
    C = ColorToRGB(C);
    return (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) | GetBValue(C);
}

// Multiplies in 64 bits and rounds halves away from zero: 1 * 5 / 2 gives 3 and -1 * 5 / 2 gives
// -3. A zero divisor returns -1.
int MulDiv(int A, int B, int C) {
    if (C == 0) return -1;
    const long long p = (long long)A * B;
    const bool neg = (p < 0) != (C < 0);
    const long long ap = p < 0 ? -p : p, ac = C < 0 ? -(long long)C : C;
    const long long q = (ap + ac / 2) / ac;
    return int(neg ? -q : q);
}

int RoundEven(double V) {
    return int(std::nearbyint(V));
}

QString HintText(const QString& Format, TColor C) {
    QString s = QString::fromStdString(FormatHintText(Format.toStdString(), C));
    // The pair goes first; replacing lone carriage returns before it would turn one break into
    // two.
    s.replace("\n\r", "\n");
    s.replace('\r', '\n');
    return s;
}

} // namespace pickers

using namespace pickers;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

THRingPicker::THRingPicker(QWidget* Parent) : QWidget(Parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FHintFormat = Tr("Hue: %h");
    resize(204, 204);
    CallResize();
}

void THRingPicker::CallResize() {
    FRingDim = std::min(width(), height());
    // Centred in the parent; a ring without one starts at its left edge.
    FBaseLeft = parentWidget() ? (parentWidget()->contentsRect().width() - FRingDim) / 2 : 0;
    FCenter = QPoint(FBaseLeft + FRingDim / 2, FRingDim / 2);
    CreateHSVCircle();
    update();
}

void THRingPicker::resizeEvent(QResizeEvent*) {
    CallResize();
}

void THRingPicker::CreateHSVCircle() {
    const int a = std::max(0, FRingDim);
    FBMP = QImage(std::max(1, a), std::max(1, a), QImage::Format_RGB32);
    FBMP.fill(palette().color(backgroundRole()));
    ++FImageBuilds;
    if (a == 0) return;
    const int b = a / 2;
    // Squared radii let pixels outside the ring be skipped without a square root. For a size of
    // 204 the outer radius is 102, so squares above 5852 and up to 10404 are drawn.
    const long long q = std::llround((0.75 * b) * (0.75 * b));
    const long long outer = (long long)b * b;
    for (int r = 0; r < a; ++r) {
        auto* line = reinterpret_cast<uint32_t*>(FBMP.scanLine(r));
        const int dy = r - b;
        for (int i = 0; i < a; ++i) {
            const int dx = i - b;
            const long long g = (long long)dx * dx + (long long)dy * dy;
            if (g <= q || g > outer) continue;
            const int s = b == 0 ? 0 : RoundEven(std::sqrt(double(g)) * 255 / b);
            // Gives 0 to 360 but a quarter turn off, which the next line corrects. Straight up,
            // atan2 yields pi, so m is 360 and then 360 - 270 = 90; to the right it is 270 and
            // then 360.
            int m = RoundEven((std::atan2(double(dx), double(dy)) / kPi + 1) * 180);
            m = m + 90 <= 360 ? m + 90 : m - 270;
            const TColor c = HSVtoColor(m, s, FValue);
            uint32_t px;
            if (FWebSafe)
                px = PixelOf(GetWebSafe(c));
            else if (FRYBMode)
                px = Color32ToRYB(PixelOf(c));
            else
                px = PixelOf(c);
            line[i] = 0xFF000000u | px;
        }
    }
}

void THRingPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
    p.drawImage(FBaseLeft, 0, FBMP);
    const int R = std::min(width(), height()) / 2;
    FRingRadius = R;
    // PointOnRing uses these two radii, so hit testing follows the size last painted.
    FRingInnerRadius = RoundEven(0.75 * R);
    if (FHue >= 0 && FHue <= 360) {
        // Negated because y grows downwards: hue 90 gives a sine of -1 and the line ends at the
        // top.
        const double t = -FHue * kPi / 180;
        QPen pen(QColor(GetRValue(FHueLineColor), GetGValue(FHueLineColor), GetBValue(FHueLineColor)));
        pen.setWidth(std::max(1, RoundEven(logicalDpiX() / 96.0)));
        p.setPen(pen);
        p.drawLine(FBaseLeft + R + RoundEven(FRingInnerRadius * std::cos(t)), R + RoundEven(FRingInnerRadius * std::sin(t)),
                   FBaseLeft + R + RoundEven(R * std::cos(t)), R + RoundEven(R * std::sin(t)));
    }
    p.end();
    if (FDoChange) {
        // Cleared before the callback so that a repaint forced by the handler doesn't raise it
        // again. Several moves between two paints are reported once.
        FDoChange = false;
        if (OnChange) OnChange(this);
    }
}

bool THRingPicker::PointOnRing(int X, int Y) const {
    const long long dx = X - FCenter.x(), dy = Y - FCenter.y();
    const long long d = dx * dx + dy * dy;
    return d <= (long long)FRingRadius * FRingRadius && d > (long long)FRingInnerRadius * FRingInnerRadius;
}

void THRingPicker::SelectionChanged(int X, int Y) {
    // Anything but clNone will do: SelectedColor tests for that value and otherwise computes the
    // colour from hue, saturation and value.
    FSelectedColor = 0xFFFFFF;
    const int R = std::min(width(), height()) / 2;
    const int dx = X - FBaseLeft - R;
    // Adding 360 keeps the sum positive and the subtraction below brings it back into range:
    // straight up is 90 + 360 = 450, then 90; straight down is -90 + 360 = 270.
    int hue = RoundEven(std::atan2(double(R - Y), double(dx)) * 180 / kPi + 360);
    if (hue < 0) hue += 360;
    if (hue > 360) hue -= 360;
    Fchange = false;
    SetHue(hue);
    const int d = RoundEven(std::sqrt(double(dx) * dx + double(Y - R) * (Y - R)));
    // Saturation grows with distance from the centre: 80 pixels out of 102 gives 80 * 255 / 102 =
    // 200. The comparison also avoids dividing by zero when R is 0.
    SetSaturation(d < R ? MulDiv(d, 255, R) : 255);
    Fchange = true;
}

TColor THRingPicker::GetColorAtPoint(int X, int Y) const {
    const int R = std::min(width(), height()) / 2;
    const int dx = X - FBaseLeft - R, dy = Y - R;
    // The test takes in the whole disc, hole included, so hints appear there too, while picks need
    // PointOnRing.
    if (double(dx) * dx + double(dy) * dy > double(R) * R) return clNone;
    int hue = RoundEven(std::atan2(double(R - Y), double(dx)) * 180 / kPi + 360);
    if (hue < 0) hue += 360;
    if (hue > 360) hue -= 360;
    const int d = RoundEven(std::sqrt(double(dx) * dx + double(dy) * dy));
    const int sat = d < R ? MulDiv(d, 255, R) : 255;
    const TColor c = HSVtoColor(hue, sat, FValue);
    return FWebSafe ? GetWebSafe(c) : c;
}

TColor THRingPicker::SelectedColor() const {
    if (FSelectedColor == clNone) return clNone;
    const TColor c = HSVtoColor(FHue, FSat, FValue);
    return FWebSafe ? GetWebSafe(c) : c;
}

void THRingPicker::SetSelectedColor(TColor C) {
    if (FWebSafe) C = GetWebSafe(C);
    const bool gate = Fchange;
    // Holds back the three setters' notifications so that listeners get one call with the complete
    // colour instead of up to three with mixed old and new parts.
    Fchange = false;
    FManual = false;
    const THSV hsv = RGBToHSV(ColorToRGB(C));
    SetValue(hsv.V);
    SetHue(hsv.H);
    SetSaturation(hsv.S);
    FSelectedColor = C;
    Fchange = gate;
    if (gate) DoChange();
    Fchange = true;
}

void THRingPicker::DoChange() {
    if (OnChange) OnChange(this);
}

void THRingPicker::SetHue(int H) {
    // Clamps instead of wrapping, so the key handler wraps first. 0 and 360 count as different
    // values although both are red.
    H = std::clamp(H, 0, 360);
    if (H == FHue) return;
    FHue = H;
    FManual = false;
    update();
    if (Fchange) DoChange();
}

void THRingPicker::SetSaturation(int S) {
    S = std::clamp(S, 0, 255);
    if (S == FSat) return;
    FSat = S;
    FManual = false;
    update();
    if (Fchange) DoChange();
}

void THRingPicker::SetValue(int V) {
    V = std::clamp(V, 0, 255);
    if (V == FValue) return;
    FValue = V;
    FManual = false;
    CreateHSVCircle();
    update();
    if (Fchange) DoChange();
}

void THRingPicker::SetHueLineColor(TColor C) {
    FHueLineColor = C;
    update();
}

void THRingPicker::SetRadius(int R) {
    FRadius = R;
    update();
}

void THRingPicker::SetRYBMode(bool V) {
    if (V == FRYBMode) return;
    FRYBMode = V;
    UpdateRendering();
}

void THRingPicker::SetWebSafe(bool V) {
    if (V == FWebSafe) return;
    FWebSafe = V;
    UpdateRendering();
}

void THRingPicker::UpdateRendering() {
    CreateHSVCircle();
    update();
}

void THRingPicker::mousePressEvent(QMouseEvent* E) {
    const QPoint pt = E->position().toPoint();
    if (E->button() == Qt::LeftButton && PointOnRing(pt.x(), pt.y())) {
        if (OnMouseDown) OnMouseDown(this, E);
        // The pointer stays with the ring until the release.
        if (isVisible()) grabMouse();
        FDoChange = true;
        SelectionChanged(pt.x(), pt.y());
        // Set last because the setters reset it.
        FManual = true;
    }
    setFocus(Qt::MouseFocusReason);
}

void THRingPicker::mouseMoveEvent(QMouseEvent* E) {
    const QPoint pt = E->position().toPoint();
    const bool on = PointOnRing(pt.x(), pt.y());
    setCursor(on ? FCursorOnRing : Qt::ArrowCursor);
    if ((E->buttons() & Qt::LeftButton) && on) {
        if (OnMouseMove) OnMouseMove(this, E);
        FDoChange = true;
        SelectionChanged(pt.x(), pt.y());
        FManual = true;
    }
}

void THRingPicker::mouseReleaseEvent(QMouseEvent* E) {
    // The host hears of the release before the final pick is made.
    if (OnMouseUp) OnMouseUp(this, E);
    releaseMouse();
    const QPoint pt = E->position().toPoint();
    if (E->button() == Qt::LeftButton && PointOnRing(pt.x(), pt.y())) {
        FDoChange = true;
        SelectionChanged(pt.x(), pt.y());
        FManual = true;
    }
}

void THRingPicker::keyPressEvent(QKeyEvent* E) {
    const int step = (E->modifiers() & Qt::ControlModifier) ? 10 : 1;
    int delta = 0;
    if (E->key() == Qt::Key_Left)
        delta = step;
    else if (E->key() == Qt::Key_Right)
        delta = -step;
    else {
        QWidget::keyPressEvent(E);
        return;
    }
    int h = FHue + delta;
    // Wraps around the ring: 355 + 10 becomes 5 and 0 - 1 becomes 359.
    if (h < 0) h += 360;
    if (h > 360) h -= 360;
    Fchange = false;
    SetHue(h);
    Fchange = true;
    FManual = true;
    DoChange();
    if (OnKeyDown) OnKeyDown(this, E);
}

bool THRingPicker::event(QEvent* E) {
    if (E->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(E);
        const TColor c = GetColorAtPoint(h->pos().x(), h->pos().y());
        if (c == clNone || FHintFormat.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), HintText(FHintFormat, c), this, QRect(), 5000);
        return true;
    }
    return QWidget::event(E);
}

} // namespace lw
