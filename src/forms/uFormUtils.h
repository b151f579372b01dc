#pragma once
// Placing top-level windows on the monitors, window focus, and small bitmap helpers (thumbnails,
// the "No preview" placeholder, screen capture) for the forms.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

class QWidget;

namespace lw {

// Moves Form (left, top, width, height) back inside the union of the monitors: right/bottom first,
// then left/top, so a form wider or taller than the union ends at its left / top edge.
QRect KeepRectOnScreen(QRect Form, const QVector<QRect>& Monitors);
void KeepFormOnScreen(QWidget* Form);

bool IsAtTopEdge(const QRect& Form, const QRect& R);
bool IsAtRightEdge(const QRect& Form, const QRect& R);  // Left + Width = R's right edge (exclusive)
bool IsAtBottomEdge(const QRect& Form, const QRect& R); // Top + Height = R's bottom edge (exclusive)
bool IsAtLeftEdge(const QRect& Form, const QRect& R);
bool IsFormInsideRect(const QRect& Form, const QRect& R);

// Centres Form on its parent window when it has one.
void CenterOnOwner(QWidget* Form);
// Raises the window above the others without keeping it there, and asks for the focus.
void BringFormToFront(QWidget* Form);
// Moves every other top-level window by the main window's move since LastPos; LastPos becomes the
// main window's position.
void MoveAttachedForms(QWidget* MainForm, QPoint& LastPos);
// The screen point lies in the control's client rectangle (right and bottom edges excluded).
bool IsScreenPointInControl(const QWidget* Control, int X, int Y);
bool IsMouseOverControl(const QWidget* Control);
// One of this program's windows is the active one.
bool IsAppForeground();

// Square-fitted thumbnail: a copy when the source fits in Size; otherwise scaled to fit (half to
// even rounding of the short side) and, with Pad, centred on a Size x Size canvas of Background.
QImage MakeThumbnail(const QImage& Source, int Size, bool Pad, QColor Background);
// Size x Size white square, silver outline, "No preview" in grey; a null image when Size < 1.
QImage CreateNoPreviewBitmap(int Size, int FontSize);
// Index 0: the whole virtual desktop; k >= 1: monitor k - 1. A null image when there is none.
QImage CaptureScreen(int Index);

} // namespace lw
