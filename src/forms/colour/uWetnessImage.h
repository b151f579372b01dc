#pragma once
// A picture of the colour panel that takes presses: the towel and the water source act while held,
// the drop is dragged up or down, the simple layout's inkstone and towel step on release. For a
// screen reader it is a button whose press is one click (the panel installs that interface).
#include <QLabel>
#include <QMouseEvent>

#include <functional>

#include "uQtTranslate.h"

namespace lw {

// A picture of the wetness row that takes presses: the towel and the water source act while held,
// the drop is dragged up or down. For a screen reader it is a button whose press is one click.
class TWetnessImage : public QLabel {
public:
    TWetnessImage(const char* Name, const char* AccessibleName, QWidget* Parent) : QLabel(Parent) {
        setObjectName(Name);
        setAccessibleName(Tr(AccessibleName));
        setFixedSize(28, 28);
        setAlignment(Qt::AlignCenter);
    }
    std::function<void()> OnDown, OnUp;
    std::function<void(QMouseEvent*)> OnMove;

protected:
    void mousePressEvent(QMouseEvent* E) override {
        if (E->button() == Qt::LeftButton && OnDown) OnDown();
    }
    void mouseMoveEvent(QMouseEvent* E) override {
        if (OnMove) OnMove(E);
    }
    void mouseReleaseEvent(QMouseEvent* E) override {
        if (E->button() == Qt::LeftButton && OnUp) OnUp();
    }
};

} // namespace lw
