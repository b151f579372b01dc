#pragma once
// The paper-operations page of the control panel: flips and layer translation, quarter mode, wetting
// and drying, the wet-area lock and its display, the paper-tilt thumbnail with the surface-tilt
// controller, and settling and lifting with their degrees. Nearly every control forwards at once to
// the object that owns the effect (the main window's actions and paint operations, the paper dryer,
// the stepper's wet-area lock, the quarter-mode manager, the settle-paint overlay); the frame keeps
// the settle and lift degrees, the beta level and its choices, which it stores in its section of the
// main configuration file. It also takes the recorded moisture ('m'), lock ('k') and tilt ('t')
// commands on playback.
//
// Main thread only.
#include <QPointer>

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

#include "uPaperDimensions.h"
#include "uProfileManager.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uToolFrames.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QToolButton;

namespace lw {

class TExPanel;
class TPaperShapeView;
class TFrPaperOp;

// What the frame reaches beyond itself (the composition root fills these; an empty entry does
// nothing, or gives the default noted).
struct TFrPaperOpHost {
    // The paper dryer (an undo step first; the dryer records 'm').
    std::function<void()> UserDryCompletely;
    std::function<void()> UserClickDryButton;
    // The stepper's wet-area lock mode (0 when empty) and its setter (record: the dry-out records).
    std::function<int()> WetAreaLock;
    std::function<void(int mode)> SetWetAreaLock;
    std::function<void()> ResetIdle;
    // The stroke recorder records and is not playing back (false); records a command.
    std::function<bool()> Recording;
    std::function<void(char, const std::vector<float>&)> RecordCommand;
    // The main window's settle and lift operations.
    std::function<void(float aDegree, bool aSaveUndo, bool OverrideRegional, bool DisplayHint)> SettlePaint;
    std::function<void(bool aisGlobal, float aDegree, bool aSaveUndo)> LiftPaint;
    // The settle-paint overlay: its settle (force undo, override regional, hint, skip undo) and its
    // degree slider, which takes the panel's slider position out of the panel's maximum.
    std::function<void(bool ForceSaveUndo, bool OverrideRegional, bool DisplayHint, bool SkipSaveUndo)>
        OverlaySettlePaint;
    std::function<void(int Position, int Maximum)> OverlaySettleDegree;
    std::function<void(float)> SetLifterDegree; // the paint lifter's LiftDegree
    // Edit: layer panning, the selection gizmo, the paper's wrap-around, the wet-area display.
    std::function<void(bool)> SetLayerPanning;
    std::function<void(bool)> SetSelectionVisible;
    std::function<void(bool)> SetWrapAround;
    std::function<void(bool)> SetWetAreaVisOn;
    // The quarter-mode manager: mode, on/off, its state (mode, enabled), the quarter under the brush.
    std::function<void(int mode)> SetQuarterMode;
    std::function<void(bool on)> SetQuarterEnabled;
    std::function<std::pair<int, bool>()> QuarterState;
    std::function<void()> SetQuarterToBrush;
    // The surface-tilt controller: the settings window's combo (index, through its change handler),
    // the main window's gravity sensor is enabled (false), the system settings' G-sensor notice.
    std::function<void(int mode)> SetSettingsTiltMode;
    std::function<bool()> GravitySensorEnabled;
    std::function<void(bool inUse)> GSensorEnabledChange;
    // The tilt proxy's Enabled flag.
    std::function<void(bool)> SetTiltControllerEnabled;
    // Where the thumbnail shows: the settings window's page is the paper-operations page; the
    // floating host shows; the simulation is in full mode (true); lite mode (false).
    std::function<bool()> MainPageIsPaperOp;
    std::function<bool()> HostShowing;
    std::function<bool()> FullMode;
    std::function<bool()> LiteMode;
    // Creates the tilt thumbnail inside the panel (once).
    std::function<void(QWidget* Panel)> CreateThumbnail;
    // The tilt thumbnail's SetGravityUI, or the proxy's pending tilt while it does not exist.
    std::function<void(float, float)> CommandTilt;
    // The format presets: initialised (false: no presets; the frame stays usable).
    std::function<bool()> InitProfileManagers;

    // ---- the paper's format (empty entries do nothing, or give the default noted)
    // The paper's dimension record (nullptr: no paper).
    std::function<TPaintSimDimensons*()> PaperDims;
    // The paper applies its record (textures follow through OnUpdatePaintSimDimensions).
    std::function<void()> ApplyPaperDims;
    // Wet and settled paint of every layer cleared (no undo step); the main window's save question
    // dropped.
    std::function<void()> ClearPaperContent;
    std::function<void()> ClearNeedPromptSave;
    // The tilt thumbnail re-derives the paper tilt with the view's rotation.
    std::function<void()> ReDeriveTilt;
    // The main window's save question before the paper changes (true: go on).
    std::function<bool()> PromptSaveForPaperChange;
    // The paper needs pixel display (its sides are not whole units); its unit flag.
    std::function<bool()> NeedRawUnit;
    std::function<void(bool)> SetPaperRawUnit;
    std::function<void(const std::string&)> ConsoleLine;
    // The steps after new dimensions: textures, the underlay's target size, thumbnails, the
    // rendering mip-map choice (owner: the system settings dialog), the brush's stripe widths.
    std::function<void(const TPaintSimDimensons&, const TCropExpandOp&)> InitTextures;
    std::function<void(const TPaintSimDimensons&)> SetUnderlayTarget;
    std::function<void()> RefreshThumbnails;
    std::function<void()> MipMapChange;
    std::function<void()> UpdateStripeWidths;
    // The paper size dialog's inputs: the paper, underlay or overlay has content (false); the user
    // level (0); the GPU's largest output side (16384).
    std::function<bool()> HasContent;
    std::function<int()> UserLevel;
    std::function<int()> MaxOutputSize;
    // Its results: the crop/expand user operation (an undo step), then the overlay's light-boxing
    // and the fitted view again; the clear with its undo step; the taskbar's busy state.
    std::function<void(const TMargin4i&)> UserCropExpand;
    std::function<void()> AfterCropExpand;
    std::function<void()> ClearWithUndo;
    std::function<void(bool busy)> SetTaskbarBusy;
    std::function<void()> CloseStartPage;
    // A refused format (its reason), once per refusal.
    std::function<void(const std::string&)> ReportRefusedFormat;
};

// The values a paper-format preset holds, read with their defaults (a missing or unreadable value
// takes the default; "OutputScale" is rounded to a whole number; "SRRatio" is read but never
// written).
struct TPaperUsageValues {
    int32_t Width = 256, Height = 256, LBMRatio = 1, DMRatio = 4, SRRatio = 4;
    float OutputScale = 1.0f;
};
TPaperUsageValues
ReadPaperUsageValues(const std::function<std::optional<std::string>(const std::string&)>& Read);
std::vector<std::pair<std::string, std::string>> PaperUsageValuesToSave(const TPaintSimDimensons& Dims);

// The panel's preset storage: the format presets write and read the paper's dimensions.
class TPaperUsageStorage : public TProfileStorage {
public:
    explicit TPaperUsageStorage(TFrPaperOp& Frame) : FFrame(Frame) {}
    std::vector<std::pair<std::string, std::string>> SaveValues() const override;
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) override;

private:
    TFrPaperOp& FFrame;
};

// The main window's actions the frame's buttons run.
struct TFrPaperOpActions {
    QAction* FlipH = nullptr;
    QAction* FlipV = nullptr;
    QAction* RewetStrokes = nullptr;
    QAction* WetWholePaper = nullptr;
    QAction* DryPaper = nullptr;
    QAction* DryCompletely = nullptr;
};

class TFrPaperOp : public TToolFrame {
    Q_OBJECT
public:
    TFrPaperOp();
    ~TFrPaperOp() override;

    TFrPaperOpHost Host;
    // A failing initialisation for the start-up's error path (tests).
    std::function<bool()> OnInit;

    // The actions (flips carry them; the split buttons run them).
    void SetActions(const TFrPaperOpActions& A);
    // The model rows the frame stores (its section of the main file) and the settings window's
    // surface-tilt combo it mirrors. Call once.
    void Bind(TSettingsModel& Model);

    // --- what the settings window calls
    bool Init(int aBetaFeature, float Scale) override;
    void SetBetaFeature(int Level) override;
    int BetaFeature() const { return FBetaFeature; }
    void MyOnAfterShow() override;
    void MyOnRollUp() override;
    void FixUIAlginBug() override;
    void UpdateTranslation() override { Count("UpdateTranslation"); }
    void SetSystemMode(TSystemMode Mode) override;
    // The unfinished selection tool shows at the developer level only.
    void SetUserLevel(int Level) override;
    // In the full mode the rolled-out moisture section has its tilt thumbnail as soon as it shows.
    void CreateTiltThumbnailIfShown();
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void SetUIHints();
    void RefreshPaperUsagePanels();
    bool MoistureThumbVisible() const;
    bool SurfaceTiltControllerEnabled() const;
    void UpdateTiltControllerButton(int ControllerMode, bool AutoEnable);

    // --- command entry points (playback and the main window)
    void CommandMoist(int aValue);
    void CommandTilt(float x, float y);
    int LockAreaMode() const;
    void SetLockAreaMode(int v);
    void SpdBtn_WetArea_LockClick();
    void SpdBtn_Edit_TranslateClick();
    void Button_LockOptionDropdownClick();
    // The quarter-mode manager's change event.
    void OnQuarterModeChange();
    // The quarter-mode button as a loaded artwork has it; going down it is clicked.
    void SetQuarterModeDown(bool Down);

    // --- degrees
    float SettleDegree() const { return FSettleDegree; }
    void SetSettleDegree(float V);
    float LiftDegree() const { return FLiftDegree; }
    void SetLiftDegree(float V);
    bool ApplyToAllLayers() const;
    bool GlobalLift() const;
    bool TranslateDown() const;

    // Saves the page state into the model rows (before the storages write the file).
    void SaveState();
    // The re-apply steps after a restore, in order.
    void ApplyRestored();

    // --- the format: presets, the size display, new dimensions and the paper size dialog
    // Sets up the format presets on the manager (its list restored into the panel's storage, the
    // last used preset applied, the save-question guards installed). Updating is cleared also when
    // the restore raises.
    void InitProfileManagers(TProfileManager& Manager);
    TProfileManager* PaperUsageProfileManager() const { return FPaperUsage; }
    void StoragePaperUsageAfterRestorePlacement(const TPaperUsageValues& V);
    std::vector<std::pair<std::string, std::string>> StoragePaperUsageAfterSavePlacement() const;
    void OnPaperUsageProfileChange(bool& Cancelled, int NewProfile);
    bool OnPaperUsageBeforeProceedFactoryReset();
    void UpdatePaperDimensonsDisplay(const TPaintSimDimensons& aPaintSimDims, bool MockUp);
    void UpdatePaperDimVis(const TPaintSimDimensons& aPaintSimDims);
    void OnUpdatePaintSimDimensions(const TPaintSimDimensons& PaintSimDimensons,
                                    const TCropExpandOp& CropExpandOp);
    bool ShowSetPaperSizeDialog(bool asNewPaper);
    void Button_Change_Paper_SizeClick();
    bool RawUnit() const { return FRawUnit; }
    void SetRawUnit(bool v);
    // The format thumbnail of a preset (18 x 12 at 96 DPI): the paint map's outline, centred.
    QImage FormatThumbnail(TDim2D PaintMapDim) const;
    const std::vector<QImage>& FormatThumbs() const { return FFormatThumbs; }
    // The apply flag: the next real restore applies even unchanged dimensions (true at start).
    static bool ApplyPaperUsageFlag;

    // --- parts, for the window and tests
    TExPanel* Section(const char* Name) const;
    QToolButton* Button(const char* Name) const;
    QAction* MenuItem(const char* Name) const;
    QSlider* SettleSlider() const { return FSettleSlider; }
    QSlider* LiftSlider() const { return FLiftSlider; }
    QLabel* SettleLabel() const { return FSettleLabel; }
    QLabel* LiftLabel() const { return FLiftLabel; }
    QComboBox* QuarterCombo() const { return FQuarterCombo; }
    QComboBox* TiltModeCombo() const { return FTiltCombo; }
    QProgressBar* AutoSettleBar() const { return FAutoSettle; }
    QWidget* TiltPanel() const { return FPanelTiltUI; }
    QAction* WetAction() const { return FWetAction; }
    QAction* DryAction() const { return FDryAction; }
    // Time stamp of the lock-option menu's last close (ms; tests may move it).
    static qint64 LockMenuClosedAt;

    QLabel* PaperSizeW() const { return FSizeW; }
    QLabel* PaperSizeH() const { return FSizeH; }
    QLabel* UnitsLabel() const { return FUnits; }
    QWidget* PaperSizeLabelPanel() const { return FSizeLabelPanel; }
    TPaperShapeView* PaperShape() const { return FPaperShape; }

private:
    void BuildControls();
    void DrawFormatThumbnail(TDim2D PaintMapDim, int Index);
    void ShowFormatThumbs();
    TExPanel* AddSection(const char* Name, const char* Caption, int Tag);
    QToolButton* AddButton(QWidget* Parent, const char* Name, const char* Caption, bool Checkable);
    void ApplyLock();
    void WetItemClick(QAction* Item, bool FromUser);
    void DryItemClick(QAction* Item, bool FromUser);
    void SettleSliderChange();
    void LiftSliderChange();
    void GlobalLiftClick();
    void TiltControllerClick();
    void QuarterButtonClick();
    void SectionRolled();
    void Store(TSettingId Id, double V);
    bool Playing() const;

    TSettingsModel* FModel = nullptr;
    std::vector<TExPanel*> FSections;
    QToolButton *FFlipH = nullptr, *FFlipV = nullptr, *FApplyAll = nullptr, *FTranslate = nullptr,
                *FSelection = nullptr, *FWrapAround = nullptr, *FQuarterButton = nullptr, *FLock = nullptr,
                *FLockOptions = nullptr, *FShowWetArea = nullptr, *FWetButton = nullptr,
                *FDryButton = nullptr, *FSettleButton = nullptr, *FTiltController = nullptr,
                *FSettlePaint = nullptr, *FGlobalLift = nullptr, *FLiftPaint = nullptr;
    QComboBox* FQuarterCombo = nullptr;
    QComboBox* FTiltCombo = nullptr;
    QMenu *FPMLock = nullptr, *FPMAddMoisture = nullptr, *FPMDry = nullptr, *FPMSettle = nullptr;
    QAction *FLockWetArea = nullptr, *FLockAlpha = nullptr, *FW1 = nullptr, *FW2 = nullptr, *FMIDry = nullptr,
            *FMIDryAll = nullptr, *FSettleHalf = nullptr, *FSettleAll = nullptr;
    QWidget* FPanelTiltUI = nullptr;
    QProgressBar* FAutoSettle = nullptr;
    int FTiltToken = 0; // the settings window's tilt-combo handler on the model
    QSlider* FSettleSlider = nullptr;
    QSlider* FLiftSlider = nullptr;
    QLabel* FSettleLabel = nullptr;
    QLabel* FLiftLabel = nullptr;
    TFrPaperOpActions FActions;
    QAction* FWetAction = nullptr;
    QAction* FDryAction = nullptr;

    bool FInitialized = false;
    bool FMyOnAfterShowCalled = false;
    bool FPerformingCommandMoist = false;
    bool FPendingUIRefImageRealign = true;
    bool FRestoring = false;
    int FBetaFeature = 0;
    int FSavedScrollPos = 0;
    float FSettleDegree = 0.5f;
    float FLiftDegree = 0.5f;
    TSystemMode FSystemMode{};

    // The format
    TProfileManager* FPaperUsage = nullptr;
    std::unique_ptr<TPaperUsageStorage> FStoragePaperUsage;
    std::vector<TDim2D> FPresetDims;
    TDim2D FLastReadDim;
    std::vector<QImage> FFormatThumbs;
    bool FFormatUpdating = false;
    bool FRawUnit = false;
    QLabel *FSizeW = nullptr, *FSizeH = nullptr, *FUnits = nullptr, *FLabelX = nullptr;
    QWidget* FSizeLabelPanel = nullptr;
    TPaperShapeView* FPaperShape = nullptr;
    QToolButton* FChangeSize = nullptr;
};

} // namespace lw
