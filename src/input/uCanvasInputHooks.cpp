/*
 * Turns Qt's touch and tablet events into plain callbacks and builds the pen message and the shift
 * state that go with them. HandleEvent sorts events by type. Touch goes to HandleTouch, which
 * raises one callback per point, and tablet events go to HandleTablet, which feeds the raw event
 * and then a TWMPointer made by PointerMessageOf. Callbacks raised by event delivery run inside
 * Guarded, so no exception gets back to Qt. Touch needs RegisterTouch first, while tablet events
 * pass without it, and BindTo connects the tablet side to the stylus.
 */
#include "uCanvasInputHooks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>
#include <QTouchEvent>

#include <cmath>

#include "uErrors.h"
#include "uUsageLog.h"

namespace lw {

namespace {
bool IsPenDevice(const QInputDevice* d) {
    if (!d) return false;
    auto t = d->type();
    return t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush;
}
} // namespace

TWMPointer PointerMessageOf(const QTabletEvent& e) {
    TWMPointer m;
    const QPointingDevice* d = e.pointingDevice();
    // Only the low 16 bits of an id are kept, so a unique id of 0x30000 becomes 0. A zero here
    // means no usable id, and the next line then tries the system id. The result is still 0
    // without a device, or when both ids mask to 0.
    m.PointerID = d ? static_cast<uint32_t>(d->uniqueId().numericId() & 0xFFFF) : 0u;
    if (m.PointerID == 0 && d) m.PointerID = static_cast<uint32_t>(d->systemId() & 0xFFFF);
    m.PointerType = ptPen;
    m.GlobalX = e.globalPosition().x();
    m.GlobalY = e.globalPosition().y();
    // Qt's 0..1 pressure becomes 0..1024, so 0.5 gives 512. The clamp keeps a driver value
    // slightly outside the range from leaving it.
    m.Pressure = static_cast<int32_t>(std::lround(std::clamp(e.pressure(), 0.0, 1.0) * 1024.0));
    m.TiltX = static_cast<int32_t>(std::lround(e.xTilt()));
    m.TiltY = static_cast<int32_t>(std::lround(e.yTilt()));
    m.Rotation = static_cast<int32_t>(std::lround(e.rotation()));
    m.Eraser = d && d->pointerType() == QPointingDevice::PointerType::Eraser;
    // No screen contains a position in a gap between monitors, so the primary screen stands in.
    // With no screen at all, the message keeps its default sizes.
    QScreen* s = QGuiApplication::screenAt(e.globalPosition().toPoint());
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) {
        m.ScreenWidth = s->geometry().width();
        m.ScreenHeight = s->geometry().height();
    }
    return m;
}

TShiftState ShiftStateOf(const QSinglePointEvent& e) {
    TShiftState s = 0;
    const auto mods = e.modifiers();
    if (mods & Qt::ShiftModifier) s |= ssShift;
    if (mods & Qt::AltModifier) s |= ssAlt;
    if (mods & Qt::ControlModifier) s |= ssCtrl;
    const auto b = e.buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    const QInputDevice* d = e.device();
    // Touch and pen flags come from the device, not from buttons, so a hovering pen sets ssPen
    // with no button flag.
    if (d && d->type() == QInputDevice::DeviceType::TouchScreen) s |= ssTouch;
    if (IsPenDevice(d)) s |= ssPen;
    return s;
}

void TCanvasInputHooks::RegisterTouch() {
    FTouchRegistered = true;
    if (OnSetAcceptTouch) OnSetAcceptTouch(true);
}

void TCanvasInputHooks::UnregisterTouch() {
    FTouchRegistered = false;
    if (OnSetAcceptTouch) OnSetAcceptTouch(false);
}

void TCanvasInputHooks::Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        if (OnError)
            OnError(ex);
        else
            TUsageLog::ErrorMessage(ex.what());
    } catch (...) {
        // A thrown value that is not a std::exception has no text, so it is wrapped to let OnError
        // keep a single signature.
        ELumiwash unknown("Unknown error in a canvas input handler");
        if (OnError)
            OnError(unknown);
        else
            TUsageLog::ErrorMessage(unknown.what());
    }
}

void TCanvasInputHooks::HandleTouch(const QTouchEvent& e, double devicePixelRatio) {
    if (!FTouchRegistered) return;
    const bool fromPen = IsPenDevice(e.device());
    if (fromPen && !PenAsTouch) return;
    const int count = static_cast<int>(e.points().size());
    // One guard covers the whole loop: if a callback throws for one point, the remaining points of
    // this event are not delivered. The count passed along includes every point of the event, also
    // those being released or skipped.
    Guarded([&] {
        for (const QEventPoint& p : e.points()) {
            // A point without a real position is dropped (its pixel would be undefined).
            if (!std::isfinite(p.position().x()) || !std::isfinite(p.position().y())) continue;
            // Client pixels are the canvas's device pixels, as the mouse's and the pen's.
            const int x = static_cast<int>(std::trunc(p.position().x() * devicePixelRatio));
            const int y = static_cast<int>(std::trunc(p.position().y() * devicePixelRatio));
            const QSizeF dia = p.ellipseDiameters();
            // The extra factor of 100 keeps fractions in an integer: a diameter of 8 at a ratio of
            // 1.5 gives 1200, meaning 12 physical pixels.
            const int w = static_cast<int>(dia.width() * devicePixelRatio * 100.0);
            const int h = static_cast<int>(dia.height() * devicePixelRatio * 100.0);
            const auto id = static_cast<uint32_t>(p.id());
            const auto st = p.state();
            // Resting fingers are reported as moves too, so a handler hears about every finger
            // still down whenever one of them changes.
            if ((st == QEventPoint::Updated || st == QEventPoint::Stationary) && OnTouchMove)
                OnTouchMove(x, y, w, h, id, count, fromPen);
            if (st == QEventPoint::Pressed && OnTouchDown) OnTouchDown(x, y, w, h, id, count, fromPen);
            if (st == QEventPoint::Released && OnTouchUp) OnTouchUp(x, y, w, h, id, count, fromPen);
        }
    });
}

void TCanvasInputHooks::HandleTablet(const QTabletEvent& e) {
    Guarded([&] {
        // The raw event goes out before the pointer message, and both share one guard, so an
        // exception in the first handler also skips the second.
        if (OnTabletEvent) OnTabletEvent(e);
        if (OnPointerUpdate) {
            TWMPointer m = PointerMessageOf(e);
            OnPointerUpdate(m);
        }
    });
}

// A touch event is accepted and reported as taken even when HandleTouch ignores it as pen input.
// Tablet events return false after they were handled, which leaves them to the caller as well.
bool TCanvasInputHooks::HandleEvent(QEvent* e, double devicePixelRatio) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (!FTouchRegistered) return false;
        HandleTouch(*static_cast<QTouchEvent*>(e), devicePixelRatio);
        e->accept(); // the canvas keeps receiving this touch sequence
        return true;
    case QEvent::TouchCancel:
        if (!FTouchRegistered) return false;
        if (OnTouchCancel) Guarded(OnTouchCancel);
        e->accept();
        return true;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        HandleTablet(*static_cast<QTabletEvent*>(e));
        return false;
    default:
        return false;
    }
}

void TCanvasInputHooks::BindTo(TInputManager& manager) {
    // The lambdas hold a raw pointer to the stylus, so the manager must keep it alive as long as
    // these hooks can fire. OnPenActivity is looked up at each event, so it may be assigned after
    // binding.
    TStylusHandler* stylus = manager.Stylus.get();
    OnPointerUpdate = [stylus](TWMPointer& m) {
        if (m.PointerType == ptPen && stylus->OnPenActivity) stylus->OnPenActivity();
        stylus->WMPointerHandler->PenEventHandler.PenEvent(m);
    };
    OnTabletEvent = [stylus](const QTabletEvent& ev) { stylus->TabletDevice->TabletEvent(ev); };
}

} // namespace lw
