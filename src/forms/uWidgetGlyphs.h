#pragma once
// The small pictures of the value widgets and styled windows, drawn with QPainter at the size asked
// for (so they stay sharp at any scale): close cross, eye open and closed, up and down arrows, the
// options dots, the lamp of the LED button, and the light and heavy ends of an image slider.
#include <QColor>
#include <QImage>
#include <QSize>

namespace lw {

enum class TGlyphRole {
    grClose, grEyeOpen, grEyeClosed, grUp, grDown, grOptions, grLamp, grLight, grHeavy,
    // The canvas's HUD: the icon bar (a light picture on a dark disc), the mouse wheel and dial
    // hints, and the loading swatch's shape and water drop (white, the shape in the alpha).
    grIconOpen, grIconSave, grIconClear, grIconViewReset, grIconDry, grIconRedo, grIconUndo, grIconEraser,
    grIconBrush, grIconMouseWheel, grIconDial, grTuftUI, grWaterDrop
};

// A transparent image of Size with the role's picture in Color (premultiplied ARGB, device pixel
// ratio Dpr so it paints at Size logical pixels).
QImage DrawGlyph(TGlyphRole Role, QSize Size, QColor Color, double Dpr = 1.0);

} // namespace lw
