/*
 * Implements a slider that edits one channel of a colour while the other channels shape the strip
 * drawn behind its marker. The channel value is the master: ArrowPosFromValue turns it into a
 * marker position, and a pointer position goes the other way through ValueFromArrowPos. Pointer,
 * wheel and arrow keys become codes for Execute, which calls SetChannelValue or rebuilds the
 * strip. FChange mutes OnChange while values are written; the pointer handlers set FDoChange
 * instead, and paintEvent sends that report after drawing. CalcPickRect must have run before a
 * pointer position is read, since it sets the margins used there.
 */
#include "uTrackBarPicker.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "uColorPack.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"

namespace lw {

using namespace pickers;

namespace {

// What a screen reader finds: a slider with the channel's value, stepped by its actions.
class TTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TTrackBarAccessible(TmbTrackBarPicker* W) : QAccessibleWidget(W, QAccessible::Slider) {}
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast to the second base shifts the pointer, so the value interface has to be handed
        // out here and not as a plain this.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Picker()->ChannelValue(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const int v = value.toInt(&ok);
        // A value that is no number, or a disabled control, leaves the channel as it is.
        if (ok && widget()->isEnabled()) Picker()->SetChannelValue(std::clamp(v, 0, Picker()->ChannelMax()));
    }
    QVariant maximumValue() const override { return Picker()->ChannelMax(); }
    QVariant minimumValue() const override { return 0; }
    // Reports at least 1, so a screen reader is not given a step of zero.
    QVariant minimumStepSize() const override { return std::max(1, Picker()->Increment()); }
    TmbTrackBarPicker* Picker() const { return static_cast<TmbTrackBarPicker*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(Picker()->ChannelValue());
        // Without an accessible name the part of the hint before the colon serves: "Hue: %value"
        // gives "Hue".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Picker()->HintFormat().section(':', 0, 0);
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    // Both steps go through SetChannelValue, which clamps, so an action at the end of the range
    // changes nothing.
    void doAction(const QString& name) override {
        TmbTrackBarPicker* p = Picker();
        if (name == increaseAction())
            p->SetChannelValue(p->ChannelValue() + p->Increment());
        else if (name == decreaseAction())
            p->SetChannelValue(p->ChannelValue() - p->Increment());
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* TrackBarAccessibleFactory(const QString&, QObject* Object) {
    // The cast also accepts the derived pickers; for other objects the null result lets Qt go on
    // looking.
    if (auto* w = qobject_cast<TmbTrackBarPicker*>(Object)) return new TTrackBarAccessible(w);
    return nullptr;
}

} // namespace

TmbTrackBarPicker::TmbTrackBarPicker(TChannel Channel, QWidget* Parent) : QWidget(Parent), FChannel(Channel) {
    // The static initialiser runs once per process, so creating many pickers installs one factory.
    static const bool installed = (QAccessible::installFactory(TrackBarAccessibleFactory), true);
    (void)installed;
    // paintEvent covers the whole widget with its own image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, OnMouseMove would be raised only while a button is down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

int TmbTrackBarPicker::S(int n) const {
    // Scales a length given for 96 DPI: at 144 DPI, 12 becomes 18.
    return RoundEven(logicalDpiX() / 96.0 * n);
}

int TmbTrackBarPicker::ChannelMax() const {
    // Hue includes both ends, 0 and 360; the other channels fit a byte.
    return FChannel == TChannel::chHue ? 360 : 255;
}

int TmbTrackBarPicker::ChannelValue() const {
    switch (FChannel) {
    case TChannel::chValue:
        return FVal;
    case TChannel::chHue:
        return FHue;
    case TChannel::chLuminance:
        return FLum;
    case TChannel::chSaturation:
        return FSat;
    case TChannel::chRed:
        return FRed;
    case TChannel::chGreen:
        return FGreen;
    case TChannel::chBlue:
        return FBlue;
    }
    return 0;
}

// Writes the slider's own channel. The strip image is not rebuilt, because it already shows the
// whole range of this channel and depends on the other ones alone.
void TmbTrackBarPicker::SetChannelValue(int V) {
    V = std::clamp(V, 0, ChannelMax());
    int* f = nullptr;
    switch (FChannel) {
    case TChannel::chValue:
        f = &FVal;
        break;
    case TChannel::chHue:
        f = &FHue;
        break;
    case TChannel::chLuminance:
        f = &FLum;
        break;
    case TChannel::chSaturation:
        f = &FSat;
        break;
    case TChannel::chRed:
        f = &FRed;
        break;
    case TChannel::chGreen:
        f = &FGreen;
        break;
    case TChannel::chBlue:
        f = &FBlue;
        break;
    }
    // An unchanged value ends here, without repaint or report, which also stops two controls that
    // set each other from looping.
    if (*f == V) return;
    *f = V;
    FArrowPos = ArrowPosFromValue(V);
    // Cleared on each change, so the input handlers must set FManual after their call to Execute.
    FManual = false;
    update();
    if (FChange) DoChange();
}

// Writes a channel the slider does not edit. The marker stays where it is, but the colours along
// the strip depend on this value, so the image is built again.
void TmbTrackBarPicker::SetOther(int& Field, int V, int Max) {
    V = std::clamp(V, 0, Max);
    if (Field == V) return;
    Field = V;
    FManual = false;
    CreateGradient();
    update();
    if (FChange) DoChange();
}

// Builds the colour in the model the channel belongs to: HSL for luminance, RGB for the three
// primaries, HSV for hue, saturation and value. The web-safe step is applied to the result, so the
// stored channels keep their exact values.
TColor TmbTrackBarPicker::SelectedColor() const {
    TColor c;
    switch (FChannel) {
    case TChannel::chLuminance:
        c = HSLtoColor(FHue, FSat, FLum);
        break;
    case TChannel::chRed:
    case TChannel::chGreen:
    case TChannel::chBlue:
        c = RGBColor(uint8_t(FRed), uint8_t(FGreen), uint8_t(FBlue));
        break;
    default:
        c = HSVtoColor(FHue, FSat, FVal);
    }
    return FWebSafe ? GetWebSafe(c) : c;
}

void TmbTrackBarPicker::SetSelectedColor(TColor C) {
    if (FWebSafe) C = GetWebSafe(C);
    const bool rgb =
        FChannel == TChannel::chRed || FChannel == TChannel::chGreen || FChannel == TChannel::chBlue;
    if (!rgb) {
        if (C == FColor) return;
        FColor = C;
    }
    C = ColorToRGB(C);
    // Mutes the component writes, as a listener could otherwise see a half-set colour, with red
    // new but green and blue still old. One report follows at the end, even if no component
    // differed.
    FChange = false;
    if (rgb) {
        const int r = GetRValue(C), g = GetGValue(C), b = GetBValue(C);
        // Each write through its own kind of setter: the own channel moves the marker.
        auto set = [this](TChannel ch, int& f, int v) {
            if (FChannel == ch)
                SetChannelValue(v);
            else
                SetOther(f, v, 255);
        };
        set(TChannel::chRed, FRed, r);
        set(TChannel::chGreen, FGreen, g);
        set(TChannel::chBlue, FBlue, b);
    } else if (FChannel == TChannel::chLuminance) {
        const THSL hsl = RGBToHSL(C);
        // The other two channels come first and rebuild the strip; the last call moves the marker.
        SetOther(FHue, hsl.H, 360);
        SetOther(FSat, hsl.S, 255);
        SetChannelValue(hsl.L);
    } else {
        const THSV hsv = RGBToHSV(C);
        auto set = [this](TChannel ch, int& f, int v, int max) {
            if (FChannel == ch)
                SetChannelValue(v);
            else
                SetOther(f, v, max);
        };
        set(TChannel::chHue, FHue, hsv.H, 360);
        set(TChannel::chSaturation, FSat, hsv.S, 255);
        set(TChannel::chValue, FVal, hsv.V, 255);
    }
    FManual = false;
    FChange = true;
    DoChange();
}

void TmbTrackBarPicker::DoChange() {
    if (OnChange) OnChange(this);
}

// ---- appearance -------------------------------------------------------------------------------------

void TmbTrackBarPicker::SetLayout(TTrackBarLayout L) {
    if (L == FLayout) return;
    FLayout = L;
    // The image differs in shape between the layouts, a column of rows or a single row, so it is
    // built anew.
    Execute(15);
    update();
}

void TmbTrackBarPicker::SetWebSafe(bool V) {
    if (V == FWebSafe) return;
    FWebSafe = V;
    // Web-safe colours are baked into the image, so a repaint alone would show the old ones.
    Execute(15);
    update();
}

void TmbTrackBarPicker::SetArrowPlacement(TSliderPlacement P) {
    FPlacement = P;
    // Placement affects the geometry alone, which paintEvent recomputes; the image is stretched to
    // fit and can stay.
    update();
}

void TmbTrackBarPicker::SetNewArrowStyle(bool V) {
    FNewArrowStyle = V;
    update();
}

void TmbTrackBarPicker::SetSelectionIndicator(TSelIndicator S) {
    FSelIndicator = S;
    update();
}

// Gives the strip's colour at value T of the own channel, with the other channels at their current
// values.
uint32_t TmbTrackBarPicker::GradientPixel(int T) const {
    TColor c;
    switch (FChannel) {
    case TChannel::chValue:
        c = HSVtoColor(FHue, FSat, T);
        break;
    case TChannel::chHue:
        c = HSVtoColor(T, FSat, FVal);
        break;
    case TChannel::chLuminance:
        c = HSLtoColor(FHue, FSat, T);
        break;
    case TChannel::chSaturation:
        c = HSVtoColor(FHue, T, FVal);
        break;
    case TChannel::chRed:
        // The limit matters because the cast to a byte would wrap 256 to 0.
        c = RGBColor(uint8_t(std::min(T, 255)), uint8_t(FGreen), uint8_t(FBlue));
        break;
    case TChannel::chGreen:
        c = RGBColor(uint8_t(FRed), uint8_t(std::min(T, 255)), uint8_t(FBlue));
        break;
    case TChannel::chBlue:
    default:
        c = RGBColor(uint8_t(FRed), uint8_t(FGreen), uint8_t(std::min(T, 255)));
        break;
    }
    // The top byte is filled because Format_RGB32 expects 0xFF there.
    return 0xFF000000u | PixelOf(FWebSafe ? GetWebSafe(c) : c);
}

// Builds a small image that paintEvent stretches over the pick rectangle. It has to run after a
// change of the other channels, the layout or the web-safe option.
void TmbTrackBarPicker::CreateGradient() {
    ++FImageBuilds;
    const bool rgb =
        FChannel == TChannel::chRed || FChannel == TChannel::chGreen || FChannel == TChannel::chBlue;
    const bool hue = FChannel == TChannel::chHue;
    if (FLayout == TTrackBarLayout::lyVertical) {
        // Hue rows run from 0 at the top to 359. The others start at 255 and go down, to 0 with
        // 256 rows and to 1 with 255.
        const int rows = hue ? 360 : rgb ? 256 : 255;
        FBmp = QImage(12, rows, QImage::Format_RGB32);
        for (int r = 0; r < rows; ++r)
            std::fill_n(reinterpret_cast<uint32_t*>(FBmp.scanLine(r)), 12, GradientPixel(hue ? r : 255 - r));
    } else {
        // Horizontally one column stands for eight values: 45 hue columns give 0 to 352, 32
        // columns give 0 to 248 and 31 give 0 to 240.
        const int cols = hue ? 45 : rgb ? 32 : 31;
        FBmp = QImage(cols, 1, QImage::Format_RGB32);
        auto* line = reinterpret_cast<uint32_t*>(FBmp.scanLine(0));
        for (int i = 0; i < cols; ++i)
            line[i] = GradientPixel(8 * i);
    }
}

// ---- geometry ---------------------------------------------------------------------------------------

void TmbTrackBarPicker::CalcPickRect() {
    FDPIScale = float(logicalDpiX() / 96.0);
    if (FSelIndicator == TSelIndicator::siRect) {
        Aw = S(4);
        Ah = S(5);
        FLimit = S(3);
        FExtra = 0;
    } else if (FNewArrowStyle) {
        Aw = S(8);
        Ah = S(9);
        FExtra = S(2);
        FLimit = S(7);
    } else {
        Aw = S(6);
        Ah = S(10);
        FExtra = 0;
        FLimit = S(7);
    }
    const int W = width(), H = height();
    // A QRect made from two points includes both, so the excluded right and bottom edges are moved
    // in by one.
    auto R = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    if (FLayout == TTrackBarLayout::lyHorizontal) {
        if (FSelIndicator == TSelIndicator::siRect)
            FPickRect = R(Aw, Ah, W - 2 * Aw + S(1), H - Ah);
        else if (FPlacement == TSliderPlacement::spBefore)
            FPickRect = R(Aw, FExtra + Ah, W - Aw, H);
        else if (FPlacement == TSliderPlacement::spAfter)
            FPickRect = R(Aw, 0, W - Aw, H - Ah - FExtra);
        else
            FPickRect = R(Aw, FExtra + Ah, W - Aw, H - FExtra - Ah);
    } else {
        if (FSelIndicator == TSelIndicator::siRect)
            FPickRect = R(Ah, Aw, W - S(5), H - 2 * Aw + S(1));
        else if (FPlacement == TSliderPlacement::spBefore)
            FPickRect = R(FExtra + Ah, Aw, W, H - Aw);
        else if (FPlacement == TSliderPlacement::spAfter)
            FPickRect = R(0, Aw, W - Ah - FExtra, H - Aw);
        else
            FPickRect = R(Ah + FExtra, Aw, W - Ah - FExtra, H - Aw);
    }
}

QRect TmbTrackBarPicker::PickRect() {
    // Computed on request, so the answer fits the present size even before the first paint.
    CalcPickRect();
    return FPickRect;
}

int TmbTrackBarPicker::AxisLength() const {
    return FLayout == TTrackBarLayout::lyHorizontal ? width() : height();
}

double TmbTrackBarPicker::Scale() const {
    // Pixels per channel step, with 12 scaled pixels kept back for the ends. A value slider 267
    // pixels long at 96 DPI gets 255 / 255 = 1; one of 12 pixels or fewer gets zero or less, which
    // callers must test before dividing.
    return double(AxisLength() - S(12)) / ChannelMax();
}

// Hue runs downward in the vertical layout; the other channels have their maximum at the top.
int TmbTrackBarPicker::ArrowPosFromValue(int V) {
    const double k = Scale();
    // Too short an axis has no scale: the marker stays at 0.
    if (k <= 0) return 0;
    const bool inverted = FLayout == TTrackBarLayout::lyVertical && FChannel != TChannel::chHue;
    // With a scale of 1 a vertical value slider puts 255 at position 0 and 0 at position 255.
    const int p = RoundEven(k * (inverted ? ChannelMax() - V : V));
    return std::clamp(p, 0, std::max(0, AxisLength() - FLimit));
}

// Reverses ArrowPosFromValue: with a scale of 1, position 100 on a vertical value slider gives
// 155. The final clamp is needed because the pointer may reach positions beyond the last value.
int TmbTrackBarPicker::ValueFromArrowPos(int P) {
    const double k = Scale();
    if (k <= 0) return 0;
    const bool inverted = FLayout == TTrackBarLayout::lyVertical && FChannel != TChannel::chHue;
    const int v = inverted ? RoundEven(ChannelMax() - P / k) : RoundEven(P / k);
    return std::clamp(v, 0, ChannelMax());
}

int TmbTrackBarPicker::PosFromPointer(int C) const {
    // The marker is drawn at FArrowPos + Aw, so the margin is taken off again: with Aw = 8,
    // pointer 108 gives position 100. A pointer dragged outside the control is held at the ends.
    return std::clamp(C - Aw, 0, std::max(0, AxisLength() - Aw - 1));
}

// ---- actions ----------------------------------------------------------------------------------------

void TmbTrackBarPicker::Execute(int Code) {
    const int v = ChannelValue(), inc = FIncrement, max = ChannelMax();
    const bool hue = FChannel == TChannel::chHue;
    switch (Code) {
    case 0:
        SetChannelValue(v);
        break;
    case 2:
    case 3:
    case 4: {
        // Stored directly: the report comes at the next paint.
        const bool gate = FChange;
        FChange = false;
        SetChannelValue(Scale() <= 0 ? 0 : ValueFromArrowPos(FArrowPos));
        FChange = gate;
        break;
    }
    case 5:
        SetChannelValue(v + inc);
        break;
    case 6:
        SetChannelValue(v - inc);
        break;
    case 7:
        // Up moves the marker up in both cases: hue grows downward and so loses a step, the other
        // channels gain one.
        SetChannelValue(hue ? v - inc : v + inc);
        break;
    case 8:
        SetChannelValue(hue ? 0 : max);
        break;
    case 9:
        SetChannelValue(hue ? v + inc : v - inc);
        break;
    case 10:
        SetChannelValue(hue ? max : 0);
        break;
    case 11:
        SetChannelValue(v - inc);
        break;
    case 12:
        SetChannelValue(0);
        break;
    case 13:
        SetChannelValue(v + inc);
        break;
    case 14:
        SetChannelValue(max);
        break;
    case 15:
        CreateGradient();
        break;
    default:
        break;
    }
}

// ---- painting ---------------------------------------------------------------------------------------

void TmbTrackBarPicker::paintEvent(QPaintEvent*) {
    CalcPickRect();
    // The inverting raster operation below needs a QImage to draw on; the size is at least 1 by 1
    // because an empty image cannot take a painter.
    QImage off(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    off.fill(palette().color(backgroundRole()));
    QPainter p(&off);
    // Derived from the value at each paint, so the marker follows a resize and a position left by
    // the pointer snaps to the value it selected.
    FArrowPos = ArrowPosFromValue(ChannelValue());
    if (Scale() <= 0) FArrowPos = 0;
    p.drawImage(FPickRect, FBmp);
    // A disabled slider shows its strip without a marker.
    if (isEnabled()) {
        const int W = width(), H = height();
        if (FSelIndicator == TSelIndicator::siRect) {
            p.save();
            // Inverting the pixels keeps the frame free of a fixed colour; the pen's black has no
            // effect.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            QPen pen(Qt::black);
            pen.setWidth(std::max(1, S(1)));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QRect r;
            if (FLayout == TTrackBarLayout::lyHorizontal) {
                const int x = FArrowPos + Aw;
                r = QRect(QPoint(x - S(2), S(2)), QPoint(x + S(3) - 1, H - S(2) - 1));
            } else {
                // Position 100 with Aw = 4 centres the frame on row 104; at 96 DPI the QRect spans
                // rows 102 to 106.
                const int y = FArrowPos + Aw;
                r = QRect(QPoint(S(2), y - S(2)), QPoint(W - S(2) - 1, y + S(3) - 1));
            }
            p.drawRect(r);
            p.restore();
        } else {
            // In the old style the fill tells the focus: black with it, grey without.
            const QColor fill = FNewArrowStyle ? palette().color(QPalette::Base)
                                : hasFocus()   ? Qt::black
                                               : QColor(0x80, 0x80, 0x80);
            const QColor line = FNewArrowStyle ? palette().color(QPalette::Dark) : fill;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(line);
            p.setBrush(fill);
            auto arrow = [&](bool before) {
                QPainterPath path;
                const int a = FArrowPos + Aw;
                if (FLayout == TTrackBarLayout::lyHorizontal) {
                    // The triangle has its 8-pixel base on the control's edge and its tip 6 pixels
                    // inward, pointing at the strip.
                    const int y0 = before ? 0 : H, d = before ? 6 : -6;
                    path.moveTo(a, y0 + d);
                    path.lineTo(a - 4, y0);
                    path.lineTo(a + 4, y0);
                } else {
                    const int x0 = before ? 0 : W, d = before ? 6 : -6;
                    path.moveTo(x0 + d, a);
                    path.lineTo(x0, a - 4);
                    path.lineTo(x0, a + 4);
                }
                path.closeSubpath();
                p.drawPath(path);
            };
            // A placement that is neither before nor after gets both arrows.
            if (FPlacement != TSliderPlacement::spAfter) arrow(true);
            if (FPlacement != TSliderPlacement::spBefore) arrow(false);
        }
    }
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, off);
    w.end();
    if (FDoChange) {
        // Cleared before the call, so a change made inside the handler can ask for a report of its
        // own. Several pointer moves between two paints end in one report.
        FDoChange = false;
        DoChange();
    }
}

void TmbTrackBarPicker::resizeEvent(QResizeEvent*) {
    CalcPickRect();
    // Keeps OnChange quiet during a resize, which is no choice of the user.
    const bool gate = FChange;
    FChange = false;
    Execute(0);
    FChange = gate;
}

void TmbTrackBarPicker::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::EnabledChange && FChannel == TChannel::chHue) {
        // A disabled hue strip is washed out.
        const int s = isEnabled() ? 255 : 32, v = isEnabled() ? 255 : 224;
        const bool gate = FChange;
        FChange = false;
        // Each write rebuilds the strip with the new tint, while the selected hue stays. Enabling
        // sets both channels to 255, whatever they held before.
        SetOther(FSat, s, 255);
        SetOther(FVal, v, 255);
        FChange = gate;
    }
    if (E->type() == QEvent::FocusIn || E->type() == QEvent::FocusOut) update();
}

// ---- pointer, wheel, keys -----------------------------------------------------------------------------

void TmbTrackBarPicker::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    const QPoint pt = E->position().toPoint();
    mx = pt.x();
    my = pt.y();
    setFocus(Qt::MouseFocusReason);
    // Refreshes Aw, which PosFromPointer subtracts on the next line.
    CalcPickRect();
    FArrowPos = PosFromPointer(FLayout == TTrackBarLayout::lyHorizontal ? pt.x() : pt.y());
    // Stores the value without a report, so OnMouseDown below finds the new value before OnChange
    // is raised by the paint.
    Execute(3);
    FManual = true;
    FDoChange = true;
    // The grab keeps a drag coming here when the pointer leaves the control; it makes sense only
    // for a visible widget.
    if (isVisible()) grabMouse();
    update();
    if (OnMouseDown) OnMouseDown(this, E);
}

void TmbTrackBarPicker::mouseMoveEvent(QMouseEvent* E) {
    const QPoint pt = E->position().toPoint();
    // A move with the left button down drags the marker; a plain hover passes on to OnMouseMove
    // and changes nothing.
    if (E->buttons() & Qt::LeftButton) {
        mx = pt.x();
        my = pt.y();
        FArrowPos = PosFromPointer(FLayout == TTrackBarLayout::lyHorizontal ? pt.x() : pt.y());
        Execute(2);
        FManual = true;
        FDoChange = true;
        update();
    }
    if (OnMouseMove) OnMouseMove(this, E);
}

void TmbTrackBarPicker::mouseReleaseEvent(QMouseEvent* E) {
    // Released for whichever button comes up, before the test, so the grab cannot outlast a drag.
    releaseMouse();
    if (E->button() != Qt::LeftButton) return;
    const QPoint pt = E->position().toPoint();
    mx = pt.x();
    my = pt.y();
    FArrowPos = PosFromPointer(FLayout == TTrackBarLayout::lyHorizontal ? pt.x() : pt.y());
    Execute(4);
    FManual = true;
    FDoChange = true;
    update();
    if (OnMouseUp) OnMouseUp(this, E);
}

void TmbTrackBarPicker::wheelEvent(QWheelEvent* E) {
    // Accepted even when nothing moves, so a scrolling parent does not take the wheel as well.
    E->accept();
    const int dy = E->angleDelta().y();
    if (dy == 0) return;
    // Muted so that the single report comes after FManual is set and the listener can see that the
    // user made the change. It is sent even at the end of the range, where the value stays.
    FChange = false;
    Execute(dy > 0 ? 5 : 6);
    FManual = true;
    FChange = true;
    DoChange();
}

void TmbTrackBarPicker::keyPressEvent(QKeyEvent* E) {
    const bool ctrl = E->modifiers() & Qt::ControlModifier;
    const bool horizontal = FLayout == TTrackBarLayout::lyHorizontal;
    // Code 0 marks a key the slider does not use, including the arrows across its axis; those go
    // to the base class so that others can handle them.
    int code = 0;
    switch (E->key()) {
    case Qt::Key_Left:
        code = horizontal ? 11 : 0;
        break;
    case Qt::Key_Right:
        code = horizontal ? 13 : 0;
        break;
    case Qt::Key_Up:
        code = horizontal ? 0 : 7;
        break;
    case Qt::Key_Down:
        code = horizontal ? 0 : 9;
        break;
    default:
        break;
    }
    if (code == 0) {
        QWidget::keyPressEvent(E);
        return;
    }
    FChange = false;
    // Ctrl picks the following code, the jump to the end: Ctrl+Left turns 11 into 12 and sets the
    // channel to 0.
    Execute(code + (ctrl ? 1 : 0));
    FManual = true;
    FChange = true;
    DoChange();
    if (OnKeyDown) OnKeyDown(this, E);
}

QString TmbTrackBarPicker::HintText() const {
    QString s = FHintFormat;
    const QString v = QString::number(ChannelValue());
    // The first occurrence of each; a "%value" left over is not read as "%v".
    for (const char* ph : {"%value", "%h", "%s", "%l", "%v", "%c", "%m", "%y", "%k", "%r", "%g", "%b"}) {
        int i = s.indexOf(QLatin1String(ph), 0, Qt::CaseSensitive);
        while (i >= 0 && std::strcmp(ph, "%value") != 0 && s.mid(i, 6) == QLatin1String("%value"))
            i = s.indexOf(QLatin1String(ph), i + 6, Qt::CaseSensitive);
        if (i >= 0) s.replace(i, int(std::strlen(ph)), v);
    }
    return s;
}

bool TmbTrackBarPicker::event(QEvent* E) {
    if (E->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(E);
        // Places the hint beside the control, 2 pixels below a horizontal one or right of a
        // vertical one, and 8 pixels back from the pointer along the axis.
        const QPoint at = FLayout == TTrackBarLayout::lyHorizontal ? QPoint(h->pos().x() - 8, height() + 2)
                                                                   : QPoint(width() + 2, h->pos().y() - 8);
        QToolTip::showText(mapToGlobal(at), HintText(), this, QRect(), 5000);
        return true;
    }
    return QWidget::event(E);
}

// ---- the members ------------------------------------------------------------------------------------

TVColorPicker::TVColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chValue, Parent) {
    SetLayout(TTrackBarLayout::lyVertical);
    resize(22, 267);
    FHue = 0;
    FSat = 0;
    FVal = 255;
    SetHintFormat(Tr("Value: %value"));
    CreateGradient();
}

THColorPicker::THColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chHue, Parent) {
    // At 96 DPI this leaves 255 pixels for 360 steps, so the pointer skips some hues: positions 1
    // and 2 give 1 and 3.
    resize(267, 22);
    FSat = 255;
    FVal = 255;
    FHue = 0;
    SetHintFormat(Tr("Hue: %value"));
    CreateGradient();
}

TLColorPicker::TLColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chLuminance, Parent) {
    SetLayout(TTrackBarLayout::lyVertical);
    resize(22, 252);
    FHue = 0;
    FSat = 255;
    // The middle of the range, where the full saturation above shows as a strong colour and not as
    // black or white.
    FLum = 127;
    SetHintFormat(Tr("Luminance: %value"));
    CreateGradient();
}

TSColorPicker::TSColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chSaturation, Parent) {
    resize(267, 22);
    FHue = 0;
    FVal = 255;
    FSat = 255;
    SetHintFormat(Tr("Saturation: %value"));
    CreateGradient();
}

TRColorPicker::TRColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chRed, Parent) {
    SetLayout(TTrackBarLayout::lyVertical);
    resize(22, 268);
    FRed = 255;
    // With green and blue at 122 the strip runs from RGB (255, 122, 122) at the top to (0, 122,
    // 122) at the bottom.
    FGreen = 122;
    FBlue = 122;
    SetHintFormat(Tr("Red: %value"));
    CreateGradient();
}

TGColorPicker::TGColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chGreen, Parent) {
    SetLayout(TTrackBarLayout::lyVertical);
    resize(22, 268);
    FRed = 122;
    FGreen = 255;
    FBlue = 122;
    SetHintFormat(Tr("Green: %value"));
    CreateGradient();
}

TBColorPicker::TBColorPicker(QWidget* Parent) : TmbTrackBarPicker(TChannel::chBlue, Parent) {
    SetLayout(TTrackBarLayout::lyVertical);
    resize(22, 268);
    FRed = 122;
    FGreen = 122;
    FBlue = 255;
    SetHintFormat(Tr("Blue: %value"));
    CreateGradient();
}

} // namespace lw
