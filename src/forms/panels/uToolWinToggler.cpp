#include "uToolWinToggler.h"

#include <algorithm>

#include "uFormUtils.h"

namespace lw {

namespace {

void Save(TRegisteredWindow& e) {
    if (!e.Window) return;
    e.SavedVisible = e.Window->isVisible();
    e.SavedPos = e.Window->pos();
    e.SavedGeometry = e.Window->geometry();
}

// The window's own rectangle goes back before it shows: a frame's position read back from a window
// manager that has not yet drawn the frame walks the window down the screen, press after press.
void Restore(TRegisteredWindow& e, bool move) {
    if (!e.Window || !e.SavedVisible) return;
    if (move && e.SavedGeometry.isValid()) e.Window->setGeometry(e.SavedGeometry);
    e.Window->show();
    KeepWholeOnWorkArea(e.Window);
}

} // namespace

void TToolWinToggler::RegisterWindow(QWidget* aForm) {
    if (!aForm) return;
    TRegisteredWindow e;
    e.Window = aForm;
    e.WinName = aForm->objectName();
    SavedToolWindows.push_back(e);
}

void TToolWinToggler::RegisterWindows(std::initializer_list<QWidget*> forms) {
    for (QWidget* f : forms)
        RegisterWindow(f);
}

void TToolWinToggler::UnRegisterWindow(QWidget* aForm) {
    std::erase_if(SavedToolWindows, [aForm](const TRegisteredWindow& e) { return e.Window == aForm; });
}

void TToolWinToggler::SetExtraWindows(QWidget* thumbMain, QWidget* welcome) {
    FSaveExtraThumbMain.Window = thumbMain;
    FSaveExtraWelcome.Window = welcome;
}

void TToolWinToggler::Toggle() {
    Hiding = !Hiding;
    if (Hiding) {
        for (TRegisteredWindow& e : SavedToolWindows)
            Save(e);
        Save(FSaveExtraThumbMain);
        Save(FSaveExtraWelcome);
        for (TRegisteredWindow& e : SavedToolWindows)
            if (e.Window) e.Window->hide();
        for (TRegisteredWindow* e : {&FSaveExtraThumbMain, &FSaveExtraWelcome})
            if (e->Window) e->Window->hide();
    } else {
        for (TRegisteredWindow& e : SavedToolWindows)
            Restore(e, true);
        Restore(FSaveExtraThumbMain, false);
        Restore(FSaveExtraWelcome, false);
    }
}

} // namespace lw
