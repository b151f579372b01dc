#pragma once
// A grid that wraps: its items keep their order, row by row, in as many columns as fit the width
// (at most the column count asked for, at least one), each column at least as wide as its widest
// item needs, the rest of the width shared out evenly. A narrow panel, a large interface scale or a long
// translated caption gives fewer columns and more rows, never a clipped caption or a panel wider than its
// window.
#include <QLayout>

#include <vector>

namespace lw {

class TFlowGridLayout : public QLayout {
public:
    explicit TFlowGridLayout(int MaxColumns, QWidget* Parent = nullptr);
    ~TFlowGridLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override;
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& Rect) override;

    int MaxColumns() const { return FMaxColumns; }
    // The columns the items take at a width (margins included).
    int ColumnsFor(int Width) const;

private:
    int Spacing() const;
    static int MinimumWidth(const QLayoutItem* Item);
    // Per column, the widest minimum of its items when they run in Columns columns.
    std::vector<int> ColumnMinimums(int Columns) const;
    int WidestMinimum() const;
    // Lays the items out in Rect (or only measures): the height used.
    int DoLayout(const QRect& Rect, bool Apply) const;
    std::vector<QLayoutItem*> FItems;
    int FMaxColumns;
};

} // namespace lw
