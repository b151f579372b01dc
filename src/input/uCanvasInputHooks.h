#pragma once
// The canvas view's touch and pointer hooks: the canvas widget hands its Qt touch, tablet and mouse
// events to HandleEvent, and the hooks raise the view's touch-down, -move and -up events (per touch
// point, in client device pixels, with the contact's size, id and the number of points of the event) and
// its pointer-update event (per tablet event), and pass each tablet event on to the tablet backend.
// Touch is accepted only after RegisterTouch (the widget's touch attribute, set through
// OnSetAcceptTouch). An exception from a handler is caught here and given to the error routine:
// Qt's event delivery cannot carry it.
//
// Main thread only.
#include <cstdint>
#include <exception>
#include <functional>

#include "uInput.h"

class QEvent;
class QTabletEvent;
class QTouchEvent;
class QSinglePointEvent;

namespace lw {

// (X, Y client pixels, TouchWidth, TouchHeight in hundredths of a physical pixel, TouchID,
// TouchCount, FromPen)
using TTouchEvent = std::function<void(int X, int Y, int TouchWidth, int TouchHeight, uint32_t TouchID,
                                       int TouchCount, bool FromPen)>;
using TPointerEvent = std::function<void(TWMPointer& Message)>;

class TCanvasInputHooks {
public:
    bool PenAsTouch = false;
    TTouchEvent OnTouchDown, OnTouchMove, OnTouchUp;
    TPointerEvent OnPointerUpdate;
    // The tablet backend's entry (bound to the stylus's TTablet::TabletEvent).
    std::function<void(const QTabletEvent&)> OnTabletEvent;
    // Where a handler's exception goes; the program's error routine when unassigned.
    std::function<void(const std::exception&)> OnError;
    // The system took a touch sequence away from the canvas (a desktop gesture).
    std::function<void()> OnTouchCancel;
    // The widget's side of touch registration (it sets its touch attribute).
    std::function<void(bool accept)> OnSetAcceptTouch;

    void RegisterTouch();
    void UnregisterTouch();
    bool TouchRegistered() const { return FTouchRegistered; }

    // One event of the canvas; devicePixelRatio converts logical to physical pixels. True when the
    // event was a touch event taken here.
    bool HandleEvent(QEvent* e, double devicePixelRatio = 1.0);
    void HandleTouch(const QTouchEvent& e, double devicePixelRatio);
    void HandleTablet(const QTabletEvent& e);

    // Binds the hooks to the input manager: pointer updates to the stylus's pen-event handler,
    // tablet events to its tablet.
    void BindTo(TInputManager& manager);

private:
    void Guarded(const std::function<void()>& f);
    bool FTouchRegistered = false;
};

// The pointer-update message of a tablet event.
TWMPointer PointerMessageOf(const QTabletEvent& e);
// The shift state of a mouse, tablet or touch event: keys, left/right/middle buttons, touch or pen.
TShiftState ShiftStateOf(const QSinglePointEvent& e);

} // namespace lw
