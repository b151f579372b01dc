#pragma once
// The floating panels and tool windows (settling timer, recorder, colour picker, ...) stay above
// the other windows. A modal window that does not stay on top itself (a file dialog, the paper size
// dialog, a message box) would open under them while it waits for the user; this application-wide
// filter lifts every modal window into the same layer as soon as it is on the screen.
#include <QObject>

class QWindow;

namespace lw {

class TModalAbovePanels : public QObject {
public:
    // Installs one filter on the application (a second call does nothing).
    static void Install();
    // What the filter does for one window that has come on the screen.
    static void LiftIfModal(QWindow* W);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

} // namespace lw
