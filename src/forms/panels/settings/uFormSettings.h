#pragma once
// The control panel: one dockable window beside the canvas for the whole run. A tab strip on top
// selects the tool pages below it (paper material, paper operations, layers, brush, paint load, the
// application menu and the developer's page). Each tool frame can be torn off the strip into its own
// floating window and docked back; the effects and oil-paint frames only ever float. The window starts
// the panel timers once the program runs, restores the stored settings at start-up through its
// storages, and offers what the simulation and the main window read and steer.
//
// The neighbours it calls go through TSettingsWindowHost (an empty entry does nothing or gives the
// default noted); the storages through TSettingsWindowStorages.
//
// Main thread only.
#include <QEvent>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "uFormDockable.h"
#include "uSystemMode.h"
#include "uSettingDefs.h"
#include "uToolFrames.h"
#include "uUtilsColor.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabWidget;

namespace lw {

class TAppMenuPage;
class TDebugPage;
class TArtworkInfo;
struct TPaintSimDimensons;
class TChromeTabs;
class TExPanel;
class TIniFile;
class TProfileSets;
class TSettingsModel;
class TTimer;

enum TBrushTiltControl : int { tcStylus = 0, tcSmartDevice = 1, tcMouseOnly = 2, tcJoystick = 3 };

struct TSettingsWindowHost {
    // ---- the main window
    std::function<void()> ResetIdle;
    std::function<bool()> MainWindowIdling;      // may idle or idles for power saving: false
    std::function<bool()> FullScreen;            // false
    std::function<void(bool on)> SetFullScreen;
    std::function<void(bool lite)> SetLiteMode;
    std::function<void(int level)> SetMainUserLevel; // the main window follows the user level
    std::function<void(bool paused)> SetPauseForDialogInteraction;
    std::function<void()> PushPauseGPU, PopPauseGPU;
    std::function<void(bool enabled)> EnablePaste; // the main window's paste action
    std::function<void(int channel)> SetDebugShowChannel;
    std::function<void(bool visible)> SetDebugGroupVisible;
    std::function<void(bool hide)> SetDebugPlaneHidingPosition;
    std::function<bool()> AppInForeground; // one of the program's windows is the foreground: true
    std::function<void()> RepaintTiltThumbnail;         // the paper-tilt thumbnail's viewer, when shown
    std::function<void()> QuickPickerGradientFrameOff;  // the quick picker's base gradient editor
    std::function<void(bool enabled)> EnableThumbMoistureShader;
    std::function<bool()> ViewBeyondZoomInLimit; // the view is zoomed in past its limit: false
    // The debug console: shown (true), or closed unless the program was started with "debug".
    std::function<void(bool shown)> ShowDebugConsole;
    // The settle-paint overlay's feature under test.
    std::function<void(bool on)> SetSettleOverlayBetaFeature;
    // ---- the simulation
    std::function<void(TSystemMode)> SetSimSystemMode;
    std::function<bool()> BrushTouchesPaper;   // false
    std::function<bool()> BrushPenJustStopped; // the brush-pen device just stopped: false
    std::function<void()> MarkBrushLoadingInitialized;
    std::function<bool()> CachesInvalid; // the view caches report themselves invalid: false
    std::function<int()> SQPIterationCount; // the brush solver's last run: 0
    std::function<void()> ResetScreenCache;
    std::function<void()> EnableCaches; // "ScreenCaching" and "Thumbnailing2"
    // ---- thumbnails, start page, web service, input devices
    std::function<void(bool layersOnly, bool force)> RenderThumbnails;
    std::function<void(bool layersOnly)> RenderThumbnailsNow; // the layer thumbnails all at once
    std::function<void()> RecreateThumbnailCache;
    std::function<void()> UpdateThumbnailDimensions;
    // The one-second timer's refresh of the whole-view window (which refreshes itself when set to
    // real time).
    std::function<void(bool brushTouchesPaper)> RefreshWholeViewThumbnail;
    std::function<void()> CloseWelcome;
    // The shortcut dialog, initialised with the barrel-button box and shown modally.
    std::function<void(bool barrelButtonAdjustBrushTilt)> ShowShortcutDialog;
    // The smart-device tilt dialog: made on first use, Init with the two tilt sources that are the
    // phone, shown modally; and, at the end of a restore, made with its stored values applied.
    std::function<void(bool brushIsSmartDevice, bool surfaceIsSmartDevice)> ShowSmartDeviceTiltDialog;
    std::function<void()> RestoreSmartDeviceTiltDialog;
    std::function<void()> FreeWebService;
    std::function<bool()> DialLibLoaded; // false
    std::function<void()> CachesDirtyByContent;
    std::function<void()> CycleBrushPreset; // the brush panel's next preset
    std::function<void()> PigmentAdjusterOff;
    std::function<void()> UpdateMainWindowHints; // the last step of a language change
    // The brush loading's colour mode (0 gradient, 1 single colour, 2 one per layer), its paint
    // reloaded.
    std::function<void(int mode)> SetColorLoadingMode;
    // The main window's mode-dependent actions: layer merge (Lite + and Full) and snap down (all
    // but Lite).
    std::function<void(TSystemMode)> SetModeActions;
    // A loaded Lite artwork: the colour panel's first colour preset is selected without being
    // applied, and the brush loads the given colour as its single colour.
    std::function<void(TColor)> UseLiteArtworkColor;
    // ---- the input group's surface, touch and controller tabs
    // The smart-device tilt dialog's target (TTiltSensorTarget) while it shows: -1 when it does not.
    std::function<int()> SmartDeviceDialogTarget;
    std::function<void(int target)> SetSmartDeviceDialogTarget;
    // The gravity sensor on or off; answers whether it is on now (false).
    std::function<bool(bool on)> SetGSensorEnabled;
    // Why the gravity sensor could not start (empty: no detail).
    std::function<std::string()> GSensorErrorDetail;
    // The main window's touch handling: one finger paints (or pans), two fingers rotate the view,
    // the on-screen touch modifier button.
    std::function<void(bool paints)> SetOneFingerTouchMode;
    std::function<void(bool on)> SetMTRotationEnabled;
    std::function<void(bool on)> SetTouchModifierEnabled;
    // A touch screen with several touch points is present: false.
    std::function<bool()> MultiTouchSupported;
    // A controller's reading tilts the paper (normalised -1 .. 1 each) unless the tilt thumbnail
    // is being dragged.
    std::function<void(float x, float y)> SetSurfaceGravity;
    std::function<bool()> TiltThumbnailDragging; // false
    std::function<bool()> PausedForDialog;       // the main window waits for a dialog: false
    // The developer page's input rows: the mouse in screen or scene space, input turned with the view.
    std::function<void(bool screenSpace)> SetMouseControlMode;
    std::function<void(bool on)> SetRotateInputWithView;
    // A notification on the desktop (title, text).
    std::function<void(const std::string& title, const std::string& text)> ShowNotification;
    // A tilt reading for the brush, as pitch and roll read from X and Y: Y, X, Z, scale (degrees).
    std::function<void(float x, float y, float z, float scale)> FeedTiltDataToBrush;
};

// One layer of a loaded artwork as the layers page shows it.
struct TLoadedLayerLook {
    float Alpha = 1.0f;
    TColor Color = clBlack;
};

// The window's storages (the placement, the main file, the "_extra" file and the UI language). An
// empty entry: nothing is stored.
struct TSettingsWindowStorages {
    TPanelStorage* Placement = nullptr; // where the window and its hosts keep their placement
    TPanelStorage* Casual = nullptr;    // the "_extra" file, for the panels that keep values there
    TIniFile* CasualIni = nullptr;      // the "_extra" file (the panels' casual storages)
    TIniFile* MainIni = nullptr;        // the main configuration file (sections of the dialogs)
    std::function<void()> RestorePlacement, RestoreMain, RestoreCasual;
    std::function<void()> Save;
    // After a settings import or a factory reset: the storages write nothing more.
    std::function<void()> StopWriting;
    std::function<int()> LoadLanguage; // -1: none stored
    std::function<void(int)> SaveLanguage;
};

class TFormSettings : public TFormDockable {
    Q_OBJECT
public:
    // Private events, posted to the window itself.
    static constexpr int WM_TOGGLE_SIMPLE_MODE = 0x532;
    static QEvent::Type ToggleSimpleModeEvent() {
        return static_cast<QEvent::Type>(QEvent::User + WM_TOGGLE_SIMPLE_MODE);
    }

    // FormCreate and CreateTabs run here. Model: the settings behind the panel (may be nullptr in
    // tests of the window alone).
    explicit TFormSettings(TSettingsModel* Model = nullptr, QWidget* Owner = nullptr);
    ~TFormSettings() override; // FormDestroy

    TSettingsWindowHost Host;
    TSettingsWindowStorages Storages;
    // The application page's groups (built by BindAppMenuPage; nullptr before).
    TAppMenuPage* AppMenu = nullptr;
    // The developer page's simulation groups (made on the page's first show; nullptr without a model).
    TDebugPage* DebugGroups() const { return FDebugPage; }
    // The system settings dialog's content: applying a user level runs the Tag rule on it too.
    QWidget* SystemSettingsTagRoot = nullptr;
    // The host entries still empty.
    std::vector<std::string> EmptyHostHooks() const;

    // ---- life cycle
    // True when the main configuration file existed when the program started (false: first run).
    bool SettingsFileExistedAtStart = true;
    // The program's fatal-error flag: set, Init leaves the panels alone and returns true.
    std::function<bool()> FatalErrorFlag;
    // The splash's status line.
    std::function<void(const std::string&)> OnSplashStatus, OnSplashAppend;
    bool Init();
    void DoAfterInputManagerCreated();
    void DoAfterAppStart();
    void OnStrokeUp();
    void ShutdownTimers();
    // The preset frames of the bound kinds go into their tool frames.
    void AttachPresetFrames(TProfileSets& Sets);

    // ---- tool tabs and floating windows
    void SetSeparateTabs(TMainTabs Index, bool Value);
    // Raised by every separation and docking (the storages keep the menu items' states).
    std::function<void(TMainTabs Index, bool Separated)> OnSeparateTabsChange;
    // Raised when another page shows (the storages keep the active page).
    std::function<void(int Page)> OnMainPageChange;
    bool GetSeparateTabs(TMainTabs Index) const { return FSeparateTabs[Index]; }
    void HotkeyToggleForm(TMainTabs Tab);
    // The keyboard into a page: its first control takes it, and its window comes to the front. The
    // shown page is unrolled first; false when the page is not on the screen or has no control.
    bool FocusShownPage();
    bool FocusPage(TMainTabs Tab);
    void AvoidTabDisppearBug(QWidget* TabSheet);
    void AvoidTabDisppearBugEnd();
    void ChromeTabsTabDragDrop(int X, int Y, int Tab, bool& Cancelled, int& TabDropOptions);
    void ChromeTabsActiveTabChanged(int Tab);
    void ChromeTabsResize();
    void PageControlMainChange();
    void UpdateNormalCaption();
    void DisplayCaptionInfo(int Type, float Value, bool WithAppName);
    // The handlers the storages run by name after a restore (the separate-window menu items'
    // clicks, the page control's change, the main tab's restore).
    std::vector<std::pair<std::string, std::function<void()>>> WindowHandlers();
    // The stored main tab: saved from the strip (or the page control), restored into both.
    int MainTabIndex() const;
    void RestoreMainTabIndex(int Index);

    // ---- properties
    int UserLevel() const { return FUserLevel; }
    void SetUserLevel(int Level);
    bool UserLevelNormal() const { return FUserLevel == 0; }
    bool UserLevelAdvUp() const { return FUserLevel > 0; }
    bool UserLevelNerd() const { return FUserLevel > 1; }
    bool UserLevelDev() const { return FUserLevel > 2; }
    bool InDebugMode() const { return UserLevelDev(); }
    bool DevModeEnabled() const { return FDevModeEnabled; }
    // Stores the flag and refills the user-mode combo with or without "Developer".
    void SetDevModeEnabled(bool V);
    int BetaFeatures() const { return FBetaFeatures; }
    void SetBetaFeatures(int V);
    TSystemMode SystemMode() const { return FSystemMode; }
    // The simulation's mode changed: the panels follow it, the brush loads colour as the mode does
    // (single colour in Lite, one per layer in Lite +, gradients in Full) and reloads its paint.
    void SetSystemMode(TSystemMode V);
    // The panels for the mode and the user level (also after every change of level).
    void UpdatePanelsForMode();
    // The developer's "System Mode" combo: the simulation takes the mode (and calls SetSystemMode).
    void ComboBoxEx_System_ModeChange(int Index);
    // The debug page's "Just active" is checked exactly while the paper has no texture in Lite mode.
    void UpdateCacheDirect(float TextureDegree);
    int BrushUILevel() const;
    int GrayMode() const;
    bool BWMode() const;
    int UserHQMode() const;
    bool ClearDryMaskzw() const;
    bool AlignWindowRight() const;
    bool ActionBarEnabled() const;
    void SetActionBarEnabled(bool V);
    bool PauseUIUpdate() const { return FPauseUIUpdate; }
    void SetPauseUIUpdate(bool V);
    bool AutoResetIdle() const { return FAutoResetIdle; }
    void SetAutoResetIdle(bool V);
    bool SeparatableTabsEnabled() const { return FSeparatableTabs; }
    void SetSeparatableTabsEnabled(bool V);
    bool UseChromeTabs() const { return FUseChromeTabs; }
    void SetUseChromeTabs(bool V);
    bool DebugTabVisible() const { return FDebugTabVisible; }
    void SetDebugTabVisible(bool V);
    bool FullscreenMode() const { return FFullscreenMode; }
    void SetFullscreenMode(bool V);
    bool OilPaintMode() const { return FOilPaintMode; }
    void SetOilPaintMode(bool V);
    void SetRemoteSensorTiltTarget(int V);
    TBrushTiltControl BrushTiltControl() const { return FBrushTiltControl; }
    // Selects the tilt source in its combo (whose change handler applies it).
    void SetBrushTiltControl(TBrushTiltControl V);
    int AcrlyicBlurMode() const { return FAcrlyicBlurMode; }
    void SetAcrlyicBlurMode(int V);
    bool ImportUIEnabled() const { return FImportEnabled; }
    void SetImportUIEnabled(bool V) { FImportEnabled = V; }
    bool Initialized() const { return FInitialized; }
    bool OnTooChanging() const { return FOnTooChanging; }
    // The "comp" switch of the command line.
    bool CompatibilityMode = false;

    // UI language (the program's language state): a write applies it everywhere and stores it in
    // "Language.ini"; an index outside the languages is ignored.
    int UILanguage() const;
    void SetUILanguage(int Language);
    // The developer page's "Show Lang Chooser": the chooser with the language in use, then its choice.
    void ButtonShowLangChooserClick();
    // The language changed: tab captions and page titles, the frames' texts.
    void OnSetLanguage();
    // The brush display level's combo (the value of its slider and the index of its combo).
    int UIBrushDetailLevel() const;
    void SetUIBrushDetailLevel(int Level);

    // ---- user levels and developer mode (uFormSettingsUserLevel.cpp)
    QComboBox* ComboBox_User_Mode() const { return FComboUserMode; }
    QComboBox* ComboBox_Beta_Level() const { return FComboBetaLevel; }
    // The user-mode combo's change: applies the level of its index (nothing while it is refilled).
    void ComboBox_User_ModeChange();
    // Selects an item of the user-mode combo from code; as a user's pick, the change handler runs
    // every time. An index the combo does not offer leaves it as it is.
    void SelectUserModeIndex(int Index);
    // The beta combo's change: applies the beta level of its index.
    void ComboBox_Beta_LevelChange();
    // The window's key preview: "~" typed into the brush-tilt combo asks for the developer's access
    // code. True when the key was taken.
    bool FormKeyPress(QWidget* Focused, const QString& Text);

    // ---- the input group's stylus tab (uFormSettingsInput.cpp)
    TExPanel* InputGroup() const { return FInputGroup; }
    QComboBox* ComboBoxEx_BrushTiltControl() const { return FComboBrushTilt; }
    QStackedWidget* PCInput_BrushTilt() const { return FPCInputBrushTilt; }
    QTabWidget* PageControl_System_Input() const { return FPageControlSystemInput; }
    QWidget* InputControl(const char* Name) const;
    void ComboBoxEx_BrushTiltControlChange();
    void SetStylusTiltMode(int Mode);
    void UpdateSmartDeviceButton();
    void Button_SmartDeviceClick();
    void BarSpinEdit_BrushTilt_AmplifyChange();
    void BarSpinEdit_BrushTilt_StablizeChange();
    void ComboBox_StylusModeChange();
    // The controller tab's "Shortcuts": the start page closes, the shortcut dialog shows modally.
    void Button_ShortcutSetupClick();
    // The stylus interface pair: the box hands its choice to the system settings, which may refuse
    // it (no vendor library); the combo and the label show the choice in force.
    void CheckBox_Windows_InkClick();
    void ComboBox_StylusAPIChange();
    void UpdateStylusAPILabel(bool SubPixel);
    void Label_StylusAPIDblClick();
    // The surface tab: the gravity sensor for "G-Sensor", the hints of both surface combos, the
    // smart-device rule and the dialog's target. FromUser: the user chose it (the paper panel's
    // button may switch itself on).
    void ComboBoxEx_SurfaceTiltModeChange();
    void ApplySurfaceTiltMode(bool FromUser);
    void PageControl_System_InputChange();
    // The touch tab.
    void OneFingerClick();
    void CheckBox_Multitouch_RotateClick();
    void scGPSwitch_TouchModifierChangeState();
    // The touch tab shows with multi-touch hardware, and always at the developer level.
    void UpdateTouchTabVisibility();
    // The developer page's input rows (the phone sensor's listener and smoothing, packet queuing,
    // the mouse mode, input turned with the view) reach the input objects and the main window.
    void ApplyDeveloperInputRow(TSettingId Id);
    // The stylus handler's pen identity changed: the console names the new pen.
    void OnPenIDChange(uint64_t PenID);
    // The developer's read-out of the pen's barrel rotation on the stylus tab (refreshed while shown).
    void UpdateZRotLabel();
    // The dial failed to start: its panel goes.
    void HideDialPanel();
    // A game controller's reading: the paper's tilt (surface modes 1, 2, 4) and, with the stick as
    // the brush's tilt source, the brush. Readings that are not finite are ignored.
    void OnJoystickInput(float X, float Y, float Z, float R, float U, float V, uint32_t Buttons);

    // ---- operations
    void SaveLanguageToINIFile(int LangIndex);
    void SetUserLevelAtLeastAdvanced();
    bool GetTuftMeshVisible() const;
    void ApplyDebugTextureVisualization();
    void UpdateNormalCaptionAndHint() { UpdateNormalCaption(); }
    void CycleBrush();
    void FixUIBugForFrLayer();
    void SetCacheDirty() { Run0(Host.CachesDirtyByContent); }
    void CloseWelcome() { Run0(Host.CloseWelcome); }
    // Brush display level, thumbnails, recent files, artwork information, the developer's tools:
    // declared for their callers, filled by the work that builds them.
    void SetBrushUILevel(int Level, bool MoveBrushToScreenCenter, bool ForceUpdate);
    void ForceDisplayBrushUILevel(bool ForceDisplay);
    void AvoidUsingDetailedBrushVis();
    // As RefreshThumbnails unforced, with every layer thumbnail at once.
    void RefreshThumbnailsNow(bool LayersOnly);
    bool ShouldRenderThumb() const;
    void OnUpdateThumbnailDimensions() { Run0(Host.UpdateThumbnailDimensions); }
    // The undo levels' choice "0": no undo steps.
    void SetUndoLevelZero();
    // The developer page's quality label: blank at high quality, "LQ" otherwise.
    void UpdateQualityModeIndicator(bool HQ);
    // A loaded artwork's information reaches the panels: paper size, layer blends, the layers'
    // alphas (and colours in the lite modes), base colour, quarter mode, paper. Tells the user when
    // the artwork was made in the other kind of mode (not while a batch runs).
    void ApplyArtworkInfo(const TPaintSimDimensons& Dims, const TArtworkInfo& Info,
                          const std::vector<TLoadedLayerLook>& Layers, bool TopLayerOnly);
    // Pan, zoom and rotate go up; the cursor manager takes their states (a touch on the canvas).
    void ResetTransformButtons();
    // Every pen's profile goes, with the colour and brush presets named for pens ("[ID]..."), under
    // a busy taskbar and cursor; a box says so.
    void ClearPenIDProfiles();
    bool UseExchangeFormat() const;
    void AdjustBlurSpeed(int DeltaLevel);
    void UpdateButtonStates(bool) {}
    void ReportMemoryUsage(int64_t FreeMB);
    // The view's zoom reaches the developer page's zoom edit; its change handler applies nothing
    // while ZoomUIUpdating.
    void UpdateZoomScaleUI(float ZoomScale);
    bool ZoomUIUpdating() const { return FZoomUIUpdating; }
    float ZoomScaleShown() const { return FZoomScaleShown; }
    void UpdateActionIconEnabled();
    void RefreshThumbnails(bool LayersOnly, bool Force);
    void DisplayBrushPenMesssageInfo(int MessageCount, int TouchCount);
    void SetAcrylicBlurAlpha(int Alpha) override;
    void SetDPIScale(float Scale) override;

    // ---- DPI and placement
    void FormBeforeMonitorDpiChanged(int OldDPI, int NewDPI);
    void FormAfterMonitorDpiChanged(int OldDPI, int NewDPI);
    bool DPIChangeUpdatePending() const { return FDPIChangeUpdatePending; }
    bool IsDefaultHeight = true;
    // First run: the right edge of the screen, 265 wide, the work area's height.
    void PlaceAtRightEdge(QScreen* Screen);
    // A placement request: applied once the window has shown, or on a first run; before the first
    // show with an existing configuration it is ignored. True when applied.
    bool SetBounds(const QRect& R);
    void CloseButtonClick();

    // ---- parts
    TChromeTabs* ChromeTabs() const { return FChromeTabs; }
    QTabWidget* PageControlMain() const { return FPageControlMain; }
    QWidget* TabSheet(int Index) const;
    QScrollArea* ScrollBox_AppMenu() const { return FScrollBoxAppMenu; }
    QScrollArea* ScrollBox_Debug() const { return FScrollBoxDebug; }
    TToolFrame* Frame(TMainTabs Tab) const { return FFrames[Tab]; }
    TToolHost* MainTabInfo(TMainTabs Tab) const { return FHosts[Tab]; }
    QAction* SeparateItem(TMainTabs Tab) const { return FSeparateItems[Tab]; }
    QMenu* SeparateTabs1() const { return FSeparateTabs1; }
    TTimer* Timer100() const { return FTimer100.get(); }
    TTimer* Timer1000() const { return FTimer1000.get(); }
    TTimer* Timer3000() const { return FTimer3000.get(); }
    TTimer* Timer_RecreateThumbnailRelay() const { return FTimerRecreateThumbnailRelay.get(); }
    // What the first show did (each step runs once).
    int FirstShowCount() const { return FFirstShowCount; }
    int AfterShowCount() const { return FAfterShowCount; }
    int DPIRescaleCount() const { return FDPIRescaleCount; }

    // The timers' work (public for the clock-driven tests).
    void Timer100Timer();
    void Timer1000Timer();
    void Timer3000Timer();
    void DoDPIChangeUpdate();

protected:
    bool event(QEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void WMRefreshAfterShow() override;
    void keyPressEvent(QKeyEvent* E) override;
    void closeEvent(QCloseEvent* E) override;

private:
    void FormCreate();
    void CreateTabs();
    void CreatePages();
    void CreateMenu();
    void FormShow();
    void DockHostBack(TMainTabs Page);
    void Splash(const std::string& Text);
    void SplashAppend(const std::string& Text);
    void UpdateTabCaptions();
    void ApplyPageVisibility();
    bool SetBoundsAllowed() const;
    // User levels.
    void CreateUserLevelControls();
    void RefillUserModeCombo();
    void RefillBetaCombo(int Levels);
    void SelectBetaIndex(int Index);
    void ApplyUserLevel(int Level);
    void RereshPaperOperationPage();
    // The input group.
    void CreateInputGroup();
    class TIdleFilter;

    TSettingsModel* FModel;
    TChromeTabs* FChromeTabs = nullptr;
    QTabWidget* FPageControlMain = nullptr;
    std::array<QWidget*, 7> FTabSheets{};
    QScrollArea* FScrollBoxAppMenu = nullptr;
    TDebugPage* FDebugPage = nullptr;
    QScrollArea* FScrollBoxDebug = nullptr;
    QLabel* FLabelUndoMemFree = nullptr;
    QMenu* FSeparateTabs1 = nullptr;
    std::array<QAction*, MainTabCount> FSeparateItems{};
    QAction* FAlignWindowRight1 = nullptr;
    std::array<TToolFrame*, ToolTabCount> FFrames{};
    std::array<TToolHost*, MainTabCount> FHosts{};
    std::array<bool, MainTabCount> FSeparateTabs{};
    std::unique_ptr<TTimer> FTimer100, FTimer1000, FTimer3000, FTimerRecreateThumbnailRelay;
    std::unique_ptr<TIdleFilter> FIdleFilter;

    int FUserLevel = 0;
    TSystemMode FSystemMode = smFull;
    bool FDevModeEnabled = false;
    int FBrushUILevel = -1;
    int FBetaFeatures = 0;
    bool FInitialized = false;
    bool FSetBoundsEnabled = false;
    bool FImportEnabled = false;
    bool FPauseUIUpdate = false;
    bool FAutoResetIdle = false;
    bool FOilPaintMode = false;
    bool FFullscreenMode = false;
    bool FDebugTabVisible = false;
    bool FUseChromeTabs = false;
    bool FSeparatableTabs = true;
    int FAcrlyicBlurMode = 0;
    TBrushTiltControl FBrushTiltControl = tcStylus;
    int FSavedPageControlMainTabIndex = 0;
    int FNewDPI = 96;
    bool FDPIChangeUpdatePending = false;
    bool FOnTooChanging = false;
    bool FUpdatedUserLevelAtLeastOnce = false;
    bool FUpdatingUserModeCombobox = false;
    QComboBox* FComboUserMode = nullptr;
    QComboBox* FComboBetaLevel = nullptr;
    TExPanel* FInputGroup = nullptr;
    QTabWidget* FPageControlSystemInput = nullptr;
    QComboBox* FComboBrushTilt = nullptr;
    QStackedWidget* FPCInputBrushTilt = nullptr;
    QComboBox* FComboSurfaceTilt = nullptr;
    QWidget* FTabSurfaceTilt = nullptr;
    QWidget* FTabTouch = nullptr;
    QWidget* FGridSurfaceTilt = nullptr;
    QWidget* FSmartDevicePage = nullptr;
    bool FApplyingSurfaceTilt = false;
    bool FApplyingStylusAPI = false;
    bool FStylusErrorShown = false;
    QLabel* FLabelStylusAPI = nullptr;
    std::vector<int> FModelTokens;
    bool FAutoSwitchDebugTex = false;
    bool FZoomUIUpdating = false;
    bool FDebugTexPhase = false;
    bool FFirstShowPending = true;
    bool FActionBarEnabled = true;
    int FFirstShowCount = 0;
    int FAfterShowCount = 0;
    int FDPIRescaleCount = 0;
    float FZoomScaleShown = 0;
    QString FBrushPenCaption;
    template <class F>
    static void Run0(const F& f) {
        if (f) f();
    }
};

// The brush tilt's response curve: two straight pieces through (0, A), (0.5, B) and (1, C).
float MapThreePoint(float A, float B, float C, float X);

// The tab width of a page control without a strip: the visible tabs share its width less 24 pixels
// (less 8 x Scale more for button-style tabs). A page control with no visible tab is left alone.
void UpdatePageControlTabWidth(QTabWidget* PageControl, float Scale, bool ButtonStyle = false);
// The number of layers of a new painting.
int GetDefaultLayerCount();
// What the user is told when an artwork made in the other kind of mode (Lite or Full) is loaded;
// empty when the kinds agree.
std::string ArtworkModeNotice(const TArtworkInfo& Info, TSystemMode Current);
// Whether message boxes take the acrylic look: the panel exists and its blur mode is not 1.
bool MessagesUseAcrylicBlur();
// Snapping to the screen's edges for the main window, the panel and its tool windows.
void SetScreenSnap(QWidget* MainWindow, bool Value);
// The one settings window (nullptr before start-up creates it and after it is gone).
extern TFormSettings* FormSettings;

} // namespace lw
