/*
 * Paints one colour with its opacity as a framed swatch. The setters skip unchanged values, store
 * the new one and schedule a repaint; those for colour and opacity then call their callbacks.
 * paintEvent draws what Render builds: a plain or ringed fill for a colour at opacity 100, a
 * checkerboard when the colour is unset or the opacity differs from 100. A screen reader gets the
 * colour and opacity through the accessible class.
 */
#include "uColorPreview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

#include "uColorPack.h"
#include "uTranslate.h"

namespace lw {

namespace {

QColor Q(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class TColorPreviewAccessible : public QAccessibleWidget {
public:
    explicit TColorPreviewAccessible(TmbColorPreview* W) : QAccessibleWidget(W, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        auto* w = static_cast<TmbColorPreview*>(widget());
        if (t == QAccessible::Name && w->accessibleName().isEmpty()) return QString::fromUtf8(_("Color"));
        if (t == QAccessible::Value) {
            if (w->Color() == clNone) return QString::fromUtf8(_("None"));
            return QString("#%1, %2%").arg(QString::fromStdString(ColorToHex(ColorToRGB(w->Color())))).arg(w->Opacity());
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* PreviewAccessibleFactory(const QString&, QObject* Object) {
    if (auto* w = qobject_cast<TmbColorPreview*>(Object)) return new TColorPreviewAccessible(w);
    return nullptr;
}

} // namespace

TmbColorPreview::TmbColorPreview(QWidget* Parent) : QWidget(Parent) {
    static const bool installed = (QAccessible::installFactory(PreviewAccessibleFactory), true);
    (void)installed;
    // Qt then skips clearing the background, which works because Render paints the whole widget
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(68, 32);
    SetDPIScale(float(logicalDpiX()) / 96.0f);
}

TColor TmbColorPreview::Blend(TColor A, TColor B, int Percent) {
    A = ColorToRGB(A);
    B = ColorToRGB(B);
    // Adding d / 2 rounds to the nearest value: 87 percent of 255 over 0 is (22185 + 50) / 100 =
    // 222. From 100 up the share counts in thousandths.
    const int d = Percent < 100 ? 100 : 1000;
    auto ch = [&](int a, int b) { return uint8_t((a * Percent + b * (d - Percent) + d / 2) / d); };
    return RGBColor(ch(GetRValue(A), GetRValue(B)), ch(GetGValue(A), GetGValue(B)), ch(GetBValue(A), GetBValue(B)));
}

void TmbColorPreview::SetColor(TColor C) {
    if (C == FSelColor) return;
    FSelColor = C;
    update();
    if (OnColorChange) OnColorChange(this);
}

void TmbColorPreview::SetOpacity(int O) {
    if (O == FOpacity) return;
    FOpacity = O;
    update();
    if (OnOpacityChange) OnOpacityChange(this);
}

void TmbColorPreview::SetBlockSize(int B) {
    if (B <= 0 || B == FBlockSizeRaw) return;
    FBlockSizeRaw = B;
    // The unscaled size is kept as well, so a later scale change starts from it and rounding does
    // not add up. A size of 8 at scale 1.5 gives 12.
    FBlockSize = int(std::nearbyint(double(FDPIScale) * B));
    update();
}

void TmbColorPreview::SetDPIScale(float S) {
    if (S == FDPIScale) return;
    FDPIScale = S;
    FBlockSize = std::max(1, int(std::nearbyint(double(FDPIScale) * FBlockSizeRaw)));
    update();
}

void TmbColorPreview::SetSwatchStyle(bool V) {
    if (V == FSwatchStyle) return;
    FSwatchStyle = V;
    update();
}

QImage TmbColorPreview::Render() const {
    const int bs = std::max(1, FBlockSize);
    // One block larger than the widget each way, so even a zero-sized widget gives an image that
    // can be painted on; the widget cuts off the surplus in paintEvent.
    QImage img(width() + bs, height() + bs, QImage::Format_RGB888);
    img.fill(palette().color(QPalette::Window));
    QPainter p(&img);
    QRect r(0, 0, width(), height()); // right and bottom edges excluded
    const QColor frame = palette().color(QPalette::Dark);
    auto framed = [&](const QRect& rr, const QColor& fill) {
        p.fillRect(rr, fill);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rr.adjusted(0, 0, -1, -1));
    };
    if (FSelColor == clNone || FOpacity != 100) {
        const bool none = FSelColor == clNone || FOpacity == 0;
        // Black at opacity 50 gives blocks of 96 from silver's 192 and a ground of 128 from
        // white's 255.
        const QColor block = none ? Q(clSilver) : Q(Blend(FSelColor, clSilver, FOpacity));
        const QColor f = none ? Q(clWhite) : Q(Blend(FSelColor, clWhite, FOpacity));
        framed(r, f);
        if (FSwatchStyle) {
            p.fillRect(r.adjusted(1, 1, -1, -1), f);
            const TColor fc = none ? clWhite : Blend(FSelColor, clWhite, FOpacity);
            // Each fill covers all but a one-pixel rim of the one before, which leaves the rings.
            p.fillRect(r.adjusted(2, 2, -2, -2), Q(Blend(fc, clBlack, 75)));
            p.fillRect(r.adjusted(3, 3, -3, -3), Q(Blend(fc, clBlack, 87)));
            p.fillRect(r.adjusted(4, 4, -4, -4), f);
            r = r.adjusted(4, 4, -4, -4);
        }
        r = r.adjusted(1, 1, -1, -1);
        // Blocks are laid out from the widget's corner and may run past the edge; the clip keeps
        // them off the frame and rings.
        p.setClipRect(r);
        for (int i = 0; i <= height() / bs; ++i)
            for (int j = 0; j <= width() / bs; ++j)
                if ((i % 2 == 1 && j % 2 == 0) || (i % 2 == 0 && j % 2 == 1)) p.fillRect(j * bs, i * bs, bs, bs, block);
    } else if (FSwatchStyle) {
        const QColor win = palette().color(QPalette::Base);
        framed(r, win);
        p.fillRect(r.adjusted(1, 1, -1, -1), win);
        p.fillRect(r.adjusted(2, 2, -2, -2), Q(Blend(FSelColor, clBlack, 75)));
        p.fillRect(r.adjusted(3, 3, -3, -3), Q(Blend(FSelColor, clBlack, 87)));
        p.fillRect(r.adjusted(4, 4, -4, -4), Q(FSelColor));
    } else {
        framed(r, Q(FSelColor));
    }
    // Ends painting before the return, since p would otherwise still be active on img while the
    // result is formed.
    p.end();
    return img;
}

void TmbColorPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

} // namespace lw
