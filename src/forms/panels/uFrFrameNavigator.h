#pragma once
// A folder of numbered images (an image sequence) for a panel: the folder edit TFrFolderEdit (a
// folder box with a picker and a small menu), the frame navigator TFrFrameNavigator (lists the
// folder's pictures or artworks, steps through them with a slider, loads the chosen one through an
// event and can rename the listed files so that their numbers sort), and the options dialog
// TDialogFilenameFormatOptions with the naming rules of TFilenameFormatter.
//
// The reference-image panel uses the folder edit and the navigator as a pair; other panels may use
// either alone. Main thread only.
#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QSpinBox;
class QToolButton;

namespace lw {

class TFrameSlider;
class TFrSpinButton;

enum TOutputPrefixType { ptFormattedIndex, ptJustEnclosure };
enum TOutputPos { opOriginal, opFront, opEnd };

// How a file's number is found in its name and written back.
struct TFilenameFormatter {
    std::string FLeftEnclosureIn = "[";
    std::string FRightEnclosureIn = "]";
    int FIndexDigits = 4;
    bool FRemoveDetected = true;
    std::string FLeftEnclosureOut = "[";
    std::string FRightEnclosureOut = "]";
    bool FAttachFormattedIndex = true;
    TOutputPrefixType FOutputPrefixType = ptFormattedIndex;
    TOutputPos FOutputPos = opOriginal;

    // The defaults.
    void Init() { *this = TFilenameFormatter{}; }
    // The new name of a file (folder and extension kept). A number that does not read as an integer
    // shows the conversion's message in an error box, and the file counts as index 0 with nothing
    // detected.
    std::string FormatFilename(const std::string& aFilename) const;
    // Renames every file to its new name. A file is never moved over another one: a target that
    // exists counts as a failed move, like any other. The failures show in one error box; the other
    // files are renamed all the same.
    void FormatFilenames(const std::vector<std::string>& DirList) const;
    // The base name with the detected substring removed (RemoveDetected) and the formatted index
    // written at the place the rules say (AttachFormattedIndex).
    std::string ProcessFilename(const std::string& InputStr, int aIndex, const std::string& LSubStrFound,
                                bool RemoveDetected, bool AttachFormattedIndex) const;
};

// The text between the first left enclosure and the next right one (found says whether both were
// there), and the whole substring with the enclosures.
struct TDetectedIndex {
    bool Found = false;
    std::string Text;
    std::string SubStr;
};
TDetectedIndex DetectIndex(const std::string& BaseName, const std::string& Left, const std::string& Right);

using TFrameNavigateEvent = std::function<bool(int FrameIndex, const std::string& FileName)>;
using TNavigatorNotifyEvent = std::function<void()>;

class TFrFrameNavigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHintFiles = 30;

    explicit TFrFrameNavigator(QWidget* Owner = nullptr);
    ~TFrFrameNavigator() override;

    // Only makes sure the list exists (the folder comes through Folder).
    void Init(const std::string& aFolder);
    bool InRange(int FrameIndex) const;
    void LoadCurrentFrame();
    void LoadNextFrame();
    void RefreshFontSize(float DPIScale);

    const std::vector<std::string>& FileList() const { return FFileList; }
    const std::string& Folder() const { return FFolder; }
    // Scans the folder (when it exists or is empty): the list, the range, the hints, the events, and
    // the current frame loaded.
    void SetFolder(const std::string& Value);
    int SrcFileTypeIndex() const { return FSrcFileTypeIndex; }
    void SetSrcFileTypeIndex(int Value) { FSrcFileTypeIndex = Value; }
    int CurrentFrameIndex() const { return FCurrentFrameIndex; }
    void SetCurrentFrameIndex(int Value) { FCurrentFrameIndex = Value; }
    const std::string& IndexBrackets() const { return FIndexBrackets; }
    void SetIndexBrackets(const std::string& V) { FIndexBrackets = V; }
    bool UIReady() const { return FUIReady; }
    // True runs a pending load.
    void SetUIReady(bool Value);
    int FrameCount() const { return static_cast<int>(FFileList.size()); }
    // The patterns of a file type index: 0 "*.qaw"; 1 "*.png", "*.bmp"; 2 "*.png", "*.bmp", "*.jpg".
    static std::vector<std::string> FileTypes(int SrcFileTypeIndex);

    TFrameNavigateEvent OnLoadFrame;
    TNavigatorNotifyEvent OnFolderChange;
    TNavigatorNotifyEvent OnFirstLoadFrame;
    TFilenameFormatter FilenameFormatter;

    // Menu commands.
    void ProcessFilenamesClick();
    void OptionsClick();
    void CopyFileListClick();

    TFrameSlider* FrameSlider = nullptr;
    QLabel* Label_FrameMax = nullptr;
    TFrSpinButton* SpinButton = nullptr;
    QToolButton* Btn_Options = nullptr;
    QMenu* PM = nullptr;
    QAction *ProcessFilenames1 = nullptr, *Options1 = nullptr, *CopyFileList1 = nullptr;

private:
    void Scan();
    void UpdateRange();
    void UpdateHints();
    void DoLoadCurrentFrame();
    void SliderChanged();

    std::vector<std::string> FFileList;
    std::string FFolder;
    int FSrcFileTypeIndex = 2;
    int FCurrentFrameIndex = 0;
    std::string FIndexBrackets;
    bool FNotFirstLoadFrame = false;
    bool FPendingLoadCurrentFrame = false;
    bool FUIReady = false;
    bool FScanning = false;
};

class TFrFolderEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFrFolderEdit(QWidget* Owner = nullptr);

    bool ShowCaption() const;
    void SetShowCaption(bool V);
    bool JustOpenFolderButton() const { return FJustOpenFolderButton; }
    void SetJustOpenFolderButton(bool V);
    TFrFrameNavigator* FrFrameNavigator() const { return FFrFrameNavigator; }
    // Attaching hooks the navigator's folder change (the hint follows each scan).
    void SetFrFrameNavigator(TFrFrameNavigator* V);
    std::string FolderName() const;
    void SetFolderName(const std::string& V);

    TNavigatorNotifyEvent OnChange, OnClear;

    void OpenFolderClick();
    void ClearClick();
    void ReloadClick();
    void BrowseClick();
    // The edit's text in the window text colour, or dark red for a folder that does not exist.
    bool ShowsMissingFolder() const;

    QLineEdit* JvDirEdit = nullptr;
    QToolButton* Btn_Browse = nullptr;
    QLabel* Label_Caption = nullptr;
    QToolButton* Btn_Options = nullptr;
    QToolButton* Btn_OpenFolder = nullptr;
    QMenu* PM = nullptr;
    QAction *OpenFolder1 = nullptr, *Clear1 = nullptr, *Reload1 = nullptr;

private:
    void TextChanged();
    void NavigatorFolderChanged();

    TFrFrameNavigator* FFrFrameNavigator = nullptr;
    bool FJustOpenFolderButton = false;
};

class TDialogFilenameFormatOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kForbidden = "/\\:\"?*<>|";

    explicit TDialogFilenameFormatOptions(QWidget* Owner = nullptr);
    void Init();
    TFrFrameNavigator* OwnerFrameNavigator() const { return FOwnerFrameNavigator; }
    void SetOwnerFrameNavigator(TFrFrameNavigator* V) {
        FOwnerFrameNavigator = V;
        Init();
    }
    // The sample name the output box shows.
    QString SampleOutput() const;
    QString SampleInput() const;

    QComboBox *ComboBox_LeftIn = nullptr, *ComboBox_RightIn = nullptr, *ComboBox_LeftOut = nullptr,
              *ComboBox_RightOut = nullptr, *ComboBox_OutputType = nullptr, *ComboBox_OutputPos = nullptr;
    QSpinBox* SpinEdit_Slots = nullptr;
    QCheckBox *CheckBox_RemoveDetected = nullptr, *CheckBox_Output = nullptr;
    QLineEdit *Edit_SampleIn = nullptr, *Edit_SampleOut = nullptr;

private:
    // Writes the dialog's values into the owner's formatter; false (nothing applied) when an
    // enclosure box is empty or holds a character a file name cannot have.
    bool Apply(bool InputChanged);
    void UpdateSample(bool RebuildInput);

    TFrFrameNavigator* FOwnerFrameNavigator = nullptr;
    bool FAssigning = false;
};

} // namespace lw
