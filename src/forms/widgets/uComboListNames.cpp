/*
 * Gives the list view of each combo box an accessible name through one event filter on the
 * application. The filter picks out the few events that matter, finds the combo box concerned and
 * calls Name, which asks NameOf for the first usable text and stores it on the view.
 */
#include "uComboListNames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>

#include "uTranslate.h"

namespace lw {

namespace {

// A caption as a screen reader reads it: no accelerator marks, no closing colon.
QString Plain(QString Caption) {
    // Removes an & that no other & follows, so a doubled one leaves a single: "Cut && &Paste"
    // becomes "Cut & Paste".
    Caption.remove(QRegularExpression("&(?!&)"));
    Caption = Caption.simplified();
    while (Caption.endsWith(':'))
        Caption.chop(1);
    return Caption.trimmed();
}

} // namespace

void TComboListNames::Install() {
    static TComboListNames* watcher = nullptr;
    // Without an application nothing is remembered, so a later call can still install the watcher.
    if (watcher || !qApp) return;
    watcher = new TComboListNames(qApp);
    qApp->installEventFilter(watcher);
}

QString TComboListNames::NameOf(const QComboBox* Combo) {
    if (!Combo) return {};
    if (QString n = Plain(Combo->accessibleName()); !n.isEmpty()) return n;
    if (QWidget* window = Combo->window())
        for (const QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() == Combo)
                if (QString n = Plain(l->text()); !n.isEmpty()) return n;
    // A tip that starts with markup would be read out with its tags, so it is passed over.
    if (QString n = Plain(Combo->toolTip()); !n.isEmpty() && !n.startsWith('<')) return n;
    return QString::fromUtf8(_("Choices"));
}

void TComboListNames::Name(QComboBox* Combo) {
    if (!Combo || !Combo->view()) return;
    const QString name = NameOf(Combo);
    if (Combo->view()->accessibleName() != name) Combo->view()->setAccessibleName(name);
}

bool TComboListNames::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type t = E->type();
    // The filter sees the events of every object in the application, so the rest leave early.
    if (t != QEvent::Polish && t != QEvent::FocusIn && t != QEvent::Show) return false;
    if (auto* combo = qobject_cast<QComboBox*>(Watched)) {
        if (t != QEvent::Show) Name(combo);
    } else if (t == QEvent::Show && Watched->isWidgetType()) {
        // The list's popup opens: its combo box is the popup's parent.
        auto* w = static_cast<QWidget*>(Watched);
        if (w->isWindow())
            if (auto* owner = qobject_cast<QComboBox*>(w->parentWidget())) Name(owner);
    }
    // False lets the event go on to its receiver.
    return false;
}

} // namespace lw
