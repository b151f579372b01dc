#pragma once
// Toggle buttons that act as one choice: the buttons of a group exclude one another (pressing one
// releases the others of its group without running their handlers); with AllowAllUp a press on the
// pressed button releases it and leaves the group empty. Each button has a click handler. SetDown
// from code follows the styled buttons' rule: setting a button down runs its click handler, setting
// it up does not. Main thread only; the buttons must outlive the group.
#include <QObject>

#include <functional>
#include <vector>

class QAbstractButton;

namespace lw {

class TToggleGroup : public QObject {
    Q_OBJECT
public:
    explicit TToggleGroup(QObject* Parent = nullptr) : QObject(Parent) {}

    // Adds a button to group GroupIndex (0: a group of its own) with its click handler.
    void Add(QAbstractButton* Button, int GroupIndex, bool AllowAllUp, std::function<void()> OnClick);
    // The button's state from code: down runs its click handler (when it was up); up runs nothing.
    void SetDown(QAbstractButton* Button, bool Down);
    bool Down(const QAbstractButton* Button) const;
    // The down button of a group, nullptr when all are up.
    QAbstractButton* DownOf(int GroupIndex) const;

private:
    struct TEntry {
        QAbstractButton* Button;
        int Group;
        bool AllowAllUp;
        std::function<void()> OnClick;
    };
    TEntry* Find(const QAbstractButton* Button);
    void Clicked(TEntry& E, bool Checked);
    void ReleaseOthers(const TEntry& E);
    std::vector<TEntry> FEntries;
};

} // namespace lw
