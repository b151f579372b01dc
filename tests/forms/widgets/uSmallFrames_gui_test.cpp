// The image slider and the small toggle frames: hints, picture steps, disabled look, LED, eye and
// spin buttons.
#include <gtest/gtest.h>

#include <QToolButton>

#include "WidgetInput.h"
#include "uFrBarSpinEdit.h"
#include "uFrLEDButton.h"
#include "uFrSpinButton.h"
#include "uFrameImageSlider.h"
#include "uFrameVisibilityIcon.h"

using namespace lw;
using namespace lw::test;

namespace {

// Drives the slider and the small button frames through their setters and inner buttons, then
// reads back values, hints, looks and callback counts. The slider tests share a fixture whose
// handler counts changes in Changes, starting at value 0.5 with the count cleared. TAppFirst is a
// base class because bases are constructed before members, and the slider member is a widget,
// which needs the application to exist. The other tests call QtApp themselves before they build a
// frame.
class ImageSlider : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        S.SetOnChange([this](QObject*) { ++Changes; });
        S.SetHint("Spread");
        S.SetValue(0.5f);
        // Setting the start value can already call the handler, so the count is cleared last.
        Changes = 0;
    }
    TFrameImageSlider S;
    int Changes = 0;
};

TEST_F(ImageSlider, HintShowsNameAndValue) {
    struct Case {
        bool UseSpinEdit, PlusMinus;
        float Value;
        const char* Hint;
    };
    const Case cases[] = {
        {false, false, 0.5f, "Spread: 0.5"},  {true, false, 0.5f, "Spread: 0.50"},
        {false, true, 0.3f, "Spread: +0.3"},  {false, true, 0.0f, "Spread: 0.0"},
        {false, true, -0.3f, "Spread: -0.3"},
    };
    for (const Case& c : cases) {
        // Makes room for the negative case, -0.3.
        S.SetMinValue(-1);
        S.SetUseSpinEdit(c.UseSpinEdit);
        S.SetPlusMinus(c.PlusMinus);
        // Makes sure that a real change happens after the settings were switched. The first case
        // finds 0.5 already set, so the value goes to 0.6 and then back to 0.5; the third goes
        // straight from 0.5 to 0.3.
        S.SetValue(c.Value == S.Value() ? c.Value + 0.1f : c.Value);
        S.SetValue(c.Value); // the change step updates the hint
        EXPECT_EQ(S.EditorHint(), c.Hint);
        EXPECT_EQ(S.GetDerivedHint(), c.Hint);
    }
    S.SetHintLong("Hotkeys: < >");
    EXPECT_EQ(S.EditorHint(), S.GetDerivedHint() + "\r\nHotkeys: < >");
    // A custom hint replaces the whole text, long hint included, and leaves the derived hint
    // empty. The pictures keep their own hints.
    S.SetCustomHint("Custom");
    EXPECT_EQ(S.EditorHint(), "Custom");
    EXPECT_TRUE(S.GetDerivedHint().isEmpty());
    EXPECT_EQ(S.Image321()->toolTip(), "- Spread");
    // Despite the 1 in its name, this sets the hint of Image322, the picture that raises the
    // value.
    S.SetHintBitmap1("Heavier");
    EXPECT_EQ(S.Image322()->toolTip(), "Heavier");
}

TEST_F(ImageSlider, PicturesStepTheValueAndTheEndsClamp) {
    S.resize(212, 35);
    S.show();
    Click(S.Image322(), QPoint(10, 10));
    // One click is a step of 0.1, so the value runs 0.5, 0.6, 0.5, 0.4. The comparison allows for
    // the rounding of float steps.
    EXPECT_FLOAT_EQ(S.Value(), 0.6f);
    EXPECT_GE(Changes, 1);
    Click(S.Image321(), QPoint(10, 10));
    Click(S.Image321(), QPoint(10, 10));
    EXPECT_FLOAT_EQ(S.Value(), 0.4f);
    S.SetValue(1);
    Changes = 0;
    Click(S.Image322(), QPoint(10, 10)); // at the maximum: the shown text stays, no change
    EXPECT_FLOAT_EQ(S.Value(), 1.0f);
    EXPECT_EQ(Changes, 0);
    // The argument is the amount itself, not a number of steps: 1.0 - 0.25 is 0.75.
    S.IncrementStep(-0.25);
    EXPECT_FLOAT_EQ(S.Value(), 0.75f);
    EXPECT_GE(Changes, 1);
}

TEST_F(ImageSlider, SlotsForceSliderModeAndDisablingHalvesThePictures) {
    S.SetUseSpinEdit(true);
    EXPECT_FALSE(S.BarSpinEdit()->SliderMode());
    S.SetSlots(3);
    EXPECT_FALSE(S.UseSpinEdit());
    EXPECT_TRUE(S.BarSpinEdit()->SliderMode());
    // Slots win over the spin edit in both orders: setting them switches it off, and it cannot be
    // switched on afterwards.
    S.SetUseSpinEdit(true); // refused while slots are set
    EXPECT_FALSE(S.UseSpinEdit());
    S.setEnabled(false);
    EXPECT_EQ(S.Image321()->MasterAlpha(), 128);
    EXPECT_EQ(S.Image322()->MasterAlpha(), 128);
    S.setEnabled(true);
    EXPECT_EQ(S.Image321()->MasterAlpha(), 255);
}

TEST(SmallFrames, LEDButtonRaisesStateChangeOnlyOnChangeAndClickOnlyOnClick) {
    QtApp();
    TFrLEDButton led;
    int states = 0, clicks = 0;
    led.SetOnDownStateChange([&](QObject* s) {
        EXPECT_EQ(s, &led);
        ++states;
    });
    led.SetOnClick([&](QObject* s) {
        EXPECT_EQ(s, &led);
        ++clicks;
    });
    led.SetDown(true);
    // Writing the state it already has raises nothing, so the count stays at 1.
    led.SetDown(true);
    EXPECT_EQ(states, 1);
    led.Button()->click();
    EXPECT_FALSE(led.Down());
    EXPECT_EQ(clicks, 1);
    // The click released the button, yet it is reported through the click handler alone.
    EXPECT_EQ(states, 1);
}

TEST(SmallFrames, EyeNotifiesOnEveryWriteAndToggles) {
    QtApp();
    TFrameVisibilityIcon eye;
    std::vector<bool> seen;
    eye.SetOnVisibilityChange([&](bool v) { seen.push_back(v); });
    EXPECT_TRUE(eye.EyeVisible());
    // The eye is visible already, but this write still notifies; the click then adds the false.
    eye.SetEyeVisible(true);
    eye.BtnToggle()->click();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(eye.EyeVisible());
}

TEST(SmallFrames, SpinButtonSplitsItsHeight) {
    QtApp();
    TFrSpinButton b;
    b.show();
    struct Case {
        int H, Up, Down;
    };
    // The upper button gets half the height rounded down and the lower one the rest: 31 gives 15
    // and 16, and 1 gives 0 and 1. The two always fill the frame without a gap.
    for (const Case c : {Case{31, 15, 16}, Case{30, 15, 15}, Case{1, 0, 1}}) {
        b.resize(20, c.H);
        EXPECT_EQ(b.ButtonUp()->height(), c.Up) << c.H;
        EXPECT_EQ(b.ButtonDown()->height(), c.Down) << c.H;
        EXPECT_EQ(b.ButtonDown()->y(), c.Up) << c.H;
    }
    QObject* up = nullptr;
    QObject* down = nullptr;
    b.SetOnUpPress([&](QObject* s) { up = s; });
    b.SetOnDownPress([&](QObject* s) { down = s; });
    b.ButtonUp()->click();
    b.ButtonDown()->click();
    // The sender passed on is the inner button, not the frame.
    EXPECT_EQ(up, b.ButtonUp());
    EXPECT_EQ(down, b.ButtonDown());
}

} // namespace
