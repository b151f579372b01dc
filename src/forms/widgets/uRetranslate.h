#pragma once
// Re-translation of the program's windows when the interface language changes.
//
// Each text a widget shows (its text or title, tool tip, accessible name and description, window
// title, placeholder, the items of a combo box, the tabs of a tab widget or bar, the texts of its
// actions) keeps the source it was translated from, in a property of its object, the first time it
// is translated: the text as the program wrote it. A text that was written already translated is
// traced back through the catalogue of the language it is shown in. From then on each change of
// language translates from that source, so a window goes from any language to any other and back.
// A text the program has set anew since (a value, another caption) is traced back afresh. A text put
// together from entries, numbers and signs ("Viscosity: 0.2", a title and a line under it, an entry
// with placeholders filled in) is re-translated piece by piece each time; a text with a word that is
// no entry (a name the user gave, a path) is left as it is.
//
// Windows join the registry when they are made (every TSCFormBase, so also the panel's tool hosts
// and the dialogs built later; the main window joins itself) and leave it when destroyed.
//
// Main thread only.
#include <QString>

#include <string>
#include <vector>

class QObject;
class QWidget;

namespace lw {

// Where a shown text comes from: the catalogue entry (context and msgid) whose translation in the
// language it is shown in it is, else the text itself (Known false).
struct TTextSource {
    std::string Context;
    std::string Id;
    bool Known = false;
};
// The source of a text shown in the language of code `from` ("en_US", "de", ...): in English the
// text itself; in another language the entry it translates, else the text itself when it is a text
// the program writes (left untranslated there), else unknown.
TTextSource SourceOfShown(const std::string& shown, const std::string& from);

// The text one slot of an object shows, in the current language: from the source the slot keeps,
// or, the first time and whenever `current` is not what the slot last set, from the source traced
// back from `current` as shown in language `from`. Records what it returns.
QString RetranslatedSlot(QObject* owner, const char* slot, const QString& current, const std::string& from);

// Every text of a widget and its descendants (and their actions), from language `from` into the
// current one.
void RetranslateTree(QWidget* root, const std::string& from);

class TTranslatedWindows {
public:
    static void Add(QWidget* window);
    static void Remove(QWidget* window);
    static std::vector<QWidget*> Windows();
    // RetranslateTree of every registered window.
    static void RetranslateAll(const std::string& from);
};

} // namespace lw
