/*
 * Turns typing, stepping, clicks and drags into clamped numbers and paints them. The spin edit
 * sends writes and input alike through Store, which limits the number, and Reshow puts it back as
 * text. Typing is the one path that stores without reshowing, so the text and FValue may differ
 * until the next Reshow. The track bar does the same job in SetParams. The value bar is passive:
 * its mouse signals leave the position alone, and the owner has to answer with SetPosition.
 */
#include "uValueControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uQtTranslate.h"
#include "uShownNumber.h"
#include "uValueAccessible.h"
#include "uWidgetGlyphs.h"

namespace lw {

// Saturates at the int limits, because casting a double outside them is undefined; NaN and
// infinities give 0. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double V) {
    if (!std::isfinite(V)) return 0;
    const double r = std::nearbyint(V);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// ---- TSpinEdit --------------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(QWidget* Parent) : QWidget(Parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setFrame(false);
    // Keys, focus changes and mouse events over the text go to this child and not to the outer
    // widget, so eventFilter is where they become signals.
    FEdit->installEventFilter(this);
    // Without tracking, MouseMoved would be raised only while a button is held.
    FEdit->setMouseTracking(true);
    row->addWidget(FEdit, 1);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    FUp = new QToolButton(this);
    FDown = new QToolButton(this);
    // A screen reader names the parts.
    FEdit->setAccessibleName(Tr("Value"));
    FUp->setAccessibleName(Tr("Increase"));
    FDown->setAccessibleName(Tr("Decrease"));
    for (QToolButton* b : {FUp, FDown}) {
        // Pressing an arrow must not take the focus from the edit, or FocusOut would reshow the
        // text and raise Exited in the middle of stepping.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setFixedWidth(16);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setIconSize(QSize(10, 6));
        b->setAutoRepeat(true);
        arrows->addWidget(b);
    }
    const QColor glyph = palette().color(QPalette::ButtonText);
    FUp->setIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grUp, QSize(10, 6), glyph, devicePixelRatioF())));
    FDown->setIcon(
        QPixmap::fromImage(DrawGlyph(TGlyphRole::grDown, QSize(10, 6), glyph, devicePixelRatioF())));
    row->addLayout(arrows);
    // Auto-repeat raises clicked again and again while the button is held, so each repeat gives
    // Clicked first and then a step.
    connect(FUp, &QToolButton::clicked, this, [this] {
        emit Clicked();
        StepBy(1);
    });
    connect(FDown, &QToolButton::clicked, this, [this] {
        emit Clicked();
        StepBy(-1);
    });
    // textEdited reports user edits and not setText, so Reshow can write the text without coming
    // back through Typed.
    connect(FEdit, &QLineEdit::textEdited, this, &TSpinEdit::Typed);
    FEdit->setText(FormatValue(FValue));
}

QString TSpinEdit::FormatValue(double V) const {
    if (FValueType == TValueType::scvtInteger)
        return QString::number(static_cast<qlonglong>(std::nearbyint(V)));
    return ShownNumber(V, FDecimals);
}

QString TSpinEdit::Text() const {
    return FEdit->text();
}

// A NaN or infinity leaves the last value in place. The upper limit is lifted to FMin when the
// limits are crossed, since std::clamp needs them in order: with FMin 150 and FMax 100 the result
// is 150.
void TSpinEdit::Store(double V) {
    if (!std::isfinite(V)) return;
    V = std::clamp(V, FMin, std::max(FMin, FMax));
    if (FValueType == TValueType::scvtInteger) V = std::nearbyint(V);
    FValue = V;
}

// Compares texts and not numbers, so a value change too small to alter the shown text raises no
// Changed.
void TSpinEdit::Reshow() {
    const QString t = FormatValue(FValue);
    if (t == FEdit->text()) return;
    FEdit->setText(t);
    emit Changed();
}

void TSpinEdit::SetValue(double V) {
    Store(V);
    Reshow();
}

// Storing the value again pulls it inside the new limit at once. The order of limit writes can
// matter: from the default 0 to 100, a minimum of 150 moves the value to 150 before a higher
// maximum is set.
void TSpinEdit::SetMinValue(double V) {
    FMin = V;
    SetValue(FValue);
}

void TSpinEdit::SetMaxValue(double V) {
    FMax = V;
    SetValue(FValue);
}

// Switching to scvtInteger rounds the stored value itself, so 2.5 becomes 2 and switching back
// does not return the fraction.
void TSpinEdit::SetValueType(TValueType T) {
    FValueType = T;
    SetValue(FValue);
}

// Changes the text alone; FValue keeps its full precision.
void TSpinEdit::SetDecimals(int D) {
    FDecimals = std::clamp(D, 0, 15);
    Reshow();
}

// An invalid colour is remembered but leaves the edit's present background as it is.
void TSpinEdit::SetEditColor(QColor C) {
    FEditColor = C;
    QPalette p = FEdit->palette();
    if (C.isValid()) p.setColor(QPalette::Base, C);
    FEdit->setPalette(p);
}

void TSpinEdit::StepBy(int N) {
    SetValue(FValue + N * FIncrement);
}

// A comma counts as the decimal point, so "1,5" stores 1.5. Changed is raised even when the text
// does not parse or the value stays, because the text did change.
void TSpinEdit::Typed(const QString& Text) {
    QString t = Text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok) Store(v); // a text that is no number leaves the last value
    emit Changed();
}

bool TSpinEdit::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched != FEdit) return QWidget::eventFilter(Watched, E);
    switch (E->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(E);
        emit KeyDown(k->key());
        // The step is taken here and the event consumed, so listeners get KeyDown first and then
        // any Changed.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            StepBy(k->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // Reshow comes before the signal, so a listener to KeyPressed(13) finds the text already
        // matching the clamped value.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Reshow();
            emit KeyPressed(13);
            return true;
        }
        // A filter runs before the watched object, so KeyPressed goes out while the edit still
        // holds its old text.
        if (!k->text().isEmpty()) {
            const bool r = QWidget::eventFilter(Watched, E);
            emit KeyPressed(k->text().at(0).unicode());
            return r;
        }
        break;
    }
    case QEvent::FocusOut:
        Reshow(); // the edit's own tidy-up comes before its owner hears of the exit
        emit Exited();
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
            FPressed = true;
            emit MousePressed(static_cast<int>(static_cast<QMouseEvent*>(E)->position().x()));
        }
        break;
    case QEvent::MouseMove:
        emit MouseMoved(static_cast<int>(static_cast<QMouseEvent*>(E)->position().x()));
        break;
    case QEvent::MouseButtonRelease:
        // Answers only a left press that began in the edit. The second press of a double click
        // arrives as MouseButtonDblClick and leaves FPressed false, so its release raises nothing
        // here.
        if (FPressed && static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
            FPressed = false;
            const auto* m = static_cast<QMouseEvent*>(E);
            // Releasing outside the edit cancels the click but still ends the press with
            // MouseReleased.
            if (FEdit->rect().contains(m->position().toPoint())) emit Clicked();
            emit MouseReleased(static_cast<int>(m->position().x()));
        }
        break;
    case QEvent::MouseButtonDblClick:
        emit DoubleClicked();
        break;
    case QEvent::Leave:
        emit MouseLeft();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, E);
}

void TSpinEdit::wheelEvent(QWheelEvent* E) {
    E->ignore();
}

// ---- TTrackBar --------------------------------------------------------------------------------------

TTrackBar::TTrackBar(QWidget* Parent) : QWidget(Parent) {
    setMinimumHeight(16);
    setFocusPolicy(Qt::NoFocus);
    const QPalette& p = palette();
    FTrack = p.color(QPalette::ButtonText);
    FTrack.setAlpha(50);
    FProgress = p.color(QPalette::Highlight);
    FProgress.setAlpha(200);
    FThumb = p.color(QPalette::Highlight);
}

void TTrackBar::SetPosition(int P) {
    SetParams(FMin, FMax, P);
}

// Narrowing the range can move the position and so raise Changed: at 8 in 0..10, a maximum of 5
// gives 5. A Max below Min is lifted to Min, which keeps the clamp valid.
void TTrackBar::SetParams(int Min, int Max, int Position) {
    const int before = FPosition;
    FMin = Min;
    FMax = std::max(Min, Max);
    FPosition = std::clamp(Position, FMin, FMax);
    update();
    if (FPosition != before) emit Changed();
}

// The thumb's centre travels from half a thumb inside the left edge to half a thumb inside the
// right. With width 110 and range 0..10, x 47 gives (47 - 5) / 100 = 0.42, then 4.2, then position
// 4. An x outside the travel gives an end position.
int TTrackBar::PositionAt(int X) const {
    const double usable = std::max(1, width() - ThumbWidth);
    const double f = std::clamp((X - ThumbWidth / 2.0) / usable, 0.0, 1.0);
    return std::clamp(FMin + RoundEven(f * (FMax - FMin)), FMin, FMax);
}

int TTrackBar::XOf(int Position) const {
    // An empty range would divide zero by zero below; the thumb rests at the left end.
    if (FMax == FMin) return ThumbWidth / 2;
    const double f = static_cast<double>(Position - FMin) / (FMax - FMin);
    return ThumbWidth / 2 + RoundEven(f * std::max(1, width() - ThumbWidth));
}

void TTrackBar::SetColors(QColor Track, QColor Progress, QColor Thumb) {
    FTrack = Track;
    FProgress = Progress;
    FThumb = Thumb;
    update();
}

void TTrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int cy = height() / 2;
    const int x0 = ThumbWidth / 2, x1 = width() - ThumbWidth / 2;
    const int xt = XOf(FPosition);
    QColor track = FTrack, progress = FProgress, thumb = FThumb;
    if (!isEnabled()) {
        progress = palette().color(QPalette::Disabled, QPalette::WindowText);
        thumb = progress;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(x0, cy - 2, x1 - x0, 4), 2, 2);
    p.setBrush(progress);
    p.drawRoundedRect(QRectF(x0, cy - 2, xt - x0, 4), 2, 2);
    p.setBrush(thumb);
    p.drawRoundedRect(QRectF(xt - ThumbWidth / 2.0, cy - 7, ThumbWidth, 14), 3, 3);
    // The bar refuses focus itself, so the dotted outline asks ValueFrameHasFocus and not
    // hasFocus().
    if (ValueFrameHasFocus(this)) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTrackBar::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return QWidget::mousePressEvent(E);
    FDragging = true;
    SetPosition(PositionAt(static_cast<int>(E->position().x())));
}

void TTrackBar::mouseMoveEvent(QMouseEvent* E) {
    // The flag keeps drags begun with another button from moving the thumb.
    if (FDragging) SetPosition(PositionAt(static_cast<int>(E->position().x())));
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton) FDragging = false;
}

void TTrackBar::wheelEvent(QWheelEvent* E) {
    E->ignore();
}

// ---- TValueBar --------------------------------------------------------------------------------------

TValueBar::TValueBar(QWidget* Parent) : QWidget(Parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(4);
    FProgress = palette().color(QPalette::Highlight);
}

// Clamps the position again: lowering the maximum to 500 pulls 800 down to 500, and raising it
// later does not bring 800 back.
void TValueBar::SetMax(int Max) {
    FMax = std::max(0, Max);
    SetPosition(FPosition);
}

void TValueBar::SetPosition(int P) {
    FPosition = std::clamp(P, 0, FMax);
    update();
}

void TValueBar::SetProgressColor(QColor C) {
    FProgress = C;
    update();
}

void TValueBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor frame = palette().color(QPalette::Mid);
    frame.setAlpha(125);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (FMax > 0 && FPosition > 0) {
        // The frame takes one pixel on each side, leaving width() - 2 to fill: at width 202, 500
        // of 2000 fills 50 pixels. The cast avoids an integer division that would give 0.
        const int w = RoundEven(static_cast<double>(FPosition) / FMax * (width() - 2));
        p.fillRect(QRect(1, 1, w, height() - 2), FProgress);
    }
    if (ValueFrameHasFocus(this)) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TValueBar::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return QWidget::mousePressEvent(E);
    FPressed = true;
    emit MousePressed(static_cast<int>(E->position().x()));
}

void TValueBar::mouseMoveEvent(QMouseEvent* E) {
    // Qt keeps sending moves to the pressed widget, so X may be negative or beyond the width
    // during a drag.
    if (FPressed) emit MouseMoved(static_cast<int>(E->position().x()));
}

void TValueBar::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton || !FPressed) return;
    FPressed = false;
    emit MouseReleased(static_cast<int>(E->position().x()));
}

} // namespace lw
