// The colour panel's pans: the pans page (the current pan set, its presets with thumbnails, the pan
// commands), the pan-cell menu of all three palettes, presses on a palette, the colour-capture pen's
// dips, and the simple (pen display) layout with its palette copy and very-easy wetness sources.
#include "uFrColors.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uColorPalette.h"
#include "uConsole.h"
#include "uCursorImages.h"
#include "uDialogEditColorPans.h"
#include "uExPanel.h"
#include "uFrRGBSelector.h"
#include "uFrameProfileManager.h"
#include "uGradientEditor.h"
#include "uHSLRingPicker.h"
#include "uPanSets.h"
#include "uPanSlidersStorage.h"
#include "uCommon.h"
#include "uFormSplash.h"
#include "uProfileManager.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSCursor.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uWetnessImage.h"

namespace lw {

namespace {

// Size before scaling: UpdatePanSetThumbnail multiplies both sides by DPIScale(), so a scale of
// 1.5 gives 96 by 24 pixels.
constexpr int kPanSetThumbWidth = 64, kPanSetThumbHeight = 16;
// A tag is the limit itself, and its place here is also its index in kPanCountRows and
// FPanCountItems. A new entry needs a row at the same place there.
constexpr int kPanCountTags[] = {16, 32, 48, 64};
constexpr int kPanSizeTags[] = {24, 32, 40};
constexpr int kWacomCell = 60;
constexpr int kVeryEasyLevels = 12;

const TColorsCtl kPanCountRows[] = {TColorsCtl::PanCount16, TColorsCtl::PanCount32, TColorsCtl::PanCount48,
                                    TColorsCtl::PanCount64};
const TColorsCtl kPanSizeRows[] = {TColorsCtl::PanSizeSmall1, TColorsCtl::PanSizeMedium1, TColorsCtl::PanSizeLarge1};

// The pan-set thumbnails by preset index (one list for the program's one panel).
std::vector<QIcon>& PanSetIcons() {
    // Built on the first call, not at program start. The reference stays valid, but a resize may
    // move the icons inside the vector.
    static std::vector<QIcon> icons;
    return icons;
}

QPixmap InkstonePicture(int s) {
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(70, 70, 76));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.7), s * 0.12, s * 0.12);
    p.setBrush(QColor(20, 20, 24));
    p.drawEllipse(QRectF(s * 0.24, s * 0.3, s * 0.52, s * 0.4));
    return pm;
}

QPixmap TowelVEPicture(int s) {
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(s * 0.12, s * 0.2, s * 0.76, s * 0.6);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(236, 232, 222));
    p.drawRoundedRect(r, s * 0.08, s * 0.08);
    return pm;
}

// A glyph says little to a screen reader, so the hint serves as the accessible name as well as the
// tooltip.
QToolButton* GlyphButton(QWidget* Parent, const char* Name, const QString& Glyph, const QString& Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Glyph);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

const std::vector<QIcon>& TFrColors::PanSetThumbs() const {
    return PanSetIcons();
}

// ---- building ----------------------------------------------------------------------------------------

void TFrColors::BuildPansPage() {
    // Needs FPages, whose csPans page must already have a QVBoxLayout, and FSlidersPalette, whose
    // press handler is wrapped further down.
    QWidget* page = FPages->widget(csPans);
    FPansPageLayout = static_cast<QVBoxLayout*>(page->layout());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    FPansPalette = new TmbColorPalette(page);
    FPansPalette->setObjectName("mbColorPalette");
    FPansPalette->setAccessibleName(Tr("Pans"));
    FPansPalette->SetCellSize(32);
    FPansPalette->SetHintFormat(Tr("Right-click for options") + "\rRGB (%r, %g, %b) Hex: %hex");
    FPansPalette->SetColors(QStringList(kMissingCountPans, "clWhite"));
    row->addWidget(FPansPalette, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    auto* more = GlyphButton(page, "Btn_More_Commands", QString::fromUtf8("\u2261"), Tr("More commands"));
    more->setPopupMode(QToolButton::InstantPopup);
    FPansOptions = new QMenu(more);
    FPansOptions->setObjectName("PM_Pans_Options");
    QMenu* add = FPansOptions->addMenu(Tr("Add a pan"));
    add->setObjectName("Addapan1");
    // This is the submenu's own action, so disabling it in UpdatePanMenuStates shuts off both ways
    // of adding at once.
    FAddPanItem = add->menuAction();
    QAction* random = add->addAction(Tr("with random color"));
    random->setObjectName("withrandomcolor1");
    connect(random, &QAction::triggered, this, [this] { AddPan(apRandom); });
    QAction* loading = add->addAction(Tr("from selected loading"));
    loading->setObjectName("fromselectedloading1");
    connect(loading, &QAction::triggered, this, [this] { AddPan(apLoading); });
    QAction* edit = FPansOptions->addAction(Tr("Edit Pan Set..."));
    edit->setObjectName("EditPanSet1");
    connect(edit, &QAction::triggered, this, [this] {
        if (Host.CloseStartPage) Host.CloseStartPage();
        EditPanSet();
    });
    QMenu* count = FPansOptions->addMenu(Tr("Max Pan Count"));
    count->setObjectName("MaxPanCount1");
    auto* countGroup = new QActionGroup(count);
    // The items are pushed in the order of kPanCountTags, which lets SetMaxPanCountItem find an
    // item and its settings row by one index.
    for (int tag : kPanCountTags) {
        QAction* a = count->addAction(QString::number(tag));
        a->setObjectName(QString("PanCount%1").arg(tag));
        a->setCheckable(true);
        // Holds until ApplyPanMenus reads the stored choice; 48 is also the fallback there.
        a->setChecked(tag == 48);
        a->setData(tag);
        countGroup->addAction(a);
        // triggered comes from the user's choice and not from setChecked, so SetMaxPanCountItem
        // can set the checks without being called again.
        connect(a, &QAction::triggered, this, [this, tag] { SetMaxPanCountItem(tag); });
        FPanCountItems.push_back(a);
    }
    QMenu* size = FPansOptions->addMenu(Tr("Pan Size"));
    size->setObjectName("PanSize1");
    auto* sizeGroup = new QActionGroup(size);
    const char* sizeNames[] = {"PanSizeSmall1", "PanSizeMedium1", "PanSizeLarge1"};
    const char* sizeCaptions[] = {N_("Small"), N_("Medium"), N_("Large")};
    for (int i = 0; i < 3; ++i) {
        const int tag = kPanSizeTags[i];
        QAction* a = size->addAction(Tr(sizeCaptions[i]));
        a->setObjectName(sizeNames[i]);
        a->setCheckable(true);
        a->setChecked(tag == 32);
        a->setData(tag);
        sizeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { SetPanSizeItem(tag); });
        FPanSizeItems.push_back(a);
    }
    more->setMenu(FPansOptions);
    buttons->addWidget(more);

    FBtnEyeDropperToPanSet = GlyphButton(page, "SpdBtn_EyeDropper_To_PanSet", QString::fromUtf8("\u271a"),
                                         Tr("Auto save from eyedropper"));
    FBtnEyeDropperToPanSet->setCheckable(true);
    FBtnEyeDropperToPanSet->setChecked(true);
    buttons->addWidget(FBtnEyeDropperToPanSet);
    FBtnShiftSamples = GlyphButton(page, "SpdBut_Feed_And_Shift_Samples", QString::fromUtf8("\u21e5"),
                                   Tr("Shift samples"));
    FBtnShiftSamples->setCheckable(true);
    FBtnShiftSamples->setChecked(true);
    buttons->addWidget(FBtnShiftSamples);
    // The second button hides when the first is switched off. Hiding leaves its check alone, so
    // ShiftSamples() still returns the last choice.
    connect(FBtnEyeDropperToPanSet, &QToolButton::toggled, FBtnShiftSamples, &QWidget::setVisible);
    buttons->addStretch(1);
    row->addLayout(buttons);
    FPansPageLayout->addLayout(row);
    FPansPageLayout->addStretch(1);

    // The pan-cell menu, opened by a right press on any of the three palettes.
    FPanCellMenu = new QMenu(this);
    FPanCellMenu->setObjectName("PM_PanCell");
    FDeletePanItem = FPanCellMenu->addAction(Tr("Delete"));
    FDeletePanItem->setObjectName("Delete1");
    // The cell is read when the item is chosen, not when the menu is built; PanCellMenuAt has
    // stored it by then.
    connect(FDeletePanItem, &QAction::triggered, this, [this] { DeletePan(FLastClickedCell); });
    QAction* rename = FPanCellMenu->addAction(Tr("Rename"));
    rename->setObjectName("Rename1");
    connect(rename, &QAction::triggered, this, [this] { RenamePan(FLastClickedCell); });

    FPansPalette->OnMouseDown = [this](QObject*, QMouseEvent* E) { PaletteMouseDownHandler(FPansPalette, E); };
    FPansPalette->OnMouseMove = [this](QObject*, QMouseEvent*) {
        if (Host.ResetIdle) Host.ResetIdle();
    };
    FPansPalette->OnMouseUp = [this](QObject*, QMouseEvent* E) { PaletteMouseUpHandler(E); };
    FPansPalette->installEventFilter(this);
    // The sliders' palette opens the pan-cell menu too.
    auto slidersDown = FSlidersPalette->OnMouseDown;
    // Wraps the handler already set on the sliders' palette, so that handler must be assigned
    // before this runs. A right press ends here; other buttons go on to it, if there is one.
    FSlidersPalette->OnMouseDown = [this, slidersDown](QObject* S, QMouseEvent* E) {
        if (E->button() == Qt::RightButton) {
            PanCellMenuAt(FSlidersPalette, E);
            return;
        }
        if (slidersDown) slidersDown(S, E);
    };

    // A pan set is the palette's colours and names, as the "Pans2" kind keeps its palette.
    FPanSetStorage = PaletteStorage(FPansPalette);
}

// Puts the simple layout in one widget that stays hidden until SetWacomSimplePaintingMode shows
// it. FPanelLoading and FPanelConsumption must exist already, and FPanelConsumption gets its
// layout here.
void TFrColors::BuildWacomUI(QVBoxLayout* L) {
    FWacomUI = new QWidget(FPanelLoading->Client());
    FWacomUI->setObjectName("scGPPanel_WacomUI");
    FWacomUI->setAccessibleName(Tr("Simple layout"));
    auto* wl = new QVBoxLayout(FWacomUI);
    wl->setContentsMargins(0, 0, 0, 0);
    FWacomPalette = new TmbColorPalette(FWacomUI);
    FWacomPalette->setObjectName("mbColorPalette_wacom");
    FWacomPalette->setAccessibleName(Tr("Pans"));
    FWacomPalette->SetCellSize(kWacomCell);
    FWacomPalette->SetHintFormat(Tr("Right-click for options") + "\rRGB (%r, %g, %b) Hex: %hex");
    wl->addWidget(FWacomPalette);
    FWacomPalette->OnMouseDown = [this](QObject*, QMouseEvent* E) { PaletteMouseDownHandler(FWacomPalette, E); };
    FWacomPalette->OnMouseMove = [this](QObject*, QMouseEvent*) {
        if (Host.ResetIdle) Host.ResetIdle();
    };
    FWacomPalette->OnMouseUp = [this](QObject*, QMouseEvent* E) { PaletteMouseUpHandler(E); };
    FWacomPalette->installEventFilter(this);

    // Gets no gradient here; SetWacomSimplePaintingMode hands it FWacomGradient or null.
    FEditorWacom = new TGradientEditor(FWacomUI);
    FEditorWacom->setObjectName("GradientEditor_Wacom");
    FEditorWacom->setAccessibleName(Tr("Base loading"));
    FEditorWacom->SetRampHeight(16);
    FEditorWacom->SetTransparency(true);
    FEditorWacom->SetRampAlignClient(true);
    wl->addWidget(FEditorWacom);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    FInkstone = new TWetnessImage("Image32Inkstone", N_("Inkstone"), FWacomUI);
    FInkstone->setToolTip(Tr("Increase Wetness (W)"));
    FInkstone->setFixedSize(40, 40);
    FInkstone->setPixmap(InkstonePicture(38));
    FInkstone->OnDown = [this] { InkstoneDown(); };
    FInkstone->OnUp = [this] { InkstoneUp(); };
    FTowelVE = new TWetnessImage("Image32_TowelVE", N_("Towel"), FWacomUI);
    FTowelVE->setToolTip(Tr("Reduce Wetness (w)"));
    FTowelVE->setFixedSize(40, 40);
    FTowelVE->setPixmap(TowelVEPicture(38));
    FTowelVE->OnDown = [this] { TowelVEDown(); };
    FTowelVE->OnUp = [this] { TowelVEUp(); };
    FEraserWacom = GlyphButton(FWacomUI, "SpeedButton_Eraser", QString::fromUtf8("\u232b"), Tr("Eraser (E)"));
    FEraserWacom->setCheckable(true);
    // clicked is not emitted by setChecked, so code that only shows the eraser's state on the
    // button does not switch the eraser again.
    connect(FEraserWacom, &QToolButton::clicked, this, [this](bool down) {
        Debug("SpeedButton_EraserClick()");
        if (Host.SetEraserDown) {
            Host.SetEraserDown(down);
        } else if (BrushHead) {
            BrushHead->Eraser.SetControl(down ? ecErase : ecOff);
        }
    });
    auto* consume = new QCheckBox(Tr("Consume"), FWacomUI);
    consume->setObjectName("scGPToggleSwitch_BrushPen_ConsumingInk");
    FConsumeSwitch = consume;
    // toggled also fires when code changes the check, so a value set from the program reaches the
    // brush head as well.
    connect(consume, &QCheckBox::toggled, this, [this](bool on) {
        if (FModel) FModel->SetBool(TColorsCtl::scGPToggleSwitch_BrushPen_ConsumingInk, on);
        ApplyConsumeSwitch();
    });
    row->addWidget(FInkstone);
    row->addWidget(FTowelVE);
    row->addWidget(FEraserWacom);
    row->addWidget(consume);
    row->addStretch(1);
    wl->addLayout(row);
    auto* wet = new QHBoxLayout;
    FSimpleWetnessBar = new QProgressBar(FWacomUI);
    FSimpleWetnessBar->setObjectName("scProgressBar_BrushPenUI_Wetness");
    FSimpleWetnessBar->setAccessibleName(Tr("Wetness"));
    FSimpleWetnessBar->setRange(0, kVeryEasyLevels);
    FSimpleWetnessBar->setValue(6);
    FSimpleWetnessBar->setTextVisible(false);
    FSimpleWetnessBar->setFixedHeight(8);
    FSimpleWetnessLabel = new QLabel("6", FWacomUI);
    FSimpleWetnessLabel->setObjectName("scGPLabel_BrushPen_Wetness");
    FSimpleWetnessLabel->setAccessibleName(Tr("Wetness"));
    FSimpleWetnessLabel->setMinimumWidth(20);
    wet->addWidget(FSimpleWetnessBar, 1);
    wet->addWidget(FSimpleWetnessLabel);
    wl->addLayout(wet);
    FWacomUI->hide();
    L->addWidget(FWacomUI);

    // The developer's consumption switch in the full layout.
    auto* check = new QCheckBox(Tr("Consumption"), FPanelConsumption);
    check->setObjectName("CheckBox_Consumption");
    FCheckConsumption = check;
    auto* cl = new QHBoxLayout(FPanelConsumption);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(check);
    // Goes straight to SetConsumption and, unlike the simple layout's switch, does not depend on
    // which layout is shown.
    connect(check, &QCheckBox::toggled, this, [this](bool on) { SetConsumption(on); });
}

QLabel* TFrColors::Inkstone() const {
    return FInkstone;
}
QLabel* TFrColors::TowelVE() const {
    return FTowelVE;
}

// ---- the pan-set presets -----------------------------------------------------------------------------

void TFrColors::InitPanSets() {
    // Without a custom settings path there is nowhere to keep presets, and a second call must not
    // replace a manager already in use. The pans work without one: the pan commands test
    // FPanSetProfiles before using it.
    if (GlobalPaths.INIFileCustomPath.empty() || FPanSetProfiles) return;
    FPanSetProfiles = std::make_unique<TProfileManager>("PanSetProfileManager");
    TProfileManager& m = *FPanSetProfiles;
    m.AskForDefaultOnLoadingEmptySet = false;
    m.HintCaption = "Pans";
    m.Init("Pans", GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath, "", true);
    m.OnAfterProfileChange = [this](int) { PanSetChanged(); };
    m.OnMenuItemClick = [this](int item) { OnAddPanSet(item); };
    // The frame is created only after the list has been filled, hence the test. A negative count
    // is taken as 0, since size_t would turn it into a huge size.
    m.OnItemsChange = [this] {
        PanSetIcons().resize(size_t(std::max(FPanSetProfiles->ProfileCount(), 0)));
        if (FPanSetFrame) FPanSetFrame->SetThumbnailImageList(PanSetIcons());
    };
    // Each preset is applied while the list is built, so its thumbnail shows its own pans.
    m.InitialRestoreProfiles(FPanSetStorage.get(),
                             [this](TProfileManager&, int index) { OnRestorePanSetComboBoxItem(index); }, true, true);
    // Without a factory file the pans still need a set to be kept in.
    if (m.ProfileCount() == 0 && m.AddDefaultProfile("Default")) m.SetCurrentProfile(0, true);
    // The base for OnAddPanSet, which tells a real addition by the count having grown.
    FPanSetCount = m.ProfileCount();
    FPanSetFrame = new TFrameProfileManager(m, FPages->widget(csPans));
    FPanSetFrame->setObjectName("PanSetProfileManager");
    FPanSetFrame->SetCaption(Tr("Preset"));
    FPanSetFrame->SetQuickAccessEnabled(false);
    // Index 0 puts the preset bar above the palette row that BuildPansPage added.
    FPansPageLayout->insertWidget(0, FPanSetFrame);
    PanSetIcons().resize(size_t(m.ProfileCount()));
    FPanSetFrame->SetThumbnailImageList(PanSetIcons());
    PanSetChanged();
}

void TFrColors::RestorePanSetsAgain() {
    if (!FPanSetProfiles || FPanSetProfiles->INIFilenameWithFullPath().empty()) return;
    // The selected preset is flushed before the reload, so that what is read back is not older
    // than the pans in memory.
    if (FPanSetProfiles->SelectedProfileIndex() >= 0) FPanSetProfiles->Flush();
    FPanSetProfiles->ReloadFromDisk(true);
    PanSetChanged();
}

// Called while InitPanSets builds the list. The frame does not exist yet, so the thumbnail only
// goes into the shared list, which the frame is given afterwards.
void TFrColors::OnRestorePanSetComboBoxItem(int Index) {
    if (FormSplash) SplashStatus("Loading Pan Set #" + std::to_string(Index));
    UpdatePanSetThumbnail(Index);
}

// Draws what the palette holds now and files it under Index, so the caller must pass the preset
// whose pans are shown. A negative index, meaning no preset is selected, does nothing.
void TFrColors::UpdatePanSetThumbnail(int Index) {
    if (Index < 0) return;
    try {
        if (Console && Host.DebugMode && Host.DebugMode())
            Console->Display("GeneratePanSetThumbnail(index=" + std::to_string(Index) + ")", 3);
        const QSize size(int(std::lround(kPanSetThumbWidth * DPIScale())), int(std::lround(kPanSetThumbHeight * DPIScale())));
        const QImage img = GeneratePanSetThumbnail(FPansPalette->Colors(), size, FRYBMode);
        std::vector<QIcon>& icons = PanSetIcons();
        // Index 3 in a list of 2 makes the list 4 long, with an empty icon left at 2.
        if (size_t(Index) >= icons.size()) icons.resize(size_t(Index) + 1);
        icons[size_t(Index)] = QIcon(QPixmap::fromImage(img));
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("Exception in UpdatePanSetThumbnail: ") + e.what(), 1);
        return;
    }
    if (FPanSetFrame) FPanSetFrame->SetThumbnailImageList(PanSetIcons());
}

// Has to follow a change to the pans or their names. The simple layout's palette is only a copy
// and would otherwise go on showing the old pans.
void TFrColors::PanSetChanged() {
    UpdatePanMenuStates();
    FWacomPalette->SetColors(FPansPalette->Colors());
    FWacomPalette->SetNames(FPansPalette->Names());
}

void TFrColors::OnAddPanSet(int MenuItemIndex) {
    // The manager reports its Add command also when nothing was added (a cancelled name).
    const int count = FPanSetProfiles ? FPanSetProfiles->ProfileCount() : 0;
    // With 3 presets a completed Add gives 4 > 3 and opens the editor; a cancelled one gives 3 > 3
    // and does not.
    const bool added = MenuItemIndex == pmAdd && count > FPanSetCount;
    // Stored whatever the command was, so that after a deletion from 4 to 3 the next Add is
    // compared with 3.
    FPanSetCount = count;
    if (added && FInitialized) EditPanSet();
}

// ---- adding, deleting, renaming -------------------------------------------------------------------------

void TFrColors::UpdatePanMenuStates() {
    // DeletePan itself checks only the index, so this is what keeps the menu from removing the
    // last pan. With a limit of 48, 47 pans still allow an addition and 48 do not.
    FDeletePanItem->setEnabled(FPansPalette->Count() > 1);
    FAddPanItem->setEnabled(FPansPalette->Count() < MaxPanCount);
}

bool TFrColors::AutoSaveFromEyeDropper() const {
    return FBtnEyeDropperToPanSet->isChecked();
}

bool TFrColors::ShiftSamples() const {
    return FBtnShiftSamples->isChecked();
}

// In aaAutoAlpha mode the colour first goes through ReverseSimulatedAlpha; then it is reduced to a
// TColor, the form in which TryAddPanSetItem takes it.
void TFrColors::AddPanSetItem(const TVector4f& aNewColor) {
    TVector4f c = aNewColor;
    if (BrushHead && BrushHead->BrushLoading->SourceAlphaMode() == aaAutoAlpha)
        c = TBrushLoading::ReverseSimulatedAlpha(c);
    TryAddPanSetItem(VectorToColor(c));
}

void TFrColors::TryAddPanSetItem(TColor Color) {
    try {
        // TryAddPan works on a copy of the colours, names and selection, which is written back
        // afterwards; if it throws, the palette keeps its pans.
        TPanList pans{FPansPalette->Colors(), FPansPalette->Names(), FPansPalette->SelectedCell()};
        TryAddPan(pans, Color, ShiftSamples(), MaxPanCount);
        FPansPalette->SetNames(pans.Names);
        FPansPalette->SetColors(pans.Colors);
        FPansPalette->SetSelectedCell(pans.Selected);
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("Exception in TryAddPanSetItem: ") + e.what(), 1);
    }
    // Runs after a failure too: the menus, the copy and the thumbnail are then refreshed from
    // whatever the palette holds.
    PanSetChanged();
    if (FPanSetProfiles) UpdatePanSetThumbnail(FPanSetProfiles->CurrentProfile());
}

void TFrColors::AddPan(TAddPanSource Source) {
    // White is what gets added when the base loading has no stop to take a colour from.
    TVector4f c(1, 1, 1, 1);
    if (Source == apRandom) {
        // Keeps a channel between 0.05 and 0.95, away from pure black and white: a draw of 0.5
        // gives 0.525, and one of 0.99 gives 0.9905, cut to 0.95.
        auto channel = [] { return std::min(0.95f, float(QRandomGenerator::global()->generateDouble()) * 0.95f + 0.05f); };
        c = TVector4f(channel(), channel(), channel(), 1.0f);
    } else {
        if (FGradientBase.StopCount() > 0) c = Color32ToVector4f(FGradientBase.SelectedColor());
    }
    AddPanSetItem(c);
}

void TFrColors::AssignColorToUI(const TVector4f& aNewColor) {
    // The colour's alpha is passed on only when the loading uses user alpha and the artwork is in
    // one of the three modes below; otherwise only the colour changes.
    if (BrushHead && BrushHead->BrushLoading->SourceAlphaMode() == aaUserAlpha) {
        const TArtworkAlphaMode m = AlphaModeMan.GetAlphaMode();
        if ((m == laPreMultipliedRGBA || m == laRGBAPMOnlyForWetPaint || m == laStraightRGBA) && SetUserAlpha)
            SetUserAlpha(aNewColor.a);
    }
    const TColor c = VectorToColor(aNewColor);
    FHSLRingPicker->SetSelectedColor(c);
    FRGBSelector->SetSelectedColor(c);
    // The pickers were given a TColor; this keeps the vector itself, with its alpha and its
    // unrounded channels.
    FUIColor = aNewColor;
}

// An empty palette answers white, so OnColorCapture can compare without testing the count.
TColor TFrColors::FirstColorSwatch() const {
    return FPansPalette->Count() > 0 ? FPansPalette->GetColor(0) : clWhite;
}

void TFrColors::DeletePan(int aIndex) {
    if (aIndex < 0 || aIndex >= FPansPalette->Count()) return;
    QStringList colours = FPansPalette->Colors(), names = FPansPalette->Names();
    colours.removeAt(aIndex);
    // The names may be fewer than the colours, so one is removed only if it exists. Using the same
    // index for both keeps the later names on their own pans.
    if (aIndex < names.size()) names.removeAt(aIndex);
    FPansPalette->SetNames(names);
    FPansPalette->SetColors(colours);
    PanSetChanged();
    if (FPanSetProfiles) UpdatePanSetThumbnail(FPanSetProfiles->CurrentProfile());
}

void TFrColors::RenamePan(int aIndex) {
    if (aIndex < 0 || aIndex >= FPansPalette->Count()) return;
    QStringList names = FPansPalette->Names();
    TInputRequest r;
    r.Caption = _("Edit pan name");
    r.Prompt = _("Name:");
    r.Default = aIndex < names.size() ? names[aIndex].toStdString() : std::string();
    const TInputResult answer = Prompter().InputBox(r);
    if (!answer.Accepted) return;
    // With 2 names and pan 5 being renamed, empty names are added until there are 6 and names[5]
    // exists.
    while (names.size() <= aIndex)
        names << QString();
    names[aIndex] = QString::fromStdString(answer.Value);
    FPansPalette->SetNames(names);
    // The thumbnail is not redrawn, since it is made from the colours alone.
    PanSetChanged();
}

void TFrColors::EditPanSet() {
    // The dialog is read back only on acceptance, so Cancel leaves the palette alone. The pans are
    // stored before the name is looked at, so a refused name does not undo the edited colours.
    TDialogEditColorPans d(window());
    const std::string oldName = FPanSetProfiles ? FPanSetProfiles->GetProfileName() : std::string();
    d.AssignPanSet(QString::fromStdString(oldName), FPansPalette->Colors(), FPansPalette->Names(),
                   FPansPalette->CellSize());
    d.SetPlacementStorage(FCasualIni);
    if (d.exec() != QDialog::Accepted) return;
    FPansPalette->SetNames(d.Names());
    FPansPalette->SetColors(d.Colors());
    PanSetChanged();
    if (!FPanSetProfiles) return;
    UpdatePanSetThumbnail(FPanSetProfiles->CurrentProfile());
    const std::string newName = d.GetPanSetName().trimmed().toStdString();
    if (newName == oldName || FPanSetProfiles->CurrentProfile() < 0) return;
    // A name the presets cannot take leaves the set under its old name; the user is told why.
    const std::string problem = FPanSetProfiles->ValidateName(newName, FPanSetProfiles->CurrentProfile());
    // RenameProfile is tried only when ValidateName had no complaint. If it refuses all the same,
    // there is no reason to quote and the general text is shown.
    if (!problem.empty() || !FPanSetProfiles->RenameProfile(newName)) {
        const std::string text = std::string(_("The pan set keeps its name")) + " \"" + oldName + "\": " +
                                 (problem.empty() ? std::string(_("the new name was refused.")) : problem);
        if (Console) Console->Display("EditPanSet: " + text, 1);
        ShowMessageBox(TMsgKind::mkWarning, _("Edit Pan Set"), text);
    }
}

// ---- limits and sizes ------------------------------------------------------------------------------------

void TFrColors::SetMaxPanCountItem(int Tag) {
    for (size_t i = 0; i < FPanCountItems.size(); ++i) {
        // Checks and stored rows change together: a tag of 32 stores 0, 1, 0, 0.
        const bool on = kPanCountTags[i] == Tag;
        FPanCountItems[i]->setChecked(on);
        if (FModel) FModel->SetValueSilently(kPanCountRows[i], on ? 1 : 0);
    }
    // Set before PanSetChanged, which uses the limit to decide whether adding is enabled.
    MaxPanCount = Tag;
    QStringList colours = FPansPalette->Colors();
    LimitPanCount(colours, MaxPanCount);
    if (colours.size() != FPansPalette->Count()) FPansPalette->SetColors(colours);
    PanSetChanged();
    if (FPanSetProfiles) UpdatePanSetThumbnail(FPanSetProfiles->CurrentProfile());
}

void TFrColors::SetPanSizeItem(int Tag) {
    for (size_t i = 0; i < FPanSizeItems.size(); ++i) {
        const bool on = kPanSizeTags[i] == Tag;
        FPanSizeItems[i]->setChecked(on);
        if (FModel) FModel->SetValueSilently(kPanSizeRows[i], on ? 1 : 0);
    }
    // The tag is kept unscaled and only the cell is scaled, 32 at a scale of 1.25 giving 40. The
    // simple layout's palette keeps kWacomCell.
    FPanSizeTag = Tag;
    FPansPalette->SetCellSize(int(std::lround(Tag * DPIScale())));
}

void TFrColors::ApplyPanMenus() {
    // The stored radio items: the first checked one of each menu (none: the factory item).
    int count = 48, size = 32;
    if (FModel) {
        for (size_t i = 0; i < std::size(kPanCountRows); ++i)
            if (FModel->Bool(kPanCountRows[i])) {
                // If the rows for 32 and 64 are both set, 32 wins, and SetMaxPanCountItem then
                // writes 0 to the row for 64.
                count = kPanCountTags[i];
                break;
            }
        for (size_t i = 0; i < std::size(kPanSizeRows); ++i)
            if (FModel->Bool(kPanSizeRows[i])) {
                size = kPanSizeTags[i];
                break;
            }
    }
    // Called for the fallback values too, so the menus, the stored rows and the palette agree from
    // here on.
    SetMaxPanCountItem(count);
    SetPanSizeItem(size);
}

// ---- presses on a palette --------------------------------------------------------------------------------

void TFrColors::PaletteMouseDownHandler(TmbColorPalette* Palette, QMouseEvent* E) {
    PrepareForColorPick();
    Debug("ColorPaletteMouseDown");
    FmbColorPaletteSelectedColor = Palette->GetSelectedColor();
    const bool left = E->button() == Qt::LeftButton;
    // A press beside the cells leaves FPaletteMouseDown unset here, so it starts no pick.
    if (left && Palette->CellUnderCursor() >= 0) {
        FPaletteMouseDown = true;
        if (Palette != FWacomPalette) FColorPickerMouseDown = true;
        // Time counted during an earlier press must not carry over into this one.
        DabLoadingEllipsedTime = 0;
        // Another cell than the selected one waits a moment before it loads, unless pressed hard.
        if (BrushHead) BrushHead->BrushLoading->SetNeedDelay(Palette->PressedDifferentCell());
    }
    SceneCursor.SetLeftMouseButtonDown(left);
    if (left && FPaletteMouseDown) {
        // An event that names no device is treated as a mouse press.
        const QInputDevice::DeviceType device =
            E->pointingDevice() ? E->pointingDevice()->type() : QInputDevice::DeviceType::Mouse;
        // A touch gets a fixed pressure and an immediate call of the loading step. The pressure is
        // set first so that it is in place when that call runs.
        if (device == QInputDevice::DeviceType::TouchScreen) {
            Debug("ColorPalette(Touch)");
            // The simple layout's palette replaces the loading with the colour.
            SceneCursor.SetPressure(Palette == FWacomPalette ? 2.0f : 0.55f);
            DabLoadingOnProgress(500);
        }
        // Only noted here; PaletteMouseUpHandler shows the notice, so it does not interrupt the
        // hold.
        if (!FShownOncePressureSensitiveLoading) FNoticePending = true;
    }
    if (E->button() == Qt::RightButton) PanCellMenuAt(Palette, E);
}

void TFrColors::PaletteMouseUpHandler(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    // Read before the flag is cleared, since only a press that began on a cell has a pick to
    // finish.
    const bool held = FPaletteMouseDown;
    FPaletteMouseDown = false;
    FColorPickerMouseDown = false;
    FPenPress = false;
    if (BrushHead) BrushHead->BrushLoading->SetNeedDelay(false);
    SceneCursor.SetLeftMouseButtonDown(false);
    if (held) FinishColorPick();
    if (FNoticePending) {
        FNoticePending = false;
        // Waits for the event loop, so the notice opens after this handler has returned. With the
        // panel as context, the call is dropped if the panel is destroyed first.
        QTimer::singleShot(0, this, [this] { ShowPressureSensitiveNotice(); });
    }
}

void TFrColors::PanCellMenuAt(TmbColorPalette* Palette, QMouseEvent* E) {
    const int cell = Palette->CellAt(E->position().toPoint());
    if (cell < 0) return;
    // Stored before popup, which returns at once; the menu items read it later. Delete and Rename
    // then act on FPansPalette, whichever palette was pressed.
    FLastClickedCell = cell;
    UpdatePanMenuStates();
    FPanCellMenu->popup(E->globalPosition().toPoint());
}

void TFrColors::ShowPans() {
    // The tab can be hidden, for example by SetSimplePaintingMode, and then the current page
    // stays.
    if (FPages->isTabVisible(csPans)) FPages->setCurrentIndex(csPans);
}

void TFrColors::MakeSimpleDipLoading(int CaptureMode) {
    // Other modes leave the loading as it is, though the thumbnail and gradient are still
    // refreshed. The range also keeps the index inside kPressures.
    if (CaptureMode >= 1 && CaptureMode <= 3 && BrushHead) {
        BrushHead->BrushLoading->Clear();
        SetRevertLoadingEnabled(true);
        // The deepest pan first, the first pan last; one colour alone goes a little deeper.
        static const float kPressures[] = {0.5f, 0.65f, 0.8f};
        // Mode 3 loads pan 2 at 0.8, pan 1 at 0.65 and pan 0 at 0.5; mode 1 loads pan 0 at 0.6.
        // With only two pans, mode 3 skips pan 2 and begins with pan 1.
        for (int i = CaptureMode - 1; i >= 0; --i) {
            if (i >= FPansPalette->Count()) continue;
            const float p = CaptureMode == 1 ? 0.6f : kPressures[i];
            LoadColorOnBrush(FPansPalette->GetColor(i), p, 0.1);
        }
    }
    if (UpdateLoadingThumbnail) UpdateLoadingThumbnail();
    UpdateWacomGradient();
}

// ---- the simple layouts ------------------------------------------------------------------------------------

void TFrColors::SetWacomSimplePaintingMode(bool V) {
    // Set first, because UpdateWacomGradient and ApplyConsumeSwitch below both read it.
    FWacomSimplePaintingMode = V;
    if (QWidget* bar = ProfileManager()) bar->setVisible(!V);
    FWacomUI->setVisible(V);
    FPages->setVisible(!V);
    const bool pen = Host.BrushPenEnabled && Host.BrushPenEnabled();
    // A copy: a ramp has one view, and the base ramp's is the loading bar's editor.
    FEditorWacom->SetGradient(V && pen ? &FWacomGradient : nullptr);
    UpdateWacomGradient();
    if (V && BrushHead) {
        // Starts from the brush loading's own easy level. The reload level and the current one are
        // shown as equal.
        BrushHead->VeryEasyWetness.SetVeryEasyWetness(float(BrushHead->BrushLoading->MasterWetness().FEasyLevel));
        DisplayWetnessInSimpleUI(BrushHead->VeryEasyWetness.FVeryEasyWetness,
                                 BrushHead->VeryEasyWetness.FVeryEasyWetness);
    }
    PanSetChanged();
    ApplyConsumeSwitch();
    FitUIControls();
}

void TFrColors::UpdateWacomGradient() {
    // The editor has no gradient in the full layout or without the brush pen, and then nothing is
    // copied. While it has one, changes to the base ramp appear there only through this call.
    if (FWacomSimplePaintingMode && FEditorWacom->Gradient()) FWacomGradient.Assign(FGradientBase);
}

void TFrColors::SetSimplePaintingMode(bool V) {
    // Without this, setting the same value again would reset the tabs and the page the user is on.
    if (V == FSimplePaintingMode) return;
    FSimplePaintingMode = V;
    // Found by object name; if the name does not match, the step is skipped and the widget stays
    // as it was.
    if (QWidget* w = findChild<QWidget*>("Panel_Loading_Mode")) w->setVisible(!V);
    if (QWidget* w = findChild<QWidget*>("FrameSlider_Alpha")) w->setVisible(!V);
    if (V) {
        for (int i = 0; i < FPages->count(); ++i)
            FPages->setTabVisible(i, false);
        // The loop has just hidden this tab with the rest, so it must be shown again before it is
        // made current.
        FPages->setTabVisible(csWheel, true);
        FPages->setCurrentIndex(csWheel);
        FitSourceTabs();
    } else {
        // The tabs are worked out afresh from the user level, not restored from a saved state.
        UpdateColorSourceTabs(LiteMode(), FUserLevel >= 3, FUserLevel);
    }
}

void TFrColors::DisplayWetnessInSimpleUI(float ReloadWetness, float Wetness) {
    // Both values are kept even when the bar has not been built.
    FSimpleReloadWetness = ReloadWetness;
    FSimpleWetness = Wetness;
    if (!FSimpleWetnessBar) return;
    // The bar is clamped but the label is not: a wetness of 13.4 fills the bar at 12 and reads 13.
    FSimpleWetnessBar->setValue(std::clamp(int(std::lround(Wetness)), 0, kVeryEasyLevels));
    FSimpleWetnessBar->setToolTip(Tr("Reload at") + " " + QString::number(std::lround(ReloadWetness)));
    FSimpleWetnessLabel->setText(QString::asprintf("%.0f", double(Wetness)));
}

void TFrColors::InkstoneDown() {
    if (!BrushHead) return;
    ResetFromEraser();
    // The rounded level at the press is the base from which InkstoneUp measures its step.
    FLastEasyLevel = int(std::lround(BrushHead->VeryEasyWetness.FVeryEasyWetness));
    BrushHead->BrushLoading->MasterWetness().StartAdjust();
    SceneCursor.SetLeftMouseButtonDown(true);
    FWaterSourceDownVeryEasy = true;
    Debug("Image32InkstoneMouseDown");
}

void TFrColors::InkstoneUp() {
    // A release without a matching press changes nothing; the flag is set only by InkstoneDown.
    if (!FWaterSourceDownVeryEasy || !BrushHead) return;
    SceneCursor.SetLeftMouseButtonDown(false);
    FWaterSourceDownVeryEasy = false;
    TVeryEasyWetness& v = BrushHead->VeryEasyWetness;
    // A press raises the wetness by at least one level: from 6, a quick tap gives 7, while a hold
    // that has already reached 8.3 keeps 8.3.
    v.SetVeryEasyWetness(std::max(float(FLastEasyLevel + 1), v.FVeryEasyWetness));
    Debug(QString::asprintf("Image32InkstoneMouseUp VEWetness %.1f", double(v.FVeryEasyWetness)).toStdString());
    DisplayWetnessInSimpleUI(v.FVeryEasyWetness, v.FVeryEasyWetness);
}

// Mirrors InkstoneDown but sets its own flag, so that a release is matched to the source that was
// pressed.
void TFrColors::TowelVEDown() {
    if (!BrushHead) return;
    ResetFromEraser();
    FLastEasyLevel = int(std::lround(BrushHead->VeryEasyWetness.FVeryEasyWetness));
    BrushHead->BrushLoading->MasterWetness().StartAdjust();
    SceneCursor.SetLeftMouseButtonDown(true);
    FPaperTowelDownVeryEasy = true;
}

void TFrColors::TowelVEUp() {
    if (!FPaperTowelDownVeryEasy || !BrushHead) return;
    SceneCursor.SetLeftMouseButtonDown(false);
    FPaperTowelDownVeryEasy = false;
    TVeryEasyWetness& v = BrushHead->VeryEasyWetness;
    // Lowers the wetness by at least one level but not below 1: from 6 a tap gives 5, a hold down
    // to 3.2 keeps 3.2, and from 1 it stays at 1.
    v.SetVeryEasyWetness(std::max(1.0f, std::min(v.FVeryEasyWetness, float(FLastEasyLevel - 1))));
    Debug(QString::asprintf("Image32_TowelVEMouseUp VEWetness %.1f", double(v.FVeryEasyWetness)).toStdString());
    DisplayWetnessInSimpleUI(v.FVeryEasyWetness, v.FVeryEasyWetness);
}

void TFrColors::SetConsumption(bool On) {
    if (BrushHead) BrushHead->VeryEasyWetness.FUseConsumption = On;
}

void TFrColors::ApplyConsumeSwitch() {
    const bool on = static_cast<QCheckBox*>(FConsumeSwitch)->isChecked();
    // The switch counts only in the simple layout; in the full layout this writes false even while
    // it is checked.
    SetConsumption(on && FWacomSimplePaintingMode);
}

} // namespace lw
