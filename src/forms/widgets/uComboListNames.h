#pragma once
// A combo box's list of choices is read by a screen reader as a list of its own: it gets the combo
// box's name (its accessible name, else the caption of the label that names it, else its tool tip),
// so no list in the program's accessibility tree is nameless. The name is given when the combo box
// is first shown, again when it takes the focus and when its list opens, so a caption changed since
// (another language) reaches the list.
//
// Main thread only.
#include <QObject>
#include <QString>

class QComboBox;

namespace lw {

class TComboListNames : public QObject {
    Q_OBJECT
public:
    // Watches every combo box of the application (one watcher; a second call does nothing).
    static void Install();
    // The name the combo box's list reads by.
    static QString NameOf(const QComboBox* Combo);
    // Gives the combo box's list its name now.
    static void Name(QComboBox* Combo);

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    using QObject::QObject;
};

} // namespace lw
