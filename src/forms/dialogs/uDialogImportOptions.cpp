/*
 * Shows a picture over a checkerboard and asks where it should go, with the answers kept in the
 * settings model. Init loads the picture first, then restores the stored values and picks the
 * focused button, so a failed load leaves the settings untouched. A destination button records its
 * choice and ends the dialog through done(), which writes the values back and drops the picture.
 * The size limit and the ask switch are written as soon as they change. The view caches one scaled
 * copy of the picture, rebuilt when the needed size changes.
 */
#include "uDialogImportOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "uFormUtils.h"
#include "uImageCodecs.h"
#include "uImageDecoding.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

// Empty unless someone assigns it; the callers test it and fall back to exec().
std::function<int(TDialogImportOptions&)> TDialogImportOptions::RunModal;

namespace {

constexpr int kSquare = 16;

// 0xAARRGGBB pixels as an image that owns them (no copy: the pixels move into it).
QImage ToImage(TPixels32 p) {
    // QImage gets a bare pointer and cannot check the buffer's length, so the pixel count must
    // match exactly: a 3 x 2 picture needs 6 pixels. The factors are widened to size_t first, so
    // the product does not overflow int.
    if (p.Width <= 0 || p.Height <= 0 ||
        p.Pixels.size() != static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height))
        throw std::runtime_error(_("The picture is empty."));
    // QImage borrows this memory, so the vector lives on the heap until the cleanup function
    // deletes it, when the last image sharing the pixels is gone.
    auto* pixels = new std::vector<uint32_t>(std::move(p.Pixels));
    QImage image(
        reinterpret_cast<const uchar*>(pixels->data()), p.Width, p.Height, p.Width * 4, QImage::Format_ARGB32,
        [](void* v) { delete static_cast<std::vector<uint32_t>*>(v); }, pixels);
    // A null image has not taken over the buffer and will not run the cleanup function, so the
    // vector is deleted here.
    if (image.isNull()) {
        delete pixels;
        throw std::runtime_error(_("Not enough memory for the picture."));
    }
    return image;
}

} // namespace

// ---- the picture view

TImportPreview::TImportPreview(QWidget* Parent) : QWidget(Parent) {
    // paintEvent covers the whole widget with squares, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 200);
}

void TImportPreview::SetImage(QImage Image) {
    FImage = std::move(Image);
    // paintEvent compares sizes alone; without this reset a new picture of the same size would be
    // drawn from the old one's cache.
    FScaled = QImage();
    update();
}

QRect TImportPreview::PictureRect() const {
    if (FImage.isNull()) return {};
    QSize s = FImage.size();
    // A 4000 x 3000 picture in a 400 x 400 view becomes 400 x 300 and lies at (0, 50). One that
    // already fits keeps its size.
    if (s.width() > width() || s.height() > height()) s = s.scaled(size(), Qt::KeepAspectRatio);
    // Very flat pictures can round to nothing: 10000 x 10 in a 400 wide view gives a height of 0,
    // which is raised to 1.
    s = s.expandedTo(QSize(1, 1));
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void TImportPreview::resizeEvent(QResizeEvent*) {
    FScaled = QImage();
}

void TImportPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor grey(242, 242, 242), white(255, 255, 255);
    for (int y = 0, row = 0; y < height(); y += kSquare, ++row)
        for (int x = 0, col = 0; x < width(); x += kSquare, ++col)
            p.fillRect(x, y, kSquare, kSquare, (col % 2) == (row % 2) ? grey : white);
    if (FImage.isNull()) return;
    const QRect r = PictureRect();
    // Scaled once a size (a large picture is not resampled on every paint), in device pixels.
    const qreal dpr = devicePixelRatioF();
    const QSize device(qRound(r.width() * dpr), qRound(r.height() * dpr));
    // An empty cache has size 0 x 0 and so fails this test. At a pixel ratio of 1.5, a 400 x 300
    // rectangle needs a 600 x 450 copy.
    if (FScaled.size() != device) {
        FScaled = FImage.size() == device
                      ? FImage
                      : FImage.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Set on the cached copy, which detaches from FImage if both share pixels, so the ratio
        // does not leak into the source picture's size.
        FScaled.setDevicePixelRatio(dpr);
    }
    p.drawImage(r.topLeft(), FScaled);
}

// ---- the dialog

TDialogImportOptions::TDialogImportOptions(TSettingsModel* Settings, QWidget* Owner)
    : TSCFormBase(Owner), FSettings(Settings) {
    setObjectName("DialogImportOptions");
    if (Owner) SetInitPositionFlag(true);
    SetCaption(Tr("Image Import"));
    setWindowTitle(Caption());
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* body = new QWidget(ClientPanel());
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);

    Image32 = new TImportPreview(body);
    Image32->setObjectName("Image32");
    Image32->setAccessibleName(Tr("Image to import"));
    Image32->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(Image32, 0, 0);

    // The destinations: the settled paint centred, the reference image above it, the background
    // below it (its place kept while it is hidden, so the other two stay where they are).
    auto* right = new QWidget(body);
    right->setObjectName("PanelRight");
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    // Captions and hints arrive as source texts marked with N_ and are translated here, so each
    // button gets its tooltip and its accessible description from one string.
    auto button = [right](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(Tr(caption), right);
        b->setObjectName(name);
        b->setToolTip(Tr(hint));
        b->setAccessibleDescription(Tr(hint));
        b->setMinimumSize(150, 40);
        // Enter chooses only the stored destination (the default button), never the focused one.
        b->setAutoDefault(false);
        return b;
    };
    Button_Overlay = button("Button_Overlay", N_("Ref. Image"), N_("Paste to Overlay"));
    Button_SettledPaint =
        button("Button_SettledPaint", N_("Settled Paint"), N_("Paste to Settled Paint of the Active Layer"));
    Button_Underlay = button("Button_Underlay", N_("Background"), N_("Paste to Underlay"));
    QSizePolicy keep = Button_Underlay->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Button_Underlay->setSizePolicy(keep);
    ButtonCancel = new QPushButton(Tr("&Cancel"), right);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonCancel->setAutoDefault(false);
    rv->addStretch(1);
    rv->addWidget(Button_Overlay);
    rv->addSpacing(6);
    rv->addWidget(Button_SettledPaint);
    rv->addSpacing(6);
    rv->addWidget(Button_Underlay);
    rv->addStretch(1);
    rv->addWidget(ButtonCancel);
    grid->addWidget(right, 0, 1);

    auto* options = new QWidget(body);
    auto* og = new QGridLayout(options);
    og->setContentsMargins(0, 0, 0, 0);
    CheckBox_DontAskAgain = new QCheckBox(Tr("Don't ask again"), options);
    CheckBox_DontAskAgain->setObjectName("CheckBox_DontAskAgain");
    LabelSizeLimit = new QLabel(Tr("Size Limit"), options);
    LabelSizeLimit->setObjectName("LabelSizeLimit");
    LabelSizeLimit->setToolTip(Tr("in pixels"));
    ComboBox_DimLimit = new QComboBox(options);
    ComboBox_DimLimit->setObjectName("ComboBox_DimLimit");
    ComboBox_DimLimit->addItem(Tr("Unlimited"));
    for (const char* n : {"1024", "2048", "4096", "6144", "8192", "12288"})
        ComboBox_DimLimit->addItem(n);
    // Index 0 is Unlimited, so 2 means 2048. It is set before the signal is connected below and
    // therefore does not reach the settings.
    ComboBox_DimLimit->setCurrentIndex(2);
    ComboBox_DimLimit->setAccessibleName(Tr("Size Limit"));
    ComboBox_DimLimit->setToolTip(Tr("in pixels"));
    LabelSizeLimit->setBuddy(ComboBox_DimLimit);
    scGPLabelNote = new QLabel(options);
    scGPLabelNote->setObjectName("scGPLabelNote");
    CheckBox_ExpandForSettledPaintImport = new QCheckBox(options);
    CheckBox_ExpandForSettledPaintImport->setObjectName("CheckBox_ExpandForSettledPaintImport");
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(LabelSizeLimit);
    limitRow->addWidget(ComboBox_DimLimit);
    limitRow->addWidget(scGPLabelNote);
    limitRow->addStretch(1);
    og->addLayout(limitRow, 0, 0);
    og->addWidget(CheckBox_ExpandForSettledPaintImport, 1, 0);
    og->addWidget(CheckBox_DontAskAgain, 1, 1, Qt::AlignRight);
    og->setColumnStretch(0, 1);
    grid->addWidget(options, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    client->addWidget(body, 1);
    // The texts that are composed of two translations.
    scGPLabelNote->setText("(" + Tr("reference image or background only") + ")");
    CheckBox_ExpandForSettledPaintImport->setText(Tr("Expand paper to accommodate import image") + " (" +
                                                  Tr("settled paint only") + ")");
    resize(642, 491);

    connect(Button_Overlay, &QPushButton::clicked, this, [this] { Choose(idOverlay); });
    connect(Button_SettledPaint, &QPushButton::clicked, this, [this] { Choose(idSettledPaint); });
    connect(Button_Underlay, &QPushButton::clicked, this, [this] { Choose(idBackground); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(CheckBox_DontAskAgain, &QCheckBox::toggled, this, [this] { SyncDontAskAgain(); });
    // An index of -1 means no selection and is not stored.
    connect(ComboBox_DimLimit, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (FSettings && i >= 0) FSettings->SetIndex(TSettingsCtl::ComboBox_Import_DimLimit, i);
    });
}

TDialogImportOptions::~TDialogImportOptions() = default;

bool TDialogImportOptions::ExpandToAccomodate() const {
    return CheckBox_ExpandForSettledPaintImport->isChecked();
}

bool TDialogImportOptions::ShouldAskUser() const {
    return !CheckBox_DontAskAgain->isChecked();
}

void TDialogImportOptions::SetUnderlayUIEnabled(bool v) {
    // The flag is kept apart from the button's visibility, which also depends on whether the
    // dialog itself is shown.
    FUnderlayUIEnabled = v;
    Button_Underlay->setVisible(v);
}

void TDialogImportOptions::Choose(TImportDestination d) {
    // Must be set before done(), which stores this field as the last destination.
    FTImportDestination = d;
    done(mrOk);
}

void TDialogImportOptions::SyncDontAskAgain() {
    // The stored switch has the opposite sense to the check box: ticking "Don't ask again" writes
    // false.
    if (FSettings) FSettings->SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, ShouldAskUser());
}

void TDialogImportOptions::RestoreStored() {
    if (!FSettings) return;
    // Restoring would otherwise fire the change handlers and write the values straight back. The
    // expand check box has no handler, so it needs no blocker.
    const QSignalBlocker b1(ComboBox_DimLimit), b2(CheckBox_DontAskAgain);
    // The stored number is limited to 0..2 before the cast, so a stray 7 becomes 2 rather than a
    // value outside the enumeration.
    FTImportDestination =
        static_cast<TImportDestination>(std::clamp(FSettings->Int(TSettingsCtl::DefaultDestination), 0, 2));
    CheckBox_ExpandForSettledPaintImport->setChecked(
        FSettings->Bool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport));
    CheckBox_DontAskAgain->setChecked(!FSettings->Bool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog));
    // The list has seven entries, indexes 0 to 6, so an index beyond the end selects 12288.
    ComboBox_DimLimit->setCurrentIndex(
        std::clamp(FSettings->Index(TSettingsCtl::ComboBox_Import_DimLimit), 0, 6));
}

void TDialogImportOptions::StoreStored() {
    if (!FSettings) return;
    FSettings->SetInt(TSettingsCtl::DefaultDestination, static_cast<int32_t>(FTImportDestination));
    FSettings->SetBool(TSettingsCtl::CheckBox_ExpandForSettledPaintImport, ExpandToAccomodate());
}

bool TDialogImportOptions::ImageLoad(const TPixels32& aPicture) {
    TAppWaitCursor wait;
    try {
        // The caller keeps its picture: ToImage takes its argument by value, so the pixels are
        // copied here, unlike in the file variant, which moves them.
        Image32->SetImage(ToImage(aPicture));
        FImageSize = QSize(aPicture.Width, aPicture.Height);
        return true;
    } catch (const std::exception& e) {
        std::string text = std::string(_("Error importing image : ")) + e.what();
        int w = 0, h = 0;
        // The size is added to the message if the clipboard can still tell it, which helps when
        // the picture itself could not be built.
        if (GetClipboardBitmapSize(QGuiApplication::clipboard(), w, h)) {
            char size[64];
            std::snprintf(size, sizeof size, "(image size %d x %d)", w, h);
            text += " ";
            text += size;
        }
        ShowErrorBox("Lumiwash", text);
        return false;
    }
}

bool TDialogImportOptions::ImageLoadFromFile(const std::string& aFilename) {
    TAppWaitCursor wait;
    try {
        // PNG keeps its alpha; the decoders pick the format by the file's content. The view shows at
        // most kPreviewSide a side (twice the dialog at the largest scale): a JPEG is decoded no larger.
        constexpr int32_t kPreviewSide = 2048;
        int32_t w = 0, h = 0;
        TPixels32 picture = LoadImagePreview(aFilename, kPreviewSide, w, h);
        // The size comes from w and h, not from the decoded picture, which may be smaller.
        FImageSize = QSize(w, h);
        Image32->SetImage(ToImage(std::move(picture)));
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox("Lumiwash", std::string(_("Error loading image : ")) + e.what());
        return false;
    }
}

bool TDialogImportOptions::Init(const TPixels32& aPicture, bool aUnderlayUIEnabled) {
    if (!ImageLoad(aPicture)) return false;
    AfterLoad(aUnderlayUIEnabled);
    return true;
}

bool TDialogImportOptions::Init(const std::string& aFilename, bool aUnderlayUIEnabled) {
    if (!ImageLoadFromFile(aFilename)) return false;
    AfterLoad(aUnderlayUIEnabled);
    return true;
}

void TDialogImportOptions::AfterLoad(bool aUnderlayUIEnabled) {
    // Has to come first: the choice of the focused button below depends on the restored
    // destination.
    RestoreStored();
    SetUnderlayUIEnabled(aUnderlayUIEnabled);
    // The stored destination's button has the focus; a hidden background button takes none.
    QPushButton* focus = FTImportDestination == idOverlay        ? Button_Overlay
                         : FTImportDestination == idSettledPaint ? Button_SettledPaint
                                                                 : Button_Underlay;
    // The dialog is not on screen yet, so isVisible() would be false for all buttons; isHidden()
    // reports just the explicit hiding done by SetUnderlayUIEnabled.
    if (!focus->isHidden()) {
        focus->setDefault(true);
        focus->setFocus();
    } else {
        // A stored background without the underlay interface: no destination is offered first.
        ButtonCancel->setFocus();
    }
    const QSize s = ImageSize();
    SetCaption(Tr("Image Import") + " (" + QString::asprintf("%d x %d px", s.width(), s.height()) + ")");
    setWindowTitle(Caption());
}

void TDialogImportOptions::WMRefreshAfterShow() {
    TSCFormBase::WMRefreshAfterShow();
    // Paints at once instead of waiting for the next paint event.
    Image32->repaint();
    raise();
    activateWindow();
}

// Runs for any result code, so the expand choice is stored after a cancel too. The destination is
// then still the restored one, unless SetImportDestination changed it.
void TDialogImportOptions::done(int r) {
    SyncDontAskAgain();
    StoreStored();
    // Releases the pixels as the dialog ends; ImageSize() stays valid.
    Image32->SetImage(QImage());
    TSCFormBase::done(r);
}

bool AskImportOptions(TSettingsModel& Settings, const TPixels32& Picture, bool UnderlayUI,
                      TImportDestination& Destination, bool& Expand, QWidget* Owner) {
    TDialogImportOptions d(&Settings, Owner);
    if (!d.Init(Picture, UnderlayUI)) return false;
    // Destination and Expand are written after an mrOk alone; on the other paths the caller's
    // values stay as they were.
    const int r = TDialogImportOptions::RunModal ? TDialogImportOptions::RunModal(d) : d.exec();
    if (r != mrOk) return false;
    Destination = d.ImportDestination();
    Expand = d.ExpandToAccomodate();
    return true;
}

} // namespace lw
