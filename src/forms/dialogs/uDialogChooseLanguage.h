#pragma once
// The interface-language chooser of the first run and of the settings window's "Show Lang
// Chooser": a list of the twelve languages in their own names (positions are the language index)
// and "OK". A click selects, a double click selects and closes, Enter and OK close; whatever is
// selected when the window closes, also by its caption's close button, is the choice. A hidden combo
// of the first eleven follows the selection.
//
// Main thread only.
#include "uSCFormBase.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace lw {

class TDialogChooseLanguage : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogChooseLanguage(QWidget* Owner = nullptr);

    // Selects language i in the list (and in the combo when it has it).
    void SetSelectedLangIndex(int I);
    // The list's selected language.
    int SelectedLangIndex() const;

    QLabel* Label_Choose = nullptr;
    QListWidget* ListBox_Lang = nullptr;
    QComboBox* ComboBoxEx_UI_Language = nullptr;
    QPushButton* Button_OK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* E) override;

private:
    int FLast = 0;
};

// The languages' own names, by index.
const char* LanguageNativeName(int Index);
// Shows the chooser modally with LangIndex selected; LangIndex := the choice, which is also returned.
int ShowChooseLanguageDialog(int& LangIndex, QWidget* Owner = nullptr);

} // namespace lw
