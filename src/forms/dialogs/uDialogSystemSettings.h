#pragma once
// The program's preferences dialog ("System Settings"): pages General, Display, Input, Import,
// Saving, Advanced, Fixes and Dev (developer mode only). Every control is bound to its row of the
// system settings table (src/settings/uSystemSettingsTable.inc); what a row does to the program is
// bound by the composition root (BindSystemSettings), so a restore runs it without the dialog. The
// dialog keeps the few things only a window has: the developer mode's extra items, the pen-ID
// edits' typing rule, the hotkey edits, the live pressure display, the folder browser, the settings
// export, import and factory reset, and the association of artwork files.
//
// Main thread only; the model outlives the dialog.
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uSCFormBase.h"
#include "uSettingsModel.h"
#include "uSystemSettingsValues.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace lw {

class TSettingsPanel;

// What the dialog asks of the program; an empty entry leaves its part out.
struct TSystemSettingsHost {
    std::function<void()> CloseWelcome;            // showing the dialog closes the start page
    std::function<std::string()> StylusDeviceName; // "" when there is none
    // While the dialog shows (true) the stylus packets drive its pressure display; false restores.
    std::function<void(bool showing)> SwapPacketEvent;
    // The settings export, import and factory reset.
    std::function<std::filesystem::path()> ConfigFolder; // the user configuration folder
    std::function<void()> StopStorages;     // the main, casual and shortcut storages write nothing more
    std::function<void()> PausePresetFlush; // every preset manager's flush paused
    std::function<void()> SetDidFactoryReset;
    std::function<void()> ClearPenIDPresets; // "Clear" of the pen-ID profiles
    std::function<void()> DownloadSamples;   // "Download sample artworks"
    std::function<void(const QString& url)> OpenUrl;
    // The tablet interface: whether the vendor library failed, and the "Read ID" labels' texts.
    std::function<bool()> VendorLibraryFailed;
    // The simulation runs in full mode (the screen-orientation row shows only then).
    std::function<bool()> SimulationFullMode;
    std::function<std::pair<std::string, std::string>()> ReadDeviceID; // name, ID
    // The settings window's own Windows Ink box follows (checked, enabled).
    std::function<void(bool checked, bool enabled)> SetWindowsInkTwin;
    // The stylus input mode's current hover contribution (for the pressure display).
    std::function<float()> HoverContribution;
    // The main window's Copy and Undo shortcuts: read and set ("Ctrl+C" ...).
    std::function<QString(const QString& action)> ActionShortcut;
    std::function<void(const QString& action, const QString& shortcut)> SetActionShortcut;
};

class TDialogSystemSettings : public TSCFormBase {
    Q_OBJECT
public:
    explicit TDialogSystemSettings(TSettingsModel& Model, QWidget* Owner = nullptr);
    ~TDialogSystemSettings() override;

    TSystemSettingsHost Host;

    // ---- the public properties
    int FPSLimit() const { return Values().FPSLimit(); }
    bool DeveloperMode() const { return FDeveloperMode; }
    void SetDeveloperMode(bool Value);
    bool PreviewFileQualityHigh() const { return Values().PreviewFileQualityHigh(); }
    void SetShowAutoCheckUpdate(bool Value);
    bool UseWindowsStylusAPI() const { return FUseWindowsStylusAPI; }
    void SetUseWindowsStylusAPI(bool Value);
    int DimLimit() const { return Values().DimLimit(); }
    TSaveArtworkFileMode SaveArtworkFileMode() const { return Values().SaveArtworkFileMode(); }
    void SetSaveArtworkFileMode(TSaveArtworkFileMode Mode);
    bool UseSaveAs() const { return Values().UseSaveAs(); }
    bool AutoSaveWithIncrement() const { return Values().AutoSaveWithIncrement(); }
    bool MultiMouseEnabled() const { return Values().MultiMouseEnabled(); }
    bool SubPixelAccuracy() const { return Values().SubPixelAccuracy(); }
    void SetSubPixelAccuracy(bool Value);
    int AutoSaveKeepPeriodInDays() const { return Values().AutoSaveKeepPeriodInDays(); }
    TProgressFeedbackMode AutoSaveProgressFeedbackMode() const {
        return Values().AutoSaveProgressFeedbackMode();
    }
    void SetAutoSaveProgressFeedbackMode(TProgressFeedbackMode Mode);
    int ScreenCacheRefreshFPSLimit() const { return Values().ScreenCacheRefreshFPSLimit(); }

    // ---- operations
    // Once, from the main window's initialisation: the tablet interface choice applied, the colour
    // exchange file prepared when "Via Color King" is ticked, the translated items, the sub-pixel row.
    void Init(bool aUseWindowsStylusAPI, bool FirstRun, bool Win10OrLater);
    void UpdateTranslation();
    void AssociateArtworkFile(bool DisplayFeedback);
    void SetForceDryMaskMipmap(bool Enabled);
    // The dialog keeps its placement in no file of its own: nothing to restore.
    void RestorePlacement() {}
    // Developer mode from the user level, the start page closed, then shown modally.
    int ShowModalFromMenu(bool Developer);

    // The App Settings row.
    void ButtonSettingsExportClick();
    void ButtonSettingsImportClick();
    void Button_FactoryResetClick();
    // The Windows Ink box as a user clicks it.
    void CheckBox_UseOSStylusAPIClick();
    // The pressure display (the stylus handler's packet event while the dialog shows).
    void OnProcessTabletPacket(float Pressure, float Hover);
    // A pen-ID limit edit's text as typed: a number becomes the limit, anything else beeps and
    // resets the edit to its default. Vendor: true for the vendor edit, false for the type edit.
    void PenIDLimitEdited(bool Vendor);
    // A key in an enabled hotkey edit becomes the action's shortcut.
    void HotkeyPressed(bool Undo, const QString& Shortcut);
    // The hotkey pairs' edit and label state, from the boxes.
    void UpdateHotkeyEdits();
    // The main window's Copy and Undo take the user-defined shortcuts (or their standard ones).
    void ApplyHotkeys();
    // The Dev page's folder browser: the folder chosen fills the tree.
    void FillFolderTree(const QString& Folder);

    // ---- for the binding and the tests
    TSettingsModel& Model() const { return FModel; }
    QTabWidget* Pages() const { return FPages; }
    QWidget* Page(const char* Name) const;
    QWidget* Control(TSettingId Id) const;
    QWidget* Widget(const char* Name) const;
    QLabel* PressureLabel() const { return FPressureLabel; }
    QProgressBar* PressureBar() const { return FPressureBar; }
    QComboBox* PreviewSizeCombo() const { return FPreviewSize; }
    QLabel* RotateStepLabel() const { return FRotateLabel; }
    QTreeWidget* FolderTree() const { return FTree; }
    // Counts the beeps (tests).
    int BeepCount() const { return FBeeps; }
    // The file the last export wrote (empty when none).
    const std::filesystem::path& LastExport() const { return FLastExport; }

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void WMRefreshAfterShow() override;

private:
    TSystemSettingsValues Values() const { return {FModel}; }
    QWidget* AddPage(const char* Name, const char* Caption);
    TSettingsPanel* AddRows(QWidget* Page, std::vector<TSettingId> Rows);
    QToolButton* AddButton(QWidget* Parent, const char* Name, const char* Caption, const char* Hint);
    void BuildGeneral();
    void BuildDisplay();
    void BuildInput();
    void BuildImport();
    void BuildSaving();
    void BuildAdvanced();
    void BuildFixes();
    void BuildDev();
    void WatchModel();
    void UpdateStylusProviderLabel();
    void UpdateRotateStepLabel();
    void UpdatePreviewAlphaHint();
    void UpdatePenIDRow();
    void ForceWindowsInk();
    void Beep();

    TSettingsModel& FModel;
    QTabWidget* FPages = nullptr;
    QStatusBar* FStatus = nullptr;
    std::map<std::string, QWidget*> FPageByName;
    std::vector<TSettingsPanel*> FPanels;
    std::vector<int> FTokens;
    bool FDeveloperMode = false;
    bool FUseWindowsStylusAPI = false;
    bool FLastUseWindowsStylusAPI = false;
    bool FSetAtLeastOnce = false;
    bool FStylusErrorShown = false;
    int FBeeps = 0;
    std::filesystem::path FLastExport;
    QComboBox* FPreviewSize = nullptr;
    QComboBox* FScreenIcons = nullptr;
    QComboBox* FScreenLock = nullptr;
    QComboBox* FZoomOutQuality = nullptr;
    QWidget* FZoomOutRow = nullptr;
    QWidget* FAutoCheckUpdateRow = nullptr;
    QWidget* FSubPixelBox = nullptr;
    QWidget* FScreenLockRow = nullptr;
    QWidget* FTiltFlipRow = nullptr;
    QWidget* FPenIDRangeRow = nullptr;
    QWidget* FLoadSamples = nullptr;
    QToolButton* FInkInfo = nullptr;
    QLabel* FProviderLabel = nullptr;
    QLabel* FDeviceNameLabel = nullptr;
    QLabel* FDeviceIDLabel = nullptr;
    QLabel* FPenIDNote = nullptr;
    QLabel* FPressureLabel = nullptr;
    QProgressBar* FPressureBar = nullptr;
    QLabel* FRotateLabel = nullptr;
    QLineEdit* FVendorEdit = nullptr;
    QLineEdit* FTypeEdit = nullptr;
    QLineEdit* FCopyEdit = nullptr;
    QLineEdit* FUndoEdit = nullptr;
    QLabel* FCopyLabel = nullptr;
    QLabel* FUndoLabel = nullptr;
    QComboBox* FListDir = nullptr;
    QTreeWidget* FTree = nullptr;
};

// The version-independent part of the preview alpha hint: JPG for "No Alpha", else PNG.
const char* PreviewAlphaHint(int Index);

} // namespace lw
