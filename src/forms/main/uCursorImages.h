#pragma once
// The canvas's cursors by number (see uCursorManager.h): the program's own images for pan, zoom,
// move, rotate and the two drags, drawn once; the standard shapes for the rest.
#include <QCursor>

namespace lw {

QCursor CanvasCursor(int cursor);

} // namespace lw
