// The bar spin editors: reading at a precision, bars and edit in step, drags, slots, slider mode and
// the change-notice rule (which writes and which user actions raise OnValueChange).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

#include "QtTestApp.h"
#include "WidgetInput.h"
#include "uFrBarSpinEdit.h"
#include "uFrBarSpinEdit2.h"

using namespace lw;
using namespace lw::test;

namespace {

// Puts values into a bar spin editor through its setters, its edit line and its bars, and checks
// that the parts agree while a counter records the notices. The fixture sets the range 0..1 and
// the value 0 and then clears the counter, so a test starts without notices. Outside slider mode a
// bar position is the value's share of 2000 steps. The last test builds the second kind of editor,
// whose track has 400 steps and which notifies by another rule.
class BarSpinEdit : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        QtApp();
        E.resize(170, 77);
        E.SetMinValue(0);
        E.SetMaxValue(1);
        E.SetValue(0);
        E.SetOnValueChange([this](QObject*) { ++Notices; });
        Notices = 0;
    }
    QLineEdit* Line() { return E.SpinEdit()->LineEdit(); }
    TFrBarSpinEdit E;
    int Notices = 0;
};

TEST_F(BarSpinEdit, ReadingRoundsToThePrecisionHalvesToEven) {
    struct Case {
        int Precision;
        double EditValue;
        float Expected;
    };
    // Halves go to the even digit: 0.125 is 12.5 hundredths and reads 0.12, 0.375 is 37.5 and
    // reads 0.38. At precision 3 and 0 the value comes back unrounded: 0.7 stays 0.7 and does not
    // become 1.
    const Case cases[] = {
        {2, 0.125, 0.12f},
        {2, 0.375, 0.38f},
        {2, 0.5, 0.5f},
        {1, 0.25, 0.2f},
        {1, 0.35, 0.4f},
        {3, 0.1237, static_cast<float>(0.1237)},
        {0, 0.7, static_cast<float>(0.7)},
    };
    for (const Case& c : cases) {
        E.SetPrecision(static_cast<uint8_t>(c.Precision));
        E.SpinEdit()->SetValue(c.EditValue);
        EXPECT_FLOAT_EQ(E.Value(), c.Expected) << "precision " << c.Precision << " value " << c.EditValue;
        EXPECT_EQ(E.SpinEdit()->Value(), c.EditValue); // the edit keeps what it was given
    }
}

TEST_F(BarSpinEdit, WritingTheSameValueTwiceNotifiesOnceAndKeepsTheBarsInStep) {
    E.SetValue(0.5f);
    E.SetValue(0.5f);
    EXPECT_EQ(Notices, 1);
    // Half of the range is half of the 2000 steps.
    EXPECT_EQ(E.ProgressBar()->Position(), 1000);
    EXPECT_EQ(E.GaugeBar()->Position(), 1000);
    E.SetValue(7); // clamped by the edit
    EXPECT_FLOAT_EQ(E.Value(), 1.0f);
    EXPECT_EQ(E.ProgressBar()->Position(), 2000);
    EXPECT_EQ(Notices, 2);
}

TEST_F(BarSpinEdit, TypingWaitsForEnterOrLeavingTheEdit) {
    E.SetValue(0.2f);
    Notices = 0;
    Line()->setFocus();
    Line()->selectAll();
    Type(Line(), "0.7");
    EXPECT_EQ(Notices, 0);
    EXPECT_EQ(E.ProgressBar()->Position(), 400); // the bars wait while the number is typed
    // Losing the focus commits the typed text: one notice, and the bars jump from 0.2 * 2000 = 400
    // to 0.7 * 2000 = 1400.
    FocusOut(Line());
    EXPECT_EQ(Notices, 1);
    EXPECT_FLOAT_EQ(E.Value(), 0.7f);
    EXPECT_EQ(E.ProgressBar()->Position(), 1400);
    EXPECT_FALSE(E.InputViaKey());
    // Leaving without typing raises nothing.
    FocusOut(Line());
    EXPECT_EQ(Notices, 1);
    Notices = 0;

    Line()->selectAll();
    Type(Line(), "0.9");
    EXPECT_EQ(Notices, 0);
    EXPECT_TRUE(E.InputViaKey());
    Key(Line(), Qt::Key_Return, "\r");
    EXPECT_EQ(Notices, 1);
    EXPECT_EQ(E.ProgressBar()->Position(), 1800);
    // Enter also rewrites the text with two decimals.
    EXPECT_EQ(Line()->text(), "0.90");
}

TEST_F(BarSpinEdit, MouseLeaveAndClickNotifyAlthoughNothingChanged) {
    Leave(Line());
    EXPECT_EQ(Notices, 1);
    Click(Line(), QPoint(5, 5));
    // Press and release together raise one notice, not two.
    EXPECT_EQ(Notices, 2);
    EXPECT_FLOAT_EQ(E.Value(), 0.0f);
}

TEST_F(BarSpinEdit, SlotsMakeATrackOfThatManyPositions) {
    E.SetValueType(TValueType::scvtInteger);
    E.SetMaxValue(10);
    // 11 slots number the positions 0 to 10, which over a range of 0..10 gives one per whole
    // number, so a click in the middle means 5.
    E.SetSlotCount(11);
    E.show();
    EXPECT_TRUE(E.SliderMode());
    EXPECT_EQ(E.GaugeBar()->Max(), 10);
    EXPECT_EQ(E.ProgressBar()->Max(), 10);
    TTrackBar* t = E.GaugeBar();
    Click(t, QPoint(t->width() / 2, t->height() / 2));
    EXPECT_FLOAT_EQ(E.Value(), 5.0f);
    EXPECT_GE(Notices, 1);
    Click(t, QPoint(0, t->height() / 2));
    EXPECT_FLOAT_EQ(E.Value(), 0.0f);
}

TEST_F(BarSpinEdit, BarDragSetsTheValueAbsolutelyWithHintsOff) {
    E.SetHint("Strength");
    E.show();
    TValueBar* bar = E.ProgressBar();
    Press(bar, QPoint(bar->width() / 4, 2));
    EXPECT_NEAR(E.Value(), 0.25f, 0.01f);
    EXPECT_TRUE(E.IsBarMouseDown());
    // Sends the help event directly instead of waiting for the hover delay and reports whether a
    // tip is on screen.
    auto askTip = [bar] {
        QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), bar->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(bar, &tip);
        return QToolTip::isVisible();
    };
    EXPECT_FALSE(askTip()); // while dragging no tool tip shows
    Move(bar, QPoint(bar->width() * 3 / 4, 2));
    EXPECT_NEAR(E.Value(), 0.75f, 0.01f);
    Move(bar, QPoint(bar->width() * 2, 2)); // past the end: the bar clamps
    EXPECT_FLOAT_EQ(E.Value(), 1.0f);
    Release(bar, QPoint(bar->width() * 2, 2));
    EXPECT_FALSE(E.IsBarMouseDown());
    // The press and both moves each changed the value.
    EXPECT_GE(Notices, 3);
    EXPECT_EQ(bar->toolTip(), "Strength");
    EXPECT_TRUE(askTip());
    // The tool tip is shared by the whole application and would otherwise stay up into the next
    // test.
    QToolTip::hideText();
}

TEST_F(BarSpinEdit, RelativeDragOfOneBarWidthReachesTheMaximumFromAnyStart) {
    E.show();
    for (float start : {0.0f, 0.3f, 0.9f}) {
        E.SetValue(start);
        Notices = 0;
        // Pressing on the edit, unlike on the bar, does not set the value from the pointer's
        // place; only the distance moved from here counts.
        Press(Line(), QPoint(10, 5));
        Move(Line(), QPoint(10 + E.ProgressBar()->width() / 2, 5));
        // Half a bar width adds half the range: 0.3 becomes 0.8, while 0.9 would pass 1 and is
        // held there.
        EXPECT_NEAR(E.Value(), std::min(1.0f, start + 0.5f), 0.01f) << start;
        Move(Line(), QPoint(10 + E.ProgressBar()->width(), 5));
        EXPECT_FLOAT_EQ(E.Value(), 1.0f) << start;
        Release(Line(), QPoint(10 + E.ProgressBar()->width(), 5));
        EXPECT_GE(Notices, 2);
    }
}

TEST_F(BarSpinEdit, SliderModeKeepsTheValueAndStepsByATenth) {
    E.SetValue(0.37f);
    E.SetSliderMode(true);
    // The track now has only 10 steps, yet the value is not snapped to one: 0.37 stays and does
    // not become 0.4.
    EXPECT_FLOAT_EQ(E.Value(), 0.37f);
    EXPECT_EQ(E.GaugeBar()->Max(), 10);
    EXPECT_DOUBLE_EQ(E.SpinEdit()->Increment(), 0.1);
    E.SetSliderMode(false);
    EXPECT_FLOAT_EQ(E.Value(), 0.37f);
    EXPECT_EQ(E.GaugeBar()->Max(), 2000);
    EXPECT_DOUBLE_EQ(E.SpinEdit()->Increment(), 0.01);
    E.SetValueType(TValueType::scvtInteger);
    EXPECT_DOUBLE_EQ(E.SpinEdit()->Increment(), 1);
}

TEST_F(BarSpinEdit, ArrowStepsNotifyOutsideKeyInput) {
    E.SpinEdit()->UpButton()->click();
    EXPECT_FLOAT_EQ(E.Value(), 0.01f);
    EXPECT_GE(Notices, 1);
}

TEST_F(BarSpinEdit, EqualLimitsPutTheBarsAtZeroAndReadZero) {
    E.SetMinValue(0.5f);
    E.SetMaxValue(0.5f);
    E.SetValue(0.5f);
    // With equal limits the value's share of the range would be 0 / 0; it is defined as 0, which
    // also puts both bars at the start.
    EXPECT_EQ(E.NormalziedValue(), 0.0f);
    EXPECT_EQ(E.ProgressBar()->Position(), 0);
    EXPECT_EQ(E.GaugeBar()->Position(), 0);
}

TEST_F(BarSpinEdit, DisablingGreysTheBar) {
    // Remembers the enabled colour, so that enabling again can be checked to restore exactly that
    // one.
    const QColor on = E.ProgressBar()->ProgressColor();
    E.setEnabled(false);
    EXPECT_NE(E.ProgressBar()->ProgressColor(), on);
    E.setEnabled(true);
    EXPECT_EQ(E.ProgressBar()->ProgressColor(), on);
}

TEST(BarSpinEdit2, EveryWriteNotifiesAndTheTrackFollows) {
    QtApp();
    TFrBarSpinEdit2 e;
    int notices = 0;
    e.SetOnChange([&](QObject*) { ++notices; });
    EXPECT_EQ(e.GaugeBar()->Max(), 400);
    e.SetValue(0.25f);
    // 0.25 * 400 = 100.
    EXPECT_EQ(e.GaugeBar()->Position(), 100);
    const int first = notices;
    EXPECT_GE(first, 1);
    e.SetValue(0.25f); // no change, still a notice
    EXPECT_GT(notices, first);
    EXPECT_EQ(e.SlotCount(), 0);
    e.SetSlotCount(5);
    // This editor ignores a slot count: it still reads 0, and the step stays 0.01.
    EXPECT_EQ(e.SlotCount(), 0);
    EXPECT_DOUBLE_EQ(e.SpinEdit()->Increment(), 0.01);
    // A drag of the track moves the edit.
    e.resize(170, 32);
    e.show();
    TTrackBar* t = e.GaugeBar();
    Click(t, QPoint(t->XOf(300), t->height() / 2));
    // The track is at most 170 pixels wide for 400 positions, so one pixel spans more than two of
    // them and the click cannot hit 300 exactly.
    EXPECT_NEAR(t->Position(), 300, 4);
    // The expected value comes from the position actually reached: 301 / 400 = 0.7525 would read
    // 0.75.
    EXPECT_FLOAT_EQ(e.Value(), RoundToPrecision(t->Position() / 400.0f, 2));
    e.SetMinValue(1);
    e.SetMaxValue(1);
    EXPECT_EQ(e.NormalziedValue(), 0.0f);
}

} // namespace
