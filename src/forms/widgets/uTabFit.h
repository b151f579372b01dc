#pragma once
// A tab box of a panel keeps its captions whole and in sight at the panel's width: when the tabs do
// not fit side by side, the room beside each caption shrinks (down to 3 px) and then the captions'
// type (down to three quarters); only a row that still does not fit scrolls with the tab bar's
// arrows. The fit follows the box's width, the tabs shown and their captions (another language).
//
// Main thread only.
#include <QObject>
#include <QString>

class QTabWidget;

namespace lw {

class TTabFit : public QObject {
    Q_OBJECT
public:
    // Fits Tabs from now on (the watcher is a child of Tabs; a second call does nothing).
    static void Attach(QTabWidget* Tabs);
    // Whether the shown tabs of Tabs lie side by side within its width.
    static bool TabsFit(const QTabWidget* Tabs);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    explicit TTabFit(QTabWidget* Tabs);
    void Fit();

    QTabWidget* FTabs;
    QString FFitFor; // the width, captions and type the present fit was made for
    bool FFitting = false;
};

} // namespace lw
