#pragma once
// Placing top-level windows on the monitors, window focus, and small bitmap helpers (thumbnails,
// the "No preview" placeholder, screen capture) for the forms.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <filesystem>
#include <functional>
#include <string>

#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uWin8API.h"

class QWidget;
class QPainter;
class QClipboard;

namespace lw {

// Moves Form (left, top, width, height) back inside the union of the monitors: right/bottom first,
// then left/top, so a form wider or taller than the union ends at its left / top edge.
QRect KeepRectOnScreen(QRect Form, const QVector<QRect>& Monitors);
void KeepFormOnScreen(QWidget* Form);
// The work area (the screen less its panels) that holds most of Frame, or the primary one when
// Frame lies on none; Frame moved and, when larger, shrunk into it.
QRect WholeOnWorkArea(const QRect& Frame, const QVector<QRect>& WorkAreas, const QRect& Primary);
// The window whole on a work area, its own frame (a title bar a window manager draws) included;
// a window restored from another scale or a larger desktop ends up fully on the screen.
void KeepWholeOnWorkArea(QWidget* Window);
// Where Box goes so as not to cover Obstacle: its own place when it does not meet it, else beside it
// (right, left, below, above, Gap apart) whole inside Area, else its own place.
QPoint PlaceBeside(const QRect& Box, const QRect& Obstacle, const QRect& Area, int Gap);

bool IsAtTopEdge(const QRect& Form, const QRect& R);
bool IsAtRightEdge(const QRect& Form, const QRect& R);  // Left + Width = R's right edge (exclusive)
bool IsAtBottomEdge(const QRect& Form, const QRect& R); // Top + Height = R's bottom edge (exclusive)
bool IsAtLeftEdge(const QRect& Form, const QRect& R);
bool IsFormInsideRect(const QRect& Form, const QRect& R);

// Centres Form on its parent window when it has one.
void CenterOnOwner(QWidget* Form);
// Raises the window above the others without keeping it there, and asks for the focus.
void BringFormToFront(QWidget* Form);
// The first control inside Within (itself excluded) that Tab stops at, in the window's focus order:
// shown, enabled, taking the keyboard by Tab. nullptr when there is none.
QWidget* FirstTabStop(QWidget* Within);
// Moves every other top-level window by the main window's move since LastPos; LastPos becomes the
// main window's position.
void MoveAttachedForms(QWidget* MainForm, QPoint& LastPos);
// The screen point lies in the control's client rectangle (right and bottom edges excluded).
bool IsScreenPointInControl(const QWidget* Control, int X, int Y);
bool IsMouseOverControl(const QWidget* Control);
// One of this program's windows is the active one.
bool IsAppForeground();
bool IsMouseOverForm(const QWidget* Form);
// Raises the window and asks the window system to make it the active one (two names, one effect).
void ForceForegroundWindow(QWidget* Form);
void BringWindowToForeground(QWidget* Form);
// Window corners and the system's volume overlay belong to the window system here: no-ops kept for
// their callers.
void SetRoundWindowRegion(QWidget* Window, const QRect& R, float Scale);
void SetVolumeOSDHidden(bool Hide);
// A control whose platform facility cannot exist on this system is shown unavailable: disabled,
// with the reason (PlatformFacilityUnavailable) as its tip and accessible description. Returns
// whether the facility is available (the control is then left as it is).
bool ShowPlatformFacility(QWidget* Control, TPlatformFacility Facility);
// Asks for a text (caption, prompt "?", empty default) through the prompter; true when the entry
// equals Expected exactly (case-sensitive). A cancelled box compares the empty text.
bool InputMatches(const std::string& Caption, const std::string& Expected);

// Square-fitted thumbnail: a copy when the source fits in Size; otherwise scaled to fit (half to
// even rounding of the short side) and, with Pad, centred on a Size x Size canvas of Background.
QImage MakeThumbnail(const QImage& Source, int Size, bool Pad, QColor Background);
// Size x Size white square, silver outline, "No preview" in grey at FontSize pixels or smaller, so
// that it fits; a null image when Size < 1.
QImage CreateNoPreviewBitmap(int Size, int FontSize);
// The outline of a sprite centred at Centre with the sprite's width and height (exchanged with
// SwapSides), drawn with the pen's width and colour, fully opaque.
void DrawHUDSpriteFrame(QPainter& Canvas, QPointF Centre, QSizeF Sprite, bool SwapSides, float PenWidth,
                        QColor Colour);

// Index 0: the whole virtual desktop; k >= 1: monitor k - 1. A null image when there is none.
QImage CaptureScreen(int Index);

// The background of padded thumbnails (the menu colour of the current style).
QColor MenuColor();
// MakeThumbnail of the picture file (PNG, JPEG, BMP or any format Qt reads); a null image when the
// file is missing or cannot be decoded.
QImage LoadThumbnail(const std::filesystem::path& File, int Size, bool Pad);
// MakeThumbnail with the menu colour; a null image for a null source.
QImage CreateThumbnail(const QImage& Source, int Size, bool Pad);

// Conversions between Qt images and 32-bit pictures (0xAARRGGBB, not premultiplied).
TBitmap32 ImageToBitmap32(const QImage& Image);
QImage Bitmap32ToImage(const TBitmap32& Bmp);
// Saving; false when anything fails (the file is written atomically, an old one stays on failure).
bool SaveBitmapAsPNG(const QImage& Bmp, const std::filesystem::path& File,
                     const TPNGProgressEvent& Progress = {});
bool SaveBitmapAsJPEG(const QImage& Bmp, const std::filesystem::path& File, int Quality);
// CaptureScreen(0) saved as JPEG at quality 70; raises ELumiwash when the file cannot be written.
void SaveScreenshotJPEG(const std::filesystem::path& File);

// FillColor invalid (or -1 in the colour forms): a one-pixel frame in Color around the image, the
// inside untouched. Otherwise the whole image is filled with FillColor and framed with Color.
void DrawBitmapBorder(QImage& Bmp, QColor Color, QColor FillColor = QColor());
// The ellipse bounded by (x - r, y - r, x + r, y + r) with the painter's pen and brush.
void DrawCircleMarker(QPainter& Canvas, QPoint Centre, int Radius);
// The size of an image on the clipboard; false (sizes untouched) when it holds none.
bool GetClipboardBitmapSize(const QClipboard* Clipboard, int& Width, int& Height);

// The wait cursor over the whole program for a scope, put back on every way out of it.
class TAppWaitCursor {
public:
    TAppWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TAppWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TAppWaitCursor(const TAppWaitCursor&) = delete;
    TAppWaitCursor& operator=(const TAppWaitCursor&) = delete;
};

} // namespace lw
