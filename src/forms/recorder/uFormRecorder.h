#pragma once
// The "Stroke Recorder" tool window: records, plays, pauses, steps, selects, trims, saves and loads
// the one stroke recorder's frames. It owns no recording: every action works on the recorder it is
// given (the program's StrokeRecorder), whose window-side events it handles while it exists.
//
// - Basic mode: one row (record/stop, play/pause with its menu, load with "Recent", the frame
//   slider, the current-frame edit, " / N"); its height is fixed. Advanced mode adds the editing row
//   (save, stroke navigation, mark, cut, trim, stepping, the selection edits) and, when the window is
//   enlarged, a third row of glyph buttons.
// - The selection (-1: not set) is drawn on the slider as one highlighted section and limits play.
// - Whatever needs the main window goes through TFormRecorderHost (bound by BindFormRecorder); the
//   module operations at the end make the one window on first use and keep it until exit.
//
// Main thread only.
#include <QPointer>
#include <QSlider>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "uArtworkInfo.h"
#include "uSCFormBase.h"
#include "uStrokeRecorder.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace lw {

class TGLAVIRecorder;
class TIniFile;
class TMRUFiles;
struct TAVISceneBuffer;
struct TPixels32;
struct TBrushPost;

// The frame slider: a horizontal slider with step 1 that draws the selection (from SelStart to
// SelEnd, both set) as one highlighted section under its handle.
class TRecorderSlider : public QSlider {
    Q_OBJECT
public:
    explicit TRecorderSlider(QWidget* Parent = nullptr);
    // -1 removes the section.
    void SetSection(int Start, int End);
    int SectionStart() const { return FStart; }
    int SectionEnd() const { return FEnd; }
    bool HasSection() const { return FStart >= 0 && FEnd >= 0; }
    // The section's rectangle in the slider's coordinates (empty without one), and its colour.
    QRect SectionRect() const;
    static QColor SectionColor() { return QColor(0xF0, 0x8C, 0x1E); }

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    int FStart = -1, FEnd = -1;
};

// What the window asks of the main window and the rest of the program. Empty entries: nothing.
struct TFormRecorderHost {
    // The last-used stroke file (TLastUsed::LastStrokeFile) and its setter (an empty path clears it).
    std::function<std::filesystem::path()> LastStrokeFile;
    std::function<void(const std::filesystem::path&)> SetLastStrokeFile;
    // The main loop wakes up (TMainWindow::ResetIdle).
    std::function<void()> ResetIdle;
    // Playback stopped: the main window's moment after a stroke restarts.
    std::function<void()> OnRecorderStop;
    // After each performed frame: layer 0's distance map and the screen cache's render at once.
    std::function<void()> AfterPlaybackFrame;
    // The settings window's recorder button and the File menu's check follow the window (up when it
    // closes).
    std::function<void(bool shown)> ShownChanged;
    // Whole-file playback: clear the paper, run one frame of the loop at once, process events.
    std::function<void()> UserClearPaper;
    std::function<void()> AdvanceSimAndVisual;
    std::function<void()> ProcessMessages;
    // The main window's view-rotation hot keys: off while the mouse is over the window (it has the
    // keyboard then), on again when it leaves.
    std::function<void(bool on)> SetViewRotationHotkey;
    // The program is the foreground application (the window takes the focus on mouse-over only then).
    std::function<bool()> AppInForeground;
    // Opens a file or a web address with the desktop's program for it.
    std::function<void(const std::string& target)> ShellOpen;
    // Movie capture: the export dialog's output size, the painting window's size in device pixels,
    // the painting window's buffer as a frame source, and the artwork rendered off-screen at w x h
    // (nullptr when the render failed).
    std::function<std::pair<int, int>()> ArtworkOutputSize;
    std::function<std::pair<int, int>()> CanvasSize;
    std::function<TAVISceneBuffer*()> SceneBuffer;
    std::function<std::unique_ptr<TPixels32>(int w, int h)> RenderArtwork;
};

class TFormRecorder : public TSCFormBase {
    Q_OBJECT
public:
    // Recorder: the recorder the window works on (nullptr: the program's StrokeRecorder).
    explicit TFormRecorder(TStrokeRecorder* Recorder = nullptr, QWidget* Owner = nullptr);
    ~TFormRecorder() override;

    TFormRecorderHost Host;
    TStrokeRecorder& Recorder() const { return *FRecorder; }

    // The recorder's events, the selection cleared, the stored values (Ini may be nullptr), the
    // enabling; "Brush 6DOF" applied.
    void Init(TIniFile* Ini);
    // Writes placement, the checks, "LastOutputPath", "LastSaveDialogFileType" and the recent list.
    void SaveToStorage(TIniFile& Ini) const;
    bool RestoreFromStorage(const TIniFile& Ini);

    void SetMode(bool Advanced);
    bool Advanced() const { return FAdvanced; }

    // ---- the actions (their handlers; the buttons and menus run them)
    void ActRecordExecute();
    void ActStopExecute();
    void ActPlayExecute();
    void ActPauseExecute();
    void ActionLoadExecute();
    void ActSaveExecute();
    void ActSaveSelectionExecute();
    void ActSelectPrevStrokeExecute();
    void ActSelectNextStrokeExecute();
    void ActGoPrevStrokeStartExecute();
    void ActGoNextStrokeEndExecute();
    void ActMarkBeginExecute();
    void ActMarkEndExecute();
    void ActCutCurrentStrokeExecute();
    void ActCutSelectionExecute();
    void ActTrimFrontExecute();
    void ActTrimEndExecute();
    void ActOneStepExecute();
    void ActCopyExecute();
    // Play & Capture: the artwork (off-screen, at the export size) or the painting window into a
    // movie file; the artwork into a numbered JPEG sequence.
    void ActOutputMovieExecute();
    void ActOutputMovieWindowExecute();
    void ActOutputBitmapsExecute();
    // The movie writer the window owns.
    TGLAVIRecorder& AVIRecorder() const { return *FAVIRecorder; }
    bool AlwaysShowCompression() const { return FAlwaysShowCompression; }
    void SetAlwaysShowCompression(bool On);

    // Loads a stroke or painting-record file (recent list, drops, the main window, start-up).
    bool LoadStrokeFile(const std::filesystem::path& StrokeFilename);
    // Plays the whole file (or the selection) to its end, frame by frame at once, for a batch.
    void PerformWholeStrokeFile(bool aStartAnew, bool aSkipUndo);
    std::function<bool()> OnGetAborting;
    // The main window's record key.
    void DoRecordHotkey();
    // The live brush pose in the caption (the frame loop calls it while DisplayBrush6DOF is on).
    void UpdateBrush6DOF(const TBrushPost& P);
    bool DisplayBrush6DOF() const { return FDisplayBrush6DOF; }
    void SetDisplayBrush6DOF(bool On);
    bool SkipUndo() const;
    void SetSkipUndo(bool On);
    // True when the window may close: unsaved frames are offered for saving first.
    bool PromptSave();

    // ---- the selection (-1: not set)
    int SelectBeginIndex() const { return FSelectBeginIndex; }
    int SelectEndIndex() const { return FSelectEndIndex; }
    void SetSelectBeginIndex(int I);
    void SetSelectEndIndex(int I);
    void ClearSelection();
    int CurrentFrameIndex() const;
    void SetCurrentFrameIndex(int I);

    // The caption's info text ("Recording", "- Stopped", ...).
    QString CaptionInfo() const { return FCaptionInfo; }
    void UpdateCaption();
    // The enabling rule, also run after every action and buffer change.
    void UpdateEnabling();

    // What a screen reader and the tests find.
    QToolButton* Btn_RecordStop = nullptr;
    QToolButton* Btn_PlayPause = nullptr;
    QToolButton* Btn_Load = nullptr;
    TRecorderSlider* Slider_Frame = nullptr;
    QLineEdit* Edit_CurrentFrame = nullptr;
    QLabel* Label_FrameCount = nullptr;
    QToolButton* Btn_Save = nullptr;
    QToolButton* Btn_Stepping = nullptr;
    QToolButton* Btn_OneStep = nullptr;
    QLineEdit* Edit_SelStart = nullptr;
    QLineEdit* Edit_SelEnd = nullptr;
    QToolButton* Btn_ClearSel = nullptr;
    QToolButton* Btn_CaptionMenu = nullptr;
    QWidget* Row_Basic = nullptr;
    QWidget* Row_Advanced = nullptr;
    QWidget* Row_Third = nullptr;
    QMenu* Menu_Recent = nullptr;
    QAction* MI_SkipUndo = nullptr;
    QAction* MI_Brush6DOF = nullptr;
    QAction* MI_QSTCommands = nullptr;
    QAction* MI_EditQST = nullptr;
    QAction* ActSaveSelection = nullptr;
    QAction* ActPlay = nullptr;
    QMenu* Menu_PlayCapture = nullptr;
    QAction* MI_AlwaysShowCompression = nullptr;
    TMRUFiles* RecentFiles() const { return FRecent; }
    QString LastOutputPath() const { return FLastOutputPath; }

    // The enabled state of an action by its object name (tests, the enabling rule).
    QAction* Action(const char* Name) const;

protected:
    void closeEvent(QCloseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void dragEnterEvent(QDragEnterEvent* E) override;
    void dropEvent(QDropEvent* E) override;

private:
    void BuildRows();
    QAction* MakeAction(const char* Name, const char* Hint, void (TFormRecorder::*Run)());
    void SetRecordButton(bool Stop);
    void SetPlayButton(bool Pause);
    void ShowState();
    void SetCaptionInfo(const QString& Info);
    void OnBufferChange();
    void OnPlaybackEnd();
    void OnReadStrokeFrame(int Index);
    void SliderChange(int Value);
    void GotoFrameWithPhysics(int Index);
    void SaveAllAfterRecording();
    void AddRecent(const std::filesystem::path& File);
    void RebuildRecentMenu();
    void SelectionEditDone(QLineEdit* Edit, bool Begin);
    void CurrentFrameEditDone(bool Enter);
    void TimerTick();
    void StartPlayback(bool AllFrames);
    void OutputMovie(bool Window);
    void CaptureFrame();
    void OnCloseAVIFile();
    void OnAVIGetBitmap(std::unique_ptr<TPixels32>& AVIBitmap);
    void RestoreAlphaMode();
    std::filesystem::path LastStrokeFile() const;
    void SetLastStrokeFile(const std::filesystem::path& P);
    void SetEditQSTEnabled(bool On);
    int Bottom(QWidget* Row) const;

    TStrokeRecorder* FRecorder;
    TMRUFiles* FRecent = nullptr;
    QTimer* FTimer = nullptr;
    QMenu* FPlayMenu = nullptr;
    std::vector<QAction*> FActions; // in the order of the action list: load, record, stop, pause first
    int FSelectBeginIndex = -1, FSelectEndIndex = -1;
    bool FDisplayBrush6DOF = false;
    bool FAdvanced = false;
    bool FRecordIsStop = false, FPlayIsPause = false;
    bool FSaveCancelled = false; // a recording's save was cancelled: play stays off
    bool FSliderSilent = false;
    QString FCaptionInfo;
    QString FLastOutputPath;
    bool FAlwaysShowCompression = false;
    std::unique_ptr<TGLAVIRecorder> FAVIRecorder;
    TOutputTarget FPlayOutputTarget = otNone; // the capture to resume after a pause
    TAlphaMode FSaveAlphaMode = amNoAlpha;    // the artwork's, while a movie is captured
    bool FAlphaSaved = false;
    int FStillIndex = 0; // the image sequence's last number
    bool FSkipUndoBeforeWhole = false;
};

// ---- the module: the one window, made on first use and kept until exit

// The binder the program sets once: it binds a window just made (its host, the toggler, storage).
extern std::function<void(TFormRecorder&)> OnFormRecorderCreated;
// The window, or nullptr before its first use.
TFormRecorder* FormRecorder();
// Makes the window once (Init, the advanced flag, OnFormRecorderCreated).
TFormRecorder* CreateFormRecorderIfNeeded();
TFormRecorder* EnsureFormRecorder();
void ShowFormRecorder();
void CloseFormRecorder();
void FormRecorderRecordHotkey();
void SetFormRecorderAdvancedMode(bool Advanced);
// Frees the window (the program's end, tests).
void FreeFormRecorder();
// IsStrokeFileExt (uStrokeRecorder.h) tells which dropped or opened files the window takes.
// The save hint's "Don't show again" for this run (tests: a restart).
void ResetRecorderSaveHint();

} // namespace lw
