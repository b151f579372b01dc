/*
 * Runs the dockable settings window: it brings up the tool panels, carries the system mode,
 * language, DPI and option changes into them, and calls the rest of the program through optional
 * callbacks in Host and Storages. The constructor only builds the form; Init must then complete
 * and set FInitialized before the first show does its work, and DoAfterAppStart switches the
 * timers on. Option values live in FModel, whose change handlers pass them on. Timers and event
 * handlers share flags such as FSystemMode, FAutoSwitchDebugTex and FDPIChangeUpdatePending, so
 * work noted in one place is often finished in a later tick.
 */
#include "uFormSettings.h"
#include "uDebugPage.h"
#include "uFormsHookQuery.h"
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
#include "uDialogChooseLanguage.h"
#include "uExPanel.h"
#include "uFormColors.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uFormSettingsParts.h"
#include "uFrameProfileManager.h"
#include "uInput.h"
#include "uPrompter.h"
#include "uQtClipboard.h"
#include "uRetranslate.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uUtilsText.h"
#include "uFormUtils.h"

namespace lw {

using namespace settingswindow;

// The free functions at the end act on this window and test it for null; the destructor clears it
// when it points at the window being destroyed.
TFormSettings* FormSettings = nullptr;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// The format with each "%s" or "%d" replaced by the next argument.
std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args) {
    // "%s: %d" with {"a", "3"} gives "a: 3". A specifier left over when the arguments run out is
    // copied as it stands, and surplus arguments are dropped. "%%" is no escape: in "%%s" the
    // first sign is copied and the "%s" after it is still replaced.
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

// An unset callback is skipped without notice, so entries of Host and Storages may stay empty.
template <class F, class... A>
void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
// def is the answer when the callback is unset. It also fixes the return type, to which the
// callback's result is converted.
template <class R, class F>
R Ask(const F& f, R def) {
    return f ? f() : def;
}

} // namespace

// Every key and pointer event of the application resets the main window's idle timer, unless the
// brush is on the paper or the brush-pen device has just stopped. The filter never takes an event.
class TFormSettings::TIdleFilter : public QObject {
public:
    // The window owns the filter through FIdleFilter, so the reference stays valid while the
    // filter is installed.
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


TFormSettings::~TFormSettings() {
    // FormDestroy.
    for (auto* t : {FTimer100.get(), FTimer1000.get(), FTimer3000.get()})
        t->SetEnabled(false);
    if (FIdleFilter) qApp->removeEventFilter(FIdleFilter.get());
    // The callback set in Init captures this window, so it is taken out before the window's
    // members go.
    LanguageState.SetOnChange(nullptr);
    SetSizeBoxVisible(true);
    Run(Storages.Save);
    FTimerRecreateThumbnailRelay.reset();
    // These two frames are deleted by hand, before the web service is freed. Clearing each slot
    // lets loops that test FFrames for null pass over them.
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
    // Cleared only if it still points here, so destroying another instance leaves the current
    // window registered.
    if (FormSettings == this) FormSettings = nullptr;
}

QWidget* TFormSettings::TabSheet(int Index) const {
    // The window has seven pages; any other index gives null.
    return Index >= 0 && Index < 7 ? FTabSheets[Index] : nullptr;
}

// ---- initialisation ----------------------------------------------------------------------------------

bool TFormSettings::Init() {
    // A fatal error returns true without doing any of the steps below. FInitialized is not set on
    // this path, and showEvent needs it before it runs the first-show work.
    if (FatalErrorFlag && FatalErrorFlag()) return true;
    // 1-3
    TFormDockable::Init(Storages.Placement);
    SetAutoResetIdle(true);
    // Registered before the stored language is applied further down, so that change can already
    // reach OnSetLanguage.
    LanguageState.SetOnChange([this](void*) { OnSetLanguage(); });
    // The paper's texture degree decides whether the debug page shows the active cache alone.
    if (FModel)
        FModelTokens.push_back(FModel->OnChange(TPaperMatCtl::FrameImageSlider_Paper_Texture,
                                                [this](TSettingId id) { UpdateCacheDirect(FModel->Float(id)); }));
    // 4: the language in effect, or the stored one where it differs.
    const int stored = Storages.LoadLanguage ? Storages.LoadLanguage() : -1;
    // Without a loader stored is -1 and the current language stays.
    if (stored >= 0 && stored != LanguageState.Index) SetUILanguage(stored);
    // 5
    UpdateTabCaptions();
    UpdateButtonStates(true);
    // 6-10: the frames in their order, each host initialised.
    const float scale = 1.0f;
    Splash("FrColors");
    FFrames[mtColors]->Init(FBetaFeatures, scale);
    // The roll-up host is given the frame's top panel height, so the frame is initialised first.
    // The other roll-up panels below follow the same order.
    FHosts[mtColors]->TFormDockableRollUp::Init(FFrames[mtColors]->TopPanelHeight(), Storages.Placement, 265);
    Splash("FrBrush");
    FFrames[mtBrush]->Init(FBetaFeatures, scale);
    FHosts[mtBrush]->TFormDockableRollUp::Init(FFrames[mtBrush]->TopPanelHeight(), Storages.Placement, 265);
    Splash("FrLayers");
    FFrames[mtLayers]->Init(GetDefaultLayerCount(), scale);
    FHosts[mtLayers]->TFormDockable::Init(Storages.Placement);
    Splash("FrPaperOp");
    // This is the one frame whose result is checked here: false ends Init at once, with the later
    // steps undone and FInitialized not set.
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
    // Each storage has its own try block, so a failed restore shows a message and the next storage
    // is still tried. The table holds pointers to the callbacks, and Run skips one that is empty.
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
    // The pair hides and shows only the pages; the tab strip is left alone, so it remains when the
    // window is rolled up.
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

// The input objects may be created after the controls were restored, so the settings are replayed
// here by calling their change handlers as if the user had just set them.
void TFormSettings::DoAfterInputManagerCreated() {
    if (FModel) FModel->RunChangeHandlers(TSettingsCtl::ComboBoxEx_SurfaceTiltMode);
    if (InputManager && InputManager->Stylus)
        InputManager->Stylus->WacomPenID.FOnPenIDChange = [this](uint64_t PenID) { OnPenIDChange(PenID); };
    // The stylus handler takes the tilt response and the pointer mode of the restored controls.
    ComboBoxEx_BrushTiltControlChange();
    BarSpinEdit_BrushTilt_AmplifyChange();
    BarSpinEdit_BrushTilt_StablizeChange();
    // The stored input rows reach the new input objects; the touch tab's modifier runs once.
    for (TSettingId id : {TSettingId(TSettingsCtl::FrameSlider_Remote_Sensor_Filtering),
                          TSettingId(TSettingsCtl::FrameSlider_Remote_Sensor_Compensate),
                          TSettingId(TSettingsCtl::CheckBox_Stylus_Queuing),
                          TSettingId(TSettingsCtl::CheckBox_Rotate_Input_With_View)})
        ApplyDeveloperInputRow(id);
    scGPSwitch_TouchModifierChangeState();
    OneFingerClick();
    CheckBox_Multitouch_RotateClick();
    UpdateTouchTabVisibility();
}

void TFormSettings::DoAfterAppStart() {
    FTimer3000->SetEnabled(true);
    FTimer1000->SetEnabled(true);
    FTimer100->SetEnabled(true);
    FFrames[mtSFX]->DoAfterAppStart();
}

void TFormSettings::OnStrokeUp() {
    // Only smLite limits the refresh to the layers; smLitePlus and the full modes pass false.
    RefreshThumbnails(FSystemMode == smLite, false);
    UpdateActionIconEnabled();
}

void TFormSettings::ShutdownTimers() {
    // The timers are disabled but not freed, because RefreshThumbnails and other methods use
    // FTimer1000 without a null check.
    for (auto* t : {FTimer100.get(), FTimer1000.get(), FTimer3000.get(), FTimerRecreateThumbnailRelay.get()})
        if (t) t->SetEnabled(false);
}

void TFormSettings::RefreshThumbnails(bool LayersOnly, bool Force) {
    if (UserLevelDev()) ApplyDebugTextureVisualization();
    // FTimer1000 doubles as the switch for thumbnail work: while it is off, this method renders
    // only when forced and RefreshThumbnailsNow does not render at all. The debug texture above is
    // updated in either case.
    if (!Force && !FTimer1000->Enabled()) return;
    Run(Host.RenderThumbnails, LayersOnly, Force);
}

void TFormSettings::RefreshThumbnailsNow(bool LayersOnly) {
    if (!FTimer1000->Enabled()) return;
    Run(Host.RenderThumbnailsNow, LayersOnly);
}

void TFormSettings::UpdateActionIconEnabled() {
    // Paste is enabled for whatever it takes (a picture, a file's path, a colour's hex digits); an
    // unreadable clipboard reads as empty.
    Run(Host.EnablePaste, Pasteable(TQtClipboard()));
}

// ---- first show and private events ----------------------------------------------------------------

void TFormSettings::showEvent(QShowEvent* E) {
    TFormDockable::showEvent(E);
    // A show before Init has finished leaves the flag pending, and a later show does the work. The
    // flag is cleared before the call so that a show event raised inside FormShow cannot start it
    // again.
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
        // Lite + does not offer the colour page. If it is the current one, both the strip and the
        // page control are moved to the paper page, since they are separate widgets with their own
        // index.
        FChromeTabs->setTabVisible(mtColors, false);
        FChromeTabs->setCurrentIndex(mtPaperOp);
        FPageControlMain->setCurrentIndex(mtPaperOp);
    }
    // 7
    ChromeTabsResize();
    // The handler is called by hand because a tab that is already current raises no change of its
    // own.
    if (FChromeTabs->currentIndex() >= 0) ChromeTabsActiveTabChanged(FChromeTabs->currentIndex());
    // A saved height of 0 or less counts as none, and the window keeps its present size.
    if (AutoRollUp() && SavedClientHeight() > 0) resize(width(), SavedClientHeight());
}

void TFormSettings::WMRefreshAfterShow() {
    TFormDockable::WMRefreshAfterShow();
    // The base class does its part in any case; the rest needs the frames that Init sets up.
    if (!FInitialized) return;
    ++FAfterShowCount;
    for (TMainTabs t : {mtColors, mtBrush, mtPaperOp, mtPaperMat})
        FFrames[t]->MyOnAfterShow();
    // The layers panel is passed over while it is separated; the four panels above get the call
    // whether docked or not.
    if (!FSeparateTabs[mtLayers]) FFrames[mtLayers]->MyOnAfterShow();
    if (FPageControlMain->currentIndex() == AppMenuImage) FScrollBoxAppMenu->widget()->updateGeometry();
    FixUI();
    FChromeTabs->update();
}

bool TFormSettings::event(QEvent* E) {
    // Returning true ends the handling here, so the base class does not see this event. The cast
    // relies on the mtColors slot holding a TFrColors.
    if (E->type() == ToggleSimpleModeEvent()) {
        static_cast<TFrColors*>(FFrames[mtColors])->ToggleSimplePaintingMode();
        return true;
    }
    return TFormDockable::event(E);
}

void TFormSettings::keyPressEvent(QKeyEvent* E) {
    // The brush panel's shape editor keeps its keys (arrows, Tab, Enter, Escape); elsewhere the keys
    // go the usual way, except that Escape never closes the panel (it hands the keyboard back).
    QWidget* f = focusWidget();
    // The editor is recognised by its object name alone, so renaming that widget would end this
    // exception without a compile error.
    if (f && f->objectName() == "EditGraph_TuftShape") {
        E->ignore();
        return;
    }
    if (E->key() == Qt::Key_Escape) {
        TFormDockable::keyPressEvent(E); // the keyboard back to the painting; the panel stays
        return;
    }
    // A true result means the key has been used, and the base class does not get it.
    if (FormKeyPress(f, E->text())) return;
    TFormDockable::keyPressEvent(E);
}

void TFormSettings::closeEvent(QCloseEvent* E) {
    // The panel lives for the whole run: only the program's quit closes it.
    if (AppQuitting) {
        // Calls TSCFormBase directly, past TFormDockable, when the program is quitting.
        TSCFormBase::closeEvent(E);
        return;
    }
    E->ignore();
}

// ---- properties -----------------------------------------------------------------------------------------

void TFormSettings::SetSystemMode(TSystemMode V) {
    TAppWaitCursor wait;
    // Compared before the field is overwritten. The new mode is then stored ahead of the calls
    // below, because UpdatePanelsForMode and UpdateCacheDirect read FSystemMode.
    const bool changed = V != FSystemMode;
    FSystemMode = V;
    UpdatePanelsForMode();
    // A new mode loads colour its own way; the same mode again (the start, a user level) keeps the
    // loading the user chose, and full-extra keeps the brush's.
    if (changed && V != smFullExtra) Run(Host.SetColorLoadingMode, V == smLite ? 1 : V == smLitePlus ? 2 : 0);
    // Direct cache rendering depends on the mode as well as on the texture degree, so it is worked
    // out again although the degree has not changed.
    if (FModel) UpdateCacheDirect(FModel->Float(TPaperMatCtl::FrameImageSlider_Paper_Texture));
}

void TFormSettings::UpdatePanelsForMode() {
    const bool lite = FSystemMode == smLite || FSystemMode == smLitePlus;
    if (FPageControlMain) FPageControlMain->setUpdatesEnabled(false);
    // Qt stacks override cursors, so this call needs the matching restore at the end. An early
    // return in between would leave the wait cursor on and the page control's updates off.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pictures come in only in the full modes.
    SetImportUIEnabled(!lite);
    if (FModel) {
        FModel->RunChangeHandlers(TSettingsCtl::FrameSlider_UI_Brush_Details);
        // The lite modes run neither colour advection nor the water flow; oil paint keeps both off.
        if (!FOilPaintMode)
            for (TSettingId id : {TSettingId(TSettingsCtl::CheckBox_Color_Advection_Enabled),
                                  TSettingId(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled)}) {
                // In a full mode each run puts both rows at 1, even if the user had switched them
                // off. The handlers are run by hand afterwards, so they run whether or not the
                // value changed.
                FModel->SetValueSilently(id, lite ? 0 : 1);
                FModel->RunChangeHandlers(id);
            }
    }
    for (TToolFrame* f : FFrames)
        if (f) f->SetSystemMode(FSystemMode);
    ApplyPageVisibility();
    Run(Host.SetModeActions, FSystemMode);
    if (AppMenu) AppMenu->ShowSystemMode(FSystemMode, UserLevelDev());
    if (auto* console = findChild<QAction*>("Console1")) console->setVisible(UserLevelDev());
    QApplication::restoreOverrideCursor();
    if (FPageControlMain) FPageControlMain->setUpdatesEnabled(true);
}

void TFormSettings::ComboBoxEx_System_ModeChange(int Index) {
    // An index below 0, such as a combo box gives with nothing selected, becomes mode 0, and one
    // above smFull becomes smFull.
    const int mode = std::clamp(Index, 0, int(smFull));
    // The mode goes out through Host; this window's own SetSystemMode is not called here.
    Run(Host.SetSimSystemMode, TSystemMode(mode));
    // Indexed by mode, so the table must have an entry for each value up to smFull.
    static const char* const names[] = {"Lite", "Lite +", "Full"};
    if (Console) Console->Display(std::string("SystemMode = ") + names[mode], 2);
}

void TFormSettings::UpdateCacheDirect(float TextureDegree) {
    if (!FModel) return;
    const TSettingId direct = TSettingsCtl::CheckBox_Cache_Direct_Render;
    // Needs both conditions: degree 0 in smLite gives 1, while degree 0.1 in smLite or degree 0 in
    // smLitePlus gives 0. The method is called when either changes, from the texture row's handler
    // and from SetSystemMode.
    FModel->SetValueSilently(direct, TextureDegree == 0.0f && FSystemMode == smLite ? 1 : 0);
    FModel->RunChangeHandlers(direct);
}

int TFormSettings::GrayMode() const {
    if (!BWMode() || !FModel) return 0;
    // The index is moved up by one so that 0 can mean "off": the first entry, index 0, gives 1.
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
    // The menu item's check mark is used only when there is no model.
    if (FModel) return FModel->Bool(TSettingsCtl::AlignWindowRight1);
    return FAlignWindowRight1->isChecked();
}

bool TFormSettings::ActionBarEnabled() const {
    return FActionBarEnabled;
}

void TFormSettings::SetActionBarEnabled(bool V) {
    FActionBarEnabled = V;
    // The file actions only: the rest of the page stays usable during a background save.
    if (AppMenu)
        if (TExPanel* g = AppMenu->Group("scExPanel_MainActions")) g->Client()->setEnabled(V);
}

void TFormSettings::SetPauseUIUpdate(bool V) {
    FPauseUIUpdate = V;
    // Stopping FTimer1000 also stops thumbnail rendering that is not forced. FTimer3000 is not
    // touched, and passing false enables both timers whatever their state was before.
    FTimer1000->SetEnabled(!V);
    FTimer100->SetEnabled(!V);
}

void TFormSettings::SetAutoResetIdle(bool V) {
    FAutoResetIdle = V;
    // The test of FIdleFilter keeps repeated calls from installing a second filter. When switched
    // off, the filter is taken from the application before it is freed.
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
    // Panels that are still separated are docked again, since the menu for it has just been
    // hidden. The loop relies on the enumerators from mtPaperMat to mtColors being consecutive.
    if (!V)
        for (int i = mtPaperMat; i <= mtColors; ++i)
            if (FSeparateTabs[i]) SetSeparateTabs(static_cast<TMainTabs>(i), false);
}

void TFormSettings::SetFullscreenMode(bool V) {
    FFullscreenMode = V;
    // The button is there only in full screen, where CloseButtonClick uses it to leave full screen
    // and not to close the window.
    CloseButton()->setVisible(V);
    if (AppMenu) AppMenu->ShowFullScreen(V);
}

void TFormSettings::ResetTransformButtons() {
    if (AppMenu) AppMenu->ResetTransformButtons();
}

void TFormSettings::SetOilPaintMode(bool V) {
    // Stored even without a model, because UpdatePanelsForMode tests it before touching the
    // advection and water flow rows.
    FOilPaintMode = V;
    if (!FModel) return;
    FModel->SetIndex(TSettingsCtl::ComboBox_CachedRendering, V ? 2 : 0);
    // Run explicitly, so the handlers run even if the row already had this index.
    FModel->RunChangeHandlers(TSettingsCtl::ComboBox_CachedRendering);
    for (TSettingId id : {TSettingId(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled),
                          TSettingId(TSettingsCtl::CheckBox_Mask_Evolution_Enabled),
                          TSettingId(TSettingsCtl::CheckBox_Color_Advection_Enabled)})
        FModel->SetBool(id, !V);
}

void TFormSettings::SetRemoteSensorTiltTarget(int V) {
    if (V <= 0 || !FModel) return;
    const TSettingId surface = TSettingsCtl::ComboBoxEx_SurfaceTiltMode;
    // Keeps surface mode 3 and tcSmartDevice from being in force together. With the surface at 3,
    // V = 2 sets the brush to tcSmartDevice and then the surface to 0; V = 1 sets the surface to 3
    // and moves the brush from tcSmartDevice back to tcStylus. Other values change nothing.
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
    // Only 2 turns the blur on for the window and its hosts. Mode 1 differs from 0 in
    // MessagesUseAcrylicBlur, which returns false for it.
    SetAcrylicBlur(V == 2);
    for (TToolHost* h : FHosts)
        if (h) h->SetAcrylicBlur(V == 2);
    Run(Host.SetPauseForDialogInteraction, false);
}

// Alpha is on a scale of 0 to 255: the 62 % set in Init is 158.1, rounded to 158. The hosts get
// the same value so that separated panels match the window.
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
    // An index outside the list is ignored, and nothing is applied or saved.
    if (Language < 0 || Language >= kUILanguageCount) return;
    // The visible texts are redone by OnSetLanguage, which Init registered as the change callback
    // of LanguageState.
    LanguageState.Apply(Language);
    SaveLanguageToINIFile(Language);
    if (auto* colours = static_cast<TFrColors*>(FFrames[mtColors])) colours->UpdateWetnessLabel();
}

void TFormSettings::ButtonShowLangChooserClick() {
    int index = ValidLanguageIndex(LanguageState.Index);
    ShowChooseLanguageDialog(index, this);
    // If the dialog leaves index alone, the language already in force is applied and saved again.
    SetUILanguage(index);
}

void TFormSettings::OnSetLanguage() {
    // Every window's texts from the language they are shown in; then the texts put together here.
    TTranslatedWindows::RetranslateAll(LanguageState.PreviousCode);
    UpdateTabCaptions();
    for (int i = 0; i < 7; ++i) {
        FTabSheets[i]->setToolTip(Tr(PageTitles[i]));
        FTabSheets[i]->setAccessibleName(Tr(PageTitles[i]));
        FPageControlMain->setTabText(i, Tr(PageTitles[i]));
    }
    for (TToolFrame* f : FFrames)
        if (f) f->UpdateTranslation();
    RefillUserModeCombo();
    // The texts are replaced in place, not by refilling the list, so the selected level stays
    // selected. Entry 0 has its own text, and entry i reads "Beta level i".
    FComboBetaLevel->setItemText(0, Tr("No Beta"));
    for (int i = 1; i < FComboBetaLevel->count(); ++i)
        FComboBetaLevel->setItemText(i, Tr("Beta level") + " " + QString::number(i));
    if (AppMenu) {
        AppMenu->ShowUILanguage(LanguageState.Index);
        AppMenu->UpdateUndoClearCaption();
    }
    // The stylus interface's hints are put together from the choice in force.
    if (FLabelStylusAPI) UpdateStylusAPILabel(FLabelStylusAPI->property("SubPixel").toBool());
    UpdateNormalCaption();
    Run(Host.UpdateMainWindowHints);
}

int TFormSettings::UIBrushDetailLevel() const {
    return FModel ? FModel->Index(TSettingsCtl::ComboBox_BrushDetails) : 0;
}

void TFormSettings::SetUIBrushDetailLevel(int Level) {
    if (!FModel) return;
    // The slider takes the level as it is, but the list only within its range. With a maximum of
    // 2, level 3 sets the slider to 3 and leaves the list where it was.
    FModel->SetFloat(TSettingsCtl::FrameSlider_UI_Brush_Details, float(Level));
    if (Level >= -1 && Level <= FModel->Max(TSettingsCtl::ComboBox_BrushDetails))
        FModel->SetIndex(TSettingsCtl::ComboBox_BrushDetails, Level);
}

void TFormSettings::SaveLanguageToINIFile(int LangIndex) {
    Run(Storages.SaveLanguage, LangIndex);
}

bool TFormSettings::GetTuftMeshVisible() const {
    // Below user level 2 the mesh shows whatever the row says. From level 2 the row decides, and
    // without a model the answer is false.
    return FUserLevel < 2 || (FModel && FModel->Bool(TSettingsCtl::CheckBox_TuftMesh_Visible));
}

void TFormSettings::ApplyDebugTextureVisualization() {
    FAutoSwitchDebugTex = false;
    // Entry 6 hides the debug group and is also the default without a model. Entry 5 shows it and
    // leaves the choice of channel to Timer3000Timer through FAutoSwitchDebugTex. Any other entry
    // is passed on as the channel itself.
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
    // In other modes the call does nothing, so neither the level nor the row changes.
    if (BlurPassMan.Mode != 2) return;
    BlurPassMan.AdjustLevel(DeltaLevel);
    // The row's index is one above the level, so level 1 is shown by entry 2.
    if (FModel) FModel->SetValueSilently(TSettingsCtl::ComboBox_Blur_Mode, BlurPassMan.Level + 1);
    if (Console)
        Console->Display("AdjustBlurSpeed d[" + std::to_string(DeltaLevel) + "] > " +
                             std::to_string(BlurPassMan.FrameInterval) + "fr",
                         5);
}

void TFormSettings::ReportMemoryUsage(int64_t FreeMB) {
    // No text is put together while the label cannot be seen, so it keeps its old figure until the
    // next report after it appears.
    if (!FLabelUndoMemFree->isVisible()) return;
    FLabelUndoMemFree->setText(Tr("Free") + ": " +
                               QString::fromStdString(FormatMegabytes(static_cast<int32_t>(FreeMB))));
}

void TFormSettings::UpdateZoomScaleUI(float ZoomScale) {
    FZoomScaleShown = ZoomScale;
    // A NaN or infinite scale is kept in FZoomScaleShown but does not reach the model.
    if (!FModel || !std::isfinite(ZoomScale)) return;
    // The flag is up only during SetFloat, so that code run by the change can tell this update
    // from an edit by the user.
    FZoomUIUpdating = true;
    FModel->SetFloat(TSettingsCtl::FrBarSpinEdit_ZoomScale, ZoomScale);
    FZoomUIUpdating = false;
}

bool TFormSettings::UseExchangeFormat() const {
    return FModel && FModel->Bool(TSettingsCtl::CheckBox_ExchangeFormat);
}

void TFormSettings::DisplayBrushPenMesssageInfo(int MessageCount, int TouchCount) {
    // The text gives the touches first, the reverse of the parameters: 12 messages and 3 touches
    // give "Cntct# 3 | Msg# 12".
    FBrushPenCaption = QString::asprintf("Brush Pen [Cntct# %d | Msg# %d]", TouchCount, MessageCount);
}

// ---- timers --------------------------------------------------------------------------------------------------

void TFormSettings::Timer100Timer() {
    // Without the callback the application counts as being in the foreground, and the tick goes
    // on.
    if (!Ask(Host.AppInForeground, true)) return;
    FFrames[mtBrush]->Timer100Step();
    if (FSystemMode == smFull) Run(Host.RepaintTiltThumbnail);
    // The colour panel drops its base gradient editor's thick frame once the mouse has left it.
    FFrames[mtColors]->Timer100Step();
    Run(Host.QuickPickerGradientFrameOff);
    UpdateZRotLabel();
}

void TFormSettings::Timer1000Timer() {
    // An idle main window skips the whole tick, so a pending DPI update also waits for the first
    // tick that is not idle.
    if (Ask(Host.MainWindowIdling, false)) return;
    const bool touching = Ask(Host.BrushTouchesPaper, false);
    // Thumbnails are left alone while the brush is on the paper. An exception from the refresh is
    // dropped so that the rest of the tick still runs; the next tick tries again.
    if (!touching) try {
            RefreshThumbnails(true, false);
        } catch (...) {
        }
    Run(Host.RefreshWholeViewThumbnail, touching);
    if (FDebugPage) FDebugPage->ShowSQPIterations(Ask(Host.SQPIterationCount, 0));
    FFrames[mtColors]->Timer1000Step();
    if (Ask(Host.CachesInvalid, false)) {
        if (Console) Console->Display("CacheManager Invalidate", 1);
        Run(Host.ResetScreenCache);
        Run(Host.RecreateThumbnailCache);
    }
    if (FDPIChangeUpdatePending) {
        // Cleared before the call because DoDPIChangeUpdate processes events, during which this
        // timer may fire again and would otherwise start a second update.
        FDPIChangeUpdatePending = false;
        DoDPIChangeUpdate();
    }
}

void TFormSettings::Timer3000Timer() {
    if (!UserLevelDev() || !FAutoSwitchDebugTex) return;
    // Alternates between channels 0 and 4, one per tick, as long as ApplyDebugTextureVisualization
    // has left FAutoSwitchDebugTex on.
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
    // Lets the notice be painted now, before the DPI change goes on, and not after it is over.
    QCoreApplication::processEvents();
}

void TFormSettings::FormAfterMonitorDpiChanged(int OldDPI, int NewDPI) {
    if (Console)
        Console->DebugMsg("TFormSettings.FormAfterMonitorDpiChanged: DPI " + std::to_string(OldDPI) + " > " +
                          std::to_string(NewDPI));
    // 96 DPI is scale 1, so 144 DPI gives 1.5. Only the base class is rescaled here; the panels
    // follow in Timer1000Timer, which acts on the pending flag and FNewDPI.
    TFormDockable::SetDPIScale(NewDPI / 96.0f);
    FDPIChangeUpdatePending = true;
    FNewDPI = NewDPI;
    FChromeTabs->setVisible(FUseChromeTabs);
    // The pages were hidden for the notice and come back only if the window is not rolled up.
    FPageControlMain->setVisible(!RolledUp());
    DPIChangeNotice()->hide();
}

void TFormSettings::DoDPIChangeUpdate() {
    ++FDPIRescaleCount;
    if (Console) Console->DebugMsg("FormSettings.DoDPIChangeUpdate");
    SetDPIScale(FNewDPI / 96.0f);
    ChromeTabsResize();
    for (TMainTabs t : {mtPaperMat, mtPaperOp, mtColors, mtBrush, mtLayers}) {
        // Separated panels are passed over, as this rescale is for those docked in the window.
        // Events are processed after each panel, so the window can repaint during the update.
        if (!FSeparateTabs[t]) FFrames[t]->SetDPIScale(FNewDPI / 96.0f);
        QCoreApplication::processEvents();
    }
    FixUIBugByChangingWidth();
}

void TFormSettings::SetDPIScale(float Scale) {
    // Written as !(Scale > 0) so that NaN is refused along with zero and negative values; Scale <=
    // 0 would let NaN through.
    if (!FInitialized || !(Scale > 0)) return;
    TFormDockable::SetDPIScale(Scale);
    // The strip's lengths are logical pixels: Qt scales them with the screen.
    FChromeTabs->SetScaledMetrics(1.0f);
    setMinimumWidth(265);
}

bool TFormSettings::SetBoundsAllowed() const {
    // Until FormShow sets FSetBoundsEnabled, bounds from outside are refused if a settings file
    // existed, so they cannot replace a placement restored from it. On a first run they are
    // accepted at once.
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
    // 265 is also the minimum width set in SetDPIScale. On a screen whose free area starts at x =
    // 0 and is 1920 wide, the window starts at 1655.
    setGeometry(a.x() + a.width() - 265, a.y(), 265, a.height());
}

void TFormSettings::resizeEvent(QResizeEvent* E) {
    TFormDockable::resizeEvent(E);
    // Any resize clears the flag, including those made by the program, so code that wants the
    // default height marked must set it after resizing.
    IsDefaultHeight = false;
}

void TFormSettings::CloseButtonClick() {
    if (Ask(Host.FullScreen, false)) Run(Host.SetFullScreen, false);
}

// ---- self-check ---------------------------------------------------------------------------------------------

std::vector<std::string> TFormSettings::EmptyHostHooks() const {
    // Run and Ask pass over unset callbacks without a word, so this list is the way to find those
    // nobody has connected.
    return FormsHookTables().EmptyEntriesOf(Host);
}

// ---- free functions ----------------------------------------------------------------------------------------

void UpdatePageControlTabWidth(QTabWidget* PageControl, float Scale, bool ButtonStyle) {
    if (!PageControl) return;
    int visible = 0;
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i)) ++visible;
    const int cw = PageControl->width();
    // Also keeps the division below from dividing by zero when no tab is visible.
    if (cw <= 0 || visible == 0) return;
    try {
        int s = 24;
        if (ButtonStyle) s -= static_cast<int>(std::lround(8 * double(Scale)));
        // The tabs share the width left after a reserve of 24 pixels. A width of 265 with 4
        // visible tabs gives 241 / 4 = 60. With ButtonStyle at scale 1 the reserve drops to 16,
        // and 249 / 4 gives 62. The remainder of the division stays unused.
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
    // True for modes 0 and 2, and false while there is no settings window.
    return FormSettings && FormSettings->AcrlyicBlurMode() != 1;
}

void SetScreenSnap(QWidget* MainWindow, bool Value) {
    (void)MainWindow; // the main window has no magnet of its own yet
    if (!FormSettings) return;
    FormSettings->MagnetActive = Value;
    // Hosts that do not exist are skipped. The range relies on the enumerators' order, from
    // mtPaperMat up to mtSFX.
    for (int t = mtPaperMat; t <= mtSFX; ++t)
        if (TToolHost* h = FormSettings->MainTabInfo(TMainTabs(t))) h->MagnetActive = Value;
}

} // namespace lw
