#pragma once
// The small drawing of a paper's shape that the paper-operations panel and the paper size dialog
// show: a white sheet of c by r units with a grey frame, centred in its box and kept at its aspect
// ratio, with a grid of one line per unit (or, without the grid, lines along the far edges only).
#include <QImage>
#include <QWidget>

#include <functional>

namespace lw {

// Where the sheet of c x r lies in a box of the given size (c and r are at least 1).
QRect PaperShapeRect(int c, int r, QSize Box);
// The sheet at the given size: opaque white, a one-pixel $FF7F7F7F frame and the grid lines in
// GridColor (ARGB).
QImage DrawPaperShape(QSize Size, int c, int r, bool Grid, QRgb GridColor);

class TPaperShapeView : public QWidget {
    Q_OBJECT
public:
    explicit TPaperShapeView(QWidget* Parent = nullptr);
    // c x r units (values below 1 count as 1); an empty shape draws nothing.
    void SetShape(int c, int r, bool Grid, QRgb GridColor);
    void ClearShape();
    bool HasShape() const { return FC > 0; }
    QRect SheetRect() const { return FSheet; }
    const QImage& Sheet() const { return FImage; }
    // Drawn over the sheet (painter, the sheet's rectangle in the view).
    std::function<void(QPainter&, const QRect&)> OnDrawOver;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void Rebuild();
    int FC = 0, FR = 0;
    bool FGrid = false;
    QRgb FGridColor = 0;
    QRect FSheet;
    QImage FImage;
};

} // namespace lw
