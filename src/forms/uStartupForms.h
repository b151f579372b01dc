#pragma once
// The long-lived windows start-up creates after the main window. Each is the shell its subsystem
// fills in later; start-up already creates and initialises them in their final order.
#include <QDialog>
#include <QWidget>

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

// The settings window; start-up goes on to the main window's Init only when Init returns true.
class TFormSettings : public QWidget {
    Q_OBJECT
public:
    TFormSettings() : QWidget(nullptr, Qt::Tool) { setObjectName("FormSettings"); }
    bool Init() { return true; }
};

class TDialogSystemSettings : public QDialog {
    Q_OBJECT
public:
    TDialogSystemSettings() { setObjectName("DialogSystemSettings"); }
    // Restores the window placement from its form storage.
    void RestorePlacement() {}
};

// The settle-paint overlay over the canvas.
class TFormHUDSettlePaint : public QWidget {
    Q_OBJECT
public:
    TFormHUDSettlePaint() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setObjectName("FormHUDSettlePaint");
    }
};

} // namespace lw
