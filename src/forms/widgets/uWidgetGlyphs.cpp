/*
 * Draws small vector pictures by role into a transparent image, and can set one of them into a
 * line of rich text. DrawGlyph sizes the image, prepares a painter in logical units and draws the
 * basic roles itself; it hands the tab roles to DrawTabGlyph and the rest to DrawHUDGlyph. Shapes
 * are mostly placed as fractions of the shorter side around the centre, so they scale with the
 * size asked for. The helpers change the pen and brush freely, because the painter serves a single
 * glyph. Nothing is cached: each call paints anew.
 */
#include "uWidgetGlyphs.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lw {

namespace {
// The HUD's pictures: s is the shorter side, c the centre.
void DrawHUDGlyph(QPainter& p, TGlyphRole Role, double w, double h, QColor Color) {
    const double s = std::min(w, h);
    const QPointF c(w / 2, h / 2);
    QPen pen(Color, std::max(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Has to come first in a case, since the dark ground would cover what was drawn before. It
    // leaves the thin pen and an empty brush behind, so shapes drawn next are outlines until a
    // case sets a brush.
    auto disc = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(32, 32, 36, 210));
        p.drawEllipse(c, s * 0.46, s * 0.46);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    // Offsets are fractions of s from the centre, with y growing downwards: in a 100 by 100 glyph
    // at(0.24, -0.09) is the point (74, 41).
    auto at = [&](double x, double y) { return c + QPointF(x * s, y * s); };
    switch (Role) {
    case TGlyphRole::grIconOpen: {
        disc();
        QPainterPath f;
        // The folder's outline runs along the tab at -0.14, slopes down to the lower top edge at
        // -0.09, and closes around the body.
        f.moveTo(at(-0.24, -0.14));
        f.lineTo(at(-0.08, -0.14));
        f.lineTo(at(-0.03, -0.09));
        f.lineTo(at(0.24, -0.09));
        f.lineTo(at(0.24, 0.17));
        f.lineTo(at(-0.24, 0.17));
        f.closeSubpath();
        p.drawPath(f);
        p.drawLine(at(-0.24, -0.02), at(0.24, -0.02));
        break;
    }
    case TGlyphRole::grIconSave: {
        disc();
        p.drawRoundedRect(QRectF(at(-0.2, -0.2), at(0.2, 0.2)), s * 0.03, s * 0.03);
        // The upper inset starts on the body's top edge and the lower one ends on its bottom edge,
        // so each shares a side with the outline.
        p.drawRect(QRectF(at(-0.11, -0.2), at(0.09, -0.07)));
        p.drawRect(QRectF(at(-0.12, 0.04), at(0.12, 0.2)));
        break;
    }
    case TGlyphRole::grIconClear: {
        disc();
        p.drawLine(at(-0.2, -0.13), at(0.2, -0.13));
        p.drawLine(at(-0.06, -0.19), at(0.06, -0.19));
        QPainterPath bin;
        // The path is left open at the top, under the lid drawn as separate lines.
        bin.moveTo(at(-0.15, -0.09));
        bin.lineTo(at(-0.11, 0.21));
        bin.lineTo(at(0.11, 0.21));
        bin.lineTo(at(0.15, -0.09));
        p.drawPath(bin);
        // The lower ends are drawn in to 0.8 of x, from 0.05 to 0.04, so the ribs lean with the
        // tapering sides.
        for (double x : {-0.05, 0.05})
            p.drawLine(at(x, -0.03), at(x * 0.8, 0.15));
        break;
    }
    case TGlyphRole::grIconViewReset: {
        disc();
        const double a = 0.2, b = 0.09;
        // One corner mirrored into four by the signs. For sx and sy of 1 the arms run from (0.2,
        // 0.2) to (0.11, 0.2) and to (0.2, 0.11).
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                p.drawLine(at(sx * a, sy * a), at(sx * (a - b), sy * a));
                p.drawLine(at(sx * a, sy * a), at(sx * a, sy * (a - b)));
            }
        p.setBrush(Color);
        p.drawEllipse(c, s * 0.04, s * 0.04);
        break;
    }
    case TGlyphRole::grIconDry: {
        disc();
        // Both barbs end where the shaft does, at (0, 0.08), which leaves a gap above the ground
        // line at 0.17.
        p.drawLine(at(0, -0.2), at(0, 0.08));
        p.drawLine(at(-0.09, -0.01), at(0, 0.08));
        p.drawLine(at(0.09, -0.01), at(0, 0.08));
        p.drawLine(at(-0.2, 0.17), at(0.2, 0.17));
        break;
    }
    case TGlyphRole::grIconUndo:
    case TGlyphRole::grIconRedo: {
        disc();
        // Redo is undo mirrored left to right: m multiplies x alone, so the start at -0.16 moves
        // to 0.16 at the same height.
        const double m = Role == TGlyphRole::grIconUndo ? 1 : -1;
        QPainterPath a;
        a.moveTo(at(-0.16 * m, -0.06));
        a.cubicTo(at(-0.02 * m, -0.2), at(0.24 * m, -0.12), at(0.2 * m, 0.06));
        a.cubicTo(at(0.17 * m, 0.16), at(0.05 * m, 0.2), at(-0.04 * m, 0.17));
        p.drawPath(a);
        QPolygonF head;
        head << at(-0.22 * m, -0.1) << at(-0.08 * m, -0.16) << at(-0.1 * m, 0.02);
        // Set after the arc is drawn; with a brush in place drawPath would also fill the area
        // between the open curve and its chord.
        p.setBrush(Color);
        p.drawPolygon(head);
        break;
    }
    case TGlyphRole::grIconEraser: {
        disc();
        p.save();
        // The origin moves to the centre so that the rotation turns the shape in place.
        // Coordinates up to the restore are therefore plain multiples of s; at() would add the
        // centre a second time.
        p.translate(c);
        p.rotate(-35);
        p.drawRoundedRect(QRectF(-s * 0.22, -s * 0.1, s * 0.44, s * 0.2), s * 0.03, s * 0.03);
        p.setBrush(Color);
        // Fills the left 0.16 of the 0.44 length over the outline, so one end looks solid.
        p.drawRoundedRect(QRectF(-s * 0.22, -s * 0.1, s * 0.16, s * 0.2), s * 0.03, s * 0.03);
        p.restore();
        break;
    }
    case TGlyphRole::grIconBrush: {
        disc();
        p.save();
        p.translate(c);
        // Positive angles turn clockwise on screen, so the handle, drawn upwards, leans to the
        // upper right and the tip points to the lower left.
        p.rotate(40);
        p.drawLine(QPointF(0, -s * 0.26), QPointF(0, -s * 0.02));
        QPainterPath tip;
        tip.moveTo(-s * 0.06, 0);
        tip.cubicTo(-s * 0.08, s * 0.12, -s * 0.02, s * 0.2, 0, s * 0.26);
        tip.cubicTo(s * 0.02, s * 0.2, s * 0.08, s * 0.12, s * 0.06, 0);
        tip.closeSubpath();
        p.setBrush(Color);
        p.drawPath(tip);
        p.restore();
        break;
    }
    case TGlyphRole::grIconMouseWheel: {
        disc();
        // A corner radius of 0.12 on a half width of 0.13 makes the ends almost half circles.
        p.drawRoundedRect(QRectF(at(-0.13, -0.2), at(0.13, 0.2)), s * 0.12, s * 0.12);
        p.drawLine(at(0, -0.12), at(0, -0.04));
        break;
    }
    case TGlyphRole::grIconDial: {
        disc();
        p.drawEllipse(c, s * 0.2, s * 0.2);
        // The mark starts on the rim at the top and reaches half way to the centre.
        p.drawLine(at(0, -0.2), at(0, -0.1));
        break;
    }
    case TGlyphRole::grTuftUI: {
        p.setPen(Qt::NoPen);
        p.setBrush(Color);
        // Follows the full width and height, not the shorter side: 60 by 20 gives a plate of 58 by
        // 18 with corner radius 6.
        p.drawRoundedRect(QRectF(0, 0, w, h).adjusted(1, 1, -1, -1), h * 0.3, h * 0.3);
        break;
    }
    case TGlyphRole::grWaterDrop: {
        p.setPen(Qt::NoPen);
        p.setBrush(Color);
        QPainterPath d;
        // Uses w and h separately, so the drop stretches with the size. The first and last curves
        // leave and reach the top point vertically, which makes it a sharp tip.
        d.moveTo(w / 2, h * 0.04);
        d.cubicTo(w * 0.5, h * 0.3, w * 0.95, h * 0.5, w * 0.95, h * 0.7);
        d.cubicTo(w * 0.95, h * 0.88, w * 0.75, h * 0.98, w / 2, h * 0.98);
        d.cubicTo(w * 0.25, h * 0.98, w * 0.05, h * 0.88, w * 0.05, h * 0.7);
        d.cubicTo(w * 0.05, h * 0.5, w * 0.5, h * 0.3, w / 2, h * 0.04);
        p.drawPath(d);
        break;
    }
    // A role without a case in DrawGlyph or here ends up as a fully transparent image.
    default:
        break;
    }
}

// The page tabs' pictures: outlines in the pen's colour on a transparent ground.
void DrawTabGlyph(QPainter& p, TGlyphRole Role, double s, QPointF c, const QColor& Color) {
    const auto at = [s, c](double x, double y) { return c + QPointF(x * s, y * s); };
    // Copies the caller's pen to keep its colour and round ends, and thins it from s / 10 to s /
    // 14: at 28 pixels, 2 instead of 2.8.
    QPen pen = p.pen();
    pen.setWidthF(std::max(1.0, s / 14));
    p.setPen(pen);
    switch (Role) {
    case TGlyphRole::grTabPaperMaterial: {
        // A sheet with the grain of its surface.
        p.drawRect(QRectF(at(-0.36, -0.36), at(0.36, 0.36)));
        for (double y : {-0.16, 0.0, 0.16}) {
            QPainterPath wave;
            wave.moveTo(at(-0.22, y));
            // The control points pull first above and then below y, giving a ripple that ends in a
            // short straight rise.
            wave.cubicTo(at(-0.1, y - 0.08), at(0.0, y + 0.08), at(0.1, y));
            wave.lineTo(at(0.22, y - 0.04));
            p.drawPath(wave);
        }
        break;
    }
    case TGlyphRole::grTabPaperOperation: {
        // A sheet with a folded corner and a tilt arrow.
        QPainterPath sheet;
        sheet.moveTo(at(-0.34, -0.38));
        sheet.lineTo(at(0.14, -0.38));
        sheet.lineTo(at(0.34, -0.18));
        sheet.lineTo(at(0.34, 0.38));
        sheet.lineTo(at(-0.34, 0.38));
        sheet.closeSubpath();
        p.drawPath(sheet);
        // These two lines meet at (0.14, -0.18) and form the flap under the slanted corner of the
        // outline.
        p.drawLine(at(0.14, -0.38), at(0.14, -0.18));
        p.drawLine(at(0.14, -0.18), at(0.34, -0.18));
        p.drawLine(at(-0.18, 0.2), at(0.16, -0.06));
        QPolygonF head;
        head << at(0.2, -0.1) << at(0.04, -0.08) << at(0.16, 0.04);
        p.setBrush(Color);
        p.drawPolygon(head);
        break;
    }
    case TGlyphRole::grTabLayers: {
        // Three sheets stacked in perspective.
        for (double dy : {0.24, 0.0}) {
            QPolygonF sheet;
            sheet << at(-0.4, dy) << at(0, dy + 0.16) << at(0.4, dy);
            p.drawPolyline(sheet);
        }
        QPolygonF top;
        top << at(0, -0.4) << at(0.4, -0.24) << at(0, -0.08) << at(-0.4, -0.24);
        p.drawPolygon(top);
        break;
    }
    case TGlyphRole::grTabBrush: {
        p.save();
        p.translate(c);
        p.rotate(40);
        // The same construction as the HUD brush but larger, with a handle reaching 0.42 instead
        // of 0.26, as there is no disc to stay inside.
        p.drawLine(QPointF(0, -s * 0.42), QPointF(0, -s * 0.04));
        QPainterPath tip;
        tip.moveTo(-s * 0.1, 0);
        tip.cubicTo(-s * 0.13, s * 0.2, -s * 0.03, s * 0.32, 0, s * 0.42);
        tip.cubicTo(s * 0.03, s * 0.32, s * 0.13, s * 0.2, s * 0.1, 0);
        tip.closeSubpath();
        p.setBrush(Color);
        p.drawPath(tip);
        p.restore();
        break;
    }
    case TGlyphRole::grTabPaintLoad: {
        // A palette with its wells.
        QPainterPath palette;
        palette.addEllipse(c, s * 0.4, s * 0.32);
        QPainterPath thumb;
        thumb.addEllipse(at(0.16, 0.12), s * 0.08, s * 0.08);
        p.drawPath(palette.subtracted(thumb));
        p.drawEllipse(at(0.16, 0.12), s * 0.08, s * 0.08);
        // Filled without a pen, so the wells keep their radius of 0.06 instead of growing by half
        // a line width.
        p.setBrush(Color);
        p.setPen(Qt::NoPen);
        for (QPointF w : {at(-0.2, -0.06), at(-0.04, -0.16), at(0.16, -0.12), at(-0.16, 0.14)})
            p.drawEllipse(w, s * 0.06, s * 0.06);
        break;
    }
    case TGlyphRole::grTabAppMenu:
        for (double y : {-0.24, 0.0, 0.24})
            p.drawLine(at(-0.32, y), at(0.32, y));
        break;
    case TGlyphRole::grTabDebug: {
        // A beetle.
        p.drawEllipse(at(0, 0.06), s * 0.2, s * 0.28);
        p.drawEllipse(at(0, -0.3), s * 0.1, s * 0.08);
        // Three pairs of legs: sx mirrors each one, and the outer end lies 0.06 higher than the
        // joint at the body.
        for (double y : {-0.08, 0.08, 0.24})
            for (int sx : {-1, 1})
                p.drawLine(at(sx * 0.2, y), at(sx * 0.36, y - 0.06));
        break;
    }
    default:
        break;
    }
}
} // namespace

// Size is in logical pixels and the image holds Size times Dpr: 10 by 6 at 1.5 gives 15 by 9. At
// least one pixel each way is kept, since a QPainter cannot work on an empty image.
QImage DrawGlyph(TGlyphRole Role, QSize Size, QColor Color, double Dpr) {
    const QSize px(std::max(1, static_cast<int>(std::lround(Size.width() * Dpr))),
                   std::max(1, static_cast<int>(std::lround(Size.height() * Dpr))));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    img.fill(Qt::transparent);
    // Set before the painter opens, so that drawing is scaled by Dpr and the code below can go on
    // in logical units.
    img.setDevicePixelRatio(Dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = Size.width(), h = Size.height();
    const double s = std::min(w, h);
    const QPointF c(w / 2, h / 2);
    QPen pen(Color, std::max(1.0, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (Role) {
    case TGlyphRole::grMagnifier: {
        // A lens at the top left, the handle towards the bottom right.
        const double r = s * 0.26;
        const QPointF lens = c + QPointF(-s * 0.1, -s * 0.1);
        p.drawEllipse(lens, r, r);
        QPen handle(pen);
        handle.setWidthF(pen.widthF() * 1.8);
        p.setPen(handle);
        // The handle starts on the lens rim at 45 degrees, where both offsets are r / sqrt(2). For
        // s 100 the rim radius is 26, and the handle runs from about (58.4, 58.4) to (88, 88).
        const double d = r / std::sqrt(2.0);
        p.drawLine(lens + QPointF(d, d), c + QPointF(s * 0.38, s * 0.38));
        break;
    }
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
        // A quadratic curve rises half way to its control point, so a control at 2 * ry makes the
        // lid peak at ry.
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
                // The lower arc at x = t * rx lies ry * (1 - t * t) below the centre, so this puts
                // each lash root on it, drawn in slightly by 0.95. At t 0.5 that is three quarters
                // of ry before the factor.
                const QPointF a = c + QPointF(t * rx, ry * (1 - t * t) * 0.95);
                p.drawLine(a, a + QPointF(t * s * 0.08, s * 0.12));
            }
        }
        break;
    }
    case TGlyphRole::grUp:
    case TGlyphRole::grDown: {
        const double r = std::min(w * 0.3, h * 0.3);
        // y grows downwards, so -1 puts the tip above the base. At 10 by 6, r is 1.8 and the
        // triangle is 3.6 wide and 1.8 high.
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
        // A third of the colour's own alpha, 85 for an opaque one, so the halo stays weaker than
        // the core painted over it.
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
        // Multiplies before dividing to keep the integer precision: 255 becomes 102.
        if (Role == TGlyphRole::grLight) fill.setAlpha(Color.alpha() * 2 / 5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const double r = Role == TGlyphRole::grLight ? s * 0.14 : s * 0.3;
        p.drawEllipse(c, r, r);
        break;
    }
    case TGlyphRole::grTabPaperMaterial:
    case TGlyphRole::grTabPaperOperation:
    case TGlyphRole::grTabLayers:
    case TGlyphRole::grTabBrush:
    case TGlyphRole::grTabPaintLoad:
    case TGlyphRole::grTabAppMenu:
    case TGlyphRole::grTabDebug:
        DrawTabGlyph(p, Role, s, c, Color);
        break;
    default:
        DrawHUDGlyph(p, Role, w, h, Color);
        break;
    }
    return img;
}

// The result is HTML in both cases, so even a text without the mark comes back escaped.
QString GlyphRichText(const QString& Text, int LineHeight, QColor Color, double Dpr) {
    const QString mark = QString::fromUtf8(ZoomMark);
    if (!Text.contains(mark)) return Text.toHtmlEscaped();
    // A line height below 8, zero included, still gives a glyph of 8.
    const int side = std::max(8, LineHeight);
    const QImage glyph = DrawGlyph(TGlyphRole::grMagnifier, QSize(side, side), Color, Dpr);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    glyph.save(&buffer, "PNG");
    // The size given is the logical one while the PNG holds Dpr times as many pixels, so a side of
    // 20 at Dpr 2 shows 40 pixels in 20. Base64 has no percent sign, so the second arg finds just
    // the two %2 places.
    const QString img = QString("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\" "
                                "style=\"vertical-align: middle\">")
                            .arg(QString::fromLatin1(png.toBase64()))
                            .arg(side);
    QString out;
    // Splitting keeps empty parts, so n marks give n + 1 parts, and an image before every part but
    // the first restores each mark, also at the ends or side by side.
    const QStringList parts = Text.split(mark);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) out += img;
        // Escaped piece by piece, because escaping the joined string would turn the image tags
        // into visible text.
        out += parts[i].toHtmlEscaped();
    }
    return out;
}

} // namespace lw
