// Cursor images drawn with QPainter: dark strokes with a light outline, 32 x 32.
#include "uCursorImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>

#include "uCursorManager.h"

namespace lw {

namespace {

// The shapes and hot spots below are written in pixels of this square, with (16, 16) as its
// middle, so another size would need them all redrawn.
constexpr int kSize = 32;

// Draws the path twice: a wide light outline under a narrow dark line.
QPixmap Stroked(const QPainterPath& path, bool filledDark = false) {
    QPixmap pm(kSize, kSize);
    // A new pixmap holds undefined pixels, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // The 1.6 line over the 4.0 one leaves about 1.2 pixels of white on either side.
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (filledDark) p.setBrush(Qt::black);
    p.drawPath(path);
    return pm;
}

// Adds a shaft and an open head: d is the unit direction and n its perpendicular, so the head's
// ends lie 5 back from the tip and 4 to either side. From (16, 16) to (16, 3), d is (0, -1), n is
// (1, 0) and the ends are (20, 8) and (12, 8).
void Arrow(QPainterPath& path, QPointF from, QPointF to) {
    path.moveTo(from);
    path.lineTo(to);
    // The floor of 1 keeps a zero-length arrow from dividing by zero.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    path.moveTo(to - d * 5 + n * 4);
    path.lineTo(to);
    path.lineTo(to - d * 5 - n * 4);
}

QCursor Make(int id) {
    const QPointF c(16, 16);
    QPainterPath path;
    switch (id) {
    case crPanning: // an open hand: palm and four fingers
        path.addRoundedRect(QRectF(9, 15, 14, 11), 4, 4);
        for (int i = 0; i < 4; ++i) {
            const double x = 10.5 + i * 3.6;
            path.moveTo(x, 16);
            // The two outer fingers are 3 shorter: the tips lie at y 10, 7, 7 and 10.
            path.lineTo(x, 7 + (i == 0 || i == 3 ? 3 : 0));
        }
        path.moveTo(9, 20);
        path.lineTo(5, 15);
        return QCursor(Stroked(path), 16, 16);
    case crZoomInt: // a magnifier with a plus
        path.addEllipse(QPointF(13, 13), 8, 8);
        path.moveTo(19, 19);
        path.lineTo(28, 28);
        path.moveTo(9, 13);
        path.lineTo(17, 13);
        path.moveTo(13, 9);
        path.lineTo(13, 17);
        // The hot spot is the centre of the lens, not of the image.
        return QCursor(Stroked(path), 13, 13);
    case crMove: // four arrows from a small square
        path.addRect(QRectF(13, 13, 6, 6));
        Arrow(path, c + QPointF(0, -4), c + QPointF(0, -14));
        Arrow(path, c + QPointF(0, 4), c + QPointF(0, 14));
        Arrow(path, c + QPointF(-4, 0), c + QPointF(-14, 0));
        Arrow(path, c + QPointF(4, 0), c + QPointF(14, 0));
        return QCursor(Stroked(path), 16, 16);
    case crRotate: { // three quarters of a circle with an arrow head
        path.arcMoveTo(QRectF(6, 6, 20, 20), 90);
        // Angles run counter-clockwise from three o'clock, so the arc goes from the top through
        // the left and the bottom to (26, 16), where the head is drawn.
        path.arcTo(QRectF(6, 6, 20, 20), 90, 270);
        const QPointF end(26, 16);
        path.moveTo(end + QPointF(-4, -4));
        path.lineTo(end);
        path.lineTo(end + QPointF(4, -4));
        return QCursor(Stroked(path), 16, 16);
    }
    case crVerticalDrag:
        Arrow(path, c, c + QPointF(0, -13));
        Arrow(path, c, c + QPointF(0, 13));
        return QCursor(Stroked(path), 16, 16);
    case crVertHoriDrag:
        Arrow(path, c, c + QPointF(0, -13));
        Arrow(path, c, c + QPointF(0, 13));
        Arrow(path, c, c + QPointF(-13, 0));
        Arrow(path, c, c + QPointF(13, 0));
        return QCursor(Stroked(path), 16, 16);
    case crBrush: // a ring
        path.addEllipse(c, 6, 6);
        return QCursor(Stroked(path), 16, 16);
    case crNone:
        return QCursor(Qt::BlankCursor);
    case crNo:
        return QCursor(Qt::ForbiddenCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

QCursor CanvasCursor(int cursor) {
    // Images are made at first use and kept until the program ends; an unknown number is stored
    // too, as the arrow. QPixmap needs a running QGuiApplication, so the first call must come
    // after it exists.
    static std::map<int, QCursor> cache;
    auto it = cache.find(cursor);
    if (it == cache.end()) it = cache.emplace(cursor, Make(cursor)).first;
    return it->second;
}

} // namespace lw
