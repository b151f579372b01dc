/*
 * Lays out a modal notice with a message and two buttons, and reports which one ended it through
 * the dialog's result. The constructor builds everything; exec then either runs the real modal
 * loop or hands the dialog to a replacement function.
 */
#include "uDialogAppSettingsExportReady.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "uTranslate.h"

namespace lw {

// Shared by all instances and empty until someone assigns it.
std::function<int(TDialogAppSettingsExportReady&)> TDialogAppSettingsExportReady::RunModal;

TDialogAppSettingsExportReady::TDialogAppSettingsExportReady(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogAppSettingsExportReady");
    SetCaption(QString::fromUtf8(_("Settings Export")));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // The cast is unchecked: it relies on the base class giving the client panel a vertical box
    // layout.
    auto* layout = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    Label_Message = new QLabel(QString::fromUtf8(_("App Settings exported.")), ClientPanel());
    Label_Message->setObjectName("Label_Message");
    layout->addWidget(Label_Message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button_OpenFolder = new QPushButton(QString::fromUtf8(_("Open Folder")), ClientPanel());
    Button_OpenFolder->setObjectName("Button_OpenFolder");
    Button_OpenFolder->setDefault(true);
    Button_Close = new QPushButton(QString::fromUtf8(_("Close")), ClientPanel());
    Button_Close->setObjectName("Button_Close");
    buttons->addWidget(Button_OpenFolder);
    buttons->addWidget(Button_Close);
    layout->addLayout(buttons);
    // The buttons only set the result: exec gives Accepted for the folder button and Rejected for
    // Close.
    connect(Button_OpenFolder, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 130);
}

int TDialogAppSettingsExportReady::exec() {
    // The replacement's return value becomes the result as it is, and the window is not shown by
    // this call.
    if (RunModal) return RunModal(*this);
    return TSCFormBase::exec();
}

} // namespace lw
