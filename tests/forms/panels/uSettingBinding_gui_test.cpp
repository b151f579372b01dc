// Widgets bound to the settings model: user notices reach the model's handlers, model changes
// (writes, silent writes, restores, range and enabled changes) reach the widgets without echo, and
// the panel factory turns rows into the right widgets. Also the styled dialog with a panel of ten
// rows, saved as a picture of the run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

#include <filesystem>

#include "WidgetInput.h"
#include "uFrBarSpinEdit.h"
#include "uFrLEDButton.h"
#include "uFrameColorButton.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uFrameVisibilityIcon.h"
#include "uSCFormBase.h"
#include "uSettingBinding.h"
#include "uSettingsPanel.h"

using namespace lw;
using namespace lw::test;

namespace {

// The tests share one pattern: a widget is tied to a row of the model M with BindSetting, then
// either side is changed and the other is checked. Two counts tell the directions apart. Notices()
// on the binding counts what the widget reported, and HandlerRuns registers a counter on the model
// that shows how often the row's change handler ran. The later tests let TSettingsPanel create and
// bind the widgets from the two tables of rows and views.
class SettingBinding : public ::testing::Test, public TAppFirst {
protected:
    TSettingsModel M;
    // Returns an index into Counters for use with Runs. Each counter lives on the heap, so the
    // pointer held by the handler stays good when the vector grows.
    int HandlerRuns(TSettingId Id) {
        int* n = new int(0);
        Counters.emplace_back(n);
        M.OnChange(Id, [n](TSettingId) { ++*n; });
        return static_cast<int>(Counters.size() - 1);
    }
    int Runs(int Counter) const { return *Counters[Counter]; }
    std::vector<std::unique_ptr<int>> Counters;
};

TEST_F(SettingBinding, SliderAndModelStayEqualThroughEveryKindOfChange) {
    const TSettingId id = TSettingsCtl::FrameSlider_wetDarkening; // 0..1, default 0.2
    const int runs = HandlerRuns(id);
    TFrameSlider s;
    s.resize(300, 32);
    s.show();
    // Binding alone already gives the slider the row's range and value, and it does so without
    // running the handler.
    TSettingBinding* b = BindSetting(M, id, &s);
    auto equal = [&] { return s.Value() == M.Float(id) && s.Min() == M.Min(id) && s.Max() == M.Max(id); };
    EXPECT_TRUE(equal());
    EXPECT_FLOAT_EQ(s.Value(), 0.2f);
    EXPECT_EQ(Runs(runs), 0);

    // The user drags: one handler run per step that changes the value, whatever number of notices.
    TTrackBar* t = s.GaugeBar();
    // The press at 40 sets 0.4 and the first move to 60 sets 0.6. The repeated move and the
    // release bring the same value again, so the handler runs twice.
    Press(t, QPoint(t->XOf(40), 5));
    Move(t, QPoint(t->XOf(60), 5));
    Move(t, QPoint(t->XOf(60), 5));
    Release(t, QPoint(t->XOf(60), 5));
    EXPECT_TRUE(equal());
    EXPECT_FLOAT_EQ(M.Float(id), 0.6f);
    EXPECT_EQ(Runs(runs), 2);
    // Only a lower bound, because a notice that changes nothing may be counted too.
    EXPECT_GE(b->Notices(), 2);

    // Model writes, restores, silent writes and range changes reach the slider without a notice.
    const int notices = b->Notices();
    M.SetValue(id, 0.7);
    EXPECT_TRUE(equal());
    // A restore takes text values keyed by the row's name with ".Value" added.
    M.Restore(TSettingOwner::soSettings, TSettingStore::stMain, {{"FrameSlider_wetDarkening.Value", "0.35"}});
    EXPECT_TRUE(equal());
    EXPECT_FLOAT_EQ(s.Value(), 0.35f);
    // The slider follows a silent write, but the handler does not run, so 0.1 is absent from the
    // count below.
    M.SetValueSilently(id, 0.1);
    EXPECT_TRUE(equal());
    // The value 0.1 lies inside the new range, so only the limits change and no handler runs. The
    // gauge works in steps of 0.01 here, hence its maximum of 50 for 0.5.
    M.SetRange(id, 0, 0.5);
    EXPECT_TRUE(equal());
    EXPECT_EQ(t->Max(), 50);
    M.SetValue(id, 0.45);
    M.SetRange(id, 0.5, 2); // the value is clamped up to the new minimum
    EXPECT_TRUE(equal());
    EXPECT_FLOAT_EQ(s.Value(), 0.5f);
    // An unchanged count proves that the model's own writes are not sent back as if the user had
    // made them.
    EXPECT_EQ(b->Notices(), notices);
    EXPECT_EQ(Runs(runs), 2 + 4); // 0.7, 0.35, 0.45, 0.5: the model's own changes

    M.SetEnabled(id, false);
    EXPECT_FALSE(s.isEnabled());
    M.SetEnabled(id, true);
    EXPECT_TRUE(s.isEnabled());
}

TEST_F(SettingBinding, AlwaysNotifyRowsRunTheirHandlerOnEveryNotice) {
    const TSettingId always = TSettingsCtl::ComboBoxEx_SurfaceTiltMode;
    const int runs = HandlerRuns(always);
    QComboBox c;
    TSettingBinding* b = BindSetting(M, always, &c);
    EXPECT_EQ(c.count(), 6);
    EXPECT_EQ(c.currentIndex(), 0);
    // The value changes only twice, from 0 to 2 and from 2 to 4, yet all four picks must run the
    // handler. Emitting the signal directly stands for a user choosing the same entry again.
    for (int pick : {2, 2, 2, 4})
        emit c.activated(pick);
    EXPECT_EQ(M.Index(always), 4);
    EXPECT_EQ(b->Notices(), 4);
    EXPECT_EQ(Runs(runs), 4);
    M.SetIndex(always, 1); // a model write runs the handler once and is not echoed
    EXPECT_EQ(c.currentIndex(), 1);
    EXPECT_EQ(Runs(runs), 5);
    EXPECT_EQ(b->Notices(), 4);

    // A row without the flag runs its handler on changes only.
    const TSettingId wet = TSettingsCtl::FrameSlider_wetDarkening;
    const int wetRuns = HandlerRuns(wet);
    TFrBarSpinEdit e;
    TSettingBinding* eb = BindSetting(M, wet, &e);
    // Leaving the edit field gives a notice even though nothing was typed, which is how a notice
    // without a change is made here.
    Leave(e.SpinEdit()->LineEdit()); // a notice without a change
    Leave(e.SpinEdit()->LineEdit());
    EXPECT_EQ(eb->Notices(), 2);
    EXPECT_EQ(Runs(wetRuns), 0);
    // Setting the widget's value from code reaches the model like an edit by the user: 0.2 becomes
    // 0.9 and the handler runs once.
    e.SetValue(0.9f);
    EXPECT_FLOAT_EQ(M.Float(wet), 0.9f);
    EXPECT_EQ(Runs(wetRuns), 1);
}

TEST_F(SettingBinding, SwitchesFollowBothWays) {
    const TSettingId check = TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt; // default on
    const TSettingId led = TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled;       // default off
    const TSettingId eye = TLayersCtl::FrameVisibilityIcon_BaseColor;             // default on
    QCheckBox c;
    TFrLEDButton l;
    TFrameVisibilityIcon v;
    BindSetting(M, check, &c);
    BindSetting(M, led, &l);
    BindSetting(M, eye, &v);
    EXPECT_TRUE(c.isChecked());
    EXPECT_FALSE(l.Down());
    c.click();
    l.Button()->click();
    v.BtnToggle()->click();
    EXPECT_FALSE(M.Bool(check));
    EXPECT_TRUE(M.Bool(led));
    EXPECT_FALSE(M.Bool(eye));
    // The reset works per owner, so both calls are needed: the eye belongs to the layers, the
    // other two switches to the settings.
    M.ResetToDefaults(TSettingOwner::soSettings);
    M.ResetToDefaults(TSettingOwner::soLayers);
    EXPECT_TRUE(c.isChecked());
    EXPECT_FALSE(l.Down());
    EXPECT_TRUE(v.EyeVisible());
}

// The slider dies at the end of the inner block and nothing is unbound by hand. The write after it
// would reach a destroyed widget if the binding were still registered with the model.
TEST_F(SettingBinding, ABindingDiesWithItsWidget) {
    const TSettingId id = TSettingsCtl::FrameSlider_wetDarkening;
    {
        TFrameSlider s;
        BindSetting(M, id, &s);
    }
    M.SetValue(id, 0.9); // no view left to tell
    EXPECT_FLOAT_EQ(M.Float(id), 0.9f);
}

// Rows of both owners are mixed on purpose, since one panel takes its rows from settings and
// layers alike. Both panel tests use this table and expect eleven rows, so a row added here
// changes their counts.
const TSettingId PanelRows[] = {
    TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt,
    TSettingsCtl::ComboBoxEx_SurfaceTiltMode,
    TSettingsCtl::FrameSlider_wetDarkening,
    TSettingsCtl::FrameSlider_BrushPen_FeibaiScale,
    TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor,
    TSettingsCtl::CheckBox_Dial_Enabled,
    TLayersCtl::FrameImageSlider_Layer_Overall_Blend,
    TLayersCtl::FrameSlider_Underlay_Scale,
    TSettingsCtl::FrameSlider_Stripe_Rect_Thres,
    TLayersCtl::FrameVisibilityIcon_BaseColor,
    TLayersCtl::FrColorButton_PaperBaseColor, // no widget yet
};
// Only rows that need a certain widget or presentation are listed. The others get theirs from the
// kind of row: a check box for a switch, a combo box for a choice, a slider for a number.
const TRowView PanelViews[] = {
    TRowView(TSettingsCtl::FrameSlider_BrushPen_FeibaiScale, TRowWidget::rwSlider)
        .WithPrecision(1)
        .WithUnit("x"),
    TRowView(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor, TRowWidget::rwSpinEdit),
    TRowView(TSettingsCtl::CheckBox_Dial_Enabled, TRowWidget::rwLED),
    TRowView(TLayersCtl::FrameImageSlider_Layer_Overall_Blend, TRowWidget::rwImageSlider),
    TRowView(TSettingsCtl::FrameSlider_Stripe_Rect_Thres, TRowWidget::rwSlider)
        .WithSlots(10)
        .WithOffValue(30),
    TRowView(TLayersCtl::FrameVisibilityIcon_BaseColor, TRowWidget::rwEye),
};

TEST_F(SettingBinding, FactoryMakesOneBoundWidgetPerRowByKindAndPresentation) {
    TSettingsPanel p(M, PanelRows, PanelViews);
    EXPECT_EQ(p.RowCount(), 11);
    EXPECT_TRUE(p.SkippedRows().empty());
    // The colour row is a colour button: it shows the row, and a pick writes it.
    auto* colour = qobject_cast<TFrameColorButton*>(p.WidgetOf(TLayersCtl::FrColorButton_PaperBaseColor));
    ASSERT_TRUE(colour);
    // The cast brings the widget's colour to the unsigned type of the model, so the comparison
    // does not mix signs.
    EXPECT_EQ(uint32_t(colour->SelectedColor()), M.Color(TLayersCtl::FrColorButton_PaperBaseColor));
    M.SetColor(TLayersCtl::FrColorButton_PaperBaseColor, 0x123456);
    EXPECT_EQ(colour->SelectedColor(), 0x123456);
    // The opposite direction to the write above: a colour set on the button must arrive in the
    // model.
    colour->SetSelectedColor(0x0080FF);
    EXPECT_EQ(M.Color(TLayersCtl::FrColorButton_PaperBaseColor), 0x0080FFu);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(p.WidgetOf(TSettingsCtl::CheckBox_BarrelButton_AdjustBrushTilt)));
    EXPECT_TRUE(qobject_cast<QComboBox*>(p.WidgetOf(TSettingsCtl::ComboBoxEx_SurfaceTiltMode)));
    EXPECT_TRUE(
        qobject_cast<TFrBarSpinEdit*>(p.WidgetOf(TSettingsCtl::FrBarSpinEdit_BrushPenBrushScaleFactor)));
    EXPECT_TRUE(qobject_cast<TFrLEDButton*>(p.WidgetOf(TSettingsCtl::CheckBox_Dial_Enabled)));
    EXPECT_TRUE(
        qobject_cast<TFrameImageSlider*>(p.WidgetOf(TLayersCtl::FrameImageSlider_Layer_Overall_Blend)));
    EXPECT_TRUE(qobject_cast<TFrameVisibilityIcon*>(p.WidgetOf(TLayersCtl::FrameVisibilityIcon_BaseColor)));

    auto* wet = qobject_cast<TFrameSlider*>(p.WidgetOf(TSettingsCtl::FrameSlider_wetDarkening));
    ASSERT_TRUE(wet);
    EXPECT_EQ(wet->Caption(), "Wet Darkening");
    EXPECT_EQ(wet->Precision(), 2);
    EXPECT_FLOAT_EQ(wet->Value(), 0.2f);

    auto* fb = qobject_cast<TFrameSlider*>(p.WidgetOf(TSettingsCtl::FrameSlider_BrushPen_FeibaiScale));
    ASSERT_TRUE(fb);
    // One decimal and the unit come from the row's view. With one decimal a gauge step is 0.1, so
    // the limits 1 and 30 stand for 0.1 and 3.0.
    EXPECT_EQ(fb->ValueLabel()->text(), "1.0x");
    EXPECT_EQ(fb->GaugeBar()->Min(), 1);
    EXPECT_EQ(fb->GaugeBar()->Max(), 30);

    auto* whole = qobject_cast<TFrameSlider*>(p.WidgetOf(TLayersCtl::FrameSlider_Underlay_Scale));
    ASSERT_TRUE(whole);
    // This row has no view, so its precision of 0 comes from the row itself.
    EXPECT_EQ(whole->Precision(), 0);
    EXPECT_EQ(whole->ValueLabel()->text(), "6");

    auto* slotted = qobject_cast<TFrameSlider*>(p.WidgetOf(TSettingsCtl::FrameSlider_Stripe_Rect_Thres));
    ASSERT_TRUE(slotted);
    // Ten slots are numbered 0 to 9, so the gauge moves over slots and not over values.
    EXPECT_EQ(slotted->GaugeBar()->Max(), 9);
    EXPECT_EQ(slotted->ValueLabel()->text(), "Off"); // 30 is the row's default and the off value
    // One step down moves a whole slot, which is 3 wide here: 30 becomes 27, and the model gets
    // the value, not the slot number.
    slotted->Decrement();
    EXPECT_FLOAT_EQ(M.Float(TSettingsCtl::FrameSlider_Stripe_Rect_Thres), 27.0f);

    // This row is not in the panel; the precision is worked out from its definition alone.
    EXPECT_EQ(DefaultPrecision(TSettingsModel::Def(TSettingsCtl::BMDSpinEdit_Fix_mx_rho_thres)), 4);
}

TEST_F(SettingBinding, StyledDialogWithAPanelOfTenRows) {
    TSCFormBase f;
    f.SetCaption("Brush pen and layers");
    // The client panel is the parent and deletes the settings panel with the form. The form is
    // local to the test, so both are gone before the fixture's model.
    auto* panel = new TSettingsPanel(M, PanelRows, PanelViews, f.ClientPanel());
    f.ClientPanel()->layout()->addWidget(panel);
    f.resize(380, 520);
    f.show();
    // Showing a window queues further layout and paint events, so the queue is run several times
    // before the values change.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The values are changed after the panel is on screen, so the picture shows widgets that
    // followed the model and not just their starting state.
    M.SetValue(TSettingsCtl::FrameSlider_wetDarkening, 0.65);
    M.SetIndex(TSettingsCtl::ComboBoxEx_SurfaceTiltMode, 2);
    M.SetBool(TSettingsCtl::CheckBox_Dial_Enabled, false);
    QApplication::processEvents();
    const QImage shot = f.grab().toImage();
    // The folder is found from the running program's own path, two levels up, so it does not
    // depend on the current directory.
    const auto dir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(shot.save(QString::fromStdString((dir / "styled-panel.png").string())));
    // The grabbed picture is measured in device pixels and the form in logical ones, hence the
    // factor on scaled screens.
    EXPECT_EQ(shot.size(), f.size() * f.devicePixelRatio());
    EXPECT_EQ(panel->RowCount(), 11);
}

} // namespace
