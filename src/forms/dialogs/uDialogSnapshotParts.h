#pragma once
// What the export dialog's files share: the smallest scale and how a control gets its hint.
#include <QString>
#include <QWidget>

namespace lw::snapshotdialog {

inline constexpr double kMinScale = 0.5;

// The hint as tool tip, status tip and accessible description.
inline void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
    w->setAccessibleDescription(hint);
}

} // namespace lw::snapshotdialog
