// The main window's keys, wheel and dial over the real module on the headless context (manual
// clock): the character and key-down tables, the Esc cascade's order, the wheel's guard and the
// middle-button menu's items, the dial's paint-load step, the brush size's limits and a hidden
// active layer.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoadingGradients.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uClock.h"
#include "uCommon.h"
#include "uCursorManager.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uMainWindowKeys.h"
#include "uMasterWetness.h"
#include "uPaper.h"
#include "uSCursor.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uShortcutCommands.h"
#include "uSimLayers.h"

namespace lw {
namespace {

constexpr TDim2D kViewer{320, 240};

class MainWindowKeysTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        win.reset();
        SceneCursor = TSCursor{};
        AppQuitting = false;
        AppUIReady = false;
        test::SimModuleTest::TearDown();
    }
    void Start() {
        NewModule();
        win = std::make_unique<TMainWindow>(*sim);
        win->Host.ViewerSize = [] { return kViewer; };
        win->FormCreate();
        test::BindLoadingGradients();
        ASSERT_TRUE(win->InitModule({320, 240}));
        win->InitFirst();
        win->Init();
        win->FormShow();
        SimStepper.FixedTimeStep = 1.0 / 60.0;
        // The colour panel's adjustments, recorded.
        TPanelCommands& p = win->Panels;
        auto rec = [this](const char* name) {
            return [this, name](float d) { calls.push_back(std::string(name) + " " + std::to_string(d).substr(0, 5)); };
        };
        p.UserLightnessAdjust = rec("L");
        p.UserSaturationAdjust = rec("S");
        p.UserHueAdjust = rec("H");
        p.UserShiftAdjust = rec("Sh");
        win->Host.UserLightnessAdjust = rec("frameL");
    }
    void Frame() {
        t += 1.0 / 60.0;
        win->GLCadencerProgress(1.0 / 60.0, t);
    }
    TMainWindowKeys& K() { return *win->Keys; }
    TMainHUD& HUD() { return *win->HUD; }
    float Wetness() { return BrushHead->BrushLoading->MasterWetness().FValue; }
    int Size() { return sim->Settings.Int(TBrushCtl::FrameSlider_Brush_Size); }

    TManualClock clock;
    TScopedClock scopedClock{clock};
    std::unique_ptr<TMainWindow> win;
    std::vector<std::string> calls;
    double t = 0;
};

TEST_F(MainWindowKeysTest, CharactersFollowTheirTableWithTheTypedCaseAndHeldKeys) {
    Start();
    // q and W take water away, Q and w add it.
    const struct {
        char Key;
        int Sign;
    } water[] = {{'q', -1}, {'Q', 1}, {'w', 1}, {'W', -1}};
    for (const auto& c : water) {
        TMasterWetness& mw = BrushHead->BrushLoading->MasterWetness();
        mw.FUseEasyLevel = false; // steps of 0.02 on the value itself
        mw.FValue = 0.5f;
        const float before = Wetness();
        EXPECT_TRUE(K().FormKeyPress(c.Key, 0)) << c.Key;
        EXPECT_EQ(Wetness() > before ? 1 : Wetness() < before ? -1 : 0, c.Sign) << c.Key;
    }
    // "," and ".": Shift saturation, a Ctrl key hue, neither lightness.
    const struct {
        char Key;
        TShiftState Held;
        const char* Expected;
    } colour[] = {{',', ssShift, "S -0.10"}, {',', ssCtrl, "H -0.10"}, {',', 0, "L -0.10"},
                  {'.', ssShift | ssCtrl, "S 0.100"}, {'.', 0, "L 0.100"}};
    for (const auto& c : colour) {
        calls.clear();
        EXPECT_TRUE(K().FormKeyPress(c.Key, c.Held));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.Expected) << c.Key << " held " << c.Held;
    }
    // Keys that are not in the table are left to others; debug letters only in debug mode.
    EXPECT_FALSE(K().FormKeyPress('z', 0));
    const bool paused = win->SimulationPausedByUser();
    EXPECT_FALSE(K().FormKeyPress('p', 0));
    EXPECT_EQ(win->SimulationPausedByUser(), paused);
}

TEST_F(MainWindowKeysTest, ZoomKeysAndTheExactModifierCombinations) {
    Start();
    auto scale = [this] { return win->View.SceneScale(); };
    float s = scale();
    EXPECT_TRUE(K().FormKeyDown(vkAdd, ssCtrl)); // the numeric pad's plus
    EXPECT_GT(scale(), s);
    s = scale();
    EXPECT_TRUE(K().FormKeyDown(vkOemPlus, ssCtrl)); // the main keyboard's
    EXPECT_GT(scale(), s);
    s = scale();
    EXPECT_TRUE(K().FormKeyPress('+', 0)); // the character
    EXPECT_GT(scale(), s);
    s = scale();
    EXPECT_TRUE(K().FormKeyPress('_', 0));
    EXPECT_LT(scale(), s);
    s = scale();
    EXPECT_FALSE(K().FormKeyDown(vkAdd, ssCtrl | ssShift)) << "exactly Ctrl";
    EXPECT_EQ(scale(), s);
    // Ctrl: shift adjust; Alt: saturation; Ctrl+Alt: hue; the latter two stop the lone-Alt wait.
    win->CursorManager->ReadyToAcceptSingleAlt = true;
    calls.clear();
    K().FormKeyDown(vkOemComma, ssCtrl);
    EXPECT_TRUE(win->CursorManager->ReadyToAcceptSingleAlt);
    K().FormKeyDown(vkOemPeriod, ssAlt);
    K().FormKeyDown(vkOemComma, ssCtrl | ssAlt);
    EXPECT_EQ(calls, (std::vector<std::string>{"Sh -0.10", "S 0.100", "H -0.10"}));
    EXPECT_FALSE(win->CursorManager->ReadyToAcceptSingleAlt);
}

TEST_F(MainWindowKeysTest, BracketsStepTheSizeWithinTheSlidersLimitsAndScratchinessInTenths) {
    Start();
    TSettingsModel& m = sim->Settings;
    const TSettingId size = TBrushCtl::FrameSlider_Brush_Size;
    m.SetValue(size, 3);
    K().FormKeyPress(']', 0);
    EXPECT_EQ(Size(), 4);
    EXPECT_EQ(BrushHead->Size(), 4.0f) << "the head follows the row";
    K().FormKeyPress('[', 0);
    EXPECT_EQ(Size(), 3);
    m.SetValue(size, m.Max(size));
    K().FormKeyPress(']', 0);
    EXPECT_EQ(Size(), int(m.Max(size))) << "at the maximum it stays";
    m.SetValue(size, m.Min(size));
    K().FormKeyPress('[', 0);
    EXPECT_EQ(Size(), int(m.Min(size)));

    const TSettingId sc = TBrushCtl::FrameImageSlider_Feibai_Easy;
    m.SetValue(sc, 0.3);
    for (int i = 0; i < 3; ++i)
        K().FormKeyPress('s', 0);
    EXPECT_NEAR(m.Value(sc), 0.6, 1e-6);
    EXPECT_EQ(HUD().GLBrushLabel->Text(), "Sc = 0.6");
    K().FormKeyPress('a', 0);
    EXPECT_NEAR(m.Value(sc), 0.5, 1e-6);
    // Shift+A is the alpha mode's key, never scratchiness.
    int cycles = 0;
    win->Panels.CycleAlphaMode = [&cycles] { ++cycles; };
    K().FormKeyPress('A', ssShift);
    EXPECT_EQ(cycles, 1);
    EXPECT_NEAR(m.Value(sc), 0.5, 1e-6);
}

// After the key table, the volume keys run their shortcut rows while "Volume Keys" is on: by
// default "-" and "+" step the brush size, "Mute" toggles no-colour.
TEST_F(MainWindowKeysTest, VolumeKeysRunTheirShortcutRowsOnlyWhileTheirBoxIsOn) {
    Start();
    TShortcutSetup& s = *win->Shortcuts;
    s.OnCommand = [this, &s](TShortcutAssigment a, bool p) { RunShortcutCommand(*win, s.Host, a, p); };
    int noColor = 0;
    s.Host.ExecuteAction = [&noColor](const char* action, bool) {
        if (std::string(action) == "Action_Toggle_NoColor") ++noColor;
    };
    sim->Settings.SetValue(TBrushCtl::FrameSlider_Brush_Size, 3);
    EXPECT_FALSE(K().FormKeyDown(vkVolumeUp, 0));
    EXPECT_EQ(Size(), 3);
    s.SetChecked(scVolKeys, true);
    EXPECT_TRUE(K().FormKeyDown(vkVolumeUp, 0));
    EXPECT_TRUE(K().FormKeyDown(vkVolumeUp, 0));
    EXPECT_EQ(Size(), 5);
    K().FormKeyDown(vkVolumeDown, 0);
    EXPECT_EQ(Size(), 4);
    K().FormKeyDown(vkVolumeMute, 0);
    EXPECT_EQ(noColor, 1);
}

TEST_F(MainWindowKeysTest, EscCancelsOneThingAtATimeInItsOrder) {
    Start();
    bool pusher = true, noColor = true;
    TPanelCommands& p = win->Panels;
    p.PusherDown = [&] { return pusher; };
    p.TogglePusher = [&] { pusher = !pusher; };
    p.NoColorDown = [&] { return noColor; };
    p.ToggleNoColor = [&] { noColor = !noColor; };
    win->View.SetViewAngleDelta(30.0f, 0.0f, false, false);
    const float rotated = win->View.ViewRotateAngle();
    ASSERT_GT(std::fabs(rotated), 1.0f);
    HUD().MMBMenu.SetVisible(true);
    HUD().DialMenu.SetVisible(true);

    EXPECT_TRUE(K().FormKeyPress(27, 0));
    EXPECT_FALSE(HUD().DialMenu.Visible());
    EXPECT_TRUE(HUD().MMBMenu.Visible()) << "one menu per Esc, the dial's first";
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(HUD().MMBMenu.Visible());
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(pusher);
    EXPECT_TRUE(noColor);
    EXPECT_EQ(win->View.ViewRotateAngle(), rotated) << "the pusher only";
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(noColor);
    BrushHead->Eraser.SetControl(ecErase);
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(BrushHead->Eraser.IsErasing());
    EXPECT_EQ(win->View.ViewRotateAngle(), rotated);
    K().FormKeyPress(27, 0);
    EXPECT_NEAR(win->View.ViewRotateAngle(), 0.0f, 1e-3f);
    // Full screen last, then the hidden tool windows.
    bool full = true, hidden = true;
    K().Host.FullScreen = [&] { return full; };
    K().Host.LeaveFullScreen = [&] { full = false; };
    K().Host.ToolWindowsHidden = [&] { return hidden; };
    K().Host.RestoreToolWindows = [&] { hidden = false; };
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(full);
    EXPECT_TRUE(hidden);
    K().FormKeyPress(27, 0);
    EXPECT_FALSE(hidden);
    EXPECT_FALSE(K().FormKeyPress(27, 0)) << "nothing left to cancel";
    // During file work only Esc is taken.
    win->Host.FileIOBusy = [] { return true; };
    EXPECT_FALSE(K().FormKeyPress(']', 0));
}

TEST_F(MainWindowKeysTest, TheWheelZoomsAboutThePointerAndItsGuardHoldsOneEventAtATime) {
    Start();
    const TPoint2i at{100, 80};
    float s = win->View.SceneScale();
    ASSERT_EQ(HUD().MMBMenu.Selected(), 4) << "Zoom by default";
    K().FormMouseWheel(0, 120, at);
    EXPECT_NEAR(win->View.SceneScale() / s, 1.12, 1e-4);
    s = win->View.SceneScale();
    K().FormMouseWheel(0, -120, at);
    EXPECT_NEAR(win->View.SceneScale() / s, 0.88, 1e-4);
    // A touchpad's small delta zooms as it is.
    s = win->View.SceneScale();
    K().FormMouseWheel(0, 30, at);
    EXPECT_NEAR(win->View.SceneScale() / s, 1.03, 1e-4);

    // A wheel event raised while one is handled is swallowed (Paint Load runs the colour panel).
    HUD().MMBMenu.SetSelected(1);
    std::vector<std::string> debug;
    K().Host.ConsoleDebug = [&](const std::string& line) { debug.push_back(line); };
    int inner = 0;
    win->Panels.UserLightnessAdjust = [&](float) {
        ++inner;
        EXPECT_TRUE(K().FormMouseWheel(0, 120, at)) << "handled";
    };
    K().FormMouseWheel(0, 120, at);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(debug, std::vector<std::string>{"Skip Wheel"});
    // The guard is let go after an exception too.
    win->Panels.UserLightnessAdjust = [&](float) {
        ++inner;
        throw std::runtime_error("panel failed");
    };
    EXPECT_THROW(K().FormMouseWheel(0, 120, at), std::runtime_error);
    EXPECT_FALSE(K().WheelBusy());
    win->Panels.UserLightnessAdjust = [&](float) { ++inner; };
    K().FormMouseWheel(0, 120, at);
    EXPECT_EQ(inner, 3);
    // While the dialog pause is on the wheel is not taken.
    win->SetPauseForDialogInteraction(true);
    EXPECT_FALSE(K().FormMouseWheel(0, 120, at));
    win->SetPauseForDialogInteraction(false);
}

TEST_F(MainWindowKeysTest, MenuItemsStepByWholeNotches) {
    Start();
    const TPoint2i at{100, 80};
    TSettingsModel& m = sim->Settings;
    m.SetValue(TBrushCtl::FrameSlider_Brush_Size, 5);
    HUD().MMBMenu.SetSelected(0); // "Brush Size"
    // Wheel down (negative) runs the item "down".
    K().FormMouseWheel(0, -120, at);
    EXPECT_EQ(Size(), 4);
    // Touchpad deltas add up to whole notches.
    for (int i = 0; i < 3; ++i)
        K().FormMouseWheel(0, 40, at);
    EXPECT_EQ(Size(), 5);
    K().FormMouseWheel(0, 40, at);
    EXPECT_EQ(Size(), 5);
    // "Rotate": up turns left; with the middle or right button held, "Zoom" rotates too.
    HUD().MMBMenu.SetSelected(4);
    K().Host.MiddleOrRightButtonHeld = [] { return true; };
    const float s = win->View.SceneScale();
    K().FormMouseWheel(0, 120, at);
    EXPECT_EQ(win->View.SceneScale(), s);
    EXPECT_NE(win->FPendingCameraRoateAngle, 0.0f);

    // While the menu shows, the wheel moves its selection (up: the item above) and runs nothing.
    K().Host.MiddleOrRightButtonHeld = nullptr;
    THUDMenu& menu = HUD().MMBMenu;
    menu.SetSelected(2);
    menu.SetVisible(true);
    K().FormMouseWheel(0, 120, at);
    EXPECT_EQ(menu.Selected(), 1);
    K().FormMouseWheel(0, -120, at);
    K().FormMouseWheel(0, -120, at);
    EXPECT_EQ(menu.Selected(), 3);
    EXPECT_EQ(Size(), 5);
}

TEST_F(MainWindowKeysTest, DialStepsWithinOneFrameChangeThePaintLoadOnce) {
    Start();
    const TPoint2i at{100, 80};
    calls.clear();
    for (int i = 0; i < 3; ++i)
        K().OnDialMenuRotate(120, at, 1, false);
    EXPECT_TRUE(calls.empty()) << "the frame applies it";
    Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"frameL 0.100"});
    Frame();
    EXPECT_EQ(calls.size(), 1u);
    // The dial's own selection 1 rotates the view by 5.625 degrees a step (the frame applies it).
    K().DialSelectedItem = 1;
    win->FPendingCameraRoateAngle = 0;
    K().OnDialMenuRotate(2, at, 1, false);
    EXPECT_FLOAT_EQ(win->FPendingCameraRoateAngle, -11.25f);
    // A dial click toggles its menu and hides the middle-button one; with a dial item selected it hides.
    HUD().MMBMenu.SetVisible(true);
    K().OnSurfDialClick(false);
    EXPECT_TRUE(HUD().DialMenu.Visible());
    EXPECT_FALSE(HUD().MMBMenu.Visible());
    K().OnSurfDialClick(true);
    EXPECT_FALSE(HUD().DialMenu.Visible());
}

TEST_F(MainWindowKeysTest, MiddleClickTogglesTheMenuAndAReleaseInsideHidesIt) {
    Start();
    TPointerToStroke& p = *win->Stroke;
    THUDMenu& menu = HUD().MMBMenu;
    HUD().DialMenu.SetVisible(true);
    win->GLCadencer.SetMode(cmManual); // a parked loop
    p.GLSceneViewerMouseDown(pbMiddle, ssMiddle, 50, 50);
    p.GLSceneViewerMouseUp(pbMiddle, 0, 50, 50);
    EXPECT_TRUE(menu.Visible());
    EXPECT_NE(win->GLCadencer.Mode(), cmManual) << "the loop wakes to show the menu";
    EXPECT_FALSE(HUD().DialMenu.Visible()) << "the other menu hides";
    EXPECT_FALSE(win->Host.CursorCanStartStroke()) << "no stroke while the menu shows";
    // A drag with the middle button is a pan, not a click.
    p.GLSceneViewerMouseDown(pbMiddle, ssMiddle, 50, 50);
    p.GLSceneViewerMouseMove(ssMiddle, 60, 50);
    p.GLSceneViewerMouseUp(pbMiddle, 0, 60, 50);
    EXPECT_TRUE(menu.Visible());
    // A left release inside the box hides it; the pointer over an item selected that item.
    const glm::vec4 r = menu.MenuRect();
    const int cx = int((r.x + r.z) / 2);
    const int itemY = int(r.y) + menu.MarginV() + 48 + menu.Spacing() + 2; // the first item's line
    p.GLSceneViewerMouseMove(0, cx, itemY);
    EXPECT_EQ(menu.Selected(), 0);
    p.GLSceneViewerMouseUp(pbLeft, 0, cx, itemY);
    EXPECT_FALSE(menu.Visible());
    // Disabled: middle clicks leave it hidden.
    menu.SetEnabled(false);
    p.GLSceneViewerMouseDown(pbMiddle, ssMiddle, 50, 50);
    p.GLSceneViewerMouseUp(pbMiddle, 0, 50, 50);
    EXPECT_FALSE(menu.Visible());
}

TEST_F(MainWindowKeysTest, AHiddenActiveLayerRefusesStrokesWithTheNoEntryCursor) {
    Start();
    TCustomPaintLayer& layer = *Paper->LayerManager->ActiveLayer();
    const std::vector<glm::vec4> before = test::ReadTexels(*layer.PaintMap());
    layer.PaintLayerInfo.LayerVisible = false;
    win->UpdateCursorIfActiveLayerInvisible();
    EXPECT_EQ(win->CursorManager->SceneCursor(), crNo);
    EXPECT_FALSE(win->Host.CursorCanStartStroke());
    win->Stroke->CatchAllPointerDown(ssLeft, kViewer.Width / 2, kViewer.Height / 2, ptMouse);
    for (int i = 0; i < 30; ++i)
        Frame();
    win->Stroke->CatchAllPointerUp(ssLeft, kViewer.Width / 2, kViewer.Height / 2, ptMouse);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(test::ReadTexels(*layer.PaintMap()), before) << "no paint on a hidden layer";
    // Shown again, the cursor and strokes come back.
    layer.PaintLayerInfo.LayerVisible = true;
    win->SetActiveLayer(Paper->LayerManager->ActiveLayerIndex());
    EXPECT_NE(win->CursorManager->SceneCursor(), crNo);
    EXPECT_TRUE(win->Host.CursorCanStartStroke());
}

} // namespace
} // namespace lw
