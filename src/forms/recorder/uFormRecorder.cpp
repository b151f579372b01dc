/*
 * Drives a tool window that records brush strokes, plays them back, cuts them by frame range and
 * captures playback as a movie or numbered JPEG files. Buttons and menus share QActions whose
 * handlers call one TStrokeRecorder; its callbacks, installed by Init, come back here to move the
 * slider, capture the performed frame and reset the window when playback ends. The frame selection
 * is kept here and mirrored to the recorder, the slider and two edits. Services of the program are
 * reached through optional functions in Host. After a change of state UpdateEnabling works out
 * afresh what the user may press.
 */
#include "uFormRecorder.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "MRUfiles.h"
#include "uBrushPost.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogSnapshotReady.h"
#include "uGLAVIRecorder.h"
#include "uImageCodecs.h"
#include "uPaper.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uUndoManager.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "FormRecorder";
// The resize branch of eventFilter places the rows from these values and Bottom computes the
// window's height from them, so both must use the same formula. With 30, 2 and 4 the rows start at
// y = 4, 36 and 68.
constexpr int kRowHeight = 30;
constexpr int kRowGap = 2;
constexpr int kTopMargin = 4;
constexpr int kButtonSide = 28;

// The save hint's "Don't show again", for this run only.
bool SaveHintSuppressed = false;

// A QPointer turns null when the window is deleted, by whatever route, so the module functions at
// the end can test it instead of keeping a flag of their own.
QPointer<TFormRecorder> TheForm;
// The mode may be chosen before the window exists; the value waits here and
// CreateFormRecorderIfNeeded applies it.
bool AdvancedModeWanted = false;

// Saving and restoring both build their key names here. A key passed to the storage directly would
// be looked up under a different name from the one it was written with.
std::string Key(const char* Name) {
    return ScramblePropertyName(Name);
}

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

// The record glyph: a red disc.
QIcon RecordIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0x30, 0x30));
    p.drawEllipse(QRectF(7, 7, 18, 18));
    return QIcon(pm);
}

// Two overlapping sheets: the copy glyph.
QIcon CopyIcon(QColor Color) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7, 5, 13, 16), 2, 2);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(12, 11, 13, 16), 2, 2);
    return QIcon(pm);
}

// A glyph of a few characters, drawn in the window's text colour.
QIcon TextIcon(const QString& Text, QColor Color) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    f.setPixelSize(Text.size() > 1 ? 15 : 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Color);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, Text);
    return QIcon(pm);
}

// Value is written only on success, so a caller keeps its old number otherwise. Empty text, "-"
// and numbers too large for an int fail; surrounding blanks are ignored, and a sign is accepted,
// so "-5" yields -5.
bool ParseWholeNumber(const QString& Text, int& Value) {
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok);
    if (ok) Value = v;
    return ok;
}

} // namespace

// ---- the slider ---------------------------------------------------------------------------------------

TRecorderSlider::TRecorderSlider(QWidget* Parent) : QSlider(Qt::Horizontal, Parent) {
    setSingleStep(1);
    setPageStep(10);
    setRange(0, 0);
}

// The window passes -1 for both ends while the selection is incomplete. Equal values return early,
// which spares a repaint when the same selection is set again.
void TRecorderSlider::SetSection(int Start, int End) {
    if (Start == FStart && End == FEnd) return;
    FStart = Start;
    FEnd = End;
    update();
}

// Turns the two frame numbers into a band in widget pixels. The centre of the handle travels over
// the groove less one handle width, hence the offset of half a handle. With a groove 210 wide, a
// handle 10 wide and frames 0 to 100, a section from 25 to 75 begins at groove left + 5 + 50 and
// ends at groove left + 5 + 150. Ends outside the slider's range are clamped to it.
QRect TRecorderSlider::SectionRect() const {
    if (!HasSection()) return {};
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = std::max(1, groove.width() - handle.width());
    auto at = [&](int v) {
        return groove.left() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(v, minimum(), maximum()),
                                               span);
    };
    // At least two pixels wide, so that a section of a few frames in a long recording, whose ends
    // fall on the same pixel, can still be seen.
    const int x0 = at(FStart), x1 = std::max(at(FEnd), x0 + 2);
    // A band a little taller than the groove, so that it stands out from the style's own fill.
    const int h = std::max(8, groove.height() + 4);
    return QRect(x0, groove.center().y() - h / 2, x1 - x0, h);
}

void TRecorderSlider::paintEvent(QPaintEvent* E) {
    QSlider::paintEvent(E);
    if (!HasSection()) return;
    // The section over the groove, the handle again over the section.
    QPainter p(this);
    p.fillRect(SectionRect(), SectionColor());
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // Limited to the handle: with the groove included the style would paint it over the band just
    // drawn.
    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

// ---- the window ---------------------------------------------------------------------------------------

TFormRecorder::TFormRecorder(TStrokeRecorder* Recorder, QWidget* Owner)
    : TSCFormBase(Owner), FRecorder(Recorder ? Recorder : StrokeRecorder) {
    // The initialiser takes the program-wide StrokeRecorder when no recorder is passed. One of the
    // two must exist by now, because UpdateCaption at the end of this constructor already reads
    // the recorder's file name.
    setObjectName("FormRecorder");
    // Like the floating panels it stays above the main window: a press on the canvas to paint a
    // recorded stroke would otherwise bury it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAcceptDrops(true);
    SetUseResizeBox(true);
    FRecent = new TMRUFiles(this);
    FRecent->AllowDuplicates = true;
    // The storage has nine keys for the list, Recent1 to Recent9; the loops in SaveToStorage and
    // RestoreFromStorage must change together with this number.
    FRecent->SetMaxEntries(9);
    FAVIRecorder = std::make_unique<TGLAVIRecorder>();
    // A starting value: Init calls SetAlwaysShowCompression, which sets this again from the stored
    // option.
    FAVIRecorder->Compressor = acShowDialog;
    FAVIRecorder->SetSizeRestriction(srForceBlock4x4);
    FAVIRecorder->ImageRetrievalMode = irmSnapShot;
    FAVIRecorder->CompressorSettingfilename = fs::path(GlobalPaths.INIFileCustomPath) / "AVICompressor.opt";
    FAVIRecorder->OnGetBitmap = [this](TGLAVIRecorder&, std::unique_ptr<TPixels32>& bmp) { OnAVIGetBitmap(bmp); };
    FTimer = new QTimer(this);
    // Four times a second TimerTick refreshes the frame number. The timer runs from the start of a
    // recording or playback until it stops or pauses.
    FTimer->setInterval(250);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    BuildRows();
    installEventFilter(this);
    // Comes after BuildRows, since SetMode shows or hides the rows. The window therefore starts in
    // basic mode; CreateFormRecorderIfNeeded sets the wanted mode later.
    SetMode(false);
    UpdateCaption();
}

TFormRecorder::~TFormRecorder() {
    // The recorder is not owned and can outlive the window. The callbacks hold this window's
    // pointer, so they are emptied here; a callback left in place would run on a destroyed object.
    if (!FRecorder) return;
    TStrokeRecorder& r = *FRecorder;
    r.OnAfterReadStrokeFrame = nullptr;
    r.OnBufferChange = r.OnPlaybackEnd = r.OnRewind = r.DoOnWriteException = r.OnCloseAVIFile = nullptr;
    // The movie recorder belongs to this window, so the stroke recorder must let go of it. Another
    // one that was put in its place meanwhile is left alone.
    if (r.AVIRecorder == FAVIRecorder.get()) r.AVIRecorder = nullptr;
    // A capture still open is finished and kept by the writer.
    FAVIRecorder->OnGetBitmap = nullptr;
}

// Creates an action, wires it to a member function and appends it to FActions. The position in
// that list matters: UpdateEnabling handles the first four entries apart from the rest.
// UpdateEnabling also runs after the handler, so handlers such as ActMarkBeginExecute need not
// call it themselves.
QAction* TFormRecorder::MakeAction(const char* Name, const char* Hint, void (TFormRecorder::*Run)()) {
    auto* a = new QAction(Tr(Hint), this);
    a->setObjectName(Name);
    a->setToolTip(Tr(Hint));
    connect(a, &QAction::triggered, this, [this, Run] {
        (this->*Run)();
        UpdateEnabling();
    });
    FActions.push_back(a);
    return a;
}

// Finds an action by its object name and returns null for an unknown one. Callers here use the
// result without a test, so the names they pass must match those given to MakeAction in BuildRows.
QAction* TFormRecorder::Action(const char* Name) const {
    for (QAction* a : FActions)
        if (a->objectName() == QLatin1String(Name)) return a;
    return nullptr;
}

void TFormRecorder::BuildRows() {
    // The action list: load, record, stop and pause first (the enabling rule leaves them alone).
    MakeAction("ActionLoad", N_("Load"), &TFormRecorder::ActionLoadExecute);
    MakeAction("ActRecord", N_("Record"), &TFormRecorder::ActRecordExecute);
    MakeAction("ActStop", N_("Stop"), &TFormRecorder::ActStopExecute);
    MakeAction("ActPause", N_("Pause"), &TFormRecorder::ActPauseExecute);
    ActPlay = MakeAction("ActPlay", N_("Play"), &TFormRecorder::ActPlayExecute);
    QAction* save = MakeAction("ActSave", N_("Save stroke recording"), &TFormRecorder::ActSaveExecute);
    ActSaveSelection = MakeAction("ActSaveSelection", N_("Save Selection to File..."),
                                  &TFormRecorder::ActSaveSelectionExecute);
    QAction* selPrev = MakeAction("ActSelectPrevStroke", N_("Select previous stroke"),
                                  &TFormRecorder::ActSelectPrevStrokeExecute);
    QAction* selNext = MakeAction("ActSelectNextStroke", N_("Select next stroke"),
                                  &TFormRecorder::ActSelectNextStrokeExecute);
    QAction* goPrev = MakeAction("ActGoPrevStrokeStart", N_("Jump to Previous Stroke Start"),
                                 &TFormRecorder::ActGoPrevStrokeStartExecute);
    QAction* goNext = MakeAction("ActGoNextStrokeEnd", N_("Jump to Next Stroke End"),
                                 &TFormRecorder::ActGoNextStrokeEndExecute);
    QAction* markBegin =
        MakeAction("ActMarkBegin", N_("Mark selection start"), &TFormRecorder::ActMarkBeginExecute);
    QAction* markEnd = MakeAction("ActMarkEnd", N_("Mark selection end"), &TFormRecorder::ActMarkEndExecute);
    QAction* cut = MakeAction("ActCutSelection", N_("Cut selection"), &TFormRecorder::ActCutSelectionExecute);
    QAction* cutStroke = MakeAction("ActCutCurrentStroke", N_("Cut current stroke"),
                                    &TFormRecorder::ActCutCurrentStrokeExecute);
    QAction* trimFront = MakeAction("ActTrimFront", N_("Trim front"), &TFormRecorder::ActTrimFrontExecute);
    QAction* trimEnd = MakeAction("ActTrimEnd", N_("Trim end"), &TFormRecorder::ActTrimEndExecute);
    QAction* oneStep = MakeAction("ActOneStep", N_("Advance stepping"), &TFormRecorder::ActOneStepExecute);
    QAction* copy = MakeAction("ActCopy", N_("Copy"), &TFormRecorder::ActCopyExecute);
    QAction* movie = MakeAction("ActOutputMovie", N_("Capture Artwork to Movie File"),
                                &TFormRecorder::ActOutputMovieExecute);
    movie->setText(Tr("Artwork... (format as set in Export dialog)"));
    QAction* movieWindow = MakeAction("ActOutputMovieWindow", N_("Capture Painting Window to Movie File"),
                                      &TFormRecorder::ActOutputMovieWindowExecute);
    movieWindow->setText(Tr("Painting Window..."));
    QAction* bitmaps = MakeAction("ActOutputBitmaps", N_("Play and Output to Bitmap Sequence"),
                                  &TFormRecorder::ActOutputBitmapsExecute);
    bitmaps->setText(Tr("Image Sequence..."));

    const QColor ink = palette().color(QPalette::WindowText);
    // Makes a plain glyph button. It has no text, so the hint also serves as the accessible name
    // for screen readers.
    auto button = [this](QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
        auto* b = new QToolButton(parent);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setFixedHeight(kButtonSide);
        b->setMinimumWidth(kButtonSide);
        return b;
    };
    // Ties a button to an action, which then supplies its enabled state, hint and click. The icon
    // goes to the action first, because setDefaultAction makes the button take its icon from
    // there. Where an action has a button in two rows, both share that one icon.
    auto actionButton = [&](QWidget* parent, const char* name, QAction* a, const QIcon& icon) {
        QToolButton* b = button(parent, name, a->toolTip(), icon);
        a->setIcon(icon);
        b->setDefaultAction(a);
        b->setToolTip(a->toolTip());
        b->setAccessibleName(a->toolTip());
        return b;
    };
    QStyle* st = style();

    // The rows lie on one panel that places them itself: the third shows only when the window is
    // tall enough.
    auto* rows = new QWidget(ClientPanel());
    rows->setObjectName("Panel_Rows");
    // The rows must not dictate a size to the window's layout: SetMode alone decides the height,
    // and rows that do not fit are simply cut off at the bottom.
    rows->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    rows->setMinimumSize(0, 0);
    ClientPanel()->layout()->addWidget(rows);
    rows->installEventFilter(this);
    auto makeRow = [rows](const char* name) {
        auto* r = new QWidget(rows);
        r->setObjectName(name);
        auto* l = new QHBoxLayout(r);
        l->setContentsMargins(4, 0, 4, 0);
        l->setSpacing(2);
        return r;
    };

    // ---- the basic row
    Row_Basic = makeRow("Panel_Basic");
    auto* l1 = static_cast<QHBoxLayout*>(Row_Basic->layout());
    Btn_RecordStop = button(Row_Basic, "Btn_RecordStop", Tr("Record"), RecordIcon());
    // One button stands for two actions. FRecordIsStop, set by SetRecordButton, decides at the
    // moment of the click which of them runs.
    connect(Btn_RecordStop, &QToolButton::clicked, this, [this] {
        QAction* a = Action(FRecordIsStop ? "ActStop" : "ActRecord");
        if (a->isEnabled()) a->trigger();
    });
    Btn_PlayPause = button(Row_Basic, "Btn_PlayPause", Tr("Play"), st->standardIcon(QStyle::SP_MediaPlay));
    FPlayMenu = new QMenu(Btn_PlayPause);
    FPlayMenu->setObjectName("PopupMenu_Play");
    FPlayMenu->addAction(ActPlay);
    Menu_PlayCapture = FPlayMenu->addMenu(Tr("Play && Capture"));
    Menu_PlayCapture->setObjectName("PlayCapture1");
    Menu_PlayCapture->setToolTipsVisible(true);
    Menu_PlayCapture->addAction(movie);
    Menu_PlayCapture->addAction(movieWindow);
    Menu_PlayCapture->addAction(bitmaps);
    Menu_PlayCapture->addSeparator();
    MI_AlwaysShowCompression = Menu_PlayCapture->addAction(Tr("Always show compression options"));
    MI_AlwaysShowCompression->setObjectName("Alwaysshowcompressionoptions1");
    MI_AlwaysShowCompression->setCheckable(true);
    // The handler sets the check mark only when it differs, so calling it from the toggled signal
    // does not go round in circles.
    connect(MI_AlwaysShowCompression, &QAction::toggled, this, [this](bool on) { SetAlwaysShowCompression(on); });
    Btn_PlayPause->setMenu(FPlayMenu);
    Btn_PlayPause->setPopupMode(QToolButton::MenuButtonPopup);
    Btn_PlayPause->setMinimumWidth(kButtonSide + 12);
    // Like the record button, this one chooses its action by a flag, here FPlayIsPause from
    // SetPlayButton. The menu beside it offers Play and the captures in both states, subject to
    // their own enabling.
    connect(Btn_PlayPause, &QToolButton::clicked, this, [this] {
        QAction* a = FPlayIsPause ? Action("ActPause") : ActPlay;
        if (a->isEnabled()) a->trigger();
    });
    Btn_Load = actionButton(Row_Basic, "Btn_Load", Action("ActionLoad"),
                            st->standardIcon(QStyle::SP_DialogOpenButton));
    auto* loadMenu = new QMenu(Btn_Load);
    loadMenu->setObjectName("PopupMenu_Load");
    Menu_Recent = loadMenu->addMenu(Tr("Recent"));
    Menu_Recent->setObjectName("MI_Recent");
    Menu_Recent->setEnabled(false);
    Btn_Load->setMenu(loadMenu);
    Btn_Load->setPopupMode(QToolButton::MenuButtonPopup);
    Btn_Load->setMinimumWidth(kButtonSide + 12);
    Slider_Frame = new TRecorderSlider(Row_Basic);
    Slider_Frame->setObjectName("scGPTrackBar_Frame");
    Slider_Frame->setToolTip(Tr("Frame Position [Left and right arrow keys to move current frame]"));
    Slider_Frame->setAccessibleName(Tr("Frame Position"));
    Slider_Frame->setMinimumWidth(120);
    Slider_Frame->setEnabled(false);
    // A change of value moves the recorder: SliderChange calls GotoFrame. Code that only wants to
    // show a position must therefore hold a QSignalBlocker on the slider, as the recorder
    // callbacks below do; without it, showing a frame would make the recorder jump to it again.
    connect(Slider_Frame, &QSlider::valueChanged, this, [this](int v) { SliderChange(v); });
    Edit_CurrentFrame = new QLineEdit("0", Row_Basic);
    Edit_CurrentFrame->setObjectName("Edit_CurrentFrame");
    Edit_CurrentFrame->setAlignment(Qt::AlignRight);
    Edit_CurrentFrame->setToolTip(Tr("Current frame"));
    Edit_CurrentFrame->setAccessibleName(Tr("Current frame"));
    Edit_CurrentFrame->setFixedWidth(56);
    Edit_CurrentFrame->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), Edit_CurrentFrame));
    Edit_CurrentFrame->installEventFilter(this);
    Label_FrameCount = new QLabel("/ 0", Row_Basic);
    Label_FrameCount->setObjectName("Label_FrameCount");
    Label_FrameCount->setToolTip(Tr("Total Frames"));
    Label_FrameCount->setAccessibleName(Tr("Total Frames"));
    Label_FrameCount->setMinimumWidth(56);
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_RecordStop, Btn_PlayPause, Btn_Load})
        l1->addWidget(w);
    l1->addWidget(Slider_Frame, 1);
    l1->addWidget(Edit_CurrentFrame);
    l1->addWidget(Label_FrameCount);

    // ---- the advanced row
    Row_Advanced = makeRow("Panel_Advanced");
    auto* l2 = static_cast<QHBoxLayout*>(Row_Advanced->layout());
    save->setToolTip(Tr("Save stroke recording"));
    Btn_Save = actionButton(Row_Advanced, "Btn_Save", save, st->standardIcon(QStyle::SP_DialogSaveButton));
    auto* saveMenu = new QMenu(Btn_Save);
    saveMenu->setObjectName("PopupMenu_Save");
    QAction* saveTo = saveMenu->addAction(Tr("Save to File..."));
    saveTo->setObjectName("MI_SaveToFile");
    // The entry needs its own wording, so it is a separate action that passes the click on to the
    // save action. The work and the enabling rule stay in one place.
    connect(saveTo, &QAction::triggered, save, [save] {
        if (save->isEnabled()) save->trigger();
    });
    saveMenu->addAction(ActSaveSelection);
    Btn_Save->setMenu(saveMenu);
    Btn_Save->setPopupMode(QToolButton::MenuButtonPopup);
    Btn_Save->setMinimumWidth(kButtonSide + 12);
    l2->addWidget(Btn_Save);
    l2->addSpacing(4);
    l2->addWidget(actionButton(Row_Advanced, "Btn_SelectPrevStroke", selPrev, TextIcon("\u25C2[", ink)));
    l2->addWidget(actionButton(Row_Advanced, "Btn_SelectNextStroke", selNext, TextIcon("]\u25B8", ink)));
    l2->addWidget(actionButton(Row_Advanced, "Btn_GoPrevStrokeStart", goPrev,
                               st->standardIcon(QStyle::SP_MediaSkipBackward)));
    l2->addWidget(actionButton(Row_Advanced, "Btn_GoNextStrokeEnd", goNext,
                               st->standardIcon(QStyle::SP_MediaSkipForward)));
    l2->addSpacing(4);
    l2->addWidget(actionButton(Row_Advanced, "Btn_MarkBegin", markBegin, TextIcon("[", ink)));
    l2->addWidget(actionButton(Row_Advanced, "Btn_MarkEnd", markEnd, TextIcon("]", ink)));
    QToolButton* cutButton = actionButton(Row_Advanced, "Btn_CutSelection", cut, TextIcon("\u2702", ink));
    auto* cutMenu = new QMenu(cutButton);
    cutMenu->setObjectName("PopupMenu_Cut");
    cutMenu->addAction(cut);
    cutMenu->addAction(cutStroke);
    cutButton->setMenu(cutMenu);
    cutButton->setPopupMode(QToolButton::MenuButtonPopup);
    cutButton->setMinimumWidth(kButtonSide + 12);
    l2->addWidget(cutButton);
    l2->addWidget(actionButton(Row_Advanced, "Btn_TrimFront", trimFront, TextIcon("\u21E4", ink)));
    l2->addWidget(actionButton(Row_Advanced, "Btn_TrimEnd", trimEnd, TextIcon("\u21E5", ink)));
    l2->addSpacing(4);
    Btn_Stepping = button(Row_Advanced, "Btn_Stepping", Tr("Enable Stepping Mode when playing back strokes"),
                          TextIcon("1\u2192", ink));
    Btn_Stepping->setCheckable(true);
    // The recorder holds the stepping mode itself; the check mark is read back by UpdateEnabling,
    // which allows "ActOneStep" only while it is on.
    connect(Btn_Stepping, &QToolButton::toggled, this, [this](bool on) {
        FRecorder->Stepping = on;
        UpdateEnabling();
    });
    l2->addWidget(Btn_Stepping);
    Btn_OneStep =
        actionButton(Row_Advanced, "Btn_OneStep", oneStep, st->standardIcon(QStyle::SP_MediaSeekForward));
    Btn_OneStep->hide();
    l2->addWidget(Btn_OneStep);
    l2->addStretch(1);
    auto selEdit = [&](const char* name, const char* hint) {
        auto* e = new QLineEdit("0", Row_Advanced);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        e->setToolTip(Tr(hint));
        e->setAccessibleName(Tr(hint));
        e->setFixedWidth(52);
        // Leaving the edit reaches SelectionEditDone through the event filter and Return reaches
        // it through the signal below. Both may happen for one entry; the second finds the value
        // unchanged and does nothing.
        e->installEventFilter(this);
        connect(e, &QLineEdit::returnPressed, this, [this, e] { SelectionEditDone(e, e == Edit_SelStart); });
        return e;
    };
    Edit_SelStart = selEdit("Edit_SelStart", N_("Selection start"));
    Edit_SelEnd = selEdit("Edit_SelEnd", N_("Selection end"));
    l2->addWidget(Edit_SelStart);
    l2->addWidget(Edit_SelEnd);
    Btn_ClearSel = button(Row_Advanced, "Btn_ClearSel", Tr("Clear selection"), TextIcon("\u00D7", ink));
    connect(Btn_ClearSel, &QToolButton::clicked, this, [this] {
        ClearSelection();
        UpdateEnabling();
    });
    l2->addWidget(Btn_ClearSel);

    // ---- the third row: glyph buttons
    Row_Third = makeRow("Panel_Third");
    auto* l3 = static_cast<QHBoxLayout*>(Row_Third->layout());
    auto glyph = [&](const char* name, const QString& hint, const QIcon& icon, std::function<void()> run) {
        QToolButton* b = button(Row_Third, name, hint, icon);
        connect(b, &QToolButton::clicked, this, run);
        l3->addWidget(b);
        return b;
    };
    // Clicks the basic row's button instead of triggering an action, so this glyph follows the
    // switch between record and stop. A disabled button ignores click(), which keeps the enabling
    // rule in force here too.
    glyph("Btn3_Record", Tr("Record"), RecordIcon(), [this] { Btn_RecordStop->click(); });
    glyph("Btn3_Play", Tr("Play"), st->standardIcon(QStyle::SP_MediaPlay),
          [this] { Btn_PlayPause->click(); });
    glyph("Btn3_Open", Tr("Load"), st->standardIcon(QStyle::SP_DialogOpenButton),
          [this] { Action("ActionLoad")->trigger(); });
    glyph("Btn3_Save", Tr("Save stroke recording"), st->standardIcon(QStyle::SP_DialogSaveButton), [save] {
        if (save->isEnabled()) save->trigger();
    });
    l3->addWidget(actionButton(Row_Third, "Btn3_SelectPrevStroke", selPrev, TextIcon("\u25C2[", ink)));
    l3->addWidget(actionButton(Row_Third, "Btn3_SelectNextStroke", selNext, TextIcon("]\u25B8", ink)));
    l3->addWidget(actionButton(Row_Third, "Btn3_Copy", copy, CopyIcon(ink)));
    l3->addStretch(1);
    glyph("Btn3_Close", Tr("Close"), st->standardIcon(QStyle::SP_TitleBarCloseButton), [this] { close(); });

    // ---- the caption bar's menu
    Btn_CaptionMenu = new QToolButton(CaptionBar());
    Btn_CaptionMenu->setObjectName("Btn_CaptionMenu");
    Btn_CaptionMenu->setToolTip(Tr("Options"));
    Btn_CaptionMenu->setAccessibleName(Tr("Options"));
    Btn_CaptionMenu->setAutoRaise(true);
    Btn_CaptionMenu->setText("\u2261");
    Btn_CaptionMenu->setPopupMode(QToolButton::InstantPopup);
    auto* capMenu = new QMenu(Btn_CaptionMenu);
    capMenu->setObjectName("PopupMenu_Caption");
    MI_SkipUndo = capMenu->addAction(Tr("Skip Undo for playback"));
    MI_SkipUndo->setObjectName("SkipUndoforplayback1");
    MI_SkipUndo->setCheckable(true);
    QMenu* display = capMenu->addMenu(Tr("Display"));
    display->setObjectName("Display1");
    MI_Brush6DOF = display->addAction(Tr("Brush 6DOF"));
    MI_Brush6DOF->setObjectName("Brush6DOF1");
    MI_Brush6DOF->setCheckable(true);
    connect(MI_Brush6DOF, &QAction::toggled, this, [this](bool on) { SetDisplayBrush6DOF(on); });
    MI_QSTCommands = display->addAction(Tr(".QST commands... (WIP)"));
    MI_QSTCommands->setObjectName("QSTcommands1");
    connect(MI_QSTCommands, &QAction::triggered, this, [this] {
        // Doc/ lies beside Default/ in the program folder.
        fs::path defaults = GlobalPaths.DefaultPath;
        // A path with a trailing separator has no file name, and its parent_path is the same
        // folder without the separator. So "App/Default/" first becomes "App/Default", and its
        // parent "App" then leads to "App/Doc/QST commands.htm". Without this step the page would
        // be sought inside Default.
        if (!defaults.has_filename()) defaults = defaults.parent_path();
        const fs::path page = defaults.parent_path() / "Doc" / "QST commands.htm";
        if (Host.ShellOpen) Host.ShellOpen(page.string());
    });
    MI_EditQST = capMenu->addAction(Tr("Edit current .QST file..."));
    MI_EditQST->setObjectName("EditcurrentQSTfile1");
    MI_EditQST->setEnabled(false);
    connect(MI_EditQST, &QAction::triggered, this, [this] {
        const fs::path f = LastStrokeFile();
        if (!f.empty() && Host.ShellOpen) Host.ShellOpen(f.string());
    });
    Btn_CaptionMenu->setMenu(capMenu);
    if (auto* bar = qobject_cast<QHBoxLayout*>(CaptionBar()->layout())) bar->insertWidget(1, Btn_CaptionMenu);

    TranslateComponent(ClientPanel());
}

// Watches the window itself, the panel of rows and the three number edits; the sender and the
// event type select the branch. Returning true swallows a key before the edit sees it, and
// whatever is not swallowed goes on to the base class.
bool TFormRecorder::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == this && E->type() == QEvent::Enter) {
        // The keyboard follows the mouse into the window while the program is in front.
        if (!Host.AppInForeground || Host.AppInForeground()) {
            // The view rotation key is given up while the pointer is over this window and handed
            // back on Leave, so the two calls form a pair. An empty AppInForeground counts as
            // being in front.
            if (Host.SetViewRotationHotkey) Host.SetViewRotationHotkey(false);
            activateWindow();
        }
    }
    if (Watched == this && E->type() == QEvent::Leave && Host.SetViewRotationHotkey)
        Host.SetViewRotationHotkey(true);
    if (Watched && Watched->objectName() == "Panel_Rows" && E->type() == QEvent::Resize) {
        auto* rows = static_cast<QWidget*>(Watched);
        int y = kTopMargin;
        // The hidden rows are placed too, so they are already in position when SetMode shows them.
        for (QWidget* r : {Row_Basic, Row_Advanced, Row_Third}) {
            r->setGeometry(0, y, rows->width(), kRowHeight);
            y += kRowHeight + kRowGap;
        }
    }
    if (Watched == Edit_CurrentFrame) {
        if (E->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(E);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                CurrentFrameEditDone(true);
                return true;
            }
            // Space acts on playback as it does elsewhere in the window, and is swallowed so that
            // it does not reach the number's text.
            if (k->key() == Qt::Key_Space) {
                Btn_PlayPause->click();
                return true;
            }
            const QString t = k->text();
            // Keys without printable text, such as arrows, Backspace and Ctrl combinations, pass
            // through to the edit. A letter or sign brings the message; the validator alone would
            // drop it silently.
            const bool printable = !t.isEmpty() && t[0].isPrint();
            if (printable && !t[0].isDigit()) {
                ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", _("Invalid number"));
                return true;
            }
        } else if (E->type() == QEvent::FocusOut) {
            CurrentFrameEditDone(false);
        }
    }
    for (QLineEdit* e : {Edit_SelStart, Edit_SelEnd}) {
        if (Watched != e) continue;
        // The dash stands for an unset end and is removed so that a number can be typed. If the
        // user leaves without typing, the empty text does not parse and SelectionEditDone puts the
        // dash back.
        if (E->type() == QEvent::FocusIn && e->text() == "-") e->clear();
        if (E->type() == QEvent::FocusOut) SelectionEditDone(e, e == Edit_SelStart);
    }
    return TSCFormBase::eventFilter(Watched, E);
}

// ---- state, caption and enabling ---------------------------------------------------------------------

void TFormRecorder::Init(TIniFile* Ini) {
    // Connects the window to the recorder and then applies the stored options. Ini may be null,
    // which leaves the options as they were built. CreateFormRecorderIfNeeded calls this itself
    // when no creation hook is set.
    TStrokeRecorder& r = *FRecorder;
    Slider_Frame->setEnabled(false);
    r.OnAfterReadStrokeFrame = [this](int i) { OnReadStrokeFrame(i); };
    r.OnBufferChange = [this](TStrokeRecorder&) { OnBufferChange(); };
    r.OnPlaybackEnd = [this](TStrokeRecorder&) { OnPlaybackEnd(); };
    r.OnCloseAVIFile = [this](TStrokeRecorder&) { OnCloseAVIFile(); };
    r.AVIRecorder = FAVIRecorder.get();
    r.OnRewind = [this](TStrokeRecorder& s) {
        // The recorder has already moved to this frame; the blocked signal keeps SliderChange from
        // sending it there a second time.
        const QSignalBlocker b(Slider_Frame);
        Slider_Frame->setValue(s.StrokeFrameIndex);
        Edit_CurrentFrame->setText(QString::number(s.StrokeFrameIndex));
    };
    // A frame that cannot be written stops the recording as the stop button does.
    r.DoOnWriteException = [this](TStrokeRecorder&) {
        if (FRecordIsStop) ActStopExecute();
    };
    ClearSelection();
    if (Ini) RestoreFromStorage(*Ini);
    // Called directly because setChecked emits nothing when the value stays the same, so restoring
    // the options does not guarantee that this handler has run.
    SetDisplayBrush6DOF(MI_Brush6DOF->isChecked());
    FPlayOutputTarget = otNone;
    SetAlwaysShowCompression(FAlwaysShowCompression);
    // A recording loaded before the window was connected has sent its buffer event to nobody; this
    // catches up on the slider range and the total.
    if (r.GetFrameCount() > 0) OnBufferChange();
    UpdateEnabling();
}

// Applies a general rule first and exceptions after it, so the order matters: the loop enables
// everything from the fifth action on when there are frames and no recording runs, and the lines
// below tighten this for single actions. Stop and pause are not touched; their handlers check the
// recorder's state themselves.
void TFormRecorder::UpdateEnabling() {
    const TStrokeRecorder& r = *FRecorder;
    const bool frames = r.GetFrameCount() > 0;
    const bool recording = r.IsRecording();
    const bool playing = r.IsPlaying();
    for (size_t i = 4; i < FActions.size(); ++i)
        FActions[i]->setEnabled(frames && !recording);
    // FSaveCancelled holds Play back after a save that did not happen, until a later save, load,
    // new recording or playback end clears it. The capture actions do not look at it.
    ActPlay->setEnabled(frames && !recording && !playing && !FSaveCancelled);
    for (const char* name : {"ActOutputMovie", "ActOutputMovieWindow", "ActOutputBitmaps"})
        Action(name)->setEnabled(frames && !recording && !playing);
    Action("ActSaveSelection")
        ->setEnabled(frames && !recording && FSelectBeginIndex >= 0 && FSelectEndIndex >= 0);
    Action("ActOneStep")->setEnabled(frames && !recording && Btn_Stepping->isChecked());
    Action("ActionLoad")->setEnabled(!recording && !playing);
    Action("ActRecord")->setEnabled(r.State == srNotLoaded || r.State == srLoadedIdle);
    Edit_CurrentFrame->setEnabled(frames && !recording && !playing);
    Edit_SelStart->setEnabled(frames && !recording);
    Edit_SelEnd->setEnabled(frames && !recording);
    Btn_ClearSel->setEnabled(frames && !recording);
    // During playback the Play action is disabled but the button means pause, so the flag has to
    // keep it usable. The same holds for the record button, which means stop then. Both lines read
    // actions set above and must stay below them.
    Btn_PlayPause->setEnabled(FPlayIsPause || ActPlay->isEnabled());
    Btn_RecordStop->setEnabled(FRecordIsStop || Action("ActRecord")->isEnabled());
    Menu_Recent->setEnabled(!FRecent->Files().isEmpty() && !recording && !playing);
}

// Changes the flag together with the look. The flag also steers the click handler and the
// write-failure callback. Playback sets it as well, so that the same button stops a playback.
void TFormRecorder::SetRecordButton(bool Stop) {
    FRecordIsStop = Stop;
    const QString hint = Stop ? Tr("Stop") : Tr("Record");
    Btn_RecordStop->setIcon(Stop ? style()->standardIcon(QStyle::SP_MediaStop) : RecordIcon());
    Btn_RecordStop->setToolTip(hint);
    Btn_RecordStop->setAccessibleName(hint);
}

void TFormRecorder::SetPlayButton(bool Pause) {
    FPlayIsPause = Pause;
    const QString hint = Pause ? Tr("Pause") : Tr("Play");
    Btn_PlayPause->setIcon(style()->standardIcon(Pause ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    Btn_PlayPause->setToolTip(hint);
    Btn_PlayPause->setAccessibleName(hint);
}

void TFormRecorder::SetCaptionInfo(const QString& Info) {
    FCaptionInfo = Info;
    UpdateCaption();
}

// Puts the caption together from the title, the recording's file and the passing information, for
// instance "Stroke Recorder - a.qst - Playing". The information brings its own dash where it wants
// one, so only a blank is added before it.
void TFormRecorder::UpdateCaption() {
    QString c = Tr("Stroke Recorder");
    if (!FRecorder->StrokeFileName.empty()) c += " - " + ToQ(FRecorder->StrokeFileName);
    if (!FCaptionInfo.isEmpty()) c += " " + FCaptionInfo;
    SetCaption(c);
    setWindowTitle(c);
    CaptionBar()->setToolTip(c);
}

void TFormRecorder::ShowState() {
    switch (FRecorder->State) {
    case srRecording:
        SetCaptionInfo(Tr("Recording"));
        break;
    // The two texts go through printf formatting after translation, so a translation must keep
    // both %s, the file first and the codec second.
    case srPlaying: {
        QString info = Tr("- Playing");
        if (FRecorder->OutputTarget == otAVIFile && FAVIRecorder->Recording())
            info += QString::asprintf(_(" - capturing to %s (codec: %s )"),
                                      FAVIRecorder->Filename().string().c_str(),
                                      FAVIRecorder->CompressorFourCC().c_str());
        else if (FRecorder->OutputTarget == otBMPFile)
            info += QString::asprintf(
                _(" - capturing to %s (codec: %s )"),
                (fs::path(FRecorder->StillFolder) / (FRecorder->StillFilename + "_######.jpg")).string().c_str(),
                "JPEG");
        SetCaptionInfo(info);
        break;
    }
    case srPaused:
        SetCaptionInfo(Tr("- Paused"));
        break;
    default:
        SetCaptionInfo({});
    }
}

// Fixes the window's height for the mode. Above the caption bar's height, basic mode needs 2 + 34
// + 4 = 40 pixels, and minimum and maximum are equal so it cannot be stretched. Advanced mode
// opens at 2 + 66 + 4 = 72 with two rows, and may be dragged between 40 and 2 + 98 + 4 = 104,
// where the third row is fully in view.
void TFormRecorder::SetMode(bool Advanced) {
    FAdvanced = Advanced;
    const int frame = 2; // the border panel's one-pixel frame, top and bottom
    const int h = CaptionBar()->height() + frame;
    const int basic = h + Bottom(Row_Basic) + 4;
    Row_Advanced->setVisible(Advanced);
    Row_Third->setVisible(Advanced);
    if (!Advanced) {
        setMinimumHeight(basic);
        setMaximumHeight(basic);
        resize(width(), basic);
    } else {
        setMinimumHeight(basic);
        setMaximumHeight(h + Bottom(Row_Third) + 4);
        resize(width(), h + Bottom(Row_Advanced) + 4);
    }
    setMinimumWidth(470);
    if (width() < 520) resize(520, height());
}

// Gives the lower edge of a row inside the rows panel: 4 + 30 = 34 for the first, 4 + 60 + 2 = 66
// for the second and 4 + 90 + 4 = 98 for the third. It must agree with the placing in eventFilter.
int TFormRecorder::Bottom(QWidget* Row) const {
    const int index = Row == Row_Basic ? 0 : Row == Row_Advanced ? 1 : 2;
    return kTopMargin + (index + 1) * kRowHeight + index * kRowGap;
}

// ---- recorder events -----------------------------------------------------------------------------------

void TFormRecorder::OnBufferChange() {
    // Frames count from 0, so the slider's maximum and the label show the last index and not the
    // number of frames: 120 frames give "/ 119". An empty buffer gives 0 instead of -1.
    const int n = FRecorder->GetFrameCount();
    {
        // Lowering the maximum below the current value makes the slider clamp and report a change,
        // which would move the recorder while its buffer has only just been replaced.
        const QSignalBlocker b(Slider_Frame);
        Slider_Frame->setMaximum(std::max(0, n - 1));
    }
    Label_FrameCount->setText(QString(" / %1").arg(std::max(0, n - 1)));
    Slider_Frame->setEnabled(true);
    Edit_CurrentFrame->setEnabled(true);
    SetCaptionInfo({});
    UpdateEnabling();
}

void TFormRecorder::OnReadStrokeFrame(int Index) {
    // The host finishes its work on the frame before CaptureFrame takes the picture, so this call
    // has to stay in front of the capture below.
    if (Host.AfterPlaybackFrame) Host.AfterPlaybackFrame();
    // The frame has just been performed: the slider only shows where playback is.
    {
        const QSignalBlocker b(Slider_Frame);
        Slider_Frame->setValue(Index);
    }
    CaptureFrame();
}

void TFormRecorder::OnPlaybackEnd() {
    // Returns the window to rest after playback, whether it ran out or was stopped. The brush is
    // lifted first, while the recorder still stands at the last performed frame, and the rewind
    // follows later. Clearing FPlayOutputTarget matters for the next plain Play, which would
    // otherwise carry on with this playback's capture target.
    TStrokeRecorder& r = *FRecorder;
    if (r.OnBrushUp) r.OnBrushUp(r); // a stroke still in progress ends
    SetPlayButton(false);
    SetRecordButton(false);
    FSaveCancelled = false;
    FPlayOutputTarget = otNone;
    RestoreAlphaMode();
    SetCaptionInfo(Tr("- Stopped"));
    // Undo was switched off by StartPlayback or OutputMovie under the same option. The option must
    // therefore still have its playback value when this runs; PerformWholeStrokeFile restores it
    // only afterwards for that reason.
    if (SkipUndo() && UndoManager) UndoManager->SetDisabledForStrokePlayBack(false);
    r.ReWind();
    if (Host.OnRecorderStop) Host.OnRecorderStop();
    FTimer->stop();
    // Read after the rewind, whose callback has moved the slider, so the edit shows the position
    // playback would start from next.
    Edit_CurrentFrame->setText(QString::number(CurrentFrameIndex()));
    UpdateEnabling();
}

void TFormRecorder::TimerTick() {
    // The number is refreshed here and not in OnReadStrokeFrame, so during playback it changes at
    // the timer's pace while the slider follows every frame.
    if (FRecorder->NeedProgress()) Edit_CurrentFrame->setText(QString::number(FRecorder->StrokeFrameIndex));
}

// ---- record, stop, play, pause -------------------------------------------------------------------------

void TFormRecorder::ActRecordExecute() {
    TStrokeRecorder& r = *FRecorder;
    // The hotkey and the action both come through here; a request during playback or a running
    // recording is dropped.
    if (r.IsInControl() || r.IsRecording()) return;
    if (Console) {
        const std::time_t now = std::time(nullptr);
        char buf[64];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        Console->Display(std::string("Recording strokes: ") + buf);
    }
    r.StartRecording();
    r.RecordStartingState();
    FSaveCancelled = false;
    SetRecordButton(true);
    SetCaptionInfo(Tr("Recording"));
    FTimer->start();
    UpdateEnabling();
    // The total is not known while frames keep arriving. A number returns when the recorder
    // reports its buffer or the save is cancelled.
    Label_FrameCount->setText("/ -");
    ActPlay->setEnabled(false);
}

void TFormRecorder::SaveAllAfterRecording() {
    // Expects a stopped recording, since LoadStrokeFile refuses to work during one. After a
    // successful save the file is loaded again, which also clears the selection, rewinds and adds
    // it to the recent list. A cancelled save leaves the frames in the recorder but blocks Play
    // through FSaveCancelled.
    TStrokeRecorder& r = *FRecorder;
    fs::path last = LastStrokeFile();
    const bool saved = r.SaveStrokeRecordToFile(last);
    if (!saved) {
        FSaveCancelled = true;
        Edit_CurrentFrame->setText("0");
        Label_FrameCount->setText("/ 0");
        SetCaptionInfo(Tr("- Saving cancelled"));
    } else {
        FSaveCancelled = false;
        SetLastStrokeFile(last);
        std::error_code ec;
        if (fs::exists(last, ec)) LoadStrokeFile(last);
    }
    SetEditQSTEnabled(saved);
}

void TFormRecorder::ActStopExecute() {
    TStrokeRecorder& r = *FRecorder;
    // Cleared at the start and not at the end, so that a message set further down, such as the one
    // for a cancelled save or a stopped playback, stays in the caption.
    SetCaptionInfo({});
    if (r.IsRecording()) {
        FTimer->stop();
        r.StopRecording();
        SaveAllAfterRecording();
        SetRecordButton(false);
    }
    // A separate test and not an else branch: the button also ends a playback, and the state is
    // asked afresh after the recording has been dealt with.
    if (r.IsInControl()) r.StopPlaying(true);
    SetPlayButton(false);
    SetRecordButton(false);
    FPlayOutputTarget = otNone;
    UpdateEnabling();
}

void TFormRecorder::ActPlayExecute() {
    StartPlayback(false);
}

// The common way into playback. AllFrames is true for captures, which cover the whole recording,
// and false for Play, which keeps to a complete selection. The capture target must be in
// FPlayOutputTarget beforehand, because it is copied into the recorder here.
void TFormRecorder::StartPlayback(bool AllFrames) {
    TStrokeRecorder& r = *FRecorder;
    if (r.GetFrameCount() == 0 || r.IsRecording() || r.IsPlaying()) return;
    if (SkipUndo() && UndoManager) UndoManager->SetDisabledForStrokePlayBack(true);
    // A capture paused goes on into the same file.
    r.OutputTarget = FPlayOutputTarget;
    // Both ends must be set for the selection to count. A position already inside is kept: with
    // 100 to 200 selected, Play at frame 150 goes on from 150, while at 250 it rewinds first. The
    // range is handed over before that rewind so the recorder knows where to go.
    if (!AllFrames && FSelectBeginIndex >= 0 && FSelectEndIndex >= 0) {
        r.SetSelectBeginIndex(FSelectBeginIndex);
        r.SetSelectEndIndex(FSelectEndIndex);
        // Play starts inside the selection.
        if (r.StrokeFrameIndex < FSelectBeginIndex || r.StrokeFrameIndex > FSelectEndIndex) r.ReWind();
        r.PlayLoadedStrokes(FSelectBeginIndex, FSelectEndIndex);
    } else {
        // Widens the recorder's own range to all frames. The window's selection fields stay as
        // they are, so the marked section is still there after a capture.
        r.SelectAll();
        r.PlayLoadedStrokes();
    }
    ShowState();
    SetPlayButton(true);
    SetRecordButton(true);
    FTimer->start();
    UpdateEnabling();
    if (Host.ResetIdle) Host.ResetIdle();
}

void TFormRecorder::ActPauseExecute() {
    TStrokeRecorder& r = *FRecorder;
    if (!r.IsPlaying()) return;
    r.PausePlaying();
    // Remembers a running capture, so that the next Play continues it; for an ordinary playback it
    // becomes otNone. The record button is not reset here and keeps meaning stop, which lets the
    // user end a paused playback.
    FPlayOutputTarget = r.OutputTarget == otAVIFile || r.OutputTarget == otBMPFile ? r.OutputTarget : otNone;
    ShowState();
    SetPlayButton(false);
    FTimer->stop();
    Edit_CurrentFrame->setText(QString::number(r.StrokeFrameIndex));
    {
        const QSignalBlocker b(Slider_Frame);
        Slider_Frame->setValue(r.StrokeFrameIndex);
    }
    UpdateEnabling();
}

// ---- movie capture -------------------------------------------------------------------------------------

void TFormRecorder::SetAlwaysShowCompression(bool On) {
    FAlwaysShowCompression = On;
    // Setting the check mark emits toggled and enters this method once more with the same value;
    // the comparison then fails and the round ends. The test keeps menu and field equal whichever
    // side the change came from.
    if (MI_AlwaysShowCompression->isChecked() != On) MI_AlwaysShowCompression->setChecked(On);
    FAVIRecorder->Compressor = On ? acShowDialog : acFile;
}

void TFormRecorder::RestoreAlphaMode() {
    // The flag makes this harmless to repeat. It is called when the movie file closes, when
    // playback ends and when a capture cannot be created, and the first call of these puts the
    // mode back.
    if (!FAlphaSaved) return;
    FAlphaSaved = false;
    if (Paper) Paper->ArtworkInfo.SetAlphaMode(FSaveAlphaMode);
}

void TFormRecorder::ActOutputMovieExecute() {
    OutputMovie(false);
}

void TFormRecorder::ActOutputMovieWindowExecute() {
    OutputMovie(true);
}

void TFormRecorder::OutputMovie(bool Window) {
    // Prepares a movie capture and then plays all frames; the pictures are added later by
    // CaptureFrame, one for each performed frame. Window chooses between the painting window's own
    // size and the artwork's output size.
    TStrokeRecorder& r = *FRecorder;
    if (r.GetFrameCount() == 0 || r.IsRecording() || r.IsPlaying()) return;
    if (SkipUndo() && UndoManager) UndoManager->SetDisabledForStrokePlayBack(true);
    r.OutputTarget = otAVIFile;
    TGLAVIRecorder& avi = *FAVIRecorder;
    // The artwork comes through OnGetBitmap; the painting window from the viewer's buffer.
    avi.SetGLSceneViewer(Window && Host.SceneBuffer ? Host.SceneBuffer() : nullptr);
    // Saved once per capture. When a paused capture is taken up again the mode is already
    // amNoAlpha, and saving it a second time would lose the mode the user had.
    if (!FAlphaSaved) {
        FSaveAlphaMode = Paper ? Paper->ArtworkInfo.AlphaMode() : amNoAlpha;
        FAlphaSaved = true;
    }
    // A recorder that is still open belongs to a paused capture; the file, its size and codec are
    // kept and only playback is started again.
    if (!avi.Recording()) {
        std::pair<int, int> size{0, 0};
        if (Window) {
            if (Host.CanvasSize) size = Host.CanvasSize();
            if (Console)
                Console->Display(QString::asprintf("Outputting playback movie (screen %d x %d)", size.first,
                                                   size.second).toStdString(), 3);
        } else {
            if (Host.ArtworkOutputSize) size = Host.ArtworkOutputSize();
            if (Console)
                Console->Display(QString::asprintf("Outputting playback movie (artwork @ %d x %d)", size.first,
                                                   size.second).toStdString(), 3);
        }
        const bool created = r.CreateAVI(this, size.first, size.second, FLastOutputPath.toStdString());
        if (Paper) Paper->ArtworkInfo.SetAlphaMode(amNoAlpha);
        // No file was made, so everything set up above is taken back: target, alpha mode and undo.
        // Playback does not start.
        if (!created) {
            r.OutputTarget = otNone;
            RestoreAlphaMode();
            if (SkipUndo() && UndoManager) UndoManager->SetDisabledForStrokePlayBack(false);
            return;
        }
        FLastOutputPath = ToQ(avi.Filename().parent_path().string());
    }
    // Has to precede StartPlayback, which overwrites the recorder's target with this field.
    FPlayOutputTarget = otAVIFile;
    StartPlayback(true);
}

void TFormRecorder::ActOutputBitmapsExecute() {
    TStrokeRecorder& r = *FRecorder;
    if (r.GetFrameCount() == 0 || r.IsRecording() || r.IsPlaying()) return;
    r.OutputTarget = otBMPFile;
    if (!FAVIRecorder->Recording()) {
        if (!r.UserSaveAnimationToFile()) {
            r.OutputTarget = otNone;
            return;
        }
        // CaptureFrame increments before it formats, so the first picture of a new sequence gets
        // the number 000001.
        FStillIndex = 0;
    }
    FPlayOutputTarget = otBMPFile;
    StartPlayback(true);
}

void TFormRecorder::OnAVIGetBitmap(std::unique_ptr<TPixels32>& AVIBitmap) {
    // Called by the movie recorder when it needs the artwork for a frame, in the size the movie
    // was created with. When no picture can be made the target is set to otNone; CaptureFrame
    // notices that after AddAVIFrame and closes the file.
    AVIBitmap.reset();
    const TGLAVIRecorder& avi = *FAVIRecorder;
    if (Host.RenderArtwork) AVIBitmap = Host.RenderArtwork(avi.Width(), avi.Height());
    if (!AVIBitmap) {
        ShowErrorBox("", "Error in ScreenCaching.RenderToBitmap");
        FRecorder->OutputTarget = otNone;
    }
}

void TFormRecorder::CaptureFrame() {
    TStrokeRecorder& r = *FRecorder;
    TGLAVIRecorder& avi = *FAVIRecorder;
    if (avi.Recording() && r.OutputTarget == otAVIFile) {
        if (Console) Console->Display("Adding AVI frame " + std::to_string(avi.FrameIndex()), 3);
        try {
            avi.AddAVIFrame();
        } catch (const std::exception& e) {
            // Both targets are cleared, so playback runs on without capturing and a later pause
            // and Play does not try to resume the broken capture.
            r.OutputTarget = otNone;
            FPlayOutputTarget = otNone;
            try {
                avi.CloseAVIFile(false); // what was written so far is kept
            } catch (const std::exception&) {
            }
            std::string text = _("Error adding AVI frame: %s \r\nAborting AVI output.");
            // The reason is put in by replacing the placeholder. A translation without "%s" still
            // shows its text, only without the reason.
            if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, e.what());
            ShowErrorBox("", text);
        }
        if (r.OutputTarget != otAVIFile && avi.HasFile()) {
            // The artwork could not be rendered: the capture stops, the file is kept.
            try {
                avi.CloseAVIFile(false);
            } catch (const std::exception&) {
            }
        }
        return;
    }
    if (r.OutputTarget != otBMPFile) return;
    // Without a host function, or with a width of 0, no picture is rendered, and the branch below
    // reports this like a failed write and ends the sequence.
    const auto size = Host.ArtworkOutputSize ? Host.ArtworkOutputSize() : std::pair<int, int>{0, 0};
    std::unique_ptr<TPixels32> picture =
        Host.RenderArtwork && size.first > 0 ? Host.RenderArtwork(size.first, size.second) : nullptr;
    char number[24];
    std::snprintf(number, sizeof number, "_%06d.jpg", ++FStillIndex);
    const fs::path file = fs::path(r.StillFolder) / (r.StillFilename + number);
    if (!picture || !SaveBitmap32AsJPEG(*picture, file, 95)) {
        r.OutputTarget = otNone;
        FPlayOutputTarget = otNone;
        ShowErrorBox("", std::string(_("Cannot write the image file")) + " " + file.string());
    }
}

void TFormRecorder::OnCloseAVIFile() {
    // The name and the duration are read now and copied into the delayed call, so the box shows
    // this capture even if the recorders have moved on. With the window as context the call is
    // dropped when the window is gone.
    const std::string file = FAVIRecorder->Filename().string();
    if (Console) Console->Display("AVI file " + file + " closed", 3);
    RestoreAlphaMode();
    const double elapsed = FRecorder->ElapsedTime();
    // After the playback's end has run: the box waits for the user.
    QTimer::singleShot(0, this, [this, file, elapsed] {
        TDialogSnapshotReady box(this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint); // the recorder window stays on top too
        box.ShowModalWith(_("Video"), file, true, elapsed);
    });
}

// ---- files ---------------------------------------------------------------------------------------------

fs::path TFormRecorder::LastStrokeFile() const {
    return Host.LastStrokeFile ? Host.LastStrokeFile() : fs::path();
}

void TFormRecorder::SetLastStrokeFile(const fs::path& P) {
    if (Host.SetLastStrokeFile) Host.SetLastStrokeFile(P);
}

void TFormRecorder::SetEditQSTEnabled(bool On) {
    MI_EditQST->setEnabled(On);
}

void TFormRecorder::ActionLoadExecute() {
    fs::path last = LastStrokeFile();
    // The recorder asks the user for the file and loads it. On a refusal the method leaves at
    // once, so selection, caption and recent list still belong to what was there before.
    if (!FRecorder->UserLoadStrokeRecordFromFile(last)) return;
    FSaveCancelled = false;
    SetLastStrokeFile(last);
    Edit_CurrentFrame->setEnabled(true);
    ClearSelection();
    AddRecent(last);
    SetEditQSTEnabled(true);
    UpdateCaption();
}

// Loads a known path without asking; the recent menu, a drop and the reload after a recording use
// it. It refuses while the recorder is busy. The last stroke file is not set here: a caller that
// wants it changed does so after a true result.
bool TFormRecorder::LoadStrokeFile(const fs::path& StrokeFilename) {
    TStrokeRecorder& r = *FRecorder;
    if (r.IsRecording() || r.IsInControl()) return false;
    const bool ok = r.LoadRecordingFromFile(StrokeFilename);
    if (ok) {
        FSaveCancelled = false;
        // Precedes the rewind, so that the recorder's range already covers the whole new recording
        // and no old selection holds it.
        ClearSelection();
        r.ReWind();
        AddRecent(StrokeFilename);
        if (!isVisible()) {
            show();
            if (Host.ShownChanged) Host.ShownChanged(true);
        }
        if (Console) Console->Display("Stroke file " + StrokeFilename.string() + " loaded", 3);
        UpdateCaption();
    }
    SetEditQSTEnabled(ok);
    UpdateEnabling();
    return ok;
}

void TFormRecorder::ActSaveExecute() {
    if (!SaveHintSuppressed) {
        TTaskRequest t;
        t.Title = "Lumiwash";
        t.Instruction =
            _("Note that you can choose to save the recording as either Lumiwash Stroke (.QST) or "
              "Painting file (.QPT).");
        t.Content =
            _("A .QST file only stores your input between you hit the Record and the Stop button. A .QPT "
              "file is a .QST + system configuration (including presets), so that you can reproduce exact "
              "output.");
        t.Buttons = {StandardButton(mrOk)};
        t.VerificationText = _("Don't show again");
        t.VerificationChecked = false;
        const TTaskResult res = Prompter().TaskBox(t);
        SaveHintSuppressed = res.VerificationChecked;
    }
    fs::path last = LastStrokeFile();
    const bool saved = FRecorder->SaveStrokeRecordToFile(last);
    if (saved) {
        SetLastStrokeFile(last);
        AddRecent(last);
        // A successful save lifts the block that an earlier cancelled one put on Play; the
        // action's wrapper then runs UpdateEnabling.
        FSaveCancelled = false;
    }
    if (saved) SetEditQSTEnabled(true);
}

void TFormRecorder::ActSaveSelectionExecute() {
    if (FSelectBeginIndex < 0 || FSelectEndIndex < 0) return;
    fs::path last = LastStrokeFile();
    // The excerpt goes into the recent list but does not become the last stroke file, which
    // continues to name the whole recording.
    if (FRecorder->SaveStrokeRecordToFile(last, FSelectBeginIndex, FSelectEndIndex, true)) AddRecent(last);
}

void TFormRecorder::AddRecent(const fs::path& File) {
    FRecent->Add(ToQ(File.string()));
    RebuildRecentMenu();
}

void TFormRecorder::RebuildRecentMenu() {
    Menu_Recent->clear();
    const QStringList& files = FRecent->Files();
    for (int i = 0; i < files.size(); ++i) {
        // The ampersand before the number makes the digit the entry's access key, as in "&1
        // C:/a.qst". Ampersands in the path itself are escaped, or they would be taken for access
        // keys too.
        QAction* a =
            Menu_Recent->addAction(QString("&%1 %2").arg(i + 1).arg(TMRUFiles::EscapeAmpersands(files[i])));
        // Copied for the handler: a successful load adds to the recent list and rebuilds this menu
        // while the handler is still at work.
        const QString file = files[i];
        connect(a, &QAction::triggered, this, [this, file] {
            const fs::path p = file.toStdString();
            if (LoadStrokeFile(p)) SetLastStrokeFile(p);
        });
    }
    Menu_Recent->setEnabled(!files.isEmpty());
}

// ---- navigation, selection and edits -------------------------------------------------------------------

int TFormRecorder::CurrentFrameIndex() const {
    // The slider's value serves as the current frame for navigation and marking, so whatever moves
    // the recorder has to bring the slider along.
    return Slider_Frame->value();
}

void TFormRecorder::SetCurrentFrameIndex(int I) {
    // Not blocked on purpose: the change signal leads to SliderChange, which moves the recorder
    // and the number. The slider clamps the index to its range and stays silent when the value
    // does not change.
    Slider_Frame->setValue(I);
}

void TFormRecorder::SliderChange(int Value) {
    if (FRecorder->GetFrameCount() == 0) return;
    FRecorder->GotoFrame(Value, false);
    Edit_CurrentFrame->setText(QString::number(Value));
}

// Goes to a frame with GotoFrame's second argument true, where the slider's own path passes false.
// The signal is blocked so that the plain jump does not happen first. The index is read back
// because the slider clamps it: 500 typed into a recording that ends at 119 becomes 119.
void TFormRecorder::GotoFrameWithPhysics(int Index) {
    {
        const QSignalBlocker b(Slider_Frame);
        Slider_Frame->setValue(Index);
    }
    const int i = Slider_Frame->value();
    Edit_CurrentFrame->setText(QString::number(i));
    FRecorder->GotoFrame(i, true);
}

void TFormRecorder::ActGoNextStrokeEndExecute() {
    SetCurrentFrameIndex(FRecorder->FindNextStrokeEnd(CurrentFrameIndex()));
}

void TFormRecorder::ActGoPrevStrokeStartExecute() {
    SetCurrentFrameIndex(FRecorder->FindPrevStrokeStart(CurrentFrameIndex()));
}

namespace {

// The selection of the stroke that starts at Start: up to the frame before the following stroke's
// start, or to the last frame when no stroke follows.
int StrokeSelectionEnd(const TStrokeRecorder& r, int Start) {
    // With strokes starting at 0, 40 and 90 in 120 frames, Start 40 finds 90 and the selection
    // ends at 89. For Start 90 no later stroke is found, and the result is limited to the last
    // frame, 119.
    const int next = r.FindNextStrokeStart(Start);
    return r.IsStrokeStartAt(next) && next > Start ? next - 1 : std::min(next, r.GetFrameCount() - 1);
}

} // namespace

void TFormRecorder::ActSelectNextStrokeExecute() {
    // Searches from the current frame and leaves the slider on the start of the stroke it
    // selected, so pressing the button repeatedly walks through the recording stroke by stroke.
    const int start = FRecorder->FindNextStrokeStart(CurrentFrameIndex());
    SetCurrentFrameIndex(start);
    SetSelectBeginIndex(start);
    SetSelectEndIndex(StrokeSelectionEnd(*FRecorder, start));
    SetCurrentFrameIndex(start);
}

void TFormRecorder::ActSelectPrevStrokeExecute() {
    const int start = FRecorder->FindPrevStrokeStart(CurrentFrameIndex());
    SetCurrentFrameIndex(start);
    SetSelectBeginIndex(start);
    SetSelectEndIndex(StrokeSelectionEnd(*FRecorder, start));
    SetCurrentFrameIndex(start);
}

void TFormRecorder::ActMarkBeginExecute() {
    SetSelectBeginIndex(CurrentFrameIndex());
    // A start at or behind the end leaves no usable range, so both ends are dropped: with the end
    // at 50, marking the start at 50 clears the selection. While the end is still unset the new
    // start is kept and waits for it.
    if (FSelectBeginIndex >= 0 && FSelectEndIndex >= 0 && FSelectBeginIndex >= FSelectEndIndex)
        ClearSelection();
}

void TFormRecorder::ActMarkEndExecute() {
    SetSelectEndIndex(CurrentFrameIndex());
    if (FSelectBeginIndex >= 0 && FSelectEndIndex >= 0 && FSelectBeginIndex >= FSelectEndIndex)
        ClearSelection();
}

void TFormRecorder::ActCutCurrentStrokeExecute() {
    const int cur = CurrentFrameIndex();
    // Both limits are looked up in the uncut recording. Afterwards frame numbers refer to other
    // frames, so a selection made before the cut would be wrong and is cleared.
    FRecorder->TrimRange(FRecorder->FindPrevStrokeStart(cur), FRecorder->FindNextStrokeEnd(cur));
    ClearSelection();
}

void TFormRecorder::ActCutSelectionExecute() {
    // Needs two different frames; a selection that begins and ends on the same frame is ignored.
    if (FSelectBeginIndex < 0 || FSelectEndIndex < 0 || FSelectBeginIndex >= FSelectEndIndex) return;
    FRecorder->TrimRange(FSelectBeginIndex, FSelectEndIndex);
    ClearSelection();
}

void TFormRecorder::ActTrimFrontExecute() {
    FRecorder->TrimFrontAt(FRecorder->StrokeFrameIndex);
    ClearSelection();
    // The frame the front was trimmed at is now the start of the recording, so the window follows
    // it to index 0. Trimming the end leaves the numbers before the cut as they were and needs no
    // jump.
    GotoFrameWithPhysics(0);
}

void TFormRecorder::ActTrimEndExecute() {
    FRecorder->TrimEndAt(FRecorder->StrokeFrameIndex);
    ClearSelection();
}

void TFormRecorder::ActOneStepExecute() {
    TStrokeRecorder& r = *FRecorder;
    r.PlayOneStep();
    // The index is advanced here, after the step. The slider is moved without its signal, and the
    // edit takes the slider's value, which cannot pass the last frame.
    ++r.StrokeFrameIndex;
    const QSignalBlocker b(Slider_Frame);
    Slider_Frame->setValue(r.StrokeFrameIndex);
    Edit_CurrentFrame->setText(QString::number(Slider_Frame->value()));
}

void TFormRecorder::ActCopyExecute() {
    FRecorder->CopySelectionToClipboard();
}

// Sets one end everywhere it is kept: the field, the edit, the recorder, the save action and the
// coloured section. A negative index means unset and is shown as a dash. Until the other end is
// set too, the slider gets -1 twice and draws no section.
void TFormRecorder::SetSelectBeginIndex(int I) {
    FSelectBeginIndex = I;
    Edit_SelStart->setText(I < 0 ? "-" : QString::number(I));
    FRecorder->SetSelectBeginIndex(I);
    const bool both = FSelectBeginIndex >= 0 && FSelectEndIndex >= 0;
    ActSaveSelection->setEnabled(both && FRecorder->GetFrameCount() > 0);
    Slider_Frame->SetSection(both ? FSelectBeginIndex : -1, both ? FSelectEndIndex : -1);
}

void TFormRecorder::SetSelectEndIndex(int I) {
    FSelectEndIndex = I;
    Edit_SelEnd->setText(I < 0 ? "-" : QString::number(I));
    FRecorder->SetSelectEndIndex(I);
    const bool both = FSelectBeginIndex >= 0 && FSelectEndIndex >= 0;
    ActSaveSelection->setEnabled(both && FRecorder->GetFrameCount() > 0);
    Slider_Frame->SetSection(both ? FSelectBeginIndex : -1, both ? FSelectEndIndex : -1);
}

void TFormRecorder::ClearSelection() {
    SetSelectBeginIndex(-1);
    SetSelectEndIndex(-1);
    // Must come last: the two calls above hand -1 to the recorder, and this gives it the full
    // range back.
    FRecorder->SelectAll();
}

void TFormRecorder::SelectionEditDone(QLineEdit* Edit, bool Begin) {
    const int previous = Begin ? FSelectBeginIndex : FSelectEndIndex;
    int v = 0;
    // Text that is not a number is replaced by the last valid value, or by the dash if the end was
    // not set.
    if (!ParseWholeNumber(Edit->text(), v)) {
        Edit->setText(previous < 0 ? "-" : QString::number(previous));
        return;
    }
    if (v == previous) return;
    if (Begin)
        SetSelectBeginIndex(v);
    else
        SetSelectEndIndex(v);
    UpdateEnabling();
}

void TFormRecorder::CurrentFrameEditDone(bool Enter) {
    int v = 0;
    if (!ParseWholeNumber(Edit_CurrentFrame->text(), v)) {
        Edit_CurrentFrame->setText(QString::number(CurrentFrameIndex()));
        return;
    }
    if (FRecorder->GetFrameCount() == 0) return;
    // Return goes to the frame even if it is the current one, and does so with physics. Merely
    // leaving the edit uses the plain jump, and only for a changed number, so that a click
    // elsewhere does not disturb the position.
    if (Enter) {
        GotoFrameWithPhysics(v);
    } else if (v != CurrentFrameIndex()) {
        SetCurrentFrameIndex(v);
        // Taken from the slider again, because a number beyond the last frame has been clamped.
        Edit_CurrentFrame->setText(QString::number(CurrentFrameIndex()));
    }
}

// ---- options --------------------------------------------------------------------------------------------

bool TFormRecorder::SkipUndo() const {
    return MI_SkipUndo->isChecked();
}

void TFormRecorder::SetSkipUndo(bool On) {
    MI_SkipUndo->setChecked(On);
}

void TFormRecorder::SetDisplayBrush6DOF(bool On) {
    FDisplayBrush6DOF = On;
    // The menu's toggled signal calls this method, so the mark is set only when it differs.
    // Switching off clears the caption, which would otherwise keep showing the last brush
    // position.
    if (MI_Brush6DOF->isChecked() != On) MI_Brush6DOF->setChecked(On);
    if (!On) SetCaptionInfo({});
}

void TFormRecorder::UpdateBrush6DOF(const TBrushPost& P) {
    if (!FDisplayBrush6DOF) return;
    // Replaces whatever information the caption held. The fixed field widths pad short numbers,
    // 1.5 becoming " 1.50", so the text shifts less while the brush moves.
    SetCaptionInfo(QString::asprintf("- Pos (%5.2f, %5.2f, %5.2f) Pch Rol (%3.0f, %3.0f) Pr: %.1f",
                                     double(P.Pos.x), double(P.Pos.y), double(P.Pos.z), double(P.Pitch),
                                     double(P.Roll), double(P.Pressure)));
}

// ---- the record key, closing, drops, keys --------------------------------------------------------------

void TFormRecorder::DoRecordHotkey() {
    TStrokeRecorder& r = *FRecorder;
    // One key both starts and stops a recording, and the recorder's state decides which. The stop
    // branch saves like the stop button. UpdateEnabling is called at the end because the key does
    // not pass through an action's wrapper.
    switch (r.State) {
    case srNotLoaded:
    case srLoadedIdle:
        if (!isVisible()) {
            show();
            if (Host.ShownChanged) Host.ShownChanged(true);
        }
        ActRecordExecute();
        break;
    case srRecording: {
        if (!isVisible()) {
            show();
            if (Host.ShownChanged) Host.ShownChanged(true);
        }
        SetCaptionInfo({});
        FTimer->stop();
        r.StopRecording();
        SaveAllAfterRecording();
        SetRecordButton(false);
        break;
    }
    default: // playing or paused: nothing
        break;
    }
    UpdateEnabling();
}

bool TFormRecorder::PromptSave() {
    TStrokeRecorder& r = *FRecorder;
    // The result tells closeEvent whether the window may close. Nothing to save, the answer No and
    // a successful save give true; Escape, which yields mrCancel, and a save that did not succeed
    // give false.
    if (!r.NeedPromptSave) return true;
    TMessageRequest m;
    m.Kind = TMsgKind::mkWarning;
    m.Caption = "Lumiwash";
    m.Text = _("Save recorded strokes?");
    m.Buttons = StandardButtons({mrYes, mrNo});
    m.EscapeResult = mrCancel;
    const int answer = Prompter().MessageBox(m);
    if (answer == mrNo) return true;
    if (answer != mrYes) return false; // the box was closed without an answer
    FTimer->stop();
    // A recording still running is ended before its frames are written; the button is set back
    // with it.
    if (r.IsRecording()) r.StopRecording();
    SetRecordButton(false);
    fs::path last = LastStrokeFile();
    const bool saved = r.SaveStrokeRecordToFile(last);
    SetCaptionInfo({});
    if (!saved) {
        // The frames are still unsaved: the window stays open with them.
        FSaveCancelled = true;
        SetCaptionInfo(Tr("- Saving cancelled"));
        UpdateEnabling();
        return false;
    }
    SetLastStrokeFile(last);
    return true;
}

void TFormRecorder::closeEvent(QCloseEvent* E) {
    // While the program quits, the question is skipped and the last stroke file is left as it is.
    // An ordinary close asks first, and ignoring the event keeps the window open; once closed, the
    // last stroke file is emptied and the host is told.
    if (!AppQuitting && !PromptSave()) {
        E->ignore();
        return;
    }
    if (!AppQuitting) {
        SetLastStrokeFile({});
        if (Host.ShownChanged) Host.ShownChanged(false);
    }
    TSCFormBase::closeEvent(E);
}

void TFormRecorder::keyPressEvent(QKeyEvent* E) {
    // Repeats of a held key are passed on to the base class, or playback would flip between play
    // and pause as long as Space is down.
    if (E->key() == Qt::Key_Space && !E->isAutoRepeat()) {
        Btn_PlayPause->click();
        return;
    }
    if (E->key() == Qt::Key_Escape) return; // a tool window is not a dialog Esc closes
    TSCFormBase::keyPressEvent(E);
}

void TFormRecorder::dragEnterEvent(QDragEnterEvent* E) {
    // Any dragged address is let in; dropEvent then decides, taking only the first one and only if
    // it is a local file with a stroke extension.
    if (E->mimeData()->hasUrls()) E->acceptProposedAction();
}

void TFormRecorder::dropEvent(QDropEvent* E) {
    const QList<QUrl> urls = E->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    // The whole path of the first file: a cut name could name another file.
    const fs::path file = urls.front().toLocalFile().toStdString();
    if (!IsStrokeFileExt(file.extension().string())) return;
    E->acceptProposedAction();
    LoadStrokeFile(file);
}

// ---- whole-file playback --------------------------------------------------------------------------------

void TFormRecorder::PerformWholeStrokeFile(bool aStartAnew, bool aSkipUndo) {
    // Plays what is loaded and returns only when playback has ended, was aborted or has failed. It
    // starts through ActPlayExecute, so a complete selection would limit it. The undo option is
    // borrowed for this time and put back on each way out.
    const bool savedSkipUndo = SkipUndo();
    SetSkipUndo(aSkipUndo);
    bool aborted = false;
    try {
        ActPlayExecute();
        if (aStartAnew && Host.UserClearPaper) Host.UserClearPaper();
        while (FRecorder->IsInControl()) {
            // Something has to move playback forward in each pass, since this loop holds the
            // thread: the host's step if there is one, otherwise the recorder itself. Handling
            // messages in between keeps the window alive and lets a request to abort arrive.
            if (Host.AdvanceSimAndVisual)
                Host.AdvanceSimAndVisual();
            else
                FRecorder->ProgressPlaying();
            if (Host.ProcessMessages) Host.ProcessMessages();
            if (OnGetAborting && OnGetAborting()) {
                aborted = true;
                break;
            }
            // Play is disabled during playback and enabled again by UpdateEnabling in
            // OnPlaybackEnd, so an enabled action is a second sign that the end was reached.
            if (ActPlay->isEnabled()) break; // playback ended
        }
    } catch (...) {
        // A frame that failed (a damaged recording) ends this file's playback; the caller hears why.
        if (FRecorder->IsInControl()) FRecorder->StopPlaying(false);
        SetSkipUndo(savedSkipUndo);
        throw;
    }
    // Playback is stopped before the option is put back, because OnPlaybackEnd looks at it to
    // decide whether undo has to be switched on again.
    if (aborted && FRecorder->IsInControl()) FRecorder->StopPlaying(false);
    SetSkipUndo(savedSkipUndo);
}

// ---- storage --------------------------------------------------------------------------------------------

void TFormRecorder::SaveToStorage(TIniFile& Ini) const {
    const QRect g = geometry();
    Ini.WriteInteger(kSection, Key("Left"), g.x());
    Ini.WriteInteger(kSection, Key("Top"), g.y());
    Ini.WriteInteger(kSection, Key("Width"), g.width());
    Ini.WriteInteger(kSection, Key("Height"), g.height());
    Ini.WriteBool(kSection, Key("Brush6DOF1.Checked"), MI_Brush6DOF->isChecked());
    Ini.WriteBool(kSection, Key("SkipUndoforplayback1.Checked"), MI_SkipUndo->isChecked());
    Ini.WriteBool(kSection, Key("Alwaysshowcompressionoptions1.Checked"), FAlwaysShowCompression);
    Ini.WriteString(kSection, Key("LastOutputPath"), FLastOutputPath.toStdString());
    Ini.WriteInteger(kSection, Key("LastSaveDialogFileType"), FRecorder->LastFileFormatIndex());
    const QStringList& files = FRecent->Files();
    // Goes through all nine places, not just the used ones. With three files Recent4 to Recent9
    // are deleted, so entries of a longer, earlier list do not return.
    for (int i = 0; i < 9; ++i) {
        const std::string k = Key(("Recent" + std::to_string(i + 1)).c_str());
        if (i < files.size())
            Ini.WriteString(kSection, k, files[i].toStdString());
        else
            Ini.DeleteKey(kSection, k);
    }
}

bool TFormRecorder::RestoreFromStorage(const TIniFile& Ini) {
    // Without a stored section nothing is touched and the window keeps its built-in size, place
    // and options.
    if (!Ini.SectionExists(kSection)) return false;
    MI_Brush6DOF->setChecked(Ini.ReadBool(kSection, Key("Brush6DOF1.Checked"), false));
    MI_SkipUndo->setChecked(Ini.ReadBool(kSection, Key("SkipUndoforplayback1.Checked"), false));
    FAlwaysShowCompression = Ini.ReadBool(kSection, Key("Alwaysshowcompressionoptions1.Checked"), false);
    MI_AlwaysShowCompression->setChecked(FAlwaysShowCompression);
    FLastOutputPath = ToQ(Ini.ReadString(kSection, Key("LastOutputPath"), ""));
    const int type = Ini.ReadInteger(kSection, Key("LastSaveDialogFileType"), 0);
    // Only 1 and 2 are accepted; a missing value, read as 0, or one out of range becomes 1.
    FRecorder->SetLastFileFormatIndex(type >= 1 && type <= 2 ? type : 1);
    // Oldest first, so that the list comes back in its order.
    QStringList files;
    for (int i = 0; i < 9; ++i) {
        const std::string f = Ini.ReadString(kSection, Key(("Recent" + std::to_string(i + 1)).c_str()), "");
        // The list is written without gaps, so the first empty place is its end.
        if (f.empty()) break;
        files << ToQ(f);
    }
    FRecent->Clear();
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        FRecent->Add(*it);
    RebuildRecentMenu();
    // The placement when it lies on a screen.
    const int x = Ini.ReadInteger(kSection, Key("Left"), -100000),
              y = Ini.ReadInteger(kSection, Key("Top"), -100000);
    const int w = Ini.ReadInteger(kSection, Key("Width"), 0), h = Ini.ReadInteger(kSection, Key("Height"), 0);
    // Sizes that are missing or beyond 8000 are ignored. The height is also held to the limits
    // SetMode has set for the current mode.
    if (w > 0 && w <= 8000) resize(std::max(w, minimumWidth()), height());
    if (h > 0 && h <= 8000) resize(width(), std::clamp(h, minimumHeight(), maximumHeight()));
    // Only the upper 30 pixels are tested, so the window is not put where its top lies outside
    // every screen. A missing Left or Top reads as -100000, which meets no ordinary screen, and
    // the window then stays where it is.
    const QRect stored(x, y, width(), 30);
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(stored)) {
            move(x, y);
            break;
        }
    return true;
}

// ---- the module -----------------------------------------------------------------------------------------

std::function<void(TFormRecorder&)> OnFormRecorderCreated;

// Returns null before the window is created and after it is deleted; use EnsureFormRecorder where
// a window is required.
TFormRecorder* FormRecorder() {
    return TheForm.data();
}

TFormRecorder* CreateFormRecorderIfNeeded() {
    if (TheForm) return TheForm;
    // Stored before the hook runs, so code called from the hook already finds the window through
    // FormRecorder. A hook that is set takes over the call of Init. The mode is applied last, over
    // any size that Init restored.
    TheForm = new TFormRecorder();
    if (OnFormRecorderCreated)
        OnFormRecorderCreated(*TheForm);
    else
        TheForm->Init(nullptr);
    TheForm->SetMode(AdvancedModeWanted);
    return TheForm;
}

TFormRecorder* EnsureFormRecorder() {
    return CreateFormRecorderIfNeeded();
}

void ShowFormRecorder() {
    TFormRecorder* f = CreateFormRecorderIfNeeded();
    f->show();
    f->raise();
    if (f->Host.ShownChanged) f->Host.ShownChanged(true);
}

void CloseFormRecorder() {
    // A request, not a guarantee: closeEvent may ask about unsaved strokes and keep the window
    // open.
    if (TheForm && TheForm->isVisible()) TheForm->close();
}

void FormRecorderRecordHotkey() {
    EnsureFormRecorder()->DoRecordHotkey();
}

void SetFormRecorderAdvancedMode(bool Advanced) {
    AdvancedModeWanted = Advanced;
    if (TheForm) TheForm->SetMode(Advanced);
}

void FreeFormRecorder() {
    // Deleting does not pass through closeEvent, so there is no question about unsaved strokes and
    // no notice to the host. Deleting a null pointer does nothing, which allows the call when no
    // window was made.
    delete TheForm.data();
    TheForm = nullptr;
}

void ResetRecorderSaveHint() {
    SaveHintSuppressed = false;
}

} // namespace lw
