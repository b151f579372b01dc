#pragma once
// The batch window: turns a list of artworks, dry-stroke maps or stroke files into exported images
// in one run (each input loaded into the painting, a stroke file played to its end, then exported
// through the export dialog's current choices into an output folder), with progress, Abort, the
// elapsed time and one report of the skipped inputs at the end. In "Sequence Output" mode its
// inputs are the special-effects panel's control and colour maps (TBatchSequenceSource): one image
// per control map after one counted effect run.
//
// The export dialog makes the window from its "Batch Process..." action, shows it modally and frees
// it when it closes. Its values (folders, source type, checks, folder name format, the file list)
// live under "FormBatchProcess" in the main settings file.
//
// Main thread only: loading, playing and exporting need the program's GL context.
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <set>
#include <string>

#include "uBatchSequence.h"
#include "uSCFormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace lw {

class TDialogSnapshot;
class TIniFile;

enum TSrcFileMode { sfArtwork, sfDryStrokeMap, sfStrokeFile, sfSFX };

// What the window needs of the program. Empty entries: the input is skipped (loaders), nothing
// happens (the rest), or the default noted.
struct TFormBatchProcessHost {
    // Loads an artwork / a dry-stroke map into the painting; false (with FileIOManager.LastErrorMsg)
    // when it could not be loaded.
    std::function<bool(const std::string& file)> LoadArtwork;
    std::function<bool(const std::string& file)> LoadDryStrokeMap;
    // Shows the recorder window with aborting as its abort question and loads the stroke file.
    std::function<bool(const std::string& file, const std::function<bool()>& aborting)> LoadStrokeFile;
    // Plays the loaded stroke file to its end (the recorder window's whole-file playback).
    std::function<void(bool startAnew, bool skipUndo)> PerformStrokeFile;
    // The image converter is there (it reports itself when it is not): ConverterAvailable().
    std::function<bool()> ConverterAvailable;
    // One frame of simulation and display while the paper dryer dries; false once it does not.
    std::function<bool()> AdvanceWhileDrying;
    // The special-effects panel's maps and runs (nullptr: sequence mode has no inputs).
    std::function<TBatchSequenceSource*()> SequenceSource;
    // Where the window keeps its values (nullptr: nothing is stored).
    TIniFile* Storage = nullptr;
    // How the window is shown modally (exec); tests drive it without a modal loop.
    std::function<int(class TFormBatchProcess&)> RunModal;
};
extern TFormBatchProcessHost FormBatchProcessHost;

// The output file of one input as the writer names it: the folder, the input's last path part
// without extension (nor any picture extension inside it), with "_Snap_" + stamp when stamp is not
// empty, "_2", "_3" ... when the name is in used, and the format's extension (".png", ".psd",
// ".jpg", ".bmp", ".webp" for both WEBP formats). The name is added to used.
std::string BatchOutputName(const std::string& outDir, const std::string& input, int formatIndex,
                            const std::string& stamp, std::set<std::string>& used);

class TFormBatchProcess : public TSCFormBase {
    Q_OBJECT
public:
    explicit TFormBatchProcess(QWidget* Owner = nullptr);
    ~TFormBatchProcess() override;

    void Init(TDialogSnapshot* aDialogSnapshot);
    bool OutputSequenceMode() const { return FOutputSequenceMode; }
    void SetOutputSequenceMode(bool Value);
    // Adds an existing file whose extension (exact case) is one of aExts; else the file manager's
    // last error says why ("File not exist", "File type not recognized") and false.
    bool AddFile(const QString& aFilename, const QStringList& aExts);
    int AddFiles(const QStringList& aFilenames, const QStringList& aExts);
    void ClearList();
    // Fills the list from the input folder with the source type's files (case ignored), by name.
    void FillFromInputFolder();
    // Dropped files: added with the source type's extensions (exact case); nothing in sequence mode.
    void DropFiles(const QStringList& aFilenames);
    // The run (see the window's description); aFilenames2 are the colour maps in sequence mode.
    void BatchProcess(QStringList aFilenames, QStringList aFilenames2, TSrcFileMode aSrcFileMode,
                      TBatchSequenceSource* aSFXMan, int DstFileFormatIndex, const std::string& DestDir,
                      TDialogSnapshot* DialogSnapshot);
    // "Start": asks for a missing output folder, runs, and ends the modal window.
    void Button_BatchProcessClick();
    bool MyOnGetAborting() const { return FAborting; }
    void SetAborting(bool v) { FAborting = v; }

    // ---- properties
    QString CaptionInfo() const { return FCaptionInfo; }
    void SetCaptionInfo(const QString& v);
    bool ShowDragFileHint() const { return FShowDragFileHint; }
    void SetShowDragFileHint(bool v);
    int FileCount() const;
    TSrcFileMode SrcFileMode() const;
    TColorMapMode ColorMapMode() const;
    bool XPTOptionsEnabled() const;
    QStringList FileList() const;
    // The inputs of the last run that were skipped, and the output files it wrote.
    QStringList SkippedFiles() const { return FSkipped; }
    // Why each of SkippedFiles was skipped.
    QStringList SkipReasons() const { return FSkipReasons; }
    QStringList OutputFiles() const { return FOutputs; }

    void SaveToStorage(TIniFile& Ini) const;
    void RestoreFromStorage(const TIniFile& Ini);

    // ---- controls
    QComboBox* ComboBox_SrcType = nullptr;
    QLineEdit* Edit_InputFolder = nullptr;
    QToolButton* Button_BrowseInput = nullptr;
    QPushButton* Button_OpenInputFolder = nullptr;
    QPushButton* Button_Reload = nullptr;
    QStackedWidget* PageInputs = nullptr; // 0 the file list, 1 the sequence lists
    QStackedWidget* PageList = nullptr;   // 0 the drag hint, 1 the file list
    QLabel* Panel_DragHint = nullptr;
    QPlainTextEdit* Memo_Files = nullptr;
    QPlainTextEdit* Memo_CtrlMaps = nullptr;
    QPlainTextEdit* Memo_ColorMaps = nullptr;
    QComboBox* ComboBox_ColorMapMode = nullptr;
    QLineEdit* Edit_OutputFolder = nullptr;
    QToolButton* Button_BrowseOutput = nullptr;
    QPushButton* Button_OpenOutputFolder = nullptr;
    QCheckBox* CheckBox_TimeStamp = nullptr;
    QCheckBox* CheckBox_StartAnew = nullptr;
    QCheckBox* CheckBox_SkipUndo = nullptr;
    QCheckBox* CheckBox_SavePackagedQPT = nullptr;
    QCheckBox* CheckBox_QuadrantFolders = nullptr;
    QLabel* Label_FolderFormat = nullptr;
    QLineEdit* Edit_FolderFormat = nullptr;
    QWidget* Panel_Progress = nullptr;
    QLabel* Label_Progress = nullptr;
    QLabel* Label_Skip = nullptr;
    QLabel* Label_Elapsed = nullptr;
    QPushButton* Button_Abort = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* Button_Start = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QPushButton* Button_Clear = nullptr;
    QTimer* Timer_Elapsed = nullptr;

    // The progress line that step s colours (-1: none), for the tests.
    int MarkedLine() const { return FMarkedLine; }
    // Runs during every progress step (tests press Abort there).
    std::function<void(int step)> OnProgressStep;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildLayout();
    void SrcTypeChange();
    void QuadrantChange();
    void ListChange();
    void ProgressStep(int s);
    void UpdateElapsed();
    void UpdateCaption();
    void OpenFolderOf(QLineEdit* edit, bool create);
    void Browse(QLineEdit* edit);
    QStringList TypeExts() const;

    TDialogSnapshot* FDialogSnapshot = nullptr;
    QString FCaptionInfo, FCaptionTitle;
    bool FShowDragFileHint = true;
    bool FAborting = false;
    bool FRunning = false;
    QDateTime timerStart;
    bool FOutputSequenceMode = false;
    int FMarkedLine = -1;
    int FRunCount = 0;
    QStringList FSkipped, FSkipReasons, FOutputs, FRunInputs;
};

} // namespace lw
