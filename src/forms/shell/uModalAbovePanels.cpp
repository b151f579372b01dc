#include "uModalAbovePanels.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace lw {

void TModalAbovePanels::Install() {
    static TModalAbovePanels* filter = nullptr;
    if (filter || !qApp) return;
    filter = new TModalAbovePanels;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void TModalAbovePanels::LiftIfModal(QWindow* W) {
    if (!W || !W->isTopLevel() || !W->isExposed() || W->modality() == Qt::NonModal) return;
    if (W->flags().testFlag(Qt::WindowStaysOnTopHint)) return;
    // Once the window is mapped the window manager takes the change of layer as a request; before
    // that it reads the layer only at the first map, which has already been asked for. The widget's
    // own flags are left alone: changing them would re-create the window under the user.
    W->setFlags(W->flags() | Qt::WindowStaysOnTopHint);
}

bool TModalAbovePanels::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Expose && Watched->isWindowType()) LiftIfModal(static_cast<QWindow*>(Watched));
    return false;
}

} // namespace lw
