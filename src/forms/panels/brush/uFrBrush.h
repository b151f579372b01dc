#pragma once
// The brush panel: everything about the brush but its colour. A preset bar on top (named brushes,
// with thumbnails), a splitter under it and a scroll box of roll-up groups: size, modes, sprayer,
// tip modelling, the simple controls, shape and colour tag, deformation with its energy page,
// streaks, cursor position, deposition, eraser, pressing, structure with the tuft-shape graph, the
// 2-D dab shape and the blender. Every value control is bound to its row of the settings model; the
// rows' engine handlers (TBrushSettingsBinding) write the brush head, and this panel adds what needs
// the panel: the brush mode derived from the mode buttons, the pusher's question, the size feedback
// and drag, the stiffness hint, the energy bars, the tuft-shape graph, the recording of size,
// stiffness and preset changes and the entries playback calls. It also keeps the brush presets'
// extra values and its own layout in the main and "_extra" settings files.
//
// Main thread only.
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uPresetStorages.h"
#include "uProfileManager.h"
#include "uSettingsModel.h"
#include "uToolFrames.h"

class QLabel;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolButton;
class QMenu;
class QAction;

namespace lw {

class TBrushHead;
class TEditGraph32;
class TExPanel;
class TFrBrush;
class TFrameColorButton;
class TIniFile;
class TSettingsPanel;
class TUIRefImage;
enum TPigmentAdjusterMode : uint8_t;

// One energy-proportion bar: the part as a rounded percentage of the whole and the bar's hint. A
// part below 1e-13 or a zero whole counts as 0.
struct TEnergyBar {
    int Percent = 0;
    std::string Hint;
};
TEnergyBar EnergyProportion(float Part, float Whole);

// The brush-size drag: each move adds its upward pixels / (150 x DPI scale); once the sum reaches a
// tenth the size steps by one and the sum starts again. Move returns the step (-1, 0, 1).
struct TBrushSizeDrag {
    bool Down = false;
    int LastY = 0;
    float Acc = 0;
    void Press(int Y) {
        Down = true;
        LastY = Y;
        Acc = 0;
    }
    int Move(int Y, float DPIScale);
    void Release() { Down = false; }
};

// The stiffness slider's hint ("Stiffness: Flexible", "Medium" or "Rigid", translated).
std::string StiffnessHint(float Value);

// The neighbours the panel calls; an empty entry does nothing (or gives the default noted).
struct TFrBrushHost {
    std::function<void()> Activity;         // the main window's activity flag
    std::function<void()> BrushParamChange; // the main window shows the brush (OnBrushParamChange)
    std::function<bool()> MainWindowInitialized; // false
    std::function<void(const std::string&)> ShowToolSwitchHint;
    std::function<void(const std::string&)> ShowSizeChangeHint;
    std::function<void()> RewetStrokes;    // the main window's rewet action
    std::function<bool()> ToolChanging;    // the settings window is changing tools: false
    std::function<int()> UserLevel;        // 0
    std::function<bool()> AppInForeground; // true
    std::function<void(uint32_t)> SetBrushRingColor;
    std::function<void()> DepositColorFromGradient; // the colour panel's first gradient stop
    std::function<void(bool on)> SetSettleSwitch;    // the settle overlay's switch
    std::function<void(bool show)> ToggleSettlePaintUI;
    std::function<void()> HotkeysSuspend, HotkeysResume;
    std::function<void(bool cycling)> SetCyclingBrushProfile; // the brush hint's preset cycling flag
};

// The brush presets' storage on the panel: the shape is the panel's graph, the aspect its selector,
// and the modes go through its mode buttons.
class TBrushProfileStorage : public TBrushPresetStorage {
public:
    TBrushProfileStorage(TSettingsModel& Model, TFrBrush& Panel);

protected:
    int AspectSelector() const override;
    void ShapeFromView() override;
    void ApplyShape() override;
    void ApplyModes() override;

private:
    TFrBrush& FPanel;
};

class TFrBrush : public TToolFrame {
    Q_OBJECT
public:
    // The "2D Dab Shape" group's picture: the 2-D stamp's height field (bound by the composition root).
    TUIRefImage* UIRefImageDab2D = nullptr;
    // Model: the settings behind the panel (nullptr: a bare frame for the window's own tests).
    explicit TFrBrush(TSettingsModel* Model = nullptr);
    ~TFrBrush() override;

    TFrBrushHost Host;
    // The brush head the panel acts on (nullptr: the program's BrushHead).
    void SetBrushHead(TBrushHead* Head) { FHead = Head; }
    TBrushHead* Head() const;
    TSettingsModel* Model() const { return FModel; }

    // ---- life cycle
    bool Init(int BetaFeature, float Scale) override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void RefreshUI() override;
    void SetBetaFeature(int Level) override;
    void SetDPIScale(float Scale) override;
    // The preset manager the panel binds (set before Init; the app's "Brush" kind).
    void SetProfileSource(TProfileManager* Manager) { FProfiles = Manager; }
    TProfileManager* Profiles() const { return FProfiles; }
    // The two files of the panel's own storages (nullptr: not kept).
    void SetStorageFiles(TIniFile* Main, TIniFile* Casual, bool MainFileExistedAtStart);
    void RestoreStorages();
    void Finalize();
    void DoOnShutDown();
    // Shows the groups from the user level on (0 <= Tag <= Level).
    void SetUserLevel(int Level) override;
    // The pigment-amount adjuster works in the full mode only.
    void SetSystemMode(TSystemMode Mode) override;

    // ---- operations of other parts
    void SetBrushSize(int Size); // the size slider := Size (its change does the rest)
    void UpdateVisualFeedback(float NormalizedSize);
    void UpdateVisualFeedback(float NormalizedSize, int Size);
    void UpdateFeibai(float Scratchiness, float MasterWetness);
    void UpdateModeButtonStatus(bool FromPigmentAdjuster);
    void UpdateUIMode();
    void UpdatePigmentAdjusterButton(TPigmentAdjusterMode Mode);
    int GetEffectorFromUserUI() const;
    void ApplyBrushType();
    void ToggleSprayer();
    void TogglePusher();
    void ToggleEraser(); // the eraser button flipped and clicked (the Cycle Eraser action)
    void ResetFromEraser();
    void SprayerRadiusDelta(float Delta);
    void CycleBrush();
    void UserSetBrushProfile(int ProfileIndex);
    void CommandBrushMode(int Ctrl, float Value);
    void OnHWStylusTipChange(int NewMode);
    void DoOnTimer100();
    void EnableEnergyPorportionsGUI(bool Enabled);
    void SetUserBrushStiffness(float V);
    float UserBrushStiffness() const;
    void SetUserBrushScratchiness(float V);
    float UserBrushScratchiness() const;
    void SetSpeedModIndicator(float X);
    void OnSprayerModeChange(bool Sprayer);
    void ShowRenderDab(const std::string& Text);
    void ShowEraserGroupFor(int EraserControl); // the eraser group at developer level while erasing
    int BrushStiffness() const { return FBrushStiffness; }
    bool AutoSettleEnabled() const;
    bool ApplyToActivePaint() const;
    bool ApplyToSettledPaint() const;
    bool DontShowPusherHelpInfo() const { return FDontShowPusherHelpInfo; }
    void SetDontShowPusherHelpInfo(bool V);
    int BrushAspectRatioSelector() const { return FBrushAspectRatioSelector; }
    bool Initialized() const { return FInitialized; }

    // ---- the pusher button's click (also run by TogglePusher and CommandBrushMode)
    void PusherActivation();
    // ---- mode-button clicks as the user makes them (Id: one of the mode rows)
    void ClickModeButton(TSettingId Id);

    // ---- tuft-shape graph
    TEditGraph32* Graph() const { return FGraph; }
    void GraphToBrush();
    void BrushToGraph();
    // The graph's nodes as a tuft shape, and a shape into the graph (its node count taken).
    TTuftCurve GraphShape() const;
    void SetGraphShape(const TTuftCurve& Shape);
    void ResetGraph(); // the 6-node default

    // ---- thumbnails
    void DrawThumbnail(int Index);
    void DrawCurrentThumbnail();
    const std::vector<QImage>& Thumbnails() const { return FThumbs; }
    QSize ThumbnailSize() const;

    // ---- parts
    TExPanel* Group(const char* Name) const;
    QWidget* Control(const char* Name) const; // any named control of the panel
    QToolButton* ModeButton(TSettingId Id) const;
    QLabel* SizeLabel() const { return FLabelSize; }
    QWidget* SampleCircle() const { return FSampleCircle; }
    QSplitter* Splitter() const { return FSplitter; }
    QProgressBar* EnergyBarWidget(int i) const { return FEnergyBars[i]; }
    QAction* ShowHintForActionPusher() const { return FShowHintForActionPusher; }
    TBrushSizeDrag& SizeDrag() { return FSizeDrag; }
    int SavedScrollPos() const { return FSavedScrollPos; }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void BuildGroups();
    TExPanel* AddGroup(const char* Name, const char* Caption, int Tag);
    void BuildSizeGroup(TExPanel* G);
    void BuildModeGroup(TExPanel* G);
    void ReflowModeGrid();
    void BuildEnergyPage(QWidget* Page);
    void BuildGraph(QWidget* Page);
    void Subscribe();
    void OnSizeChange();
    void OnStiffnessChange();
    void OnCursorShiftChange();
    void PlaceCursorDot();
    void BindPresetBar();
    void ItemCallback(int Index);
    void AfterProfileChange(int Index);
    void RefreshModeButtons();
    void SetMode(TSettingId Id, bool Down); // a mode row, silently for the group
    bool Down(TSettingId Id) const;
    void Record(char Command, float Param) const;
    void SaveStorage(bool Casual);
    void RestoreStorage(bool Casual);

    TSettingsModel* FModel;
    TBrushHead* FHead = nullptr;
    TProfileManager* FProfiles = nullptr;
    std::unique_ptr<TBrushProfileStorage> FPresetStorage;
    std::vector<int> FTokens;
    TIniFile* FMainIni = nullptr;
    TIniFile* FCasualIni = nullptr;
    bool FMainFileExisted = true;

    bool FInitialized = false;
    bool FMyOnAfterShowCalled = false;
    bool FMyOwnInitRestoreDone = false;
    int FSavedScrollPos = 0;
    int FBetaFeature = 0;
    bool EnergyProportionsGUIEnabled = true;
    int FBrushStiffness = 1;
    int FBrushAspectRatioSelector = 0;
    bool FDontShowPusherHelpInfo = false;
    bool FInModeClick = false;
    TBrushSizeDrag FSizeDrag;

    std::map<std::string, TExPanel*> FGroups;
    std::map<uint16_t, QToolButton*> FModeButtons;
    QSplitter* FSplitter = nullptr;
    QLabel* FLabelSize = nullptr;
    QWidget* FPanelSize = nullptr;
    QWidget* FSampleCircle = nullptr;
    QWidget* FRamp = nullptr;
    QLabel* FLabelMode = nullptr;
    QLabel* FLabelRenderDab = nullptr;
    QWidget* FApplyTarget = nullptr;
    QWidget* FModeGrid = nullptr;
    uint32_t FModeGridKey = 0; // columns and shown buttons of the mode grid's last layout
    QWidget* FTuftImage = nullptr;
    QWidget* FDotImage = nullptr;
    QProgressBar* FWetnessModBar = nullptr;
    QProgressBar* FAutoSettleBar = nullptr;
    QToolButton* FSettleTimerButton = nullptr;
    QToolButton* FCurveButton = nullptr;
    TFrameColorButton* FTagColorButton = nullptr;
    QTabWidget* FAdvancedPages = nullptr;  // PageControl_Brush_Advanced_Params
    QTabWidget* FStructurePages = nullptr; // PageControl_Brush_Structure_Advanced
    std::array<QProgressBar*, 10> FEnergyBars{};
    std::array<QWidget*, 10> FEnergySliders{};
    TEditGraph32* FGraph = nullptr;
    QMenu* FPusherMenu = nullptr;
    QAction* FShowHintForActionPusher = nullptr;
    std::vector<TSettingsPanel*> FPanels;
    std::vector<QImage> FThumbs;
    QWidget* FCurvesWindow = nullptr;
};

} // namespace lw
