#include "uToolWinToggler.h"

#include <algorithm>

namespace lw {

namespace {

void Save(TRegisteredWindow& e) {
    if (!e.Window) return;
    e.SavedVisible = e.Window->isVisible();
    e.SavedPos = e.Window->pos();
}

void Restore(TRegisteredWindow& e, bool move) {
    if (!e.Window || !e.SavedVisible) return;
    e.Window->show();
    if (move) e.Window->move(e.SavedPos);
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
