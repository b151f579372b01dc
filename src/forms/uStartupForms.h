#pragma once
// The long-lived windows start-up creates after the main window. Each is the shell its subsystem
// fills in later; start-up already creates and initialises them in their final order.
#include <QDialog>
#include <QWidget>

#include "uFormHUDSettlePaint.h"
#include "uFormSettings.h"

namespace lw {

// The welcome page, owned by the main window.
class TFormWelcome : public QWidget {
    Q_OBJECT
public:
    explicit TFormWelcome(QWidget* Owner) : QWidget(Owner, Qt::Window) { setObjectName("FormWelcome"); }
};

class TDialogShortcut : public QDialog {
    Q_OBJECT
public:
    TDialogShortcut() { setObjectName("DialogShortcut"); }
};

class TDialogSystemSettings : public QDialog {
    Q_OBJECT
public:
    TDialogSystemSettings() { setObjectName("DialogSystemSettings"); }
    // Restores the window placement from its form storage.
    void RestorePlacement() {}
};

} // namespace lw
