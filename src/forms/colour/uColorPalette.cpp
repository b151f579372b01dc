/*
 * Draws a grid of colour cells and turns pointer positions into cell indices for selection, hover
 * tracking and tooltips. Columns, CellAt, CellRect and heightForWidth share one row-by-row layout
 * that follows the width and the cell size. A left press goes through CellAt to SetSelectedCell,
 * which repaints and notifies on a change, and the caller's mouse hook runs after that. Screen
 * readers reach the same selection through an accessible object made by a factory.
 */
#include "uColorPalette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "uColorPack.h"
#include "uFactoryNames.h"
#include "uHRingPicker.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

// What a screen reader finds: a list whose value is the selected cell's colour; the actions step
// the selection.
class TColorPaletteAccessible : public QAccessibleWidget {
public:
    explicit TColorPaletteAccessible(TmbColorPalette* W) : QAccessibleWidget(W, QAccessible::List) {}
    TmbColorPalette* Palette() const { return static_cast<TmbColorPalette*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            const int i = Palette()->SelectedCell();
            if (i < 0) return Tr("None");
            return QString("%1 %2: #%3").arg(CTr("paint pan", "Pan")).arg(i + 1).arg(QString::fromStdString(ColorToHex(Palette()->GetColor(i))));
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    // From no selection (-1) an increase selects cell 0, and a decrease gives -2, clamped to 0 as
    // well. The empty list returns early because clamp needs a lower bound not above the upper
    // one.
    void doAction(const QString& name) override {
        TmbColorPalette* p = Palette();
        if (p->Count() == 0) return;
        const int i = p->SelectedCell() + (name == increaseAction() ? 1 : -1);
        p->SetSelectedCell(std::clamp(i, 0, p->Count() - 1));
    }
};

QAccessibleInterface* PaletteAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TmbColorPalette*>(Object)) return new TColorPaletteAccessible(w);
    return nullptr;
}

} // namespace

TmbColorPalette::TmbColorPalette(QWidget* Parent) : QWidget(Parent) {
    // The static runs the install once, however many palettes are made.
    static const bool installed = (QAccessible::installFactory(PaletteAccessibleFactory), true);
    (void)installed;
    // Without tracking, Qt sends moves only while a button is held, and the cell under the cursor
    // would go stale.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TmbColorPalette::SetCellSize(int S) {
    // The lower bound also keeps the divisions by the cell size away from zero.
    FCellSize = std::max(4, S);
    updateGeometry();
    update();
}

void TmbColorPalette::SetColors(const QStringList& C) {
    FColors = C;
    // A selection past the new end is dropped without calling OnSelectedCellChange; one still in
    // range keeps its index.
    if (FSelectedCell >= Count()) FSelectedCell = -1;
    updateGeometry();
    update();
}

TColor TmbColorPalette::GetColor(int Index) const {
    if (Index < 0 || Index >= Count()) return clNone;
    return TextToColor(FColors[Index].toStdString()).value_or(clWhite);
}

void TmbColorPalette::SetColorText(int Index, TColor C) {
    if (Index < 0 || Index >= Count()) return;
    FColors[Index] = QString::fromStdString(ColorToText(C));
    update();
}

void TmbColorPalette::SetSelectedCell(int Index) {
    if (Index < -1 || Index >= Count()) Index = -1;
    if (Index == FSelectedCell) return;
    FSelectedCell = Index;
    update();
    if (OnSelectedCellChange) OnSelectedCellChange(this);
}

int TmbColorPalette::Columns() const {
    return std::max(1, width() / FCellSize);
}

QRect TmbColorPalette::CellRect(int Index) const {
    const int c = Columns();
    return QRect((Index % c) * FCellSize, (Index / c) * FCellSize, FCellSize, FCellSize);
}

int TmbColorPalette::CellAt(QPoint P) const {
    // At width 100 and cell size 30 there are three columns; x = 95 would divide to column 3 and
    // hit the next row's first cell, so the strip from 90 on counts as no cell.
    if (P.x() < 0 || P.y() < 0 || P.x() >= Columns() * FCellSize) return -1;
    const int i = (P.y() / FCellSize) * Columns() + P.x() / FCellSize;
    return i < Count() ? i : -1;
}

int TmbColorPalette::heightForWidth(int W) const {
    const int c = std::max(1, W / FCellSize);
    // Rounds up to whole rows: 10 cells in 3 columns give (10 + 2) / 3 = 4 rows. An empty list
    // still takes one cell's height.
    return std::max(FCellSize, (Count() + c - 1) / c * FCellSize);
}

QSize TmbColorPalette::sizeHint() const {
    return QSize(10 * FCellSize, heightForWidth(10 * FCellSize));
}

void TmbColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor frame = palette().color(QPalette::Mid);
    for (int i = 0; i < Count(); ++i) {
        const QRect r = CellRect(i).adjusted(1, 1, -2, -2);
        const TColor c = GetColor(i);
        p.fillRect(r, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        p.setPen(frame);
        p.drawRect(r);
    }
    if (FSelectedCell >= 0) {
        const QRect r = CellRect(FSelectedCell).adjusted(0, 0, -1, -1);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

void TmbColorPalette::mousePressEvent(QMouseEvent* E) {
    const int i = CellAt(E->position().toPoint());
    FCellUnderCursor = i;
    if (E->button() == Qt::LeftButton && i >= 0) {
        // Compared before SetSelectedCell, which would make both equal; a handler of the selection
        // change can already read the flag.
        FPressedDifferentCell = i != FSelectedCell;
        SetSelectedCell(i);
    }
    if (OnMouseDown) OnMouseDown(this, E);
}

void TmbColorPalette::mouseMoveEvent(QMouseEvent* E) {
    FCellUnderCursor = CellAt(E->position().toPoint());
    if (OnMouseMove) OnMouseMove(this, E);
}

void TmbColorPalette::mouseReleaseEvent(QMouseEvent* E) {
    if (OnMouseUp) OnMouseUp(this, E);
}

void TmbColorPalette::leaveEvent(QEvent*) {
    FCellUnderCursor = -1;
}

bool TmbColorPalette::event(QEvent* E) {
    if (E->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(E);
        const int i = CellAt(h->pos());
        if (i < 0 || FHintFormat.isEmpty()) {
            QToolTip::hideText();
        } else {
            QString text = pickers::HintText(FHintFormat, GetColor(i));
            if (i < FNames.size() && !FNames[i].isEmpty())
                text = QString::fromStdString(ShownName(FNames[i].toStdString())) + "\n" + text;
            // Passing the cell's rectangle makes Qt hide the tip when the pointer leaves that
            // cell.
            QToolTip::showText(h->globalPos(), text, this, CellRect(i), 5000);
        }
        return true;
    }
    return QWidget::event(E);
}

} // namespace lw
