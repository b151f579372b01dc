// The brush's overlay helpers on a manual clock: the idle fade, force-hiding and disabling; the
// brush hint's texts, timeout and placement; the screen hint's 1250 ms and the view-feedback flags.
#include <gtest/gtest.h>

#include <vector>

#include "uClock.h"
#include "uOverlayHelpers.h"
#include "uScreenHint.h"

using namespace lw;

namespace {
// Gives each test a fresh manual clock, so waits pass only through Advance and no real time is
// spent. Clock must stay declared before Scoped: members are built in order and destroyed in
// reverse, so the scope ends while its clock still exists.
struct Clocked : ::testing::Test {
    TManualClock Clock;
    TScopedClock Scoped{Clock};
};
} // namespace

TEST_F(Clocked, AnIdleObjectFadesOutInFourStepsAndBackIn) {
    TGLObjectFader f;
    std::vector<float> alphas;
    int idles = 0;
    f.OnSetAlpha = [&](TGLObjectFader& s) { alphas.push_back(s.Alpha()); };
    f.OnObjectIdle = [&] { ++idles; };
    f.SetObjectIsIdle(true);
    EXPECT_EQ(idles, 1);
    // Idle from the start: ten seconds; once the user was active, three.
    Clock.Advance(9999);
    EXPECT_TRUE(alphas.empty());
    f.SetObjectIsIdle(false);
    Clock.Advance(60); // the fade-in from 1 ends at once
    // Drops whatever the fade-in reported, so the count of four below belongs to the fade-out
    // alone.
    alphas.clear();
    f.SetObjectIsIdle(true);
    EXPECT_EQ(idles, 2);
    Clock.Advance(2999);
    EXPECT_TRUE(alphas.empty());
    // This millisecond completes the three-second wait; the steps then come 60 ms apart.
    Clock.Advance(1);
    Clock.Advance(4 * 60);
    ASSERT_EQ(alphas.size(), 4u);
    EXPECT_NEAR(alphas[0], 0.7f, 1e-6f);
    EXPECT_NEAR(alphas[1], 0.4f, 1e-6f);
    EXPECT_NEAR(alphas[2], 0.1f, 1e-6f);
    // Each step takes 0.3 off: 1, 0.7, 0.4, 0.1. A full fourth step would give -0.2, so the value
    // is held at zero, which is why this compares exactly while the others allow rounding.
    EXPECT_EQ(alphas[3], 0.0f);
    EXPECT_FALSE(f.IsBusy());
    Clock.Advance(600);
    EXPECT_EQ(alphas.size(), 4u); // the step timer stopped
    f.SetObjectIsIdle(false);
    Clock.Advance(4 * 60);
    EXPECT_EQ(f.Alpha(), 1.0f);
}

TEST_F(Clocked, TheFirstIdleWaitIsTenSeconds) {
    TGLObjectFader f;
    // The object is not idle yet, so this must not count as user activity; if it did, the wait
    // would drop to three seconds and the check at 9999 ms would fail.
    f.SetObjectIsIdle(false); // no change
    f.SetObjectIsIdle(true);
    Clock.Advance(9999);
    EXPECT_EQ(f.Alpha(), 1.0f);
    // One call covers the last millisecond of the wait and all four steps, so a step timer started
    // during an Advance must also run within it.
    Clock.Advance(1 + 4 * 60);
    EXPECT_EQ(f.Alpha(), 0.0f);
}

TEST_F(Clocked, ForceHiddenHoldsZeroThroughAFadeInAndDisablingShowsTheObject) {
    TGLObjectFader f;
    f.SetForceHidden(true);
    EXPECT_EQ(f.Alpha(), 0.0f);
    f.SetObjectIsIdle(true);
    f.SetObjectIsIdle(false); // a fade-in is asked for
    Clock.Advance(1000);
    EXPECT_EQ(f.Alpha(), 0.0f);
    // An alpha set while hidden neither shows the object nor survives: releasing the hide below
    // gives 1, not 0.8.
    f.SetAlpha(0.8f);
    EXPECT_EQ(f.Alpha(), 0.0f);
    f.SetForceHidden(false);
    EXPECT_EQ(f.Alpha(), 1.0f);

    f.FadeOutNow();
    // Longer than the four 60 ms steps, so disabling starts from a fully faded object and the
    // return to 1 is its own doing.
    Clock.Advance(300);
    ASSERT_EQ(f.Alpha(), 0.0f);
    f.SetEnabled(false);
    EXPECT_EQ(f.Alpha(), 1.0f);
    EXPECT_FALSE(f.IsBusy());
}

TEST_F(Clocked, TempHideActsOnlyWhileTheStepperRunsAndRestoresTheAlpha) {
    TGLObjectFader f;
    bool stepping = false;
    f.StepperEnabled = [&] { return stepping; };
    f.SetAlpha(0.6f);
    f.SetTempHide(true);
    EXPECT_FLOAT_EQ(f.Alpha(), 0.6f);
    stepping = true;
    // The first call was ignored, not remembered, so it has to be repeated once the stepper runs.
    // Ending the hide then returns to 0.6, not to full alpha.
    f.SetTempHide(true);
    EXPECT_EQ(f.Alpha(), 0.0f);
    f.SetTempHide(false);
    EXPECT_FLOAT_EQ(f.Alpha(), 0.6f);
}

TEST_F(Clocked, TouchInputFadesOutAtOnceAndEndsAfterTwoSeconds) {
    TGLObjectFader f;
    f.SetTouchInput(true);
    EXPECT_TRUE(f.ObjectIsIdle());
    f.SetObjectIsIdle(false); // touch keeps the object idle
    EXPECT_TRUE(f.ObjectIsIdle());
    Clock.Advance(2000);
    EXPECT_FALSE(f.TouchInput());
    // Touch has ended, yet the object is still faded out at this moment.
    EXPECT_EQ(f.Alpha(), 0.0f);
}

namespace {
// Wires a brush hint to real labels and sprites. H is handed their addresses, so they are declared
// before it and outlive it. The group starts hidden, so finding it visible later proves that a
// hint showed it.
struct HintRig : Clocked {
    TGLDummyCube Group{"DCBrushHint"};
    TGLHUDText Brush{"GLBrushLabel"}, Loading{"GLLoadingLabel"};
    TGLHUDSprite Color{"HUDLoadingColor", 80, 30}, White{"HUDLoadingColorPureWhite", 80, 53},
        Water{"HUDLoadingWater", 20, 25};
    TBrushHint H;
    HintRig() {
        Group.Visible = false;
        H.Init({&Brush, &Group, &Loading, &Color, &White, &Water});
    }
};
} // namespace

TEST_F(HintRig, WetnessShowsAPercentOrAnEasyLevel) {
    struct Case {
        float wetness;
        bool easy;
        const char* text;
    } cases[] = {{0.456f, false, "46%"}, {0.0f, false, "0%"}, {1.0f, false, "100%"}, {3.0f, true, "3"}};
    // Percentages are rounded to whole numbers, 0.456 giving 45.6 and so 46%, while an easy level
    // is shown as the plain number 3.
    for (const Case& c : cases) {
        H.UseEasyWetnessLevels = c.easy;
        H.ShowLoadingHint(c.wetness);
        EXPECT_EQ(Loading.Text(), c.text);
        EXPECT_EQ(Brush.Text(), "");
        EXPECT_TRUE(H.LoadingIndicator.Visible);
    }
    H.DisabledWetnessChangeHint = true;
    H.ShowLoadingHint(0.9f);
    // The disabled hint leaves the text of the last case standing; 0.9 never reaches the label.
    EXPECT_EQ(Loading.Text(), "3");
}

TEST_F(HintRig, HidingRightAfterAWetnessHintKeepsTheLabelAndHidesTheIndicator) {
    H.ShowSizeChangeHint("Size 12");
    H.ShowLoadingHint(0.456f);
    EXPECT_TRUE(Group.Visible);
    H.HideBrushHint();
    EXPECT_EQ(Loading.Text(), ""); // the indicator went, and its label with it
    EXPECT_FALSE(H.LoadingIndicator.Visible);
    EXPECT_TRUE(Group.Visible);
}

TEST_F(HintRig, AHintGoesThreeSecondsAfterTheLastOne) {
    H.ShowToolSwitchHint("Erase");
    EXPECT_EQ(Brush.Text(), "Erase");
    Clock.Advance(2000);
    H.ShowHUDHint("Blend");
    Clock.Advance(2999);
    // The second hint restarted the wait: 4999 ms after the first one the group is still up, and
    // it goes at 5000.
    EXPECT_TRUE(Group.Visible);
    Clock.Advance(1);
    EXPECT_FALSE(Group.Visible);
    EXPECT_EQ(Brush.Text(), "");
    // Disabled kinds and profile cycling show nothing.
    H.DisabledToolSwitchHint = true;
    H.ShowToolSwitchHint("Paint");
    H.CyclingBrushProfile = true;
    H.ShowSizeChangeHint("Size 3");
    EXPECT_FALSE(Group.Visible);
}

TEST_F(HintRig, TheHintSitsAboveThePointerAndNearTheRightEdgeIsPulledIn) {
    TGLBitmapFontData d;
    d.Atlas.SetSize(8, 8);
    d.Glyphs = {{'W', 0, 0, 8, 8, 0, 0, 10}};
    TGLBitmapFont font("F");
    font.Load(std::move(d));
    Brush.SetFont(&font);
    H.SetDPI(2.0f);
    H.ShowSizeChangeHint("WWWW"); // 40 pixels wide
    H.UpdatePosition(glm::vec3(500, 300, 0), 1000);
    EXPECT_FLOAT_EQ(Brush.Position.x, 500);
    EXPECT_FLOAT_EQ(Brush.Position.y, 300 - 52);
    H.UpdatePosition(glm::vec3(990, 300, 0), 1000);
    // Half the 40-pixel text lies on each side of the position, so at 990 it would end at 1010;
    // 980 puts its right end exactly on the 1000 edge.
    EXPECT_FLOAT_EQ(Brush.Position.x, 980);
    // With the swatch shown the label goes 40 scaled pixels higher; the swatch sits left of the drop.
    H.ShowLoadingHint(0.5f);
    H.UpdatePosition(glm::vec3(500, 300, 0), 1000);
    EXPECT_FLOAT_EQ(Brush.Position.y, 300 - 52 - 80);
    // Works out to 500 - 38 = 462 for the swatch, then 462 + 50 = 512 for the drop and 542 for the
    // text.
    EXPECT_FLOAT_EQ(Color.Position.x, 500 - (20 + 56) / 2.0f);
    EXPECT_FLOAT_EQ(Water.Position.x, Color.Position.x + (80 + 20) / 2.0f);
    EXPECT_FLOAT_EQ(Loading.Position.x, Water.Position.x + 30);
}

TEST_F(Clocked, APureWhiteMarkLastsASecond) {
    TLoadingIndicator l;
    l.Visible = true;
    l.ShowJustMadePureWhite();
    // Time comes from the second argument in seconds, not from the manual clock. Counted from
    // 10.0, the mark has lasted 0.9 s at the next call and 1.01 s at the last.
    l.PureWhiteProgress(0, 10.0);
    l.PureWhiteProgress(0, 10.9);
    EXPECT_TRUE(l.PureWhiteVisible());
    l.PureWhiteProgress(0, 11.01);
    EXPECT_FALSE(l.PureWhiteVisible());
}

namespace {
// Records what the hint does to its label. The callbacks capture this object's address, so it must
// not be moved or copied while the hint uses them.
struct HintLabel {
    std::string Text;
    bool Shown = false;
    int X = -1;
    TScreenHintLabel Make() {
        TScreenHintLabel l;
        l.SetText = [this](const std::string& t) { Text = t; };
        l.SetVisible = [this](bool v) { Shown = v; };
        l.Visible = [this] { return Shown; };
        l.Width = [] { return 100; };
        l.ParentWidth = [] { return 1000; };
        l.Move = [this](int x, int) { X = x; };
        return l;
    }
};
} // namespace

TEST_F(Clocked, ADoneHintGoesAfter1250MsAndANewOneRestartsTheWait) {
    TScreenHint hint;
    HintLabel label;
    hint.Init(label.Make());
    hint.DisplayHintDone("Paint settled");
    EXPECT_EQ(label.Text, "Paint settled \u2714");
    // Centred: (1000 - 100) / 2.
    EXPECT_EQ(label.X, 450);
    Clock.Advance(1000);
    hint.DisplayHintDone("Layers merged");
    Clock.Advance(1249);
    EXPECT_TRUE(hint.Visible());
    Clock.Advance(1);
    EXPECT_FALSE(hint.Visible());
    // A progress hint stays; left-justified ones keep 10 scaled pixels from the edge.
    hint.DPIScale = 1.5f;
    hint.DisplayHint("Saving...", false, false, false);
    // Four times the 1250 ms of a done hint, so no timeout is running for this one.
    Clock.Advance(5000);
    EXPECT_TRUE(hint.Visible());
    EXPECT_EQ(label.X, 15);
    // An empty text hides the hint at once.
    hint.DisplayHint("", false, true, false);
    EXPECT_FALSE(hint.Visible());
}

TEST_F(Clocked, TheZoomReadOutAndTheViewFeedbackFlags) {
    EXPECT_EQ(TScreenHint::ZoomRotateText(2.0f, 30.0f, true, false), "\U0001F50E 2.0x");
    EXPECT_EQ(TScreenHint::ZoomRotateText(2.0f, 30.0f, true, true), "\U0001F50E 2.0x   \u2220 30.0\u00B0");
    EXPECT_EQ(TScreenHint::ZoomRotateText(2.0f, -12.5f, false, true), "\u2220 -12.5\u00B0");
    EXPECT_EQ(TScreenHint::ZoomRotateText(2.0f, 0.0f, false, false), "");

    TViewFeedback f;
    int shown = 0;
    f.OnFeedback = [&] { ++shown; };
    f.SetZooming(true);
    EXPECT_TRUE(f.AnyViewFeedback());
    Clock.Advance(200);
    f.SetPanning(true); // restarts the 250 ms
    Clock.Advance(200);
    // 400 ms after zooming began it is still flagged, because both flags share one wait; 50 ms
    // later that wait clears them together.
    EXPECT_TRUE(f.Zooming && f.Panning);
    Clock.Advance(50);
    EXPECT_FALSE(f.AnyViewFeedback());
    // One call for each flag set; the expiry does not call back.
    EXPECT_EQ(shown, 2);
}
