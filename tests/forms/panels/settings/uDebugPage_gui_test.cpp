// The developer page's simulation groups over a settings model alone: made on the page's first
// show, the jump threshold's "Off", the cache panel following the render mode, the quality label, the
// solver's iteration read-out, the command buttons pressing their rows, and every control named for
// assistive technology; the second half's bulk-flow rows, host-entry controls, zoom guard, blur alpha
// and key-name decoding.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <memory>
#include <string>

#include "QtTestApp.h"
#include "uDebugCommandsBinding.h"
#include "uDebugPage.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFrameSlider.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"

namespace lw {
namespace {

using S = TSettingsCtl;

// Each test gets a fresh settings model with a settings window built over it, and reaches the
// developer page through that window. Most tests call Build() directly and leave the window
// hidden; one goes through the real tab switch instead. Checks then run in both directions: a
// write to a model row must reach the widget, and a click must reach the row. Behaviour that
// depends on the main window is fed in through the Host callbacks. The tests at the end use free
// functions and need neither window nor model.
class DebugPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Form = std::make_unique<TFormSettings>(&Model);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use Page
        // without checking it for null.
        ASSERT_NE(Form->DebugGroups(), nullptr);
        Page = Form->DebugGroups();
    }
    // Declared before Form because members are destroyed in reverse order: the window was given
    // this model's address and has to go first.
    TSettingsModel Model;
    std::unique_ptr<TFormSettings> Form;
    // Borrowed from Form, so it is valid only as long as the window lives and is not deleted here.
    TDebugPage* Page = nullptr;
};

TEST_F(DebugPageTest, TheGroupsAreMadeOnTheFirstShowOfThePage) {
    EXPECT_FALSE(Page->Built());
    EXPECT_EQ(Page->Group("scExPanel_Debug_Paint_Sim"), nullptr);
    Form->SetDevModeEnabled(true);
    Form->SetUserLevel(3);
    Form->show();
    auto* main = Form->findChild<QTabWidget*>("PageControlMain");
    ASSERT_NE(main, nullptr);
    // The tab is looked up from the scroll box's parent page, so the test holds wherever the tab
    // stands in the row.
    main->setCurrentIndex(main->indexOf(Form->ScrollBox_Debug()->parentWidget()));
    // Lets events queued by the show and the tab switch run before the page is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Page->Built());
    TExPanel* g = Page->Group("scExPanel_Debug_Paint_Sim");
    ASSERT_NE(g, nullptr);
    // The "Prts" page holds the water-flow switch, bound to its row both ways.
    QWidget* prts = Page->Page("TabSheet19");
    ASSERT_NE(prts, nullptr);
    auto* flow = prts->findChild<QAbstractButton*>("CheckBox_WaterFlow_LBM_Enabled");
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->text(), "Water Flow");
    flow->click();
    // One click ends at false, so the switch has to start out on.
    EXPECT_FALSE(Model.Bool(S::CheckBox_WaterFlow_LBM_Enabled));
    Model.SetBool(S::CheckBox_WaterFlow_LBM_Enabled, true);
    EXPECT_TRUE(flow->isChecked());
}

// The switch to "Off" lies at the rounding point and not at the maximum itself: 99.5 rounds to 100
// and reads "Off", while 99.4 rounds to 99 and still shows its number with one decimal.
TEST_F(DebugPageTest, TheJumpThresholdReadsOffWhereItRoundsToItsMaximum) {
    Page->Build();
    auto* s = qobject_cast<TFrameSlider*>(Page->Control(S::FrameSlider_Jump_Threshold));
    ASSERT_NE(s, nullptr);
    auto* shown = s->findChild<QLabel*>("Label_value");
    ASSERT_NE(shown, nullptr);
    const struct {
        float Value;
        const char* Text;
    } cases[] = {{99.5f, "Off"}, {100.0f, "Off"}, {99.4f, "99.4"}, {30.0f, "30.0"}};
    for (const auto& c : cases) {
        Model.SetFloat(S::FrameSlider_Jump_Threshold, c.Value);
        EXPECT_EQ(shown->text().trimmed().toStdString(), c.Text) << c.Value;
    }
}

TEST_F(DebugPageTest, OnlyTheCachedRenderModeShowsTheCachePanel) {
    Page->Build();
    QWidget* cache = Page->Page("TabSheet_Cache");
    ASSERT_NE(cache, nullptr);
    auto* panel = cache->findChild<QWidget*>("Panel_Rendering_Cache_FPS");
    ASSERT_NE(panel, nullptr);
    // Counts down so that the panel is expected hidden for modes 4 to 1 and has to appear at the
    // last step, mode 0.
    for (int mode = 4; mode >= 0; --mode) {
        Model.SetIndex(S::ComboBox_CachedRendering, mode);
        // isVisibleTo asks whether the panel would show if its page did. The window is never shown
        // here, so isVisible would be false in each mode.
        EXPECT_EQ(panel->isVisibleTo(cache), mode == 0) << "mode " << mode;
    }
}

TEST_F(DebugPageTest, TheQualityLabelShowsLowQualityBeforeAndAfterTheGroupsExist) {
    // Called before Build(), so the page has to carry this state over to the label it makes later.
    Form->UpdateQualityModeIndicator(false);
    Page->Build();
    auto* label = Form->findChild<QLabel*>("Label_QualityMode");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "LQ");
    Form->UpdateQualityModeIndicator(true);
    EXPECT_EQ(label->text().trimmed(), "");
    Form->UpdateQualityModeIndicator(false);
    EXPECT_EQ(label->text(), "LQ");
}

TEST_F(DebugPageTest, TheSolversIterationsShowEachSecondWhileTheWindowWorks) {
    int iterations = 7;
    bool idling = false;
    // Both callbacks read the locals by reference, so assigning to them below changes what the
    // next timer call sees.
    Form->Host.SQPIterationCount = [&] { return iterations; };
    Form->Host.MainWindowIdling = [&] { return idling; };
    Form->Timer1000Timer(); // before the groups exist: kept for the label
    Page->Build();
    auto* label = Form->findChild<QLabel*>("Label_SQP_It");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "(7)");
    EXPECT_FALSE(label->accessibleName().isEmpty());
    iterations = 3;
    Form->Timer1000Timer();
    EXPECT_EQ(label->text(), "(3)");
    idling = true; // a parked window's timer does nothing
    iterations = 9;
    Form->Timer1000Timer();
    // The count is 9 by now; a label still at 3 shows that the idle tick was skipped.
    EXPECT_EQ(label->text(), "(3)");
}

TEST_F(DebugPageTest, ACommandButtonPressesItsRow) {
    Page->Build();
    int presses = 0;
    for (TSettingId id : {TSettingId(S::Button_SettlePaint), TSettingId(S::Button_GenGuassian),
                          TSettingId(S::Button_FixAggre), TSettingId(S::Button_ImportRunStage)})
        Model.OnChange(id, [this, &presses](TSettingId i) {
            // Only a change to true counts as a press.
            if (!Model.Bool(i)) return;
            ++presses;
            // The reset is silent so that it does not call this handler again from within itself.
            Model.SetValueSilently(i, 0);
        });
    for (TSettingId id : {TSettingId(S::Button_SettlePaint), TSettingId(S::Button_GenGuassian),
                          TSettingId(S::Button_FixAggre), TSettingId(S::Button_ImportRunStage)}) {
        QPushButton* b = Page->Button(id);
        ASSERT_NE(b, nullptr) << SettingDef(id).Name;
        b->click();
        b->click(); // a second press runs again: the row sprang back
    }
    // Four buttons, two clicks each.
    EXPECT_EQ(presses, 8);
}

TEST_F(DebugPageTest, EveryControlHasAnAccessibleName) {
    Page->Build();
    // Names are gathered instead of failing at the first, so one run lists every control that
    // lacks a name.
    std::string unnamed;
    for (const char* g : {"scExPanel_Debug_Brush_Sim", "scExPanel_Debug_Brush_Sim_Advanced", "scExPanel_Debug_Paint_Sim",
                          "scExPanel_Debug__Paint_Sim_Advanced", "scExPanel_Debug_Performance", "scExPanel_Debug_UI",
                          "scExPanel_PaintSettling", "scExPanel_PaintLifting", "scExPanel_PremulAlpha",
                          "scExPanel_Granulation", "scExPanel_VexelRendering", "scExPanel_Stamp2D", "scExPanel_Import",
                          "scExPanel_FlowMask", "scExPanel_GenApart", "scExPanel_Debug", "scExPanel_ScreenOrientation",
                          "scExPanel_SuperResolution"}) {
        TExPanel* group = Page->Group(g);
        ASSERT_NE(group, nullptr) << g;
        if (group->accessibleName().isEmpty()) unnamed += std::string(g) + "\n";
        for (QWidget* w : group->findChildren<QWidget*>()) {
            const std::string name = w->objectName().toStdString();
            // Only widgets named after a settings row, plus four that are listed by hand, are
            // checked; other children, such as the inner parts of composite widgets, are passed
            // over.
            const bool control = Model.Find(TSettingOwner::soSettings, name).has_value() ||
                                 name == "FrColorButton_PaperBaseColor" || name == "Label_QualityMode" ||
                                 name == "Button_StartServer" || name == "Label_NormalizedPressure";
            if (!control) continue;
            // A caption or a hint, never the control's own name.
            if (w->accessibleName().isEmpty() || w->accessibleName() == w->objectName()) unnamed += name + "\n";
        }
    }
    EXPECT_EQ(unnamed, "");
}

TEST_F(DebugPageTest, TheBulkFlowRowsShowOnlyForAFixedBulk) {
    Page->Build();
    QWidget* bump = Page->Page("TabSheet20_Bump");
    ASSERT_NE(bump, nullptr);
    // Going 1, 0, 1 tests hiding the rows and also bringing them back.
    for (int mode : {1, 0, 1}) {
        Model.SetIndex(S::ComboBox_FlowBump_BulkMode, mode);
        for (TSettingId id : {TSettingId(S::FrBarSpinEdit_FlowAngle), TSettingId(S::FrBarSpinEdit_FlowBump_Bulk_Strength)}) {
            QWidget* w = Page->Control(id);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->isVisibleTo(bump), mode == 1) << SettingDef(id).Name << " mode " << mode;
        }
    }
}

TEST_F(DebugPageTest, HostControlsAreEnabledOnlyWhileTheirEntryIsBound) {
    Page->Build();
    const TSettingId controls[] = {S::CheckBox_Debug_Skeleton, S::CheckBox_Debug_Link, S::scButton_GhostBrush,
                                   S::CheckBox_Flip_PingPong};
    for (TSettingId id : controls) {
        ASSERT_NE(Page->Control(id), nullptr) << SettingDef(id).Name;
        EXPECT_FALSE(Page->Control(id)->isEnabled()) << SettingDef(id).Name;
    }
    // Empty functions are enough, since the controls depend on whether an entry is bound and not
    // on what it does.
    Page->Host.SetSkeletonVisible = [](bool) {};
    Page->Host.SetSkeletonDetailsVisible = [](bool) {};
    Page->Host.SetShowGhostBrush = [](bool) {};
    Page->Host.UpdateDebugPlanes = [](bool) {};
    // Has to follow the bindings: this call brings the controls' enabled state in line with them.
    Page->ApplyHostEnabled();
    for (TSettingId id : controls)
        EXPECT_TRUE(Page->Control(id)->isEnabled()) << SettingDef(id).Name;
    ASSERT_NE(Page->Button(S::Button_FlowMask_Paste), nullptr);
    EXPECT_FALSE(Page->Button(S::Button_FlowMask_Paste)->isEnabled()) << "nothing copied yet";
}

TEST_F(DebugPageTest, TheWindowsOwnZoomWriteIsMarkedSoItIsNotAppliedBack) {
    std::vector<bool> updating;
    // Records the flag as a subscriber sees it during the notification, the moment when a handler
    // must decide whether to apply the zoom.
    Model.OnChange(S::FrBarSpinEdit_ZoomScale, [this, &updating](TSettingId) { updating.push_back(Form->ZoomUIUpdating()); });
    Form->UpdateZoomScaleUI(2.5f);
    Model.SetFloat(S::FrBarSpinEdit_ZoomScale, 3.0f);
    // The window's own write of 2.5 arrives marked, the direct write of 3.0 does not.
    EXPECT_EQ(updating, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(Model.Float(S::FrBarSpinEdit_ZoomScale), 3.0f);
    EXPECT_FALSE(Form->ZoomUIUpdating());
}

TEST(DebugCommands, TheBlurAlphaRoundsHalvesToEven) {
    // Percent is scaled to 0..255. 30 gives 76.5 and goes down to the even 76, where rounding
    // halves up would give 77; 50 gives 127.5 and goes to 128 under either rule.
    const struct {
        double Percent;
        int Alpha;
    } cases[] = {{50, 128}, {0, 0}, {100, 255}, {1, 3}, {30, 76}};
    for (const auto& c : cases)
        EXPECT_EQ(AcrylicBlurAlphaOfPercent(c.Percent), c.Alpha) << c.Percent;
}

TEST(DebugCommands, DecodingGivesBackTheEncodedWordAndRefusesOtherText) {
    for (const char* word : {"CheckBox_Debug_Skeleton.Checked", "scExPanel_FlowMask.RollUpState"}) {
        const std::optional<std::string> back = DecodeKeyName(ScramblePropertyName(word));
        // Fatal, because the next check dereferences the optional.
        ASSERT_TRUE(back.has_value()) << word;
        EXPECT_EQ(*back, word);
    }
    // Text that did not come from the scrambler has to give an empty result, not a wrong name.
    EXPECT_FALSE(DecodeKeyName("this was never scrambled").has_value());
}

} // namespace
} // namespace lw
