#pragma once
// Hides every tool window with one key (Tab in the main window) and brings back, at their former
// places, those that were showing. The whole-view thumbnail window and the welcome page are kept
// apart from the registered list. A window destroyed meanwhile is left alone.
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <vector>

namespace lw {

struct TRegisteredWindow {
    QPointer<QWidget> Window;
    bool SavedVisible = false;
    QPoint SavedPos;
    QRect SavedGeometry;
    QString WinName;
};

class TToolWinToggler {
public:
    void RegisterWindow(QWidget* aForm);
    void RegisterWindows(std::initializer_list<QWidget*> forms);
    void UnRegisterWindow(QWidget* aForm);
    // The whole-view thumbnail window and the welcome page (either may be nullptr).
    void SetExtraWindows(QWidget* thumbMain, QWidget* welcome);
    void Toggle();

    bool Hiding = false;
    int Count() const { return static_cast<int>(SavedToolWindows.size()); }
    std::vector<TRegisteredWindow> SavedToolWindows;
    TRegisteredWindow FSaveExtraThumbMain, FSaveExtraWelcome;
};

} // namespace lw
