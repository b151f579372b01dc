/*
 * Paints the canvas HUD's pictures with QPainter and turns fonts into bitmap atlases with a glyph
 * table. Font making works in two passes: the first packs the characters into rows, which settles
 * the atlas height, and the second paints each one into its cell before the image becomes plain
 * 32-bit pixels. Named pictures are found by trying the icon table first and then the special
 * names one by one. Sizes given in design units are multiplied by the HUD's scale and kept at one
 * pixel or more.
 */
#include "uHUDPictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <map>

#include "uWidgetGlyphs.h"

namespace lw {

TPixels32 ToPixels32(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    TPixels32 p;
    p.SetSize(img.width(), img.height());
    // Copies row by row from QImage's scan lines into a packed array where row y starts at y *
    // width. The index is widened to size_t before multiplying so a large picture can't overflow
    // int. A null image has height 0 and copies nothing.
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(img.constScanLine(y)), img.width(),
                    &p.Pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width())]);
    return p;
}

TGLBitmapFontData MakeBitmapFont(const QFont& base, int pixelHeight) {
    QFont font = base;
    // Qt takes only pixel sizes above zero, so tiny or negative heights are raised to 4.
    font.setPixelSize(std::max(pixelHeight, 4));
    const QFontMetricsF fm(font);
    std::vector<uint32_t> codes;
    // Codes 127 to 159 are left out because they are control characters with nothing to draw.
    for (uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        codes.push_back(c);
    for (uint32_t c : {0x2026u, 0x2022u, 0x2013u, 0x2014u, 0x2190u, 0x2192u, 0x2714u, 0x2220u, 0x20ACu})
        codes.push_back(c);
    const uint32_t replacement = 0xFFFD;
    // The replacement must stay last: the painting loop reads its advance through Glyphs.back().
    codes.push_back(replacement);

    const int pad = 2;
    // All cells share one height, so a row can be closed by adding cellH. A font height of 18.4
    // gives 19 + 4 = 23.
    const int cellH = static_cast<int>(std::ceil(fm.height())) + 2 * pad;
    const int atlasW = 1024;
    TGLBitmapFontData data;
    data.LineHeight = static_cast<float>(fm.height());
    data.Replacement = replacement;
    // Layout in rows.
    int x = 0, y = 0;
    for (uint32_t cp : codes) {
        const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        // The replacement box is drawn by hand, so its width comes from the line height, not from
        // the font. At a height of 20 the advance is 12 and the cell is 12 + 4 + 2 = 18 wide.
        const double adv = cp == replacement ? fm.height() * 0.6 : fm.horizontalAdvance(s);
        const int cw = static_cast<int>(std::ceil(adv)) + 2 * pad + 2;
        // A cell is never split across rows: at x = 1010 a cell 18 wide would end at 1028, past
        // 1024, so it starts the next row.
        if (x + cw > atlasW) {
            x = 0;
            y += cellH;
        }
        TGLGlyph g;
        g.CodePoint = cp;
        g.X = x;
        g.Y = y;
        g.W = cw;
        g.H = cellH;
        // The offsets lead from the pen position back to the cell's corner and must match the
        // origin used when painting: 3 pixels to the left (pad + 1) and 2 up (pad) from the top of
        // the line.
        g.OffsetX = -static_cast<float>(pad) - 1.0f;
        g.OffsetY = -static_cast<float>(pad);
        // The advance keeps its fraction although the cell width is rounded up, so rounding does
        // not add up along a line of text.
        g.Advance = static_cast<float>(adv);
        data.Glyphs.push_back(g);
        x += cw;
    }
    // y is the top of the last row, so one more cell height closes the atlas.
    const int atlasH = y + cellH;
    QImage img(atlasW, atlasH, QImage::Format_ARGB32);
    // The clear ground is white at zero alpha, the same colour as the glyphs, so averaging
    // neighbouring pixels at an edge has no black to mix in.
    img.fill(QColor(255, 255, 255, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const TGLGlyph& g : data.Glyphs) {
        // drawText places text by its baseline, hence the ascent on top of the padding.
        const QPointF origin(g.X + pad + 1, g.Y + pad + fm.ascent());
        if (g.CodePoint == replacement) {
            // A hollow box: a character this font's atlas lacks.
            const double bw = data.Glyphs.back().Advance * 0.8;
            p.setBrush(Qt::NoBrush);
            // The box stands on the baseline and is three quarters of the ascent high. With an
            // advance of 12 it is 9.6 - 2 = 7.6 wide.
            p.drawRect(QRectF(origin.x() + 1, g.Y + pad + fm.ascent() * 0.25, bw - 2, fm.ascent() * 0.75));
            continue;
        }
        const uint32_t cp = g.CodePoint;
        p.drawText(origin, QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
    }
    p.end();
    data.Atlas = ToPixels32(img);
    return data;
}

// The program's brand: three washes of colour running into each other beside the name, 400 x 137 at
// scale 1, on a clear ground.
static QImage DrawLogo(double scale) {
    const QSize size(std::max(1, int(std::lround(400 * scale))), std::max(1, int(std::lround(137 * scale))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in the 400 x 137 design space, whatever the real image size.
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    const struct {
        QPointF Centre;
        QColor Colour;
    } washes[] = {{{48, 58}, QColor(40, 110, 200, 170)},
                  {{82, 80}, QColor(210, 60, 110, 150)},
                  {{72, 42}, QColor(235, 185, 40, 150)}};
    for (const auto& w : washes) {
        QRadialGradient g(w.Centre, 38);
        g.setColorAt(0, w.Colour);
        // Each wash keeps its hue and loses only alpha towards the rim; the first goes from 170
        // through 85 at three quarters of the radius to 0, so no hard edge shows.
        g.setColorAt(0.75, QColor(w.Colour.red(), w.Colour.green(), w.Colour.blue(), w.Colour.alpha() / 2));
        g.setColorAt(1, QColor(w.Colour.red(), w.Colour.green(), w.Colour.blue(), 0));
        p.setBrush(g);
        p.drawEllipse(w.Centre, 38, 38);
    }
    QFont f(QStringLiteral("serif"));
    f.setItalic(true);
    // As large as the name fits beside the washes, whichever serif face the system has.
    const QString name = QStringLiteral("Lumiwash");
    f.setPixelSize(58);
    const double wide = QFontMetricsF(f).horizontalAdvance(name);
    // A name 300 units wide at size 58 is set at 58 * 262 / 300, cut to 50. The limit of 262
    // leaves 8 units of the 270-wide text rectangle free.
    if (wide > 262) f.setPixelSize(std::max(12, static_cast<int>(58 * 262 / wide)));
    p.setFont(f);
    p.setPen(QColor(60, 60, 70, 220));
    p.drawText(QRectF(130, 0, 270, 137), Qt::AlignVCenter | Qt::AlignLeft, name);
    return img;
}

QImage DrawHUDPicture(const std::string& name, double scale) {
    static const std::map<std::string, TGlyphRole> icons = {
        {"IconOpen", TGlyphRole::grIconOpen},         {"IconSave", TGlyphRole::grIconSave},
        {"IconClear", TGlyphRole::grIconClear},       {"IconViewReset", TGlyphRole::grIconViewReset},
        {"IconDry", TGlyphRole::grIconDry},           {"IconRedo", TGlyphRole::grIconRedo},
        {"IconUndo", TGlyphRole::grIconUndo},         {"IconEraser", TGlyphRole::grIconEraser},
        {"IconBrush", TGlyphRole::grIconBrush},       {"IconMouseWheel", TGlyphRole::grIconMouseWheel},
        {"IconDial", TGlyphRole::grIconDial},
    };
    // Rounds to the nearest pixel: 25 at scale 1.5 is 37.5 and becomes 38.
    const auto px = [scale](int v) { return std::max(1, static_cast<int>(std::lround(v * scale))); };
    if (auto it = icons.find(name); it != icons.end())
        return DrawGlyph(it->second, QSize(px(64), px(64)), QColor(240, 240, 240), 1.0);
    if (name == "logo") return DrawLogo(scale);
    if (name == "HUDTarget") {
        // The geometric aid's centre: a red ring with a cross, light-edged so it reads on any paint.
        const int s = px(64);
        QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double c = s / 2.0, r = s * 0.3;
        // The wider white pass must come first so the red one covers its middle. At 64 pixels the
        // strokes are 6 and 4 wide, which leaves a light edge of 1 pixel on either side.
        for (const auto& [colour, width] : {std::pair{QColor(255, 255, 255, 150), s / 16.0 + 2},
                                            std::pair{QColor(220, 30, 30, 230), s / 16.0}}) {
            p.setPen(QPen(colour, width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(c, c), r, r);
            p.drawLine(QPointF(c, s * 0.08), QPointF(c, s * 0.92));
            p.drawLine(QPointF(s * 0.08, c), QPointF(s * 0.92, c));
        }
        return img;
    }
    if (name == "TuftUI") return DrawGlyph(TGlyphRole::grTuftUI, QSize(px(80), px(30)), Qt::white, 1.0);
    if (name == "WaterDrop") return DrawGlyph(TGlyphRole::grWaterDrop, QSize(px(20), px(25)), Qt::white, 1.0);
    // These two ignore the scale and are always 64 x 256.
    if (name == "TuftVisRGBA" || name == "DryMap") {
        // Along the tuft (v from root to tip): the bristles' look and how dry each part shows.
        QImage img(64, 256, QImage::Format_ARGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 256);
        if (name == "TuftVisRGBA") {
            g.setColorAt(0, QColor(120, 96, 70));
            g.setColorAt(0.35, QColor(200, 180, 150));
            g.setColorAt(1, QColor(235, 225, 205));
        } else {
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(0.5, QColor(90, 90, 90));
            g.setColorAt(1, QColor(0, 0, 0));
        }
        // The image was not cleared after creation; the opaque gradient gives every pixel its
        // value.
        p.fillRect(img.rect(), g);
        return img;
    }
    return {};
}

} // namespace lw
