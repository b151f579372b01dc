#pragma once
// The colour panel ("Paint Load"): the one road by which a picked colour reaches the brush. It holds
// the colour sources (the hexagon picker; the eyedropper, colour-wheel, pans and sliders pages exist
// hidden so the source indices stay), the swatch of the last colour loaded, the live pen-pressure bar,
// and the brush's wetness row (towel, water source, water drop and its label).
//
// While a source is held the frame loop calls DabLoadingOnProgress each tick: the held colour is
// mixed into the brush's loading gradients with the scene cursor's pressure (deeper with a harder or
// longer press), a held towel or water source moves the brush's water. The panel owns the two
// gradient models the brush loading works on and binds them in Init.
//
// Neighbours not built yet are optional hooks with a fallback (TFrColorsHost). Values it keeps
// between runs are rows of the colour panel's table; RestoreStorages / SaveStorages read and write
// them in the two settings files.
//
// Main thread only.
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "uGradientRamp.h"
#include "uUIDragger.h"
#include "uToolFrames.h"
#include "uTypes.h"
#include "uUtilsColor.h"

#include <QIcon>

class QBoxLayout;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QToolButton;

namespace lw {

class TBrushLoading;
class TExPanel;
class TFrameProfileManager;
class TGradientEditor;
class TFrameSlider;
class THexaColorPicker;
class THSLRingPicker;
class TFrRGBSelector;
class TmbColorPalette;
class TPanSlidersStorage;
class TProfileManager;
class TIniFile;
class TmbColorPreview;
class TSettingsModel;
class TColorPanelValues;
class TRGBAModeSwitch;
class TWetnessImage;

enum TColorSourceUI : int { csHex = 0, csEyeDropper = 1, csWheel = 2, csPans = 3 };

struct TFrColorsHost {
    // The brush panel releases its eraser button; empty: the eraser goes off.
    std::function<void()> ResetFromEraser;
    // The main window's intent to paint after a pick (the brush moves back over the canvas).
    std::function<void()> OnIntendToPaint;
    std::function<void()> ResetIdle;
    std::function<bool()> AppInForeground; // empty: true
    std::function<bool()> DebugMode;       // empty: false
    // The information box of the pressure-sensitive notice; empty: the program's prompter.
    std::function<void(const std::string& caption, const std::string& text)> ShowInformation;
    // True while the brush-pen device is enabled in its direct-ellipse mode: a held pan then loads
    // with a pressure that ramps up with time. Bound by the device's area; empty: false.
    std::function<bool()> BrushPenTimeRamp;
    // The brush-pen device is enabled (the simple layout's gradient then shows the base loading).
    std::function<bool()> BrushPenEnabled;
    // "Edit Pan Set..." closes the start page first; empty: nothing to close.
    std::function<void()> CloseStartPage;
    // The simple layout's eraser button drives the brush panel's; empty: the eraser control directly.
    std::function<void(bool Down)> SetEraserDown;
};

class TFrColors : public TToolFrame {
    Q_OBJECT
public:
    TFrColors();
    ~TFrColors() override;

    TFrColorsHost Host;

    // Before Init: the settings model behind the panel's rows, and the two settings files (main:
    // keys scrambled; casual: the "_extra" file). Either file may be nullptr (nothing is kept).
    void Bind(TSettingsModel* Model, TIniFile* MainIni, TIniFile* CasualIni);
    // True when the main settings file existed at start-up (the notice then counts as shown).
    bool SettingsFileExisted = true;

    bool Init(int BetaFeatures, float Scale) override;
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void SetDPIScale(float Scale) override;
    void SetBetaFeature(int Level) override;
    void SetSystemMode(TSystemMode Mode) override;
    // After a change of language: the hints put together here, and the source tabs' captions wrapped
    // to the panel again.
    void UpdateTranslation() override;
    void Finalize();
    bool Initialized() const { return FInitialized; }

    // ---- properties
    TColorSourceUI ColorSourceUI() const;
    void SetColorSourceUI(TColorSourceUI Source);
    bool ColorPickerMouseDown() const { return FColorPickerMouseDown; }
    void SetColorPickerMouseDown(bool V) { FColorPickerMouseDown = V; }
    bool ColorPickupBlendEnabled() const;
    void SetColorPickupBlendEnabled(bool V);
    int BetaFeature() const { return FBetaFeature; }
    bool RYBMode() const { return FRYBMode; }
    // The pickers, both loading gradients, the brush loading and the thumbnails follow; the
    // colour-loading presets and the pan sets are restored again so their thumbnails do too.
    void SetRYBMode(bool V);
    // A corner of the RYB cube changed: the pickers (and in RYB mode the loading bars) redraw.
    void RYBCornersChanged();
    // 2 in RYB mode, else 0: the colour mode the brush's footprint is drawn in.
    int FootprintColorMode() const { return FRYBMode ? 2 : 0; }
    bool SimplePaintingMode() const { return FSimplePaintingMode; }
    void ToggleSimplePaintingMode() { SetSimplePaintingMode(!FSimplePaintingMode); }
    void SetSimplePaintingMode(bool V);
    bool WacomSimplePaintingMode() const { return FWacomSimplePaintingMode; }
    void SetWacomSimplePaintingMode(bool V);
    bool ShownOncePressureSensitiveLoading() const { return FShownOncePressureSensitiveLoading; }

    // ---- what the frame loop and the main window call
    void DabLoadingOnProgress(double DeltaTime);
    bool IsMouseOver() const;
    void OnPressureChange();
    void UpdateUIbyMode(TSystemMode Mode, int UserLevel);
    void UpdateColorSourceTabs(bool Lite, bool Consumption, int UserLevel);
    void UpdateUIbyBetaLevel(int Level);
    void UpdateMasterWetnessGUI();
    void UpdateWetnessLabel();
    void RerfeshScrollBox();
    void UpdateGradientPanelHeight() {}
    void FitUIControls();
    // The source tabs' captions whole: on one line where the row is wide enough, else each word on
    // a line of its own; a page whose tab is hidden does not widen the panel.
    void FitSourceTabs();

    // The one place a picked colour reaches the brush.
    void LoadColorOnBrush(TColor Color, float Pressure, double DeltaTime);
    void PrepareForColorPick();
    void FinishColorPick();

    // ---- what the brush loading tells the panel (through the simulation)
    // The deposit colour changed: the loading preset's thumbnail would follow (the presets come
    // later); counted here.
    void DepositColorChange() {
        ++FDepositColorChanges;
        if (UpdateLoadingThumbnail && FSystemMode != smLitePlus) UpdateLoadingThumbnail();
        UpdateWacomGradient();
    }
    int DepositColorChanges() const { return FDepositColorChanges; }
    // The base colour changed: the loading can be reverted.
    void SetRevertLoadingEnabled(bool V);
    bool RevertLoadingEnabled() const { return FRevertLoadingEnabled; }
    // The simple layout's wetness bar (its threshold mark at the reload level) and label.
    void DisplayWetnessInSimpleUI(float ReloadWetness, float Wetness);
    float SimpleWetnessShown() const { return FSimpleWetness; }

    // ---- the eyedropper page (uFrColorsEyeDropper.cpp)
    // The page and the one it came from swap; nothing while the page has no tab (lite modes).
    void ToggleEyeDropper();
    // The page's switch: Alt and the page sample only while it is on.
    bool EyeDropperEnabled() const;
    // The quick colour picker over the canvas shows (a page change then leaves the eyedropper off).
    std::function<bool()> QuickPickerShowing;
    // The quick colour picker's side, bound when the picker is made (empty before): the panel pushes
    // its two gradients, its adjustment label, its revert button and the pen's pressure into the
    // picker's loading window, and a pen over the picker's square (watched by this panel) gives its
    // pressure to the scene cursor. While the picker is popped up the ring's square does not load by
    // pen pressure.
    struct TQuickPickerMirror {
        std::function<bool()> PoppedUp, Showing, OnPickingArea;
        std::function<void(const TGradientRamp&)> BaseChanged, AppliedChanged;
        std::function<void(const QString& Text, bool Visible)> AdjustmentLabel;
        std::function<void(bool)> RevertLoadingEnabled;
        std::function<void(int Percent)> Pressure;
        QPointer<QWidget> Square;
    };
    TQuickPickerMirror QuickPicker;
    bool QuickPickerPoppedUp() const { return QuickPicker.PoppedUp && QuickPicker.PoppedUp(); }
    bool LiteMode() const { return FSystemMode == smLite || FSystemMode == smLitePlus; }
    QCheckBox* EyeDropperToggleSwitch() const { return FEyeDropperToggleSwitch; }
    QWidget* WetnessRow() const { return FWetnessRow; }

    // ---- parts
    TGradientRamp& GradientApplied() { return FGradient; }
    TGradientRamp& GradientBase() { return FGradientBase; }
    THexaColorPicker* HexaColorPicker() const { return FHexa; }
    THSLRingPicker* HSLRingPicker() const { return FHSLRingPicker; }
    TFrRGBSelector* RGBSelector() const { return FRGBSelector; }
    TmbColorPalette* SlidersPalette() const { return FSlidersPalette; }
    // The hidden "Pans2" preset manager that keeps the sliders' palette (nullptr without folders).
    TProfileManager* PanSliderProfileManager() const { return FPanSliderProfiles.get(); }
    bool PaletteSliderMouseDown() const { return FPaletteSliderMouseDown; }
    // "Copy from HSL picker": the RGB selector (and so the selected cell) takes the ring's colour.
    void CopyFromHSLPicker();
    TmbColorPreview* ColorPreview() const { return FPreview; }
    QProgressBar* PressureIndicator() const { return FPressureBar; }
    QTabWidget* PageControl() const { return FPages; }
    QAction* ColorPickupBlendItem() const { return FColorPickupBlend1; }
    QLabel* Towel() const;
    QLabel* WaterSource() const;
    QLabel* WaterDrop() const;
    QLabel* WetnessLabel() const { return FLabelWetness; }
    int DropPicture() const { return FDropPicture; }
    TExPanel* LoadingPanel() const { return FPanelLoading; }
    // The panel's form height of the "Paint Load" section, as laid out.
    int DefaultColorPickerPanelHeight() const { return FDefaultColorPickerPanelHeight; }

    // The wetness sources' press and release (the pictures' mouse handlers call these).
    void BeginWetnessAdjust();
    void TowelDown();
    void TowelUp();
    void WaterSourceDown();
    void WaterSourceUp();
    bool PaperTowelIsDown() const { return FPaperTowelDown; }
    bool WaterSourceIsDown() const { return FWaterSourceDown; }

    // ---- pans and pan sets, and the simple (pen display) layout (uFrColorsPans.cpp)
    enum TAddPanSource { apRandom, apLoading };
    // The colour becomes a pan (in the auto-alpha source mode first made opaque as over white).
    void AddPanSetItem(const TVector4f& aNewColor);
    void TryAddPanSetItem(TColor Color);
    void AddPan(TAddPanSource Source);
    // The ring picker and the RGB selector show the colour (in user-alpha mode the alpha too).
    void AssignColorToUI(const TVector4f& aNewColor);
    TVector4f UIColor() const { return FUIColor; }
    // The first pan's colour; white when there is none.
    TColor FirstColorSwatch() const;
    void DeletePan(int aIndex);
    void RenamePan(int aIndex);
    void EditPanSet();
    void OnAddPanSet(int MenuItemIndex);
    void ShowPans();
    // The colour-capture pen's dips into the first pans: mode 1, 2 or 3 colours.
    void MakeSimpleDipLoading(int CaptureMode);
    // The "Max Pan Count" (16, 32, 48, 64) and "Pan Size" (24, 32, 40) items.
    void SetMaxPanCountItem(int Tag);
    void SetPanSizeItem(int Tag);
    int PanSizeTag() const { return FPanSizeTag; }
    void UpdatePanSetThumbnail(int Index);
    // The current pan set kept, every pan set read again (their thumbnails are drawn anew).
    void RestorePanSetsAgain();
    void OnRestorePanSetComboBoxItem(int Index);
    void PanSetChanged();
    TmbColorPalette* PansPalette() const { return FPansPalette; }
    TmbColorPalette* WacomPalette() const { return FWacomPalette; }
    TProfileManager* PanSetProfileManager() const { return FPanSetProfiles.get(); }
    TFrameProfileManager* PanSetProfileFrame() const { return FPanSetFrame; }
    const std::vector<QIcon>& PanSetThumbs() const;
    QMenu* PansOptionsMenu() const { return FPansOptions; }
    QMenu* PanCellMenu() const { return FPanCellMenu; }
    QAction* AddPanMenuItem() const { return FAddPanItem; }
    QAction* DeletePanMenuItem() const { return FDeletePanItem; }
    bool AutoSaveFromEyeDropper() const;
    bool ShiftSamples() const;
    bool PaletteMouseDown() const { return FPaletteMouseDown; }
    float DabLoadingEllipsedTime = 0;
    float DabLoadSpeed = 1.0f;
    QWidget* WacomUI() const { return FWacomUI; }
    TGradientEditor* GradientEditorWacom() const { return FEditorWacom; }
    QProgressBar* SimpleWetnessBar() const { return FSimpleWetnessBar; }
    QLabel* SimpleWetnessLabel() const { return FSimpleWetnessLabel; }
    QLabel* Inkstone() const;
    QLabel* TowelVE() const;
    void InkstoneDown();
    void InkstoneUp();
    void TowelVEDown();
    void TowelVEUp();
    void SetConsumption(bool On);
    // The simple layout's gradient takes a copy of the base loading (while it shows one).
    void UpdateWacomGradient();

    // The colour-loading presets' quick-access list: rows as high as a thumbnail (16 pixels at 96
    // DPI), and the splitter under it that the user drags to show more or fewer rows.
    void ApplyQuickAccessRowHeight();
    QSplitter* QuickAccessSplitter() const { return FQuickAccessSplitter; }

    // The stored values (rows of the colour table) in and out of the two files.
    void RestoreStorages();
    void SaveStorages();

    // ---- the colour-loading bar (uFrColorsLoading.cpp): the base gradient the brush carries and the
    // applied gradient (the base with the four adjustments), their buttons and menu
    void UserLightnessAdjust(float Delta);
    void UserSaturationAdjust(float Delta);
    void UserHueAdjust(float Delta);
    void UserShiftAdjust(float Delta);
    void UserResetAdjustment();
    void UserClearLoading();
    void ToggleNoColor();
    void SpeedButton_NoColorClick();
    bool NoColorDown() const;
    void RevertLoading();
    // 'a' for each adjustment, and 'l' for each base node (the latter lowers the pending flag).
    void RecordAdjustments();
    void RecordColorLoading();
    bool RecordingColorLoadingPending = false;
    void LoadColorLoadingNode(int aStop, int R, int G, int B, int A);
    void PerformAdjustComand(int aType, float aValue);
    void UpdateHintLanguage();
    void DoOnTimer1000();
    void UpdateAdjustmentLabel();
    void InitFixPressureBarWidth();
    bool WithEditNodes() const { return FWithEditNodes; }
    void SetWithEditNodes(bool V);
    int LoadingBarHeight() const { return FLoadingBarHeight; }
    void SetLoadingBarHeight(int H);
    void SetDragSensitivity(float V);
    void ResetGradientEditorSelectedNode();
    bool IsUserMakingAdjustment() const;
    TGradientEditor* GradientEditorColor() const { return FEditorColor; }
    TGradientEditor* GradientEditorColorBase() const { return FEditorColorBase; }
    QWidget* LoadingGrid() const { return FLoadingGrid; }
    QLabel* AdjustmentLabel() const { return FLabelAdjustment; }
    QMenu* LoadingBarMenu() const { return FLoadingBarMenu; }
    QToolButton* RevertButton() const { return FButtonRevert; }
    // The user alpha a replayed node sets; the brush hint near the brush (empty: none).
    std::function<void(float)> SetUserAlpha;
    std::function<void(const std::string&)> ShowBrushHint;
    // Redraws the selected colour-loading preset's thumbnail (bound with the presets).
    std::function<void()> UpdateLoadingThumbnail;
    // Keeps the current loading in its preset and reads every colour-loading preset again, so the
    // thumbnails are drawn anew (bound with the presets).
    std::function<void()> RestoreLoadingPresets;
    TUIDragger UIDragger;

    // ---- alpha modes, master alpha and the blend controls (uFrColorsAlpha.cpp): the source alpha
    // mode with the user alpha and the swatch, the RGBA switch and the master alpha in "Paint Load";
    // the deposition and layer blends in "Controls". The rules behind them are the painting's
    // (TColorPanelValues, TRGBAModeSwitch), bound before Init; without them the rows still work.
    void BindAlphaRules(TColorPanelValues* Values, TRGBAModeSwitch* Switch);
    bool ApplyRGBAModeSwitch(bool On);
    bool AskSwitchToRGBAMode(const std::string& FeatureName);
    bool ArtworkAlphaMode() const;
    void SetArtworkAlphaMode(bool On);
    bool InRGBAMode() const;
    int DefaultRGBAMode() const;
    void MakeOldRGBCompatible();
    float GetAlphaFromUI() const;
    int SourceAlphaMode() const;
    void SetSourceAlphaMode(int Mode);
    void CycleAlphaMode();
    float MasterAlpha() const;
    void SetMasterAlpha(float V);
    void UserMasterAlphaAdjust(float Delta);
    float DepositionBlend() const;
    void SetDepositionBlend(float V);
    TExPanel* ControlsPanel() const { return FPanelControls; }
    QWidget* SourceAlphaGroup() const { return FPanelAlphaUI; }
    QWidget* LayerBlendGroup() const { return FGroupLayerBlend; }
    // The sections by level, then "Controls" by the simulation mode.
    void SetUserLevel(int Level) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void BuildUI();
    void HexaMouseDown(QMouseEvent* E);
    void HexaMouseMove(QMouseEvent* E);
    void HexaMouseUp(QMouseEvent* E);
    void HSLRingPickerMouseDown(QMouseEvent* E);
    void HSLRingPickerMouseMove(QMouseEvent* E);
    void HSLRingPickerMouseUp(QMouseEvent* E);
    // The pen on the colour-wheel page's square loads even without a press.
    bool WheelSquareLoads() const;
    void BuildSlidersPage();
    void BuildEyeDropperPage();
    void BindEyeDropperPage();
    void ApplyEyeDropperSwitches();
    void EyeDropperPageChanged();
    QCheckBox* FEyeDropperToggleSwitch = nullptr;
    QCheckBox *FSwitchIncludeRef = nullptr, *FSwitchIncludeLayers = nullptr, *FSwitchIncludeBackground = nullptr;
    QWidget* FEyeDropperOptions = nullptr;
    QToolButton *FButtonSampleHalfway = nullptr, *FButtonToPanSet = nullptr;
    int FToggleEyeDropperPage = 0;
    void SlidersPaletteMouseDown(QMouseEvent* E);
    void SlidersPaletteMouseUp(QMouseEvent* E);
    void RGBSelectorChanged();
    void TouchStep(const char* Source);
    void ShowPressureSensitiveNotice();
    void ResetFromEraser();
    void Debug(const std::string& Line) const;
    void ApplySavedColorSource();
    // ---- pans
    void BuildPansPage();
    void BuildWacomUI(QVBoxLayout* L);
    void InitPanSets();
    void ApplyPanMenus();
    void PaletteMouseDownHandler(TmbColorPalette* Palette, QMouseEvent* E);
    void PaletteMouseUpHandler(QMouseEvent* E);
    void PanCellMenuAt(TmbColorPalette* Palette, QMouseEvent* E);
    void UpdatePanMenuStates();
    void ApplyConsumeSwitch();
    TmbColorPalette* FPansPalette = nullptr;
    TmbColorPalette* FWacomPalette = nullptr;
    std::unique_ptr<TProfileManager> FPanSetProfiles;
    std::unique_ptr<TPanSlidersStorage> FPanSetStorage;
    TFrameProfileManager* FPanSetFrame = nullptr;
    QVBoxLayout* FPansPageLayout = nullptr;
    QMenu* FPansOptions = nullptr;
    QMenu* FPanCellMenu = nullptr;
    QAction* FAddPanItem = nullptr;
    QAction* FDeletePanItem = nullptr;
    QToolButton* FBtnEyeDropperToPanSet = nullptr;
    QToolButton* FBtnShiftSamples = nullptr;
    std::vector<QAction*> FPanCountItems, FPanSizeItems;
    int FPanSizeTag = 32;
    int FLastClickedCell = -1;
    int FPanSetCount = 0;
    bool FPaletteMouseDown = false;
    TColor FmbColorPaletteSelectedColor = clNone;
    TVector4f FUIColor{};
    QWidget* FWacomUI = nullptr;
    TGradientEditor* FEditorWacom = nullptr;
    TGradientRamp FWacomGradient;
    TWetnessImage* FInkstone = nullptr;
    TWetnessImage* FTowelVE = nullptr;
    QToolButton* FEraserWacom = nullptr;
    QWidget* FConsumeSwitch = nullptr;
    QProgressBar* FSimpleWetnessBar = nullptr;
    QLabel* FSimpleWetnessLabel = nullptr;
    QWidget* FCheckConsumption = nullptr;
    bool FWacomSimplePaintingMode = false;
    bool FPaperTowelDownVeryEasy = false;
    bool FWaterSourceDownVeryEasy = false;
    void DragWetness(int DeltaY);

    // ---- the colour-loading bar
    void BuildLoadingBar(QVBoxLayout* L);
    void InitLoadingBar();
    void LoadingBarLayout();
    void UpdateAjustmentHint();
    void UpdateGradientBaseHint();
    void AdjustmentDone(int Type, const std::string& Text);
    void GradientEditor_Color_BaseChange();
    void ShowNodeColor();
    TGradientEditor* FEditorColor = nullptr;
    TGradientEditor* FEditorColorBase = nullptr;
    QWidget* FLoadingGrid = nullptr;
    QLabel* FLabelAdjustment = nullptr;
    QToolButton* FButtonClear = nullptr;
    QToolButton* FButtonRevert = nullptr;
    QToolButton* FButtonLoadingBarMenu = nullptr;
    QToolButton* FButtonMono = nullptr;
    QToolButton* FButtonFlip = nullptr;
    QToolButton* FButtonNoColor = nullptr;
    QMenu* FLoadingBarMenu = nullptr;
    QAction* FActionAllowEdit = nullptr;
    QTimer* FTimer1000 = nullptr;
    std::string FAjustmentHintPart1, FAjustmentHintPart2;
    bool FUpdateGreadientEditorOnShowPending = false;
    bool FWithEditNodes = false;
    int FLoadingBarHeight = 12;
    // A loading adjustment is being applied: the ring's changes leave the eraser alone.
    bool FUserAdjustingLoading = false;
    bool FReplayingNode = false; // a replayed node waits for the last one to update the loading

    QSplitter* FQuickAccessSplitter = nullptr;
    void QuickAccessSplitterMoved(bool FromDrag);

    TSettingsModel* FModel = nullptr;
    TIniFile* FMainIni = nullptr;
    TIniFile* FCasualIni = nullptr;
    std::vector<int> FTokens;

    TGradientRamp FGradient, FGradientBase;
    TExPanel* FPanelLoading = nullptr;
    QTabWidget* FPages = nullptr;
    THexaColorPicker* FHexa = nullptr;
    THSLRingPicker* FHSLRingPicker = nullptr;
    TFrRGBSelector* FRGBSelector = nullptr;
    TmbColorPalette* FSlidersPalette = nullptr;
    std::unique_ptr<TProfileManager> FPanSliderProfiles;
    std::unique_ptr<TPanSlidersStorage> FPanSlidersStorage;
    static std::unique_ptr<TPanSlidersStorage> PaletteStorage(TmbColorPalette* Palette);
    bool FPaletteSliderMouseDown = false;
    TmbColorPreview* FPreview = nullptr;
    QProgressBar* FPressureBar = nullptr;
    QWidget* FWetnessRow = nullptr;
    TWetnessImage* FTowel = nullptr;
    TWetnessImage* FWaterSource = nullptr;
    TWetnessImage* FWaterDrop = nullptr;
    QLabel* FLabelWetness = nullptr;
    TFrameSlider* FSliderWetness = nullptr;
    QWidget* FPanelConsumption = nullptr;
    QToolButton* FMenuButton = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FColorPickupBlend1 = nullptr;

    bool FInitialized = false;
    bool FMyOnAfterShowCalled = false;
    int FSavedScrollPos = 0;
    int FBetaFeature = 0;
    bool FOnAfterShowCalled = false;
    int FDefaultColorPickerPanelHeight = 0;
    float FLastMasterMoisture = 0;
    int FLastEasyLevel = 0;
    int FSavedColorSourceIndex = 0;
    bool FAlreadyRestoredColorSourceIndex = false;
    int LSaveWidth = 0;
    QStringList FSourceCaptions; // the source tabs' captions as written (translated where shown)
    bool FShownOncePressureSensitiveLoading = false;
    bool FNoticePending = false;
    bool FColorPickerMouseDown = false;
    bool FRYBMode = false;
    TSystemMode FSystemMode = smFull;
    int FUserLevel = 0;
    bool FSimplePaintingMode = false;
    bool FWaterSourceDown = false;
    bool FPaperTowelDown = false;
    int FDropPicture = 0;
    int FDragLastY = 0;
    float FDragAccum = 0;
    int FDepositColorChanges = 0;
    bool FRevertLoadingEnabled = false;
    float FSimpleReloadWetness = 0, FSimpleWetness = 0;
    // The device of the press in progress on a colour source, told by the last tablet event.
    bool FPenPress = false;

    // ---- alpha modes and blends
    void BuildAlphaUI();
    void BindAlphaUI();
    void InitAlpha();
    void ApplyAlphaRestored();
    void UpdateAlphaUIbyMode();
    void UpdateAlphaUIbyBetaLevel(int Level);
    TColorPanelValues* FAlphaValues = nullptr;
    TRGBAModeSwitch* FRGBASwitch = nullptr;
    QWidget* FPanelAlphaUI = nullptr;
    QWidget* FPanelUserAlpha = nullptr;
    QWidget* FPanelMasterAlpha = nullptr;
    TExPanel* FPanelControls = nullptr;
    QWidget* FGroupLayerBlend = nullptr;
    QWidget* FSliderPaling = nullptr;
};

} // namespace lw
