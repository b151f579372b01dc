/*
 * Helpers the windows share: placing them on the screens, finding focus and mouse, making
 * thumbnails, converting and saving pictures, and small drawing jobs. The placement rules are pure
 * functions on rectangles, with thin wrappers that read the real screens and move the widget only
 * if the result differs. Pictures pass between QImage and TBitmap32 through one pair of
 * converters, which the save and load functions build on. The PNG and JPEG savers report failure
 * as false, while SaveScreenshotJPEG throws.
 */
#include "uFormUtils.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "uErrors.h"
#include "uImageCodecs.h"
#include "uPrompter.h"
#include "uQtTranslate.h"

namespace lw {

// Limits the form to the bounding box of all monitors, so a spot in a gap between unequal monitors
// still counts as on screen. With one 1920 wide monitor, a 422 wide form at x = 1800 moves to
// 1498. The left and top tests come last and win, so a form larger than the desktop keeps its
// upper left corner visible.
QRect KeepRectOnScreen(QRect Form, const QVector<QRect>& Monitors) {
    if (Monitors.isEmpty()) return Form;
    // Edges as left/top inclusive, right/bottom exclusive.
    int uL = Monitors[0].x(), uT = Monitors[0].y();
    int uR = uL + Monitors[0].width(), uB = uT + Monitors[0].height();
    for (const auto& m : Monitors) {
        uL = std::min(uL, m.x());
        uT = std::min(uT, m.y());
        uR = std::max(uR, m.x() + m.width());
        uB = std::max(uB, m.y() + m.height());
    }
    int left = Form.x(), top = Form.y();
    if (left > uR - Form.width()) left = uR - Form.width();
    if (left < uL) left = uL;
    if (top > uB - Form.height()) top = uB - Form.height();
    if (top < uT) top = uT;
    Form.moveTo(left, top);
    return Form;
}

void KeepFormOnScreen(QWidget* Form) {
    QVector<QRect> monitors;
    for (auto* s : QGuiApplication::screens())
        monitors.push_back(s->geometry());
    QRect r = KeepRectOnScreen(Form->frameGeometry(), monitors);
    if (r.topLeft() != Form->frameGeometry().topLeft()) Form->move(r.topLeft());
}

// Chooses the work area that shares the most pixels with the frame, or Primary when none overlaps.
// Example: on an area of 1920x1040 at 0,0 a 400x300 frame at 1700,900 moves to 1520,740. An empty
// area leaves the frame as it is.
QRect WholeOnWorkArea(const QRect& Frame, const QVector<QRect>& WorkAreas, const QRect& Primary) {
    QRect area = Primary;
    long long best = 0;
    for (const QRect& a : WorkAreas) {
        const QRect i = a.intersected(Frame);
        // The product is formed in 64 bits so large desktops cannot overflow it; a disjoint pair
        // counts as 0 and never beats the primary area.
        const long long size = i.isEmpty() ? 0 : static_cast<long long>(i.width()) * i.height();
        if (size > best) {
            best = size;
            area = a;
        }
    }
    if (area.isEmpty()) return Frame;
    QRect r = Frame;
    // Shrinking has to come before the clamping below: std::clamp needs its lower bound not above
    // the upper one, which holds only once the frame fits the area.
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.left() + area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.top() + area.height() - r.height()));
    return r;
}

void KeepWholeOnWorkArea(QWidget* Window) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!Window || !primary) return;
    QVector<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.push_back(s->availableGeometry());
    const QRect frame = Window->frameGeometry();
    const QRect to = WholeOnWorkArea(frame, areas, primary->availableGeometry());
    if (to == frame) return;
    // The frame's margins stay as they are: the client area follows the frame.
    const QRect client = Window->geometry();
    const QSize shrink = frame.size() - to.size();
    // resize() sets the client size, so the amount the frame must lose is taken off the client
    // area.
    if (!shrink.isNull()) Window->resize(client.size() - shrink);
    Window->move(to.topLeft());
}

// Leaves a box that does not overlap the obstacle where it is. Otherwise it tries right, left,
// below and above, in that order, and takes the first place wholly inside Area and clear of the
// obstacle; if none fits, the box stays put. Box must be no larger than Area, as std::clamp
// requires.
QPoint PlaceBeside(const QRect& Box, const QRect& Obstacle, const QRect& Area, int Gap) {
    if (!Box.intersects(Obstacle)) return Box.topLeft();
    const int top = std::clamp(Box.top(), Area.top(), Area.top() + Area.height() - Box.height());
    const int left = std::clamp(Box.left(), Area.left(), Area.left() + Area.width() - Box.width());
    // QRect::right() is the last column inside, hence the + 1. An obstacle at x = 100, 50 wide,
    // with a gap of 8 puts the box at 149 + 1 + 8 = 158.
    const QPoint tries[] = {{Obstacle.right() + 1 + Gap, top},
                            {Obstacle.left() - Gap - Box.width(), top},
                            {left, Obstacle.bottom() + 1 + Gap},
                            {left, Obstacle.top() - Gap - Box.height()}};
    for (const QPoint& p : tries) {
        const QRect r(p, Box.size());
        if (Area.contains(r) && !r.intersects(Obstacle)) return p;
    }
    return Box.topLeft();
}

bool IsAtTopEdge(const QRect& F, const QRect& R) {
    return F.y() == R.y();
}
bool IsAtRightEdge(const QRect& F, const QRect& R) {
    return F.x() + F.width() == R.x() + R.width();
}
bool IsAtBottomEdge(const QRect& F, const QRect& R) {
    return F.y() + F.height() == R.y() + R.height();
}
bool IsAtLeftEdge(const QRect& F, const QRect& R) {
    return F.x() == R.x();
}
// Touching edges count as inside, and so does a rectangle equal to R.
bool IsFormInsideRect(const QRect& F, const QRect& R) {
    return F.x() >= R.x() && F.x() + F.width() <= R.x() + R.width() && F.y() >= R.y() &&
           F.y() + F.height() <= R.y() + R.height();
}

// Does nothing without an owner. A form larger than its owner gets a negative offset and overhangs
// evenly on both sides.
void CenterOnOwner(QWidget* Form) {
    QWidget* owner = Form->parentWidget() ? Form->parentWidget()->window() : nullptr;
    if (!owner) return;
    Form->move(owner->x() + (owner->width() - Form->width()) / 2,
               owner->y() + (owner->height() - Form->height()) / 2);
}

void BringFormToFront(QWidget* Form) {
    Form->raise();
    Form->activateWindow();
}

QWidget* FirstTabStop(QWidget* Within) {
    if (!Within) return nullptr;
    // The window's own chain gives the order Tab goes in; its start is the window itself.
    QWidget* start = Within->window();
    QWidget* w = start;
    do {
        w = w->nextInFocusChain();
        // Passes over Within itself, hidden or disabled widgets and those Tab does not stop at. A
        // widget with a focus proxy is skipped too, since the proxy would receive the focus in its
        // place.
        if (w != Within && Within->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    } while (w && w != start);
    return nullptr;
}

// Shifts the program's other visible top-level windows by the distance the main window has moved
// since LastPos, then updates LastPos. From 100,100 to 130,90 they move by +30,-10. LastPos must
// hold the main window's position before the first call, or the others jump.
void MoveAttachedForms(QWidget* MainForm, QPoint& LastPos) {
    QPoint d = MainForm->pos() - LastPos;
    if (!d.isNull())
        for (auto* w : QApplication::topLevelWidgets())
            if (w != MainForm && w->isVisible()) w->move(w->pos() + d);
    LastPos = MainForm->pos();
}

// Tests the rectangle only: the right and bottom limits are exclusive, and another window covering
// the control makes no difference.
bool IsScreenPointInControl(const QWidget* Control, int X, int Y) {
    QPoint p = Control->mapFromGlobal(QPoint(X, Y));
    return p.x() >= 0 && p.y() >= 0 && p.x() < Control->width() && p.y() < Control->height();
}

bool IsMouseOverControl(const QWidget* Control) {
    QPoint c = QCursor::pos();
    return IsScreenPointInControl(Control, c.x(), c.y());
}

bool IsAppForeground() {
    return QApplication::activeWindow() != nullptr;
}

// A source that already fits is returned as a copy at its own size, without padding even if Pad is
// set. Otherwise the longer side becomes Size: 400x300 at 100 gives 100x75, and with Pad it sits
// 12 pixels down in a 100x100 square.
QImage MakeThumbnail(const QImage& Source, int Size, bool Pad, QColor Background) {
    if (Source.isNull()) return {};
    if (Size >= Source.width() && Size >= Source.height()) return Source.copy();
    int w, h;
    if (Source.width() > Source.height()) {
        w = Size;
        h = static_cast<int>(std::nearbyint(double(Source.height()) * Size / Source.width()));
    } else {
        h = Size;
        w = static_cast<int>(std::nearbyint(double(Source.width()) * Size / Source.height()));
    }
    // A very flat picture can round to zero, such as 1000x2 at 100, so each side is kept at 1
    // pixel or more.
    QImage scaled =
        Source.scaled(std::max(w, 1), std::max(h, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!Pad) return scaled;
    QImage out(Size, Size, QImage::Format_ARGB32);
    out.fill(Background);
    QPainter p(&out);
    p.drawImage(std::abs(Size - w) / 2, std::abs(Size - h) / 2, scaled);
    return out;
}

QImage CreateNoPreviewBitmap(int Size, int FontSize) {
    if (Size < 1) return {};
    QImage img(Size, Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    // An outline drawn with a one-pixel pen covers one pixel more than the given width and height,
    // so Size - 1 keeps it inside the image.
    p.drawRect(0, 0, Size - 1, Size - 1);
    // The text fits the square, inside its outline: the font shrinks (not below 6 pixels) until the
    // longest word fits a line; the words wrap onto lines when the whole text does not.
    const QString text = Tr("No preview");
    const QRect box(2, 2, std::max(1, Size - 4), std::max(1, Size - 4));
    constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont f = p.font();
    int px = std::max(1, FontSize);
    for (;; --px) {
        f.setPixelSize(px);
        const QRect need = QFontMetrics(f).boundingRect(box, kFlags, text);
        // The limit of 6 also ends the loop when the text never fits; a starting size below 6 is
        // used unchanged. The clip below then keeps any overhang off the outline.
        if (px <= 6 || (need.width() <= box.width() && need.height() <= box.height())) break;
    }
    p.setFont(f);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setClipRect(box);
    p.drawText(box, kFlags, text);
    return img;
}

// Index 0 takes the whole desktop and 1 onwards a single screen, so an Index equal to the number
// of screens is valid. Any other value gives a null image.
QImage CaptureScreen(int Index) {
    auto screens = QGuiApplication::screens();
    if (Index < 0 || Index > screens.size() || screens.isEmpty()) return {};
    if (Index >= 1) return screens[Index - 1]->grabWindow(0).toImage();
    QRect all;
    for (auto* s : screens)
        all = all.united(s->geometry());
    QImage out(all.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    for (auto* s : screens)
        p.drawPixmap(s->geometry().topLeft() - all.topLeft(), s->grabWindow(0));
    return out;
}

bool IsMouseOverForm(const QWidget* Form) {
    return IsMouseOverControl(Form);
}

void ForceForegroundWindow(QWidget* Form) {
    if (!Form) return;
    QWidget* w = Form->window();
    w->raise();
    w->activateWindow();
    // The native handle exists only once the window has been created; a form never shown skips
    // this request.
    if (QWindow* h = w->windowHandle()) h->requestActivate();
}

void BringWindowToForeground(QWidget* Form) {
    ForceForegroundWindow(Form);
}

void SetRoundWindowRegion(QWidget*, const QRect&, float) {}

void SetVolumeOSDHidden(bool) {}

// An empty reason means the facility is available: the control is left alone and the result is
// true. Otherwise the control is disabled and carries the reason as tooltip and accessible
// description. It is not enabled again here. A null Control just gets the answer.
bool ShowPlatformFacility(QWidget* Control, TPlatformFacility Facility) {
    const std::string why = PlatformFacilityUnavailable(Facility);
    if (why.empty() || !Control) return why.empty();
    const QString reason = QString::fromStdString(why);
    Control->setEnabled(false);
    Control->setToolTip(reason);
    Control->setAccessibleDescription(reason);
    return false;
}

bool InputMatches(const std::string& Caption, const std::string& Expected) {
    TInputRequest req;
    req.Caption = Caption;
    req.Prompt = "?";
    TInputResult r = Prompter().InputBox(req);
    // A cancelled prompt is compared as empty text. The comparison is exact, so case and spaces
    // count.
    return (r.Accepted ? r.Value : std::string()) == Expected;
}

QColor MenuColor() {
    return QApplication::palette("QMenu").color(QPalette::Window);
}

// Tries the program's own codecs first and Qt's reader when they throw ELumiwash. Any other
// failure ends in a null image, so callers test isNull() and need no handler. Padding takes the
// menu colour.
QImage LoadThumbnail(const std::filesystem::path& File, int Size, bool Pad) {
    try {
        QImage img;
        try {
            img = Bitmap32ToImage(LoadImageFile(File));
        } catch (const ELumiwash&) {
            QImageReader reader(QString::fromStdString(File.string()));
            img = reader.read();
        }
        if (img.isNull()) return {};
        return MakeThumbnail(img, Size, Pad, MenuColor());
    } catch (...) {
        return {};
    }
}

QImage CreateThumbnail(const QImage& Source, int Size, bool Pad) {
    if (Source.isNull()) return {};
    return MakeThumbnail(Source, Size, Pad, MenuColor());
}

TBitmap32 ImageToBitmap32(const QImage& Image) {
    TBitmap32 b;
    if (Image.isNull()) return b;
    // ARGB32 stores each pixel as one 32-bit word without premultiplied alpha, so whole rows can
    // be copied.
    QImage img = Image.convertToFormat(QImage::Format_ARGB32);
    b.SetSize(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        std::copy(row, row + img.width(), &b.At(0, y));
    }
    // Asks the original image, because the converted one has an alpha channel in every case.
    b.DrawMode = Image.hasAlphaChannel() ? dmBlend : dmOpaque;
    return b;
}

// A bitmap that is not in blend mode gets its alpha forced to 255, so whatever its top byte holds
// cannot make the picture transparent. An empty bitmap gives a null image.
QImage Bitmap32ToImage(const TBitmap32& Bmp) {
    if (Bmp.Width < 1 || Bmp.Height < 1) return {};
    QImage img(Bmp.Width, Bmp.Height, Bmp.DrawMode == dmBlend ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < Bmp.Height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < Bmp.Width; ++x)
            row[x] = Bmp.DrawMode == dmBlend ? Bmp.At(x, y) : (Bmp.At(x, y) | 0xFF000000u);
    }
    return img;
}

// Exceptions from the conversion or the encoder become false, so callers have one kind of failure
// to handle.
bool SaveBitmapAsPNG(const QImage& Bmp, const std::filesystem::path& File,
                     const TPNGProgressEvent& Progress) {
    try {
        return SaveBitmap32AsPNG(ImageToBitmap32(Bmp), File, Progress);
    } catch (...) {
        return false;
    }
}

bool SaveBitmapAsJPEG(const QImage& Bmp, const std::filesystem::path& File, int Quality) {
    try {
        return SaveBitmap32AsJPEG(ImageToBitmap32(Bmp), File, Quality);
    } catch (...) {
        return false;
    }
}

void SaveScreenshotJPEG(const std::filesystem::path& File) {
    if (!SaveBitmap32AsJPEG(ImageToBitmap32(CaptureScreen(0)), File, 70))
        throw ELumiwash("Cannot write the screenshot " + File.string());
}

// An invalid FillColor keeps the picture's inside and draws only the one-pixel edge.
void DrawBitmapBorder(QImage& Bmp, QColor Color, QColor FillColor) {
    if (Bmp.isNull()) return;
    const int w = Bmp.width(), h = Bmp.height();
    if (FillColor.isValid()) Bmp.fill(FillColor);
    // Pixel by pixel, so no pen width, antialiasing or alpha blending touches the inside.
    for (int x = 0; x < w; ++x) {
        Bmp.setPixelColor(x, 0, Color);
        Bmp.setPixelColor(x, h - 1, Color);
    }
    for (int y = 0; y < h; ++y) {
        Bmp.setPixelColor(0, y, Color);
        Bmp.setPixelColor(w - 1, y, Color);
    }
}

// A QRect made from two points includes both, so the - 1 makes the box exactly 2 * Radius wide:
// centre 10 and radius 5 span 5 to 14. Pen and brush are those already set on Canvas.
void DrawCircleMarker(QPainter& Canvas, QPoint Centre, int Radius) {
    Canvas.drawEllipse(QRect(QPoint(Centre.x() - Radius, Centre.y() - Radius),
                             QPoint(Centre.x() + Radius - 1, Centre.y() + Radius - 1)));
}

// Width and Height are written only on success; on false they keep the caller's values.
bool GetClipboardBitmapSize(const QClipboard* Clipboard, int& Width, int& Height) {
    if (!Clipboard) return false;
    const QMimeData* m = Clipboard->mimeData();
    if (!m || !m->hasImage()) return false;
    QImage img = qvariant_cast<QImage>(m->imageData());
    if (img.isNull()) return false;
    Width = img.width();
    Height = img.height();
    return true;
}

// Strokes an unfilled rectangle centred on Centre, with width and height exchanged when SwapSides
// is set. The colour's own alpha is overridden so the frame is opaque, and save and restore hand
// the painter back unchanged.
void DrawHUDSpriteFrame(QPainter& Canvas, QPointF Centre, QSizeF Sprite, bool SwapSides, float PenWidth,
                        QColor Colour) {
    Canvas.save();
    Colour.setAlphaF(1.0f);
    Canvas.setPen(QPen(Colour, PenWidth));
    Canvas.setBrush(Qt::NoBrush);
    const double w = SwapSides ? Sprite.height() : Sprite.width();
    const double h = SwapSides ? Sprite.width() : Sprite.height();
    Canvas.drawRect(QRectF(Centre.x() - w / 2, Centre.y() - h / 2, w, h));
    Canvas.restore();
}

} // namespace lw
