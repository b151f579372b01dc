// The live store: writes as a control's setter, change handlers, hot-path handles, save and restore.
#include "uSettingsModel.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using S = TSettingsCtl;

// Each write is read back through a getter, often a different one from the setter, so the limits
// and rounding are checked on what the model stores as well as on what one setter accepts.
TEST(SettingsModel, WritesClampRoundAndKeepEveryRepresentation) {
    TSettingsModel m;
    m.SetFloat(S::FrameSlider_WetMask_Sync_Thres, 1.7f);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_WetMask_Sync_Thres), 1.0f);
    // The lower limit here is -1, not 0, so a negative write is cut to the range of the setting
    // itself: -3 becomes -1.
    m.SetFloat(S::FrameSlider_Dab_FeiBai_Thres, -3.0f);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Dab_FeiBai_Thres), -1.0f);
    // IntValue of a slider rounds half to even.
    m.SetFloat(S::FrameSlider_Stripe_Rect_Thres, 4.5f);
    // 4.5 is the telling case, since rounding half up would give 5. The 5.5 below gives 6 under
    // either rule.
    EXPECT_EQ(m.Int(S::FrameSlider_Stripe_Rect_Thres), 4);
    m.SetFloat(S::FrameSlider_Stripe_Rect_Thres, 5.5f);
    EXPECT_EQ(m.Int(S::FrameSlider_Stripe_Rect_Thres), 6);
    // Rounding happens only in the integer view. Reading Int leaves the fraction in the stored
    // value.
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Stripe_Rect_Thres), 5.5f);
    // Whole-number settings hold whole numbers.
    m.SetFloat(S::FrBarSpinEdit_GenApart_BlurDirCount, 20.6f);
    // Here the rounding is visible through Float, so it was applied on the write: 20.6 is stored
    // as 21, unlike the slider above that kept 5.5.
    EXPECT_FLOAT_EQ(m.Float(S::FrBarSpinEdit_GenApart_BlurDirCount), 21.0f);
    m.SetInt(S::SpinEdit_Blur_Pass_Count, 12);
    EXPECT_EQ(m.Int(S::SpinEdit_Blur_Pass_Count), 8);
    // Values are single precision, as the controls hold them.
    m.SetValue(S::FrameSlider_Fill_Thres, 0.1);
    // The comparison is exact on purpose. 0.1 narrowed to float and widened again differs from the
    // double 0.1, so a model that kept the double would fail here.
    EXPECT_EQ(m.Value(S::FrameSlider_Fill_Thres), static_cast<double>(0.1f));
    m.SetBool(S::CheckBox_Scissoring, false);
    EXPECT_EQ(m.Float(S::CheckBox_Scissoring), 0.0f);
}

// Out-of-range numbers on a slider are clamped, but a choice index has no sensible nearest item,
// so it throws. The earlier value has to survive every refused write.
TEST(SettingsModel, BadValuesAreRefusedAndLeaveTheValue) {
    TSettingsModel m;
    m.SetIndex(S::ComboBox_Cadencer, 2);
    EXPECT_THROW(m.SetIndex(S::ComboBox_Cadencer, 3), ESettingValue);
    EXPECT_THROW(m.SetIndex(S::ComboBox_Cadencer, -2), ESettingValue);
    // A fractional index is refused rather than rounded to a neighbouring item.
    EXPECT_THROW(m.SetValue(S::ComboBox_Cadencer, 1.5), ESettingValue);
    EXPECT_EQ(m.Index(S::ComboBox_Cadencer), 2);
    m.SetIndex(S::ComboBox_Cadencer, -1); // none selected
    EXPECT_EQ(m.Index(S::ComboBox_Cadencer), -1);
    // NaN compares false with both limits, so clamping alone would let it through. It needs a
    // check of its own.
    EXPECT_THROW(m.SetValue(S::FrameSlider_Flash, std::nan("")), ESettingValue);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Flash), 0.4f);
    EXPECT_THROW(m.SetText(S::FrameSlider_Flash, "x"), ESettingValue);
}

TEST(SettingsModel, ChangeHandlersRunOnChangesOnly) {
    TSettingsModel m;
    int runs = 0;
    // The returned token is what Unsubscribe takes later. The handler captures the counter by
    // reference, so the counter must outlive every write made while it is subscribed.
    const int token = m.OnChange(S::FrameSlider_wetDarkening, [&](TSettingId id) {
        EXPECT_EQ(id, TSettingId(S::FrameSlider_wetDarkening));
        ++runs;
    });
    m.SetFloat(S::FrameSlider_wetDarkening, 0.5f);
    m.SetFloat(S::FrameSlider_wetDarkening, 0.5f); // same value: nothing
    m.SetFloat(S::FrameSlider_wetDarkening, 3.0f); // clamps to 1: a change
    m.SetFloat(S::FrameSlider_wetDarkening, 1.5f); // clamps to 1 again: none
    m.SetValueSilently(S::FrameSlider_wetDarkening, 0.1);
    // Only two of the five writes count: the first 0.5 and the step from 0.5 to 1. The comparison
    // is made after clamping, so 1.5 matches the stored 1, and the silent write changes the value
    // without a run.
    EXPECT_EQ(runs, 2);
    // Handlers can be run on request with no change of value, which lets a caller catch up after a
    // silent write.
    m.RunChangeHandlers(S::FrameSlider_wetDarkening);
    EXPECT_EQ(runs, 3);
    m.Unsubscribe(token);
    m.SetFloat(S::FrameSlider_wetDarkening, 0.9f);
    EXPECT_EQ(runs, 3);

    // A styled combo box raises its handler on every write from code.
    int tilt = 0;
    m.OnChange(S::ComboBoxEx_SurfaceTiltMode, [&](TSettingId) { ++tilt; });
    m.SetIndex(S::ComboBoxEx_SurfaceTiltMode, 0);
    m.SetIndex(S::ComboBoxEx_SurfaceTiltMode, 0);
    // The second write repeats index 0 and still counts, so the rule that equal values are skipped
    // does not hold for this kind of control.
    EXPECT_EQ(tilt, 2);
}

TEST(SettingsModel, HandlersThatFeedEachOtherStop) {
    TSettingsModel m;
    // Two controls that mirror each other settle at once.
    m.OnChange(S::FrameSlider_WetVisThres, [&](TSettingId) {
        m.SetFloat(S::FrameSlider_WetVisWeight, m.Float(S::FrameSlider_WetVisThres));
    });
    m.OnChange(S::FrameSlider_WetVisWeight, [&](TSettingId) {
        m.SetFloat(S::FrameSlider_WetVisThres, m.Float(S::FrameSlider_WetVisWeight));
    });
    // The first handler copies 0.3 to the second setting, whose handler writes 0.3 back. That
    // write finds an equal value and ends the chain, which works only if the new value is stored
    // before handlers run.
    m.SetFloat(S::FrameSlider_WetVisThres, 0.3f);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_WetVisWeight), 0.3f);
    // Two that never agree are stopped with an error instead of running until the stack overflows.
    m.OnChange(S::FrameSlider_Fill_Thres, [&](TSettingId) {
        // Each run flips the other setting between 0.1 and 0.9, so every write is a real change
        // and the equal-value check can never end the loop.
        m.SetFloat(S::FrameSlider_Fill_Thres2, m.Float(S::FrameSlider_Fill_Thres2) > 0.5f ? 0.1f : 0.9f);
    });
    m.OnChange(S::FrameSlider_Fill_Thres2, [&](TSettingId) {
        m.SetFloat(S::FrameSlider_Fill_Thres, m.Float(S::FrameSlider_Fill_Thres) > 0.5f ? 0.1f : 0.9f);
    });
    // The error is raised deep inside nested handlers and has to pass through all of them to reach
    // this outermost write.
    EXPECT_THROW(m.SetFloat(S::FrameSlider_Fill_Thres, 0.2f), ESettingValue);
    // The model is usable afterwards.
    m.SetFloat(S::FrameSlider_WetVisThres, 0.4f);
    // Any nesting state kept by the model must be unwound when the error passes, or this ordinary
    // mirrored write would fail too.
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_WetVisWeight), 0.4f);
}

TEST(SettingsModel, HandlesSeeChangesWithoutLookup) {
    TSettingsModel m;
    // The handles are taken once, before any write, and then called like functions. Later writes
    // must show through them without fetching them again.
    const TFloatRef stripeMul = m.FloatRef(S::FrameSlider_Stripe_Mul);
    const TIntRef rectThres = m.IntRef(S::FrameSlider_Stripe_Rect_Thres);
    const TBoolRef scissoring = m.BoolRef(S::CheckBox_Scissoring);
    EXPECT_FLOAT_EQ(stripeMul(), 1.0f);
    EXPECT_EQ(rectThres(), 30);
    EXPECT_TRUE(scissoring());
    m.SetFloat(m.Resolve("FrameSlider_Stripe_Mul"), 2.5f);
    m.SetFloat(S::FrameSlider_Stripe_Rect_Thres, 7.4f);
    // The three writes take different routes: an id resolved from a name, a constant id and a
    // restore from text. All must reach the storage the handles read.
    m.Restore(TSettingOwner::soSettings, TSettingStore::stMain, {{"CheckBox_Scissoring.Checked", "FALSE"}});
    EXPECT_FLOAT_EQ(stripeMul(), 2.5f);
    EXPECT_EQ(rectThres(), 7);
    EXPECT_FALSE(scissoring());
}

TEST(SettingsModel, RangesCanChangeAtRunTime) {
    TSettingsModel m;
    const TSettingId scale = TPaperMatCtl::FrameSlider_Paper_Texture_Scale;
    m.SetRange(scale, 1, 100);
    m.SetFloat(scale, 80.0f);
    EXPECT_FLOAT_EQ(m.Float(scale), 80.0f);
    // Narrowing the range adjusts the held value at once, with no new write: 80 drops to 32.
    m.SetRange(scale, 1, 32);
    EXPECT_FLOAT_EQ(m.Float(scale), 32.0f);
    // A minimum above the maximum is refused, as no value could satisfy it.
    EXPECT_THROW(m.SetRange(scale, 5, 1), ESettingValue);
}

TEST(SettingsModel, SaveWritesEachStorageInTableOrder) {
    TSettingsModel m;
    const auto main = m.Save(TSettingOwner::soSettings, TSettingStore::stMain);
    const auto extra = m.Save(TSettingOwner::soSettings, TSettingStore::stExtra);
    auto has = [](const auto& list, const std::string& key) {
        return std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; }) !=
               list.end();
    };
    EXPECT_TRUE(has(main, "CheckBox_DebugUndoBuffer.Checked")); // main only
    EXPECT_FALSE(has(extra, "CheckBox_DebugUndoBuffer.Checked"));
    EXPECT_TRUE(has(extra, "ComboBox_FlowPatternType.ItemIndex")); // extra only
    EXPECT_FALSE(has(main, "ComboBox_FlowPatternType.ItemIndex"));
    EXPECT_TRUE(has(main, "FrameSlider_Pusher_Deg.Value") &&
                has(extra, "FrameSlider_Pusher_Deg.Value")); // both
    EXPECT_FALSE(has(main, "FrameSlider_Flash.Value"));      // not stored
    // The first entry pins the order of the list. Keys join the setting name and a property name,
    // and booleans are written in upper case.
    EXPECT_EQ(main.front().first, "CheckBox_Dial_Enabled.Checked");
    EXPECT_EQ(main.front().second, "TRUE");
    const auto preset = m.Save(TSettingOwner::soPaperMat, TSettingStore::stPreset);
    EXPECT_TRUE(has(preset, "FrameSlider_Pinning_Base.Value"));
    EXPECT_FALSE(has(preset, "FrameSlider_Hindrance_Pigment.Value"));
}

TEST(SettingsModel, SaveAndRestoreRoundTripEveryStoredValue) {
    TSettingsModel a;
    // Move every stored value away from its default: the top of its range (index 0 for choices).
    for (const TSettingDef& d : AllSettingDefs()) {
        // Owner and name come from the table itself, so Find must yield an id for each row.
        const TSettingId id = *a.Find(d.Owner, d.Name);
        if (d.Store == TSettingStore::stNone) continue;
        if (d.Kind == TSettingKind::skText) {
            a.SetText(id, "8 bit");
            continue;
        }
        // A value left at its default would compare equal in the second model even if Save had
        // dropped it. A choice with default 0 moves to 1, so it needs at least two items; other
        // kinds take the maximum, or the minimum when the default is already the maximum.
        a.SetValue(id, d.Kind == TSettingKind::skChoice ? (d.Default == 0 ? 1 : 0)
                                                        : (d.Default == d.Max ? d.Min : d.Max));
    }
    a.SetFloat(S::FrameSlider_Stain_DryMask_Thres, 0.1f); // not stored: must not travel
    TSettingsModel b;
    // Every owner with stored settings has to be listed. One left out would stay at its defaults
    // in the second model and fail the comparison below.
    for (TSettingOwner owner :
         {TSettingOwner::soSettings, TSettingOwner::soPaperMat, TSettingOwner::soSFX, TSettingOwner::soLayers,
          TSettingOwner::soColors, TSettingOwner::soBrush, TSettingOwner::soPaperOp,
          TSettingOwner::soSystemSettings, TSettingOwner::soOilPaint})
        for (TSettingStore store : {TSettingStore::stMain, TSettingStore::stExtra, TSettingStore::stPreset}) {
            const auto saved = a.Save(owner, store);
            const TRestoreReport r = b.Restore(owner, store, TSettingValues(saved.begin(), saved.end()));
            // The streamed front() is evaluated only when the check fails, so it is not called on
            // an empty list.
            EXPECT_TRUE(r.Errors.empty()) << r.Errors.front();
            EXPECT_EQ(r.Restored, static_cast<int>(saved.size()));
        }
    for (const TSettingDef& d : AllSettingDefs()) {
        const TSettingId id = *a.Find(d.Owner, d.Name);
        if (d.Store != TSettingStore::stNone) {
            // Equality is exact, so the saved text must carry enough digits to give back the same
            // number.
            EXPECT_EQ(a.Value(id), b.Value(id)) << d.Name;
            EXPECT_EQ(a.Text(id), b.Text(id)) << d.Name;
        }
    }
    EXPECT_FLOAT_EQ(b.Float(S::FrameSlider_Stain_DryMask_Thres), 0.6f);
}

TEST(SettingsModel, RestoreRunsHandlersSkipsBadValuesAndThenRunsAfterRestore) {
    TSettingsModel m;
    std::vector<std::string> log;
    m.OnChange(S::FrameSlider_AlphaMask_Modulation, [&](TSettingId) { log.push_back("modulation"); });
    m.OnChange(S::CheckBox_Dial_Enabled, [&](TSettingId) { log.push_back("dial"); });
    m.OnChange(S::FrameSlider_FPSMod, [&](TSettingId) { log.push_back("fps"); });
    m.SetAfterRestore(TSettingOwner::soSettings, TSettingStore::stMain, [&] { log.push_back("after"); });
    const TRestoreReport r =
        m.Restore(TSettingOwner::soSettings, TSettingStore::stMain,
                  {{"FrameSlider_AlphaMask_Modulation.Value", "0,35"}, // comma decimals are read
                   {"CheckBox_Dial_Enabled.Checked", "false"},
                   {"FrameSlider_FPSMod.Value", "1"},                      // unchanged: no handler
                   {"FrameSlider_FPSMod_PressMod.Value", "lots"},          // unreadable: skipped
                   {"ComboBox_Debug_Texture_Show_Channel.ItemIndex", "9"}, // no such item
                   {"FrameSlider_Flash.Value", "0.9"}});                   // not kept by this storage
    // The count covers values that were read and accepted, changed or not: modulation, dial and
    // the unchanged FPSMod. Of the other three entries, two are errors and the one this storage
    // does not keep is passed over without either.
    EXPECT_EQ(r.Restored, 3);
    // This has to be an ASSERT because the next lines index the list.
    ASSERT_EQ(r.Errors.size(), 2u);
    EXPECT_NE(r.Errors[0].find("FrameSlider_FPSMod_PressMod.Value"), std::string::npos);
    EXPECT_NE(r.Errors[1].find("ComboBox_Debug_Texture_Show_Channel.ItemIndex"), std::string::npos);
    // The modulation handler was registered first and its value listed first, yet dial runs first,
    // so neither order decides. The after-restore step runs once, when all values are in place.
    EXPECT_EQ(log,
              (std::vector<std::string>{"dial", "modulation", "after"})); // table order, then after-restore
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_AlphaMask_Modulation), 0.35f);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_FPSMod_PressMod), 0.45f);
    EXPECT_EQ(m.Index(S::ComboBox_Debug_Texture_Show_Channel), 0);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Flash), 0.4f);
}

TEST(SettingsModel, ResetToDefaultsRunsHandlersOfChangedValues) {
    TSettingsModel m;
    int runs = 0;
    m.OnChange(TLayersCtl::FrameSlider_Underlay_Scale, [&](TSettingId) { ++runs; });
    m.SetFloat(TLayersCtl::FrameSlider_Underlay_Scale, 9.0f);
    m.SetBool(S::CheckBox_Depth_Test, true);
    m.ResetToDefaults(TSettingOwner::soLayers);
    EXPECT_FLOAT_EQ(m.Float(TLayersCtl::FrameSlider_Underlay_Scale), 6.0f);
    // One run comes from the write of 9 and one from the reset back to 6.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(m.Bool(S::CheckBox_Depth_Test)); // another panel's value stays
}

} // namespace
} // namespace lw
