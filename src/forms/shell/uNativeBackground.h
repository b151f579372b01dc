#pragma once
// The colour the X server paints a window with the moment it maps it, before the program has drawn
// anything into it. Without one the window shows the screen's old pixels (black, or a copy of the
// splash) until its first frame arrives, which for a window with an OpenGL canvas takes a while.
class QColor;
class QWidget;

namespace lw {

// Gives the widget's native window (made now when it has none) the background colour. Does nothing
// off X11.
void SetNativeBackground(QWidget& window, const QColor& colour);

} // namespace lw
