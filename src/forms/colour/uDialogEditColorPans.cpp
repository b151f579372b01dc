/*
 * Runs the editor of one pan set: a palette of cells, two colour pickers, a screen sampler and a
 * text box whose lines name the cells. The palette holds the colours being edited; a picker change
 * is written to its marked cell and copied to the other picker, with FUpdating stopping the echo.
 * AssignPanSet should come before the first show, which marks cell 0 and loads its colour into the
 * pickers. Names are shown translated and turned back to their stored form when read. Placement is
 * read when storage is given and written in done.
 */
#include "uDialogEditColorPans.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <random>

#include "uColorPalette.h"
#include "uFactoryNames.h"
#include "uFrRGBSelector.h"
#include "uHSLRingPicker.h"
#include "uIniFile.h"
#include "uPanSets.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uTranslate.h"

namespace lw {

namespace {

constexpr const char* kFormName = "DialogEditColorPans";
constexpr int kPaletteWidth = 176;
constexpr int kNoticeMs = 1500;

// 96 dots per inch count as scale 1, so a screen reporting 144 gives 1.5. With no screen at all
// the scale is 1.
float ScreenScale(const QWidget* W) {
    const QScreen* s = W->screen() ? W->screen() : QGuiApplication::primaryScreen();
    return s ? float(s->logicalDotsPerInch() / 96.0) : 1.0f;
}

} // namespace

// ---- the screen sampler ------------------------------------------------------------------------------

TmbDeskPickerButton::TmbDeskPickerButton(QWidget* Parent) : QToolButton(Parent) {
    // A crosshair: press here, release over the colour to take.
    QPixmap pm(20, 20);
    // A new QPixmap holds undefined pixels, so it is cleared before the lines cover some of them.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is made into an icon, as a pixmap
        // should not be copied while it is painted on.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1.5));
        p.drawEllipse(QRectF(4.5, 4.5, 11, 11));
        p.drawLine(QPointF(10, 1), QPointF(10, 7));
        p.drawLine(QPointF(10, 13), QPointF(10, 19));
        p.drawLine(QPointF(1, 10), QPointF(7, 10));
        p.drawLine(QPointF(13, 10), QPointF(19, 10));
    }
    setIcon(QIcon(pm));
    setAccessibleName(Tr("Sample anywhere on screen"));
    // Some platforms (Wayland, locked-down sessions) give no screen pixels at all.
    QScreen* s = QGuiApplication::primaryScreen();
    // A trial grab of one pixel. A null result leaves the button disabled, and the press handler
    // checks the flag as well.
    const QPixmap probe = s ? s->grabWindow(0, s->geometry().x(), s->geometry().y(), 1, 1) : QPixmap();
    FAvailable = !probe.isNull() && probe.width() > 0;
    setEnabled(FAvailable);
    setToolTip(FAvailable ? Tr("Sample anywhere on screen") : Tr("Screen sampling is not available here"));
}

std::optional<TColor> TmbDeskPickerButton::SampleScreen(QPoint Global) {
    QScreen* s = QGuiApplication::screenAt(Global);
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return std::nullopt;
    const QPixmap pm = s->grabWindow(0, Global.x(), Global.y(), 1, 1);
    if (pm.isNull()) return std::nullopt;
    const QImage img = pm.toImage();
    if (img.isNull() || img.width() < 1 || img.height() < 1) return std::nullopt;
    const QColor c = img.pixelColor(0, 0);
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// A left press starts sampling instead of an ordinary click: the base class is not called, so the
// pressed look is set by hand and no clicked signal follows. Grabbing the mouse brings the release
// here even when the pointer has left the button.
void TmbDeskPickerButton::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton || !FAvailable) return QToolButton::mousePressEvent(E);
    FSampling = true;
    setDown(true);
    grabMouse(Qt::CrossCursor);
}

void TmbDeskPickerButton::mouseReleaseEvent(QMouseEvent* E) {
    if (!FSampling || E->button() != Qt::LeftButton) return QToolButton::mouseReleaseEvent(E);
    // The grab and the pressed look are undone before the colour is reported, so a handler that
    // opens a window does not run while this button still holds the mouse.
    FSampling = false;
    releaseMouse();
    setDown(false);
    if (const auto c = SampleScreen(E->globalPosition().toPoint()); c && OnSelColorChange) OnSelColorChange(*c);
}

// ---- the dialog ------------------------------------------------------------------------------------------

TDialogEditColorPans::TDialogEditColorPans(QWidget* Parent) : QDialog(Parent) {
    setObjectName(kFormName);
    setWindowTitle(Tr("Edit Pan Set"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    setMinimumSize(680, 500);

    auto* name = new QLabel(Tr("Name:"), this);
    Edit_PanSetName = new QLineEdit(this);
    Edit_PanSetName->setObjectName("Edit_PanSetName");
    Edit_PanSetName->setAccessibleName(Tr("Pan set name"));
    name->setBuddy(Edit_PanSetName);

    // Created without a parent because the scroll area takes ownership in setWidget below.
    mbColorPalette = new TmbColorPalette;
    mbColorPalette->setObjectName("mbColorPalette");
    mbColorPalette->setAccessibleName(Tr("Pans"));
    mbColorPalette->SetCellSize(32);
    mbColorPalette->SetHintFormat("RGB (%r, %g, %b)\r HEX: %hex");
    mbColorPalette->setFixedWidth(kPaletteWidth);
    FPaletteScroll = new QScrollArea(this);
    FPaletteScroll->setObjectName("ScrollBox_Palette");
    FPaletteScroll->setWidget(mbColorPalette);
    // With resizing off, the palette keeps the size FitPalette gives it and the area scrolls when
    // the rows do not fit. The area is 20 pixels wider than the palette to leave room for the
    // vertical scroll bar.
    FPaletteScroll->setWidgetResizable(false);
    FPaletteScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPaletteScroll->setFixedWidth(kPaletteWidth + 20);
    mbColorPalette->OnMouseDown = [this](QObject*, QMouseEvent* E) {
        if (E->button() == Qt::LeftButton) PaletteClicked();
    };

    HSLRingPickerForPan = new THSLRingPicker(this);
    HSLRingPickerForPan->setObjectName("HSLRingPickerForPan");
    HSLRingPickerForPan->setAccessibleName(Tr("Color Wheel"));
    HSLRingPickerForPan->SetRingPickerHintFormat(Tr("Hue: %h"));
    HSLRingPickerForPan->SetSLPickerHintFormat(Tr("S: %s L: %l\rHex: %hex"));
    HSLRingPickerForPan->setMinimumSize(200, 200);
    HSLRingPickerForPan->OnChange = [this](QObject*) { RingChanged(); };

    FrRGBSelector = new TFrRGBSelector(this);
    FrRGBSelector->setObjectName("FrRGBSelector");
    FrRGBSelector->setMinimumHeight(150);
    FrRGBSelector->OnChanged = [this](QObject*) { SelectorChanged(); };

    mbDeskPickerButton = new TmbDeskPickerButton(this);
    mbDeskPickerButton->setObjectName("mbDeskPickerButton");
    mbDeskPickerButton->OnSelColorChange = [this](TColor c) { DeskPickerSelColorChange(c); };

    Label_PanNames = new QLabel(this);
    Label_PanNames->setObjectName("Label_PanNames");
    scGPMemo_PanNames = new QPlainTextEdit(this);
    scGPMemo_PanNames->setObjectName("scGPMemo_PanNames");
    scGPMemo_PanNames->setAccessibleName(Tr("Pane Names"));
    scGPMemo_PanNames->setLineWrapMode(QPlainTextEdit::NoWrap);
    scGPMemo_PanNames->setMinimumWidth(140);
    Label_PanNames->setBuddy(scGPMemo_PanNames);
    connect(scGPMemo_PanNames, &QPlainTextEdit::textChanged, this, [this] { NamesChanged(); });

    auto button = [this](const char* objectName, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(objectName);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        // Push buttons in a QDialog are auto-default, so Enter could press whichever one has the
        // focus. With that off, Enter in the name field goes to the default button, Save.
        b->setAutoDefault(false);
        return b;
    };
    Button_Randomize = button("Button_Randomize", Tr("Randomize"), Tr("Randomize"));
    Button_Copy_To_Clipboard = button("Button_Copy_To_Clipboard", Tr("Copy"), Tr("Copy to Clipboard"));
    Button_Import = button("Button_Import", Tr("Import"), Tr("Import from Clipboard"));
    Button_OK = button("Button_OK", Tr("Save"), Tr("Save"));
    Button_OK->setDefault(true);
    Button_Cancel = button("Button_Cancel", Tr("&Cancel"), Tr("Cancel"));
    connect(Button_Randomize, &QPushButton::clicked, this, [this] { RandomizePans(MaxPanCount); });
    connect(Button_Copy_To_Clipboard, &QPushButton::clicked, this, [this] {
        ExportColorsToClipBoard();
        Label_Notice->show();
        // Starting a running timer restarts it, so a second copy keeps the notice up for another
        // full 1500 ms.
        TimerNotice->start();
    });
    connect(Button_Import, &QPushButton::clicked, this, [this] { ImportColorsFromClipBoard(); });
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Label_Notice = new QLabel(Tr("Pan set copied to clipboard."), this);
    Label_Notice->setObjectName("Label_Notice");
    Label_Notice->hide();
    TimerNotice = new QTimer(this);
    TimerNotice->setObjectName("TimerNotice");
    TimerNotice->setSingleShot(true);
    TimerNotice->setInterval(kNoticeMs);
    connect(TimerNotice, &QTimer::timeout, Label_Notice, &QLabel::hide);

    // Name and pans on the left, the pickers in the middle, the names on the right.
    auto* left = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name);
    nameRow->addWidget(Edit_PanSetName, 1);
    left->addLayout(nameRow);
    left->addWidget(FPaletteScroll, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(HSLRingPickerForPan, 1);
    middle->addWidget(FrRGBSelector);
    auto* sampler = new QHBoxLayout;
    auto* samplerLabel = new QLabel(Tr("Sample anywhere on screen"), this);
    samplerLabel->setBuddy(mbDeskPickerButton);
    samplerLabel->setEnabled(mbDeskPickerButton->SamplingAvailable());
    sampler->addWidget(mbDeskPickerButton);
    sampler->addWidget(samplerLabel, 1);
    middle->addLayout(sampler);
    auto* right = new QVBoxLayout;
    right->addWidget(Label_PanNames);
    right->addWidget(scGPMemo_PanNames, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(middle, 1);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button_Randomize);
    bottom->addWidget(Button_Copy_To_Clipboard);
    bottom->addWidget(Button_Import);
    bottom->addWidget(Label_Notice);
    bottom->addStretch(1);
    bottom->addWidget(Button_OK);
    bottom->addWidget(Button_Cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    // The text box is still empty, so this call gives the label its first caption, with a count of
    // 0.
    NamesChanged();
    resize(720, 520);
}

TDialogEditColorPans::~TDialogEditColorPans() = default;

// Loads a set for editing. The stored names are kept beside the shown ones because NameToStore
// needs both when the names are read back. Filling the text box also runs NamesChanged, which
// passes its lines to the palette.
void TDialogEditColorPans::AssignPanSet(const QString& SetName, const QStringList& Colors, const QStringList& Names,
                                        int CellSize) {
    // The factory's names show in the interface language and go back as stored unless edited.
    FStoredSetName = SetName;
    FStoredNames = Names;
    QStringList shown;
    for (const QString& n : Names)
        shown << QString::fromStdString(ShownName(n.toStdString()));
    SetPanSetName(QString::fromStdString(ShownName(SetName.toStdString())));
    mbColorPalette->SetColors(Colors);
    mbColorPalette->SetCellSize(CellSize);
    mbColorPalette->SetNames(shown);
    // Comes after the colours and the cell size, since heightForWidth is asked of the palette as
    // it stands at this moment.
    FitPalette();
    scGPMemo_PanNames->setPlainText(shown.join('\n'));
}

QString TDialogEditColorPans::GetPanSetName() const {
    return QString::fromStdString(
        NameToStore(Edit_PanSetName->text().toStdString(), FStoredSetName.toStdString()));
}

void TDialogEditColorPans::SetPanSetName(const QString& Name) {
    Edit_PanSetName->setText(Name);
}

QStringList TDialogEditColorPans::Colors() const {
    return mbColorPalette->Colors();
}

QStringList TDialogEditColorPans::Names() const {
    QStringList names = mbColorPalette->Names();
    // Names pair with the stored ones by position. With five names and three stored, the last two
    // go out as typed.
    for (int i = 0; i < names.size() && i < FStoredNames.size(); ++i)
        names[i] = QString::fromStdString(NameToStore(names[i].toStdString(), FStoredNames[i].toStdString()));
    return names;
}

void TDialogEditColorPans::ShowColor(TColor C) {
    // The pickers show a colour without writing it back (the ring's own round trip may differ a
    // little from the pan's colour).
    FUpdating = true;
    HSLRingPickerForPan->SetSelectedColor(C);
    FrRGBSelector->SetSelectedColor(C);
    FUpdating = false;
}

void TDialogEditColorPans::RingChanged() {
    if (FUpdating) return;
    const TColor c = HSLRingPickerForPan->SelectedColor();
    const int i = mbColorPalette->SelectedCell();
    // The index is negative when no cell is marked; the ring then only moves the selector and no
    // pan changes.
    if (i >= 0) mbColorPalette->SetColorText(i, c);
    FUpdating = true;
    FrRGBSelector->SetSelectedColor(c);
    FUpdating = false;
}

// The counterpart of RingChanged with the roles swapped: the selector's colour goes to the marked
// cell and then to the ring, whose own change report is ignored while the flag is set.
void TDialogEditColorPans::SelectorChanged() {
    if (FUpdating) return;
    const TColor c = FrRGBSelector->SelectedColor();
    const int i = mbColorPalette->SelectedCell();
    if (i >= 0) mbColorPalette->SetColorText(i, c);
    FUpdating = true;
    HSLRingPickerForPan->SetSelectedColor(c);
    FUpdating = false;
}

void TDialogEditColorPans::PaletteClicked() {
    FLastSelectedPaletteCellIndex = mbColorPalette->SelectedCell();
    if (FLastSelectedPaletteCellIndex >= 0) ShowColor(mbColorPalette->GetSelectedColor());
}

void TDialogEditColorPans::DeskPickerSelColorChange(TColor C) {
    const int i = mbColorPalette->SelectedCell();
    // A sampled colour is dropped unless the marked cell is the one last clicked or set by
    // ShowCellZero, so a mark that moved in another way is not recoloured.
    if (i < 0 || i != FLastSelectedPaletteCellIndex) return;
    // The cell is written here because ShowColor keeps the pickers from writing it.
    mbColorPalette->SetColorText(i, C);
    ShowColor(C);
}

void TDialogEditColorPans::NamesChanged() {
    const QString text = scGPMemo_PanNames->toPlainText();
    // Splitting an empty string would give one empty line and count as one name, hence the
    // separate case. A text of two names with a closing line break splits into three parts, and
    // dropping the empty last one leaves a count of 2.
    QStringList lines = text.isEmpty() ? QStringList() : text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // a closing line break
    mbColorPalette->SetNames(lines);
    Label_PanNames->setText(Tr("Pane Names") + " (" + QString::number(lines.size()) + ")");
}

void TDialogEditColorPans::ExportColorsToClipBoard() {
    // The name comes from GetPanSetName, so the text carries the name in its stored form and not
    // as displayed.
    QGuiApplication::clipboard()->setText(ExportPanSetText(GetPanSetName(), mbColorPalette->Colors()));
}

void TDialogEditColorPans::ImportColorsFromClipBoard() {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m || !m->hasText()) return;
    // The clipboard can hold text of any length, so only the first kPanSetTextLimit characters are
    // parsed.
    const TPanSetImport r = ImportPanSetText(m->text().left(kPanSetTextLimit));
    // With no colour found, the set being edited stays as it was.
    if (!r.Found()) {
        ShowMessageBox(TMsgKind::mkWarning, _("Color Import"),
                       std::string(_("No valid color extracted from clipboard text.\rExpecting hex code text like "
                                     "'#3F201C'.")));
        return;
    }
    // An import replaces the colours and the set's name; the text box with the pan names is not
    // touched.
    mbColorPalette->SetColors(r.Colors);
    FitPalette();
    SetPanSetName(r.Name);
    if (r.Dropped > 0) {
        char text[200];
        // snprintf cuts the message to fit the buffer, so a long translation cannot write past its
        // end.
        std::snprintf(text, sizeof text, _("A pan set holds at most %d pans: %d more color codes were not imported."),
                      kLargestMaxPanCount, r.Dropped);
        ShowMessageBox(TMsgKind::mkInformation, _("Color Import"), text);
    }
}

void TDialogEditColorPans::RandomizePans(int ColorCount) {
    // Seeded from the low 32 bits of the clock's tick count, so that presses at different moments
    // start from different seeds.
    std::mt19937 rng(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The count is held between 0 and kLargestMaxPanCount; a negative request gives an empty set.
    std::vector<TColor> colours = RandomPanColors(std::clamp(ColorCount, 0, kLargestMaxPanCount), rng);
    SortPansBySaturation(colours);
    QStringList texts;
    for (TColor c : colours)
        texts << QString::fromStdString(ColorToText(c));
    mbColorPalette->SetColors(texts);
    FitPalette();
    ShowCellZero();
}

// Fixes the palette's size at constant width and the height its rows need. It has to follow a
// change of colours or cell size, because the scroll area does not resize its widget.
void TDialogEditColorPans::FitPalette() {
    mbColorPalette->setFixedSize(kPaletteWidth, mbColorPalette->heightForWidth(kPaletteWidth));
}

// An empty palette leaves the pickers and the remembered index alone. Otherwise the index is set
// by hand, as no click reports cell 0, and the sampler can recolour that cell at once.
void TDialogEditColorPans::ShowCellZero() {
    FitPalette();
    if (mbColorPalette->Count() == 0) return;
    mbColorPalette->SetSelectedCell(0);
    FLastSelectedPaletteCellIndex = 0;
    ShowColor(mbColorPalette->GetColor(0));
}

void TDialogEditColorPans::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Only the first show prepares the pickers; showing the same dialog again keeps the mark and
    // the colours.
    if (FShown) return;
    FShown = true;
    FrRGBSelector->SetDPIScale(ScreenScale(this));
    Label_Notice->hide();
    ShowCellZero();
    FitPalette();
    HSLRingPickerForPan->UpdateRendering();
    HSLRingPickerForPan->update();
}

// Sets size and place at once: the stored ones where usable, otherwise the current size, centred
// on the parent's screen or the primary one.
void TDialogEditColorPans::SetPlacementStorage(TIniFile* Ini) {
    FIni = Ini;
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                  : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    QRect r(0, 0, width(), height());
    bool placed = false;
    if (FIni && FIni->SectionExists(kFormName)) {
        // A missing value reads as -100000, which fails the size check below and, as a coordinate,
        // lies far off the screens.
        auto read = [this](const char* key) { return FIni->ReadInteger(kFormName, ScramblePropertyName(key), -100000); };
        const int x = read("Left"), y = read("Top"), w = read("Width"), h = read("Height");
        if (w >= minimumWidth() && h >= minimumHeight() && w <= 8000 && h <= 8000) r.setSize(QSize(w, h));
        const QRect stored(x, y, r.width(), r.height());
        // Only the top 30 pixels of the stored window are tested: a window 520 high is checked as
        // a strip 30 high. This keeps its upper edge within reach of the mouse, where a window
        // with just its bottom on a screen could not be dragged back.
        for (QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().intersects(stored.adjusted(0, 0, 0, -(r.height() - 30)))) placed = true;
        if (placed) r = stored;
    }
    // A stored size that passed the check is kept even when its place is off the screens, for
    // example after a monitor was removed.
    if (!placed) r.moveCenter(avail.center());
    resize(r.size());
    move(r.topLeft());
}

void TDialogEditColorPans::SavePlacement() {
    if (!FIni) return;
    const QRect g = geometry();
    FIni->WriteInteger(kFormName, ScramblePropertyName("Left"), g.x());
    FIni->WriteInteger(kFormName, ScramblePropertyName("Top"), g.y());
    FIni->WriteInteger(kFormName, ScramblePropertyName("Width"), g.width());
    FIni->WriteInteger(kFormName, ScramblePropertyName("Height"), g.height());
}

// accept, reject and closing the window all end here, so the placement is saved on Save and Cancel
// alike.
void TDialogEditColorPans::done(int Result) {
    SavePlacement();
    QDialog::done(Result);
}

} // namespace lw
