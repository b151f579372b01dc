#pragma once
// The pictures of the canvas's HUD, made at start-up with QPainter at the HUD's scale and handed to
// the main window's HUD as plain pixels: the bitmap fonts' atlases, the icon bar's icons and the
// loading swatch's images.
#include <QFont>
#include <QImage>

#include <string>

#include "uGLHUDText.h"
#include "uPixels32.h"

namespace lw {

// An atlas of the font's printable Latin-1 characters, a few symbols and the replacement glyph, at
// pixelHeight device pixels.
TGLBitmapFontData MakeBitmapFont(const QFont& font, int pixelHeight);
// A QImage as 32-bit pixels (ARGB, not premultiplied, row 0 at the top).
TPixels32 ToPixels32(const QImage& image);
// The picture of a HUD image by its resource name ("IconUndo" .. "IconBrush", "IconMouseWheel",
// "IconDial", "TuftUI", "WaterDrop", "TuftVisRGBA", "DryMap", "logo") at the scale; a null image for
// an unknown name.
QImage DrawHUDPicture(const std::string& name, double scale);

} // namespace lw
