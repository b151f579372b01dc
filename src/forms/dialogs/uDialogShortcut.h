#pragma once
// The shortcut dialog ("Shortcut Setup"): one row per trigger (controller buttons, D-pad and sticks,
// the pen's top and side buttons, the mouse's right, back and forward buttons, touch gestures, the
// volume, media and browser keys), each with the command it runs, on the pages "Controller",
// "Stylus", "Mouse", "Touch" and "Keys". The dialog is a view over the main window's TShortcutSetup
// (src/mainwindow/uShortcuts.h), which raises the commands whether the dialog shows or not; the
// dialog is made at start-up and lives until exit. It keeps the rows, boxes and its placement in
// "Shortcuts.cfg" of the user configuration folder.
//
// Main thread only; the setup outlives the dialog.
#include <QDialog>
#include <QFrame>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "uShortcuts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace lw {

// One row: the caption box naming the trigger (lime while it is held) and the list of the 46
// commands.
class TFrShortcut : public QFrame {
    Q_OBJECT
public:
    // Caption: the English caption (translated here); AccessibleName: what a screen reader says.
    TFrShortcut(TShortcutRow& Row, const QString& Caption, const QString& AccessibleName, QWidget* Parent);
    ~TFrShortcut() override;

    TShortcutRow& Row() const { return FRow; }
    QLabel* CaptionBox() const { return FPanelJoybutton; }
    QComboBox* List() const { return FCBAssign; }
    void SetCaptionBoxWidth(int W);
    // Rebuilds the 46 names in the current language, keeping the selection.
    void UpdateTranslation();
    // The caption box's colour and the selection follow the row.
    void SyncFromRow();

protected:
    void enterEvent(QEnterEvent* E) override;

private:
    TShortcutRow& FRow;
    QLabel* FPanelJoybutton = nullptr;
    QComboBox* FCBAssign = nullptr;
    bool FSyncing = false;
};

class TDialogShortcut : public QDialog {
    Q_OBJECT
public:
    explicit TDialogShortcut(TShortcutSetup& Setup, QWidget* Owner = nullptr);
    ~TDialogShortcut() override;

    TShortcutSetup& Setup() const { return FSetup; }
    // The held flags (the controller's modifiers) and their properties.
    bool ColorPickerKeyPressed() const { return FSetup.ColorPickerKeyPressed; }
    bool ZoomKeyPressed() const { return FSetup.ZoomKeyPressed; }
    bool PanKeyPressed() const { return FSetup.PanKeyPressed; }
    bool RotateKeyPressed() const { return FSetup.RotateKeyPressed; }
    bool JoystickEnabled() const { return FSetup.JoystickEnabled(); }
    void SetJoystickEnabled(bool V) { FSetup.SetJoystickEnabled(V); }
    bool HideVolumeOSDEnabled() const { return FSetup.HideVolumeOSDEnabled(); }
    void SetHideVolumeOSDEnabled(bool V) { FSetup.SetChecked(scHideVolumeOSD, V); }

    // Right before showing: the settings window's barrel box.
    void Init(bool aBarrelButton_AdjustBrushTiltState) { FSetup.Init(aBarrelButton_AdjustBrushTiltState); }
    void InitMMBMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected);
    void InitShortcutManager(TShortcutManager& Manager) { lw::InitShortcutManager(FSetup, Manager); }
    // Every row's list and the pages in the current language.
    void UpdateTranslation();

    // ---- storage ("Shortcuts.cfg", section "DialogShortcut")
    // Reads the file (the rows and boxes apply at once); the placement waits for RestorePlacement.
    void AttachStorage(const std::filesystem::path& File);
    void RestorePlacement();
    // Writes the file now (also done when the dialog closes and at its end).
    bool SaveStorage();
    // Nothing is written from now on (an imported or reset configuration stays as it is).
    void StopWriting() { FStopped = true; }
    const std::filesystem::path& StorageFile() const { return FFile; }

    // ---- for the binding and the tests
    TFrShortcut* Frame(const std::string& RowName) const;
    QWidget* Control(const char* Name) const;
    QTabWidget* Pages() const { return FPages; }
    QWidget* Page(const char* Name) const;
    // The rows' lists are filled (the first showing does it).
    bool Translated() const { return FTranslated; }

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;

private:
    QWidget* AddPage(const char* Name, const char* Caption);
    QGroupBox* AddGroup(QWidget* Parent, const char* GroupName, TShortcutCheck Check, const char* Caption);
    TFrShortcut* AddRow(QVBoxLayout* L, QWidget* Parent, const char* RowName, const char* Caption,
                        const QString& AccessibleName, int CaptionWidth = 46);
    QCheckBox* AddCheck(QWidget* Parent, TShortcutCheck Check, const QString& Caption);
    void BuildController();
    void BuildStylus();
    void BuildMouse();
    void BuildTouch();
    void BuildKeys();
    void SyncFromSetup();

    TShortcutSetup& FSetup;
    QTabWidget* FPages = nullptr;
    std::map<std::string, TFrShortcut*> FFrames;
    std::map<int, QCheckBox*> FChecks;
    QLabel* FPOVLabel = nullptr;
    QWidget* FDevicePanel = nullptr;
    QWidget* FMiddlePanel = nullptr;
    QComboBox* FDevices = nullptr;
    QComboBox* FRightStickAxis = nullptr;
    QComboBox* FMMBItems = nullptr;
    QPushButton* FClear = nullptr;
    std::filesystem::path FFile;
    bool FTranslated = false;
    bool FStopped = false;
    bool FSyncing = false;
};

} // namespace lw
