/*
 * Offers the interface languages in a list and hands back the index of the selected one. List rows
 * are filled in index order, so a row number is a language index throughout. Clicks, the combo and
 * callers all go through SetSelectedLangIndex, which moves the list first and then lets the combo
 * follow. The result of the modal run is ignored; the selection is read afterwards.
 */
#include "uDialogChooseLanguage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "uCommon.h"
#include "uTranslate.h"

namespace lw {

namespace {
// Each in its own script; these are names, not texts to translate.
const char* const kNativeNames[kUILanguageCount] = {"English", "中文",     "日本語",    "Français",
                                                    "Español", "Suomi",    "Hrvatski",  "한국어",
                                                    "Deutsch", "Italiano", "Português", "العربية"};
} // namespace

// The text is UTF-8 in static storage, so the caller must not free it. An index outside the table
// gives an empty string.
const char* LanguageNativeName(int Index) {
    return Index >= 0 && Index < kUILanguageCount ? kNativeNames[Index] : "";
}

TDialogChooseLanguage::TDialogChooseLanguage(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogChooseLanguage");
    SetCaption("Lumiwash");
    setModal(true);
    // Above the tool panels, which stay on top of the other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Needs the base class's client panel to have a vertical box layout already, as the cast is
    // unchecked.
    auto* layout = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(8);
    Label_Choose = new QLabel(QString::fromUtf8(_("Please choose your language:")), ClientPanel());
    Label_Choose->setObjectName("Label_Choose");
    ListBox_Lang = new QListWidget(ClientPanel());
    ListBox_Lang->setObjectName("ListBox_Lang");
    ListBox_Lang->setAccessibleName(Label_Choose->text());
    Label_Choose->setBuddy(ListBox_Lang);
    ComboBoxEx_UI_Language = new QComboBox(ClientPanel());
    ComboBoxEx_UI_Language->setObjectName("ComboBoxEx_UI_Language");
    ComboBoxEx_UI_Language->setToolTip(QString::fromUtf8(_("UI Language")));
    ComboBoxEx_UI_Language->setAccessibleName(ComboBoxEx_UI_Language->toolTip());
    for (int i = 0; i < kUILanguageCount; ++i) {
        ListBox_Lang->addItem(QString::fromUtf8(kNativeNames[i]));
        // The last language is left out of the combo, yet the indexes of the others still match
        // the list.
        if (i < kUILanguageCount - 1) ComboBoxEx_UI_Language->addItem(QString::fromUtf8(kNativeNames[i]));
    }
    ComboBoxEx_UI_Language->hide();
    Button_OK = new QPushButton(QString::fromUtf8(_("OK")), ClientPanel());
    Button_OK->setObjectName("Button_OK");
    Button_OK->setDefault(true);
    layout->addWidget(Label_Choose);
    layout->addWidget(ListBox_Lang, 1);
    layout->addWidget(ComboBoxEx_UI_Language);
    layout->addWidget(Button_OK, 0, Qt::AlignRight);
    resize(300, 380);

    // Connected only after both controls are filled, because a combo selects its first item, and
    // signals it, as soon as one is added.
    connect(ListBox_Lang, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SetSelectedLangIndex(ListBox_Lang->row(item)); });
    connect(ListBox_Lang, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        SetSelectedLangIndex(ListBox_Lang->row(item));
        accept();
    });
    connect(ComboBoxEx_UI_Language, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A combo without a current item reports -1, which is dropped, as is an index the list
        // already shows.
        if (i >= 0 && i != SelectedLangIndex()) SetSelectedLangIndex(i);
    });
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Gives the dialog a valid selection even if the caller never sets one.
    SetSelectedLangIndex(0);
}

void TDialogChooseLanguage::SetSelectedLangIndex(int I) {
    // An index out of range changes nothing: the earlier selection stays.
    if (I < 0 || I >= kUILanguageCount) return;
    FLast = I;
    ListBox_Lang->setCurrentRow(I);
    // The combo has no twelfth item: it keeps what it shows.
    if (I < ComboBoxEx_UI_Language->count()) {
        // Signals are blocked so that following the list is not reported back as a choice made in
        // the combo.
        const QSignalBlocker block(ComboBoxEx_UI_Language);
        ComboBoxEx_UI_Language->setCurrentIndex(I);
    }
}

int TDialogChooseLanguage::SelectedLangIndex() const {
    const int row = ListBox_Lang->currentRow();
    // With no current row in the list, the last index set through SetSelectedLangIndex stands in.
    return row >= 0 ? row : FLast;
}

void TDialogChooseLanguage::keyPressEvent(QKeyEvent* E) {
    // Both Enter keys close the dialog here without going through the default button; other keys
    // keep the base class's handling.
    if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    TSCFormBase::keyPressEvent(E);
}

int ShowChooseLanguageDialog(int& LangIndex, QWidget* Owner) {
    TDialogChooseLanguage d(Owner);
    // An invalid LangIndex is ignored, so passing 99 opens with language 0 selected, and 0 is
    // returned unless the user picks another.
    d.SetSelectedLangIndex(LangIndex);
    d.exec();
    LangIndex = d.SelectedLangIndex();
    return LangIndex;
}

} // namespace lw
