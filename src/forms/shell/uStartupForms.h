#pragma once
// The long-lived windows start-up creates after the main window. Each is the shell its subsystem
// fills in later; start-up already creates and initialises them in their final order.
#include <QDialog>
#include <QWidget>

#include "uFormHUDSettlePaint.h"
#include "uFormSettings.h"
#include "uFormWelcome.h"

namespace lw {

class TDialogShortcut : public QDialog {
    Q_OBJECT
public:
    TDialogShortcut() { setObjectName("DialogShortcut"); }
};

} // namespace lw
