/*
 * Pumps Qt's event queue for long operations, and does nothing while no application object exists.
 */
#include "uProcessMessages.h"

#include <QCoreApplication>

#include "uLibLoading.h"

namespace lw {

void ProcessMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BindProcessMessages() {
    ProcessMessagesHandler = &ProcessMessages;
}

} // namespace lw
