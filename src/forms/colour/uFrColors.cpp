#include "uFrColors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "uAlphaModeMan.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uColorAlphaSwitch.h"
#include "uColorPreview.h"
#include "uConsole.h"
#include "uCursorImages.h"
#include "uCursorManager.h"
#include "uDialogPressureCurve.h"
#include "uExPanel.h"
#include "uFrameSlider.h"
#include "uFrameProfileManager.h"
#include "uHexaColorPicker.h"
#include "uColorPalette.h"
#include "uCommon.h"
#include "uFrRGBSelector.h"
#include "uHSLRingPicker.h"
#include "uPanSlidersStorage.h"
#include "uProfileManager.h"
#include "uSLColorPicker.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSCursor.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"
#include "uTranslate.h"
#include "uWetnessImage.h"

namespace lw {

namespace {

constexpr const char* kSection = "FrColors";
constexpr int kDropPictures = 8;
constexpr int kSlidersPage = 4;

// A pen pressure as it reaches the brush: through the program's curve, NaN and out of range held
// to 0 .. 1.
float PenPressure(float Raw) {
    if (!std::isfinite(Raw)) return 0;
    const float p = GlobalPressureCurve.RemapCurve(std::clamp(Raw, 0.0f, 1.0f));
    return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
}

// Picture i of the drop list: the drop filled i / (count - 1) of its height.
QPixmap DropPixmap(int s, int i) {
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath drop;
    drop.moveTo(s * 0.5, s * 0.08);
    drop.cubicTo(s * 0.5, s * 0.08, s * 0.18, s * 0.5, s * 0.18, s * 0.64);
    drop.arcTo(QRectF(s * 0.18, s * 0.32, s * 0.64, s * 0.62), 180, 180);
    drop.cubicTo(s * 0.82, s * 0.5, s * 0.5, s * 0.08, s * 0.5, s * 0.08);
    const double level = double(i) / (kDropPictures - 1);
    p.setClipPath(drop);
    p.fillRect(QRectF(0, s * (0.94 - 0.86 * level), s, s), QColor(70, 140, 220));
    p.setClipping(false);
    p.setPen(QPen(QColor(40, 90, 160), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(drop);
    return pm;
}

} // namespace

// ---- life cycle ------------------------------------------------------------------------------------

bool TFrColors::Init(int BetaFeatures, float Scale) {
    Count("Init");
    // 1
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    SetDPIScale(screen ? float(screen->logicalDotsPerInch() / 96.0) : Scale);
    // 2: the alpha modes (the loading bar's height comes with the gradient controls).
    InitAlpha();
    // 3
    RestoreStorages();
    // 4: the loading's colour storage comes with the colour-loading presets.
    // 5
    FDefaultColorPickerPanelHeight = FPanelLoading->sizeHint().height();
    // 6
    const QCursor brush = CanvasCursor(crBrush);
    FTowel->setCursor(brush);
    FWaterSource->setCursor(brush);
    FHexa->SetCombCursor(Qt::ArrowCursor);
    FHexa->setCursor(brush);
    FHSLRingPicker->SetSLPickerCursor(brush);
    FHexa->SetIntensityRoundOff(10);
    // 7: the base gradient editor's node events are bound when the bar is built.
    // 8
    if (BrushHead) BrushHead->BrushLoading->Init(&FGradient, &FGradientBase);
    InitLoadingBar();
    // 9
    ApplyEyeDropperSwitches();
    // 10
    if (FPages->currentIndex() < 0 || FPages->currentIndex() == csEyeDropper) FPages->setCurrentIndex(csHex);
    // 11: the applied gradient's bottom line comes with it.
    // 12: of the three preset managers, the sliders' palette's "Pans2" (no thumbnails).
    if (!GlobalPaths.INIFileCustomPath.empty()) {
        FPanSliderProfiles = std::make_unique<TProfileManager>("PanSliderProfileManager");
        FPanSliderProfiles->AskForDefaultOnLoadingEmptySet = false;
        FPanSliderProfiles->Init("Pans2", GlobalPaths.INIFileCustomPath, GlobalPaths.DefaultPath, "", false);
        FPanSliderProfiles->InitialRestoreProfiles(FPanSlidersStorage.get(), nullptr, true, true);
        // Without a factory file the palette still needs a preset to be kept in.
        if (FPanSliderProfiles->ProfileCount() == 0 && FPanSliderProfiles->AddDefaultProfile("Default"))
            FPanSliderProfiles->SetCurrentProfile(0, true);
    }
    // ... and the pan sets ("Pans", with thumbnails).
    InitPanSets();
    // 13
    const QCursor drag = CanvasCursor(crVerticalDrag);
    FWaterDrop->setCursor(drag);
    FLabelWetness->setCursor(drag);
    // 14
    if (FModel) FModel->SetEnabled(TColorsCtl::ComboBox_SourceAlphaMode, InRGBAMode());
    SetBetaFeature(BetaFeatures);
    UpdateWetnessLabel();
    // 15
    FInitialized = true;
    Debug("FrColors.Init");
    return true;
}

void TFrColors::MyOnAfterShow() {
    Count("MyOnAfterShow");
    if (FMyOnAfterShowCalled) return;
    FMyOnAfterShowCalled = true;
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    ApplySavedColorSource();
    // The stored "Max Pan Count" and "Pan Size" take effect (the maximum is program-wide from now).
    ApplyPanMenus();
    // The colour-loading presets' list: 8 rows on a first run, else as many as it had last time.
    if (TFrameProfileManager* f = ProfileManager()) {
        if (FModel) f->QuickAccessRowCountLastValue = FModel->Int(TColorsCtl::ProfileManagerHeight);
        f->RestoreQuickAccessRow(8, !SettingsFileExisted);
        QuickAccessSplitterMoved(false);
    }
    FHexa->DoRealign();
    FitUIControls();
    RerfeshScrollBox();
    InitFixPressureBarWidth();
    // The sliders' palette: cell 0, shown in the RGB selector even while its page is hidden.
    if (FSlidersPalette->Count() > 0) {
        FSlidersPalette->SetSelectedCell(0);
        FRGBSelector->SetAlwaysUpdate(true);
        FRGBSelector->SetSelectedColor(FSlidersPalette->GetColor(0));
        FRGBSelector->UpdateControls();
        FRGBSelector->SetAlwaysUpdate(false);
    }
    if (FRGBASwitch) FRGBASwitch->ApplyMasterAlphaEnabling();
    FOnAfterShowCalled = true;
}

void TFrColors::MyOnRollUp() {
    Count("MyOnRollUp");
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrColors::ApplySavedColorSource() {
    if (FAlreadyRestoredColorSourceIndex) return;
    FAlreadyRestoredColorSourceIndex = true;
    int i = FSavedColorSourceIndex;
    if (i == csEyeDropper || i < 0 || i >= FPages->count() || !FPages->isTabVisible(i)) i = csHex;
    FPages->setCurrentIndex(i);
}

void TFrColors::Finalize() {
    if (!FInitialized) return;
    if (FPanSliderProfiles) FPanSliderProfiles->Flush();
    if (FPanSetProfiles) FPanSetProfiles->Flush();
    SaveStorages();
}

// ---- stored values ----------------------------------------------------------------------------------

void TFrColors::RestoreStorages() {
    if (!FModel) return;
    auto restore = [this](TIniFile* ini, TSettingStore store, bool scrambled) {
        if (!ini) return;
        TSettingValues values;
        for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soColors)) {
            if (!StoresIn(d.Store, store)) continue;
            const std::string key = SettingStoredKey(d);
            const std::string fileKey = scrambled ? ScramblePropertyName(key) : key;
            if (!ini->ValueExists(kSection, fileKey)) continue;
            const std::string text = ini->ReadString(kSection, fileKey, "");
            // Out of its range or not a number: the row keeps its default, the console says so.
            const std::optional<TSettingId> id = FModel->Find(TSettingOwner::soColors, d.Name);
            const std::optional<double> v = id ? FModel->ParseValue(*id, text) : std::nullopt;
            if (!v || !std::isfinite(*v) || *v < FModel->Min(*id) || *v > FModel->Max(*id)) {
                if (Console) Console->Display("FrColors: stored value skipped, default kept: " + key + " = " + text, 1);
                continue;
            }
            values[key] = text;
        }
        const TRestoreReport r = FModel->Restore(TSettingOwner::soColors, store, values);
        // A value that does not parse or fit keeps its default; the console says which.
        for (const std::string& e : r.Errors)
            if (Console) Console->Display("FrColors: stored value skipped, default kept: " + e, 1);
    };
    restore(FMainIni, TSettingStore::stMain, true);
    restore(FCasualIni, TSettingStore::stExtra, false);
    ApplyAlphaRestored();
    FSavedScrollPos = FModel->Int(TColorsCtl::ScrollPos);
    FSavedColorSourceIndex = FModel->Int(TColorsCtl::ColorSourceIndex);
    ApplyEyeDropperSwitches();
    // The notice shows on a first run only.
    FShownOncePressureSensitiveLoading = FModel->Bool(TColorsCtl::ShownPressureSensitiveLoading) || SettingsFileExisted;
}

void TFrColors::SaveStorages() {
    if (!FModel) return;
    FModel->SetValueSilently(TColorsCtl::ScrollPos, ScrollBox()->verticalScrollBar()->value());
    FModel->SetValueSilently(TColorsCtl::ColorSourceIndex, FPages->currentIndex());
    FModel->SetValueSilently(TColorsCtl::ShownPressureSensitiveLoading, FShownOncePressureSensitiveLoading ? 1 : 0);
    FModel->SetValueSilently(TColorsCtl::scExPanel_Loading, FPanelLoading->RolledUp() ? 1 : 0);
    if (TFrameProfileManager* f = ProfileManager())
        if (FMyOnAfterShowCalled) FModel->SetValueSilently(TColorsCtl::ProfileManagerHeight, f->QuickAccessRowCount());
    auto save = [this](TIniFile* ini, TSettingStore store, bool scrambled) {
        if (!ini) return;
        for (const auto& [key, text] : FModel->Save(TSettingOwner::soColors, store))
            ini->WriteString(kSection, scrambled ? ScramblePropertyName(key) : key, text);
    };
    save(FMainIni, TSettingStore::stMain, true);
    save(FCasualIni, TSettingStore::stExtra, false);
}

// ---- properties -------------------------------------------------------------------------------------

TColorSourceUI TFrColors::ColorSourceUI() const {
    return static_cast<TColorSourceUI>(FPages->currentIndex());
}

void TFrColors::SetColorSourceUI(TColorSourceUI Source) {
    if (Source >= 0 && Source < FPages->count()) FPages->setCurrentIndex(Source);
}

bool TFrColors::ColorPickupBlendEnabled() const {
    return FColorPickupBlend1->isChecked();
}

void TFrColors::SetColorPickupBlendEnabled(bool V) {
    FColorPickupBlend1->setChecked(V);
}

void TFrColors::SetRYBMode(bool V) {
    if (V == FRYBMode) return;
    FRYBMode = V;
    FHexa->SetRYBMode(V);
    FHSLRingPicker->SetRYBMode(V);
    FGradient.SetRYBMode(V);
    FGradientBase.SetRYBMode(V);
    FWacomGradient.SetRYBMode(V);
    if (BrushHead) BrushHead->BrushLoading->RYBMode = V;
    // The thumbnails follow the mapping: the pan sets and the colour-loading presets are read again
    // (each current one first kept in its preset, so nothing the user did is lost).
    if (FInitialized) {
        RestorePanSetsAgain();
        if (RestoreLoadingPresets) RestoreLoadingPresets();
    }
}

void TFrColors::RYBCornersChanged() {
    FHexa->PaintPicture();
    FHexa->update();
    FHSLRingPicker->UpdateRendering();
    // In RYB mode the loading bars (and the brush's loading texture) show the cube too.
    FGradient.RefreshRYB();
    FGradientBase.RefreshRYB();
    FWacomGradient.RefreshRYB();
}

void TFrColors::SetBetaFeature(int Level) {
    FBetaFeature = Level;
    UpdateUIbyBetaLevel(Level);
}

void TFrColors::SetSystemMode(TSystemMode Mode) {
    // The settings window hands every mode change to its frames: the panel adapts at once.
    UpdateUIbyMode(Mode, FUserLevel);
}

void TFrColors::SetDPIScale(float Scale) {
    if (Scale == DPIScale() && FInitialized) return;
    TToolFrame::SetDPIScale(Scale);
    FHexa->SetSliderWidth(int(std::nearbyint(8.0 * Scale)));
    FHexa->SetDPIScale(Scale);
    FPressureBar->setFixedHeight(std::max(1, int(std::nearbyint(3.0 * Scale))));
    FPreview->SetDPIScale(Scale);
    UIDragger.SetDPIScale(Scale > 0 ? Scale : 1.0f);
    if (FInitialized) LoadingBarLayout();
    FSlidersPalette->SetCellSize(int(std::nearbyint(30.0 * Scale)));
    FPansPalette->SetCellSize(int(std::nearbyint((FOnAfterShowCalled ? FPanSizeTag : 32) * Scale)));
    FWacomPalette->SetCellSize(int(std::nearbyint(60.0 * Scale)));
    if (FInitialized && FPanSetProfiles)
        for (int i = 0; i < FPanSetProfiles->ProfileCount(); ++i)
            if (i == FPanSetProfiles->CurrentProfile()) UpdatePanSetThumbnail(i);
    FRGBSelector->SetDPIScale(Scale);
    if (FInitialized) FHexa->DoRealign();
    if (FQuickAccessSplitter) ApplyQuickAccessRowHeight();
}

void TFrColors::ApplyQuickAccessRowHeight() {
    TFrameProfileManager* f = ProfileManager();
    if (!f) return;
    const float s = DPIScale() > 0 ? DPIScale() : 1.0f;
    const int h = std::max(1, int(std::lround(16.0 * s)));
    f->SetNodeHeight(h, QSize(int(std::lround(64.0 * s)), h));
    if (!FQuickAccessSplitter) {
        // The preset bar above a splitter, the panel's groups below it.
        auto* l = qobject_cast<QVBoxLayout*>(layout());
        if (!l || l->indexOf(f) < 0) return;
        FQuickAccessSplitter = new QSplitter(Qt::Vertical, this);
        FQuickAccessSplitter->setObjectName("JvOutlookSplitter_ColorQuickAccess");
        FQuickAccessSplitter->setAccessibleName(Tr("Drag to Resize Quick Access Panel"));
        FQuickAccessSplitter->setChildrenCollapsible(false);
        FQuickAccessSplitter->setHandleWidth(std::max(4, int(std::lround(5.0 * s))));
        l->removeWidget(f);
        l->removeWidget(ScrollBox());
        FQuickAccessSplitter->addWidget(f);
        FQuickAccessSplitter->addWidget(ScrollBox());
        FQuickAccessSplitter->setStretchFactor(1, 1);
        l->insertWidget(0, FQuickAccessSplitter, 1);
        // The handles (the first one, before the bar, never shows) read by what they do.
        for (int i = 0; i < FQuickAccessSplitter->count(); ++i)
            if (QSplitterHandle* hnd = FQuickAccessSplitter->handle(i)) {
                hnd->setToolTip(Tr("Drag to Resize Quick Access Panel"));
                hnd->setAccessibleName(Tr("Drag to Resize Quick Access Panel"));
            }
        connect(FQuickAccessSplitter, &QSplitter::splitterMoved, this, [this] { QuickAccessSplitterMoved(true); });
    }
    QuickAccessSplitterMoved(false);
}

void TFrColors::QuickAccessSplitterMoved(bool FromDrag) {
    // The bar snaps to whole rows; between drags it may grow up to 64 rows or shrink to none.
    TFrameProfileManager* f = ProfileManager();
    if (!f || !FQuickAccessSplitter || !f->QuickAccessEnabled()) return;
    const int top = f->Panel_Top->sizeHint().height();
    const int frame = 2 * f->VSTQuickAccess->frameWidth();
    if (FromDrag) {
        const int sizes0 = FQuickAccessSplitter->sizes().value(0, f->height());
        const int rows = std::clamp(int(std::lround(double(sizes0 - top - frame) / f->NodeHeight())), 0, 64);
        f->SetQuickAccessRowCount(rows);
    } else {
        f->SetQuickAccessRowCount(f->QuickAccessRowCount());
    }
    const int h = f->height();
    f->setMinimumHeight(top);
    f->setMaximumHeight(top + frame + 64 * f->NodeHeight());
    QList<int> sz = FQuickAccessSplitter->sizes();
    if (sz.size() == 2 && sz[0] != h) {
        const int total = sz[0] + sz[1];
        FQuickAccessSplitter->setSizes({h, std::max(0, total - h)});
    }
}

// ---- mode, level, layout ----------------------------------------------------------------------------

void TFrColors::UpdateUIbyMode(TSystemMode Mode, int UserLevel) {
    FSystemMode = Mode;
    FUserLevel = UserLevel;
    FPressureBar->setVisible(!LiteMode());
    UpdateColorSourceTabs(LiteMode(), false, UserLevel);
    if (!FPages->isTabVisible(FPages->currentIndex())) FPages->setCurrentIndex(csHex);
    UpdateAlphaUIbyMode();
    FitUIControls();
}

void TFrColors::UpdateColorSourceTabs(bool Lite, bool Consumption, int) {
    // Lite modes show the hexagon page alone; otherwise the built pages show their tabs (the sliders
    // page from beta level 1).
    for (int i = csEyeDropper; i < FPages->count(); ++i)
        FPages->setTabVisible(i, !Lite && (i == csWheel || i == csEyeDropper || i == csPans ||
                                           (i == kSlidersPage && FBetaFeature >= 1)));
    if (Lite) FPages->setCurrentIndex(csHex);
    FitSourceTabs();
    FPanelConsumption->setVisible(Consumption);
    FHexa->DoRealign();
}

void TFrColors::UpdateUIbyBetaLevel(int Level) {
    // The sliders' tab from level 1; the loading-bar menu and the alpha groups come with their
    // controls, and the wetness row stays under the picker.
    FPages->setTabVisible(kSlidersPage, Level >= 1 && !LiteMode());
    if (!FPages->isTabVisible(FPages->currentIndex())) FPages->setCurrentIndex(csHex);
    FitSourceTabs();
    UpdateAlphaUIbyBetaLevel(Level);
    FitUIControls();
}

void TFrColors::FitUIControls() {
    FPanelLoading->Client()->adjustSize();
}

void TFrColors::FitSourceTabs() {
    if (!FPages || FSourceCaptions.size() != FPages->count()) return;
    QTabBar* bar = FPages->tabBar();
    // The row's width on one line: each shown caption and the style's room around it.
    const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) + 12;
    int oneLine = 0;
    for (int i = 0; i < FPages->count(); ++i)
        if (FPages->isTabVisible(i)) oneLine += bar->fontMetrics().horizontalAdvance(Tr(FSourceCaptions[i].toStdString())) + room;
    // The width the scroll box leaves the tabs (its content's margins around the page control).
    int width = FPages->width() > 0 ? FPages->width() : bar->width();
    if (QWidget* content = ScrollBox()->widget(); content && content->width() > 0 && FPages->width() > 0)
        width = ScrollBox()->viewport()->width() - (content->width() - FPages->width());
    // The last tab keeps a little room to the panel's edge, each caption to its tab's border.
    constexpr int kEdgeGap = 6;
    constexpr int kLeastTabRoom = 3;
    width -= kEdgeGap;
    const bool wrap = oneLine > width;
    // Whole captions: the bar neither elides nor scrolls them.
    bar->setElideMode(Qt::ElideNone);
    bar->setUsesScrollButtons(false);
    const int height = (wrap ? 2 : 1) * bar->fontMetrics().lineSpacing() + 6;
    for (int i = 0; i < FPages->count(); ++i) {
        QString caption = Tr(FSourceCaptions[i].toStdString());
        if (wrap) caption.replace(' ', '\n');
        if (FPages->tabText(i) != caption) FPages->setTabText(i, caption);
        // A hidden page keeps its size out of the stack's minimum (the sliders are wide).
        QWidget* page = FPages->widget(i);
        const QSizePolicy::Policy h = FPages->isTabVisible(i) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        if (page->sizePolicy().horizontalPolicy() != h)
            page->setSizePolicy(h, page->sizePolicy().verticalPolicy());
    }
    // Until the row fits the panel, the room beside each caption shrinks to 3 px, then the captions'
    // size (long single words, as in German); the room never goes under 3 px, so no caption touches
    // its tab's border. A caption that still does not fit is shortened, its hint and the page's name
    // keep it whole.
    bool fits = false;
    // The page's font is sized in points or, scaled with the panel, in pixels.
    const double points = FPages->font().pointSizeF();
    const int pixels = FPages->font().pixelSize();
    for (const double scale : {1.0, 0.9, 0.8, 0.75, 0.7})
        for (int pad = 5; pad >= kLeastTabRoom && !fits; --pad) {
            QString sheet = QString("QTabBar::tab { padding: 2px %1px; height: %2px; }").arg(pad).arg(height);
            if (scale < 1.0 && points > 0)
                sheet = QString("QTabBar { font-size: %1pt; } ").arg(points * scale, 0, 'f', 1) + sheet;
            else if (scale < 1.0 && pixels > 0)
                sheet = QString("QTabBar { font-size: %1px; } ").arg(std::max(1, int(std::lround(pixels * scale)))) +
                        sheet;
            if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
            // The tabs and the page control's frame around them (a page's own width aside).
            const auto* stack = FPages->findChild<QStackedWidget*>();
            const int frame = FPages->minimumSizeHint().width() -
                              std::max(bar->minimumSizeHint().width(), stack ? stack->minimumSizeHint().width() : 0);
            fits = bar->minimumSizeHint().width() + frame <= width;
        }
    if (!fits) bar->setElideMode(Qt::ElideRight);
}

void TFrColors::RerfeshScrollBox() {
    ScrollBox()->hide();
    ScrollBox()->show();
}

// ---- the wetness controls ---------------------------------------------------------------------------

void TFrColors::UpdateMasterWetnessGUI() {
    if (FModel && BrushHead)
        FModel->SetValueSilently(TColorsCtl::FrameSlider_Master_Wetness,
                                 BrushHead->BrushLoading->MasterWetness().FValue);
    UpdateWetnessLabel();
}

void TFrColors::UpdateWetnessLabel() {
    if (!BrushHead) return;
    const TBrushLoading& l = *BrushHead->BrushLoading;
    const TMasterWetness& m = l.MasterWetness();
    float w;
    if (l.EasyWetnessLevels()) {
        FLabelWetness->setText(QString::number(m.FEasyLevel));
        w = float(m.FEasyLevel) / float(m.LevelCount());
    } else {
        FLabelWetness->setText(QString::number(int(std::lround(m.FValue * 100))));
        w = m.FValue;
    }
    const int n = int(std::nearbyint(w * 100)) / 16 + 1; // 1-based, as the list counts
    if (n >= 1 && n <= kDropPictures && n - 1 != FDropPicture - 1) {
        FDropPicture = n;
        FWaterDrop->setPixmap(DropPixmap(26, n - 1));
    } else if (FDropPicture == 0) {
        FDropPicture = std::clamp(n, 1, kDropPictures);
        FWaterDrop->setPixmap(DropPixmap(26, FDropPicture - 1));
    }
    FLabelWetness->setAccessibleDescription(FLabelWetness->text());
}

// Towel and water source: the wetness as it was is kept for the release, and the brush is held.
void TFrColors::BeginWetnessAdjust() {
    ResetFromEraser();
    TMasterWetness& m = BrushHead->BrushLoading->MasterWetness();
    FLastMasterMoisture = m.FValue;
    FLastEasyLevel = m.FEasyLevel;
    m.StartAdjust();
    SceneCursor.SetLeftMouseButtonDown(true);
}

void TFrColors::TowelDown() {
    if (!BrushHead) return;
    BeginWetnessAdjust();
    FPaperTowelDown = true;
}

void TFrColors::TowelUp() {
    if (!FPaperTowelDown || !BrushHead) return;
    SceneCursor.SetLeftMouseButtonDown(false);
    FPaperTowelDown = false;
    TBrushLoading& l = *BrushHead->BrushLoading;
    TMasterWetness& m = l.MasterWetness();
    if (l.EasyWetnessLevels())
        m.SetEasyLevel(std::min(m.FEasyLevel, FLastEasyLevel - 1));
    else if (FLastMasterMoisture > 0.01f)
        m.SetWetness(std::min(FLastMasterMoisture - 0.01f, m.FValue));
    UpdateMasterWetnessGUI();
}

void TFrColors::WaterSourceDown() {
    if (!BrushHead) return;
    Debug("Image32_WateSourceMouseDown");
    BeginWetnessAdjust();
    FWaterSourceDown = true;
}

void TFrColors::WaterSourceUp() {
    if (!FWaterSourceDown || !BrushHead) return;
    Debug("Image32_WateSourceMouseUp");
    SceneCursor.SetLeftMouseButtonDown(false);
    FWaterSourceDown = false;
    TBrushLoading& l = *BrushHead->BrushLoading;
    TMasterWetness& m = l.MasterWetness();
    if (l.EasyWetnessLevels())
        m.SetEasyLevel(std::max(m.FEasyLevel, FLastEasyLevel + 1));
    else if (FLastMasterMoisture < 0.99f)
        m.SetWetness(std::max(FLastMasterMoisture + 0.01f, m.FValue));
    UpdateMasterWetnessGUI();
}

void TFrColors::DragWetness(int DeltaY) {
    if (!BrushHead || DeltaY == 0) return;
    TBrushLoading& l = *BrushHead->BrushLoading;
    // Upward movement adds water: 100 pixels are the whole range, one easy level per tenth of it.
    const float move = float(DeltaY) / 100.0f;
    if (l.EasyWetnessLevels()) {
        FDragAccum += move;
        while (std::abs(FDragAccum) >= 0.1f) {
            const int step = FDragAccum > 0 ? 1 : -1;
            l.MasterWetness().SetEasyLevel(l.MasterWetness().FEasyLevel + step);
            FDragAccum -= 0.1f * float(step);
        }
    } else {
        l.UserAdjustWetness(move, 1, 1);
    }
    UpdateMasterWetnessGUI();
}

// ---- loading ----------------------------------------------------------------------------------------

void TFrColors::ResetFromEraser() {
    if (FInitialized && Host.ResetFromEraser) {
        Host.ResetFromEraser();
        return;
    }
    if (BrushHead) BrushHead->Eraser.SetControl(ecOff);
}

void TFrColors::PrepareForColorPick() {
    // The "[Custom]" loading preset comes with the colour-loading presets.
    ResetFromEraser();
    if (BrushHead) BrushHead->ResetModeToNormal();
}

void TFrColors::LoadColorOnBrush(TColor Color, float Pressure, double DeltaTime) {
    FPreview->SetColor(Color);
    if (!BrushHead) return;
    const float alpha = FModel ? FModel->Float(TColorsCtl::FrameSlider_Alpha) : 1.0f;
    // With the nodes shown, a pick recolours the selected base node and loads nothing.
    if (FWithEditNodes && FGradientBase.HasSelection()) {
        const TColor32 a = TColor32(std::clamp(int(std::lround(alpha * 256.0f)), 0, 255));
        FGradientBase.SetColor((a << 24) | (WinColorToColor32(Color) & 0xFFFFFFu), FGradientBase.SelectedIndex());
        return;
    }
    BrushHead->BrushLoading->DabLoadColor(Color, alpha, Pressure, DeltaTime, AlphaModeMan.GetAlphaMode(), false,
                                          false);
}

void TFrColors::DabLoadingOnProgress(double DeltaTime) {
    // A held pan: with the brush-pen device in its direct-ellipse mode the pressure ramps up with
    // the time held, else it is the pen's.
    if (FPaletteMouseDown) {
        float pressure = SceneCursor.FPressure;
        if (Host.BrushPenTimeRamp && Host.BrushPenTimeRamp()) {
            DabLoadingEllipsedTime += float(DeltaTime);
            pressure = std::min(1.0f, DabLoadingEllipsedTime / std::max(DabLoadSpeed, 1e-6f));
        }
        LoadColorOnBrush(FmbColorPaletteSelectedColor, pressure, DeltaTime);
    }
    // The pickers: the hexagon while a press holds one of its cells.
    if (FPages->currentIndex() == csHex || LiteMode()) {
        if (FColorPickerMouseDown) LoadColorOnBrush(FHexa->SelectedColor(), SceneCursor.FPressure, DeltaTime);
    } else if (WheelSquareLoads()) {
        LoadColorOnBrush(FHSLRingPicker->SelectedColor(), SceneCursor.FPressure, DeltaTime);
    }
    // The sliders' palette while a cell is held.
    if (!FPaletteMouseDown && FPaletteSliderMouseDown && FSlidersPalette->SelectedCell() >= 0)
        LoadColorOnBrush(FSlidersPalette->GetSelectedColor(), SceneCursor.FPressure, DeltaTime);
    // The wetness sources act while held.
    if (BrushHead) {
        TBrushLoading& l = *BrushHead->BrushLoading;
        if (FPaperTowelDown)
            l.UserAdjustWetness(-1, SceneCursor.FPressure, DeltaTime);
        else if (FWaterSourceDown)
            l.UserAdjustWetness(+1, SceneCursor.FPressure, DeltaTime);
    }
    OnPressureChange();
}

bool TFrColors::WheelSquareLoads() const {
    return FPages->currentWidget() && FPages->currentWidget()->objectName() == "TabSheet_ColorWheel" &&
           !QuickPickerPoppedUp() && (FColorPickerMouseDown || SceneCursor.FPressure > 0) &&
           FHSLRingPicker->CursorOnSLPicker();
}

void TFrColors::FinishColorPick() {
    if (UpdateLoadingThumbnail) UpdateLoadingThumbnail();
    SceneCursor.SetPressure(0);
    OnPressureChange();
    if (Host.OnIntendToPaint) Host.OnIntendToPaint();
}

void TFrColors::OnPressureChange() {
    const bool overSquare = FPages->currentIndex() == csWheel && FHSLRingPicker->CursorOnSLPicker();
    const bool quickShowing = QuickPicker.Showing && QuickPicker.Showing();
    const float v =
        FColorPickerMouseDown || FPaletteMouseDown || FPaletteSliderMouseDown || overSquare || quickShowing
            ? SceneCursor.FPressure
            : 0.0f;
    const int shown = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 100));
    if (IsMouseOver() && FPressureBar->value() != shown) FPressureBar->setValue(shown);
    if (v == 0 && FPressureBar->value() != 0) FPressureBar->setValue(0);
    // The quick picker's bar while the pointer is over its picking area.
    if (QuickPicker.Pressure)
        QuickPicker.Pressure(QuickPicker.OnPickingArea && QuickPicker.OnPickingArea() ? shown : 0);
}

bool TFrColors::IsMouseOver() const {
    const QWidget* form = window();
    if (!form || !form->isVisible()) return false;
    return form->rect().contains(form->mapFromGlobal(QCursor::pos()));
}

// ---- the hexagon picker's press -----------------------------------------------------------------

void TFrColors::HexaMouseDown(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    PrepareForColorPick();
    Debug("HexaColorPickerMouseDown");
    if (!FHexa->ClickedOnComb()) return;
    FColorPickerMouseDown = true;
    SceneCursor.SetLeftMouseButtonDown(true);
    const QInputDevice::DeviceType device =
        E->pointingDevice() ? E->pointingDevice()->type() : QInputDevice::DeviceType::Mouse;
    const bool touch = device == QInputDevice::DeviceType::TouchScreen;
    const bool pen = FPenPress || device == QInputDevice::DeviceType::Stylus;
    Debug(touch ? "ClickedOnComb (Touch)" : pen ? "ClickedOnComb (Pen)" : "ClickedOnComb (Mouse)");
    if (touch) TouchStep("HexaColorPicker");
    // The notice waits for the release: a modal box inside a press can swallow the release.
    if (!FShownOncePressureSensitiveLoading) FNoticePending = true;
}

void TFrColors::HexaMouseMove(QMouseEvent*) {
    if (FColorPickerMouseDown && Host.ResetIdle) Host.ResetIdle();
}

void TFrColors::HexaMouseUp(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    Debug("HexaColorPickerMouseUp");
    const bool held = FColorPickerMouseDown;
    FColorPickerMouseDown = false;
    FPenPress = false;
    SceneCursor.SetLeftMouseButtonDown(false);
    if (held) FinishColorPick();
    if (FNoticePending) {
        FNoticePending = false;
        QTimer::singleShot(0, this, [this] { ShowPressureSensitiveNotice(); });
    }
}

// ---- the sliders page ------------------------------------------------------------------------------

void TFrColors::BuildSlidersPage() {
    QWidget* page = FPages->widget(kSlidersPage);
    auto* pl = static_cast<QVBoxLayout*>(page->layout());
    FRGBSelector = new TFrRGBSelector(page);
    FRGBSelector->setObjectName("FrRGBSelector");
    FRGBSelector->setMinimumHeight(170);
    pl->addWidget(FRGBSelector);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    FSlidersPalette = new TmbColorPalette(page);
    FSlidersPalette->setObjectName("mbColorPalette_Sliders");
    FSlidersPalette->setAccessibleName(Tr("Sliders' palette"));
    FSlidersPalette->SetCellSize(30);
    FSlidersPalette->SetHintFormat(Tr("Pressure-Sensitive Loading\rRGB (%r, %g, %b) Hex: %hex"));
    FSlidersPalette->SetColors(QStringList(kMissingCountPans, "clWhite"));
    row->addWidget(FSlidersPalette, 1);
    auto* options = new QToolButton(page);
    options->setObjectName("scGPCharGlyphButton_Palette");
    options->setText(QString::fromUtf8("\u2261"));
    options->setToolTip(Tr("Palette options"));
    options->setAccessibleName(Tr("Palette options"));
    options->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(options);
    menu->setObjectName("PM_SlidersPaletteOptions");
    QAction* copy = menu->addAction(Tr("Copy from HSL picker"));
    copy->setObjectName("CopyfromHSLpicker1");
    connect(copy, &QAction::triggered, this, [this] { CopyFromHSLPicker(); });
    options->setMenu(menu);
    row->addWidget(options, 0, Qt::AlignTop);
    pl->addLayout(row);
    pl->addStretch(1);
    FSlidersPalette->OnMouseDown = [this](QObject*, QMouseEvent* E) { SlidersPaletteMouseDown(E); };
    FSlidersPalette->OnMouseMove = [this](QObject*, QMouseEvent*) {
        if (Host.ResetIdle) Host.ResetIdle();
    };
    FSlidersPalette->OnMouseUp = [this](QObject*, QMouseEvent* E) { SlidersPaletteMouseUp(E); };
    FSlidersPalette->installEventFilter(this);
    FRGBSelector->OnChanged = [this](QObject*) { RGBSelectorChanged(); };
    // The palette's colours are one hidden preset of the "Pans2" kind.
    FPanSlidersStorage = PaletteStorage(FSlidersPalette);
}

void TFrColors::RGBSelectorChanged() {
    const TColor c = FRGBSelector->SelectedColor();
    FHSLRingPicker->SetSelectedColor(c);
    if (FSlidersPalette->SelectedCell() < 0 && FSlidersPalette->Count() > 0) FSlidersPalette->SetSelectedCell(0);
    FSlidersPalette->SetColorText(FSlidersPalette->SelectedCell(), c);
}

void TFrColors::CopyFromHSLPicker() {
    FRGBSelector->SetSelectedColor(FHSLRingPicker->SelectedColor());
}

void TFrColors::SlidersPaletteMouseDown(QMouseEvent* E) {
    PrepareForColorPick();
    Debug("ColorPaletteMouseDown");
    const bool left = E->button() == Qt::LeftButton;
    if (left && FSlidersPalette->CellUnderCursor() >= 0) {
        FPaletteSliderMouseDown = true;
        FRGBSelector->SetSelectedColor(FSlidersPalette->GetSelectedColor());
        FColorPickerMouseDown = true;
        // A different cell waits a moment before it loads, unless pressed hard.
        if (BrushHead) BrushHead->BrushLoading->SetNeedDelay(FSlidersPalette->PressedDifferentCell());
    }
    SceneCursor.SetLeftMouseButtonDown(left);
    if (FPaletteSliderMouseDown) {
        const QInputDevice::DeviceType device =
            E->pointingDevice() ? E->pointingDevice()->type() : QInputDevice::DeviceType::Mouse;
        if (device == QInputDevice::DeviceType::TouchScreen) TouchStep("ColorPalette");
        if (!FShownOncePressureSensitiveLoading) FNoticePending = true;
    }
}

void TFrColors::SlidersPaletteMouseUp(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    const bool held = FPaletteSliderMouseDown || FColorPickerMouseDown;
    FPaletteSliderMouseDown = false;
    FColorPickerMouseDown = false;
    FPenPress = false;
    if (BrushHead) BrushHead->BrushLoading->SetNeedDelay(false);
    SceneCursor.SetLeftMouseButtonDown(false);
    if (held) FinishColorPick();
    if (FNoticePending) {
        FNoticePending = false;
        QTimer::singleShot(0, this, [this] { ShowPressureSensitiveNotice(); });
    }
}

// ---- the colour wheel's press ---------------------------------------------------------------------

void TFrColors::HSLRingPickerMouseDown(QMouseEvent* E) {
    PrepareForColorPick();
    Debug("HSLRingPickerMouseDown");
    if (E->button() != Qt::LeftButton || !FHSLRingPicker->CursorOnSLPicker()) return;
    FColorPickerMouseDown = true;
    SceneCursor.SetLeftMouseButtonDown(true);
    const QInputDevice::DeviceType device =
        E->pointingDevice() ? E->pointingDevice()->type() : QInputDevice::DeviceType::Mouse;
    if (device == QInputDevice::DeviceType::TouchScreen) TouchStep("HSLRingPicker");
    if (!FShownOncePressureSensitiveLoading) FNoticePending = true;
}

void TFrColors::HSLRingPickerMouseMove(QMouseEvent*) {
    if (FColorPickerMouseDown && Host.ResetIdle) Host.ResetIdle();
}

void TFrColors::HSLRingPickerMouseUp(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    Debug("HSLRingPickerMouseUp");
    FColorPickerMouseDown = false;
    FPenPress = false;
    SceneCursor.SetLeftMouseButtonDown(false);
    FinishColorPick();
    if (FNoticePending) {
        FNoticePending = false;
        QTimer::singleShot(0, this, [this] { ShowPressureSensitiveNotice(); });
    }
}

void TFrColors::TouchStep(const char* Source) {
    Debug(std::string(Source) + "(Touch)");
    SceneCursor.SetPressure(0.55f);
    DabLoadingOnProgress(500);
}

void TFrColors::ShowPressureSensitiveNotice() {
    if (FShownOncePressureSensitiveLoading) return;
    FShownOncePressureSensitiveLoading = true;
    const std::string caption = _("Pressure-Sensitive Loading");
    const std::string text = std::string(_("Please be aware our color loading is pressure-sensitive.")) + " " +
                             _("Press stylus harder to load color more deeply into brush.");
    if (Host.ShowInformation)
        Host.ShowInformation(caption, text);
    else
        ShowMessageBox(TMsgKind::mkInformation, caption, text);
}

void TFrColors::Debug(const std::string& Line) const {
    if (Console && Host.DebugMode && Host.DebugMode()) Console->Display(Line);
}

// ---- events --------------------------------------------------------------------------------------

bool TFrColors::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type t = E->type();
    if (Watched == FHexa || (FHSLRingPicker && Watched == FHSLRingPicker->SLPicker()) ||
        Watched == FSlidersPalette || Watched == FPansPalette || Watched == FWacomPalette ||
        (QuickPicker.Square && Watched == QuickPicker.Square.data())) {
        // A pen over the picker: its pressure reaches the scene cursor; the event stays unaccepted
        // so the picker gets the mouse press Qt makes of it.
        if (t == QEvent::TabletPress || t == QEvent::TabletMove || t == QEvent::TabletRelease) {
            auto* te = static_cast<QTabletEvent*>(E);
            if (t == QEvent::TabletPress) FPenPress = true;
            SceneCursor.SetPressure(t == QEvent::TabletRelease ? 0.0f : PenPressure(float(te->pressure())));
            OnPressureChange();
            E->ignore();
            return false;
        }
        return false;
    }
    if (Watched == FPages && t == QEvent::MouseMove) {
        // Over the sources the scroll box takes the wheel; a held button keeps the program awake.
        if (!Host.AppInForeground || Host.AppInForeground()) ScrollBox()->setFocus(Qt::MouseFocusReason);
        if ((static_cast<QMouseEvent*>(E)->buttons() & Qt::LeftButton) && Host.ResetIdle) Host.ResetIdle();
        return false;
    }
    if (Watched == ScrollBox()->viewport() && t == QEvent::Resize) {
        FitSourceTabs();
        return false;
    }
    if (Watched == FPages->tabBar() && t == QEvent::Wheel) {
        // The wheel steps to the next shown tab: a hidden page (the sliders, the hexagon in the
        // simple mode) is never reached by it.
        const QPoint d = static_cast<QWheelEvent*>(E)->angleDelta();
        const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        QTabBar* bar = FPages->tabBar();
        const int step = delta > 0 ? -1 : 1;
        if (delta != 0)
            for (int i = bar->currentIndex() + step; i >= 0 && i < bar->count(); i += step)
                if (bar->isTabVisible(i) && bar->isTabEnabled(i)) {
                    bar->setCurrentIndex(i);
                    break;
                }
        E->accept();
        return true;
    }
    if (Watched == FPages && t == QEvent::Resize) {
        if (FPages->width() != LSaveWidth) {
            LSaveWidth = FPages->width();
            FPages->tabBar()->setExpanding(true); // the tabs spread over the new width
            FitSourceTabs();
        }
        return false;
    }
    return QWidget::eventFilter(Watched, E);
}

// A palette's colours and names as one preset of the "Pans2" kind.
std::unique_ptr<TPanSlidersStorage> TFrColors::PaletteStorage(TmbColorPalette* Palette) {
    return std::make_unique<TPanSlidersStorage>(
        [Palette] {
            TPanSliderColors c;
            for (int i = 0; i < Palette->Count(); ++i) {
                c.Colors.push_back(Palette->GetColor(i));
                c.Names.push_back(i < Palette->Names().size() ? Palette->Names()[i].toStdString() : "");
            }
            return c;
        },
        [Palette](const TPanSliderColors& c) {
            QStringList colours, names;
            for (size_t i = 0; i < c.Colors.size(); ++i) {
                colours << QString::fromStdString(ColorToText(c.Colors[i]));
                names << QString::fromStdString(i < c.Names.size() ? c.Names[i] : std::string());
            }
            Palette->SetNames(names);
            Palette->SetColors(colours);
        });
}

} // namespace lw
