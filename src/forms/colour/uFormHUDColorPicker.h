#pragma once
// The quick colour picker: a small stay-on-top window over the canvas for picking a colour and
// loading it onto the brush without the colour panel. A hue-and-square picker, under it the
// colour-loading window (the panel's loading bar, small) and, with "Controls" checked, the
// deposition-blend popup.
//
// It shows either as a popup centred on the mouse (no title bar, its place never stored, kept
// inside the screen's work area) that closes when the mouse leaves it or a key is pressed, or as a
// tool window with a title bar whose place is stored. There is at most one, made on first use by
// CreateHUDColorPickerOnDemand and reached through FormHUDColorPicker (nullptr until then).
//
// While the square is pressed, each frame (DabLoadingOnProgress, called by the frame loop while the
// pen presses) loads the colour under the pointer with alpha 1 and the scene cursor's pressure.
//
// Stored in the main settings file (keys through the renaming routine): the tool window's place and
// the two option checks.
//
// Main thread only.
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

#include "uSCFormBase.h"
#include "uUtilsColor.h"

class QAction;
class QMenu;
class QTimer;
class QToolButton;

namespace lw {

class TFormColorLoadingUI;
class TFrColors;
class TPanelStorage;
class TSLHColorPicker;
class TSettingsModel;
class TUIColorBlend;

class TFormHUDColorPicker : public TSCFormBase {
    Q_OBJECT
public:
    static constexpr int kLoadingPanelHeight = 55;
    static constexpr int kBlendPanelHeight = 50;
    static constexpr const char* kSection = "FormHUDColorPicker";

    // Panel: the colour panel it works with; Model: the settings behind the blend popup (either may
    // be nullptr in tests of the window alone).
    TFormHUDColorPicker(TFrColors* Panel, TSettingsModel* Model, QWidget* Owner = nullptr);
    ~TFormHUDColorPicker() override;

    TColor SelectedColor() const;
    void SetSelectedColor(TColor C);
    bool ShowBlendControl() const { return FShowBlendControl; }
    void SetShowBlendControl(bool V);
    bool ShowTitleBar() const { return FShowTitleBar; }
    void SetShowTitleBar(bool V);
    bool DisplayRGBvalues() const { return FDisplayRGBvalues; }
    void SetDisplayRGBvalues(bool V);
    // Showing and without its title bar.
    bool IsPoppedUp() const { return isVisible() && !FShowTitleBar; }
    bool WasMouseInside() const { return FWasMouseInside; }
    bool PickerMouseDown() const { return FPickerMouseDown; }

    void ShowAsPopup(TColor aSelectedColor);
    void ShowAsToolWindow(TColor aSelectedColor);
    // Closes a popped-up picker (at once, or once the mouse is off it after the close timer).
    void DoOnLeave(bool CloseWithdelay);
    void DabLoadingOnProgress(double deltaTime);
    // The mouse cursor is over the square.
    bool OnPickingArea() const;
    // The caption for the selected colour ("Color: RGB r g b" with DisplayRGBvalues).
    QString CaptionText() const;

    // The place of the tool window and the option checks in the main settings file.
    void SaveToStorage(TPanelStorage& Storage) const;
    void RestoreFromStorage(const TPanelStorage& Storage);
    // Where the tool window shows next (none: where the window is).
    std::optional<QPoint> ToolWindowPlace() const { return FToolWindowPlace; }

    // Shown as a tool window (true) or closed from it (false): the Colour menu's check, the App
    // Menu's button.
    std::function<void(bool ToolWindowShown)> OnToolWindowShown;
    std::function<bool()> DebugMode; // empty: false

    TSLHColorPicker* SLHColorPicker = nullptr;
    QWidget* Panel_ColorLoadingUI = nullptr;
    QWidget* Panel_BlendControl = nullptr;
    TFormColorLoadingUI* FormColorLoadingUI = nullptr;
    TUIColorBlend* UIColorBlend = nullptr;
    QTimer* TimerClose = nullptr;
    QToolButton* ButtonCaption = nullptr;
    QMenu* PM_Options = nullptr;
    QAction* ColorBlendControl1 = nullptr;
    QAction* DisplayRGBvalues1 = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void leaveEvent(QEvent* E) override;
    void enterEvent(QEnterEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void moveEvent(QMoveEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void PanelPickerMouseDown();
    void PanelPickerMouseUp();
    void PickerChange();
    void UpdateCaption();
    void ApplyHeight();
    void Debug(const char* Line) const;
    bool MouseOver() const;

    QPointer<TFrColors> FPanel;
    bool FWasMouseInside = false;
    bool FPickerMouseDown = false;
    bool FShowBlendControl = false;
    bool FShowTitleBar = true;
    bool FDisplayRGBvalues = false;
    bool FPlacing = false;
    std::optional<QPoint> FToolWindowPlace;
};

// The one quick picker of the program (nullptr until it is first made).
extern TFormHUDColorPicker* FormHUDColorPicker;
// Made once, by the factory the composition sets (without one: a picker on its own); then the
// colour panel pushes its gradients into the picker's loading window.
TFormHUDColorPicker* CreateHUDColorPickerOnDemand();
extern std::function<TFormHUDColorPicker*()> HUDColorPickerFactory;
// The picker exists and is popped up.
bool HUDColorPickerIsPoppedUp();

} // namespace lw
