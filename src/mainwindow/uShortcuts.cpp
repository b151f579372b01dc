/*
 * Maps triggers (controller buttons, sticks and hat, pen buttons, volume and media keys, swipes)
 * to assignable commands. Each trigger finds its row by name; the row raises its assignment on a
 * press, repeats it while held, and reports to the setup, which updates the held-tool flags and
 * passes the command to OnCommand. Check boxes decide which groups are listened to, and their
 * effects are applied by Click. Restore reads rows and boxes first and applies the boxes at the
 * end, so that no effect runs on half-read settings. A separate manager keeps its own short list
 * of shortcuts.
 */
#include "uShortcuts.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "uClock.h"
#include "uIniFile.h"
#include "uTranslate.h"

namespace lw {

namespace {
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// Serves as both the delay and the repeat period. The start timer runs out 250 ms after the press
// and the interval timer needs another 250 ms, so the first repeat comes at about 500 ms and the
// next ones every 250 ms.
constexpr uint32_t kRepeatMs = 250;
// The comparison is strict: a deflection of exactly 0.5 does not press a row.
constexpr float kAxisThreshold = 0.5f;

// The list's text of each assignment: a base word (translated when shown) and a suffix that is not.
struct TDisplayName {
    const char* Base;
    const char* Suffix;
};
// Indexed by assignment, so the order must match ShortcutStorageKeys: entry 5 shows "Brush Size +"
// and is stored as "BrushSizeInc". An entry left out would still compile, shift the ones after it
// and leave null pointers at the end.
const std::array<TDisplayName, kShortcutAssigmentCount> kDisplayNames = {{
    {N_("None"), ""},
    {N_("Undo"), ""},
    {N_("Redo"), ""},
    {N_("Wetness"), " +"},
    {N_("Wetness"), " -"},
    {N_("Brush Size"), " +"},
    {N_("Brush Size"), " -"},
    {N_("Scratchiness"), " +"},
    {N_("Scratchiness"), " -"},
    {N_("Color Lightness"), " +"},
    {N_("Color Lightness"), " -"},
    {N_("Eraser"), ""},
    {N_("Eraser"), " (State)"},
    {N_("Color Picker"), " (State)"},
    {N_("Color Picker"), " (Toggle)"},
    {N_("Dry"), ""},
    {N_("Zoom"), ""},
    {N_("Zoom"), " +"},
    {N_("Zoom"), " -"},
    {NC_("view tool", "Pan"), ""},
    {N_("Rotate"), ""},
    {N_("Rotate left"), ""},
    {N_("Rotate right"), ""},
    {N_("View Reset"), ""},
    {N_("Flip Horizontally"), ""},
    {N_("Toggle Overlay"), ""},
    {N_("Toggle Sprayer"), ""},
    {N_("Sprayer Radius"), " +"},
    {N_("Sprayer Radius"), " -"},
    {N_("Copy"), ""},
    {N_("Paste"), ""},
    {N_("Clear"), ""},
    {N_("Rewet strokes"), ""},
    {N_("Pigment"), " -/+"},
    {N_("Pigment"), " +"},
    {N_("Pigment"), " -"},
    {N_("Toggle No-Color"), ""},
    {N_("Deposition Blend"), " +"},
    {N_("Deposition Blend"), " -"},
    {N_("Toggle Pusher"), ""},
    {N_("Stain from Bottom Layer"), " +"},
    {N_("Stain from Bottom Layer"), " -"},
    {N_("Settle paint"), ""},
    {N_("Lift paint"), ""},
    {N_("Color Saturation"), " +"},
    {N_("Color Saturation"), " -"},
}};

bool Finite(float v) {
    return std::isfinite(v);
}
// A reading that is not a number or is infinite counts as a centred stick, which releases its
// rows.
float Axis(float v) {
    return Finite(v) ? v : 0.0f;
}

// "TRUE"/"FALSE" or a whole number; anything else leaves the value.
void ReadBoolInto(const TIniFile& ini, const std::string& key, bool& value) {
    const std::string s = ini.ReadString(TShortcutSetup::kSection, key, "");
    if (s.empty()) return;
    value = ini.ReadBool(TShortcutSetup::kSection, key, value);
}
// Returns false and leaves the value alone when the text is missing, not a number or outside -1 to
// 1000000. The range is tested on the 64-bit number, before the cast could cut it.
bool ReadIntInto(const TIniFile& ini, const std::string& key, int& value) {
    const std::string s = ini.ReadString(TShortcutSetup::kSection, key, "");
    int64_t n = 0;
    if (s.empty() || !TIniFile::TextToInt64(s, n) || n < -1 || n > 1000000) return false;
    value = static_cast<int>(n);
    return true;
}
} // namespace

// These words are written to the settings, so changing one makes stored assignments under the old
// word unknown. The position is the assignment's number.
const std::array<const char*, kShortcutAssigmentCount> ShortcutStorageKeys = {
    "None",
    "Undo",
    "Redo",
    "WetnessInc",
    "WetnessDec",
    "BrushSizeInc",
    "BrushSizeDec",
    "ScratchinessInc",
    "ScratchinessDec",
    "LightnessInc",
    "LightnessDec",
    "Erase",
    "EraseState",
    "ColorPicker",
    "ColorPickerTog",
    "Dry",
    "Zoom",
    "ZoomIn",
    "ZoomOut",
    "Pan",
    "Rotate",
    "RotateL",
    "RotateR",
    "ViewReset",
    "FlipH",
    "OverlayTog",
    "SprayerTog",
    "SprayerRadInc",
    "SprayerRadDec",
    "Copy",
    "Paste",
    "Clear",
    "AddMoisture",
    "PigmentAdj",
    "PigmentInc",
    "PigmentDec",
    "NoColorTog",
    "DepBlendInc",
    "DepBlendDec",
    "PusherTog",
    "LyrStainInc",
    "LyrStainDec",
    "SettlePaint",
    "LiftPaint",
    "SaturationInc",
    "SaturationDec",
};

// With "_Checked" added these are the settings keys of the boxes. Save and Restore take only the
// first kStoredShortcutChecks of them, so the order decides which boxes are stored.
const std::array<const char*, kShortcutCheckCount> ShortcutCheckNames = {
    "CheckBox_buttons",
    "CheckBox_Stick_Left",
    "CheckBox_Stick_Right",
    "CheckBox_ExtraAxis",
    "CheckBox_DPad",
    "CheckBox_ShortcutButton",
    "CheckBox_BarrlButtons",
    "CheckBox_3FingerSwipe",
    "CheckBox_VolKeys",
    "CheckBox_MediaKeys",
    "CheckBox_BrowserKeys",
    "CheckBox_HideVolumeOSD",
    "CheckBox_JoystickEnabled",
    "CheckBox_DXDevice",
    "CheckBox_MMB_Menu",
    "CheckBox_BarrelButton_AdjustBrushTilt",
};

// The match is exact, including case; an unknown word gives -1.
int ShortcutIndexOfKey(std::string_view key) {
    for (int i = 0; i < kShortcutAssigmentCount; ++i)
        if (key == ShortcutStorageKeys[i]) return i;
    return -1;
}

std::string ShortcutDisplayText(int index) {
    // A number outside the table is shown as the first entry, "- None -".
    if (index < 0 || index >= kShortcutAssigmentCount) index = 0;
    const TDisplayName& d = kDisplayNames[index];
    if (index == saNone) return std::string("- ") + _(d.Base) + " -";
    // Pan is looked up with the context it was marked with in kDisplayNames; a plain lookup would
    // ask for a different translation entry.
    if (index == saPan) return std::string(C_("view tool", d.Base)) + d.Suffix;
    return std::string(_(d.Base)) + d.Suffix;
}

// Gives null for assignments that are not run by action name, such as the brush size steps.
const char* ShortcutActionName(TShortcutAssigment a) {
    switch (a) {
    case saUndo:
        return "Action_Undo";
    case saRedo:
        return "Action_Redo";
    case saErase:
        return "Action_Cycle_Eraser";
    case saDry:
        return "Action_DryPaper";
    case saRotateL:
        return "Action_View_Rotate_Left";
    case saRotateR:
        return "Action_View_Rotate_Right";
    case saViewReset:
        return "Action_View_Reset";
    case saFlipH:
        return "ActionFlipH";
    case saCopy:
        return "Action_Copy";
    case saPaste:
        return "Action_Paste";
    case saAddMoisture:
        return "Action_Rewet_Strokes";
    case saNoColorTog:
        return "Action_Toggle_NoColor";
    case saDepBlendInc:
        return "Action_Deposition_Blend_More";
    case saDepBlendDec:
        return "Action_Deposition_Blend_less";
    case saSettlePaint:
        return "Action_SettlePaint";
    case saLiftPaint:
        return "Action_LiftPaint";
    default:
        return nullptr;
    }
}

TJoyButtons JoyButtonSet(const std::vector<int>& Buttons) {
    TJoyButtons set = 0;
    // Button b becomes bit b, so {0, 3} gives 1 + 8 = 9. A number given twice changes nothing, and
    // one outside 0 to 31 is dropped, as the shift would not fit the 32-bit set.
    for (int b : Buttons)
        if (b >= 0 && b < 32) set |= TJoyButtons(1) << b;
    return set;
}

// ---------------------------------------------------------------------------------------------
// a row

TShortcutRow::TShortcutRow(std::string name, std::string labelText, TShortcutAssigment def)
    : Name(std::move(name)), LabelText(std::move(labelText)), Default(def), FItemIndex(def) {}

TShortcutRow::~TShortcutRow() = default;

// An index of -1, no entry selected, reads as saNone, which keeps the table lookups in range.
TShortcutAssigment TShortcutRow::AssignmentNew() const {
    return FItemIndex < 0 ? saNone : static_cast<TShortcutAssigment>(FItemIndex);
}

void TShortcutRow::SetItemIndex(int Index) {
    // Choosing the present entry again sends no change notice, and an index outside the list
    // leaves the row as it is.
    if (Index < -1 || Index >= kShortcutAssigmentCount || Index == FItemIndex) return;
    FItemIndex = Index;
    Changed();
}

std::string TShortcutRow::AssignmentText() const {
    return ShortcutStorageKeys[AssignmentNew()];
}

// An unknown or empty word keeps the present assignment. Restore relies on this for rows that have
// no stored entry.
void TShortcutRow::SetAssignmentText(std::string_view Text) {
    const int i = ShortcutIndexOfKey(Text);
    if (i >= 0) SetItemIndex(i);
}

// This records the state and announces it; SetPressed and PerformAssignment do not look at it.
void TShortcutRow::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed();
}

void TShortcutRow::Raise(TShortcutAssigment A, bool Pressed) {
    if (OnJoyPressDown) OnJoyPressDown(A, Pressed);
}

// For triggers that have no release, such as a swipe or a media key. FPressed is not changed, so
// neither repeats nor a release follow. The result says whether the row has a command, read again
// after the command has run.
bool TShortcutRow::PerformAssignment() {
    if (IsAssignedTask()) Raise(AssignmentNew(), FPressed);
    return IsAssignedTask();
}

// Works on changes only, so a controller can report the same state at every sample: a button held
// over 100 samples raises its command once here, and the timers do the repeating.
void TShortcutRow::SetPressed(bool Value) {
    if (FPressed == Value) return;
    // Stored before anything is called, so that a command which releases this row gets a full
    // release and the check after Raise sees it.
    FPressed = Value;
    Changed();
    if (Value) {
        Raise(AssignmentNew(), true);
        if (!RepeatPress || !FPressed) return; // the command may have released the row
        // Both timers are made together at the first press that repeats, and kept for later
        // presses.
        if (!FTimerRepeatStart) {
            FTimerRepeatStart = Clock().CreateTimer();
            FTimerRepeatStart->SetEnabled(false);
            FTimerRepeatStart->SetInterval(kRepeatMs);
            FTimerRepeatInterval = Clock().CreateTimer();
            FTimerRepeatInterval->SetEnabled(false);
            FTimerRepeatInterval->SetInterval(kRepeatMs);
            // The start timer only opens the interval timer (which keeps its count once running).
            FTimerRepeatStart->OnTimer = [this](TTimer&) { FTimerRepeatInterval->SetEnabled(true); };
            // The assignment is read at each tick, so one changed during a hold is used from the
            // next repeat on.
            FTimerRepeatInterval->OnTimer = [this](TTimer&) { Raise(AssignmentNew(), FPressed); };
        }
        FTimerRepeatStart->SetEnabled(true);
        return;
    }
    // A release: no exception leaves it (the trigger's source must go on).
    try {
        // The timers stop before any callback runs, so an exception from one cannot leave the
        // command repeating. Testing one pointer is enough, since the two timers are made
        // together.
        if (FTimerRepeatStart) {
            FTimerRepeatStart->SetEnabled(false);
            FTimerRepeatInterval->SetEnabled(false);
        }
        if (OnRelease) OnRelease();
        // The eraser state is the one command that needs to hear of its release; the held tools
        // end through OnRelease, which clears their flags.
        if (AssignmentNew() == saEraseState) Raise(saEraseState, false);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// the dialog's logic

TShortcutSetup::TShortcutSetup() {
    static const char* const kArrows[4] = {"\u2191", "\u2193", "\u2190", "\u2192"};
    // Runs parallel to kArrows: index d picks both the name's ending and the label.
    static const char* const kDirs[4] = {"Up", "Down", "Left", "Right"};
    // Names count from 1 and the array from 0, so bit 0 of a button set belongs to
    // "FrSCJoyButton1". The stored pointers let the button handlers skip the search by name.
    for (int i = 0; i < 32; ++i)
        FFrSCJoyButton[i] = &Add("FrSCJoyButton" + std::to_string(i + 1), std::to_string(i + 1), saNone);
    for (int d = 0; d < 4; ++d)
        Add(std::string("FrSCJoyButton") + kDirs[d], kArrows[d], saNone);
    for (int s = 1; s <= 3; ++s)
        for (int d = 0; d < 4; ++d)
            Add("FrSCJoyStick" + std::to_string(s) + kDirs[d], kArrows[d], saNone);
    Add("FrSCPen_TopButton_Click", N_("Click"), saUndo);
    Add("FrSCPen_TopButton_DoubleClick", N_("Double-Click"), saRedo);
    Add("FrSCPen_TopButton_PressHold", N_("Long Press"), saClear);
    Add("FrSCPen_Button1", N_("Side Button 1"), saNone);
    Add("FrSCPen_Button2", N_("Side Button 2"), saNone);
    // Eraser mode lasts as long as the pen is held that way, so a repeating row would raise its
    // command again every 250 ms.
    Add("FrSCPen_Eraser", N_("Eraser Button"), saNone).RepeatPress = false;
    Add("FrSCMouseRightClick", N_("Right Click"), saNone);
    Add("FrSCForward", N_("Forward"), saRedo);
    Add("FrSCBack", N_("Back"), saUndo);
    Add("Fr3Finger_Swipe_Left", kArrows[2], saUndo);
    Add("Fr3Finger_Swipe_Right", kArrows[3], saRedo);
    Add("Fr2FingerDoubleTap", N_("2-Finger Double Tap"), saViewReset);
    Add("FrSCVolDown", "-", saBrushSizeDec);
    Add("FrSCVolUp", "+", saBrushSizeInc);
    Add("FrSCVolMute", N_("Mute"), saNoColorTog);
    Add("FrSCMediaStop", N_("Stop"), saNone);
    Add("FrSCMediaPlay", N_("Play/Pause"), saNone);
    Add("FrSCMediaNext", N_("Next"), saRedo);
    Add("FrSCMediaPrev", N_("Previous"), saUndo);
    Add("FrSCBrowser_Refresh", N_("Refresh"), saNone);
    Add("FrSCBrowser_Stop", N_("Stop"), saNone);
    Add("FrSCBrowser_Search", N_("Search"), saNone);
    Add("FrSCBrowser_Fav", N_("Favorites"), saNone);
    Add("FrSCBrowser_Home", N_("Home"), saNone);
    Add("FrSCMail", N_("Mail"), saNone);
    // Set directly, without Click, so the host is not called during construction; it gets these
    // defaults when ApplyAll clicks the boxes.
    FChecked[scHideVolumeOSD] = true;
    // The middle-button menu works as it always did until the user turns it off here.
    FChecked[scMMBMenu] = true;
    UpdateEnabling();
}

TShortcutSetup::~TShortcutSetup() = default;

// The row's callbacks hold this setup's address, so the setup must stay where it is while its rows
// live. Each row has its own allocation, which keeps the returned reference valid as FRows grows.
TShortcutRow& TShortcutSetup::Add(std::string Name, std::string Label, TShortcutAssigment Default) {
    auto row = std::make_unique<TShortcutRow>(std::move(Name), std::move(Label), Default);
    row->RepeatPress = true;
    row->OnJoyPressDown = [this](TShortcutAssigment a, bool p) { OnJoyPressDownEvent(a, p); };
    row->OnRelease = [this] { ClearKeyPressed(); };
    FRows.push_back(std::move(row));
    return *FRows.back();
}

TShortcutRow* TShortcutSetup::FindRow(std::string_view Name) const {
    for (const auto& r : FRows)
        if (r->Name == Name) return r.get();
    return nullptr;
}

// For names the code itself relies on: a misspelt one raises std::out_of_range. Use FindRow where
// a row may be absent.
TShortcutRow& TShortcutSetup::Row(std::string_view Name) const {
    if (TShortcutRow* r = FindRow(Name)) return *r;
    throw std::out_of_range("no shortcut row " + std::string(Name));
}

// The pointers stay owned by the setup. A check box that stands for no rows, such as scMMBMenu,
// gives an empty list.
std::vector<TShortcutRow*> TShortcutSetup::GroupRows(TShortcutCheck Group) const {
    std::vector<TShortcutRow*> rows;
    auto prefix = [&](std::string_view p, std::initializer_list<const char*> except = {}) {
        for (const auto& r : FRows) {
            // rfind with position 0 only tries the start of the name, so this is a "begins with"
            // test.
            if (r->Name.rfind(p, 0) != 0) continue;
            bool skip = false;
            for (const char* e : except)
                skip = skip || r->Name.rfind(e, 0) == 0;
            if (!skip) rows.push_back(r.get());
        }
    };
    switch (Group) {
    case scButtons:
        // Taken from the array because the prefix "FrSCJoyButton" would also match the four hat
        // rows.
        rows.assign(FFrSCJoyButton.begin(), FFrSCJoyButton.end());
        break;
    case scDPad:
        for (const char* n :
             {"FrSCJoyButtonUp", "FrSCJoyButtonDown", "FrSCJoyButtonLeft", "FrSCJoyButtonRight"})
            rows.push_back(&Row(n));
        break;
    case scStickLeft:
        prefix("FrSCJoyStick1");
        break;
    case scStickRight:
        prefix("FrSCJoyStick2");
        break;
    case scExtraAxis:
        prefix("FrSCJoyStick3");
        break;
    case scShortcutButton:
        prefix("FrSCPen_TopButton");
        break;
    case scBarrlButtons:
        // The wider prefix also matches the top button's three rows, which have a box of their
        // own; without them Button1, Button2 and Eraser remain.
        prefix("FrSCPen_", {"FrSCPen_TopButton"});
        break;
    case sc3FingerSwipe:
        prefix("Fr3Finger");
        break;
    case scVolKeys:
        prefix("FrSCVol");
        break;
    case scMediaKeys:
        prefix("FrSCMedia");
        break;
    case scBrowserKeys:
        prefix("FrSCBrowser");
        // The mail key follows the browser box, but its name lacks the prefix.
        rows.push_back(&Row("FrSCMail"));
        break;
    default:
        break;
    }
    return rows;
}

// Gives 48 rows: 32 buttons, 4 hat directions and 3 sticks with 4 directions each.
std::vector<TShortcutRow*> TShortcutSetup::ControllerRows() const {
    std::vector<TShortcutRow*> rows;
    for (TShortcutCheck g : {scButtons, scDPad, scStickLeft, scStickRight, scExtraAxis})
        for (TShortcutRow* r : GroupRows(g))
            rows.push_back(r);
    return rows;
}

// ---- the dispatcher

void TShortcutSetup::OnJoyPressDownEvent(TShortcutAssigment Assignment, bool Pressed) {
    // Every raised command rewrites all four flags, so at most one is set and the latest command
    // wins: undo raised while zoom is held ends the zoom flag. They are set before OnCommand, so
    // its handler sees the new state.
    ColorPickerKeyPressed = Assignment == saColorPicker;
    ZoomKeyPressed = Assignment == saZoom;
    PanKeyPressed = Assignment == saPan;
    RotateKeyPressed = Assignment == saRotate;
    Run(OnCommand, Assignment, Pressed);
}

void TShortcutSetup::ClearKeyPressed() {
    ColorPickerKeyPressed = ZoomKeyPressed = PanKeyPressed = RotateKeyPressed = false;
}

// ---- check boxes and choices

void TShortcutSetup::SetChecked(TShortcutCheck C, bool Value) {
    // An unchanged value runs no effects; call Click to apply a box's state again.
    if (C < 0 || C >= kShortcutCheckCount || FChecked[C] == Value) return;
    FChecked[C] = Value;
    Click(C);
}

// Applies the box's present state and does not toggle it, which is what lets ApplyAll repeat it
// for stored settings.
void TShortcutSetup::Click(TShortcutCheck C) {
    const bool on = FChecked[C];
    switch (C) {
    case scJoystickEnabled:
        break;
    case scDXDevice:
        if (on) {
            RefreshDXDevices();
            // The refresh has already picked the first device if there was none, so a negative
            // index here means that no device was found.
            if (FDXDeviceIndex < 0) ResetAxisStates();
        } else {
            ResetAxisStates();
        }
        break;
    case scStickLeft:
        // JoystickAxisInput skips an unticked stick, so a direction held at this moment would
        // never be released; centring the stick releases it now.
        if (!on) ForceJoystickAxis1(0, 0);
        break;
    case scStickRight:
        if (!on) ForceJoystickAxis2(0, 0);
        break;
    case scExtraAxis:
        if (!on)
            for (TShortcutRow* r : GroupRows(scExtraAxis))
                r->SetPressed(false);
        break;
    case scVolKeys:
    case scHideVolumeOSD:
        Run(Host.SetVolumeOSDHidden, HideVolumeOSDEnabled());
        break;
    case scMMBMenu:
        Run(Host.SetMMBMenuEnabled, on);
        break;
    case scBarrelButtonAdjustBrushTilt:
        Run(Host.SetBarrelButtonAdjustBrushTilt, on);
        break;
    default:
        break;
    }
    if (C == scJoystickEnabled || C == scDXDevice) Run(Host.SetJoystickHandlerEnabled, JoystickEnabled());
    UpdateEnabling();
}

void TShortcutSetup::SetJoystickEnabled(bool Value) {
    if (Value) {
        // The host is told directly because SetChecked does nothing when the box is already
        // ticked.
        Run(Host.SetJoystickHandlerEnabled, true);
        SetChecked(scJoystickEnabled, true);
    } else {
        SetChecked(scJoystickEnabled, false);
        SetChecked(scDXDevice, false);
    }
}

void TShortcutSetup::SetRightStickAxis(int Index) {
    // 0 takes the right stick's sideways movement from Z, 1 from U; JoystickAxisInput gives the
    // other one to the extra axis.
    if (Index < 0 || Index > 1) return;
    FRightStickAxis = Index;
}

void TShortcutSetup::RefreshDXDevices() {
    FDXDevices = Host.JoystickDevices ? Host.JoystickDevices() : std::vector<std::string>{};
    // A selection beyond the new list is dropped, and the next line takes the first device: index
    // 2 with one device left becomes -1, then 0.
    if (FDXDeviceIndex >= static_cast<int>(FDXDevices.size())) FDXDeviceIndex = -1;
    if (!FDXDevices.empty() && FDXDeviceIndex < 0) SetDXDeviceIndex(0);
    StateChanged();
}

// -1 stands for no device. The list must be filled first, as an index beyond it is ignored.
void TShortcutSetup::SetDXDeviceIndex(int Index) {
    if (Index < -1 || Index >= static_cast<int>(FDXDevices.size())) return;
    FDXDeviceIndex = Index;
    Run(Host.SelectDXDevice, Index);
    // Without a device no further input would release the directions still held.
    if (Index == -1) ResetAxisStates();
}

void TShortcutSetup::InitMMBMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected) {
    FMMBMenuItems = ItemCaptions;
    // A default outside the list becomes -1, nothing selected. The host is not told here, only
    // when SetMMBMenuItem changes the item.
    FMMBMenuItem = aDefaultSelected >= 0 && aDefaultSelected < static_cast<int>(ItemCaptions.size())
                       ? aDefaultSelected
                       : -1;
    StateChanged();
}

void TShortcutSetup::SetMMBMenuItem(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FMMBMenuItems.size()) || Index == FMMBMenuItem) return;
    FMMBMenuItem = Index;
    Run(Host.SetMMBMenuSelected, Index);
}

void TShortcutSetup::Init(bool aBarrelButton_AdjustBrushTiltState) {
    // A copy, not a click: the settings window's box is where the state came from.
    FChecked[scBarrelButtonAdjustBrushTilt] = aBarrelButton_AdjustBrushTiltState;
    StateChanged();
}

void TShortcutSetup::ClearControllerRows() {
    for (TShortcutRow* r : ControllerRows())
        r->ClearAssignment();
}

void TShortcutSetup::UpdateEnabling() {
    const bool joystick = JoystickEnabled();
    for (TShortcutCheck g : {scButtons, scDPad, scStickLeft, scStickRight, scExtraAxis, scShortcutButton,
                             scBarrlButtons, sc3FingerSwipe, scVolKeys, scMediaKeys, scBrowserKeys}) {
        // Relies on the enumeration putting the five controller groups first, with scDPad last
        // among them. These rows need both their own box and the joystick.
        const bool controller = g <= scDPad;
        const bool on = FChecked[g] && (!controller || joystick);
        for (TShortcutRow* r : GroupRows(g))
            r->SetEnabled(on || r->Name == "Fr3Finger_Swipe_Left");
    }
    StateChanged();
}

// ---- controller input

void TShortcutSetup::OnJoystickInput(float X, float Y, float Z, float R, float U, float V,
                                     TJoyButtons Buttons) {
    // Bit i belongs to row i: a value of 5, bits 0 and 2, holds buttons 1 and 3 and releases the
    // others.
    if (Checked(scButtons))
        for (int i = 0; i < 32; ++i)
            FFrSCJoyButton[i]->SetPressed((Buttons >> i) & 1u);
    JoystickAxisInput(X, Y, Z, R, U, V);
}

void TShortcutSetup::OnJoystickButtonEvent(TJoyButtons Buttons) {
    for (int i = 0; i < 32; ++i)
        FFrSCJoyButton[i]->SetPressed((Buttons >> i) & 1u);
}

// Takes the buttons that are still down, not the one let go: rows whose bit is clear are released,
// and 0 releases them all.
void TShortcutSetup::OnJoystickButtonUp(TJoyButtons Buttons) {
    OnJoystickButtonEvent(Buttons);
}

// Only the stick directions are released; the buttons and the hat keep their state.
void TShortcutSetup::OnJoystickIdle() {
    ResetAxisStates();
}

void TShortcutSetup::OnJoystickRemoved() {
    // A removed controller sends no releases, and a row left pressed would go on repeating its
    // command.
    for (TShortcutRow* r : ControllerRows())
        r->SetPressed(false);
}

void TShortcutSetup::PressPair(TShortcutRow& Low, TShortcutRow& High, float Value) {
    Value = Axis(Value);
    Low.SetPressed(Value < -kAxisThreshold);
    High.SetPressed(Value > kAxisThreshold);
}

void TShortcutSetup::ForceJoystickAxis1(float X, float Y) {
    PressPair(Row("FrSCJoyStick1Left"), Row("FrSCJoyStick1Right"), X);
    // Negative Y is up, so a Y of -1 presses the Up row.
    PressPair(Row("FrSCJoyStick1Up"), Row("FrSCJoyStick1Down"), Y);
}

void TShortcutSetup::ForceJoystickAxis2(float X, float Y) {
    PressPair(Row("FrSCJoyStick2Left"), Row("FrSCJoyStick2Right"), X);
    PressPair(Row("FrSCJoyStick2Up"), Row("FrSCJoyStick2Down"), Y);
}

void TShortcutSetup::JoystickAxisInput(float X, float Y, float Z, float R, float U, float V) {
    // With setting 0 the right stick reads Z and R, and the extra axis U and V; with setting 1, Z
    // and U change places.
    const bool zr = FRightStickAxis == 0;
    if (Checked(scStickLeft)) ForceJoystickAxis1(X, Y);
    if (Checked(scStickRight)) ForceJoystickAxis2(zr ? Z : U, R);
    if (Checked(scExtraAxis)) {
        PressPair(Row("FrSCJoyStick3Left"), Row("FrSCJoyStick3Right"), zr ? U : Z);
        PressPair(Row("FrSCJoyStick3Up"), Row("FrSCJoyStick3Down"), V);
    }
}

// Does not ask for the boxes, so directions held from before a box was unticked are released as
// well.
void TShortcutSetup::ResetAxisStates() {
    for (TShortcutCheck g : {scStickLeft, scStickRight, scExtraAxis})
        for (TShortcutRow* r : GroupRows(g))
            r->SetPressed(false);
}

void TShortcutSetup::OnJoystickPOV(float Degrees) {
    // A hat reports an angle from 0 up to 360, or a value above 360 when centred.
    if (!Finite(Degrees) || Degrees < 0) return;
    char angle[32];
    if (Degrees > 360)
        std::snprintf(angle, sizeof angle, "[-]");
    else
        std::snprintf(angle, sizeof angle, "%.0f", Degrees);
    FDPadCaption = std::string(16, ' ') + "(POV: " + angle + ")";
    if (Checked(scDPad)) {
        // Both ends belong to the range, so a diagonal presses two rows: 45 is Up and Right, 135
        // is Right and Down, while 90 is Right alone. A centred hat, above 360, fits no range and
        // releases all four.
        auto in = [Degrees](float lo, float hi) { return Degrees >= lo && Degrees <= hi; };
        // Up lies across the point where the angle starts again at 0, so its left diagonal, 315,
        // needs a test of its own.
        Row("FrSCJoyButtonUp").SetPressed(Degrees == 315 || in(0, 45));
        Row("FrSCJoyButtonRight").SetPressed(in(45, 135));
        Row("FrSCJoyButtonDown").SetPressed(in(135, 225));
        Row("FrSCJoyButtonLeft").SetPressed(in(225, 315));
    }
    StateChanged();
}

// ---- other triggers

bool TShortcutSetup::StylusButtons(int Button, bool EraserMode) {
    if (!Checked(scBarrlButtons)) return false;
    // Button is a set of bits: 2 is the first side button, 4 the second, and 6 holds both.
    Row("FrSCPen_Button1").SetPressed(Button & 2);
    Row("FrSCPen_Button2").SetPressed(Button & 4);
    TShortcutRow& eraser = Row("FrSCPen_Eraser");
    // The result speaks of the eraser only: false means that no command is assigned to it, though
    // the side buttons have been handled by then.
    if (!eraser.IsAssignedTask()) return false;
    eraser.SetPressed(EraserMode);
    return true;
}

// Key is 0 for mute, 1 for down and 2 for up. False means that the box is off, the key is unknown
// or its row has no command.
bool TShortcutSetup::VolumeKey(int Key) {
    static const char* const kRows[3] = {"FrSCVolMute", "FrSCVolDown", "FrSCVolUp"};
    if (!Checked(scVolKeys) || Key < 0 || Key > 2) return false;
    return Row(kRows[Key]).PerformAssignment();
}

bool TShortcutSetup::AppCommand(int Code) {
    struct TCmd {
        const char* Row;
        int Gate; // -1 always
    };
    // The position is the command code: 9 runs "FrSCVolDown" whatever the boxes say, and 11 runs
    // "FrSCMediaNext" only with the media box ticked. Entry 0 has no row and is kept out by the
    // range check.
    static const TCmd kCmds[16] = {
        {nullptr, -1},
        {"FrSCBack", -1},
        {"FrSCForward", -1},
        {"FrSCBrowser_Refresh", scBrowserKeys},
        {"FrSCBrowser_Stop", scBrowserKeys},
        {"FrSCBrowser_Search", scBrowserKeys},
        {"FrSCBrowser_Fav", scBrowserKeys},
        {"FrSCBrowser_Home", scBrowserKeys},
        {"FrSCVolMute", -1},
        {"FrSCVolDown", -1},
        {"FrSCVolUp", -1},
        {"FrSCMediaNext", scMediaKeys},
        {"FrSCMediaPrev", scMediaKeys},
        {"FrSCMediaStop", scMediaKeys},
        {"FrSCMediaPlay", scMediaKeys},
        {"FrSCMail", scBrowserKeys},
    };
    if (Code < 1 || Code > 15) return false;
    const TCmd& c = kCmds[Code];
    if (c.Gate >= 0 && !Checked(static_cast<TShortcutCheck>(c.Gate))) return false;
    // The result of the row is not passed on: a code whose box allows it returns true even if
    // nothing is assigned, unlike VolumeKey.
    Row(c.Row).PerformAssignment();
    return true;
}

bool TShortcutSetup::PenTopButton(int Id) {
    static const char* const kRows[3] = {"FrSCPen_TopButton_Click", "FrSCPen_TopButton_DoubleClick",
                                         "FrSCPen_TopButton_PressHold"};
    // Id is 0 for a click, 1 for a double click and 2 for a long press; each of them returns true,
    // with or without a command.
    if (Id < 0 || Id > 2) return false;
    Row(kRows[Id]).PerformAssignment();
    return true;
}

bool TShortcutSetup::ThreeFingerSwipe(float Accumulated) {
    if (!Finite(Accumulated)) return false;
    // A positive sum is a swipe to the left: 0.25 runs the left row, -0.25 the right one. From
    // -0.2 to 0.2 nothing runs and the result is false.
    if (Accumulated > 0.2f) {
        Row("Fr3Finger_Swipe_Left").PerformAssignment();
        return true;
    }
    if (Accumulated < -0.2f) {
        Row("Fr3Finger_Swipe_Right").PerformAssignment();
        return true;
    }
    return false;
}

// ---- persistence

void TShortcutSetup::Save(TIniFile& Ini) const {
    for (const auto& r : FRows)
        Ini.WriteString(kSection, r->Name + "_AssignmentText", r->AssignmentText());
    for (int c = 0; c < kStoredShortcutChecks; ++c)
        Ini.WriteBool(kSection, std::string(ShortcutCheckNames[c]) + "_Checked", FChecked[c]);
    Ini.WriteInteger(kSection, "ComboBox_RightStickAxis_ItemIndex", FRightStickAxis);
    Ini.WriteInteger(kSection, "ComboBox_DXDevice_ItemIndex", FDXDeviceIndex);
}

void TShortcutSetup::Restore(const TIniFile& Ini) {
    // A missing entry reads as an empty text, which leaves the row's assignment alone.
    for (const auto& r : FRows)
        r->SetAssignmentText(Ini.ReadString(kSection, r->Name + "_AssignmentText", ""));
    // The boxes are written without Click; ApplyAll applies them once all of them are read.
    for (int c = 0; c < kStoredShortcutChecks; ++c)
        ReadBoolInto(Ini, std::string(ShortcutCheckNames[c]) + "_Checked", FChecked[c]);
    int axis = FRightStickAxis;
    if (ReadIntInto(Ini, "ComboBox_RightStickAxis_ItemIndex", axis)) SetRightStickAxis(axis);
    int device = -1;
    const bool deviceStored = ReadIntInto(Ini, "ComboBox_DXDevice_ItemIndex", device) && device >= 0;
    if (deviceStored && Checked(scDXDevice)) {
        // SetDXDeviceIndex checks against the list, so the list is read first. If the stored index
        // no longer fits, the device chosen by the refresh stays.
        RefreshDXDevices();
        SetDXDeviceIndex(device);
    }
    ApplyAll();
}

void TShortcutSetup::ApplyAll() {
    // The box for scBarrelButtonAdjustBrushTilt is left out, since Init copies its state in from
    // outside.
    for (TShortcutCheck c : {scDXDevice, scJoystickEnabled, scButtons, scDPad, scStickLeft, scStickRight,
                             scExtraAxis, scVolKeys, sc3FingerSwipe, scMMBMenu, scMediaKeys, scBrowserKeys,
                             scShortcutButton, scBarrlButtons, scHideVolumeOSD})
        Click(c);
}

// ---------------------------------------------------------------------------------------------
// the manager

void TShortcutManager::LoadAssignments(const TIniFile& Storage, std::string_view Section) {
    FReady = Storage.ReadBool(Section, "Ready", false);
    for (int i = 0; i < static_cast<int>(Shortcuts.size()); ++i) {
        TShortcut& s = Shortcuts[i];
        const std::string text =
            Storage.ReadString(Section, "Button" + std::to_string(i), ShortcutStorageKeys[s.ItemIndex()]);
        // An unknown word gives -1, which becomes 0, None. A missing entry keeps the present
        // shortcut, because its own word was passed as the default.
        s.FItemIndex = std::max(0, ShortcutIndexOfKey(text));
    }
}

TShortcutManager& ShortcutManager() {
    // Made at the first call and shared by all callers after that.
    static TShortcutManager m;
    return m;
}

void InitShortcutManager(TShortcutSetup& Setup, TShortcutManager& Manager) {
    // Links up to three of the manager's shortcuts, in order, to the rows of controller buttons 1
    // to 3. The rows stay owned by Setup, so it must outlive the use of these links.
    for (int i = 0; i < 3 && i < static_cast<int>(Manager.Shortcuts.size()); ++i)
        Manager.Shortcuts[i].UIFrShortcut = Setup.FFrSCJoyButton[i];
}

} // namespace lw
