#pragma once
// The window after a settings export: "App Settings exported." with "Open Folder" (accepts: the
// caller shows the archive in the file manager) and "Close".
//
// Main thread only.
#include <functional>

#include "uSCFormBase.h"

class QLabel;
class QPushButton;

namespace lw {

class TDialogAppSettingsExportReady : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogAppSettingsExportReady(QWidget* Owner = nullptr);
    int exec() override;

    QLabel* Label_Message = nullptr;
    QPushButton* Button_OpenFolder = nullptr;
    QPushButton* Button_Close = nullptr;

    // How the window is shown modally (exec); tests answer it without a modal loop.
    static std::function<int(TDialogAppSettingsExportReady&)> RunModal;
};

} // namespace lw
