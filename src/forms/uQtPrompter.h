#pragma once
// The prompter of the running application: message boxes in the program's styled box; task boxes,
// file and folder dialogs and input boxes as Qt dialogs.
#include "uPrompter.h"

namespace lw {

class TQtPrompter : public TPrompter {
public:
    int MessageBox(const TMessageRequest& request) override;
    TTaskResult TaskBox(const TTaskRequest& request) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SelectFolder(const TFolderRequest& request) override;
    TInputResult InputBox(const TInputRequest& request) override;
};

} // namespace lw
