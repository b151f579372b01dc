#pragma once
// The settings window's application page (F2): roll-up groups of file actions, view tools, window
// toggles, rendering, interface and system options. The action buttons and their drop-down menus
// run the main window's actions found by name; the view tools and window toggles go through
// TAppMenuHost (a window or action that is not there leaves its button disabled and listed in
// NotBuilt). The option widgets are bound to the settings model; their change handlers live with
// the engine objects they steer (BindAppMenuPage) except the page's own visibility rules.
//
// Main thread only; the model and the scroll box must outlive the page.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uSettingsModel.h"

class QAction;
class QComboBox;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;

namespace lw {

class TBrushUILevel;
class TExPanel;
class TFormMain;
class TFormSettings;
class TFrameColorButton;
class TFrameProfileManager;
class TFrameUpdateButton;
class TModPaintSim;
class TSettingsPanel;
class TToggleGroup;

// The windows of the window group, in button order.
enum TAppWindow {
    awWholeView,
    awWelcome,
    awColorPicker,
    awHelp,
    awHUDConsole,
    awSettlePaintTimer,
    awBrushTilt,
    awRecorder,
    AppWindowCount
};

struct TAppMenuHost {
    // The main window's action of that name (nullptr: not built).
    std::function<QAction*(const std::string& name)> Action;
    // ---- view
    std::function<void(bool pan, bool zoom, bool rotate)> SetViewToolIcons; // the cursor manager
    std::function<void(bool enabled)> SetGeometricAid;
    // The aid's ruler angle (radians), kept between runs: 0.
    std::function<float()> GeometricAidAngle;
    std::function<void(float radians)> SetGeometricAidAngle;
    std::function<bool()> FreezeView; // freezes the canvas picture; true when it was frozen already
    std::function<void()> MeltView;
    std::function<void()> FocusCanvas;
    std::function<void(bool shown)> ShowPaperGrid;
    std::function<void()> ResetViewCycle;
    std::function<void(bool on)> SetFullScreen;
    std::function<float()> SceneScale; // 1
    std::function<void(float)> SetSceneScale;
    // ---- windows: shows (true) or closes (false) the window; empty: the window is not built
    std::array<std::function<void(bool shown)>, AppWindowCount> ShowWindow;
    // ---- system
    std::function<void()> ClearUndo;
    std::function<int()> UndoCount; // 0
    std::function<bool()> CheckInternetConnection;
    std::function<void()> CheckAndDoUpdate; // empty: the update check is not built
    std::function<void(int language)> SetUILanguage; // a language picked in the combo (0..11)
    std::function<void(int mode)> SetSystemMode;     // the developer's system mode (0 Lite, 1 Lite +, 2 Full)
    std::function<void()> ShowMoreOptions;           // "More options": the system settings dialog, modally
    std::function<void()> ShowSystemInfo;            // "Information": the system information window
    // ---- hidden features
    std::function<void()> FixMxRho; // pushes an undo step first
    // Saves (or, Mock, only asks for) the dry-stroke or settled-paint map; true and the name on success.
    std::function<bool(bool settled, bool mock, std::string& file)> SaveDryMaskMap;
    std::function<bool(bool settled, bool mock)> LoadDryMaskMap;
    std::function<void(const std::string& file)> ShowTextureMapReady;
    // ---- recent artworks
    std::function<bool(const QString& file)> OpenArtwork; // false: it failed
    std::function<bool()> PromptSaveForPaperChange;       // true: go on
    std::function<void()> ShowSettings;
    std::function<void()> CloseWelcome;
    std::function<void(const std::string& text, int colour)> Console;
};

// The whole view's real-time driver: Due is true on every Interval-th main-view frame while the
// whole view refreshes in real time (the count runs only then).
struct TWholeViewFrameDriver {
    int Count = 0;
    bool Due(bool RealTime, int Interval);
};

// A typed zoom entry: the number, or nothing when the text is not a finite number above 0.
std::optional<float> ParseZoomEntry(const std::string& Text);

class TAppMenuPage : public QObject {
    Q_OBJECT
public:
    TAppMenuPage(TSettingsModel& Model, QScrollArea* Box, QObject* Parent = nullptr);
    ~TAppMenuPage() override;

    TAppMenuHost Host;
    // Binds the action buttons and the menus to Host.Action and enables what is built; run again when
    // the host changes.
    void BindActions();

    TExPanel* Group(const char* Name) const;
    QWidget* Control(TSettingId Id) const;
    QToolButton* Button(const char* Name) const;
    QMenu* Menu(const char* Name) const;
    TToggleGroup& Toggles() const { return *FToggles; }
    // The update button with its server choice (the settings row FrameUpdateButton).
    TFrameUpdateButton* FrameUpdateButton = nullptr;
    TBrushUILevel& BrushUI() const { return *FBrushUI; }
    // The buttons whose action or window is not built ("scButton_Exit: Action_Exit").
    std::vector<std::string> NotBuilt() const;

    // ---- handlers
    void UpdateViewToolButtons(bool Freeze);
    void MIZoomEnterNumericClick();
    void ToggleWindow(TAppWindow W, bool Down);
    // A window closed by itself: its button goes up without running its handler.
    void WindowClosed(TAppWindow W);
    // A window shown or closed elsewhere (its other button, its own close): the button follows
    // without running its handler.
    void ShowWindowState(TAppWindow W, bool Shown);
    // The view tools as the cursor manager has them (Esc on the canvas releases one): the buttons
    // follow without running their handlers.
    void ShowViewToolButtons(bool Pan, bool Zoom, bool Rotate);
    // A touch on the canvas: pan, zoom and rotate go up and the cursor manager takes their states.
    void ResetTransformButtons();
    // The full-screen button shows the main window's state (every way in and out).
    void ShowFullScreen(bool On);
    void Button_UndoBufferClearClick();
    void UpdateUndoClearCaption();
    // The automatic depth's item reads "Auto(N)".
    void ShowAutoUndoCaption(const std::string& Caption);
    void Action_Check_UpdateExecute();
    // A pick in the interface-language combo: a negative index becomes English.
    void ComboBoxEx_UI_LanguageChange();
    // The combo shows the language in use without running its handler.
    void ShowUILanguage(int Language);
    // The system-mode combo shows the simulation's mode (Full for the full modes), at the developer
    // level only.
    void ShowSystemMode(int Mode, bool Developer);
    // The shadow switch shows only at the developer level.
    void SetUserLevel(int Level);
    // The hidden-features and global preset groups show only at the highest beta level.
    void SetBetaFeatures(int Level);
    // The dry-stroke map's buttons run as a mock unless Shift is held.
    void ExportDryMaskMap(bool SettledPaint, bool Mock);
    void ImportDryMaskMap(bool SettledPaint, bool Mock);
    // The recent artworks (newest first) with their previews, in the load menu's submenu.
    void UpdateRecentFiles(const QStringList& Files);
    void OpenRecentArtwork(int Index);
    QStringList RecentFiles() const { return FRecent; }

    // ---- the colour-space page of the rendering group (uFormSettingsColorSpace.cpp): the "ColorSpace"
    // presets with their switch (the colour panel's RYB mode) and the eight corner buttons of the
    // RYB cube. The preset frame is made with the other preset kinds and moved in here.
    void AdoptColorSpaceFrame(TFrameProfileManager* Frame);
    TFrameProfileManager* ColorSpaceFrame() const { return FColorSpaceFrame; }
    // The button of a corner (0..7, cube order); nullptr outside.
    TFrameColorButton* ColorSpaceButton(int Corner) const;
    QWidget* ColorSpacePage() const { return FColorSpacePage; }
    QTabWidget* RenderingTabs() const { return FRenderingTabs; }

private:
    TExPanel* AddGroup(const char* Name, const char* Caption, TSettingId RollUp);
    TSettingsPanel* AddRows(QWidget* Parent, std::vector<TSettingId> Rows, std::vector<struct TRowView> Views = {});
    QToolButton* AddButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint);
    void BuildActions();
    void BuildView();
    void BuildWindows();
    void BuildRendering();
    void BuildInterface();
    void BuildSystem();
    void BuildHiddenFeatures();
    // Check-box captions too wide for a narrow panel (long translations) go onto two lines.
    void WrapLongCaptions();
    void BuildColorSpace(QTabWidget* Tabs);
    void ApplyColorSpaceLevel(int Level);
    void WatchModel();
    void ApplyRenderingVisibility();

    TSettingsModel& FModel;
    QScrollArea* FBox;
    std::unique_ptr<TToggleGroup> FToggles;
    std::unique_ptr<TBrushUILevel> FBrushUI;
    std::map<std::string, TExPanel*> FGroups;
    std::map<std::string, QToolButton*> FButtons;
    std::map<std::string, QMenu*> FMenus;
    std::vector<TSettingsPanel*> FPanels;
    std::array<QToolButton*, AppWindowCount> FWindowButtons{};
    std::vector<std::pair<QToolButton*, std::string>> FActionButtons; // button, action name
    std::vector<std::pair<QAction*, std::string>> FActionItems;       // menu item, action name
    std::vector<int> FTokens;
    QWidget* FPanelTransparent = nullptr;
    QMenu* FRecentMenu = nullptr;
    QComboBox* FComboLanguage = nullptr;
    QWidget* FSystemModeRow = nullptr;
    QComboBox* FComboSystemMode = nullptr;
    QStringList FRecent;
    QTabWidget* FRenderingTabs = nullptr;
    QWidget* FColorSpacePage = nullptr;
    TFrameProfileManager* FColorSpaceFrame = nullptr;
    std::array<TFrameColorButton*, 8> FColorSpaceButtons{};
    int FUserLevel = 0;
};

// The page on the settings window and the main window: builds it into the application page, binds
// its host and the option rows' handlers to the main window, the simulation and the brush display
// level. Returns the page (owned by the settings window).
TAppMenuPage* BindAppMenuPage(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
