#pragma once
// Triggers that are not plain keyboard shortcuts (controller buttons, D-pad and sticks, the pen's top
// and side buttons, touch gestures, the mouse's right, back and forward buttons, volume, media and
// browser keys) bound by the user to one of 46 painting commands.
//
// - TShortcutRow: one trigger with its command, whether it is held now and its repeat timers.
// - TShortcutSetup: every row of the shortcut dialog with its group boxes and choices, the four held
//   flags, the dispatcher (OnJoyPressDownEvent), the controller's buttons, hat and axes, the enabling
//   rules and the dialog's file "Shortcuts.cfg". The Qt dialog is a view over it.
// - What each command does to the main window: uShortcutCommands.h.
// - TShortcutManager: the first three controller buttons' assignments read from a storage.
//
// Main thread only; the timers run on the program's clock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class TIniFile;
class TTimer;

enum TShortcutAssigment : int {
    saNone,
    saUndo,
    saRedo,
    saWetnessInc,
    saWetnessDec,
    saBrushSizeInc,
    saBrushSizeDec,
    saScratchinessInc,
    saScratchinessDec,
    saLightnessInc,
    saLightnessDec,
    saErase,
    saEraseState,
    saColorPicker,
    saColorPickerTog,
    saDry,
    saZoom,
    saZoomIn,
    saZoomOut,
    saPan,
    saRotate,
    saRotateL,
    saRotateR,
    saViewReset,
    saFlipH,
    saOverlayTog,
    saSprayerTog,
    saSprayerRadInc,
    saSprayerRadDec,
    saCopy,
    saPaste,
    saClear,
    saAddMoisture,
    saPigmentAdj,
    saPigmentInc,
    saPigmentDec,
    saNoColorTog,
    saDepBlendInc,
    saDepBlendDec,
    saPusherTog,
    saLyrStainInc,
    saLyrStainDec,
    saSettlePaint,
    saLiftPaint,
    saSaturationInc,
    saSaturationDec,
};
constexpr int kShortcutAssigmentCount = 46;

// The storage keys, in the enumeration's order ("None", "Undo", ...).
extern const std::array<const char*, kShortcutAssigmentCount> ShortcutStorageKeys;
// The index of a storage key (exact comparison); -1 when it is none of them.
int ShortcutIndexOfKey(std::string_view key);
// What a row's list shows for an assignment: the base word translated, the suffix as it is.
std::string ShortcutDisplayText(int index);
// The name of the main window's action an assignment runs (nullptr: it runs no action).
const char* ShortcutActionName(TShortcutAssigment a);

using TOnJoyPressDownEvent = std::function<void(TShortcutAssigment Assignment, bool Pressed)>;

class TShortcutRow {
public:
    // Name: the row's component name (the storage key's first half); LabelText: the caption box's text.
    TShortcutRow(std::string Name, std::string LabelText, TShortcutAssigment Default);
    ~TShortcutRow();
    TShortcutRow(const TShortcutRow&) = delete;
    TShortcutRow& operator=(const TShortcutRow&) = delete;

    const std::string Name;
    std::string LabelText;
    const TShortcutAssigment Default;

    // Re-raise the event while the trigger is held: at the press, 500 ms later, then every 250 ms.
    bool RepeatPress = false;
    TOnJoyPressDownEvent OnJoyPressDown;
    // A release: the dialog clears its held flags.
    std::function<void()> OnRelease;
    // The row's state changed (pressed, assignment, enabled): the view follows.
    std::function<void(TShortcutRow& Sender)> OnChange;

    bool Pressed() const { return FPressed; }
    void SetPressed(bool Value);
    // The list's item index (-1 for none, which reads as saNone).
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    TShortcutAssigment AssignmentNew() const;
    void SetAssignmentNew(TShortcutAssigment A) { SetItemIndex(A); }
    std::string AssignmentText() const;
    // A text that is no storage key leaves the assignment as it was.
    void SetAssignmentText(std::string_view Text);
    // One-shot triggers (no "up"): raises the event when assigned; true when assigned.
    bool PerformAssignment();
    bool IsAssignedTask() const { return AssignmentNew() != saNone; }
    void ClearAssignment() { SetItemIndex(saNone); }
    // Enabled only changes the row's look.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

private:
    void Raise(TShortcutAssigment A, bool Pressed);
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    bool FPressed = false;
    bool FEnabled = true;
    int FItemIndex;
    std::unique_ptr<TTimer> FTimerRepeatStart, FTimerRepeatInterval;
};

// The dialog's check boxes (all but the barrel box are stored, in this order).
enum TShortcutCheck : int {
    scButtons,
    scStickLeft,
    scStickRight,
    scExtraAxis,
    scDPad,
    scShortcutButton,
    scBarrlButtons,
    sc3FingerSwipe,
    scVolKeys,
    scMediaKeys,
    scBrowserKeys,
    scHideVolumeOSD,
    scJoystickEnabled,
    scDXDevice,
    scMMBMenu,
    scBarrelButtonAdjustBrushTilt,
};
constexpr int kShortcutCheckCount = 16;
constexpr int kStoredShortcutChecks = 15;
// The component names ("CheckBox_buttons", ...).
extern const std::array<const char*, kShortcutCheckCount> ShortcutCheckNames;

// The joystick component's 32 buttons as bits (button 1 is bit 0).
using TJoyButtons = uint32_t;
// The set of the given 0-based button numbers; numbers outside 0..31 are left out.
TJoyButtons JoyButtonSet(const std::vector<int>& Buttons);

// What the dialog's logic asks of the program; an empty entry leaves its part out.
struct TShortcutSetupHost {
    // Runs the main window's action of this name; handlerOnly: its handler even while disabled.
    std::function<void(const char* action, bool handlerOnly)> ExecuteAction;
    // "Clear": the whole painting's wet and settled paint, the underlay too after a double press.
    std::function<void()> ClearPaper;
    // The joystick handler: enabled, its device names, the device chosen (-1: none).
    std::function<void(bool enabled)> SetJoystickHandlerEnabled;
    std::function<std::vector<std::string>()> JoystickDevices; // none
    std::function<void(int index)> SelectDXDevice;
    // The system volume pop-up: hidden while asked (a no-op where the system has none).
    std::function<void(bool hidden)> SetVolumeOSDHidden;
    // The settings window's barrel-button box, set from this dialog's twin.
    std::function<void(bool checked)> SetBarrelButtonAdjustBrushTilt;
    // The middle-button HUD menu: its selected item and whether it is enabled.
    std::function<void(int item)> SetMMBMenuSelected;
    std::function<void(bool enabled)> SetMMBMenuEnabled;
};

class TShortcutSetup {
public:
    TShortcutSetup();
    ~TShortcutSetup();
    TShortcutSetup(const TShortcutSetup&) = delete;
    TShortcutSetup& operator=(const TShortcutSetup&) = delete;

    TShortcutSetupHost Host;
    // What a raised command does (RunShortcutCommand, bound by the program); the held flags are set
    // first.
    TOnJoyPressDownEvent OnCommand;
    // The look of the rows or the controls changed (enabling, the D-pad caption): the view follows.
    std::function<void()> OnStateChange;

    // ---- rows
    const std::vector<std::unique_ptr<TShortcutRow>>& Rows() const { return FRows; }
    // The row of that component name; throws std::out_of_range for an unknown name.
    TShortcutRow& Row(std::string_view Name) const;
    TShortcutRow* FindRow(std::string_view Name) const;
    // The 32 button rows in button order.
    std::array<TShortcutRow*, 32> FFrSCJoyButton{};
    // The rows of the controller page (buttons, D-pad, the three sticks).
    std::vector<TShortcutRow*> ControllerRows() const;
    // The rows a group's check box governs (empty for the other boxes).
    std::vector<TShortcutRow*> GroupRows(TShortcutCheck Group) const;

    // ---- the dispatcher
    void OnJoyPressDownEvent(TShortcutAssigment Assignment, bool Pressed);
    bool ColorPickerKeyPressed = false, ZoomKeyPressed = false, PanKeyPressed = false,
         RotateKeyPressed = false;
    void ClearKeyPressed();

    // ---- check boxes and choices (a change runs its handler, as a click does)
    bool Checked(TShortcutCheck C) const { return FChecked[C]; }
    void SetChecked(TShortcutCheck C, bool Value);
    void Click(TShortcutCheck C);
    // "(Z, R)" 0 or "(U, R)" 1.
    int RightStickAxis() const { return FRightStickAxis; }
    void SetRightStickAxis(int Index);
    int DXDeviceIndex() const { return FDXDeviceIndex; }
    void SetDXDeviceIndex(int Index);
    const std::vector<std::string>& DXDevices() const { return FDXDevices; }
    void RefreshDXDevices();
    const std::vector<std::string>& MMBMenuItems() const { return FMMBMenuItems; }
    int MMBMenuItem() const { return FMMBMenuItem; }
    void SetMMBMenuItem(int Index);
    void InitMMBMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected);
    // Called right before the dialog shows: the settings window's barrel box into this one's.
    void Init(bool aBarrelButton_AdjustBrushTiltState);

    bool JoystickEnabled() const { return Checked(scJoystickEnabled) || Checked(scDXDevice); }
    void SetJoystickEnabled(bool Value);
    bool HideVolumeOSDEnabled() const { return Checked(scVolKeys) && Checked(scHideVolumeOSD); }
    // Whether the controller page's middle panel, "Clear", the group boxes and the axis choice are
    // enabled, and whether the device panel shows.
    bool ControllerUIEnabled() const { return JoystickEnabled(); }
    bool DevicePanelVisible() const { return Checked(scDXDevice); }
    // "Clear": every controller row to saNone.
    void ClearControllerRows();

    // ---- controller input
    void OnJoystickInput(float X, float Y, float Z, float R, float U, float V, TJoyButtons Buttons);
    void OnJoystickButtonEvent(TJoyButtons Buttons);
    void OnJoystickButtonUp(TJoyButtons Buttons);
    void OnJoystickIdle();
    void OnJoystickPOV(float Degrees);
    // The controller went away: every controller row and axis released.
    void OnJoystickRemoved();
    void JoystickAxisInput(float X, float Y, float Z, float R, float U, float V);
    void ForceJoystickAxis1(float X, float Y);
    void ForceJoystickAxis2(float X, float Y);
    void ResetAxisStates();
    // The D-pad group's caption: "D-Pad" until the hat reports, then with the angle.
    const std::string& DPadCaptionSuffix() const { return FDPadCaption; }

    // ---- other triggers
    // The pen's side buttons (bits 2 and 4 of Button) and eraser end; true when the eraser end went
    // to its row (otherwise the brush's eraser-tip mode takes it).
    bool StylusButtons(int Button, bool EraserMode);
    // Volume keys: 0 mute, 1 down, 2 up; true when a row ran a command.
    bool VolumeKey(int Key);
    // Browser, mail and media keys and the mouse's back and forward buttons, by application command
    // code (1 back .. 15 mail); true when handled.
    bool AppCommand(int Code);
    // The pen's top button: 0 click, 1 double click, 2 long press.
    bool PenTopButton(int Id);
    // A three-finger horizontal drag: above 0.2 raises the left swipe, below -0.2 the right one.
    // True when a swipe was raised (the caller then resets its accumulator).
    bool ThreeFingerSwipe(float Accumulated);

    // ---- persistence ("Shortcuts.cfg", section "DialogShortcut")
    static constexpr const char* kSection = "DialogShortcut";
    void Save(TIniFile& Ini) const;
    // Restores what the file holds (unknown texts and bad numbers keep what was), then runs the
    // click handlers in their order so that the whole state applies.
    void Restore(const TIniFile& Ini);
    // The handlers of the stored boxes, in the order the restore runs them.
    void ApplyAll();

private:
    TShortcutRow& Add(std::string Name, std::string Label, TShortcutAssigment Default);
    void PressPair(TShortcutRow& Low, TShortcutRow& High, float Value);
    void UpdateEnabling();
    void StateChanged() {
        if (OnStateChange) OnStateChange();
    }
    std::vector<std::unique_ptr<TShortcutRow>> FRows;
    std::array<bool, kShortcutCheckCount> FChecked{};
    int FRightStickAxis = 0;
    int FDXDeviceIndex = -1;
    std::vector<std::string> FDXDevices;
    std::vector<std::string> FMMBMenuItems;
    int FMMBMenuItem = -1;
    std::string FDPadCaption;
    bool FApplying = false;
};

// One assignment read from a storage.
struct TShortcut {
    int FItemIndex = -1; // -1 reads as 0
    TShortcutRow* UIFrShortcut = nullptr;
    int ItemIndex() const { return FItemIndex < 0 ? 0 : FItemIndex; }
};

class TShortcutManager {
public:
    TShortcutManager() : Shortcuts(32) {}
    bool FReady = false;
    std::vector<TShortcut> Shortcuts;
    // "Ready" and "Button0".."Button31" of the section (a text that is no storage key gives 0).
    void LoadAssignments(const TIniFile& Storage, std::string_view Section);
    void SaveAssignments() {}
    void ProcessInput() {}
    // The dialog's setting when it exists (false otherwise).
    std::function<bool()> HideVolumeOSDEnabledOf;
    bool HideVolumeOSDEnabled() const { return HideVolumeOSDEnabledOf && HideVolumeOSDEnabledOf(); }
};
// The one manager, for the program's lifetime.
TShortcutManager& ShortcutManager();
// Links Shortcuts[0..2] to the first three button rows.
void InitShortcutManager(TShortcutSetup& Setup, TShortcutManager& Manager);

} // namespace lw
