#pragma once
// The small pictures of the value widgets and styled windows, drawn with QPainter at the size asked
// for (so they stay sharp at any scale): close cross, eye open and closed, up and down arrows, the
// options dots, the lamp of the LED button, the light and heavy ends of an image slider, the canvas's
// HUD icons and the control panel's page tabs.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace lw {

enum class TGlyphRole {
    grClose, grEyeOpen, grEyeClosed, grUp, grDown, grOptions, grLamp, grLight, grHeavy,
    // The canvas's HUD: the icon bar (a light picture on a dark disc), the mouse wheel and dial
    // hints, and the loading swatch's shape and water drop (white, the shape in the alpha).
    grIconOpen, grIconSave, grIconClear, grIconViewReset, grIconDry, grIconRedo, grIconUndo, grIconEraser,
    grIconBrush, grIconMouseWheel, grIconDial, grTuftUI, grWaterDrop,
    // The control panel's page tabs, in the order of their image indices: paper material, paper
    // operation, layers, brush, paint load, app menu, debug.
    grTabPaperMaterial, grTabPaperOperation, grTabLayers, grTabBrush, grTabPaintLoad, grTabAppMenu, grTabDebug,
    // The zoom read-out's magnifier.
    grMagnifier
};

// A transparent image of Size with the role's picture in Color (premultiplied ARGB, device pixel
// ratio Dpr so it paints at Size logical pixels).
QImage DrawGlyph(TGlyphRole Role, QSize Size, QColor Color, double Dpr = 1.0);

// The magnifying glass the zoom read-outs begin with (U+1F50E): fonts without emoji show a box.
inline constexpr const char* ZoomMark = "\U0001F50E";
// Text for a rich-text label: Text escaped, each ZoomMark replaced by the drawn magnifier, LineHeight
// pixels high, in Color.
QString GlyphRichText(const QString& Text, int LineHeight, QColor Color, double Dpr = 1.0);

} // namespace lw
