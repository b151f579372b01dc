/*
 * Computes where a sheet of c by r units fits in a box, draws it into an image and shows that
 * image in a view. SetShape and resizing both go through Rebuild, which refreshes the rectangle
 * and the image together; painting only copies the image and lets OnDrawOver add to it. A screen
 * reader gets the view's description through an accessible interface registered with the first
 * view.
 */
#include "uPaperShape.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lw {

// Tries the full height first and falls back to the width less 10 pixels. A 2 x 1 sheet in a 100 x
// 60 box would be 119 wide, so it becomes 90 x 44 at (5, 8); a 1 x 1 sheet there is 59 x 60 at
// (20, 0).
QRect PaperShapeRect(int c, int r, QSize Box) {
    c = std::max(1, c);
    r = std::max(1, r);
    const double aspect = double(c) / double(r);
    int h = Box.height();
    int w = int(std::lround(h * aspect)) - 1;
    if (w >= Box.width()) {
        w = Box.width() - 10;
        h = int(std::lround(w / aspect)) - 1;
    }
    // In a box about 10 pixels wide or less the width above can drop to zero or below.
    w = std::max(1, w);
    h = std::max(1, h);
    return QRect((Box.width() - w) / 2, (Box.height() - h) / 2, w, h);
}

QImage DrawPaperShape(QSize Size, int c, int r, bool Grid, QRgb GridColor) {
    // At least one pixel, since a painter cannot work on a null image.
    QImage img(Size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    const int w = img.width(), h = img.height();
    QPainter p(&img);
    p.setPen(QColor::fromRgba(0xFF7F7F7Fu));
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(QColor::fromRgba(GridColor));
    const int rows = Grid ? std::max(1, r) : 1, cols = Grid ? std::max(1, c) : 1;
    for (int i = 1; i <= rows; ++i) {
        // Computed from the full height each time, so rounding does not add up: 4 rows in 41
        // pixels give 10, 20 and 30.
        const int y = int(double(i) / rows * h);
        p.drawLine(1, y, w - 1, y);
    }
    for (int j = 1; j <= cols; ++j) {
        const int x = int(double(j) / cols * w);
        p.drawLine(x, 1, x, h - 1);
    }
    return img;
}

namespace {

// A screen reader reads the sheet as a picture whose value is its size and aspect ratio.
class TPaperShapeAccessible : public QAccessibleWidget {
public:
    explicit TPaperShapeAccessible(QWidget* W) : QAccessibleWidget(W, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description) {
            const QString d = widget()->accessibleDescription();
            return d.isEmpty() ? widget()->toolTip() : d;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* PaperShapeAccessibleFactory(const QString&, QObject* Object) {
    if (auto* v = qobject_cast<TPaperShapeView*>(Object)) return new TPaperShapeAccessible(v);
    // Null lets Qt go on to other factories for objects that are not this view.
    return nullptr;
}

} // namespace

TPaperShapeView::TPaperShapeView(QWidget* Parent) : QWidget(Parent) {
    static const bool installed = [] {
        QAccessible::installFactory(PaperShapeAccessibleFactory);
        return true;
    }();
    (void)installed;
    setMinimumSize(24, 16);
}

void TPaperShapeView::SetShape(int c, int r, bool Grid, QRgb GridColor) {
    FC = std::max(1, c);
    FR = std::max(1, r);
    FGrid = Grid;
    FGridColor = GridColor;
    Rebuild();
}

void TPaperShapeView::ClearShape() {
    // FC at 0 marks the empty shape: HasShape and Rebuild test it, so a later resize does not
    // bring the sheet back.
    FC = FR = 0;
    FImage = QImage();
    update();
}

void TPaperShapeView::Rebuild() {
    if (FC <= 0) return;
    FSheet = PaperShapeRect(FC, FR, size());
    FImage = DrawPaperShape(FSheet.size(), FC, FR, FGrid, FGridColor);
    update();
}

// The sheet is drawn anew for the new size, not stretched, which keeps its lines one pixel wide.
void TPaperShapeView::resizeEvent(QResizeEvent*) {
    Rebuild();
}

void TPaperShapeView::paintEvent(QPaintEvent*) {
    if (FImage.isNull()) return;
    QPainter p(this);
    p.drawImage(FSheet.topLeft(), FImage);
    if (OnDrawOver) OnDrawOver(p, FSheet);
}

} // namespace lw
