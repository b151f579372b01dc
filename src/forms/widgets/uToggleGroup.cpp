/*
 * Keeps checkable buttons exclusive within numbered groups. A click reaches Clicked after Qt has
 * toggled the button, and Clicked either puts it back down or releases its group and runs the
 * handler; SetDown takes the same path from code. The pressed state lives in the buttons alone,
 * and signals are blocked around each setChecked here.
 */
#include "uToggleGroup.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace lw {

void TToggleGroup::Add(QAbstractButton* Button, int GroupIndex, bool AllowAllUp, std::function<void()> OnClick) {
    Button->setCheckable(true);
    FEntries.push_back({Button, GroupIndex, AllowAllUp, std::move(OnClick)});
    // The entry is looked up at each click instead of captured, because a later push_back may move
    // the entries.
    connect(Button, &QAbstractButton::clicked, this, [this, Button](bool checked) {
        if (TEntry* e = Find(Button)) Clicked(*e, checked);
    });
}

TToggleGroup::TEntry* TToggleGroup::Find(const QAbstractButton* Button) {
    for (TEntry& e : FEntries)
        if (e.Button == Button) return &e;
    return nullptr;
}

void TToggleGroup::ReleaseOthers(const TEntry& E) {
    // Group 0 means no group, so its buttons never release one another.
    if (E.Group == 0) return;
    for (TEntry& o : FEntries)
        if (o.Button != E.Button && o.Group == E.Group && o.Button->isChecked()) {
            const QSignalBlocker b(o.Button);
            o.Button->setChecked(false);
        }
}

void TToggleGroup::Clicked(TEntry& E, bool Checked) {
    if (!Checked && !E.AllowAllUp) {
        // The last button of a group that may not be empty stays down.
        const QSignalBlocker b(E.Button);
        E.Button->setChecked(true);
        return;
    }
    if (Checked) ReleaseOthers(E);
    if (E.OnClick) E.OnClick();
}

void TToggleGroup::SetDown(QAbstractButton* Button, bool Down) {
    TEntry* e = Find(Button);
    if (!e) return;
    // Read before setChecked, so that setting down a button that is already down does not run its
    // handler again.
    const bool was = Button->isChecked();
    {
        const QSignalBlocker b(Button);
        Button->setChecked(Down);
    }
    if (Down) ReleaseOthers(*e);
    if (Down && !was && e->OnClick) e->OnClick();
}

bool TToggleGroup::Down(const QAbstractButton* Button) const {
    return Button && Button->isChecked();
}

QAbstractButton* TToggleGroup::DownOf(int GroupIndex) const {
    for (const TEntry& e : FEntries)
        if (e.Group == GroupIndex && e.Button->isChecked()) return e.Button;
    return nullptr;
}

} // namespace lw
