// Key states to view-interaction states and cursors, the lone-Alt timer and the pan-state event.
#include <gtest/gtest.h>

#include "uClock.h"
#include "uCursorManager.h"

namespace lw {
namespace {

// Feeds key combinations to a TCursorManager, one poll at a time, and checks the interaction
// states and the cursor that result. The fixture plays the host: the manager writes its cursor
// into target, asks two flags about eyedropper and eraser, and raises an event that a counter
// records. Some tests also set the manager's fields or view buttons directly, to reach states a
// poll alone would not give. Time moves only when a test advances the manual clock.
struct Keys {
    bool space = false, ctrl = false, alt = false, shift = false, mButton = false, translate = false,
         aid = false;
};

class CursorManagerTest : public ::testing::Test {
protected:
    // The hooks are in place before Init, so whatever it asks or sets already reaches the fixture.
    void SetUp() override {
        cm.Host.SetTargetCursor = [this](int c) { target = c; };
        cm.Host.TargetCursor = [this] { return target; };
        cm.Host.EyeDropperEnabled = [this] { return eyeDropper; };
        cm.Host.EraserErasing = [this] { return erasing; };
        cm.OnPanLayerStateChange = [this](TCursorManager&) { ++panEvents; };
        cm.Init();
    }
    // A poll states the whole keyboard, not a change: a key left out counts as released, and
    // Hold({}) lets go of everything.
    void Hold(const Keys& k) {
        cm.UpdateKeyPressed(k.space, k.ctrl, k.alt, k.shift, k.mButton, k.translate, k.aid);
    }

    TManualClock clock;
    // Declared before cm, so the manual clock is in force when the manager is built and until it
    // is destroyed.
    TScopedClock scoped{clock};
    TCursorManager cm;
    int target = 12345;
    bool eyeDropper = false, erasing = false;
    int panEvents = 0;
};

TEST_F(CursorManagerTest, KeyToStateAndCursorTable) {
    struct Case {
        const char* name;
        Keys keys;
        bool pan, zoom, rotate, move, interact;
        int cursor;
    };
    // One manager runs through the rows in order, so each also proves that the previous row left
    // nothing behind. Space with Ctrl or Alt keeps the pan state and adds zoom or rotate, whose
    // cursor wins. Ctrl with aid interacts and shows the rotate cursor though the four states stay
    // false; adding Shift cancels that.
    const Case cases[] = {
        {"nothing", {}, false, false, false, false, false, crNone},
        {"space", {.space = true}, true, false, false, false, true, crPanning},
        {"middle", {.mButton = true}, true, false, false, false, true, crPanning},
        {"space+ctrl", {.space = true, .ctrl = true}, true, true, false, false, true, crZoomInt},
        {"space+alt", {.space = true, .alt = true}, true, false, true, false, true, crRotate},
        {"shift", {.shift = true}, true, false, false, true, true, crMove},
        {"translate button", {.translate = true}, true, false, false, true, true, crMove},
        {"ctrl+aid", {.ctrl = true, .aid = true}, false, false, false, false, true, crRotate},
        {"ctrl+shift+aid",
         {.ctrl = true, .shift = true, .aid = true},
         false,
         false,
         false,
         false,
         false,
         crNone},
        {"shift+alt", {.alt = true, .shift = true}, false, false, false, false, false, crNone},
        {"shift+aid", {.shift = true, .aid = true}, false, false, false, false, false, crNone},
    };
    for (const Case& c : cases) {
        Hold(c.keys);
        EXPECT_EQ(cm.PanViewOrContentState(), c.pan) << c.name;
        EXPECT_EQ(cm.ZoomState(), c.zoom) << c.name;
        EXPECT_EQ(cm.RotateState(), c.rotate) << c.name;
        EXPECT_EQ(cm.MoveKeyPressed, c.move) << c.name;
        EXPECT_EQ(cm.InInteractState(), c.interact) << c.name;
        EXPECT_EQ(target, c.cursor) << c.name;
    }
}

TEST_F(CursorManagerTest, ShiftGivesNoMoveWithEyedropperOrErasing) {
    eyeDropper = true;
    Hold({.shift = true});
    EXPECT_FALSE(cm.MoveKeyPressed);
    // Cleared so that the second poll tests erasing alone; MoveKeyPressed is worked out anew by
    // each poll.
    eyeDropper = false;
    erasing = true;
    Hold({.shift = true});
    EXPECT_FALSE(cm.MoveKeyPressed);
}

TEST_F(CursorManagerTest, ViewButtonsHiddenLayerAndShownArrow) {
    cm.ActiveLayerNotVisible = true;
    // The forbidden cursor shows only while idle: holding Space still gives the panning cursor on
    // a hidden layer.
    Hold({});
    EXPECT_EQ(target, crNo);
    Hold({.space = true});
    EXPECT_EQ(target, crPanning);
    cm.ActiveLayerNotVisible = false;
    cm.SetShowCursor(true);
    Hold({});
    EXPECT_EQ(target, crDefault);
    // Each button is released before the next is pressed, so the cursor can come from one button
    // only. No key poll is needed in between.
    cm.SetViewZoomIconDown(true);
    EXPECT_EQ(cm.SceneCursor(), crZoomInt);
    cm.SetViewZoomIconDown(false);
    cm.SetViewRotateIconDown(true);
    EXPECT_EQ(cm.SceneCursor(), crRotate);
    cm.SetViewRotateIconDown(false);
    cm.SetViewPanIconDown(true);
    EXPECT_EQ(cm.SceneCursor(), crPanning);
    // A controller's pan button counts only while the shortcut dialog exists.
    cm.SetViewPanIconDown(false);
    cm.UpdateRemoteState(true);
    EXPECT_FALSE(cm.PanViewOrContentState());
    // The pan button's state was kept from the call above: only the dialog's answer changes, and
    // it is asked at query time.
    cm.Host.ShortcutDialogExists = [] { return true; };
    EXPECT_TRUE(cm.PanViewOrContentState());
}

TEST_F(CursorManagerTest, KeyUpRestoresTheSceneCursorOverThePanCursor) {
    Hold({.space = true});
    target = crPanning;
    // Clearing the field by hand leaves target on the panning cursor, the stale state OnKeyUp has
    // to repair. A cursor other than that one, such as crMove below, is left alone.
    cm.PanKeyPressed = false; // Space released between polls
    cm.OnKeyUp();
    EXPECT_EQ(target, crNone);
    target = crMove;
    cm.OnKeyUp();
    EXPECT_EQ(target, crMove);
}

TEST_F(CursorManagerTest, PanStateChangeRaisesItsEventOncePerChange) {
    Hold({.space = true});
    // Querying works the state out again, but must not raise the event a second time. Adding Alt
    // does not either, since the view is still panning.
    cm.SceneCursor();
    cm.InInteractState();
    EXPECT_EQ(panEvents, 1);
    Hold({.space = true, .alt = true});
    EXPECT_EQ(panEvents, 1);
    Hold({});
    cm.InInteractState();
    EXPECT_EQ(panEvents, 2);
}

TEST_F(CursorManagerTest, LoneAltIsAcceptedAgainASecondAfterSpaceAltEnds) {
    EXPECT_TRUE(cm.ReadyToAcceptSingleAlt);
    Hold({.space = true, .alt = true});
    EXPECT_FALSE(cm.ReadyToAcceptSingleAlt);
    // Time spent holding the keys must not count. Had the second begun at the press, 300 + 999 ms
    // would already have made Alt ready below.
    clock.Advance(300);
    Hold({.space = true, .alt = true});
    Hold({}); // Alt released: the count starts
    clock.Advance(999);
    EXPECT_FALSE(cm.ReadyToAcceptSingleAlt);
    clock.Advance(1);
    EXPECT_TRUE(cm.ReadyToAcceptSingleAlt);
    // The timer switches itself off after firing, so it runs once per release.
    EXPECT_FALSE(cm.ReadyToAcceptSingleAltResetTimer().Enabled());
}

} // namespace
} // namespace lw
