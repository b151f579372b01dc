// The shortcut dialog's logic without widgets, on a manual clock: the rows' repeat timing and release
// rule, the held flags, the controller's sticks, hat and buttons, the gates of the other triggers,
// "Clear", the enabling rules and the file "Shortcuts.cfg".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "uClock.h"
#include "uIniFile.h"
#include "uShortcuts.h"

namespace lw {
namespace {

using TEvent = std::pair<TShortcutAssigment, bool>;

// Fixture around one TShortcutSetup on a manual clock. Every command the setup raises is stored
// with the pressed state that came with it, so a test drives an input, moves the clock if repeats
// matter, and compares events as a whole, order included.
class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that sets its own OnCommand replaces this recorder, and events then stays empty
        // for it.
        s.OnCommand = [this](TShortcutAssigment a, bool p) { events.push_back({a, p}); };
    }
    // The names of the rows held now.
    std::vector<std::string> Held() const {
        // The names come in the order of Rows(), so the expected lists below must keep that order
        // too: within a stick, for example, Up stands before Left and Down before Right.
        std::vector<std::string> names;
        for (const auto& r : s.Rows())
            if (r->Pressed()) names.push_back(r->Name);
        return names;
    }
    // Ticks the controller switch as well as the groups, because the controller's rows need both.
    void Controller(std::initializer_list<TShortcutCheck> groups) {
        s.SetChecked(scJoystickEnabled, true);
        for (TShortcutCheck g : groups)
            s.SetChecked(g, true);
    }

    TManualClock clock;
    // Declared after clock, which it refers to, and before s, so the setup is built and destroyed
    // while the manual clock is in place.
    TScopedClock scoped{clock};
    TShortcutSetup s;
    std::vector<TEvent> events;
};

// An unknown key gives -1 and not saNone, so a reader of stored text can tell a row stored as
// unassigned from a text it does not know.
TEST(ShortcutTables, StorageKeysAndDisplayTexts) {
    EXPECT_EQ(ShortcutIndexOfKey("None"), saNone);
    EXPECT_EQ(ShortcutIndexOfKey("SaturationDec"), saSaturationDec);
    EXPECT_EQ(ShortcutIndexOfKey("brushsizeinc"), -1); // exact comparison
    EXPECT_EQ(ShortcutIndexOfKey(""), -1);
    EXPECT_EQ(ShortcutDisplayText(saNone), "- None -");
    EXPECT_EQ(ShortcutDisplayText(saEraseState), "Eraser (State)");
    EXPECT_EQ(ShortcutDisplayText(saPigmentAdj), "Pigment -/+");
    EXPECT_EQ(ShortcutDisplayText(saBrushSizeInc), "Brush Size +");
    EXPECT_EQ(ShortcutDisplayText(saPan), "Pan");
    // The storage key is the enum value's name without "sa": spot checks across the table.
    EXPECT_STREQ(ShortcutStorageKeys[saLyrStainDec], "LyrStainDec");
    EXPECT_STREQ(ShortcutStorageKeys[saAddMoisture], "AddMoisture");
}

// The press itself raises the command at 0 ms, the first repeat follows after 500 ms and later
// ones every 250 ms. The repeat due at exactly 1000 ms still belongs to an advance of 1000.
TEST_F(ShortcutsTest, HeldBrushSizeRepeatsAt0_500_750_1000AndStopsAtRelease) {
    Controller({scButtons});
    s.FFrSCJoyButton[0]->SetAssignmentNew(saBrushSizeInc);
    std::vector<int64_t> at;
    // Stores the clock's time at each command instead of the command, so the spacing can be
    // compared directly.
    s.OnCommand = [&](TShortcutAssigment a, bool) {
        if (a == saBrushSizeInc) at.push_back(clock.MonotonicMs());
    };
    s.OnJoystickButtonEvent(JoyButtonSet({0}));
    clock.Advance(1000);
    EXPECT_EQ(at, (std::vector<int64_t>{0, 500, 750, 1000}));
    // After the release 2000 ms pass, room for several more repeats, and the count has to stay at
    // 4.
    s.OnJoystickButtonUp(0);
    clock.Advance(2000);
    EXPECT_EQ(at.size(), 4u);
    // A second hold starts the count again.
    s.OnJoystickButtonEvent(JoyButtonSet({0}));
    // 400 ms is short of the 500 ms before a first repeat, so only the new press counts: 4 + 1 =
    // 5. A count carried over from the first hold would already have repeated.
    clock.Advance(400);
    EXPECT_EQ(at.size(), 5u);
}

// The same command repeats on a controller button. Over 3000 ms such a row would raise it 12 times
// (at 0, at 500 and then every 250 ms), while the eraser row raises it once.
TEST_F(ShortcutsTest, EraserButtonRowNeverRepeats) {
    s.SetChecked(scBarrlButtons, true);
    s.Row("FrSCPen_Eraser").SetAssignmentNew(saBrushSizeInc);
    // No side button is down and the eraser end is used; the result is true because the eraser row
    // has a command and takes the contact.
    EXPECT_TRUE(s.StylusButtons(0, true));
    clock.Advance(3000);
    EXPECT_EQ(events, (std::vector<TEvent>{{saBrushSizeInc, true}}));
}

// Presses and releases one row with each command from index 1 on. The clock stands still, so no
// repeat can get between the two events and the lists stay exact.
TEST_F(ShortcutsTest, OnlyEraserStateGetsAReleaseEvent) {
    for (int a = 1; a < kShortcutAssigmentCount; ++a) {
        SCOPED_TRACE(ShortcutStorageKeys[a]);
        TShortcutRow& row = s.Row("FrSCPen_Button1");
        row.SetAssignmentNew(static_cast<TShortcutAssigment>(a));
        events.clear();
        row.SetPressed(true);
        row.SetPressed(false);
        std::vector<TEvent> want{{static_cast<TShortcutAssigment>(a), true}};
        // The eraser state lasts as long as the row is held, so its end has to be reported; the
        // other commands get the press alone.
        if (a == saEraseState) want.push_back({saEraseState, false});
        EXPECT_EQ(events, want);
    }
}

// The held flags belong to the setup as a whole and not to single rows: each command event
// rewrites all four, and the release of a held row clears all four, even one set by another
// source.
TEST_F(ShortcutsTest, HeldFlagsFollowTheLastEventAndAnyReleaseClearsThem) {
    s.Row("FrSCPen_Button1").SetAssignmentNew(saZoom);
    s.Row("FrSCPen_Button2").SetAssignmentNew(saUndo);
    s.SetChecked(scBarrlButtons, true);
    // In the button mask 2 is the row FrSCPen_Button1 and 4 is FrSCPen_Button2.
    s.StylusButtons(2, false);
    EXPECT_TRUE(s.ZoomKeyPressed);
    // Another trigger while Zoom is held: the zoom flag goes.
    s.StylusButtons(2 | 4, false);
    EXPECT_FALSE(s.ZoomKeyPressed);
    // Each held command sets only its own flag.
    const struct {
        TShortcutAssigment a;
        // A pointer to member lets one loop read all four flags, so each command is also checked
        // against the three flags it must leave off.
        bool TShortcutSetup::*flag;
    } held[] = {{saColorPicker, &TShortcutSetup::ColorPickerKeyPressed},
                {saZoom, &TShortcutSetup::ZoomKeyPressed},
                {saPan, &TShortcutSetup::PanKeyPressed},
                {saRotate, &TShortcutSetup::RotateKeyPressed}};
    for (const auto& h : held) {
        // Calls the command handler directly, without a row, so only the last command decides the
        // flags. The address comparison below is true just for the entry whose command was raised.
        s.OnJoyPressDownEvent(h.a, true);
        for (const auto& o : held)
            EXPECT_EQ(s.*(o.flag), &o == &h) << ShortcutStorageKeys[h.a];
    }
    // Releasing a row that was held, whatever its command, clears all four.
    s.Row("FrSCPen_Button1").SetAssignmentNew(saPan);
    // Button 1 is still held from the mask 2 | 4 above. It has to be released first, otherwise the
    // next mask would be no new press and the new command saPan would not be raised.
    s.StylusButtons(0, false);
    s.StylusButtons(2, false);
    EXPECT_TRUE(s.PanKeyPressed);
    s.Row("FrSCPen_Button2").SetPressed(true);
    // Rotate is set without a row while button 2, which carries saUndo, is held. Releasing button
    // 2 then clears a flag its own command never set.
    s.OnJoyPressDownEvent(saRotate, true);
    s.Row("FrSCPen_Button2").SetPressed(false);
    EXPECT_FALSE(s.PanKeyPressed || s.RotateKeyPressed || s.ZoomKeyPressed || s.ColorPickerKeyPressed);
}

// A direction counts only beyond 0.5, not at 0.5 itself. Positive x is right and positive y is
// down, so y = -0.9 presses Up.
TEST_F(ShortcutsTest, SticksPressBeyondHalfAndReadTheChosenAxes) {
    Controller({scStickLeft, scStickRight, scExtraAxis});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // 0 reads the right stick from (z, r) and the extra stick from (u, v); 1 swaps z and u, so
        // the right stick is (u, r) and the extra one (z, v). The vertical axes r and v stay where
        // they are.
        int axisChoice;
        float x, y, z, r, u, v;
        std::vector<std::string> held;
    };
    // With choice 1, z = 0.9, u = -0.9 and v = 0.9 press Left on stick 2 from u, and Right and
    // Down on stick 3 from z and v. An infinite value would pass a plain comparison with 0.5, so
    // it has its own case.
    const Case cases[] = {
        {"exactly half", 0, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, {}},
        {"just past half", 0, 0.51f, 0, 0, 0, 0, 0, {"FrSCJoyStick1Right"}},
        {"left and up", 0, -0.51f, -0.9f, 0, 0, 0, 0, {"FrSCJoyStick1Up", "FrSCJoyStick1Left"}},
        {"(Z, R): Z right stick, U extra",
         0,
         0,
         0,
         0.9f,
         0.9f,
         -0.9f,
         0,
         {"FrSCJoyStick2Down", "FrSCJoyStick2Right", "FrSCJoyStick3Left"}},
        {"(U, R): U right stick, Z extra",
         1,
         0,
         0,
         0.9f,
         0,
         -0.9f,
         0.9f,
         {"FrSCJoyStick2Left", "FrSCJoyStick3Down", "FrSCJoyStick3Right"}},
        {"non-finite counts as 0", 0, nan, inf, -inf, nan, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.SetRightStickAxis(c.axisChoice);
        s.JoystickAxisInput(c.x, c.y, c.z, c.r, c.u, c.v);
        EXPECT_EQ(Held(), c.held);
        // The idle call releases what the case pressed, so no row is carried into the next case.
        s.OnJoystickIdle();
        EXPECT_TRUE(Held().empty());
    }
    // A stick whose box is off presses nothing; un-checking a held stick releases it first.
    s.JoystickAxisInput(0.9f, 0, 0, 0, 0, 0);
    // The release has to come with the un-checking: once the box is off the stick is no longer
    // read, and its return to the centre could not release the row any more.
    s.SetChecked(scStickLeft, false);
    EXPECT_TRUE(Held().empty());
    s.JoystickAxisInput(0.9f, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Held().empty());
}

// A diagonal presses both neighbouring rows, so 45 holds Up and Right. 330 shows its angle in the
// caption but presses no row.
TEST_F(ShortcutsTest, HatAnglesPressTheirRowsInclusively) {
    Controller({scDPad});
    struct Case {
        float deg;
        const char* caption;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {330, "(POV: 330)", {}},
        {315, "(POV: 315)", {"FrSCJoyButtonUp", "FrSCJoyButtonLeft"}},
        {0, "(POV: 0)", {"FrSCJoyButtonUp"}},
        {45, "(POV: 45)", {"FrSCJoyButtonUp", "FrSCJoyButtonRight"}},
        {180, "(POV: 180)", {"FrSCJoyButtonDown"}},
        {225, "(POV: 225)", {"FrSCJoyButtonDown", "FrSCJoyButtonLeft"}},
        {655.35f, "(POV: [-])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        // There is no idle call between the cases, so each angle must also release what the one
        // before pressed: going from 315 to 0 keeps Up and lets go of Left. 655.35 lies beyond a
        // full turn and is shown as no direction, with all rows released.
        s.OnJoystickPOV(c.deg);
        EXPECT_EQ(s.DPadCaptionSuffix(), std::string(16, ' ') + c.caption);
        EXPECT_EQ(Held(), c.held);
    }
    // Unknown hat values change nothing; with the D-pad box off only the caption follows.
    s.OnJoystickPOV(90);
    // NaN and -1 are no directions and no rest position either; the Right row pressed by 90 stays
    // held.
    s.OnJoystickPOV(std::numeric_limits<float>::quiet_NaN());
    s.OnJoystickPOV(-1);
    EXPECT_EQ(Held(), std::vector<std::string>{"FrSCJoyButtonRight"});
    // Un-checking this box does not release the held row, unlike the stick's box above; the
    // caption is updated before the box is looked at.
    s.SetChecked(scDPad, false);
    s.OnJoystickPOV(0);
    EXPECT_EQ(s.DPadCaptionSuffix(), std::string(16, ' ') + "(POV: 0)");
    EXPECT_EQ(Held(), std::vector<std::string>{"FrSCJoyButtonRight"});
}

// Button numbers start at 0 and row names at 1, so button 31 is the row FrSCJoyButton32.
TEST_F(ShortcutsTest, ButtonsPollOnlyWithTheirBoxAndAControllerGoneReleasesEverything) {
    s.FFrSCJoyButton[31]->SetAssignmentNew(saWetnessInc);
    s.SetJoystickEnabled(true);
    s.OnJoystickInput(0, 0, 0, 0, 0, 0, JoyButtonSet({31}));
    EXPECT_TRUE(Held().empty()); // "Buttons" is off: the polled state is not read
    // A button event reaches its row even with the "Buttons" box off; only the polled state
    // depends on it. The numbers 32, -1 and 99 lie outside 0 to 31 and press nothing.
    s.OnJoystickButtonEvent(JoyButtonSet({31, 32, -1, 99}));
    EXPECT_EQ(Held(), std::vector<std::string>{"FrSCJoyButton32"});
    s.SetChecked(scStickLeft, true);
    // Adds a held stick direction to the held button, so the removal has to release rows from two
    // sources.
    s.JoystickAxisInput(-1, 0, 0, 0, 0, 0);
    s.OnJoystickRemoved();
    EXPECT_TRUE(Held().empty());
    const size_t n = events.size();
    // Five seconds would show any repeat timer still running for a row of the removed controller.
    clock.Advance(5000);
    EXPECT_EQ(events.size(), n); // no endless repeat
}

// These triggers have no release, so they do not hold their row: the event carries the row's own
// pressed state, which is false.
TEST_F(ShortcutsTest, OneShotTriggersAndTheirGates) {
    struct Case {
        const char* name;
        std::function<bool()> raise;
        std::vector<TEvent> want;
    };
    // Runs with the browser, media and volume boxes off. Back, forward, the pen's top button and
    // the swipes pass without them. A swipe must exceed 0.2 in size, and its positive direction is
    // left.
    const std::vector<Case> off = {
        {"back", [&] { return s.AppCommand(1); }, {{saUndo, false}}},
        {"forward", [&] { return s.AppCommand(2); }, {{saRedo, false}}},
        {"browser refresh, box off", [&] { return s.AppCommand(3); }, {}},
        {"mail, box off", [&] { return s.AppCommand(15); }, {}},
        {"next track, box off", [&] { return s.AppCommand(11); }, {}},
        {"volume up, box off", [&] { return s.VolumeKey(2); }, {}},
        {"pen top click", [&] { return s.PenTopButton(0); }, {{saUndo, false}}},
        {"pen long press", [&] { return s.PenTopButton(2); }, {{saClear, false}}},
        {"unknown pen hot key", [&] { return s.PenTopButton(3); }, {}},
        {"unknown command code", [&] { return s.AppCommand(16); }, {}},
        {"swipe below threshold", [&] { return s.ThreeFingerSwipe(0.2f); }, {}},
        {"swipe left", [&] { return s.ThreeFingerSwipe(0.21f); }, {{saUndo, false}}},
        {"swipe right", [&] { return s.ThreeFingerSwipe(-0.3f); }, {{saRedo, false}}},
    };
    for (const Case& c : off) {
        SCOPED_TRACE(c.name);
        events.clear();
        c.raise();
        EXPECT_EQ(events, c.want);
    }
    s.SetChecked(scBrowserKeys, true);
    s.SetChecked(scMediaKeys, true);
    s.SetChecked(scVolKeys, true);
    // This row needs a command of its own to be seen; next track and the volume keys below use
    // their default commands.
    s.Row("FrSCMail").SetAssignmentNew(saDry);
    const std::vector<Case> on = {
        {"mail", [&] { return s.AppCommand(15); }, {{saDry, false}}},
        {"next track", [&] { return s.AppCommand(11); }, {{saRedo, false}}},
        {"volume up", [&] { return s.VolumeKey(2); }, {{saBrushSizeInc, false}}},
        {"volume mute", [&] { return s.VolumeKey(0); }, {{saNoColorTog, false}}},
        {"unassigned refresh", [&] { return s.AppCommand(3); }, {}},
    };
    for (const Case& c : on) {
        SCOPED_TRACE(c.name);
        events.clear();
        c.raise();
        EXPECT_EQ(events, c.want);
    }
    // An opened gate is not enough: the refresh row has no command, so performing it reports
    // false.
    EXPECT_FALSE(s.Row("FrSCBrowser_Refresh").PerformAssignment());
}

// The result tells whether the eraser end was taken by its row; false leaves the contact to the
// tip mode, even when a side button did run its command.
TEST_F(ShortcutsTest, SideButtonsAndTheEraserEnd) {
    s.Row("FrSCPen_Button1").SetAssignmentNew(saUndo);
    EXPECT_FALSE(s.StylusButtons(2, true)); // "Side Buttons" off: nothing taken
    EXPECT_TRUE(events.empty());
    s.SetChecked(scBarrlButtons, true);
    // With the box off the first call pressed no row, so the same mask counts as a new press here
    // and raises saUndo.
    EXPECT_FALSE(s.StylusButtons(2, true)); // the eraser row unassigned: the tip mode takes it
    EXPECT_EQ(events, (std::vector<TEvent>{{saUndo, true}}));
    EXPECT_FALSE(s.Row("FrSCPen_Eraser").Pressed());
    s.Row("FrSCPen_Eraser").SetAssignmentNew(saEraseState);
    // Mask 0 also releases side button 1. That adds no event, since saUndo has no release event.
    EXPECT_TRUE(s.StylusButtons(0, true));
    EXPECT_TRUE(s.Row("FrSCPen_Eraser").Pressed());
}

TEST_F(ShortcutsTest, ClearEmptiesOnlyTheControllerRows) {
    // Every row gets the same command first, so a row that is cleared by mistake, or missed,
    // stands out whatever its default is.
    for (const auto& r : s.Rows())
        r->SetAssignmentNew(saDry);
    s.ClearControllerRows();
    int cleared = 0;
    for (const auto& r : s.Rows()) {
        const bool controller = r->Name.rfind("FrSCJoy", 0) == 0;
        EXPECT_EQ(r->AssignmentNew(), controller ? saNone : saDry) << r->Name;
        cleared += controller;
    }
    // 32 buttons, 4 directions of the D-pad and 3 sticks with 4 directions each: 48 rows.
    EXPECT_EQ(cleared, 32 + 4 + 12);
}

// A controller row needs its group's box and the controller switch, a volume row only its box.
// "Back" and the left swipe are enabled with no box ticked.
TEST_F(ShortcutsTest, EnablingFollowsTheBoxesAndTheControllerSwitch) {
    TShortcutRow& button = *s.FFrSCJoyButton[0];
    TShortcutRow& vol = s.Row("FrSCVolUp");
    EXPECT_FALSE(button.Enabled());
    EXPECT_FALSE(vol.Enabled());
    EXPECT_TRUE(s.Row("FrSCBack").Enabled());
    EXPECT_TRUE(s.Row("Fr3Finger_Swipe_Left").Enabled()); // never disabled by its group
    EXPECT_FALSE(s.Row("Fr3Finger_Swipe_Right").Enabled());
    s.SetChecked(scButtons, true);
    EXPECT_FALSE(button.Enabled()); // the controller page also needs the controller on
    s.SetJoystickEnabled(true);
    EXPECT_TRUE(button.Enabled());
    s.SetChecked(scVolKeys, true);
    EXPECT_TRUE(vol.Enabled());
    // Turning the controller off un-checks both switches.
    s.SetChecked(scDXDevice, true);
    s.SetJoystickEnabled(false);
    EXPECT_FALSE(s.Checked(scJoystickEnabled) || s.Checked(scDXDevice));
    EXPECT_FALSE(button.Enabled());
}

// What the setup asks of the platform: hide the volume pop-up while both boxes are ticked. Whether
// the pop-up then hides is the platform's; where it cannot, the dialog shows the box unavailable
// (uDialogShortcut_gui_test).
TEST_F(ShortcutsTest, TheVolumePopupRequestFollowsBothBoxes) {
    std::vector<bool> hidden;
    s.Host.SetVolumeOSDHidden = [&](bool h) { hidden.push_back(h); };
    // The hide box is ticked by default, so ticking the volume keys alone completes the pair and
    // gives the first true; the two later changes give false and true.
    s.SetChecked(scVolKeys, true);
    s.SetChecked(scHideVolumeOSD, false);
    s.SetChecked(scHideVolumeOSD, true);
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, true}));
}

TEST_F(ShortcutsTest, StoredValuesRoundTripAndRestoreRunsTheHandlers) {
    TIniFile ini;
    s.Row("FrSCJoyButton7").SetAssignmentNew(saPigmentAdj);
    s.Row("FrSCBack").SetAssignmentNew(saBrushSizeInc);
    // The default here is saNoColorTog. An emptied row must be stored as such, or the default
    // would come back on the next start.
    s.Row("FrSCVolMute").SetAssignmentNew(saNone);
    // Ticks the boxes with even indices only, so two boxes mixed up in the file would show when
    // their parities differ.
    for (int c = 0; c < kStoredShortcutChecks; ++c)
        s.SetChecked(static_cast<TShortcutCheck>(c), c % 2 == 0);
    s.SetRightStickAxis(1);
    s.Save(ini);
    // The file holds the storage key "PigmentAdj" and not the display text "Pigment -/+", under
    // the row's name with a suffix.
    EXPECT_EQ(ini.ReadString("DialogShortcut", "FrSCJoyButton7_AssignmentText", ""), "PigmentAdj");
    EXPECT_EQ(ini.ReadString("DialogShortcut", "CheckBox_buttons_Checked", ""), "TRUE");

    TShortcutSetup t;
    std::vector<bool> mmb;
    // The hook is set before Restore, because Restore runs the boxes' handlers; the list then
    // shows that this one ran exactly once.
    t.Host.SetMMBMenuEnabled = [&](bool on) { mmb.push_back(on); };
    t.Restore(ini);
    for (const auto& r : s.Rows())
        EXPECT_EQ(t.Row(r->Name).AssignmentNew(), r->AssignmentNew()) << r->Name;
    for (int c = 0; c < kStoredShortcutChecks; ++c)
        EXPECT_EQ(t.Checked(static_cast<TShortcutCheck>(c)), c % 2 == 0) << ShortcutCheckNames[c];
    EXPECT_EQ(t.RightStickAxis(), 1);
    EXPECT_EQ(mmb, std::vector<bool>{true});
}

// Each entry is judged alone: a wrong one keeps its own default, while valid ones in the same
// section, such as "Dry" and "FALSE", are still taken.
TEST_F(ShortcutsTest, BadStoredValuesKeepTheDefaults) {
    TIniFile ini;
    // "undo" fails by its case, 7 is outside the axis choices and "x" is no number. The last entry
    // repeats a row's name under another section and must not reach that row.
    ini.SetText("[DialogShortcut]\n"
                "FrSCBack_AssignmentText=Teleport\n"
                "FrSCForward_AssignmentText=\n"
                "FrSCVolUp_AssignmentText=undo\n"
                "FrSCMediaStop_AssignmentText=Dry\n"
                "CheckBox_VolKeys_Checked=perhaps\n"
                "CheckBox_HideVolumeOSD_Checked=FALSE\n"
                "ComboBox_RightStickAxis_ItemIndex=7\n"
                "ComboBox_DXDevice_ItemIndex=x\n"
                "[Other]\nFrSCBack_AssignmentText=Dry\n");
    TShortcutSetup t;
    t.Restore(ini);
    EXPECT_EQ(t.Row("FrSCBack").AssignmentNew(), saUndo);
    EXPECT_EQ(t.Row("FrSCForward").AssignmentNew(), saRedo);
    EXPECT_EQ(t.Row("FrSCVolUp").AssignmentNew(), saBrushSizeInc);
    EXPECT_EQ(t.Row("FrSCMediaStop").AssignmentNew(), saDry);
    EXPECT_FALSE(t.Checked(scVolKeys));
    EXPECT_FALSE(t.Checked(scHideVolumeOSD));
    EXPECT_EQ(t.RightStickAxis(), 0);
    EXPECT_EQ(t.DXDeviceIndex(), -1);
    // No section at all: every default.
    TShortcutSetup u;
    u.Restore(TIniFile{});
    EXPECT_EQ(u.Row("FrSCPen_TopButton_PressHold").AssignmentNew(), saClear);
    EXPECT_TRUE(u.Checked(scHideVolumeOSD));
    EXPECT_FALSE(u.Checked(scButtons));
}

TEST_F(ShortcutsTest, ManagerReadsButtonAssignmentsAndLinksTheFirstThreeRows) {
    TIniFile ini;
    ini.SetText("[Joy]\nReady=TRUE\nButton0=Dry\nButton1=Nonsense\nButton31=SaturationDec\n");
    TShortcutManager m;
    // Set before loading, because a missing entry keeps the current command, whereas the unknown
    // text of Button1 gives saNone.
    m.Shortcuts[2].FItemIndex = saUndo;
    m.LoadAssignments(ini, "Joy");
    EXPECT_TRUE(m.FReady);
    EXPECT_EQ(m.Shortcuts[0].ItemIndex(), saDry);
    EXPECT_EQ(m.Shortcuts[1].ItemIndex(), saNone);
    EXPECT_EQ(m.Shortcuts[2].ItemIndex(), saUndo); // missing: its current one
    EXPECT_EQ(m.Shortcuts[31].ItemIndex(), saSaturationDec);
    InitShortcutManager(s, m);
    EXPECT_EQ(m.Shortcuts[2].UIFrShortcut, s.FFrSCJoyButton[2]);
    // Row 3 exists in both objects but is left unlinked; only indices 0 to 2 get their row.
    EXPECT_EQ(m.Shortcuts[3].UIFrShortcut, nullptr);
}

} // namespace
} // namespace lw
