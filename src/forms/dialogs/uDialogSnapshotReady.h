#pragma once
// The small box that tells the user an output is finished ("Snapshot", "Video", "Texture map"):
// how long it took, how large the file is, and buttons to open the file or its folder. A long job
// (above 5 seconds) beeps when the box comes up.
//
// Callers create the box, call one of the ShowModalWith forms and free it at once.
//
// Main thread only.
#include <functional>
#include <string>

#include "uSCFormBase.h"

class QLabel;
class QPushButton;

namespace lw {

// The time line of the box in the user's language: "Time taken: 11 min 27 s", "Time taken: 7 s",
// "Time taken: 1 h 02 min 05 s"; the seconds part is truncated.
std::string ElapsedTimeText(double days);

class TDialogSnapshotReady : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogSnapshotReady(QWidget* Owner = nullptr);

    // The path (an existing folder, or a file that may exist) and whether "File" is offered; the time
    // line shows TimeTakenStr when it is not empty.
    int ShowModalWith(const std::string& aReadyObjectName, const std::string& aFullPathFilename,
                      bool CanOpenImage, const std::string& TimeTakenStr);
    // With a duration in days: beeps above 5 seconds; the time line reads "7s", "2:05s", "1:00:00s".
    int ShowModalWith(const std::string& aReadyObjectName, const std::string& aFullPathFilename,
                      bool CanOpenImage, double ElapsedTime);
    int ShowModalWithSec(const std::string& aReadyObjectName, const std::string& aFullPathFilename,
                         bool CanOpenImage, int TimeTakenInSec);

    std::string FullPathFilename;
    std::string Folder;
    bool UseFolder = false;

    QLabel* Label_Message = nullptr;
    QLabel* Label_TimeTaken = nullptr;
    QLabel* Label_FileSize = nullptr;
    QPushButton* Button_File = nullptr;
    QPushButton* Button_Folder = nullptr;
    QPushButton* Button_Close = nullptr;

    // How the box is shown modally (exec); tests answer it without a modal loop.
    static std::function<int(TDialogSnapshotReady&)> RunModal;
    // The system sound; tests count it.
    static std::function<void()> Beep;

private:
    void FileClick();
    void FolderClick();
};

} // namespace lw
