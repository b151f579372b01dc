#pragma once
// A palette of colour cells laid out in rows at CellSize. The colours are kept as colour texts
// (Colors: "clRed", "$00FF8000", ...) with a parallel list of names. A left press on a cell selects
// it and tells whether that was a different cell than the one selected before; the cell under the
// pointer is tracked for the hint, which is HintFormat filled for that cell's colour.
//
// Colours are TColor ($00BBGGRR). Main thread only.
#include <QStringList>
#include <QWidget>

#include <functional>

#include "uUtilsColor.h"

namespace lw {

class TmbColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TmbColorPalette(QWidget* Parent = nullptr);

    int CellSize() const { return FCellSize; }
    void SetCellSize(int S);
    const QStringList& Colors() const { return FColors; }
    void SetColors(const QStringList& C);
    const QStringList& Names() const { return FNames; }
    void SetNames(const QStringList& N) { FNames = N; }
    int Count() const { return int(FColors.size()); }
    // clNone for an index the list does not have; a text that is no colour reads as white.
    TColor GetColor(int Index) const;
    void SetColorText(int Index, TColor C);
    int SelectedCell() const { return FSelectedCell; }
    void SetSelectedCell(int Index);
    TColor GetSelectedColor() const { return GetColor(FSelectedCell); }
    // The cell under the mouse cursor, -1 when none.
    int CellUnderCursor() const { return FCellUnderCursor; }
    int CellAt(QPoint P) const;
    QRect CellRect(int Index) const;
    // The last left press selected another cell than the one selected before.
    bool PressedDifferentCell() const { return FPressedDifferentCell; }
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& F) { FHintFormat = F; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int W) const override;

    std::function<void(QObject*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void(QObject*)> OnSelectedCellChange;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* E) override;

private:
    int Columns() const;

    int FCellSize = 30;
    QStringList FColors, FNames;
    int FSelectedCell = -1;
    int FCellUnderCursor = -1;
    bool FPressedDifferentCell = false;
    QString FHintFormat = "RGB (%r, %g, %b) Hex: %hex";
};

} // namespace lw
