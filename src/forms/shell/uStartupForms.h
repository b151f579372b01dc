#pragma once
// The long-lived windows start-up creates after the main window. Each is the shell its subsystem
// fills in later; start-up already creates and initialises them in their final order.
#include <QDialog>
#include <QLayout>
#include <QScreen>

#include <algorithm>
#include <QWidget>

#include "uFormHUDSettlePaint.h"
#include "uFormSettings.h"

namespace lw {

// The welcome page, owned by the main window.
class TFormWelcome : public QWidget {
    Q_OBJECT
public:
    explicit TFormWelcome(QWidget* Owner) : QWidget(Owner, Qt::Window) { setObjectName("FormWelcome"); }
    // Centred over its owner at the next show (the first-time layout sets it), once.
    bool InitPositionFlag = false;
    // The page lays itself out again at its next show (the windows were just arranged).
    bool FixInitUIBugPending = false;
    // Centres the page over its owner (the main window), inside the owner's screen.
    void CentreOnOwner() {
        const QWidget* owner = parentWidget();
        if (!owner) return;
        const QRect o = owner->frameGeometry();
        QRect r = frameGeometry();
        r.moveCenter(o.center());
        if (const QScreen* s = owner->screen()) {
            const QRect a = s->availableGeometry();
            r.moveLeft(std::clamp(r.left(), a.left(), std::max(a.left(), a.right() - r.width() + 1)));
            r.moveTop(std::clamp(r.top(), a.top(), std::max(a.top(), a.bottom() - r.height() + 1)));
        }
        move(r.topLeft());
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (InitPositionFlag) {
            InitPositionFlag = false;
            CentreOnOwner();
        }
        if (FixInitUIBugPending) {
            FixInitUIBugPending = false;
            if (layout()) layout()->activate();
        }
    }
};

} // namespace lw
