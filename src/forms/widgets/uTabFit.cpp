/*
 * Shrinks a tab bar's padding and type until its tabs fit the width of their tab box. Attach makes
 * one watcher, owned by the box, which filters the events of both box and bar; resize, show,
 * layout and font events lead to Fit. Fit stops early while its key is unchanged, and FFitting
 * keeps events raised by its own restyling from starting a nested fit.
 */
#include "uTabFit.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace lw {

void TTabFit::Attach(QTabWidget* Tabs) {
    // The search covers direct children only, so the watcher of a tab box nested in a page does
    // not count as this one's.
    if (!Tabs || Tabs->findChild<TTabFit*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new TTabFit(Tabs);
}

TTabFit::TTabFit(QTabWidget* Tabs) : QObject(Tabs), FTabs(Tabs) {
    Tabs->installEventFilter(this);
    Tabs->tabBar()->installEventFilter(this);
}

bool TTabFit::TabsFit(const QTabWidget* Tabs) {
    const QTabBar* bar = Tabs->tabBar();
    // The bar's hint is its tabs side by side, whatever it scrolls.
    return bar->sizeHint().width() <= Tabs->width();
}

bool TTabFit::eventFilter(QObject* Watched, QEvent* E) {
    switch (E->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
        if (!FFitting) Fit();
        break;
    default:
        break;
    }
    (void)Watched;
    return false;
}

void TTabFit::Fit() {
    if (!FTabs->isVisible() || FTabs->width() <= 0) return;
    QTabBar* bar = FTabs->tabBar();
    QString key = QString::number(FTabs->width()) + '|' + FTabs->font().toString();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) key += '|' + bar->tabText(i);
    if (key == FFitFor) return;
    FFitting = true;
    // The tab box's own look first; then less room beside the captions, then a smaller type.
    bool fits = false;
    bar->setStyleSheet(QString());
    bar->setElideMode(Qt::ElideNone);
    fits = TabsFit(FTabs);
    const double points = FTabs->font().pointSizeF();
    const int pixels = FTabs->font().pixelSize();
    // With a 10 pt font this tries padding 5, 4, 3 at full size, then the same paddings at 9, 8
    // and 7.5 pt. Once fits is true the inner condition fails for the remaining scales too, so the
    // first sheet that fits stays; if none does, the last and tightest stays.
    for (const double scale : {1.0, 0.9, 0.8, 0.75})
        for (int pad = 5; pad >= 3 && !fits; --pad) {
            QString sheet = QString("QTabBar::tab { padding: 2px %1px; }").arg(pad);
            if (scale < 1.0 && points > 0)
                sheet = QString("QTabBar { font-size: %1pt; } ").arg(points * scale, 0, 'f', 1) + sheet;
            else if (scale < 1.0 && pixels > 0)
                sheet = QString("QTabBar { font-size: %1px; } ")
                            .arg(std::max(1, int(std::lround(pixels * scale)))) +
                        sheet;
            bar->setStyleSheet(sheet);
            fits = TabsFit(FTabs);
        }
    FFitFor = key;
    FFitting = false;
}

} // namespace lw
