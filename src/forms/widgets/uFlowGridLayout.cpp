/*
 * Places items row by row in a number of columns chosen from the available width. ColumnsFor tries
 * column counts against the minimum widths from ColumnMinimums, and DoLayout then widens the
 * columns and stacks the rows. The size queries and setGeometry share DoLayout, with Apply
 * deciding whether items are moved, so a measured height matches the height later used. Empty
 * items are skipped throughout and take no cell.
 */
#include "uFlowGridLayout.h"

#include <QWidget>

#include <algorithm>

namespace lw {

TFlowGridLayout::TFlowGridLayout(int MaxColumns, QWidget* Parent)
    : QLayout(Parent), FMaxColumns(std::max(1, MaxColumns)) {}

// The layout owns the items in FItems. One removed with takeAt belongs to the caller and is no
// longer deleted here.
TFlowGridLayout::~TFlowGridLayout() {
    for (QLayoutItem* i : FItems)
        delete i;
}

void TFlowGridLayout::addItem(QLayoutItem* Item) {
    FItems.push_back(Item);
    invalidate();
}

int TFlowGridLayout::count() const {
    return static_cast<int>(FItems.size());
}

QLayoutItem* TFlowGridLayout::itemAt(int Index) const {
    return Index >= 0 && Index < count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

QLayoutItem* TFlowGridLayout::takeAt(int Index) {
    if (Index < 0 || Index >= count()) return nullptr;
    QLayoutItem* i = FItems[static_cast<size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    invalidate();
    return i;
}

Qt::Orientations TFlowGridLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool TFlowGridLayout::hasHeightForWidth() const {
    return true;
}

int TFlowGridLayout::heightForWidth(int Width) const {
    return DoLayout(QRect(0, 0, Width, 0), false);
}

// QLayout::spacing() can be negative when no spacing is set; 2 pixels then stand in, so the width
// sums never shrink by it.
int TFlowGridLayout::Spacing() const {
    const int s = spacing();
    return s >= 0 ? s : 2;
}

// Takes the larger of the item's minimum and the widget's own hint, so a widget with a smaller
// explicit minimum width still gets the room its content asks for.
int TFlowGridLayout::MinimumWidth(const QLayoutItem* Item) {
    const QWidget* w = Item->widget();
    return std::max(Item->minimumSize().width(), w ? w->minimumSizeHint().width() : 0);
}

std::vector<int> TFlowGridLayout::ColumnMinimums(int Columns) const {
    std::vector<int> widths(static_cast<size_t>(Columns), 0);
    int k = 0;
    for (const QLayoutItem* i : FItems) {
        if (i->isEmpty()) continue;
        // k counts only the items that are not empty, which must match how DoLayout fills its
        // rows. With minimums 30, 50, 40 and two columns, the first column gets max(30, 40) = 40
        // and the second 50.
        int& w = widths[static_cast<size_t>(k++ % Columns)];
        w = std::max(w, MinimumWidth(i));
    }
    return widths;
}

int TFlowGridLayout::WidestMinimum() const {
    return ColumnMinimums(1).front();
}

int TFlowGridLayout::ColumnsFor(int Width) const {
    const QMargins m = contentsMargins();
    const int inner = Width - m.left() - m.right(), sp = Spacing();
    // Goes from the most columns down, so the first fit is the widest grid. With minimums 30, 50,
    // 40, spacing 2 and no margins, three columns need 124 and two need 92, so a width of 100
    // gives two. One column is the fallback even when it does not fit.
    for (int cols = FMaxColumns; cols > 1; --cols) {
        const std::vector<int> w = ColumnMinimums(cols);
        int sum = (cols - 1) * sp;
        for (int v : w)
            sum += v;
        if (sum <= inner) return cols;
    }
    return 1;
}

QSize TFlowGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    // The minimum width is that of a single column, which lets a parent shrink the grid until it
    // wraps fully; the height is the one needed at that width.
    const int w = WidestMinimum() + m.left() + m.right();
    return {w, DoLayout(QRect(0, 0, w, 0), false)};
}

QSize TFlowGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    int widest = 0;
    for (QLayoutItem* i : FItems)
        if (!i->isEmpty()) widest = std::max(widest, i->sizeHint().width());
    const int w = FMaxColumns * widest + (FMaxColumns - 1) * Spacing() + m.left() + m.right();
    return {w, DoLayout(QRect(0, 0, w, 0), false)};
}

void TFlowGridLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    DoLayout(Rect, true);
}

int TFlowGridLayout::DoLayout(const QRect& Rect, bool Apply) const {
    const QMargins m = contentsMargins();
    const QRect r = Rect.marginsRemoved(m);
    // ColumnsFor gets the full width because it takes the margins off itself; passing r.width()
    // would subtract them twice.
    const int cols = ColumnsFor(Rect.width()), sp = Spacing();
    // Each column as wide as its widest item needs; what is left is shared out evenly.
    std::vector<int> widths = ColumnMinimums(cols);
    int used = (cols - 1) * sp;
    for (int v : widths)
        used += v;
    const int extra = std::max(0, r.width() - used);
    std::vector<int> x(static_cast<size_t>(cols), r.x());
    for (int c = 0; c < cols; ++c) {
        // The remainder of the division goes one pixel each to the leftmost columns: 11 spare
        // pixels over 3 columns add 4, 4 and 3, so the row fills the width exactly.
        widths[static_cast<size_t>(c)] += extra / cols + (c < extra % cols ? 1 : 0);
        if (c > 0)
            x[static_cast<size_t>(c)] =
                x[static_cast<size_t>(c - 1)] + widths[static_cast<size_t>(c - 1)] + sp;
    }
    // Row by row; an item lower than its row sits in the row's middle (a label beside a button). An
    // item whose height follows its width (a caption over its control when narrow) gets what it
    // needs at its column's width.
    std::vector<QLayoutItem*> row;
    int y = r.y();
    auto height = [&](QLayoutItem* i, size_t c) {
        // The height depends on the final column width, so widths must be complete before any row
        // is ended.
        const int h = i->hasHeightForWidth() ? i->heightForWidth(widths[c]) : i->sizeHint().height();
        return std::max(h, i->minimumSize().height());
    };
    // Closes the collected row: finds its tallest item, centres the others against it and moves y
    // below it. In a row 30 high, an item 20 high starts 5 pixels down. With Apply false only y
    // advances.
    auto endRow = [&] {
        std::vector<int> h(row.size());
        int rowHeight = 0;
        for (size_t c = 0; c < row.size(); ++c)
            rowHeight = std::max(rowHeight, h[c] = height(row[c], c));
        if (Apply)
            for (size_t c = 0; c < row.size(); ++c)
                row[c]->setGeometry(QRect(x[c], y + (rowHeight - h[c]) / 2, widths[c], h[c]));
        y += rowHeight + sp;
        row.clear();
    };
    for (QLayoutItem* i : FItems) {
        if (i->isEmpty()) continue;
        row.push_back(i);
        if (static_cast<int>(row.size()) == cols) endRow();
    }
    // The last row may hold fewer items than there are columns and still has to be placed and
    // counted.
    if (!row.empty()) endRow();
    if (y > r.y()) y -= sp; // no spacing after the last row
    return y - r.y() + m.top() + m.bottom();
}

} // namespace lw
