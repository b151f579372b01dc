/*
 * Runs the panel for one reference picture: it loads or pastes an image, shows it in a loader
 * widget, uploads it to the texture of a TExtraImage and controls alpha, light box, flip and blend
 * mode. The file-name row, the menu, drops and sequence frames lead to LoadImageFile, whose loader
 * callbacks pass through BeginLoadingState and AfterPicture to EndLoadingState. A paste fills the
 * texture itself and then joins at AfterPicture. Init must supply the image before a picture can
 * be uploaded, and the name and storage it takes are what RestoreSettings and SaveSettings work
 * with.
 */
#include "uUIRefImage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "CursorHandler.h"
#include "uClipboardOps.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uExPanel.h"
#include "uExtraImage.h"
#include "uFormUtils.h"
#include "uFrFrameNavigator.h"
#include "uFrameImageLoader.h"
#include "uFrameVisibilityIcon.h"
#include "uGLContext.h"
#include "uGLTexture.h"
#include "uImageCodecs.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uQtClipboard.h"
#include "uQtTranslate.h"
#include "uSimBase.h"
#include "uTranslate.h"
#include "uWidgetGlyphs.h"

namespace lw {

namespace fs = std::filesystem;

// Callbacks the program installs for work the panel cannot do itself, such as rendering or
// negating a texture. Each may be empty, so each use tests it first.
TUIRefImageHost UIRefImageHost;
// Raised by ReplaceWithSnapShot for the span of its render and lowered by a clean-up object, so it
// also drops when the render throws.
bool SnapshotInProgress = false;

namespace {

void Log(const std::string& Text, uint32_t Colour = 0) {
    if (Console) Console->Display(Text, Colour);
}

void DebugLog(const std::string& Text) {
    if (Console) Console->DebugMsg(Text);
}

// Takes the path's native string as UTF-8, and ToPath writes UTF-8 back, so names with non-ASCII
// letters survive the trip between the file system and the edit row.
QString FromPath(const fs::path& p) {
    return QString::fromUtf8(p.native().data(), static_cast<qsizetype>(p.native().size()));
}

fs::path ToPath(const QString& s) {
    const QByteArray b = s.toUtf8();
    return fs::path(std::string(b.constData(), static_cast<size_t>(b.size())));
}

// Upper-case words, used for the switches in the settings storage and in the log.
const char* BoolText(bool b) {
    return b ? "TRUE" : "FALSE";
}

// The lightbox indicator's pictures: a lamp whose glow grows with the level (0: off).
QPixmap LightboxPicture(int Index) {
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Each level adds 40, which lowers blue from 200 and raises opacity from 60, both capped.
    // Level 0 gives blue 200 and opacity 60; level 5 gives a glow of 200, so blue 50 and opacity
    // 255. Without its cap the opacity would reach 260, outside QColor's range.
    const int glow = Index * 40;
    g.setBrush(QColor(255, 255, 200 - std::min(glow, 150), 60 + std::min(glow, 195)));
    g.setPen(QColor(90, 90, 90));
    g.drawEllipse(QRectF(4, 3, 16, 16));
    g.fillRect(QRectF(9, 19, 6, 3), QColor(90, 90, 90));
    return p;
}

QToolButton* OptionsButton(QWidget* Parent, const char* Name) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setIcon(QIcon(QPixmap::fromImage(DrawGlyph(TGlyphRole::grOptions, {16, 16}, Qt::black))));
    b->setToolTip(Tr("Options"));
    b->setAccessibleName(Tr("Options"));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QString Thousands(int v) {
    return QLocale().toString(v);
}

} // namespace

TUIRefImage::TUIRefImage(QWidget* Owner) : QWidget(Owner) {
    // Must come first: the setters below work on the widgets and menu items made here.
    Build();
    // Creation: the options, then the sequence section's layout once.
    SetLightboxEnabled(true);
    SetCopyEnabled(true);
    SetAlphaEnabled(true);
    SetFilenameEditEnabled(false);
    SetBetaFeature(false);
    setAcceptDrops(true);
    UpdateTranslation();
    FUIDragger.Init(FDPIScale);
    // StepY is passed by reference: setting it to 0 after a step makes the next level need a fresh
    // threshold's worth of movement. SetLightboxLevel clamps, so dragging on past either end
    // changes nothing.
    FUIDragger.FOnDoDrag = [this](float, float, float&, float& StepY) {
        if (StepY > TUIDragger::kStepThreshold) {
            SetLightboxLevel(FLightboxLevel + 1);
            StepY = 0;
        } else if (StepY < -TUIDragger::kStepThreshold) {
            SetLightboxLevel(FLightboxLevel - 1);
            StepY = 0;
        }
        FLightBoxDragged = true;
        // Compared with the level at the press and not lowered again during the drag, so going
        // back to the starting level still counts as a change.
        if (FLightboxLevel != FSavedLightboxLevel) FLightBoxChanged = true;
    };
}

// The image is not deleted here and may outlive the panel, so its change handler is detached.
TUIRefImage::~TUIRefImage() {
    if (FImage && FImage->Initialized()) FImage->OnChange = nullptr;
}

// The slider gets its starting value before its signal is connected further down, so building the
// panel does not run AlphaChanged.
void TUIRefImage::Build() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    GridPanel = new QWidget(this);
    GridPanel->setObjectName("GridPanel");
    auto* grid = new QHBoxLayout(GridPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    Panel_Left = new QWidget(GridPanel);
    Panel_Left->setObjectName("Panel_Left");
    auto* left = new QVBoxLayout(Panel_Left);
    left->setContentsMargins(0, 0, 0, 0);
    GaugeBar_Alpha = new QSlider(Qt::Vertical, Panel_Left);
    GaugeBar_Alpha->setObjectName("GaugeBar_Alpha");
    GaugeBar_Alpha->setRange(0, kAlphaMax);
    GaugeBar_Alpha->setValue(kAlphaMax);
    GaugeBar_Alpha->setAccessibleName(Tr("Alpha"));
    FrameVisibilityIcon = new TFrameVisibilityIcon(Panel_Left);
    FrameVisibilityIcon->setObjectName("FrameVisibilityIcon");
    FrameVisibilityIcon->setToolTip(Tr("Visibility"));
    FrameVisibilityIcon->BtnToggle()->setAccessibleName(Tr("Visibility"));
    FrameVisibilityIcon->setFixedSize(28, 28);
    GaugeBar_Alpha->setMinimumHeight(50);
    left->addWidget(GaugeBar_Alpha, 1, Qt::AlignHCenter);
    left->addWidget(FrameVisibilityIcon, 0, Qt::AlignHCenter);

    FrameImageLoader = new TFrameImageLoader(GridPanel);
    FrameImageLoader->setObjectName("FrameImageLoader");
    FrameImageLoader->SetShowWholeImage(true);
    // With this off, the texture is filled by AfterPicture, once the picture has been brought to
    // its limited size.
    FrameImageLoader->AutoAssigntoGLTexture = false;
    // A picture is reduced to the size limit once loaded: a JPEG need not be decoded larger.
    FrameImageLoader->OnGetDecodeDim = [this](TDim2D d) { return LimitedDim(d, GetDimLimit()); };
    FrameImageLoader->setAccessibleName(Tr("Click to load..."));
    FrameImageLoader->SpeedButton->setAccessibleName(Tr("Click or Drop file here"));
    // Makes a right click arrive as customContextMenuRequested, which opens the panel's own menu.
    FrameImageLoader->setContextMenuPolicy(Qt::CustomContextMenu);
    // The prompt in a smaller type: the panel may be narrow.
    QFont small = FrameImageLoader->SpeedButton->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    FrameImageLoader->SpeedButton->setFont(small);

    Panel_Right = new QWidget(GridPanel);
    Panel_Right->setObjectName("Panel_Right");
    auto* right = new QVBoxLayout(Panel_Right);
    right->setContentsMargins(0, 0, 0, 0);
    Btn_More_Commands = OptionsButton(Panel_Right, "Btn_More_Commands");
    Image32_Lightbox = new QLabel(Panel_Right);
    Image32_Lightbox->setObjectName("Image32_Lightbox");
    Image32_Lightbox->setToolTip(Tr("Lightboxing"));
    Image32_Lightbox->setAccessibleName(Tr("Lightboxing"));
    Image32_Lightbox->setPixmap(LightboxPicture(0));
    Image32_Lightbox->setVisible(false);
    // A label has no press or drag signals, so eventFilter catches the mouse here and turns it
    // into a level drag.
    Image32_Lightbox->installEventFilter(this);
    SpdBtn_Flip = new QToolButton(Panel_Right);
    SpdBtn_Flip->setObjectName("SpdBtn_Flip");
    SpdBtn_Flip->setCheckable(true);
    SpdBtn_Flip->setText(Tr("Flip"));
    SpdBtn_Flip->setToolTip(Tr("Flip"));
    SpdBtn_Flip->setAccessibleName(Tr("Flip"));
    SpdBtn_Flip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Btn_More_Commands2 = OptionsButton(Panel_Right, "Btn_More_Commands2");
    Btn_More_Commands2->setVisible(false);
    right->addWidget(Btn_More_Commands);
    right->addWidget(Image32_Lightbox, 0, Qt::AlignHCenter);
    right->addWidget(SpdBtn_Flip);
    right->addWidget(Btn_More_Commands2);
    right->addStretch(1);
    // The loader gets half the width while both side panels show; a hidden side panel gives up its
    // share.
    grid->addWidget(Panel_Left, 1);
    grid->addWidget(FrameImageLoader, 2);
    grid->addWidget(Panel_Right, 1);
    GridPanel->setMinimumHeight(120);
    v->addWidget(GridPanel);

    scExPanel_Sequence = new TExPanel(Tr("Sequence"), this);
    scExPanel_Sequence->setObjectName("scExPanel_Sequence");
    FrFrameNavigator = new TFrFrameNavigator(scExPanel_Sequence);
    FrFrameNavigator->setObjectName("FrFrameNavigator");
    FrFolderEdit_MapSeq = new TFrFolderEdit(scExPanel_Sequence);
    FrFolderEdit_MapSeq->setObjectName("FrFolderEdit_MapSeq");
    scExPanel_Sequence->ClientLayout()->addWidget(FrFrameNavigator);
    scExPanel_Sequence->ClientLayout()->addWidget(FrFolderEdit_MapSeq);
    v->addWidget(scExPanel_Sequence);

    Panel_Filename = new QWidget(this);
    Panel_Filename->setObjectName("Panel_Filename");
    auto* fr = new QHBoxLayout(Panel_Filename);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->setSpacing(2);
    Label_Filename = new QLabel(Panel_Filename);
    Label_Filename->setObjectName("Label_Filename");
    Label_Filename->setVisible(false);
    FilenameEdit = new QLineEdit(Panel_Filename);
    FilenameEdit->setObjectName("FilenameEdit");
    FilenameEdit->setToolTip(Tr("File name"));
    FilenameEdit->setAccessibleName(Tr("File name"));
    auto* model = new QFileSystemModel(FilenameEdit);
    model->setRootPath(QString());
    auto* completer = new QCompleter(model, FilenameEdit);
    FilenameEdit->setCompleter(completer);
    FilenameEditButton = new QToolButton(Panel_Filename);
    FilenameEditButton->setObjectName("FilenameEditButton");
    FilenameEditButton->setText("...");
    FilenameEditButton->setToolTip(Tr("Open"));
    FilenameEditButton->setAccessibleName(Tr("Open"));
    FilenameEditButton->setFixedWidth(24);
    fr->addWidget(Label_Filename, 1);
    fr->addWidget(FilenameEdit, 1);
    fr->addWidget(FilenameEditButton);
    v->addWidget(Panel_Filename);
    v->addStretch(1);

    BuildMenu();

    JvChangeNotify = new QFileSystemWatcher(this);
    // Saving a file can raise several change notices in a row. Each one restarts this single-shot
    // timer, so the reload runs once, 100 ms after the last of them.
    FReloadTimer = new QTimer(this);
    FReloadTimer->setSingleShot(true);
    FReloadTimer->setInterval(100);

    connect(GaugeBar_Alpha, &QSlider::valueChanged, this, [this] { AlphaChanged(); });
    FrameVisibilityIcon->SetOnVisibilityChange([this](bool) { AlphaChanged(); });
    for (QToolButton* b : {Btn_More_Commands, Btn_More_Commands2})
        connect(b, &QToolButton::clicked, this, [this] { PM->popup(QCursor::pos()); });
    connect(FrameImageLoader, &QWidget::customContextMenuRequested, this,
            [this] { PM->popup(QCursor::pos()); });
    // Listens to toggled and not to clicked, so the owner also hears of flips set from code, as
    // RestoreSettings and ToggleFlipHorizontal do.
    connect(SpdBtn_Flip, &QToolButton::toggled, this, [this](bool down) {
        if (OnFlipHorizontalButtonClick) OnFlipHorizontalButtonClick(down);
    });
    connect(FilenameEdit, &QLineEdit::textChanged, this, [this] { FilenameEditChange(); });
    connect(FilenameEditButton, &QToolButton::clicked, this, [this] {
        TFileDialogRequest r;
        r.Title = _("Open");
        r.Filter = std::string(_("Supported images files")) + "|*.jpg;*.jpeg;*.png;*.bmp;*.qaw";
        r.InitialDir = LastPath() == "0" ? fs::path() : fs::path(LastPath());
        const TFileDialogResult res = Prompter().OpenFileDialog(r);
        // Setting the text is enough to load the file: textChanged runs FilenameEditChange, which
        // starts the load.
        if (res.Accepted && !res.Files.empty()) FilenameEdit->setText(FromPath(res.Files.front()));
    });
    connect(JvChangeNotify, &QFileSystemWatcher::directoryChanged, this, [this] { FReloadTimer->start(); });
    connect(JvChangeNotify, &QFileSystemWatcher::fileChanged, this, [this] { FReloadTimer->start(); });
    // Goes through the menu action, so an automatic reload takes the same steps as a manual one.
    connect(FReloadTimer, &QTimer::timeout, this, [this] { Reload1->trigger(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteEnabled(); });
    connect(scExPanel_Sequence, &TExPanel::RolledUpChanged, this, [this] { SetRightHeight(); });

    FrameImageLoader->OnBeforeLoading = [this](const fs::path& file) { BeginLoadingState(file); };
    FrameImageLoader->OnAfterLoading = [this](QObject*) { LoaderAfterLoading(); };
    // A failed load leaves an empty panel: BeginLoadingState has already dropped the earlier
    // picture, and the file name goes too.
    FrameImageLoader->OnLoadFailed = [this](QObject*) {
        DoClear();
        EndLoadingState();
    };

    FrFolderEdit_MapSeq->SetFrFrameNavigator(FrFrameNavigator);
    FrFrameNavigator->OnLoadFrame = [this](int i, const std::string& f) { return LoadFrame(i, f); };
    FrFrameNavigator->OnFirstLoadFrame = [this] {
        if (OnFirstLoadFrame) OnFirstLoadFrame(*this);
    };
    // Besides the picture, this drops the frame counter that SequenceFrameCaption put into the
    // caption.
    FrFolderEdit_MapSeq->OnClear = [this] {
        Clear();
        scExPanel_Sequence->SetCaption(Tr("Sequence"));
    };
    FrFrameNavigator->setEnabled(false);
}

void TUIRefImage::BuildMenu() {
    PM = new QMenu(this);
    PM->setObjectName("PM");
    // The call sites mark their captions with N_, and this helper does the translating.
    auto item = [this](QMenu* m, const char* name, const char* caption, const char* hint = nullptr) {
        QAction* a = m->addAction(Tr(caption));
        a->setObjectName(name);
        if (hint) {
            a->setToolTip(Tr(hint));
            a->setStatusTip(Tr(hint));
        }
        return a;
    };
    Reload1 = item(PM, "Reload1", N_("Reload"));
    Autoreload1 =
        item(PM, "Autoreload1", N_("Auto reload"), N_("Auto-reload if the containing folder gets update"));
    Autoreload1->setCheckable(true);
    FilenameSeparator = PM->addSeparator();
    Copy1 = item(PM, "Copy1", N_("Copy"), N_("Copy to Clipboard"));
    Paste1 = item(PM, "Paste1", N_("Paste"), N_("Paste from Clipboard"));
    Load1 = item(PM, "Load1", N_("Load..."));
    Save1 = item(PM, "Save1", N_("Save..."));
    QMenu* flip = PM->addMenu(Tr("Flip"));
    flip->setObjectName("Flip1");
    Flip1 = flip->menuAction();
    Horizontally1 = item(flip, "Horizontally1", N_("Horizontally"));
    Vertically1 = item(flip, "Vertically1", N_("Vertically"));
    Clear1 = item(PM, "Clear1", N_("Clear"));
    LightboxSeparator = PM->addSeparator();
    QMenu* lightbox = PM->addMenu(Tr("Lightboxing"));
    lightbox->setObjectName("Lightbox1");
    Lightbox1 = lightbox->menuAction();
    auto* levels = new QActionGroup(this);
    Disabled1 = item(lightbox, "Disabled1", N_("Disabled"), N_("Use original image alpha"));
    // The six level items are made without a text; UpdateTranslation fills it in, and the
    // constructor calls that after Build.
    QAction** items[] = {&Level01, &Level11, &Level21, &Level31, &Level41, &Level51};
    const char* names[] = {"Level01", "Level11", "Level21", "Level31", "Level41", "Level51"};
    for (int i = 0; i < 6; ++i) {
        *items[i] = lightbox->addAction(QString());
        (*items[i])->setObjectName(names[i]);
    }
    // Each item carries its level as data: Disabled1 gets -1, Level01 gets 0 and so on up to 5 for
    // Level51. The group is exclusive, so checking one item unchecks the one before.
    int tag = -1;
    for (QAction* a : {Disabled1, Level01, Level11, Level21, Level31, Level41, Level51}) {
        a->setCheckable(true);
        a->setData(tag++);
        levels->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { SetLightboxLevel(a->data().toInt()); });
    }
    Disabled1->setChecked(true);
    QMenu* blend = PM->addMenu(Tr("Blend Mode"));
    blend->setObjectName("BlendMode1");
    BlendMode1 = blend->menuAction();
    BlendMode1->setVisible(false);
    auto* modes = new QActionGroup(this);
    Normal1 = item(blend, "Normal1", N_("Normal"));
    Multiply = item(blend, "Multiply", N_("Multiply"));
    for (QAction* a : {Normal1, Multiply}) {
        a->setCheckable(true);
        modes->addAction(a);
        // setChecked does not raise triggered, so SetBlendMode can check these items without being
        // called again.
        connect(a, &QAction::triggered, this,
                [this] { SetBlendMode(Normal1->isChecked() ? bmNormal : bmMultiply); });
    }
    Normal1->setChecked(true);
    VexelRendering1 = item(PM, "VexelRendering1", N_("Vexel Rendering"));
    VexelRendering1->setCheckable(true);
    VexelRendering1->setVisible(false);
    QMenu* copyOption = PM->addMenu(Tr("Copy Option"));
    copyOption->setObjectName("Copyoption1");
    Copyoption1 = copyOption->menuAction();
    CopyRaw1 = item(copyOption, "CopyRaw1", N_("Copy Raw"));
    CopyRaw1->setCheckable(true);
    // Kept for developers, never shown.
    Reformat1 = item(PM, "Reformat1", N_("Reformat"));
    RefreshUI1 = item(PM, "RefreshUI1", N_("Refresh UI"));
    Negate1 = item(PM, "Negate1", N_("Negate (for debug)"));
    GenThumb1 = item(PM, "GenThumb1", N_("Gen Thumb (debug)"));
    for (QAction* a : {Reformat1, RefreshUI1, Negate1, GenThumb1})
        a->setVisible(false);

    // The path is read from the edit row at each call, and an empty name or a file that has gone
    // does nothing. With the error_code overload a failed file test gives false and does not
    // throw.
    connect(Reload1, &QAction::triggered, this, [this] {
        const fs::path f = ToPath(FilenameEdit->text());
        std::error_code ec;
        if (!f.empty() && fs::is_regular_file(f, ec)) LoadImageFile(f, GetDimLimit(), false);
    });
    // Follows toggled, so a check restored from the settings sets up the watch as well.
    connect(Autoreload1, &QAction::toggled, this, [this] { SetWatch(); });
    connect(Paste1, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    connect(Load1, &QAction::triggered, this, [this] {
        TFileDialogRequest r;
        r.Title = _("Load...");
        r.Filter = std::string(_("Image files")) + "|*.png;*.Jpeg;*.jpg;*.bmp";
        const TFileDialogResult res = Prompter().OpenFileDialog(r);
        if (res.Accepted && !res.Files.empty()) LoadImageFile(res.Files.front(), GetDimLimit(), true);
    });
    connect(Save1, &QAction::triggered, this, [this] {
        TFileDialogRequest r;
        r.Title = _("Save...");
        r.Filter = std::string(_("PNG files")) + "|*.png|" + _("BMP files") + "|*.bmp";
        r.DefaultExt = "png";
        const TFileDialogResult res = Prompter().SaveFileDialog(r);
        if (res.Accepted && !res.Files.empty()) SaveImageToFile(res.Files.front());
    });
    connect(Horizontally1, &QAction::triggered, this, [this] { ToggleFlipHorizontal(); });
    connect(Vertically1, &QAction::triggered, this, [this] { ToggleFlipVertical(); });
    connect(Clear1, &QAction::triggered, this, [this] { Clear(); });
    connect(VexelRendering1, &QAction::triggered, this, [this] {
        if (OnVexelRenderingChange) OnVexelRenderingChange(*this);
    });
    connect(CopyRaw1, &QAction::toggled, this, [this] { UpdateCopyCaption(); });
    connect(Reformat1, &QAction::triggered, this, [this] {
        const TDim2D paint = UIRefImageHost.PaintMapDim ? UIRefImageHost.PaintMapDim() : TDim2D{};
        ConvertToPaperFormat(FrameImageLoader->GetBitmapDim(), paint);
    });
    connect(RefreshUI1, &QAction::triggered, this, [this] {
        RefreshEnabled();
        FilenameEdit->show();
    });
    connect(Negate1, &QAction::triggered, this, [this] { NegatePicture(); });
    connect(GenThumb1, &QAction::triggered, this, [this] {
        if (!Overlay) return;
        TBitmap32 thumb;
        TGLContextGuard guard(TGLContext::Main());
        if (Overlay->GenerateThumbnail(thumb, 100, false))
            FrameImageLoader->TakePicture(Bitmap32ToImage(thumb));
    });
}

// ---- set-up and storage --------------------------------------------------------------------------------

void TUIRefImage::Init(const std::string& aName, TExtraImage* aImage, TIniFile* aStorage) {
    // Hides the side panels until AfterPicture reports a loaded picture.
    SetEnabled(false);
    // The name is also the section used in the storage, so panels that share one storage need
    // different names.
    FName = aName;
    setObjectName(QString::fromStdString("UIRefImage" + aName));
    FImage = aImage;
    if (FImage) {
        FImage->SetAlpha(Alpha());
        FrameImageLoader->SetGLTexture(FImage->Texture);
    }
    FStorage = aStorage;
    UpdatePasteEnabled();
    SetRightHeight();
}

// A key missing from the section leaves the present state alone. Setting the widgets runs their
// handlers, so a restore can start a load, set up the watch or report a flip to the owner.
void TUIRefImage::RestoreSettings() {
    if (!FStorage || FName.empty()) return;
    TIniFile& ini = *FStorage;
    const std::string& s = FName;
    auto check = [&](QAction* a, const char* key) {
        if (ini.ValueExists(s, key)) a->setChecked(ini.ReadBool(s, key, a->isChecked()));
    };
    check(CopyRaw1, "CopyRaw1.Checked");
    check(Autoreload1, "Autoreload1.Checked");
    check(VexelRendering1, "VexelRendering1.Checked");
    // The two items exclude each other, so checking one is enough. The check alone does not change
    // the image; SetBlendMode at the end does that.
    if (ini.ValueExists(s, "Multiply.Checked"))
        (ini.ReadBool(s, "Multiply.Checked", false) ? Multiply : Normal1)->setChecked(true);
    if (ini.ValueExists(s, "FrameImageLoader.InitDir"))
        FrameImageLoader->SetInitDir(ini.ReadString(s, "FrameImageLoader.InitDir", ""));
    if (ini.ValueExists(s, "scExPanel_Sequence.RollUpState"))
        SetSeqPanelRolledUp(ini.ReadBool(s, "scExPanel_Sequence.RollUpState", SeqPanelRolledUp()));
    if (ini.ValueExists(s, "SpdBtn_Flip.Down")) {
        // The stored flip takes effect as the user's click would.
        const bool down = ini.ReadBool(s, "SpdBtn_Flip.Down", false);
        if (down != SpdBtn_Flip->isChecked()) SpdBtn_Flip->setChecked(down);
    }
    if (ini.ValueExists(s, "LightboxLevel"))
        SetLightboxLevel(ini.ReadInteger(s, "LightboxLevel", FLightboxLevel));
    if (ini.ValueExists(s, "FrFolderEdit_MapSeq.FolderName"))
        FrFolderEdit_MapSeq->SetFolderName(ini.ReadString(s, "FrFolderEdit_MapSeq.FolderName", ""));
    // Setting the text loads the file at once if it still exists; otherwise FilenameEditChange
    // empties the row again.
    if (RestoreFile && ini.ValueExists(s, "FilenameEdit.FileName"))
        FilenameEdit->setText(QString::fromStdString(ini.ReadString(s, "FilenameEdit.FileName", "")));
    // Writes the same loader folder as the InitDir key above and as a load of the restored file;
    // coming last, it wins.
    if (ini.ValueExists(s, "LastPath")) SetLastPath(ini.ReadString(s, "LastPath", "0"));
    // The caption of "Copy" and the blend mode follow the restored checks.
    UpdateCopyCaption();
    // Runs with or without a stored key, so the image and the owner learn the mode either way.
    SetBlendMode(Multiply->isChecked() ? bmMultiply : bmNormal);
}

void TUIRefImage::SaveSettings() {
    if (!FStorage || FName.empty()) return;
    TIniFile& ini = *FStorage;
    const std::string& s = FName;
    // No file name reaches the next run unless the owner keeps it.
    const std::string file = RestoreFile ? FilenameEdit->text().toStdString() : std::string();
    ini.WriteString(s, "CopyRaw1.Checked", BoolText(CopyRaw1->isChecked()));
    ini.WriteString(s, "Autoreload1.Checked", BoolText(Autoreload1->isChecked()));
    ini.WriteString(s, "VexelRendering1.Checked", BoolText(VexelRendering1->isChecked()));
    ini.WriteString(s, "Multiply.Checked", BoolText(Multiply->isChecked()));
    ini.WriteString(s, "FrameImageLoader.InitDir", FrameImageLoader->InitDir().string());
    ini.WriteString(s, "FilenameEdit.FileName", file);
    ini.WriteString(s, "scExPanel_Sequence.RollUpState", BoolText(SeqPanelRolledUp()));
    ini.WriteString(s, "FrFolderEdit_MapSeq.FolderName", FrFolderEdit_MapSeq->FolderName());
    ini.WriteString(s, "SpdBtn_Flip.Down", BoolText(SpdBtn_Flip->isChecked()));
    ini.WriteString(s, "LightboxLevel", std::to_string(FLightboxLevel));
    ini.WriteString(s, "LastPath", LastPath());
}

// ---- loading -------------------------------------------------------------------------------------------

TDim2D TUIRefImage::LimitedDim(TDim2D Picture, int32_t Limit) {
    // The rule of every import (the main window's paste takes the same).
    return ImportPictureDim(Picture, Limit);
}

// The owner's callback wins over the stored limit and is asked at each use, so the limit may
// change between two loads.
int32_t TUIRefImage::GetDimLimit() {
    return OnGetDimLimit ? OnGetDimLimit(*this) : FDimLimit;
}

bool TUIRefImage::LoadImageFile(const fs::path& aFilename, int, bool ShowProgressDialog) {
    // The limit applied is GetDimLimit's (the owner's answer), whatever the caller passed.
    const bool ok = FrameImageLoader->LoadImageFile(aFilename, "", ShowProgressDialog);
    std::error_code ec;
    // The folder is remembered for the next dialog even when the load failed, as long as it
    // exists.
    if (fs::is_directory(aFilename.parent_path(), ec)) FrameImageLoader->SetInitDir(aFilename.parent_path());
    // Catches a load that came back without any of the loader's handlers ending the state, which
    // would leave the "Loading" label in place of the file-name row.
    if (FLoadingState) EndLoadingState();
    return ok;
}

// Unlike the Reload item, this asks for a picture that is already loaded, so it does not bring
// back one that was cleared.
void TUIRefImage::ReLoadImage() {
    if (!ImageLoaded()) return;
    const fs::path f = ToPath(FilenameEdit->text());
    std::error_code ec;
    if (!f.empty() && fs::is_regular_file(f, ec)) LoadImageFile(f, GetDimLimit(), false);
}

void TUIRefImage::BeginLoadingState(const fs::path& File) {
    // The owner is told before the old picture goes, so its handler can still look at that
    // picture.
    if (OnBeforeLoading) OnBeforeLoading(*this);
    // This also empties the file-name row, which ends the watch on the old file. AfterPicture
    // fills the row and sets the watch anew.
    Clear();
    FLoadingState = true;
    const QString caption =
        QString::asprintf(_("Loading [%s]"), FromPath(File.filename()).toUtf8().constData());
    DebugLog(caption.toStdString());
    Label_Filename->setText(caption);
    Label_Filename->setVisible(true);
    FilenameEdit->setVisible(false);
}

// Can run twice for one load, once from a handler and once from LoadImageFile; it sets a flag and
// two visibilities, so repeating it does no harm.
void TUIRefImage::EndLoadingState() {
    FLoadingState = false;
    DebugLog("ResetLoadingFileState");
    Label_Filename->setVisible(false);
    FilenameEdit->setVisible(true);
}

void TUIRefImage::ProgressText(const QString& Text) {
    // A paste has a dialog of its own, while a file load reports in the loader's. When there is
    // neither, the text is dropped.
    TDialogProgress* d = FPasteProgress ? FPasteProgress : TFrameImageLoader::LoadProgress();
    if (!d) return;
    d->ShowMessage(Text);
    d->show();
}

// Without the catch, an exception would leave the file-name row hidden behind the loading label.
// It is passed on once that is put right.
void TUIRefImage::LoaderAfterLoading() {
    try {
        AfterPicture(false);
    } catch (...) {
        EndLoadingState();
        throw;
    }
}

// The common tail of file loads and pastes. A paste has already filled the texture, so it skips
// the file name, the reduction, the upload and the paper format. A file goes through these first,
// and the owner's OnAfterLoading runs once the texture is final except for a negation.
void TUIRefImage::AfterPicture(bool Pasted) {
    const bool loaded = FrameImageLoader->ImageLoaded();
    SetEnabled(loaded);
    if (loaded && !Pasted) {
        // The flag keeps FilenameEditChange from loading the file that was just read a second
        // time.
        FSettingFilename = true;
        FilenameEdit->setText(FromPath(FrameImageLoader->ImageFilename()));
        FSettingFilename = false;
        SetWatch();
    }
    // A picture that arrives hidden shows: the slider goes full (the eye stays as it is).
    if (Alpha() == 0.0f) {
        // AlphaChanged is called right below in either case; the blocker keeps the slider's signal
        // from running it twice.
        const QSignalBlocker block(GaugeBar_Alpha);
        GaugeBar_Alpha->setValue(kAlphaMax);
    }
    AlphaChanged();
    if (!loaded) {
        EndLoadingState();
        return;
    }
    if (!Pasted) {
        // The file's size (the bitmap may have come reduced from the decoder, never below n).
        const TDim2D b = FrameImageLoader->GetBitmapDim(), src = FrameImageLoader->SourceDim();
        const TDim2D d = src.Width > 0 && src.Height > 0 ? src : b;
        const TDim2D n = LimitedDim(d, GetDimLimit());
        // The message compares with the file's size, the scaling below with the bitmap's. Say the
        // file is 8000 x 4000 and the limit allows 4000 x 2000: if the decoder delivered 4000 x
        // 2000, the reduction is reported but nothing is scaled; if it delivered 5000 x 2500, the
        // bitmap is scaled as well.
        if (!(n == d)) {
            ProgressText(QString::asprintf(
                _("Reducing from %s x %s to %s x %s..."), Thousands(d.Width).toUtf8().constData(),
                Thousands(d.Height).toUtf8().constData(), Thousands(n.Width).toUtf8().constData(),
                Thousands(n.Height).toUtf8().constData()));
            char line[64];
            std::snprintf(line, sizeof line, "UIRefImage Resize %d x %d", n.Width, n.Height);
            Log(line);
        }
        if (!(n == b))
            FrameImageLoader->TakePicture(FrameImageLoader->Bitmap32().scaled(n.Width, n.Height,
                                                                              Qt::IgnoreAspectRatio,
                                                                              Qt::SmoothTransformation),
                                          true);
        // Lets the dialog repaint before the upload holds up the main thread.
        QCoreApplication::processEvents();
        ProgressText(Tr("Loading GPU data..."));
        // Stays false when the panel has no image, so that case is cleared like a failed upload.
        bool uploaded = false;
        if (FImage) {
            TGLContextGuard guard(TGLContext::Main());
            uploaded = FImage->LoadGLTexture(ImageToBitmap32(FrameImageLoader->Bitmap32()), false);
        }
        if (!uploaded) {
            // The image's message was shown; nothing stays half-loaded.
            DoClear();
            EndLoadingState();
            return;
        }
        QCoreApplication::processEvents();
        if (FConverttoPaperFormat) {
            // The destructor ends the pause, so it is lifted even when the conversion throws.
            struct TPause {
                TPause() {
                    if (UIRefImageHost.SetCadencerPaused) UIRefImageHost.SetCadencerPaused(true);
                }
                ~TPause() {
                    if (UIRefImageHost.SetCadencerPaused) UIRefImageHost.SetCadencerPaused(false);
                }
            } pause;
            const TDim2D paint = UIRefImageHost.PaintMapDim ? UIRefImageHost.PaintMapDim() : TDim2D{};
            ConvertToPaperFormat(FImage->Dim(), paint);
        }
    }
    RefreshEnabled();
    if (FNeedCacheUpdate && UIRefImageHost.UpdateAllCache) UIRefImageHost.UpdateAllCache();
    if (OnAfterLoading) OnAfterLoading(*this);
    EndLoadingState();
    // Comes after the paper-format step, which may render the texture anew. A pasted picture is
    // not negated.
    if (FNegate && !Pasted) NegatePicture();
}

// Gives the ratio of the longer sides, rounded to a whole number and at least 1. A 4000 x 3000
// picture on a 1000 x 750 map gives 4; a longer side of 1400 on 1000 gives 1. Halves round to the
// even number, so 2.5 gives 2. An empty map gives 1.
int32_t TUIRefImage::SnapDownScaleFor(TDim2D P, TDim2D M) {
    const int mp = std::max(M.Width, M.Height);
    if (mp <= 0) return 1;
    const double r = static_cast<double>(std::max(P.Width, P.Height)) / mp;
    return std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(r)));
}

// A picture fits as it is when it has the map's aspect and its width is a whole multiple of the
// map's. On a 1000 x 750 map, 4000 x 3000 fits; 1500 x 1125 has the aspect but leaves a remainder
// of 500, so it must be rendered again. The aspect is compared by 64-bit products, which avoids
// both rounding and overflow.
bool TUIRefImage::NeedsReRender(TDim2D P, TDim2D M) {
    if (M.Width <= 0 || M.Height <= 0) return false;
    const bool sameAspect = int64_t(P.Width) * M.Height == int64_t(P.Height) * M.Width;
    return !(sameAspect && P.Width % M.Width == 0);
}

void TUIRefImage::ConvertToPaperFormat(TDim2D PictureDim, TDim2D PaintDim) {
    if (!FImage || PaintDim.Width <= 0 || PaintDim.Height <= 0) return;
    // Stored even when no new render follows, because CropExpand later scales its margins by it.
    FImage->ScaleFactor = SnapDownScaleFor(PictureDim, PaintDim);
    if (!NeedsReRender(PictureDim, PaintDim)) return;
    ReplaceWithSnapShot(static_cast<float>(FImage->ScaleFactor), true);
    if (UIRefImageHost.UpdateAllCache) UIRefImageHost.UpdateAllCache();
    FrameImageLoader->UpdateHintAndCaption(true);
    QCoreApplication::processEvents();
}

void TUIRefImage::ReplaceWithSnapShot(float SnapScale, bool) {
    if (!FImage) return;
    const TDim2D paint = UIRefImageHost.PaintMapDim ? UIRefImageHost.PaintMapDim() : TDim2D{};
    // The new size is the paint map's times the scale: a 1000 x 750 map at scale 2 gives 2000 x
    // 1500. A missing PaintMapDim callback or an empty map ends the call before anything is
    // changed.
    const TDim2D target{static_cast<int32_t>(std::nearbyint(paint.Width * SnapScale)),
                        static_cast<int32_t>(std::nearbyint(paint.Height * SnapScale))};
    if (target.Width <= 0 || target.Height <= 0) return;
    FImage->TargetDim = target;
    FIsReplacingWithSnapShot = true;
    ProgressText(QString::asprintf(_("Patching to %s x %s..."), Thousands(target.Width).toUtf8().constData(),
                                   Thousands(target.Height).toUtf8().constData()));
    char line[96];
    std::snprintf(line, sizeof line, "Snap to %d x %d", target.Width, target.Height);
    Log(line);
    SnapshotInProgress = true;
    // Puts the slider at full for the render, so its present setting does not become part of the
    // new picture.
    PushAlpha(1.0f);
    // Everything pushed goes back however the render ends.
    struct TRestore {
        TUIRefImage& P;
        // The order matters: the slider and the change notice come first, while SnapshotInProgress
        // is still true. That flag falls before events are processed, so handlers run there no
        // longer see a snapshot, whereas FIsReplacingWithSnapShot lasts until they are done.
        ~TRestore() {
            P.PopAlpha();
            {
                // The light box comes back on the re-rendered picture.
                TGLContextGuard guard(TGLContext::Main());
                P.FImage->NotifyChange();
            }
            SnapshotInProgress = false;
            QCoreApplication::processEvents();
            P.FIsReplacingWithSnapShot = false;
        }
    } restore{*this};
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    if (UIRefImageHost.RenderExtraImagesInto) {
        TGLContextGuard guard(TGLContext::Main());
        ok = UIRefImageHost.RenderExtraImagesInto(*FImage, target);
    }
    std::snprintf(line, sizeof line, "Snapshot %d ms",
                  static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - t0)
                                       .count()));
    Log(line);
    // Without a render callback, or when it fails, the image's loaded state stays as it was.
    if (ok) FImage->Loaded = true;
}

void TUIRefImage::PasteFromClipboard() {
    TQtClipboard clipboard;
    // Tested before anything is cleared, so a clipboard without a picture leaves the present one
    // in place.
    if (!clipboard.HasImage() || !FImage) return;
    auto wait = CreateAutoHourGlass();
    if (OnBeforePasting) OnBeforePasting(*this);
    ClearBeforeLoad();
    FPasteProgress = new TDialogProgress(this);
    // Removes the dialog on each way out of the paste. The pointer must go back to null, because
    // ProgressText prefers this dialog whenever it is set.
    struct TCloseProgress {
        TUIRefImage& P;
        ~TCloseProgress() {
            P.FPasteProgress->close();
            delete P.FPasteProgress;
            P.FPasteProgress = nullptr;
        }
    } closeProgress{*this};
    TPixels32 picture;
    std::string error;
    if (!clipboard.Image(picture, error)) {
        std::string text = std::string(_("Error pasting image from clipboard : ")) + error;
        // The size is added to the message only if the clipboard got far enough to fill it in.
        if (picture.Width > 0 && picture.Height > 0) {
            char size[64];
            std::snprintf(size, sizeof size, _("(image size %d x %d)"), picture.Width, picture.Height);
            text += " " + std::string(size);
        }
        ShowErrorBox("Lumiwash", text);
        return;
    }
    // Comes before the upload because the host's paste takes the pixels by move, after which
    // picture can no longer be relied on.
    FrameImageLoader->TakePicture(Bitmap32ToImage(picture));
    bool ok = false;
    {
        TGLContextGuard guard(TGLContext::Main());
        if (UIRefImageHost.PasteIntoImage) {
            ok = UIRefImageHost.PasteIntoImage(*FImage, std::move(picture));
        } else {
            // Without a host callback the paste is reduced here by the rule that file loads
            // follow.
            const TDim2D d = ImportPictureDim({picture.Width, picture.Height}, GetDimLimit());
            if (!(d == TDim2D{picture.Width, picture.Height})) ResizeBitmap32(picture, d.Width, d.Height);
            ok = FImage->LoadGLTexture(picture, false);
        }
    }
    if (!ok) {
        DoClear();
        return;
    }
    FImage->TargetDim = FImage->Dim();
    AfterPicture(true);
    ApplyLightboxAfterPaste();
}

// Calls ApplyLightBoxing directly: SetLightboxDegree returns early when the degree is unchanged,
// yet the freshly pasted texture still needs the treatment. The checked menu item, and not the
// stored degree, decides the level.
void TUIRefImage::ApplyLightboxAfterPaste() {
    if (!FLightboxEnabled || !ImageLoaded()) return;
    for (QAction* a : {Level01, Level11, Level21, Level31, Level41, Level51}) {
        if (!a->isChecked()) continue;
        ProgressText(Tr("Applying lightbox..."));
        FLightboxDegree = LightboxDegreeOf(a->data().toInt());
        TGLContextGuard guard(TGLContext::Main());
        FImage->ApplyLightBoxing(FLightboxDegree);
        return;
    }
    // No level is checked, so the menu, the stored level and the image are all brought to
    // "Disabled".
    Disabled1->setChecked(true);
    ApplyLightboxLevel(-1);
}

void TUIRefImage::NegatePicture() {
    if (!FImage || !FImage->Texture || !UIRefImageHost.NegateTexture) return;
    TGLContextGuard guard(TGLContext::Main());
    // The picture as loaded is negated; the light box follows it.
    FImage->ShowLoaded();
    UIRefImageHost.NegateTexture(*FImage->Texture);
    FImage->UpdateLightBox();
}

// The silent part of Clear, used alone after a failed load or paste so that the owner gets no
// OnClear. Emptying the row also ends the file watch, through FilenameEditChange.
void TUIRefImage::DoClear() {
    FrameImageLoader->Clear();
    if (FImage) FImage->Clear();
    SetEnabled(false);
    FilenameEdit->clear();
}

void TUIRefImage::Clear() {
    DoClear();
    if (OnClear) OnClear(*this);
}

// Lighter than DoClear: the texture shrinks to nothing, but the file name and the enabled state
// stay and the owner is not told.
void TUIRefImage::ClearBeforeLoad() {
    FrameImageLoader->Clear();
    if (FImage && FImage->Texture) {
        TGLContextGuard guard(TGLContext::Main());
        FImage->Texture->SetBlankSize(0, 0);
    }
}

void TUIRefImage::AssignToGLTexture() {
    FrameImageLoader->AssignToGLTexture();
}

bool TUIRefImage::SaveImageToFile(const fs::path& aFilename) {
    return FrameImageLoader->SaveImageToFile(aFilename);
}

void TUIRefImage::CropExpand(const TMargin4i& DeltaOfPaintMap) {
    if (!FImage) return;
    const int s = SnapDownScale();
    TGLContextGuard guard(TGLContext::Main());
    // The margins are given in pixels of the paint map, while the picture may be larger by a whole
    // factor: a margin of 10 at scale 4 becomes 40 picture pixels.
    FImage->CropExpand(DeltaOfPaintMap.Scaled(static_cast<float>(s)));
}

bool TUIRefImage::IsReadyToCrop(TDim2D PaperDim) const {
    if (ImageWidth() <= 0 || ImageHeight() <= 0) return false;
    return static_cast<double>(PaperDim.Width) / ImageWidth() ==
           static_cast<double>(PaperDim.Height) / ImageHeight();
}

// Asks the image behind the texture and not the loader, which may already hold a bitmap that has
// not been uploaded.
bool TUIRefImage::ImageLoaded() const {
    return FImage && FImage->Loaded;
}

void TUIRefImage::DropFiles(const std::vector<fs::path>& Files) {
    Log("WMDropFfiles: " + std::to_string(Files.size()), 2);
    // The first file is loaded and the rest of the drop is ignored.
    if (!Files.empty()) LoadImageFile(Files.front(), GetDimLimit(), true);
}

void TUIRefImage::dragEnterEvent(QDragEnterEvent* E) {
    // Qt delivers a drop only after the drag was accepted on entry, so a drag that carries no
    // files is turned away here.
    if (!DroppedFiles(E->mimeData()).empty()) E->acceptProposedAction();
}

void TUIRefImage::dropEvent(QDropEvent* E) {
    const std::vector<fs::path> files = DroppedFiles(E->mimeData());
    E->acceptProposedAction();
    DropFiles(files);
}

// A frame whose file already stands in the file-name row is not read again and counts as loaded.
// The caption moves on even when the load fails.
bool TUIRefImage::LoadFrame(int FrameIndex, const std::string& FileName) {
    bool ok = true;
    if (fs::path(FileName) != ToPath(FilenameEdit->text())) {
        std::error_code ec;
        ok = fs::is_regular_file(FileName, ec) && LoadImageFile(FileName, GetDimLimit(), false);
    }
    SequenceFrameCaption(FrameIndex);
    return ok;
}

void TUIRefImage::SequenceFrameCaption(int FrameIndex) {
    // The index counts from 0 and the caption from 1: the first of 12 frames reads "Sequence (1 /
    // 12)".
    scExPanel_Sequence->SetCaption(
        Tr("Sequence") + QString(" (%1 / %2)").arg(FrameIndex + 1).arg(FrFrameNavigator->FrameCount()));
}

// ---- the file-name row and the watch -----------------------------------------------------------------

void TUIRefImage::FilenameEditChange() {
    const fs::path f = ToPath(FilenameEdit->text());
    std::error_code ec;
    if (!f.empty() && fs::is_regular_file(f, ec)) {
        // No load when the panel set the text itself or when the loader already holds this very
        // file.
        if (!FSettingFilename && !(FrameImageLoader->ImageLoaded() && FrameImageLoader->ImageFilename() == f))
            LoadImageFile(f, GetDimLimit(), false);
        FilenameEdit->setToolTip(Tr("File name") + ": " + FromPath(f));
    } else {
        if (!FilenameEdit->text().isEmpty()) {
            // A name that is no file empties the row (no message).
            const QSignalBlocker block(FilenameEdit);
            // The blocker is needed because clearing raises textChanged, which would run this
            // handler a second time.
            FilenameEdit->clear();
        }
        FilenameEdit->setToolTip(Tr("File name"));
    }
    SetWatch();
}

// Rebuilds the watch from nothing, so it can be called after any change of the name or of the
// auto-reload item. Qt stops watching a file once it is removed or replaced; the load that follows
// comes back here and adds it again. The emptiness tests are there because removePaths warns about
// an empty list.
void TUIRefImage::SetWatch() {
    if (!JvChangeNotify->directories().isEmpty()) JvChangeNotify->removePaths(JvChangeNotify->directories());
    if (!JvChangeNotify->files().isEmpty()) JvChangeNotify->removePaths(JvChangeNotify->files());
    const fs::path f = ToPath(FilenameEdit->text());
    if (f.empty() || !Autoreload1->isChecked()) return;
    // The folder (a new file written beside and renamed over it) and the file itself (written in place).
    std::error_code ec;
    if (fs::is_directory(f.parent_path(), ec)) JvChangeNotify->addPath(FromPath(f.parent_path()));
    if (fs::is_regular_file(f, ec)) JvChangeNotify->addPath(FromPath(f));
}

QStringList TUIRefImage::WatchedPaths() const {
    return JvChangeNotify->directories() + JvChangeNotify->files();
}

bool TUIRefImage::AutoReload() const {
    return Autoreload1->isChecked();
}

bool TUIRefImage::CopyRaw() const {
    return CopyRaw1->isChecked();
}

void TUIRefImage::UpdatePasteEnabled() {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // The clipboard may have no data object at all, hence the null test before asking for an
    // image.
    Paste1->setEnabled(d && d->hasImage());
}

void TUIRefImage::UpdateCopyCaption() {
    Copy1->setText(CopyRaw1->isChecked() ? Tr("Copy Raw") : Tr("Copy"));
}

// ---- appearance ---------------------------------------------------------------------------------------

float TUIRefImage::SliderAlpha() const {
    return static_cast<float>(GaugeBar_Alpha->value()) / kAlphaMax;
}

// A closed eye gives 0 but leaves the slider where it is, so opening the eye brings the former
// value back.
float TUIRefImage::Alpha() const {
    return FrameVisibilityIcon->EyeVisible() ? SliderAlpha() : 0.0f;
}

// Values outside 0 to 1 are clamped and the rest go to the nearest slider step. AlphaChanged
// follows through the slider's signal, and only if the step is a new one.
void TUIRefImage::SetAlpha(float Value) {
    GaugeBar_Alpha->setValue(static_cast<int>(std::lround(std::clamp(Value, 0.0f, 1.0f) * kAlphaMax)));
}

bool TUIRefImage::EyeVisible() const {
    return FrameVisibilityIcon->EyeVisible();
}

void TUIRefImage::SetEyeVisible(bool Value) {
    FrameVisibilityIcon->SetEyeVisible(Value);
}

// Saves the slider's own value and not Alpha(), which would be 0 while the eye is closed. There is
// one slot and no stack, so a second push before PopAlpha would overwrite the saved value.
void TUIRefImage::PushAlpha(float newAlpha) {
    FSaveAlpha = SliderAlpha();
    SetAlpha(newAlpha);
}

void TUIRefImage::PopAlpha() {
    SetAlpha(FSaveAlpha);
}

// Slider and eye both end here, so the image gets their combined value.
void TUIRefImage::AlphaChanged() {
    if (FImage) FImage->SetAlpha(Alpha());
    GaugeBar_Alpha->setToolTip(Tr("Alpha") + QString::asprintf(" = %.2f", Alpha()));
    if (OnAlphaChange) OnAlphaChange(*this);
}

void TUIRefImage::SetBlendMode(TBlendMode Value) {
    FBlendMode = Value;
    (Value == bmMultiply ? Multiply : Normal1)->setChecked(true);
    if (FImage) FImage->SetBlendMultiply(Value == bmMultiply);
    if (OnBlendModeChange) OnBlendModeChange(*this);
}

// Maps levels 0 to 5 to a strength, for example 3 to 0.5; any other level gives -1, which stands
// for "Disabled".
float TUIRefImage::LightboxDegreeOf(int Level) {
    static const float degrees[] = {0.0f, 0.15f, 0.25f, 0.5f, 0.75f, 1.0f};
    return Level >= 0 && Level <= 5 ? degrees[Level] : -1.0f;
}

void TUIRefImage::ApplyLightboxLevel(int Level) {
    Log("LightboxLevel = " + std::to_string(Level));
    // Stored before the degree is set, because SetLightboxDegree draws the indicator from this
    // field.
    FLightboxLevel = Level;
    SetLightboxDegree(LightboxDegreeOf(Level));
    QAction* items[] = {Disabled1, Level01, Level11, Level21, Level31, Level41, Level51};
    // The items start at level -1, so the index is the level plus one: -1 checks Disabled1 and 5
    // checks Level51.
    items[std::clamp(Level, -1, 5) + 1]->setChecked(true);
    Log(std::string("Disabled1.Checked = ") + BoolText(Disabled1->isChecked()));
}

void TUIRefImage::SetLightboxLevel(int Value) {
    // Clamped before the comparison, so asking for 7 while at level 5 does nothing.
    const int v = std::clamp(Value, -1, 5);
    if (v != FLightboxLevel) ApplyLightboxLevel(v);
}

void TUIRefImage::SetLightboxDegree(float Value) {
    if (Value == FLightboxDegree) return;
    FLightboxDegree = Value;
    // There is no picture for level -1; it shares the unlit lamp of level 0.
    Image32_Lightbox->setPixmap(LightboxPicture(std::max(0, FLightboxLevel)));
    // The image keeps the degree also while empty (a picture loaded later shows at it); "Disabled"
    // (below 0) shows the picture as loaded, as level 0 does.
    if (FImage) {
        TGLContextGuard guard(TGLContext::Main());
        FImage->ApplyLightBoxing(Value);
    }
    if (OnLightBoxedChange) OnLightBoxedChange(*this);
}

bool TUIRefImage::FlippedHorizontal() const {
    return SpdBtn_Flip->isChecked();
}

void TUIRefImage::ToggleFlipHorizontal() {
    // The toggle raises the button's signal, which tells the owner; no pixels are flipped here.
    SpdBtn_Flip->toggle();
}

void TUIRefImage::ToggleFlipVertical() {
    // There is no button for the vertical flip, so its state lives in this field and is flipped at
    // each call.
    FFlippedVertical = !FFlippedVertical;
    if (OnFlipVertical) OnFlipVertical(FFlippedVertical);
}

// Reads the loader's bitmap and not the texture, so changes made only on the texture do not show.
// Without a picture the answer is opaque black. The bytes are alpha, red, green, blue from the
// top: 0xFF804020 gives about (0.502, 0.251, 0.125, 1).
TVector4f TUIRefImage::GetPixel(int x, int y) const {
    if (!ImageLoaded() || !FrameImageLoader->ImageLoaded()) return TVector4f(0, 0, 0, 1);
    const uint32_t c = FrameImageLoader->GetPixel(x, y);
    return TVector4f(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                     ((c >> 24) & 0xFF) / 255.0f);
}

TGLTexture* TUIRefImage::GetGLTexture() const {
    return FImage ? FImage->Texture : nullptr;
}

int32_t TUIRefImage::SnapDownScale() const {
    // Without an image the factor is 1, which leaves sizes unchanged when multiplied.
    return FImage ? FImage->ScaleFactor : 1;
}

int TUIRefImage::ImageWidth() const {
    return FrameImageLoader->GetBitmapDim().Width;
}

int TUIRefImage::ImageHeight() const {
    return FrameImageLoader->GetBitmapDim().Height;
}

// "0" stands for having no folder; SetLastPath turns it back into an empty path, and the Open
// dialog tests for it too.
std::string TUIRefImage::LastPath() const {
    const std::string d = FrameImageLoader->InitDir().string();
    return d.empty() ? "0" : d;
}

void TUIRefImage::SetLastPath(const std::string& V) {
    FrameImageLoader->SetInitDir(V == "0" ? fs::path() : fs::path(V));
}

std::string TUIRefImage::ImageFilename() const {
    return FilenameEdit->text().toStdString();
}

void TUIRefImage::SetImageFilename(const std::string& V) {
    FilenameEdit->setText(QString::fromUtf8(V.data(), static_cast<qsizetype>(V.size())));
}

// ---- layout and options --------------------------------------------------------------------------------

void TUIRefImage::SetRightHeight() {
    // The layouts place the parts; the owner learns how much the panel grew or shrank (its lowest
    // shown part: the sequence section, the file-name row or the grid).
    if (layout()) layout()->invalidate();
    updateGeometry();
    const int h = sizeHint().height();
    // The owner gets the difference and not the height: growing from 300 to 420 reports 120,
    // shrinking back reports -120. The new height is stored before the call, so a handler that
    // leads back here does not get the same difference again.
    const int delta = h - FLastHeight;
    FLastHeight = h;
    if (delta != 0 && OnChangeRollUpState) OnChangeRollUpState(delta);
}

void TUIRefImage::Refresh() {
    FrameImageLoader->Refresh();
}

// Switching off and on makes the side panels hide and show again, and the last call restores the
// state, which is saved first because SetEnabled overwrites it.
void TUIRefImage::RefreshEnabled() {
    const bool e = FEnabled;
    SetEnabled(false);
    SetEnabled(true);
    SetEnabled(e);
}

// Keeps the slider out of sight until EndUpdate, which shows it again only if the alpha option is
// on.
void TUIRefImage::BeginUpdate() {
    GaugeBar_Alpha->setVisible(false);
}

void TUIRefImage::EndUpdate() {
    GaugeBar_Alpha->setVisible(FAlphaEnabled);
}

void TUIRefImage::UpdateTranslation() {
    const QAction* items[] = {Level01, Level11, Level21, Level31, Level41, Level51};
    for (int i = 0; i < 6; ++i)
        const_cast<QAction*>(items[i])->setText(QString::asprintf(_("Level %d"), i));
}

void TUIRefImage::DoAfterAppStarted() {
    if (FNegate) NegatePicture();
}

// Hides the side panels and does not disable the widget itself, so the loader can still be clicked
// to load a first picture.
void TUIRefImage::SetEnabled(bool V) {
    FEnabled = V;
    Panel_Right->setVisible(V);
    Panel_Left->setVisible(V && FAlphaEnabled);
}

void TUIRefImage::SetAlphaEnabled(bool V) {
    FAlphaEnabled = V;
    GaugeBar_Alpha->setVisible(V);
    FrameVisibilityIcon->setVisible(V);
    // The left panel needs both a loaded picture and the alpha option; each setter keeps its own
    // flag and tests the other, so they can be called in any order.
    Panel_Left->setVisible(FEnabled && V);
}

void TUIRefImage::SetLightboxEnabled(bool V) {
    FLightboxEnabled = V;
    Lightbox1->setVisible(V);
    LightboxSeparator->setVisible(V);
    // The copy options make sense only with both the light box and copying on. SetCopyEnabled
    // repeats this test from its side, so the order of the two calls does not matter.
    Copyoption1->setVisible(V && FCopyEnabled);
}

void TUIRefImage::SetCopyEnabled(bool V) {
    FCopyEnabled = V;
    Copy1->setVisible(V);
    Copyoption1->setVisible(V && FLightboxEnabled);
}

void TUIRefImage::SetBetaFeature(bool V) {
    FBetaFeature = V;
    Load1->setVisible(V);
    Save1->setVisible(V);
}

bool TUIRefImage::BlendModeEnabled() const {
    return BlendMode1->isVisible();
}

void TUIRefImage::SetBlendModeEnabled(bool V) {
    BlendMode1->setVisible(V);
}

bool TUIRefImage::VexelRenderingOptionVisible() const {
    return VexelRendering1->isVisible();
}

void TUIRefImage::SetVexelRenderingOptionVisible(bool V) {
    VexelRendering1->setVisible(V);
}

bool TUIRefImage::VexelRenderingEnabled() const {
    return VexelRendering1->isChecked();
}

void TUIRefImage::SetVexelRenderingEnabled(bool V) {
    VexelRendering1->setChecked(V);
}

void TUIRefImage::SetFilenameEditEnabled(bool V) {
    FShowFilename = V;
    Panel_Filename->setVisible(V);
    // The reload items go with the row because they take the file name from it.
    Reload1->setVisible(V);
    Autoreload1->setVisible(V);
    FilenameSeparator->setVisible(V);
    SetRightHeight();
}

bool TUIRefImage::SequenceLoaderEnabled() const {
    // The section's tag is the only record of this option: 0 is on, -1 is off.
    return scExPanel_Sequence->Tag() >= 0;
}

void TUIRefImage::SetSequenceLoaderEnabled(bool V) {
    // The tag keeps the section as it is when the page applies a user level to its sections.
    scExPanel_Sequence->SetTag(V ? 0 : -1);
    scExPanel_Sequence->setVisible(V);
    SetRightHeight();
}

bool TUIRefImage::SeqPanelRolledUp() const {
    return scExPanel_Sequence->RolledUp();
}

void TUIRefImage::SetSeqPanelRolledUp(bool V) {
    scExPanel_Sequence->SetRolledUp(V);
}

// ---- the lightbox indicator and the first show ---------------------------------------------------------

void TUIRefImage::LightboxIndicatorDown(int X, int Y) {
    // The drag handler compares against this level to tell whether the drag changed anything.
    FSavedLightboxLevel = FLightboxLevel;
    FLightBoxDragged = false;
    FLightBoxChanged = false;
    FUIDragger.UIOnMouseDown(X, Y, dIDDragEvent);
}

void TUIRefImage::LightboxIndicatorMove(int X, int Y) {
    if (!FUIDragger.IsDown(dIDDragEvent)) return;
    // The move is handled before the label is written, so the label shows the level the move led
    // to.
    FUIDragger.UIOnMouseMove(X, Y);
    FrameImageLoader->SetBigLabelText(Tr("Lightbox") + "\r" + QString::number(FLightboxLevel));
}

void TUIRefImage::LightboxIndicatorUp() {
    FUIDragger.UIOnMouseUp();
}

bool TUIRefImage::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == Image32_Lightbox) {
        // The cast comes before the event's type is known; the pointer is used only in the three
        // mouse cases, where it is valid.
        auto* m = static_cast<QMouseEvent*>(E);
        switch (E->type()) {
        case QEvent::MouseButtonPress:
            // Screen positions do not shift if a layout change moves the label during the drag.
            LightboxIndicatorDown(m->globalPosition().toPoint().x(), m->globalPosition().toPoint().y());
            return true;
        case QEvent::MouseMove:
            LightboxIndicatorMove(m->globalPosition().toPoint().x(), m->globalPosition().toPoint().y());
            return true;
        case QEvent::MouseButtonRelease:
            LightboxIndicatorUp();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, E);
}

void TUIRefImage::showEvent(QShowEvent* E) {
    QWidget::showEvent(E);
    FrFrameNavigator->RefreshFontSize(FDPIScale);
    // Only the first show posts AfterShow. The zero timer lets it run from the event loop, after
    // this show has been dealt with, and naming the panel as context cancels it if the panel is
    // destroyed before then.
    if (!FAfterShowPosted) {
        FAfterShowPosted = true;
        QTimer::singleShot(0, this, [this] { AfterShow(); });
    }
}

void TUIRefImage::AfterShow() {
    // The section rolled twice (back to where it was) lays itself out; the navigator may load now.
    const bool up = scExPanel_Sequence->RolledUp();
    scExPanel_Sequence->SetRolledUp(!up);
    scExPanel_Sequence->SetRolledUp(up);
    FrFrameNavigator->SetUIReady(true);
}

} // namespace lw
