/*
 * Draws the selection marks through DrawSelMarker, which picks one of four shapes. The circle and
 * the square share InvertedOutline and grow with the marker scale; the two cross shapes have fixed
 * pixel sizes and take the inverse of the colour passed in. The scale is one global value, read
 * anew at each drawing.
 */
#include "uSelPropUtils.h"

#include <QPainterPath>

#include <cmath>

namespace lw {

namespace {

float GMarkerScale = 1.0f;

QColor Inverse(TColor c) {
    c = ColorToRGB(c);
    return QColor(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

// An outline that inverts what lies under it, in the bounds (l, t, r, b) with r and b excluded.
void InvertedOutline(QPainter& P, int l, int t, int r, int b, bool Ellipse) {
    P.save();
    // The raster operation flips the pixels below and ignores the pen's black.
    P.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPen pen(Qt::black);
    pen.setWidth(std::max(1, MarkerS(1)));
    P.setPen(pen);
    P.setBrush(Qt::NoBrush);
    // Qt's one-pixel outline of a QRect reaches one pixel past its width, hence the minus one: l =
    // 45 and r = 55 cover columns 45 to 54.
    const QRect box(l, t, r - l - 1, b - t - 1);
    if (Ellipse)
        P.drawEllipse(box);
    else
        P.drawRect(box);
    P.restore();
}

} // namespace

void SetMarkerScale(float Scale) {
    GMarkerScale = Scale;
}

float MarkerScale() {
    return GMarkerScale;
}

int MarkerS(int n) {
    // A scale of 1.5 turns 5 into 7.5 and so into 8.
    return int(std::nearbyint(double(GMarkerScale) * n));
}

void DrawSelCirc(QPainter& P, int X, int Y) {
    const int r = MarkerS(5);
    InvertedOutline(P, X - r, Y - r, X + r, Y + r, true);
}

void DrawSelSquare(QPainter& P, int X, int Y) {
    const int r = MarkerS(5);
    InvertedOutline(P, X - r, Y - r, X + r, Y + r, false);
}

void DrawSelCross(QPainter& P, int X, int Y, TColor C) {
    const QColor c = Inverse(C);
    // The bars leave columns X - 5 to X + 3 free between them, so the chosen colour stays visible.
    const int L = X - 10, T = Y - 10, R = X + 9, B = Y + 9;
    auto bar = [&](int l, int t, int r, int b) { P.fillRect(QRect(l, t, r - l, b - t), c); };
    bar(L, T + 8, L + 5, T + 11);
    bar(L + 8, T, L + 11, T + 5);
    bar(R - 5, T + 8, R, T + 11);
    bar(L + 8, B - 5, L + 11, B);
}

void DrawSelCrossCirc(QPainter& P, int X, int Y, TColor C) {
    P.save();
    QPainterPath clip;
    clip.addRect(X - 6, Y - 6, 12, 12);
    QPainterPath cut;
    cut.addRect(X - 6, Y - 1, 12, 2);
    cut.addRect(X - 1, Y - 6, 2, 12);
    // Taking a two-pixel cross out of the 12 by 12 box leaves four corners, so the rings below
    // show as arcs.
    P.setClipPath(clip.subtracted(cut), Qt::IntersectClip);
    P.setPen(Inverse(C));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QRect(X - 5, Y - 5, 10 - 1, 10 - 1));
    P.drawEllipse(QRect(X - 4, Y - 4, 8 - 1, 8 - 1));
    P.restore();
}

void DrawSelMarker(QPainter& P, TMarkerStyle Style, int X, int Y, TColor C) {
    switch (Style) {
    case TMarkerStyle::msCircle:
        DrawSelCirc(P, X, Y);
        break;
    case TMarkerStyle::msSquare:
        DrawSelSquare(P, X, Y);
        break;
    case TMarkerStyle::msCross:
        DrawSelCross(P, X, Y, C);
        break;
    case TMarkerStyle::msCrossCirc:
        DrawSelCrossCirc(P, X, Y, C);
        break;
    }
}

} // namespace lw
