#pragma once
// The prompter of the running application: message boxes in the program's styled box; task boxes,
// file and folder dialogs and input boxes as Qt dialogs.
#include <filesystem>
#include <map>
#include <string>

#include "uPrompter.h"

class QString;

namespace lw {

// The extension a save-dialog type stands for: "Stroke files (*.QST)" -> "QST"; a type of several
// patterns or of any file gives the fallback.
QString SuffixOfFilter(const QString& item, const QString& fallback);

class TQtPrompter : public TPrompter {
public:
    int MessageBox(const TMessageRequest& request) override;
    TTaskResult TaskBox(const TTaskRequest& request) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest& request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SelectFolder(const TFolderRequest& request) override;
    TInputResult InputBox(const TInputRequest& request) override;
    // The language chooser window.
    int ChooseLanguage(const TLanguageRequest& request) override;

private:
    // Where a dialog opens: the caller's folder, or the one last chosen in a dialog of the same kind
    // (its filter, or its title for folder dialogs) in this session, or the documents folder.
    std::filesystem::path StartFolder(const std::filesystem::path& wanted, const std::string& kind) const;
    void Remember(const std::string& kind, const std::filesystem::path& folder);
    std::map<std::string, std::filesystem::path> FLastFolder;
};

} // namespace lw
