/*
 * Builds a modal notice whose main button picks a driver page from the current interface language,
 * opens it and ends the dialog. The caller learns just whether the result differed from mrCancel,
 * so mrYes comes back as true.
 */
#include "uDialogDriverUpdate.h"

#include <QPushButton>

#include "uCommon.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {
constexpr const char* kDriverPageEnglish = "https://www.amd.com/en/support/download/drivers.html";
constexpr const char* kDriverPageJapanese = "https://www.amd.com/ja/support/download/drivers.html";
} // namespace

std::string DriverUpdatePageAddress(int UILanguage) {
    // Languages other than uiJapanese, including out-of-range indexes, fall back to the English
    // page.
    return UILanguage == uiJapanese ? kDriverPageJapanese : kDriverPageEnglish;
}

TDialog_GraphicsDriverUpdate::TDialog_GraphicsDriverUpdate(QWidget* Parent) : TDialogTemplate(Parent) {
    setObjectName("Dialog_GraphicsDriverUpdate");
    setWindowTitle(QString::fromUtf8(_("Error Notice")));
    SetText(QString::fromUtf8(_("Looks like error occurred in the AMD graphics driver. This may be fixed by "
                                "updating your driver.")));
    OKBtn->setText(QString::fromUtf8(_("Driver Update...")));
}

void TDialog_GraphicsDriverUpdate::OKBtnClick() {
    // LanguageState.Index is read at the click, not at construction.
    OpenURL(DriverUpdatePageAddress(LanguageState.Index));
    done(mrYes);
}

bool ShowGraphicsDriverUpdateDialog(QWidget* Owner) {
    TDialog_GraphicsDriverUpdate d(Owner);
    return d.exec() != mrCancel;
}

} // namespace lw
