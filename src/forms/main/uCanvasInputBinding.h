#pragma once
// Binds a canvas widget to the canvas input hooks: an event filter hands the widget's touch, tablet
// and mouse events to the hooks, and the hooks' touch registration switches the widget's touch
// attribute. The canvas creates one for its lifetime.
#include <QObject>

class QWidget;

namespace lw {

class TCanvasInputHooks;

class TCanvasInputBinding : public QObject {
public:
    TCanvasInputBinding(QWidget* canvas, TCanvasInputHooks& hooks);
    ~TCanvasInputBinding() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* FCanvas;
    TCanvasInputHooks& FHooks;
};

} // namespace lw
