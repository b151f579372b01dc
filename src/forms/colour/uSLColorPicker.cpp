/*
 * Shows saturation across and HSV value up for one hue, and turns presses, drags and arrow keys on
 * that square into a colour. The selection lives in FHue, FSat and FLum; mdx and mdy are the
 * marker's pixel position derived from them. A new hue or display mode rebuilds the 256 x 256
 * image, while saturation and value only move the marker. User input goes through
 * SelectionChanged, which mutes the setters' events with FChange, and the handler then raises
 * OnChange once itself.
 */
#include "uSLColorPicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"
#include "uRGBRYBUtils.h"

namespace lw {

using namespace pickers;

namespace {

// What a screen reader finds on the square: a colour chooser whose value is the colour with its
// saturation and lightness, stepped lighter or darker by its actions.
class TSquareAccessible : public QAccessibleWidget {
public:
    explicit TSquareAccessible(TSLColorPicker* W) : QAccessibleWidget(W, QAccessible::ColorChooser) {}
    TSLColorPicker* Square() const { return static_cast<TSLColorPicker*>(widget()); }
    QString text(QAccessible::Text t) const override {
        // A name set on the widget wins; the translated default is only a fallback.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Tr("Saturation and lightness");
        if (t == QAccessible::Value) {
            const TColor c = Square()->SelectedColor();
            return QString("#%1, %2 %3, %4 %5")
                .arg(QString::fromStdString(ColorToHex(c)))
                .arg(Tr("Saturation"))
                .arg(Square()->Saturation())
                .arg(Tr("Value"))
                .arg(Square()->Luminance());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    // Steps go through SetLuminance, so they raise OnChange like any other change; at 0 or 255 the
    // value stays as it is and no event follows.
    void doAction(const QString& name) override {
        TSLColorPicker* s = Square();
        if (name == increaseAction())
            s->SetLuminance(std::min(255, s->Luminance() + 1));
        else if (name == decreaseAction())
            s->SetLuminance(std::max(0, s->Luminance() - 1));
        else
            QAccessibleWidget::doAction(name);
    }
};

// Every square but the ring picker's (the ring answers for its own).
QAccessibleInterface* SquareAccessibleFactory(const QString&, QObject* Object) {
    auto* s = qobject_cast<TSLColorPicker*>(Object);
    // A null result tells Qt that this factory has no answer, and it looks further for an
    // interface.
    if (s && !(s->parent() && s->parent()->inherits("lw::THSLRingPicker"))) return new TSquareAccessible(s);
    return nullptr;
}

} // namespace

TSLColorPicker::TSLColorPicker(QWidget* Parent) : QWidget(Parent) {
    // The static initialiser runs once, with the first picker, so later pickers don't install the
    // factory again.
    static const bool installed = (QAccessible::installFactory(SquareAccessibleFactory), true);
    (void)installed;
    // Render fills the whole widget, so Qt needn't erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // Without tracking, OnMouseMove would be raised only while a button is down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FHintFormat = Tr("Hex #%hex\n\rRGB[%r, %g, %b]\n\rHSL[%hslH, %hslS, %hslL]\n\rHSV[%hsvH, %hsvS, %hsvV]");
    FBMP = QImage(256, 256, QImage::Format_RGB32);
    resize(255, 255);
    CreateSLGradient();
    // Qt holds back the resize event of a hidden widget until it is shown, so the marker position
    // is worked out here.
    UpdateCoords();
}

void TSLColorPicker::CreateSLGradient() {
    ++FImageBuilds;
    const bool enabled = isEnabled();
    for (int i = 0; i < 256; ++i) {
        auto* line = reinterpret_cast<uint32_t*>(FBMP.scanLine(i));
        for (int j = 0; j < 256; ++j) {
            int v = 255 - i, s = j;
            if (!enabled) {
                // A disabled square is a pale grey ramp: v = 255 gives 213 at the top and v = 0
                // gives 128 at the bottom.
                v = v / 3 + 128;
                s = 0;
            }
            const TColor c = HSVtoColor(FHue, s, v);
            uint32_t px;
            // The web-safe step comes before the RYB mapping, so the mapping is applied to the
            // colour that a pick returns.
            if (FWebSafe)
                px = PixelOf(FRYBMode ? ColorToRYB(GetWebSafe(c)) : GetWebSafe(c));
            else if (FRYBMode)
                px = Color32ToRYB(PixelOf(c));
            else
                px = PixelOf(c);
            line[j] = 0xFF000000u | px;
        }
    }
}

// At 255 x 255 pixels this makes mdx equal to FSat and mdy equal to 255 - FLum; at other sizes
// both are scaled.
void TSLColorPicker::UpdateCoords() {
    mdx = MulDiv(FSat, width(), 255);
    mdy = MulDiv(255 - FLum, height(), 255);
}

QImage TSLColorPicker::Render() const {
    // The size is kept at 1 or more because a painter can't draw on an empty image.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter p(&img);
    p.drawImage(img.rect(), FBMP);
    if (isEnabled()) DrawSelMarker(p, FMarkerStyle, mdx, mdy, GetColorAtPoint(mdx, mdy));
    return img;
}

void TSLColorPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void TSLColorPicker::resizeEvent(QResizeEvent*) {
    UpdateCoords();
    update();
}

void TSLColorPicker::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::EnabledChange) {
        CreateSLGradient();
        update();
    }
}

// Dividing by the size less one lets the last pixel reach the full range: 255 pixels wide, X = 254
// gives saturation 255, and Y = 0 gives value 255. The caller must set FManual afterwards, since
// the setters clear it, and call DoChange, since they are muted here.
void TSLColorPicker::SelectionChanged(int X, int Y) {
    FChange = false;
    SetSaturation(MulDiv(255, X, width() - 1));
    SetLuminance(MulDiv(255, height() - Y - 1, height() - 1));
    FChange = true;
}

// RYB mode is left out on purpose of the value: the image shows the mapped colour, but picks and
// hints carry the unmapped one.
TColor TSLColorPicker::GetColorAtPoint(int X, int Y) const {
    const TColor c = HSVtoColor(FHue, MulDiv(255, X, width()), MulDiv(255, height() - Y, height()));
    return FWebSafe ? GetWebSafe(c) : c;
}

TColor TSLColorPicker::SelectedColor() const {
    const TColor c = HSVtoColor(FHue, FSat, FLum);
    return FWebSafe ? GetWebSafe(c) : c;
}

// Raises no OnChange, so a caller can pass a colour in without setting off its own handler. In
// web-safe mode the colour is snapped before it is split into hue, saturation and value.
void TSLColorPicker::SetSelectedColor(TColor C) {
    if (FWebSafe) C = GetWebSafe(C);
    FManual = false;
    FChange = false;
    const THSV hsv = RGBToHSVInt(ColorToRGB(C));
    SetHue(hsv.H);
    SetSaturation(hsv.S);
    SetLuminance(hsv.V);
    FChange = true;
}

void TSLColorPicker::DoChange() {
    if (OnChange) OnChange(this);
}

void TSLColorPicker::SetHue(int H) {
    H = std::clamp(H, 0, 360);
    // An unchanged hue returns before the rebuild, which computes all 65,536 pixels.
    if (H == FHue) return;
    FHue = H;
    FManual = false;
    CreateSLGradient();
    UpdateCoords();
    update();
    if (FChange) DoChange();
}

void TSLColorPicker::SetSaturation(int S) {
    S = std::clamp(S, 0, 255);
    if (S == FSat) return;
    FSat = S;
    FManual = false;
    UpdateCoords();
    update();
    if (FChange) DoChange();
}

void TSLColorPicker::SetLuminance(int L) {
    L = std::clamp(L, 0, 255);
    if (L == FLum) return;
    FLum = L;
    FManual = false;
    UpdateCoords();
    update();
    if (FChange) DoChange();
}

void TSLColorPicker::SetMarkerStyle(TMarkerStyle S) {
    FMarkerStyle = S;
    update();
}

void TSLColorPicker::SetRYBMode(bool V) {
    if (V == FRYBMode) return;
    FRYBMode = V;
    CreateSLGradient();
    update();
}

void TSLColorPicker::SetWebSafe(bool V) {
    if (V == FWebSafe) return;
    FWebSafe = V;
    CreateSLGradient();
    update();
}

void TSLColorPicker::UpdateRendering() {
    CreateSLGradient();
    update();
}

// While the button is held the pointer is confined to the square: a point outside counts as the
// nearest point of its edge.
QPoint TSLColorPicker::Clamped(QPoint P) const {
    return QPoint(std::clamp(P.x(), 0, std::max(0, width() - 1)), std::clamp(P.y(), 0, std::max(0, height() - 1)));
}

void TSLColorPicker::mousePressEvent(QMouseEvent* E) {
    // The handler runs before the press is applied, so it still sees the previous selection.
    if (OnMouseDown) OnMouseDown(this, E);
    const QPoint pt = E->position().toPoint();
    mx = pt.x();
    my = pt.y();
    if (E->button() == Qt::LeftButton && rect().contains(pt)) {
        mdx = pt.x();
        mdy = pt.y();
        FHeld = true;
        // The grab keeps moves and the release coming while the pointer is outside the widget; Qt
        // can't grab for a hidden one.
        if (isVisible()) grabMouse();
        SelectionChanged(pt.x(), pt.y());
        // Set after SelectionChanged, whose setters clear it, and before DoChange, so it is
        // already true when OnChange runs.
        FManual = true;
        update();
        DoChange();
    }
    setFocus(Qt::MouseFocusReason);
}

void TSLColorPicker::mouseMoveEvent(QMouseEvent* E) {
    if (OnMouseMove) OnMouseMove(this, E);
    QPoint pt = E->position().toPoint();
    mx = pt.x();
    my = pt.y();
    // Only a drag that began with a left press inside the square selects; other moves just record
    // the position.
    if (FHeld && (E->buttons() & Qt::LeftButton)) {
        pt = Clamped(pt);
        mdx = pt.x();
        mdy = pt.y();
        SelectionChanged(pt.x(), pt.y());
        FManual = true;
        update();
        DoChange();
    }
}

void TSLColorPicker::mouseReleaseEvent(QMouseEvent* E) {
    if (OnMouseUp) OnMouseUp(this, E);
    releaseMouse();
    QPoint pt = E->position().toPoint();
    mx = pt.x();
    my = pt.y();
    // The flag is read before it is cleared, so the release point still counts as the drag's last
    // position, while OnChange already finds the hold ended.
    const bool held = FHeld;
    if (E->button() == Qt::LeftButton) FHeld = false;
    if (E->button() == Qt::LeftButton && held) {
        pt = Clamped(pt);
        mdx = pt.x();
        mdy = pt.y();
        SelectionChanged(pt.x(), pt.y());
        FManual = true;
        update();
        DoChange();
    }
}

void TSLColorPicker::leaveEvent(QEvent*) {
    mx = 0;
    my = 0;
}

void TSLColorPicker::keyPressEvent(QKeyEvent* E) {
    const int step = (E->modifiers() & Qt::ControlModifier) ? 10 : 1;
    int x = mdx, y = mdy;
    switch (E->key()) {
    case Qt::Key_Left:
        x -= step;
        break;
    case Qt::Key_Right:
        x += step;
        break;
    case Qt::Key_Up:
        y -= step;
        break;
    case Qt::Key_Down:
        y += step;
        break;
    default:
        QWidget::keyPressEvent(E);
        return;
    }
    // A step that would leave the square is dropped, not shortened: Ctrl+Left at x = 6 does
    // nothing.
    if (x < 0 || x > width() || y < 0 || y > height()) return;
    mdx = x;
    mdy = y;
    SelectionChanged(mdx, mdy);
    FManual = true;
    update();
    DoChange();
    // Unlike the mouse events, this one follows the change, and only for an arrow key that was
    // applied.
    if (OnKeyDown) OnKeyDown(this, E);
}

bool TSLColorPicker::event(QEvent* E) {
    if (E->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(E);
        // The tip describes the colour under the pointer, not the selected one; an empty format
        // turns tips off.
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
