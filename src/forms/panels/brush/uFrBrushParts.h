#pragma once
// What the brush panel's files share: the mode buttons' table, the tuft-shape graph's default node
// count, the size feedback's sample circle and the colour of a tag.
#include <QColor>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdint>

#include "uBrushSettings.h"

namespace lw::brushpanel {

using B = TBrushCtl;

constexpr int kDefaultGraphNodes = 6;

// The mode buttons: the grid's order (4 x 2), their hints and whether they share the exclusive group.
struct TModeButtonInfo {
    B Row;
    const char* Name;
    const char* Hint;
    bool Grouped;
};
inline constexpr TModeButtonInfo kModeButtons[] = {
    {B::Button_Pigment_Amount_Adjuster, "Button_Pigment_Amount_Adjuster", "Rubber", true},
    {B::SpeedButton_Pusher, "SpeedButton_Pusher", "Pusher", true},
    {B::SpeedButton_Sprayer, "SpeedButton_Sprayer", "Sprayer", true},
    {B::SpeedButton_Eraser, "SpeedButton_Eraser", "Eraser (E)", true},
    {B::SpeedButton_Brush_Tip_Only, "SpeedButton_Brush_Tip_Only", "Tip Only", false},
    {B::Button_Blower, "Button_Blower", "Blower (WIP)", true},
    {B::Button_Brush_Rewet, "Button_Brush_Rewet", "Ability to rewet", true},
    {B::Button_Brush_Blend, "Button_Brush_Blend", "Smoother", true},
};

// The sample circle: a filled disc whose side the size feedback sets.
class TSampleCircle : public QWidget {
public:
    explicit TSampleCircle(QWidget* Parent) : QWidget(Parent) {}
    int Side = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        const int s = std::min({Side, width(), height()});
        p.drawEllipse(QRect((width() - s) / 2, (height() - s) / 2, s, s));
    }
};

inline QColor TagColor(uint32_t c) { // TColor: $00BBGGRR
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace lw::brushpanel
