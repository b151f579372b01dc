/*
 * Draws one picture per call into a new transparent image. Size is in logical pixels, and the
 * lengths are fractions of its sides, mostly of the shorter one, measured from the centre, so one
 * recipe serves different sizes. The switch starts with an outline pen already set; the filled
 * shapes replace it with a brush.
 */
#include "uWidgetGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lw {

QImage DrawGlyph(TGlyphRole Role, QSize Size, QColor Color, double Dpr) {
    // The buffer is in device pixels: 16 x 16 at a ratio of 1.25 gives 20 x 20. The minimum of 1
    // keeps the image paintable when a side rounds to 0.
    const QSize px(std::max(1, static_cast<int>(std::lround(Size.width() * Dpr))),
                   std::max(1, static_cast<int>(std::lround(Size.height() * Dpr))));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    img.fill(Qt::transparent);
    // Set before the painter is opened, so that all coordinates below are logical pixels.
    img.setDevicePixelRatio(Dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = Size.width(), h = Size.height();
    const double s = std::min(w, h);
    const QPointF c(w / 2, h / 2);
    // A tenth of the shorter side, but at least 1 so small pictures stay visible: 1.6 at 16, 1 at
    // 8.
    QPen pen(Color, std::max(1.0, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (Role) {
    case TGlyphRole::grClose: {
        const double r = s * 0.35;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    }
    case TGlyphRole::grEyeOpen:
    case TGlyphRole::grEyeClosed: {
        const double rx = s * 0.42, ry = s * 0.24;
        QPainterPath lid;
        lid.moveTo(c + QPointF(-rx, 0));
        // A quadratic curve gets halfway to its control point, so 2 * ry makes the lid ry high.
        lid.quadTo(c + QPointF(0, -2 * ry), c + QPointF(rx, 0));
        if (Role == TGlyphRole::grEyeOpen) {
            lid.quadTo(c + QPointF(0, 2 * ry), c + QPointF(-rx, 0));
            p.drawPath(lid);
            p.setBrush(Color);
            p.drawEllipse(c, s * 0.1, s * 0.1);
        } else {
            // A closed lid: the lower arc with lashes.
            QPainterPath closed;
            closed.moveTo(c + QPointF(-rx, 0));
            closed.quadTo(c + QPointF(0, 2 * ry), c + QPointF(rx, 0));
            p.drawPath(closed);
            for (double t : {-0.5, 0.0, 0.5}) {
                // The arc at t * rx lies ry * (1 - t * t) below the centre; 0.95 starts the lash
                // just inside it.
                const QPointF a = c + QPointF(t * rx, ry * (1 - t * t) * 0.95);
                p.drawLine(a, a + QPointF(t * s * 0.08, s * 0.12));
            }
        }
        break;
    }
    case TGlyphRole::grUp:
    case TGlyphRole::grDown: {
        const double r = std::min(w * 0.3, h * 0.3);
        // y grows downwards, so -1 puts the tip above the base.
        const double dir = Role == TGlyphRole::grUp ? -1 : 1;
        QPolygonF tri;
        tri << c + QPointF(-r, -dir * r * 0.5) << c + QPointF(r, -dir * r * 0.5)
            << c + QPointF(0, dir * r * 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Color);
        p.drawPolygon(tri);
        break;
    }
    case TGlyphRole::grOptions: {
        p.setPen(Qt::NoPen);
        p.setBrush(Color);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(c + QPointF(i * s * 0.25, 0), s * 0.08, s * 0.08);
        break;
    }
    case TGlyphRole::grLamp: {
        p.setPen(Qt::NoPen);
        QColor glow = Color;
        glow.setAlpha(Color.alpha() / 3);
        p.setBrush(glow);
        p.drawEllipse(c, s * 0.32, s * 0.32);
        p.setBrush(Color);
        p.drawEllipse(c, s * 0.2, s * 0.2);
        break;
    }
    case TGlyphRole::grLight:
    case TGlyphRole::grHeavy: {
        // A stroke of paint: thin and pale at the light end, broad and full at the heavy end.
        QColor fill = Color;
        // Two fifths of the opacity: 255 becomes 102.
        if (Role == TGlyphRole::grLight) fill.setAlpha(Color.alpha() * 2 / 5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const double r = Role == TGlyphRole::grLight ? s * 0.14 : s * 0.3;
        p.drawEllipse(c, r, r);
        break;
    }
    }
    return img;
}

} // namespace lw
