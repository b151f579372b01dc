/*
 * Feeds one canvas widget's events to the input hooks through an event filter and lets the hooks
 * switch the widget's touch attribute. The hooks must outlive the binding, whose destructor still
 * writes to them.
 */
#include "uCanvasInputBinding.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "uCanvasInputHooks.h"

namespace lw {

TCanvasInputBinding::TCanvasInputBinding(QWidget* canvas, TCanvasInputHooks& hooks)
    : QObject(canvas), FCanvas(canvas), FHooks(hooks) {
    QPointer<QWidget> w(canvas);
    FHooks.OnSetAcceptTouch = [w](bool accept) {
        if (w) w->setAttribute(Qt::WA_AcceptTouchEvents, accept);
    };
    // Catches up with a touch registration made before the callback was set.
    if (FHooks.TouchRegistered()) canvas->setAttribute(Qt::WA_AcceptTouchEvents, true);
    canvas->installEventFilter(this);
}

TCanvasInputBinding::~TCanvasInputBinding() {
    FHooks.OnSetAcceptTouch = nullptr;
}

bool TCanvasInputBinding::eventFilter(QObject* watched, QEvent* e) {
    if (watched == FCanvas) return FHooks.HandleEvent(e, FCanvas->devicePixelRatioF());
    return false;
}

} // namespace lw
