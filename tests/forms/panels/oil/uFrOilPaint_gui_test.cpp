// The oil-paint panel in the control panel window: the "Linked" rule between the bump-map delta and
// vZ (only after Init), the oil switch and the brush-texture switch driving the window's oil mode,
// and the two display choices kept in the "_extra" file.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QTabWidget>

#include <memory>

#include "QtTestApp.h"
#include "uClock.h"
#include "uFormSettings.h"
#include "uFrOilPaint.h"
#include "uFrSFXBinding.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

using O = TOilPaintCtl;
using S = TSettingsCtl;

// Changes settings through the shared model and checks which other settings move in answer; no
// control is clicked. The fixture builds a fresh settings window over its own model, binds the oil
// panel and then fetches the page, leaving Init to each test because the link rule depends on
// whether it has run. The last test also builds two stand-alone pages over one ini object to play
// a restart.
class OilPaint : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Form = std::make_unique<TFormSettings>(&Model);
        BindOilPaintPanel(*Form);
        Page = qobject_cast<TFrOilPaint*>(Form->Frame(mtOilPaint));
        ASSERT_NE(Page, nullptr);
    }
    // The window holds a pointer to Model, so it goes first, while the model, clock and prompter
    // still exist.
    void TearDown() override { Form.reset(); }
    TManualClock Clock_;
    TScopedClock ClockScope{Clock_};
    TScriptedPrompter Prompter_;
    TScopedPrompter PrompterScope{Prompter_};
    TSettingsModel Model;
    std::unique_ptr<TFormSettings> Form;
    TFrOilPaint* Page = nullptr;
};

TEST_F(OilPaint, LinkedCopiesTheDeltaIntoVzAndBackOnlyAfterInit) {
    Model.SetFloat(O::FrBarSpinEdit_BumpMapDelta, 3.0f);
    EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_Vz), 1.0f) << "nothing is copied before Init";
    ASSERT_TRUE(Form->Init());
    ASSERT_TRUE(Page->Initialized());
    ASSERT_TRUE(Model.Bool(O::scCheckBox_OilPaint_Sample_Linked));

    // Linked, a write to either side lands in the other. Each write uses a new number (2.5, then
    // 4.0), so a match can't be left over from the step before.
    Model.SetFloat(O::FrBarSpinEdit_BumpMapDelta, 2.5f);
    EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_Vz), 2.5f);
    Model.SetFloat(O::FrBarSpinEdit_Vz, 4.0f);
    EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_BumpMapDelta), 4.0f);

    // Unlinked, the two sides get different numbers and both must stay as written.
    Model.SetBool(O::scCheckBox_OilPaint_Sample_Linked, false);
    Model.SetFloat(O::FrBarSpinEdit_BumpMapDelta, 2.0f);
    Model.SetFloat(O::FrBarSpinEdit_Vz, 3.0f);
    EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_BumpMapDelta), 2.0f);
    EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_Vz), 3.0f);

    // The sample delta and the centre weight run the delta's link step: the delta goes into vZ.
    Model.SetBool(O::scCheckBox_OilPaint_Sample_Linked, true);
    // Each pass must start with the two sides apart. Writing 3.0 to vZ while linked also moves the
    // delta, so the link is switched off before the delta goes to 2.0. After relinking, the change
    // to 0.7 must leave vZ at the delta's 2.0, not at 3.0.
    for (TSettingId id : {TSettingId(O::FrBarSpinEdit_SampleSmoothDelta),
                          TSettingId(O::FrBarSpinEdit_Sample_Center_Weight)}) {
        Model.SetFloat(O::FrBarSpinEdit_Vz, 3.0f);
        Model.SetBool(O::scCheckBox_OilPaint_Sample_Linked, false);
        Model.SetFloat(O::FrBarSpinEdit_BumpMapDelta, 2.0f);
        Model.SetBool(O::scCheckBox_OilPaint_Sample_Linked, true);
        Model.SetFloat(id, 0.7f);
        EXPECT_FLOAT_EQ(Model.Float(O::FrBarSpinEdit_Vz), 2.0f) << TSettingsModel::Def(id).Name;
        Model.SetFloat(id, 1.0f);
    }
}

TEST_F(OilPaint, TheOilSwitchAndTheTextureSwitchSetTheWindowsOilMode) {
    ASSERT_TRUE(Form->Init());
    const TSettingId options[] = {S::CheckBox_WaterFlow_LBM_Enabled, S::CheckBox_Mask_Evolution_Enabled,
                                  S::CheckBox_Color_Advection_Enabled};
    struct TCase {
        bool On;
        int Item;
    } cases[] = {{true, 2}, {false, 0}};
    // On runs first, so the off pass has to undo real changes: item 2 back to 0, and the three
    // options from false to true.
    for (const TCase& c : cases) {
        Model.SetBool(O::scGPToggleSwitch_OilPaint, c.On);
        EXPECT_EQ(Model.Index(S::ComboBox_CachedRendering), c.Item);
        for (TSettingId id : options)
            EXPECT_EQ(Model.Bool(id), !c.On) << TSettingsModel::Def(id).Name;
    }
    // The texture switch applies the oil switch's state again.
    Model.SetBool(O::scGPToggleSwitch_OilPaint, true);
    // These two writes contradict the oil switch, which is still on. The texture switch must
    // therefore bring 0 back to 2 and true back to false.
    Model.SetIndex(S::ComboBox_CachedRendering, 0);
    Model.SetBool(options[0], true);
    Model.SetBool(O::scGPToggleSwitch_BrushTexScale, true);
    EXPECT_EQ(Model.Index(S::ComboBox_CachedRendering), 2);
    EXPECT_FALSE(Model.Bool(options[0]));
}

TEST_F(OilPaint, PagesHoldEveryControlAndTheDisplayChoicesSurviveARestart) {
    ASSERT_TRUE(Form->Init());
    ASSERT_NE(Page->scGPPageControl_OilPaint, nullptr);
    EXPECT_EQ(Page->scGPPageControl_OilPaint->count(), 3);
    // Walking the definitions instead of a fixed list means a new setting of this owner fails
    // here, by name, until it has a control and an accessible name.
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soOilPaint)) {
        QWidget* w = Page->Control(*Model.Find(TSettingOwner::soOilPaint, d.Name));
        ASSERT_NE(w, nullptr) << d.Name;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << d.Name;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << d.Name;
    }
    // The ini object outlives both pages. The first page and its model are destroyed at the inner
    // brace, so 3 and 2 can reach the second page only through it.
    TIniFile ini;
    {
        TSettingsModel m;
        TFrOilPaint p(&m);
        p.Bind(nullptr, &ini);
        p.Init(0, 1.0f);
        m.SetIndex(O::ComboBox_OilPaint_Mode, 3);
        m.SetIndex(O::ComboBox_Debug_Mode, 2);
        p.Finalize();
    }
    TSettingsModel m;
    TFrOilPaint p(&m);
    p.Bind(nullptr, &ini);
    p.Init(0, 1.0f);
    EXPECT_EQ(p.Mode(), 3);
    EXPECT_EQ(p.DebugMode(), 2);
}

} // namespace
} // namespace lw
