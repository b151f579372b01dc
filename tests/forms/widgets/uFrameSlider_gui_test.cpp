// The slider frame: the track scale (continuous and slotted), the value text, the "Off" text, and
// which writes raise OnChange.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "WidgetInput.h"
#include "uFrBarSpinEdit.h"
#include "uFrameSlider.h"
#include "uShownNumber.h"
#include "uTranslate.h"
#include "uValueControls.h"

using namespace lw;
using namespace lw::test;

namespace {

class FrameSlider : public ::testing::Test, public TAppFirst {
protected:
    void SetUp() override {
        // The tests compare this count with zero or with a lower bound, since one action may
        // report more than once; the exact number is not promised.
        S.SetOnChange([this](QObject*) { ++Changes; });
    }
    QString Text() const { return S.ValueLabel()->text(); }
    TFrameSlider S;
    int Changes = 0;
};

TEST_F(FrameSlider, ContinuousScaleFollowsRangeAndPrecision) {
    struct Case {
        float Min, Max;
        int Precision;
        float Value;
        int TrackMin, TrackMax, Position;
        float Read; // the value after the write
    };
    // A track position is the value times ten to the precision, rounded: 0.125 at precision 2 is
    // 12.5, which goes to 12 and reads back as 0.12. The ends scale alike, so 0.1 to 1 at
    // precision 1 runs from 1 to 10.
    const Case cases[] = {
        {0, 1, 2, 0.125f, 0, 100, 12, 0.12f},     // halves to even; the editor's report reads 0.12
        {0, 1, 2, 2.0f, 0, 100, 100, 1.0f},       // clamped
        {0, 1, 2, -1.0f, 0, 100, 0, 0.0f},        //
        {0.1f, 1, 1, 0.5f, 1, 10, 5, 0.5f},       // a range that does not start at 0
        {-1, 1, 2, -0.5f, -100, 100, -50, -0.5f}, //
        {0, 30, 0, 7.0f, 0, 30, 7, 7.0f},         //
    };
    for (const Case& c : cases) {
        TFrameSlider s;
        // The value is written last because it is clamped to the range in force at that moment: 7
        // written before the maximum of 30 would be cut to the default maximum of 1.
        s.SetPrecision(c.Precision);
        s.SetMax(c.Max);
        s.SetMin(c.Min);
        s.SetValue(c.Value);
        EXPECT_EQ(s.GaugeBar()->Min(), c.TrackMin) << c.Value;
        EXPECT_EQ(s.GaugeBar()->Max(), c.TrackMax) << c.Value;
        EXPECT_EQ(s.GaugeBar()->Position(), c.Position) << c.Value;
        EXPECT_FLOAT_EQ(s.Value(), c.Read) << c.Value;
    }
}

TEST_F(FrameSlider, SlotsSetAfterTheValueSnapIt) {
    S.SetValue(0.3f);
    Changes = 0;
    // Five slots are positions 0 to 4, a quarter apart. 0.3 x 4 = 1.2 rounds to position 1, and
    // the value is read back from there as 0.25.
    S.SetSlots(5);
    EXPECT_EQ(S.GaugeBar()->Max(), 4);
    EXPECT_EQ(S.GaugeBar()->Position(), 1);
    EXPECT_FLOAT_EQ(S.Value(), 0.25f);
    EXPECT_GE(Changes, 1); // the position moved
    S.SetValue(0.8f);
    EXPECT_EQ(S.GaugeBar()->Position(), 3);
    S.SetSlots(0);
    EXPECT_EQ(S.GaugeBar()->Max(), 100);
    // 80 and not 75: the write of 0.8 put the thumb on slot 3, which stands for 0.75, but the
    // slider kept the 0.8 it was given.
    EXPECT_EQ(S.GaugeBar()->Position(), 80);
}

TEST_F(FrameSlider, WritesNotifyOnlyWhenTheTrackMoves) {
    S.SetValueNoOnChange(0.7f);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(S.GaugeBar()->Position(), 70);
    EXPECT_EQ(Text(), "0.70");
    S.SetValue(0.7f); // the track is at 70 already
    EXPECT_EQ(Changes, 0);
    S.SetValue(0.701f); // same position: the value changes, the text and the event do not
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Text(), "0.70");
    S.SetValue(0.2f);
    EXPECT_GE(Changes, 1);
    EXPECT_EQ(Text(), "0.20");

    Changes = 0;
    // One step is one track position, so at precision 2 it is worth 0.01.
    S.Increment();
    EXPECT_EQ(S.GaugeBar()->Position(), 21);
    EXPECT_FLOAT_EQ(S.Value(), 0.21f);
    EXPECT_GE(Changes, 1);
    S.SetValue(1);
    Changes = 0;
    S.Increment(); // at the end: nothing moves
    EXPECT_EQ(Changes, 0);
    S.Decrement();
    EXPECT_FLOAT_EQ(S.Value(), 0.99f);
    EXPECT_GE(Changes, 1);

    Changes = 0;
    // 0.99 x 10 = 9.9 rounds to 10, and 10 / 10 reads back as 1.0, so lowering the precision can
    // change the value and is reported.
    S.SetPrecision(1); // the position moves from 99 to 10 and the value is re-read from it
    EXPECT_EQ(S.GaugeBar()->Position(), 10);
    EXPECT_FLOAT_EQ(S.Value(), 1.0f);
    EXPECT_GE(Changes, 1);
}

TEST_F(FrameSlider, NoOnChangeCoversTheNestedEditorReport) {
    S.SetUseSpinEdit(true);
    // The write also reaches the editor, whose own report comes back to the slider; that echo has
    // to be kept quiet as well.
    S.SetValueNoOnChange(0.4f);
    EXPECT_EQ(Changes, 0);
    EXPECT_FLOAT_EQ(S.BarSpinEdit()->Value(), 0.4f);
    // The editor's own report always raises the change.
    S.BarSpinEdit()->SetValue(0.6f);
    EXPECT_FLOAT_EQ(S.Value(), 0.6f);
    EXPECT_GE(Changes, 1);
}

TEST_F(FrameSlider, UserDragOnTheTrack) {
    S.resize(300, 32);
    S.show();
    TTrackBar* t = S.GaugeBar();
    // XOf turns a track position into a pixel, so the test does not depend on the width of the
    // track. The press alone already moves the thumb to 40, before any drag.
    Press(t, QPoint(t->XOf(40), t->height() / 2));
    EXPECT_FLOAT_EQ(S.Value(), 0.4f);
    Move(t, QPoint(t->XOf(55), t->height() / 2));
    Release(t, QPoint(t->XOf(55), t->height() / 2));
    EXPECT_FLOAT_EQ(S.Value(), 0.55f);
    EXPECT_GE(Changes, 2);
    EXPECT_EQ(Text(), "0.55");
}

TEST_F(FrameSlider, TextsOffUnitAndPlusMinus) {
    S.SetOffValue(0);
    // Being off is not an exact match with the off value: 0.2 counts as off at 0, while 0.6 does
    // not.
    S.SetValue(0.2f);
    EXPECT_EQ(Text(), "Off");
    EXPECT_TRUE(S.IsOff());
    S.SetValue(0.6f);
    EXPECT_EQ(Text(), "0.60");
    EXPECT_FALSE(S.IsOff());

    TFrameSlider u;
    u.SetMax(5);
    u.SetPrecision(1);
    u.SetUnitText("x");
    u.SetValue(2);
    EXPECT_EQ(u.ValueLabel()->text(), "2.0x");

    TFrameSlider pm;
    pm.SetPlusMinus(true);
    EXPECT_FLOAT_EQ(pm.Min(), -1);
    EXPECT_FLOAT_EQ(pm.Max(), 1);
    EXPECT_EQ(pm.GaugeBar()->Min(), -100);
    EXPECT_EQ(pm.GaugeBar()->Max(), 100);
    // Normalized values run from 0 to 1 over the range: -1 + 0.75 x 2 = 0.5.
    pm.SetNormalizedValue(0.75f);
    EXPECT_FLOAT_EQ(pm.Value(), 0.5f);
    EXPECT_FLOAT_EQ(pm.NormalizedValue(), 0.75f);
}

// The numbers the user reads follow the interface language; typing takes either separator.
TEST_F(FrameSlider, NumbersFollowTheInterfaceLanguage) {
    struct Case {
        const char* Language;
        double Value;
        int Decimals;
        const char* Shown;
    };
    // German and French take the comma, the others here the point, Arabic with Latin digits too.
    // -0.001 rounds to zero at two decimals and loses its sign.
    const Case cases[] = {
        {"de", 0.6, 2, "0,60"},   {"fr", -1.25, 2, "-1,25"}, {"de", -0.001, 2, "0,00"}, // no "-0,00"
        {"de", 12, 0, "12"},      {"en_US", 0.6, 2, "0.60"}, {"ja", 0.6, 2, "0.60"},
        {"zh_TW", 2.5, 1, "2.5"}, {"ar", 0.5, 2, "0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + c.Shown);
        UseLanguage(c.Language);
        EXPECT_EQ(ShownNumber(c.Value, c.Decimals), c.Shown);
    }
    UseLanguage("de");
    // Only a point between two digits is replaced: the one in "v1.x" and the lone one at the end
    // stay.
    EXPECT_EQ(ShownNumbersIn("Dab = 1 w = 0.62 m = 1.0 v1.x ."), "Dab = 1 w = 0,62 m = 1,0 v1.x .");
    S.SetValue(0.6f);
    EXPECT_EQ(Text(), "0,60");
    TFrameSlider u;
    u.SetMax(5);
    u.SetPrecision(1);
    u.SetUnitText("x");
    u.SetValue(2);
    EXPECT_EQ(u.ValueLabel()->text(), "2,0x");
    TSpinEdit edit;
    edit.SetDecimals(2);
    edit.SetValue(0.5);
    EXPECT_EQ(edit.LineEdit()->text(), "0,50");
    for (const char* typed : {"0,75", "0.75"}) {
        edit.LineEdit()->clear();
        Type(edit.LineEdit(), typed);
        EXPECT_DOUBLE_EQ(edit.Value(), 0.75) << typed;
    }
    // The language applies to the whole process, not to one widget, so it is put back before other
    // tests expect texts such as "0.70".
    UseLanguage("en_US");
    edit.SetValue(0.25);
    EXPECT_EQ(edit.LineEdit()->text(), "0.25");
}

TEST_F(FrameSlider, VisibilityOfLabelsTrackAndEditor) {
    S.SetUseSpinEdit(true);
    // The slider is not shown in this test, so isVisible would be false for all its parts;
    // isHidden tells which were hidden on purpose.
    EXPECT_FALSE(S.BarSpinEdit()->isHidden());
    EXPECT_TRUE(S.GaugeBar()->isHidden());
    EXPECT_TRUE(S.ValueLabel()->isHidden());
    S.SetUseSpinEdit(false);
    S.SetJustSlider(true);
    EXPECT_TRUE(S.ValueLabel()->isHidden());
    EXPECT_TRUE(S.CaptionLabel()->isHidden());
    EXPECT_FALSE(S.GaugeBar()->isHidden());
}

TEST_F(FrameSlider, ZeroWidthRangeKeepsFinitePositions) {
    S.SetValue(0.5f);
    // The default maximum is 1, so the range has no width from here on. Dividing by that width
    // would give NaN or infinity, and NaN would fail the comparisons below.
    S.SetMin(1);
    S.SetMax(1);
    S.SetValue(1);
    EXPECT_FLOAT_EQ(S.Value(), 1.0f);
    EXPECT_EQ(S.GaugeBar()->Position(), S.GaugeBar()->Min()); // 0, clamped into the one position
    EXPECT_EQ(S.NormalizedValue(), 0.0f);
    // A single slot leaves zero steps between the ends, a second possible division by zero;
    // position 0 must still give the minimum.
    S.SetSlots(1);
    EXPECT_FLOAT_EQ(S.ValueOfPosition(0), 1.0f);
}

} // namespace
