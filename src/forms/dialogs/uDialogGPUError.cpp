/*
 * Fills the shared dialog template with a fixed message and its own captions for both buttons,
 * then runs it modally from a stack object. The template's result codes stay as they are; a result
 * other than mrCancel becomes true.
 */
#include "uDialogGPUError.h"

#include <QPushButton>

#include "uPrompter.h"
#include "uTranslate.h"

namespace lw {

TDialogGPUErrorCreateImage::TDialogGPUErrorCreateImage(QWidget* Parent) : TDialogTemplate(Parent) {
    setObjectName("DialogGPUErrorCreateImage");
    setWindowTitle(QString::fromUtf8(_("Unable to Create Image")));
    SetText(QString::fromUtf8(_("Sorry, but your GPU cannot handle this image. Try reduce the image size or "
                                "upgrade your GPU.")));
    OKBtn->setText(QString::fromUtf8(_("OK")));
    Button_Close->setText(QString::fromUtf8(_("I don't Understand")));
}

bool ShowGPUErrorCreateImageDialog(QWidget* Owner) {
    TDialogGPUErrorCreateImage d(Owner);
    return d.exec() != mrCancel;
}

} // namespace lw
