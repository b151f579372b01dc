#pragma once
// The selection marks the square pickers draw at their selected point, and the one marker scale
// every square shares (1.0 at start; the gradient preset frame sets it with its DPI scale).
//
// Rectangles exclude their right and bottom edges. The circle and the square invert the pixels
// under their outline, so they are meant for painters on a QImage (raster operations).
//
// Main thread only.
#include <QPainter>

#include "uUtilsColor.h"

namespace lw {

enum class TMarkerStyle { msCircle, msSquare, msCross, msCrossCirc };

void SetMarkerScale(float Scale);
float MarkerScale();
// Round(marker scale * n), halves to even.
int MarkerS(int n);

// Draws the mark of the style at (X, Y); C is the colour the picker holds there (the cross styles
// draw in its inverse).
void DrawSelMarker(QPainter& P, TMarkerStyle Style, int X, int Y, TColor C);
void DrawSelCirc(QPainter& P, int X, int Y);
void DrawSelSquare(QPainter& P, int X, int Y);
void DrawSelCross(QPainter& P, int X, int Y, TColor C);
void DrawSelCrossCirc(QPainter& P, int X, int Y, TColor C);

} // namespace lw
