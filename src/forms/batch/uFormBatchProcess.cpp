/*
 * Runs the batch window: it gathers input files, sends each through host callbacks that load and
 * play it, and has the snapshot dialog export a picture of it. The text memos are the list itself,
 * so counts, button states and a run's inputs are read back from their non-blank lines. Start
 * calls BatchProcess, a plain loop on the main thread; ProgressStep pumps events inside it, which
 * is how Abort and the clock work. FRunning guards the list meanwhile, and FAborting is polled
 * between the steps. Sequence output uses the same loop, with control maps from the effects panel
 * as inputs.
 */
#include "uFormBatchProcess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "uArtworkExport.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotReady.h"
#include "uFileIO.h"
#include "uImageConverter.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uSnapshotter.h"
#include "uSystemInfo.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace fs = std::filesystem;

// The window reaches the rest of the program through these callbacks, and each use below tests for
// an empty one first. Without a loader every input of that type is skipped as "Unable to load";
// without ConverterAvailable the plain function of that name is asked.
TFormBatchProcessHost FormBatchProcessHost;

namespace {

// SaveToStorage and RestoreFromStorage share this section name; changing it would leave settings
// already saved unread.
constexpr const char* kSection = "FormBatchProcess";

// Both saving and restoring build their keys here, so a value is found again only if the two sides
// pass the same name.
std::string Key(const char* Name) {
    return ScramblePropertyName(Name);
}

fs::path ToPath(const QString& s) {
    return fs::path(s.toStdString());
}

// The same text serves the mouse (tooltip) and screen readers (accessible description).
void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setAccessibleDescription(hint);
}

// Blank lines vanish and outer spaces are cut: "a.qaw", an empty line and " b.qaw " give two
// entries. An entry's index therefore equals its line number in the memo only while the memo has
// no blank lines.
QStringList Lines(const QPlainTextEdit* memo) {
    QStringList out;
    for (const QString& l : memo->toPlainText().split('\n'))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

void SetLines(QPlainTextEdit* memo, const QStringList& lines) {
    // Setting the text fires textChanged, so filling Memo_Files this way also runs ListChange; an
    // empty list just empties the memo.
    memo->setPlainText(lines.join('\n'));
}

// The hook of the snapshot-ready dialog takes precedence when set; Qt's own beep is the fallback.
void Beep() {
    if (TDialogSnapshotReady::Beep)
        TDialogSnapshotReady::Beep();
    else
        QApplication::beep();
}

} // namespace

// Builds the output path and reserves it in used, so one set must serve the whole run. A name
// stays reserved even if its export fails later. Only names from this run are compared; the disk
// is not consulted. With no stamp and a format index outside the known range, "/a/leaf.qaw" gives
// "leaf.png", and then "/b/leaf.qaw" gives "leaf_2.png".
std::string BatchOutputName(const std::string& outDir, const std::string& input, int formatIndex,
                            const std::string& stamp, std::set<std::string>& used) {
    // Only the input's last path part: a name never leaves the output folder. The writer drops any
    // picture extension inside the name and appends its own, so the name here is the one written.
    std::string base = FilenameSansImageExt(fs::path(input).filename().stem().string());
    // A path that ends in a separator has an empty last part; it still needs a file name, as do
    // the two dot names.
    if (base.empty() || base == "." || base == "..") base = "Snapshot";
    // The stamp joins the base before the duplicate test, so two equal inputs exported under one
    // stamp are told apart by the number that follows it.
    if (!stamp.empty()) base += "_Snap_" + stamp;
    std::string ext = formatIndex >= ftPNG && formatIndex <= ftWEBPLL
                          ? ImageFileTypeToExt(static_cast<TImageFileType>(formatIndex))
                          : std::string(".png");
    // Two inputs of one name in one run: the second gets "_2" instead of overwriting the first.
    std::string name = base;
    // The number is added to base and not to the last attempt, which gives "_2", "_3" and not
    // "_2_3". The extension is part of the key, so names clash only within one format.
    for (int n = 2; used.count(name + ext); ++n)
        name = base + "_" + std::to_string(n);
    used.insert(name + ext);
    return (fs::path(outDir) / (name + ext)).string();
}

// BuildLayout must come first, since the calls after it read the widgets. They bring visibility,
// button states and caption in line with the initial values, which were set before any signal was
// connected.
TFormBatchProcess::TFormBatchProcess(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("FormBatchProcess");
    setAcceptDrops(true);
    if (Owner) SetInitPositionFlag(true);
    FCaptionTitle = Tr("Batch Process");
    BuildLayout();
    SrcTypeChange();
    QuadrantChange();
    ListChange();
    UpdateCaption();
}

TFormBatchProcess::~TFormBatchProcess() = default;

// Creates each widget once and connects the signals last, so that setting the initial values runs
// no handler. Qt's parent ownership frees the widgets with the window. The cast relies on the
// client panel having a vertical box layout.
void TFormBatchProcess::BuildLayout() {
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* body = new QWidget(ClientPanel());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(12, 8, 12, 4);
    v->setSpacing(6);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    auto* srcLabel = new QLabel(Tr("Source"), body);
    ComboBox_SrcType = new QComboBox(body);
    ComboBox_SrcType->setObjectName("ComboBox_SrcType");
    // The order matters: SrcFileMode casts the selected index straight to TSrcFileMode, so a new
    // or moved entry must match that enum. N_ only marks the text for translation; Tr looks it up
    // when the item is added.
    for (const char* t : {N_("Lumiwash Artwork (*.QAW)"), N_("Dry Stroke Map (*.PNG; *.BMP)"),
                          N_("Lumiwash Stroke / Painting Files (*.QST; *.QPT)")})
        ComboBox_SrcType->addItem(Tr(t));
    ComboBox_SrcType->setAccessibleName(Tr("Source"));
    srcLabel->setBuddy(ComboBox_SrcType);
    grid->addWidget(srcLabel, 0, 0);
    grid->addWidget(ComboBox_SrcType, 0, 1, 1, 4);

    QList<QLabel*> rowLabels{srcLabel};
    // Builds one folder row and stores the new widgets through the references to the member
    // pointers. It captures grid by reference and adds to whichever layout that variable points to
    // at the time of the call, which lets the output folder reuse it further down.
    auto folderRow = [&](int row, const char* caption, const char* name, QLineEdit*& edit,
                         QToolButton*& browse, QPushButton*& open, const char* openName) {
        auto* label = new QLabel(Tr(caption), body);
        rowLabels << label;
        edit = new QLineEdit(body);
        edit->setObjectName(name);
        edit->setAccessibleName(Tr(caption));
        label->setBuddy(edit);
        browse = new QToolButton(body);
        browse->setObjectName(QString(name) + "_Browse");
        browse->setText("...");
        browse->setAccessibleName(Tr("Browse"));
        SetHint(browse, Tr("Select Folder"));
        open = new QPushButton(Tr("Open Folder"), body);
        open->setObjectName(openName);
        open->setAccessibleName(Tr(caption) + ": " + Tr("Open Folder"));
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // take Enter away from Start.
        open->setAutoDefault(false);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        grid->addWidget(open, row, 3);
    };
    folderRow(1, N_("Input Folder"), "Edit_InputFolder", Edit_InputFolder, Button_BrowseInput,
              Button_OpenInputFolder, "Button_OpenInputFolder");
    Button_Reload = new QPushButton(Tr("Reload"), body);
    Button_Reload->setObjectName("Button_Reload");
    Button_Reload->setAutoDefault(false);
    grid->addWidget(Button_Reload, 1, 4);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);

    // The inputs: the file list (with its drag hint) or the two sequence lists.
    PageInputs = new QStackedWidget(body);
    PageInputs->setObjectName("PageInputs");
    PageList = new QStackedWidget(PageInputs);
    PageList->setObjectName("PageList");
    Panel_DragHint = new QLabel(Tr("Can Drag Files Here"), PageList);
    Panel_DragHint->setObjectName("Panel_DragHint");
    Panel_DragHint->setAlignment(Qt::AlignCenter);
    Panel_DragHint->setFrameShape(QFrame::StyledPanel);
    Panel_DragHint->setMinimumHeight(140);
    Memo_Files = new QPlainTextEdit(PageList);
    Memo_Files->setObjectName("Memo_Files");
    Memo_Files->setAccessibleName(Tr("Input files"));
    Memo_Files->setLineWrapMode(QPlainTextEdit::NoWrap);
    // SetShowDragFileHint selects these pages by number: 0 is the hint, 1 the editable list. The
    // order of the two calls must stay.
    PageList->addWidget(Panel_DragHint);
    PageList->addWidget(Memo_Files);
    PageInputs->addWidget(PageList);

    auto* seq = new QWidget(PageInputs);
    auto* sg = new QGridLayout(seq);
    sg->setContentsMargins(0, 0, 0, 0);
    auto* ctrlLabel = new QLabel(Tr("Control Maps"), seq);
    auto* colLabel = new QLabel(Tr("Color Maps"), seq);
    Memo_CtrlMaps = new QPlainTextEdit(seq);
    Memo_CtrlMaps->setObjectName("Memo_CtrlMaps");
    Memo_CtrlMaps->setAccessibleName(Tr("Control Maps"));
    Memo_ColorMaps = new QPlainTextEdit(seq);
    Memo_ColorMaps->setObjectName("Memo_ColorMaps");
    Memo_ColorMaps->setAccessibleName(Tr("Color Maps"));
    for (QPlainTextEdit* m : {Memo_CtrlMaps, Memo_ColorMaps}) {
        // These lists mirror the effects panel's files and pair up by position, so they are shown
        // but not edited here.
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    ComboBox_ColorMapMode = new QComboBox(seq);
    ComboBox_ColorMapMode->setObjectName("ComboBox_ColorMapMode");
    // ColorMapMode and SetOutputSequenceMode rely on this order: index 1 means cmFirstOnly, index
    // 0 means cmLoop.
    ComboBox_ColorMapMode->addItem(Tr("Loop"));
    ComboBox_ColorMapMode->addItem(Tr("Repeat First One"));
    ComboBox_ColorMapMode->setAccessibleName(Tr("Color Maps"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(colLabel);
    modeRow->addStretch(1);
    modeRow->addWidget(ComboBox_ColorMapMode);
    sg->addWidget(ctrlLabel, 0, 0);
    sg->addLayout(modeRow, 0, 1);
    sg->addWidget(Memo_CtrlMaps, 1, 0);
    sg->addWidget(Memo_ColorMaps, 1, 1);
    // This becomes page 1 of PageInputs; Init and SetOutputSequenceMode switch the pages by
    // number.
    PageInputs->addWidget(seq);
    v->addWidget(PageInputs, 1);

    auto* out = new QGridLayout;
    out->setHorizontalSpacing(6);
    // Points the variable captured by folderRow at the second grid; without this the output row
    // would land in row 0 of the upper grid, on top of the source type.
    grid = out;
    folderRow(0, N_("Output Folder"), "Edit_OutputFolder", Edit_OutputFolder, Button_BrowseOutput,
              Button_OpenOutputFolder, "Button_OpenOutputFolder");
    out->setColumnStretch(1, 1);
    v->addLayout(out);
    // The folder rows' edits start at one edge, above and below the list.
    int labelWidth = 0;
    for (QLabel* l : rowLabels)
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    for (QLabel* l : rowLabels)
        l->setMinimumWidth(labelWidth);

    // The state is set before any signal is connected; a null hint leaves the box without a
    // tooltip.
    auto check = [body](const char* name, const char* caption, bool on, const char* hint) {
        auto* c = new QCheckBox(Tr(caption), body);
        c->setObjectName(name);
        c->setChecked(on);
        if (hint) SetHint(c, Tr(hint));
        return c;
    };
    CheckBox_TimeStamp = check("CheckBox_TimeStamp", N_("Include time stamp in filename"), true, nullptr);
    CheckBox_StartAnew = check("CheckBox_StartAnew", N_("Start anew for .QST files"), true,
                               N_("Clears artwork before loading a new input file"));
    CheckBox_SkipUndo =
        check("CheckBox_SkipUndo", N_("Skip undo for .QST files"), true, N_("Runs faster if skip undo"));
    CheckBox_SavePackagedQPT =
        check("CheckBox_SavePackagedQPT", N_("Save packaged .QPT from .QST files (WIP)"), true,
              N_("Packaged Lumiwash Painting Files along"));
    CheckBox_QuadrantFolders =
        check("CheckBox_QuadrantFolders", N_("Quadrants in separate sub-folders"), false, nullptr);
    auto* checks = new QGridLayout;
    checks->addWidget(CheckBox_TimeStamp, 0, 0);
    checks->addWidget(CheckBox_StartAnew, 1, 0);
    checks->addWidget(CheckBox_SkipUndo, 2, 0);
    checks->addWidget(CheckBox_SavePackagedQPT, 3, 0);
    checks->addWidget(CheckBox_QuadrantFolders, 0, 1);
    auto* fmt = new QHBoxLayout;
    Label_FolderFormat = new QLabel(Tr("Folder Name Format"), body);
    // RestoreFromStorage repeats this default for settings that lack the key, so the two should
    // change together.
    Edit_FolderFormat = new QLineEdit("Q_%d", body);
    Edit_FolderFormat->setObjectName("Edit_FolderFormat");
    Edit_FolderFormat->setAccessibleName(Tr("Folder Name Format"));
    Label_FolderFormat->setBuddy(Edit_FolderFormat);
    fmt->addWidget(Label_FolderFormat);
    fmt->addWidget(Edit_FolderFormat);
    checks->addLayout(fmt, 1, 1);
    checks->setColumnStretch(0, 1);
    checks->setColumnStretch(1, 1);
    v->addLayout(checks);

    // The progress panel of a run.
    Panel_Progress = new QWidget(body);
    Panel_Progress->setObjectName("Panel_Progress");
    auto* pg = new QGridLayout(Panel_Progress);
    pg->setContentsMargins(0, 4, 0, 0);
    Label_Progress = new QLabel(Panel_Progress);
    Label_Progress->setObjectName("Label_Progress");
    Label_Progress->setAccessibleName(Tr("Progress"));
    Label_Skip = new QLabel(Panel_Progress);
    Label_Skip->setObjectName("Label_Skip");
    Label_Skip->setStyleSheet("color: #c0392b;");
    Label_Elapsed = new QLabel(Panel_Progress);
    Label_Elapsed->setObjectName("Label_Elapsed");
    Button_Abort = new QPushButton(Tr("Abort  "), Panel_Progress);
    Button_Abort->setObjectName("Button_Abort");
    Button_Abort->setAutoDefault(false);
    ProgressBar = new QProgressBar(Panel_Progress);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setAccessibleName(Tr("Progress"));
    ProgressBar->setTextVisible(false);
    pg->addWidget(Label_Progress, 0, 0);
    pg->addWidget(Label_Skip, 0, 1);
    pg->addWidget(Label_Elapsed, 0, 2);
    pg->addWidget(Button_Abort, 0, 3, 2, 1);
    pg->addWidget(ProgressBar, 1, 0, 1, 3);
    pg->setColumnStretch(2, 1);
    Panel_Progress->hide();
    v->addWidget(Panel_Progress);
    client->addWidget(body, 1);

    auto* buttons = new QWidget(ClientPanel());
    auto* br = new QHBoxLayout(buttons);
    br->setContentsMargins(12, 4, 12, 10);
    Button_Clear = new QPushButton(Tr("Clear") + "(0)", buttons);
    Button_Clear->setObjectName("Button_Clear");
    Button_Clear->setAccessibleName(Tr("Clear list"));
    SetHint(Button_Clear, Tr("Clear list"));
    Button_Clear->setAutoDefault(false);
    br->addWidget(Button_Clear);
    br->addStretch(1);
    Button_Start = new QPushButton(Tr("Start"), buttons);
    Button_Start->setObjectName("Button_Start");
    // Enter starts the run from most places in the window; keyPressEvent makes an exception for
    // the input folder.
    Button_Start->setDefault(true);
    Button_Cancel = new QPushButton(Tr("Cancel "), buttons);
    Button_Cancel->setObjectName("Button_Cancel");
    Button_Cancel->setAutoDefault(false);
    for (QPushButton* b : {Button_Start, Button_Cancel}) {
        b->setMinimumWidth(100);
        br->addWidget(b);
    }
    client->addWidget(buttons);
    resize(640, 560);

    // BatchProcess starts and stops this timer. Its ticks arrive only when events are processed,
    // so the clock stands still during a long load or export that pumps none.
    Timer_Elapsed = new QTimer(this);
    Timer_Elapsed->setObjectName("Timer_Elapsed");
    Timer_Elapsed->setInterval(1000);

    // Picking another type discards the present list, dropped files included, and refills it from
    // the input folder.
    connect(ComboBox_SrcType, &QComboBox::currentIndexChanged, this, [this] {
        SrcTypeChange();
        FillFromInputFolder();
    });
    // textEdited fires for typing but not for setText. That is why the Browse button's handler
    // calls the fill itself, and why restoring a saved folder does not replace the restored list.
    connect(Edit_InputFolder, &QLineEdit::textEdited, this, [this] { FillFromInputFolder(); });
    connect(Edit_InputFolder, &QLineEdit::returnPressed, this, [this] { FillFromInputFolder(); });
    connect(Button_Reload, &QPushButton::clicked, this, [this] { FillFromInputFolder(); });
    connect(Button_BrowseInput, &QToolButton::clicked, this, [this] {
        Browse(Edit_InputFolder);
        FillFromInputFolder();
    });
    connect(Button_BrowseOutput, &QToolButton::clicked, this, [this] { Browse(Edit_OutputFolder); });
    connect(Button_OpenInputFolder, &QPushButton::clicked, this,
            [this] { OpenFolderOf(Edit_InputFolder, false); });
    connect(Button_OpenOutputFolder, &QPushButton::clicked, this,
            [this] { OpenFolderOf(Edit_OutputFolder, true); });
    connect(CheckBox_QuadrantFolders, &QCheckBox::toggled, this, [this] { QuadrantChange(); });
    // This one connection covers typing, drops, folder fills and clearing, as all of them change
    // the memo's text.
    connect(Memo_Files, &QPlainTextEdit::textChanged, this, [this] { ListChange(); });
    connect(Button_Clear, &QPushButton::clicked, this, [this] { ClearList(); });
    connect(Button_Start, &QPushButton::clicked, this, [this] { Button_BatchProcessClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Only raises a flag. BatchProcess and the callbacks that were handed the abort test notice it
    // at their next check, so the current step may still finish.
    connect(Button_Abort, &QPushButton::clicked, this, [this] { FAborting = true; });
    connect(Timer_Elapsed, &QTimer::timeout, this, [this] { UpdateElapsed(); });
}

// Must be called before a run that is to write anything. With a null dialog the format falls back
// to PNG, but each input that loads and plays ends up skipped as "Export failed".
void TFormBatchProcess::Init(TDialogSnapshot* aDialogSnapshot) {
    FDialogSnapshot = aDialogSnapshot;
    PageInputs->setCurrentIndex(0);
}

// ---- properties

void TFormBatchProcess::SetCaptionInfo(const QString& v) {
    FCaptionInfo = v;
    UpdateCaption();
}

// With three files in the list the caption reads "Batch Process - 3 files"; without extra
// information the title stands alone. Both the form's own caption and the system window title are
// set.
void TFormBatchProcess::UpdateCaption() {
    const QString c = FCaptionInfo.isEmpty() ? FCaptionTitle : FCaptionTitle + " - " + FCaptionInfo;
    SetCaption(c);
    setWindowTitle(c);
}

void TFormBatchProcess::SetShowDragFileHint(bool v) {
    FShowDragFileHint = v;
    PageList->setCurrentIndex(v ? 0 : 1);
}

// Counts the memo that belongs to the current mode: control maps in sequence mode, input files
// otherwise. Colour maps do not count, because one output is made per control map.
int TFormBatchProcess::FileCount() const {
    return static_cast<int>(Lines(FOutputSequenceMode ? Memo_CtrlMaps : Memo_Files).size());
}

TSrcFileMode TFormBatchProcess::SrcFileMode() const {
    // A combo box with nothing selected reports -1; this is read as the first type.
    return static_cast<TSrcFileMode>(std::max(0, ComboBox_SrcType->currentIndex()));
}

TColorMapMode TFormBatchProcess::ColorMapMode() const {
    return ComboBox_ColorMapMode->currentIndex() == 1 ? cmFirstOnly : cmLoop;
}

bool TFormBatchProcess::XPTOptionsEnabled() const {
    // isHidden reflects what SrcTypeChange asked for, whereas isVisible would also be false
    // whenever the window itself is not on screen.
    return !CheckBox_StartAnew->isHidden();
}

QStringList TFormBatchProcess::FileList() const {
    return Lines(Memo_Files);
}

// The extensions AddFile accepts for the selected type. The empty default list makes it refuse
// everything.
QStringList TFormBatchProcess::TypeExts() const {
    // Dropped files are taken by their extension as written (the folder fill ignores the case).
    switch (SrcFileMode()) {
    case sfArtwork:
        return {".qaw"};
    case sfDryStrokeMap:
        return {".png", ".bmp"};
    case sfStrokeFile:
        return {".qst"};
    default:
        return {};
    }
}

// ---- the list

bool TFormBatchProcess::AddFile(const QString& aFilename, const QStringList& aExts) {
    // Appends one file, or returns false and leaves the reason in FileIOManager.LastErrorMsg.
    // Existence is tested first, so a missing file with a wrong extension is reported as missing.
    // The error_code overload keeps an unreadable path from throwing. Files already listed are not
    // filtered out; BatchOutputName keeps their outputs apart.
    std::error_code ec;
    if (!fs::is_regular_file(ToPath(aFilename), ec)) {
        FileIOManager.LastErrorMsg = "File not exist";
        return false;
    }
    if (!aExts.contains(QString::fromStdString(ToPath(aFilename).extension().string()), Qt::CaseSensitive)) {
        FileIOManager.LastErrorMsg = "File type not recognized";
        return false;
    }
    Memo_Files->appendPlainText(aFilename);
    return true;
}

// Returns how many files were accepted. Refused ones do not stop the rest, and LastErrorMsg then
// holds the reason for the last refusal.
int TFormBatchProcess::AddFiles(const QStringList& aFilenames, const QStringList& aExts) {
    int n = 0;
    for (const QString& f : aFilenames)
        n += AddFile(f, aExts) ? 1 : 0;
    return n;
}

// Clearing the memo runs ListChange, which never turns the drag hint back on; this is done here.
void TFormBatchProcess::ClearList() {
    Memo_Files->clear();
    SetShowDragFileHint(true);
}

// Replaces the list and does not add to it. The clearing comes before the folder is tested, so an
// empty or missing folder leaves an empty list with the drag hint. In sequence mode and during a
// run the list must not change, so nothing happens.
void TFormBatchProcess::FillFromInputFolder() {
    if (FOutputSequenceMode || FRunning) return;
    ClearList();
    const QString folder = Edit_InputFolder->text().trimmed();
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.exists()) return;
    QStringList patterns;
    switch (SrcFileMode()) {
    case sfArtwork:
        patterns = {"*.qaw"};
        break;
    case sfDryStrokeMap:
        patterns = {"*.png", "*.bmp"};
        break;
    case sfStrokeFile:
        patterns = {"*.qst"};
        break;
    default:
        return;
    }
    QStringList found;
    // One pattern after the other ("*.png" before "*.bmp"), each by name; the case is ignored.
    for (const QString& p : patterns) {
        // Sub-folders are not searched. A folder with "b.png", "a.bmp" and "A.png" gives "A.png",
        // "b.png", "a.bmp": sorted within each pattern, not over the whole list.
        const QFileInfoList files =
            dir.entryInfoList({p}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& fi : files)
            found << QDir::toNativeSeparators(fi.absoluteFilePath());
    }
    if (found.isEmpty()) return;
    // Setting all lines at once runs ListChange a single time instead of once per file.
    SetLines(Memo_Files, found);
    SetShowDragFileHint(false);
}

// Adds to the list, unlike the folder fill. The list page appears even if every dropped file is
// refused.
void TFormBatchProcess::DropFiles(const QStringList& aFilenames) {
    if (Console) Console->Display("WMDropFfiles: " + std::to_string(aFilenames.size()), 2);
    if (FOutputSequenceMode || FRunning) return;
    SetShowDragFileHint(false);
    AddFiles(aFilenames, TypeExts());
}

// Brings buttons, count and caption in line with the list. It hides the drag hint but never shows
// it, so a user who deletes the last line by hand keeps the editor. While FRunning is set, Clear
// and Start stay disabled whatever the count.
void TFormBatchProcess::ListChange() {
    const int n = FileCount();
    if (n > 0 && !FOutputSequenceMode) SetShowDragFileHint(false);
    Button_Clear->setEnabled(n > 0 && !FRunning);
    Button_Clear->setText(Tr("Clear") + QString::asprintf("(%d)", n));
    Button_Start->setEnabled(n > 0 && !FRunning);
    if (!FOutputSequenceMode) {
        char info[64];
        std::snprintf(info, sizeof info, _("%d files"), n);
        SetCaptionInfo(n > 0 ? QString::fromUtf8(info) : QString());
    }
}

// Start anew and skip undo apply to stroke files alone. XPTOptionsEnabled reads its answer from
// the visibility set here.
void TFormBatchProcess::SrcTypeChange() {
    const bool stroke = SrcFileMode() == sfStrokeFile;
    CheckBox_StartAnew->setVisible(stroke);
    CheckBox_SkipUndo->setVisible(stroke);
    // It has no job yet: it stays hidden.
    CheckBox_SavePackagedQPT->setVisible(false);
}

void TFormBatchProcess::QuadrantChange() {
    const bool on = CheckBox_QuadrantFolders->isChecked();
    Label_FolderFormat->setVisible(on);
    Edit_FolderFormat->setVisible(on);
}

// Switches between file batches and sequence output. The flag is set first because FileCount and
// ListChange choose their memo by it. Entering the mode copies the effects panel's lists as they
// are now; later changes in the panel are not followed. Leaving it empties both lists and lets
// ListChange rebuild the buttons and the caption from the file list, which was kept.
void TFormBatchProcess::SetOutputSequenceMode(bool Value) {
    FOutputSequenceMode = Value;
    Button_Clear->setVisible(!Value);
    ComboBox_SrcType->setEnabled(!Value);
    for (QWidget* w : {static_cast<QWidget*>(Edit_InputFolder), static_cast<QWidget*>(Button_BrowseInput),
                       static_cast<QWidget*>(Button_OpenInputFolder), static_cast<QWidget*>(Button_Reload)})
        w->setEnabled(!Value);
    if (Value) {
        FCaptionTitle = Tr("Sequence Output");
        Panel_DragHint->setText(Tr("Input are from SFX window"));
        PageInputs->setCurrentIndex(1);
        // Both an unset callback and a null source are allowed: the lists stay empty and Start is
        // disabled.
        TBatchSequenceSource* src =
            FormBatchProcessHost.SequenceSource ? FormBatchProcessHost.SequenceSource() : nullptr;
        SetLines(Memo_CtrlMaps, src ? src->ControlMapFiles() : QStringList());
        SetLines(Memo_ColorMaps, src ? src->ColorMapFiles() : QStringList());
        if (src) ComboBox_ColorMapMode->setCurrentIndex(src->ColorMapMode() == cmFirstOnly ? 1 : 0);
        FCaptionInfo.clear();
        // The sequence memos have no textChanged connection, so ListChange does not run for them
        // and Start is set directly.
        Button_Start->setEnabled(FileCount() > 0);
    } else {
        FCaptionTitle = Tr("Batch Process");
        Panel_DragHint->setText(Tr("Can Drag Files Here"));
        PageInputs->setCurrentIndex(0);
        Memo_CtrlMaps->clear();
        Memo_ColorMaps->clear();
        ListChange();
    }
    UpdateCaption();
}

// ---- folders

void TFormBatchProcess::Browse(QLineEdit* edit) {
    // An empty result means no folder was chosen, and the old text stays.
    const std::string folder = SelectFolderDialog();
    if (!folder.empty()) edit->setText(QString::fromStdString(folder));
}

// The output folder is created on demand, while an input folder must already exist. A failed
// creation needs no check of its own, since the is_directory test then fails and nothing opens.
void TFormBatchProcess::OpenFolderOf(QLineEdit* edit, bool create) {
    const std::string folder = edit->text().trimmed().toStdString();
    if (folder.empty()) return;
    std::error_code ec;
    if (create) fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec)) OpenFolder(folder);
}

// ---- drops and keys

void TFormBatchProcess::dragEnterEvent(QDragEnterEvent* e) {
    // A drag that is not accepted here gets the "no drop" cursor from the system.
    if (!FOutputSequenceMode && !FRunning && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TFormBatchProcess::dropEvent(QDropEvent* e) {
    QStringList files;
    // Links to remote addresses are left out; only local files reach DropFiles, which tests the
    // mode and the running state itself.
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    e->acceptProposedAction();
    DropFiles(files);
}

void TFormBatchProcess::keyPressEvent(QKeyEvent* e) {
    // Esc is Cancel, never during a run (Abort stops a run).
    if (e->key() == Qt::Key_Escape && FRunning) {
        e->accept();
        return;
    }
    // Enter in the input folder fills the list (the edit's own signal); it starts no run.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == Edit_InputFolder) {
        // A line edit emits returnPressed and then passes the key on to the dialog, which would
        // click the default button, Start. Accepting the event ends it here.
        e->accept();
        return;
    }
    TSCFormBase::keyPressEvent(e);
}

// ---- the run

void TFormBatchProcess::Button_BatchProcessClick() {
    FileIOManager.IsBatchProcessing = true;
    // The destructor resets the batch flag on every way out, exceptions included. As end is
    // destroyed when the function returns, the snapshot dialog of sequence mode is closed after
    // accept(), even if no folder was chosen and nothing ran.
    struct TEnd {
        TFormBatchProcess& F;
        ~TEnd() {
            FileIOManager.IsBatchProcessing = false;
            if (F.FOutputSequenceMode && F.FDialogSnapshot) F.FDialogSnapshot->reject();
        }
    } end{*this};
    // With no output folder the user is asked once. If the field is still empty afterwards no run
    // takes place, but the window closes all the same.
    if (Edit_OutputFolder->text().trimmed().isEmpty()) Browse(Edit_OutputFolder);
    const std::string dest = Edit_OutputFolder->text().trimmed().toStdString();
    if (!dest.empty()) {
        // Rewriting the memo without blank lines makes frame i stand on line i, which ProgressStep
        // needs to mark the right one.
        SetLines(Memo_CtrlMaps, Lines(Memo_CtrlMaps));
        SetLines(Memo_ColorMaps, Lines(Memo_ColorMaps));
        UserSnapOutputParam.SeparateFolderFormat = Edit_FolderFormat->text().toStdString();
        UserSnapOutputParam.QuadrantInSeparateFolders = CheckBox_QuadrantFolders->isChecked();
        const int format = FDialogSnapshot ? FDialogSnapshot->FormatIndex() : ofPNG;
        TBatchSequenceSource* src =
            FormBatchProcessHost.SequenceSource ? FormBatchProcessHost.SequenceSource() : nullptr;
        // In sequence mode the control maps are the inputs and the colour maps go along as the
        // second list; otherwise that list is empty and the source is null.
        if (FOutputSequenceMode)
            BatchProcess(Lines(Memo_CtrlMaps), Lines(Memo_ColorMaps), sfSFX, src, format, dest,
                         FDialogSnapshot);
        else
            BatchProcess(FileList(), {}, SrcFileMode(), nullptr, format, dest, FDialogSnapshot);
    }
    // "Start" always ends the window.
    accept();
}

void TFormBatchProcess::ProgressStep(int s) {
    const int count = std::max(1, static_cast<int>(FRunInputs.size()));
    Label_Progress->setText(QString::asprintf("%d / %d", s / 2, static_cast<int>(FRunInputs.size())));
    Label_Skip->setVisible(!FSkipped.isEmpty());
    if (!FSkipped.isEmpty()) {
        char text[64];
        std::snprintf(text, sizeof text, _("(skipped %d)"), static_cast<int>(FSkipped.size()));
        Label_Skip->setText(QString::fromUtf8(text));
    }
    ProgressBar->setMaximum(2 * count);
    ProgressBar->setValue(s);
    // The input being processed shows blue in the list.
    FMarkedLine = std::min(s / 2, count - 1);
    QPlainTextEdit* memo = FOutputSequenceMode ? Memo_CtrlMaps : Memo_Files;
    QList<QTextEdit::ExtraSelection> marks;
    if (QTextBlock b = memo->document()->findBlockByNumber(FMarkedLine); b.isValid()) {
        QTextEdit::ExtraSelection sel;
        // The cursor selects nothing; FullWidthSelection stretches the colour over its whole line.
        // setExtraSelections replaces the previous marks, so only one line is blue.
        sel.cursor = QTextCursor(b);
        sel.format.setForeground(QColor(0, 0, 255));
        sel.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << sel;
    }
    memo->setExtraSelections(marks);
    if (OnProgressStep) OnProgressStep(s);
    // The loop would otherwise block the window: repainting, the clock and the click on Abort are
    // handled here. User actions can therefore run in the middle of BatchProcess, which is why
    // list changes test FRunning.
    QCoreApplication::processEvents();
}

// 3725 seconds show as "01:02:05". The hours do not wrap at 24.
void TFormBatchProcess::UpdateElapsed() {
    const qint64 secs = timerStart.secsTo(QDateTime::currentDateTime());
    Label_Elapsed->setText(Tr("Elapsed: ") +
                           QString::asprintf("%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60));
}

// Loads, plays and exports the inputs one by one. The outcome is left in FOutputs, FSkipped and
// FSkipReasons, which are cleared first. Without a converter it returns at once, before FRunCount
// goes up. The lists are taken by value, so the run does not depend on the memos it was started
// from. One bad input never ends the run; only FAborting does.
void TFormBatchProcess::BatchProcess(QStringList aFilenames, QStringList aFilenames2,
                                     TSrcFileMode aSrcFileMode, TBatchSequenceSource* aSFXMan,
                                     int DstFileFormatIndex, const std::string& DestDir,
                                     TDialogSnapshot* DialogSnapshot) {
    FSkipped.clear();
    FSkipReasons.clear();
    FOutputs.clear();
    const bool converter = FormBatchProcessHost.ConverterAvailable ? FormBatchProcessHost.ConverterAvailable()
                                                                   : ConverterAvailable();
    if (!converter) return;
    ++FRunCount;
    FAborting = false;
    // Must be set before the first ProgressStep, because from there on user events can arrive.
    FRunning = true;
    FRunInputs = aFilenames;
    UserSnapOutputParam.IsBatchProcessing = true;
    Button_Start->setEnabled(false);
    Button_Cancel->setEnabled(false);
    Button_Clear->setEnabled(false);
    Memo_Files->setReadOnly(true);
    Panel_Progress->show();
    Label_Skip->hide();
    ProgressBar->show();
    timerStart = QDateTime::currentDateTime();
    UpdateElapsed();
    Timer_Elapsed->start();
    ProgressStep(0);
    auto progress = std::make_unique<TDialogProgressReporter>(this);
    progress->Dialog()->SetCustomCaption(Tr("Batch Process"));

    std::error_code ec;
    fs::create_directories(DestDir, ec);
    std::set<std::string> used;
    std::string lastOutput;
    // Given to the stroke loader and the effect run, so that a long one can stop midway and need
    // not wait for the checks in this loop.
    const auto aborting = [this] { return FAborting; };
    const int count = static_cast<int>(aFilenames.size());
    // A skipped input is reported with why it was skipped.
    std::string lastError;
    // Fills both lists together, so reason k always belongs to file k. lastError keeps the latest
    // reason, since LastErrorMsg is cleared again for each following input.
    auto skip = [this, &lastError](const QString& n, const std::string& reason) {
        lastError = reason;
        FSkipped << n;
        FSkipReasons << QString::fromStdString(reason);
    };
    for (int i = 0; i < count; ++i) {
        const QString n = aFilenames[i];
        const std::string file = n.toStdString();
        // The list may have been typed, restored from settings or filled a while ago, so each file
        // is checked when its turn comes.
        if (!fs::is_regular_file(file, ec)) {
            skip(n, "File not exist");
            continue;
        }
        // Without this a loader that fails silently would be reported with the reason of an
        // earlier input.
        FileIOManager.LastErrorMsg.clear();
        bool loaded = false;
        const TFormBatchProcessHost& h = FormBatchProcessHost;
        try {
            switch (aSrcFileMode) {
            case sfArtwork:
                loaded = h.LoadArtwork && h.LoadArtwork(file);
                break;
            case sfDryStrokeMap:
                loaded = h.LoadDryStrokeMap && h.LoadDryStrokeMap(file);
                break;
            case sfStrokeFile:
                loaded = h.LoadStrokeFile && h.LoadStrokeFile(file, aborting);
                break;
            case sfSFX:
                if (aSFXMan) {
                    // Colour map k for frame i: in turn ("Loop") or always the first.
                    const int k = aFilenames2.isEmpty()           ? -1
                                  : ColorMapMode() == cmFirstOnly ? 0
                                                                  : i % static_cast<int>(aFilenames2.size());
                    // The colour map is loaded only after the control map succeeded. The frame
                    // number stays i even where file k is being reused.
                    loaded = aSFXMan->OnLoadSrcCtrlMapFrame(i, n) &&
                             (k < 0 || aSFXMan->OnLoadSrcColMapFrame(i, aFilenames2[k]));
                }
                break;
            }
        } catch (const std::exception& e) {
            FileIOManager.LastErrorMsg = e.what();
            loaded = false;
        }
        // Tested before loaded: a loader stopped by the user may report failure, and that input
        // should not be listed as skipped.
        if (FAborting) break;
        if (!loaded) {
            skip(n, FileIOManager.LastErrorMsg.empty() ? std::string("Unable to load")
                                                       : FileIOManager.LastErrorMsg);
            continue;
        }
        ProgressStep(2 * i + 1);
        // A damaged input may fail anywhere in its playback or simulation (the GPU refusing a draw
        // among them): it is skipped with its reason, and the run goes on with the next one.
        try {
            // Artwork and dry stroke maps match neither branch: once loaded they go straight to
            // the export.
            if (aSrcFileMode == sfStrokeFile && h.PerformStrokeFile)
                h.PerformStrokeFile(CheckBox_StartAnew->isChecked(), CheckBox_SkipUndo->isChecked());
            else if (aSrcFileMode == sfSFX && aSFXMan)
                aSFXMan->PerformSim(SFXMan.StartAnew, SFXMan.WetPaperFirst, aborting);
        } catch (const std::exception& e) {
            skip(n, std::string(_("Playback failed:")) + " " + e.what());
            // Completes the second step of the failed input, so the bar stays in line with the
            // position in the list.
            ProgressStep(2 * i + 2);
            if (FAborting) break;
            continue;
        }
        if (FAborting) break;
        if (DialogSnapshot) {
            DialogSnapshot->InitBatch(SystemInfo.GPUInfo.MaxOutputSize, SystemInfo.GPUInfo.MaxTextureSize);
            if (DialogSnapshot->isVisible()) DialogSnapshot->UpdateThumbnailDimensions(true);
        }
        // The stamp is taken anew for each input. Inputs that get the same text are kept apart by
        // the used set.
        const std::string stamp = CheckBox_TimeStamp->isChecked() ? GetTimeStampText() : std::string();
        const std::string outName = BatchOutputName(DestDir, file, DstFileFormatIndex, stamp, used);
        progress->ShowMessageSaving(fs::path(outName).filename().string());
        bool written = false;
        try {
            // A null dialog counts as not written. The reporter is passed along so the export can
            // show its progress.
            written = DialogSnapshot && DialogSnapshot->SnapShotExport(outName, true, progress.get());
        } catch (const std::exception& e) {
            FileIOManager.LastErrorMsg = e.what();
        }
        if (written) {
            // Set only for files really written. After the loop it supplies the folder to show,
            // and if it is empty there is no closing dialog.
            lastOutput = outName;
            FOutputs << QString::fromStdString(outName);
        } else {
            // An export that did not write is no output: it is reported with the skipped inputs.
            skip(n, FileIOManager.LastErrorMsg.empty() ? std::string("Export failed")
                                                       : FileIOManager.LastErrorMsg);
        }
        ProgressStep(2 * i + 2);
        // An abort that arrives during the export takes effect here, and the finished output still
        // counts.
        if (FAborting) break;
    }
    // The progress reporter is destroyed before any of the message boxes below appear.
    progress.reset();
    if (!FSkipped.isEmpty()) {
        char head[64];
        std::snprintf(head, sizeof head, _("Skipped %d files:"), static_cast<int>(FSkipped.size()));
        QStringList lines;
        for (int k = 0; k < FSkipped.size(); ++k)
            lines << FSkipped[k] + " (" + FSkipReasons.value(k) + ")";
        ShowMessageBox(TMsgKind::mkWarning, "Lumiwash",
                       std::string(head) + "\r" + lines.join("\r").toStdString() + "\r" + _("Last Error: ") +
                           lastError);
        // Puts the last reason back, because a later successful input may have cleared it.
        FileIOManager.LastErrorMsg = lastError;
    }
    Button_Start->setEnabled(true);
    Button_Cancel->setEnabled(true);
    Button_Clear->setEnabled(true);
    Memo_Files->setReadOnly(false);
    UserSnapOutputParam.IsBatchProcessing = false;
    Timer_Elapsed->stop();
    // Has to precede the ListChange at the end, which would otherwise disable Start and Clear
    // again. That call also corrects the buttons enabled above if the list is empty.
    FRunning = false;
    // If every input was skipped, or there were none, the report above is all: no drying, no abort
    // message and no closing dialog.
    if (FSkipped.size() < count) {
        // The paper dries before the window goes.
        if (FormBatchProcessHost.AdvanceWhileDrying) {
            try {
                // The callback returns false once there is nothing left to dry. Pumping events
                // between its steps keeps the window painted.
                while (FormBatchProcessHost.AdvanceWhileDrying())
                    QCoreApplication::processEvents();
            } catch (const std::exception& e) {
                // The outputs are written: the drying only finishes the painting on screen.
                ShowMessageBox(TMsgKind::mkError, "Lumiwash",
                               std::string(_("The paper stopped drying after the batch run:")) + " " +
                                   e.what());
            }
        }
        if (FAborting) {
            ProgressBar->hide();
            char text[256];
            // The label still holds the last step, so the message names the finished and total
            // counts, such as "1 / 3".
            std::snprintf(text, sizeof text, _("Batch processing is aborted at (%s)."),
                          Label_Progress->text().toUtf8().constData());
            ShowMessageBox(TMsgKind::mkError, Tr("User Aborted").toStdString(), text);
        } else if (!lastOutput.empty()) {
            Beep();
            TDialogSnapshotReady box(this);
            // The dialog takes the duration as a fraction of a day: 90 minutes are 5400000 ms, or
            // 0.0625. The drying time is included, since the clock is read after it.
            const double days = timerStart.msecsTo(QDateTime::currentDateTime()) / 86400000.0;
            box.ShowModalWith("Snapshot", fs::path(lastOutput).parent_path().string(), false, days);
        }
    }
    Panel_Progress->hide();
    ListChange();
}

// ---- storage

void TFormBatchProcess::SaveToStorage(TIniFile& Ini) const {
    Ini.WriteString(kSection, Key("Edit_InputFolder.Text"), Edit_InputFolder->text().toStdString());
    Ini.WriteString(kSection, Key("Edit_OutputFolder.Text"), Edit_OutputFolder->text().toStdString());
    Ini.WriteInteger(kSection, Key("ComboBox_SrcType.ItemIndex"), ComboBox_SrcType->currentIndex());
    Ini.WriteBool(kSection, Key("CheckBox_TimeStamp.Checked"), CheckBox_TimeStamp->isChecked());
    Ini.WriteBool(kSection, Key("CheckBox_QuadrantFolders.Checked"), CheckBox_QuadrantFolders->isChecked());
    Ini.WriteString(kSection, Key("Edit_FolderFormat.Text"), Edit_FolderFormat->text().toStdString());
    Ini.WriteBool(kSection, Key("CheckBox_StartAnew.Checked"), CheckBox_StartAnew->isChecked());
    Ini.WriteBool(kSection, Key("CheckBox_SkipUndo.Checked"), CheckBox_SkipUndo->isChecked());
    const QStringList files = FileList();
    Ini.WriteInteger(kSection, Key("Memo_Files.Count"), files.size());
    for (int i = 0; i < files.size(); ++i)
        Ini.WriteString(kSection, Key(("Memo_Files.Item" + std::to_string(i)).c_str()),
                        files[i].toStdString());
}

// Reads what SaveToStorage wrote, with the layout's initial values as defaults for missing keys.
void TFormBatchProcess::RestoreFromStorage(const TIniFile& Ini) {
    auto str = [&Ini](const char* k, const char* def) {
        return QString::fromStdString(Ini.ReadString(kSection, Key(k), def));
    };
    {
        // The type's change signal would refill the list from the input folder. With it blocked,
        // SrcTypeChange has to be called by hand further down.
        const QSignalBlocker block(ComboBox_SrcType);
        // A stored index outside the three entries is pulled to the nearest one, so -1 selects the
        // first.
        ComboBox_SrcType->setCurrentIndex(
            std::clamp(Ini.ReadInteger(kSection, Key("ComboBox_SrcType.ItemIndex"), 0), 0, 2));
    }
    Edit_InputFolder->setText(str("Edit_InputFolder.Text", ""));
    Edit_OutputFolder->setText(str("Edit_OutputFolder.Text", ""));
    CheckBox_TimeStamp->setChecked(Ini.ReadBool(kSection, Key("CheckBox_TimeStamp.Checked"), true));
    CheckBox_QuadrantFolders->setChecked(
        Ini.ReadBool(kSection, Key("CheckBox_QuadrantFolders.Checked"), false));
    Edit_FolderFormat->setText(str("Edit_FolderFormat.Text", "Q_%d"));
    CheckBox_StartAnew->setChecked(Ini.ReadBool(kSection, Key("CheckBox_StartAnew.Checked"), true));
    CheckBox_SkipUndo->setChecked(Ini.ReadBool(kSection, Key("CheckBox_SkipUndo.Checked"), true));
    QStringList files;
    // A damaged count cannot go negative or keep the loop below running for long.
    const int n = std::clamp(Ini.ReadInteger(kSection, Key("Memo_Files.Count"), 0), 0, 100000);
    for (int i = 0; i < n; ++i)
        files << str(("Memo_Files.Item" + std::to_string(i)).c_str(), "");
    // Items whose key is missing come back as empty strings and are dropped here, so a count that
    // is too high does no harm.
    files.removeAll(QString());
    SetLines(Memo_Files, files);
    SetShowDragFileHint(files.isEmpty());
    SrcTypeChange();
    // setChecked signals only a real change. A restored value equal to the current one would run
    // no handler, so the dependent fields are refreshed directly.
    QuadrantChange();
    ListChange();
}

} // namespace lw
