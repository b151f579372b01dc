#include "CursorHandler.h"

#include <QCursor>
#include <QGuiApplication>

namespace lw {

// Qt keeps the cursors of the application on a stack: each scope pushes its own and pops it again.
TAutoCursor::TAutoCursor(Qt::CursorShape Cursor) {
    if (!QGuiApplication::instance()) return;
    QGuiApplication::setOverrideCursor(QCursor(Cursor));
    FSet = true;
}

TAutoCursor::~TAutoCursor() {
    if (FSet && QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

IAutoCursor CreateAutoCursor(Qt::CursorShape Cursor) {
    return std::make_shared<TAutoCursor>(Cursor);
}

IAutoCursor CreateAutoHourGlass() {
    return CreateAutoCursor(Qt::WaitCursor);
}

} // namespace lw
