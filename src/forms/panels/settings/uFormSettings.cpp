#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>

#include "uBlurPassMan.h"
#include "uChromeTabs.h"
#include "uClock.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormColors.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uFrameProfileManager.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uUtilsText.h"

namespace lw {

TFormSettings* FormSettings = nullptr;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// Page titles (the pages' hints) and the strip's hotkeys, in page order.
constexpr const char* PageTitles[7] = {"Paper Material", "Paper Operation", "Layers", "Brush",
                                       "Paint Load",     "App Menu",        "Debug"};
constexpr const char* PageNames[7] = {"TabSheet_PaperMat", "TabSheet_PaperOp", "TabSheet_Layers",
                                      "TabSheet_Brushes",  "TabSheet_Colors",  "TabSheet_App",
                                      "TabSheet_Debug"};
constexpr const char* PageHotkeys[7] = {" (F3)", " (F4)", " (F5)", " (F6)", " (F7)", " (F2)", ""};
constexpr int AppMenuImage = 5;
constexpr int DebugImage = 6;

// The format with each "%s" or "%d" replaced by the next argument.
std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args) {
    std::string out;
    auto arg = Args.begin();
    for (size_t i = 0; i < Format.size(); ++i) {
        if (Format[i] == '%' && i + 1 < Format.size() && (Format[i + 1] == 's' || Format[i + 1] == 'd') &&
            arg != Args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += Format[i];
        }
    }
    return out;
}

template <class F, class... A>
void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
template <class R, class F>
R Ask(const F& f, R def) {
    return f ? f() : def;
}

} // namespace

// Every key and pointer event of the application resets the main window's idle timer, unless the
// brush is on the paper or the brush-pen device has just stopped. The filter never takes an event.
class TFormSettings::TIdleFilter : public QObject {
public:
    explicit TIdleFilter(TFormSettings& W) : FW(W) {}
    bool eventFilter(QObject*, QEvent* E) override {
        switch (E->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (!Ask(FW.Host.BrushTouchesPaper, false) && !Ask(FW.Host.BrushPenJustStopped, false))
                Run(FW.Host.ResetIdle);
            break;
        default:
            break;
        }
        return false;
    }

private:
    TFormSettings& FW;
};

// ---- creation ----------------------------------------------------------------------------------------

TFormSettings::TFormSettings(TSettingsModel* Model, QWidget* Owner) : TFormDockable(Owner), FModel(Model) {
    FormCreate();
}

void TFormSettings::Splash(const std::string& Text) {
    Run(OnSplashStatus, Text);
}

void TFormSettings::SplashAppend(const std::string& Text) {
    Run(OnSplashAppend, Text);
}

void TFormSettings::FormCreate() {
    SplashAppend(".1");
    setObjectName("FormSettings");
    setAccessibleName(Tr("Control Panel"));
    setMaximumWidth(QWIDGETSIZE_MAX);
    FSystemMode = smFull;
    TFormDockable::SetDPIScale(1.0f);
    auto makeTimer = [this](uint32_t ms, void (TFormSettings::*fn)()) {
        std::unique_ptr<TTimer> t = Clock().CreateTimer();
        t->SetEnabled(false);
        t->SetInterval(ms);
        t->OnTimer = [this, fn](TTimer&) { (this->*fn)(); };
        return t;
    };
    FTimer100 = makeTimer(100, &TFormSettings::Timer100Timer);
    FTimer1000 = makeTimer(1000, &TFormSettings::Timer1000Timer);
    FTimer3000 = makeTimer(3000, &TFormSettings::Timer3000Timer);
    SplashAppend(".2");
    FTimerRecreateThumbnailRelay = Clock().CreateTimer();
    FTimerRecreateThumbnailRelay->SetEnabled(false);
    FTimerRecreateThumbnailRelay->SetInterval(1000);
    FTimerRecreateThumbnailRelay->OnTimer = [this](TTimer& t) {
        t.SetEnabled(false);
        Run(Host.PushPauseGPU);
        try {
            Run(Host.RecreateThumbnailCache);
        } catch (...) {
            Run(Host.PopPauseGPU);
            throw;
        }
        Run(Host.PopPauseGPU);
    };
    CreatePages();
    CreateMenu();
    CreateTabs();
    CreateUserLevelControls();
    CreateInputGroup();
    FBrushUILevel = -1;
    FUpdatedUserLevelAtLeastOnce = false;
    if (FModel)
        for (TSettingId group : {TSettingId(TSettingsCtl::scExPanel_Rendering_Adv),
                                 TSettingId(TSettingsCtl::scExPanel_UI_Adv),
                                 TSettingId(TSettingsCtl::scExPanel_HiddenFeatures)})
            FModel->SetValueSilently(group, 1);
    SetUseResizeBox(true);
    CloseButton()->setToolTip(Tr("Exit Fullscreen (F11)"));
    CloseButton()->setAccessibleName(Tr("Exit Fullscreen (F11)"));
    CloseButton()->hide();
    disconnect(CloseButton(), &QAbstractButton::clicked, this, nullptr);
    connect(CloseButton(), &QAbstractButton::clicked, this, [this] { CloseButtonClick(); });
    ButtonCaption()->setAccessibleName(Tr("Panel menu"));
    SplashAppend(".3");
    UpdateNormalCaption();
}

void TFormSettings::CreatePages() {
    auto* l = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FChromeTabs = new TChromeTabs(ClientPanel());
    FPageControlMain = new QTabWidget(ClientPanel());
    FPageControlMain->setObjectName("PageControlMain");
    FPageControlMain->setAccessibleName(Tr("Tool pages"));
    FPageControlMain->setDocumentMode(true);
    for (int i = 0; i < 7; ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(PageNames[i]);
        sheet->setToolTip(Tr(PageTitles[i]));
        sheet->setAccessibleName(Tr(PageTitles[i]));
        auto* sl = new QVBoxLayout(sheet);
        sl->setContentsMargins(0, 0, 0, 0);
        FTabSheets[i] = sheet;
        FPageControlMain->addTab(sheet, Tr(PageTitles[i]));
        const int t = FChromeTabs->addTab(Tr(PageTitles[i]) + PageHotkeys[i]);
        FChromeTabs->setTabData(t, i);
        FChromeTabs->setTabToolTip(t, Tr(PageTitles[i]));
    }
    FChromeTabs->setTabVisible(DebugImage, false);
    FTabSheets[DebugImage]->setProperty("Tag", 3);
    auto makeScroll = [](QWidget* sheet, const char* name, const QString& title) {
        auto* box = new QScrollArea(sheet);
        box->setObjectName(name);
        box->setAccessibleName(title);
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setObjectName(QString(name) + "_Content");
        auto* cl = new QVBoxLayout(content);
        cl->addStretch(1);
        box->setWidget(content);
        sheet->layout()->addWidget(box);
        return box;
    };
    FScrollBoxAppMenu = makeScroll(FTabSheets[AppMenuImage], "ScrollBox_AppMenu", Tr("App Menu"));
    FScrollBoxDebug = makeScroll(FTabSheets[DebugImage], "ScrollBox_Debug", Tr("Debug"));
    FLabelUndoMemFree = new QLabel(FScrollBoxDebug->widget());
    FLabelUndoMemFree->setObjectName("Label_Undo_Mem_Free");
    static_cast<QVBoxLayout*>(FScrollBoxDebug->widget()->layout())->insertWidget(0, FLabelUndoMemFree);
    l->addWidget(FChromeTabs);
    l->addWidget(FPageControlMain, 1);
    DPIChangeNotice()->raise();
    l->addWidget(DPIChangeNotice());
    DPIChangeNotice()->hide();

    FChromeTabs->OnTabDragDrop = [this](int X, int Y, int Tab, bool& C, int& O) {
        ChromeTabsTabDragDrop(X, Y, Tab, C, O);
    };
    FChromeTabs->OnDblClick = [this] {
        const int t = FChromeTabs->currentIndex();
        if (t >= 0 && FChromeTabs->ImageIndex(t) == mtColors)
            QApplication::postEvent(this, new QEvent(ToggleSimpleModeEvent()));
    };
    FChromeTabs->OnStripMouseMove = [this] {
        if (RolledUp()) ShowUnrolled();
    };
    connect(FChromeTabs, &QTabBar::currentChanged, this, [this](int t) {
        if (t >= 0) ChromeTabsActiveTabChanged(t);
    });
    connect(FPageControlMain, &QTabWidget::currentChanged, this, [this](int page) {
        if (FUseChromeTabs) return;
        Run(OnMainPageChange, page);
        if (FInitialized) PageControlMainChange();
    });
}

void TFormSettings::CreateMenu() {
    FSeparateTabs1 = PM()->addMenu(Tr("Separate Windows"));
    FSeparateTabs1->setObjectName("SeparateTabs1");
    const char* names[ToolTabCount] = {"PaperMaterial1", "PaperOperation1", "Layers1", "Brush1",
                                       "Colors1",        "SFX1",            "OilPaint1"};
    const char* captions[ToolTabCount] = {"Paper Material", "Paper Operation", "Layers", "Brush",
                                          "Paint Load",     "SFX",             "Oil Paint"};
    for (int i = 0; i < ToolTabCount; ++i) {
        QAction* a = FSeparateTabs1->addAction(Tr(captions[i]));
        a->setObjectName(names[i]);
        a->setCheckable(true);
        FSeparateItems[i] = a;
        connect(a, &QAction::triggered, this,
                [this, i](bool checked) { SetSeparateTabs(static_cast<TMainTabs>(i), checked); });
    }
    FSeparateItems[mtSFX]->setVisible(false);
    QAction* console = FSeparateTabs1->addAction(Tr("Console"));
    console->setObjectName("Console1");
    console->setCheckable(true);
    FAlignWindowRight1 = PM()->addAction(Tr("Align right"));
    FAlignWindowRight1->setObjectName("AlignWindowRight1");
    FAlignWindowRight1->setCheckable(true);
    FAlignWindowRight1->setChecked(true);
}

void TFormSettings::CreateTabs() {
    auto make = [this](TMainTabs tab, TToolFrame* frame, TToolHost* host, bool tick) {
        FFrames[tab] = frame;
        FHosts[tab] = host;
        host->SetContentFrame(frame);
        host->WireFrame();
        host->OnDockBack = [this](TMainTabs page) { DockHostBack(page); };
        host->OnUpdateThumbnailDimensions = [this] { Run(Host.UpdateThumbnailDimensions); };
        if (tick) SplashAppend(".");
    };
    make(mtBrush, new TFrBrush(FModel), new TFormBrush(this), true);
    make(mtColors, new TFrColors, new TFormColors(this), true);
    make(mtPaperOp, new TFrPaperOp, new TFormPaperOp(this), true);
    make(mtPaperMat, new TFrPaperMat, new TFormPaperMat(this), true);
    make(mtLayers, new TFrLayers(FModel), new TFormLayers(this), true);
    make(mtSFX, new TFrSFX, new TFormSFX(this), false);
    make(mtOilPaint, new TFrOilPaint, new TFormOilPaint(this), false);
    for (int i = mtPaperMat; i <= mtColors; ++i) {
        TToolHost* h = FHosts[i];
        h->ChromeTabBar = FChromeTabs;
        h->ChromeTabIndex = FChromeTabs->TabOfImageIndex(i);
        h->UseChromeTab = FChromeTabs->isVisible() || !FChromeTabs->isHidden();
        h->OnChromeTabVisibleChange = [this](TFormDockable&) {
            if (!FInitialized) return;
            ChromeTabsResize();
            FChromeTabs->resize(FChromeTabs->width() + 1, FChromeTabs->height()); // a relayout kick
        };
        h->DockToPageControl(FPageControlMain, FTabSheets[i], false);
    }
    for (TToolHost* h : FHosts)
        if (h) h->ClientPanel()->setAutoFillBackground(true);
}

void TFormSettings::AttachPresetFrames(TProfileSets& Sets) {
    const std::map<std::string, TMainTabs> owners = {
        {"Colors", mtColors}, {"Brush", mtBrush}, {"Paper", mtPaperMat}, {"PaperUsage", mtPaperOp}, {"SFX", mtSFX}};
    for (auto& bound : Sets.All()) {
        auto* frame = new TFrameProfileManager(*bound.Manager);
        frame->setObjectName(QString("FrameProfileManager_") + bound.Kind->ProfileType);
        frame->SetCaption(Tr(bound.Kind->ProfileType));
        frame->SetQuickAccessEnabled(bound.Kind->QuickAccessRows > 0);
        frame->RestoreQuickAccessRow(bound.Kind->QuickAccessRows, true);
        const auto it = owners.find(bound.Kind->ProfileType);
        if (it != owners.end() && !FFrames[it->second]->ProfileManager()) {
            FFrames[it->second]->SetProfileManager(frame);
        } else {
            // A kind without a panel of its own shows in the application menu.
            auto* l = static_cast<QVBoxLayout*>(FScrollBoxAppMenu->widget()->layout());
            l->insertWidget(l->count() - 1, frame);
        }
    }
}

TFormSettings::~TFormSettings() {
    // FormDestroy.
    for (auto* t : {FTimer100.get(), FTimer1000.get(), FTimer3000.get()})
        t->SetEnabled(false);
    if (FIdleFilter) qApp->removeEventFilter(FIdleFilter.get());
    LanguageState.SetOnChange(nullptr);
    SetSizeBoxVisible(true);
    Run(Storages.Save);
    Run(Host.FreeAutoSaver);
    FTimerRecreateThumbnailRelay.reset();
    for (TMainTabs t : {mtSFX, mtOilPaint})
        if (FFrames[t]) {
            FFrames[t]->setParent(nullptr);
            delete FFrames[t];
            FFrames[t] = nullptr;
        }
    Run(Host.FreeWebService);
    if (FModel)
        for (int t : FModelTokens)
            FModel->Unsubscribe(t);
    if (FormSettings == this) FormSettings = nullptr;
}

QWidget* TFormSettings::TabSheet(int Index) const {
    return Index >= 0 && Index < 7 ? FTabSheets[Index] : nullptr;
}

// ---- initialisation ----------------------------------------------------------------------------------

bool TFormSettings::Init() {
    if (FatalErrorFlag && FatalErrorFlag()) return true;
    // 1-3
    TFormDockable::Init(Storages.Placement);
    SetAutoResetIdle(true);
    LanguageState.SetOnChange([this](void*) { OnSetLanguage(); });
    // 4: the language in effect, or the stored one where it differs.
    const int stored = Storages.LoadLanguage ? Storages.LoadLanguage() : -1;
    if (stored >= 0 && stored != LanguageState.Index) SetUILanguage(stored);
    // 5
    UpdateTabCaptions();
    UpdateButtonStates(true);
    // 6-10: the frames in their order, each host initialised.
    const float scale = 1.0f;
    Splash("FrColors");
    FFrames[mtColors]->Init(FBetaFeatures, scale);
    FHosts[mtColors]->TFormDockableRollUp::Init(FFrames[mtColors]->TopPanelHeight(), Storages.Placement, 265);
    Splash("FrBrush");
    FFrames[mtBrush]->Init(FBetaFeatures, scale);
    FHosts[mtBrush]->TFormDockableRollUp::Init(FFrames[mtBrush]->TopPanelHeight(), Storages.Placement, 265);
    Splash("FrLayers");
    FFrames[mtLayers]->Init(GetDefaultLayerCount(), scale);
    FHosts[mtLayers]->TFormDockable::Init(Storages.Placement);
    Splash("FrPaperOp");
    if (!FFrames[mtPaperOp]->Init(FBetaFeatures, scale)) return false;
    FHosts[mtPaperOp]->TFormDockable::Init(Storages.Placement);
    Splash("FrPaperMat");
    FFrames[mtPaperMat]->Init(FBetaFeatures, 1.0f);
    FHosts[mtPaperMat]->TFormDockableRollUp::Init(FFrames[mtPaperMat]->TopPanelHeight(), Storages.Placement,
                                                  265);
    FHosts[mtSFX]->TFormDockable::Init(Storages.Placement);
    FFrames[mtSFX]->Init(FBetaFeatures > 0, scale);
    FHosts[mtOilPaint]->TFormDockable::Init(Storages.Placement);
    FFrames[mtOilPaint]->Init(FBetaFeatures > 0, scale);
    // 11-12: rounded corners and the console's storage belong to the window platform and console.
    // 13
    SetUseChromeTabs(true);
    // 14
    Splash(_("DPI"));
    FChromeTabs->SetMaxTabWidth(42);
    // 15: the storages, each under its own guard.
    Splash(_("RestoreForm"));
    const std::pair<const char*, std::function<void()>*> restores[3] = {
        {"%s.JvBaseStorage.RestoreFormPlacement: %s", &Storages.RestorePlacement},
        {"%s.JvFormStorage.RestoreFormPlacement: %s", &Storages.RestoreMain},
        {"%s.JvFormStorageCasual.RestoreFormPlacement: %s", &Storages.RestoreCasual}};
    for (const auto& [format, restore] : restores) {
        try {
            Run(*restore);
        } catch (const std::exception& e) {
            TMessageRequest r;
            r.Kind = TMsgKind::mkError;
            r.Caption = "Lumiwash";
            r.Text = FormatText(_(format), {objectName().toStdString(), e.what()});
            r.Buttons = {StandardButton(mrOk)};
            Prompter().MessageBox(r);
        }
    }
    // 16: the handlers the later panel work hangs here run from the model's change handlers.
    if (FModel)
        for (TSettingId id : {TSettingId(TSettingsCtl::FrameSlider_Motion_Vector_Lerp),
                              TSettingId(TSettingsCtl::ComboBox_Blur_Mode)})
            FModel->RunChangeHandlers(id);
    // 17
    FChromeTabs->SetScaledMetrics(1.0f);
    // 18
    if (!FUpdatedUserLevelAtLeastOnce) ApplyUserLevel(std::max(0, FComboUserMode->currentIndex()));
    // 19
    Run(Host.SetSimSystemMode, smFull);
    Run(Host.SetLiteMode, false);
    // 20
    if (!SettingsFileExistedAtStart) FBrushTiltControl = tcStylus;
    // 21
    if (Console)
        for (TMainTabs t : {mtBrush, mtPaperMat, mtPaperOp})
            if (TFrameProfileManager* pm = FFrames[t]->ProfileManager())
                Console->Display(pm->objectName().toStdString() + ": " +
                                     pm->Manager().GetProfileName(pm->Manager().SelectedProfileIndex()),
                                 4);
    // 22-23
    Run(Host.EnableCaches);
    for (TMainTabs t : {mtBrush, mtPaperOp, mtPaperMat, mtLayers})
        FFrames[t]->ScrollBox()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 26
    Splash(_("Init color picker"));
    // 27
    OnRollUp = [this](TFormDockable&) { FPageControlMain->hide(); };
    OnUnroll = [this](TFormDockable&) { FPageControlMain->show(); };
    // 30: the acrylic alpha of the developer page (62 %), the brush-pen ellipse's height
    SetAcrylicBlurAlpha(static_cast<int>(std::lround(62 / 100.0 * 255)));
    if (FModel) FModel->SetFloat(TSettingsCtl::FrBarSpinEdit_BrushPenEllipseHeight, -0.01f);
    // 32: a first run starts with the advanced rendering group rolled up
    if (FModel && !SettingsFileExistedAtStart) FModel->SetBool(TSettingsCtl::scExPanel_Rendering_Adv, true);
    // 33
    if (FModel) FModel->SetFloat(TSettingsCtl::FrBarSpinEdit_FlowMask_MinCut, 0.0025f);
    // 34
    FInitialized = true;
    Run(Host.MarkBrushLoadingInitialized);
    ChromeTabsResize();
    return true;
}

void TFormSettings::DoAfterInputManagerCreated() {
    if (FModel) FModel->RunChangeHandlers(TSettingsCtl::ComboBoxEx_SurfaceTiltMode);
    // The stylus handler takes the tilt response and the pointer mode of the restored controls.
    ComboBoxEx_BrushTiltControlChange();
    BarSpinEdit_BrushTilt_AmplifyChange();
    BarSpinEdit_BrushTilt_StablizeChange();
}

void TFormSettings::DoAfterAppStart() {
    FTimer3000->SetEnabled(true);
    FTimer1000->SetEnabled(true);
    FTimer100->SetEnabled(true);
    FFrames[mtSFX]->DoAfterAppStart();
}

void TFormSettings::OnStrokeUp() {
    RefreshThumbnails(FSystemMode == smLite, false);
    UpdateActionIconEnabled();
}

void TFormSettings::ShutdownTimers() {
    for (auto* t : {FTimer100.get(), FTimer1000.get(), FTimer3000.get(), FTimerRecreateThumbnailRelay.get()})
        if (t) t->SetEnabled(false);
}

void TFormSettings::RefreshThumbnails(bool LayersOnly, bool Force) {
    if (UserLevelDev()) ApplyDebugTextureVisualization();
    if (!Force && !FTimer1000->Enabled()) return;
    Run(Host.RenderThumbnails, LayersOnly, Force);
}

void TFormSettings::RefreshThumbnailsNow(bool LayersOnly) {
    if (!FTimer1000->Enabled()) return;
    Run(Host.RenderThumbnailsNow, LayersOnly);
}

void TFormSettings::UpdateActionIconEnabled() {
    bool dib = false;
    if (const QMimeData* m = QGuiApplication::clipboard()->mimeData()) dib = m->hasImage();
    Run(Host.EnablePaste, dib);
}

// ---- first show and private events ----------------------------------------------------------------

void TFormSettings::showEvent(QShowEvent* E) {
    TFormDockable::showEvent(E);
    if (FFirstShowPending && FInitialized) {
        FFirstShowPending = false;
        FormShow();
    }
}

void TFormSettings::FormShow() {
    ++FFirstShowCount;
    // 1
    if (QScreen* s = screen()) TFormDockable::SetDPIScale(float(s->logicalDotsPerInch() / 96.0));
    Run(Host.UpdateThumbnailDimensions);
    // 2: every OpenGL context here blends
    Run(Host.EnableThumbMoistureShader, true);
    // 3: the language chosen at the first start shows in the language list
    if (!SettingsFileExistedAtStart) SetUILanguage(LanguageState.Index);
    // 4
    RefreshThumbnails(true, true);
    // 5
    FSetBoundsEnabled = true;
    FFrames[mtLayers]->MyOnShow();
    if (FPageControlMain->currentIndex() == mtPaperOp) FFrames[mtPaperOp]->FixUIAlginBug();
    Run(Host.UpdateThumbnailDimensions);
    FFrames[mtLayers]->RefreshUI();
    // 6
    if (FSystemMode == smLitePlus && FPageControlMain->currentIndex() == mtColors) {
        FChromeTabs->setTabVisible(mtColors, false);
        FChromeTabs->setCurrentIndex(mtPaperOp);
        FPageControlMain->setCurrentIndex(mtPaperOp);
    }
    // 7
    ChromeTabsResize();
    if (FChromeTabs->currentIndex() >= 0) ChromeTabsActiveTabChanged(FChromeTabs->currentIndex());
    if (AutoRollUp() && SavedClientHeight() > 0) resize(width(), SavedClientHeight());
}

void TFormSettings::WMRefreshAfterShow() {
    TFormDockable::WMRefreshAfterShow();
    if (!FInitialized) return;
    ++FAfterShowCount;
    for (TMainTabs t : {mtColors, mtBrush, mtPaperOp, mtPaperMat})
        FFrames[t]->MyOnAfterShow();
    if (!FSeparateTabs[mtLayers]) FFrames[mtLayers]->MyOnAfterShow();
    if (FPageControlMain->currentIndex() == AppMenuImage) FScrollBoxAppMenu->widget()->updateGeometry();
    FixUI();
    FChromeTabs->update();
}

bool TFormSettings::event(QEvent* E) {
    if (E->type() == ToggleSimpleModeEvent()) {
        static_cast<TFrColors*>(FFrames[mtColors])->ToggleSimplePaintingMode();
        return true;
    }
    return TFormDockable::event(E);
}

void TFormSettings::keyPressEvent(QKeyEvent* E) {
    // The brush panel's shape editor keeps its keys (arrows, Tab, Enter, Escape); elsewhere the keys
    // go the usual way, except that Escape never closes the panel.
    QWidget* f = focusWidget();
    if (f && f->objectName() == "EditGraph_TuftShape") {
        E->ignore();
        return;
    }
    if (E->key() == Qt::Key_Escape) {
        E->ignore();
        return;
    }
    if (FormKeyPress(f, E->text())) return;
    TFormDockable::keyPressEvent(E);
}

void TFormSettings::closeEvent(QCloseEvent* E) {
    // The panel lives for the whole run: only the program's quit closes it.
    if (AppQuitting) {
        TSCFormBase::closeEvent(E);
        return;
    }
    E->ignore();
}

// ---- tabs and separated windows ------------------------------------------------------------------------

void TFormSettings::UpdateTabCaptions() {
    for (int t = 0; t < FChromeTabs->count(); ++t) {
        const int image = FChromeTabs->ImageIndex(t);
        if (image < 0 || image >= 7) continue;
        if (image != DebugImage) FChromeTabs->setTabText(t, Tr(PageTitles[image]) + PageHotkeys[image]);
        FChromeTabs->setTabToolTip(t, Tr(PageTitles[image]));
    }
}

void TFormSettings::SetSeparateTabs(TMainTabs Index, bool Value) {
    if (Index < mtPaperMat || Index > mtOilPaint) return;
    TToolHost* h = FHosts[Index];
    // Already so: a restore that re-applies the state changes nothing.
    const bool floating = h->isVisible() && !h->IsDocked();
    const bool same = FSeparateTabs[Index] == Value && floating == Value;
    FSeparateTabs[Index] = Value;
    if (QAction* a = FSeparateItems[Index]) {
        const QSignalBlocker b(a);
        a->setChecked(Value);
    }
    Run(OnSeparateTabsChange, Index, Value);
    if (same) return;
    if (Index == mtSFX || Index == mtOilPaint) {
        if (Value)
            h->UnDock();
        else
            h->hide();
        return;
    }
    if (Value) {
        if (!FUseChromeTabs) FPageControlMain->setTabVisible(Index, false);
        h->SetChromeTabVisible(false);
        h->NofityJustDraggedOut();
        h->UnDock();
    } else {
        if (!h->IsDocked() || h->ContentFrame()->parentWidget() != FTabSheets[Index])
            h->DockToPageControl(FPageControlMain, FTabSheets[Index], FChromeTabs->isHidden());
        h->SetChromeTabVisible(true);
    }
}

void TFormSettings::DockHostBack(TMainTabs Page) {
    SetSeparateTabs(Page, false);
}

void TFormSettings::HotkeyToggleForm(TMainTabs Tab) {
    auto toggle = [](TFormDockable* f) {
        if (f->RolledUp())
            f->ShowUnrolled();
        else
            f->SetRolledUp(true);
    };
    if (Tab >= mtPaperMat && Tab <= mtOilPaint && FSeparateTabs[Tab]) {
        toggle(FHosts[Tab]);
        return;
    }
    const int image = Tab == mtAppMenu ? AppMenuImage : static_cast<int>(Tab);
    const int t = FChromeTabs->TabOfImageIndex(image);
    if (t < 0 || !FChromeTabs->isTabVisible(t)) return;
    if (FChromeTabs->currentIndex() == t) {
        toggle(this);
        return;
    }
    FChromeTabs->setCurrentIndex(t);
    if (RolledUp() || isHidden()) ShowUnrolled();
}

void TFormSettings::AvoidTabDisppearBug(QWidget* Sheet) {
    if (FChromeTabs->isTabVisible(mtBrush) && Sheet) FPageControlMain->setCurrentWidget(Sheet);
    FPageControlMain->show();
}

void TFormSettings::AvoidTabDisppearBugEnd() {
    FPageControlMain->setVisible(!RolledUp());
}

void TFormSettings::ChromeTabsTabDragDrop(int X, int Y, int Tab, bool&, int& TabDropOptions) {
    if (!(TabDropOptions & tdDeleteDraggedTab)) return;
    TabDropOptions = tdNone; // the tab stays
    const int image = FChromeTabs->ImageIndex(Tab);
    // Only the five tool tabs have a window to separate into.
    if (image < mtPaperMat || image > mtColors) return;
    SetSeparateTabs(static_cast<TMainTabs>(image), true);
    TToolHost* h = FHosts[image];
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    h->move(X - caption, Y - caption);
    h->setMinimumWidth(minimumWidth());
    h->setMaximumWidth(maximumWidth());
    h->SetUseResizeBox(true);
}

void TFormSettings::ChromeTabsActiveTabChanged(int Tab) {
    const int image = FChromeTabs->ImageIndex(Tab);
    if (image >= 0) FPageControlMain->setCurrentIndex(image);
    if (image >= 0) Run(OnMainPageChange, image);
    if (FInitialized) PageControlMainChange();
}

void TFormSettings::ChromeTabsResize() {
    FChromeTabs->ChromeTabsResize();
}

void TFormSettings::PageControlMainChange() {
    UpdateNormalCaption();
    if (QWidget* f = focusWidget()) f->clearFocus();
    switch (FPageControlMain->currentIndex()) {
    case mtLayers:
        FFrames[mtLayers]->FixUIAlginBug();
        FFrames[mtLayers]->RefreshUI();
        break;
    case mtPaperOp:
        FFrames[mtPaperOp]->FixUIAlginBug();
        break;
    case mtBrush:
        FFrames[mtBrush]->RefreshUI();
        break;
    default:
        break;
    }
}

void TFormSettings::UpdateNormalCaption() {
    if (QWidget* w = FPageControlMain->currentWidget()) SetCaption(w->toolTip());
}

void TFormSettings::DisplayCaptionInfo(int Type, float Value, bool WithAppName) {
    QString s;
    const QString hint = FPageControlMain->currentWidget() ? FPageControlMain->currentWidget()->toolTip() : "";
    if (Type == 0 && Value == -1)
        s = hint + " - " + Tr("Idling");
    else if (Type == 0)
        s = hint + QString::asprintf(" - %.0f FPS", double(Value));
    else
        s = QString::fromUtf8("\U0001F50E ") + QString::asprintf("%.1fx", double(Value));
    if (WithAppName) s = "Lumiwash " + s;
    SetCaption(s);
}

std::vector<std::pair<std::string, std::function<void()>>> TFormSettings::WindowHandlers() {
    std::vector<std::pair<std::string, std::function<void()>>> h;
    h.emplace_back("PageControlMainChange", [this] { PageControlMainChange(); });
    h.emplace_back("SetBrushUILevel", [this] { SetBrushUILevel(UIBrushDetailLevel(), false, false); });
    h.emplace_back("ComboBoxEx_BrushTiltControlChange", [this] { ComboBoxEx_BrushTiltControlChange(); });
    const char* names[ToolTabCount] = {"PaperMaterial1Click", "PaperOperation1Click", "Layers1Click",
                                       "Brush1Click",         "Colors1Click",         "SFX1Click",
                                       "OilPaint1Click"};
    for (int i = 0; i < ToolTabCount; ++i)
        h.emplace_back(names[i], [this, i] {
            SetSeparateTabs(static_cast<TMainTabs>(i), FSeparateItems[i]->isChecked());
        });
    return h;
}

int TFormSettings::MainTabIndex() const {
    return !FChromeTabs->isHidden() ? FChromeTabs->currentIndex() : FPageControlMain->currentIndex();
}

void TFormSettings::RestoreMainTabIndex(int Index) {
    FSavedPageControlMainTabIndex = Index;
    FPageControlMain->setCurrentIndex(Index);
    FChromeTabs->setCurrentIndex(Index);
}

void TFormSettings::SetUseChromeTabs(bool V) {
    FUseChromeTabs = V;
    FChromeTabs->setVisible(V);
    FPageControlMain->tabBar()->setVisible(!V);
    for (TToolHost* h : FHosts)
        if (h && h->ChromeTabIndex >= 0) h->UseChromeTab = V;
    if (V) {
        FPageControlMain->setCurrentIndex(mtBrush);
        FChromeTabs->setCurrentIndex(FChromeTabs->TabOfImageIndex(mtBrush));
    }
}

void TFormSettings::ApplyPageVisibility() {
    const bool isLitePlus = FSystemMode == smLitePlus;
    const bool isLite = FSystemMode == smLite || isLitePlus;
    FChromeTabs->setTabVisible(mtColors, !isLitePlus && !FSeparateTabs[mtColors]);
    for (int i = mtPaperMat; i <= mtColors; ++i)
        if (FSeparateTabs[i]) FChromeTabs->setTabVisible(i, false);
    if (!FUseChromeTabs) FPageControlMain->setTabVisible(mtPaperMat, UserLevelDev() || !isLite);
    ChromeTabsResize();
}

// ---- properties -----------------------------------------------------------------------------------------

void TFormSettings::SetSystemMode(TSystemMode V) {
    FSystemMode = V;
    for (TToolFrame* f : FFrames)
        if (f) f->SetSystemMode(V);
    ApplyPageVisibility();
}

int TFormSettings::GrayMode() const {
    if (!BWMode() || !FModel) return 0;
    return FModel->Index(TSettingsCtl::ComboBox_GrayScaleMode) + 1;
}

bool TFormSettings::BWMode() const {
    return FModel && FModel->Bool(TSettingsCtl::scGPSwitch_BlackAndWhite);
}

int TFormSettings::UserHQMode() const {
    return FModel ? FModel->Index(TSettingsCtl::ComboBox_HQ_Mode) : 0;
}

bool TFormSettings::ClearDryMaskzw() const {
    return FModel && FModel->Bool(TSettingsCtl::CheckBox_ClearDryMaskzw);
}

bool TFormSettings::AlignWindowRight() const {
    if (FModel) return FModel->Bool(TSettingsCtl::AlignWindowRight1);
    return FAlignWindowRight1->isChecked();
}

bool TFormSettings::ActionBarEnabled() const {
    return FActionBarEnabled;
}

void TFormSettings::SetActionBarEnabled(bool V) {
    FActionBarEnabled = V;
    FScrollBoxAppMenu->setEnabled(V);
}

void TFormSettings::SetPauseUIUpdate(bool V) {
    FPauseUIUpdate = V;
    FTimer1000->SetEnabled(!V);
    FTimer100->SetEnabled(!V);
}

void TFormSettings::SetAutoResetIdle(bool V) {
    FAutoResetIdle = V;
    if (V && !FIdleFilter) {
        FIdleFilter = std::make_unique<TIdleFilter>(*this);
        qApp->installEventFilter(FIdleFilter.get());
    } else if (!V && FIdleFilter) {
        qApp->removeEventFilter(FIdleFilter.get());
        FIdleFilter.reset();
    }
}

void TFormSettings::SetSeparatableTabsEnabled(bool V) {
    FSeparatableTabs = V;
    FSeparateTabs1->menuAction()->setVisible(V);
    if (!V)
        for (int i = mtPaperMat; i <= mtColors; ++i)
            if (FSeparateTabs[i]) SetSeparateTabs(static_cast<TMainTabs>(i), false);
}

void TFormSettings::SetFullscreenMode(bool V) {
    FFullscreenMode = V;
    CloseButton()->setVisible(V);
}

void TFormSettings::SetOilPaintMode(bool V) {
    FOilPaintMode = V;
    if (!FModel) return;
    FModel->SetIndex(TSettingsCtl::ComboBox_CachedRendering, V ? 2 : 0);
    FModel->RunChangeHandlers(TSettingsCtl::ComboBox_CachedRendering);
    for (TSettingId id : {TSettingId(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled),
                          TSettingId(TSettingsCtl::CheckBox_Mask_Evolution_Enabled),
                          TSettingId(TSettingsCtl::CheckBox_Color_Advection_Enabled)})
        FModel->SetBool(id, !V);
}

void TFormSettings::SetRemoteSensorTiltTarget(int V) {
    if (V <= 0 || !FModel) return;
    const TSettingId surface = TSettingsCtl::ComboBoxEx_SurfaceTiltMode;
    if (V == 1) {
        if (FModel->Index(surface) != 3) FModel->SetIndex(surface, 3);
        if (FBrushTiltControl == tcSmartDevice) SetBrushTiltControl(tcStylus);
    } else if (V == 2) {
        if (FBrushTiltControl != tcSmartDevice) SetBrushTiltControl(tcSmartDevice);
        if (FModel->Index(surface) == 3) FModel->SetIndex(surface, 0);
    }
}

void TFormSettings::SetAcrlyicBlurMode(int V) {
    Run(Host.SetPauseForDialogInteraction, true);
    FAcrlyicBlurMode = V;
    SetAcrylicBlur(V == 2);
    for (TToolHost* h : FHosts)
        if (h) h->SetAcrylicBlur(V == 2);
    Run(Host.SetPauseForDialogInteraction, false);
}

void TFormSettings::SetAcrylicBlurAlpha(int Alpha) {
    TFormDockable::SetAcrylicBlurAlpha(Alpha);
    for (TToolHost* h : FHosts)
        if (h) h->SetAcrylicBlurAlpha(Alpha);
}

// ---- operations -------------------------------------------------------------------------------------------

bool TFormSettings::ShouldRenderThumb() const {
    return FTimer1000 && FTimer1000->Enabled();
}

int TFormSettings::UILanguage() const {
    return LanguageState.Index;
}

void TFormSettings::SetUILanguage(int Language) {
    if (Language < 0 || Language >= kUILanguageCount) return;
    LanguageState.Apply(Language);
}

void TFormSettings::OnSetLanguage() {
    UpdateTabCaptions();
    for (int i = 0; i < 7; ++i) {
        FTabSheets[i]->setToolTip(Tr(PageTitles[i]));
        FTabSheets[i]->setAccessibleName(Tr(PageTitles[i]));
        FPageControlMain->setTabText(i, Tr(PageTitles[i]));
    }
    for (TToolFrame* f : FFrames)
        if (f) f->UpdateTranslation();
    RefillUserModeCombo();
    FComboBetaLevel->setItemText(0, Tr("No Beta"));
    for (int i = 1; i < FComboBetaLevel->count(); ++i)
        FComboBetaLevel->setItemText(i, Tr("Beta level") + " " + QString::number(i));
    UpdateNormalCaption();
}

int TFormSettings::UIBrushDetailLevel() const {
    return FModel ? FModel->Index(TSettingsCtl::ComboBox_BrushDetails) : 0;
}

void TFormSettings::SetUIBrushDetailLevel(int Level) {
    if (!FModel) return;
    FModel->SetFloat(TSettingsCtl::FrameSlider_UI_Brush_Details, float(Level));
    if (Level >= -1 && Level <= FModel->Max(TSettingsCtl::ComboBox_BrushDetails))
        FModel->SetIndex(TSettingsCtl::ComboBox_BrushDetails, Level);
}

void TFormSettings::SaveLanguageToINIFile(int LangIndex) {
    Run(Storages.SaveLanguage, LangIndex);
}

bool TFormSettings::GetTuftMeshVisible() const {
    return FUserLevel < 2 || (FModel && FModel->Bool(TSettingsCtl::CheckBox_TuftMesh_Visible));
}

void TFormSettings::ApplyDebugTextureVisualization() {
    FAutoSwitchDebugTex = false;
    const int index = FModel ? FModel->Index(TSettingsCtl::ComboBox_Debug_Texture_Show_Channel) : 6;
    if (index == 6) {
        Run(Host.SetDebugGroupVisible, false);
    } else if (index == 5) {
        FAutoSwitchDebugTex = true;
        Run(Host.SetDebugGroupVisible, true);
    } else {
        Run(Host.SetDebugShowChannel, index);
        Run(Host.SetDebugGroupVisible, true);
    }
    Run(Host.SetDebugPlaneHidingPosition, !UserLevelDev());
}

void TFormSettings::CycleBrush() {
    AvoidTabDisppearBug(FTabSheets[mtBrush]);
    Run(Host.CycleBrushPreset);
    AvoidTabDisppearBugEnd();
}

void TFormSettings::FixUIBugForFrLayer() {
    Run(Host.PigmentAdjusterOff);
    FixUI();
    FFrames[mtLayers]->ScrollBox()->viewport()->update();
}

void TFormSettings::AdjustBlurSpeed(int DeltaLevel) {
    if (BlurPassMan.Mode != 2) return;
    BlurPassMan.AdjustLevel(DeltaLevel);
    if (FModel) FModel->SetValueSilently(TSettingsCtl::ComboBox_Blur_Mode, BlurPassMan.Level + 1);
    if (Console)
        Console->Display("AdjustBlurSpeed d[" + std::to_string(DeltaLevel) + "] > " +
                             std::to_string(BlurPassMan.FrameInterval) + "fr",
                         5);
}

void TFormSettings::ReportMemoryUsage(int64_t FreeMB) {
    if (!FLabelUndoMemFree->isVisible()) return;
    FLabelUndoMemFree->setText(Tr("Free") + ": " +
                               QString::fromStdString(FormatMegabytes(static_cast<int32_t>(FreeMB))));
}

void TFormSettings::UpdateZoomScaleUI(float ZoomScale) {
    FZoomScaleShown = ZoomScale;
}

void TFormSettings::DisplayBrushPenMesssageInfo(int MessageCount, int TouchCount) {
    FBrushPenCaption = QString::asprintf("Brush Pen [Cntct# %d | Msg# %d]", TouchCount, MessageCount);
}

// ---- timers --------------------------------------------------------------------------------------------------

void TFormSettings::Timer100Timer() {
    if (!Ask(Host.AppInForeground, true)) return;
    FFrames[mtBrush]->Timer100Step();
    if (FSystemMode == smFull) Run(Host.RepaintTiltThumbnail);
    // The colour panel drops its base gradient editor's thick frame once the mouse has left it.
    FFrames[mtColors]->Timer100Step();
    Run(Host.QuickPickerGradientFrameOff);
}

void TFormSettings::Timer1000Timer() {
    if (Ask(Host.MainWindowIdling, false)) return;
    const bool touching = Ask(Host.BrushTouchesPaper, false);
    if (!touching) try {
            RefreshThumbnails(true, false);
        } catch (...) {
        }
    Run(Host.RefreshWholeViewThumbnail, touching);
    FFrames[mtColors]->Timer1000Step();
    if (Ask(Host.CachesInvalid, false)) {
        if (Console) Console->Display("CacheManager Invalidate", 1);
        Run(Host.ResetScreenCache);
        Run(Host.RecreateThumbnailCache);
    }
    if (FDPIChangeUpdatePending) {
        FDPIChangeUpdatePending = false;
        DoDPIChangeUpdate();
    }
}

void TFormSettings::Timer3000Timer() {
    if (!UserLevelDev() || !FAutoSwitchDebugTex) return;
    Run(Host.SetDebugShowChannel, FDebugTexPhase ? 4 : 0);
    FDebugTexPhase = !FDebugTexPhase;
}

// ---- DPI, bounds, resize ----------------------------------------------------------------------------------

void TFormSettings::FormBeforeMonitorDpiChanged(int OldDPI, int NewDPI) {
    if (Console)
        Console->DebugMsg("TFormSettings.FormBeforeMonitorDpiChanged: DPI " + std::to_string(OldDPI) + " > " +
                          std::to_string(NewDPI));
    SetDPIChangeMsg(Tr("Updating DPI") + "...");
    FChromeTabs->hide();
    FPageControlMain->hide();
    DPIChangeNotice()->show();
    QCoreApplication::processEvents();
}

void TFormSettings::FormAfterMonitorDpiChanged(int OldDPI, int NewDPI) {
    if (Console)
        Console->DebugMsg("TFormSettings.FormAfterMonitorDpiChanged: DPI " + std::to_string(OldDPI) + " > " +
                          std::to_string(NewDPI));
    TFormDockable::SetDPIScale(NewDPI / 96.0f);
    FDPIChangeUpdatePending = true;
    FNewDPI = NewDPI;
    FChromeTabs->setVisible(FUseChromeTabs);
    FPageControlMain->setVisible(!RolledUp());
    DPIChangeNotice()->hide();
}

void TFormSettings::DoDPIChangeUpdate() {
    ++FDPIRescaleCount;
    if (Console) Console->DebugMsg("FormSettings.DoDPIChangeUpdate");
    SetDPIScale(FNewDPI / 96.0f);
    ChromeTabsResize();
    for (TMainTabs t : {mtPaperMat, mtPaperOp, mtColors, mtBrush, mtLayers}) {
        if (!FSeparateTabs[t]) FFrames[t]->SetDPIScale(FNewDPI / 96.0f);
        QCoreApplication::processEvents();
    }
    FixUIBugByChangingWidth();
}

void TFormSettings::SetDPIScale(float Scale) {
    if (!FInitialized || !(Scale > 0)) return;
    TFormDockable::SetDPIScale(Scale);
    // The strip's lengths are logical pixels: Qt scales them with the screen.
    FChromeTabs->SetScaledMetrics(1.0f);
    setMinimumWidth(265);
}

bool TFormSettings::SetBoundsAllowed() const {
    return FSetBoundsEnabled || !SettingsFileExistedAtStart;
}

bool TFormSettings::SetBounds(const QRect& R) {
    if (!SetBoundsAllowed()) return false;
    setGeometry(R);
    return true;
}

void TFormSettings::PlaceAtRightEdge(QScreen* Screen) {
    if (!Screen) return;
    const QRect a = Screen->availableGeometry();
    setGeometry(a.x() + a.width() - 265, a.y(), 265, a.height());
}

void TFormSettings::resizeEvent(QResizeEvent* E) {
    TFormDockable::resizeEvent(E);
    IsDefaultHeight = false;
}

void TFormSettings::CloseButtonClick() {
    if (Ask(Host.FullScreen, false)) Run(Host.SetFullScreen, false);
}

// ---- self-check ---------------------------------------------------------------------------------------------

const char* TFormSettings::HostHookOwner(const std::string& Entry) {
    static const std::map<std::string, const char*> owners = {
        {"TSettingsWindowHost.MainWindowIdling", "the main window's power saving"},
        {"TSettingsWindowHost.FullScreen", "full-screen mode"},
        {"TSettingsWindowHost.SetFullScreen", "full-screen mode"},
        {"TSettingsWindowHost.SetLiteMode", "system mode and artwork information"},
        {"TSettingsWindowHost.SetMainUserLevel", "the main window"},
        {"TSettingsWindowHost.SetPauseForDialogInteraction", "the main window's dialog pause"},
        {"TSettingsWindowHost.PushPauseGPU", "the thumbnails"},
        {"TSettingsWindowHost.PopPauseGPU", "the thumbnails"},
        {"TSettingsWindowHost.EnablePaste", "the main window's paste action"},
        {"TSettingsWindowHost.SetDebugShowChannel", "the developer page"},
        {"TSettingsWindowHost.SetDebugGroupVisible", "the developer page"},
        {"TSettingsWindowHost.SetDebugPlaneHidingPosition", "the developer page"},
        {"TSettingsWindowHost.BrushPenJustStopped", "the brush-pen device (device absent)"},
        {"TSettingsWindowHost.CachesInvalid", "the thumbnails"},
        {"TSettingsWindowHost.ResetScreenCache", "the thumbnails"},
        {"TSettingsWindowHost.EnableCaches", "the thumbnails"},
        {"TSettingsWindowHost.RenderThumbnails", "the thumbnails"},
        {"TSettingsWindowHost.RenderThumbnailsNow", "the thumbnails"},
        {"TSettingsWindowHost.RecreateThumbnailCache", "the thumbnails"},
        {"TSettingsWindowHost.UpdateThumbnailDimensions", "the thumbnails"},
        {"TSettingsWindowHost.RefreshWholeViewThumbnail", "the thumbnails"},
        {"TSettingsWindowHost.CloseWelcome", "the start page"},
        {"TSettingsWindowHost.FreeAutoSaver", "the auto-saver"},
        {"TSettingsWindowHost.FreeWebService", "the local web service"},
        {"TSettingsWindowHost.DialLibLoaded", "the dial (device absent)"},
        {"TSettingsWindowHost.MarkBrushLoadingInitialized", "the colour panel"},
        {"TSettingsWindowHost.CachesDirtyByContent", "the view caches"},
        {"TSettingsWindowHost.CycleBrushPreset", "the brush panel's presets"},
        {"TSettingsWindowHost.PigmentAdjusterOff", "the brush panel"},
        {"TSettingsWindowHost.RepaintTiltThumbnail", "the paper-tilt thumbnail"},
        {"TSettingsWindowHost.QuickPickerGradientFrameOff", "the quick colour picker"},
        {"TSettingsWindowHost.EnableThumbMoistureShader", "the simulation module"},
        {"TSettingsWindowHost.ViewBeyondZoomInLimit", "the main window's view"},
        {"TSettingsWindowHost.ShowDebugConsole", "the debug console"},
        {"TSettingsWindowHost.SetSettleOverlayBetaFeature", "the settle-paint overlay"},
    };
    const auto it = owners.find(Entry);
    return it == owners.end() ? "an owner not named yet" : it->second;
}

std::vector<std::string> TFormSettings::EmptyHostHooks() const {
    std::vector<std::string> empty;
    const TSettingsWindowHost& h = Host;
#define H(member)                                                                                            \
    if (!h.member) empty.push_back("TSettingsWindowHost." #member)
    H(ResetIdle);
    H(MainWindowIdling);
    H(FullScreen);
    H(SetFullScreen);
    H(SetLiteMode);
    H(SetMainUserLevel);
    H(SetPauseForDialogInteraction);
    H(PushPauseGPU);
    H(PopPauseGPU);
    H(EnablePaste);
    H(SetDebugShowChannel);
    H(SetDebugGroupVisible);
    H(SetDebugPlaneHidingPosition);
    H(AppInForeground);
    H(SetSimSystemMode);
    H(BrushTouchesPaper);
    H(BrushPenJustStopped);
    H(MarkBrushLoadingInitialized);
    H(CachesInvalid);
    H(ResetScreenCache);
    H(EnableCaches);
    H(RenderThumbnails);
    H(RenderThumbnailsNow);
    H(RecreateThumbnailCache);
    H(UpdateThumbnailDimensions);
    H(RefreshWholeViewThumbnail);
    H(CloseWelcome);
    H(FreeAutoSaver);
    H(FreeWebService);
    H(DialLibLoaded);
    H(CachesDirtyByContent);
    H(CycleBrushPreset);
    H(PigmentAdjusterOff);
    H(RepaintTiltThumbnail);
    H(QuickPickerGradientFrameOff);
    H(EnableThumbMoistureShader);
    H(ViewBeyondZoomInLimit);
    H(ShowDebugConsole);
    H(SetSettleOverlayBetaFeature);
#undef H
    return empty;
}

void TFormSettings::ReportEmptyHooks() const {
    if (!Console) return;
    const std::vector<std::string> empty = EmptyHostHooks();
    for (const std::string& n : empty)
        Console->Display("Empty hook: " + n + " (waits for " + HostHookOwner(n) + ")");
    Console->Display("Empty settings-window hooks: " + std::to_string(empty.size()));
    // The colour panel's entries whose owners are not built yet.
    if (auto* colors = qobject_cast<TFrColors*>(Frame(mtColors))) {
        const TFrColorsHost& c = colors->Host;
        if (!c.BrushPenTimeRamp) Console->Display("Empty hook: TFrColorsHost.BrushPenTimeRamp (waits for the brush-pen device)");
        if (!c.BrushPenEnabled) Console->Display("Empty hook: TFrColorsHost.BrushPenEnabled (waits for the brush-pen device)");
        if (!c.CloseStartPage) Console->Display("Empty hook: TFrColorsHost.CloseStartPage (waits for the start page)");
    }
    if (AppMenu)
        for (const std::string& n : AppMenu->NotBuilt())
            Console->Display("Disabled, not built: " + n);
}

// ---- free functions ----------------------------------------------------------------------------------------

void UpdatePageControlTabWidth(QTabWidget* PageControl, float Scale, bool ButtonStyle) {
    if (!PageControl) return;
    int visible = 0;
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) ++visible;
    const int cw = PageControl->width();
    if (cw <= 0 || visible == 0) return;
    try {
        int s = 24;
        if (ButtonStyle) s -= static_cast<int>(std::lround(8 * double(Scale)));
        const int w = (cw - s) / visible;
        PageControl->tabBar()->setStyleSheet(QString("QTabBar::tab { width: %1px; }").arg(w));
    } catch (const std::exception& e) {
        TMessageRequest r;
        r.Kind = TMsgKind::mkError;
        r.Caption = "Lumiwash";
        r.Text = FormatText("Error in UpdatePageControlTabWidth() %s: %s LCount %d PageControl.ClientWidth %d",
                            {PageControl->objectName().toStdString(), e.what(), std::to_string(visible),
                             std::to_string(cw)});
        r.Buttons = {StandardButton(mrOk)};
        Prompter().MessageBox(r);
    }
}

int GetDefaultLayerCount() {
    return 3;
}

bool MessagesUseAcrylicBlur() {
    return FormSettings && FormSettings->AcrlyicBlurMode() != 1;
}

void SetScreenSnap(QWidget* MainWindow, bool Value) {
    (void)MainWindow; // the main window has no magnet of its own yet
    if (!FormSettings) return;
    FormSettings->MagnetActive = Value;
    for (int t = mtPaperMat; t <= mtSFX; ++t)
        if (TToolHost* h = FormSettings->MainTabInfo(TMainTabs(t))) h->MagnetActive = Value;
}

} // namespace lw
