// The parameter tables: every row sound, the checker catching broken rows, names and stored keys.
#include "uSettingsModel.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

// The list is kept by hand: an owner left out of it is skipped by the per-panel checks, so a new
// panel needs an entry here as well.
constexpr TSettingOwner AllOwners[] = {
    TSettingOwner::soSettings, TSettingOwner::soPaperMat,       TSettingOwner::soSFX,
    TSettingOwner::soLayers,   TSettingOwner::soColors,         TSettingOwner::soBrush,
    TSettingOwner::soPaperOp,  TSettingOwner::soSystemSettings, TSettingOwner::soOilPaint};

// Each panel's table is checked alone first, so that a failure can name its panel, and then all
// tables are checked as one list.
TEST(SettingTables, EveryTableIsSound) {
    for (TSettingOwner owner : AllOwners) {
        // The message below tests for an empty list before it takes the first problem, because
        // front() on an empty container is undefined.
        const auto problems = CheckSettingTable(SettingDefsOf(owner));
        EXPECT_TRUE(problems.empty())
            << SettingOwnerName(owner) << ": " << (problems.empty() ? "" : problems.front());
        // A table without rows gives the checker nothing to object to, so emptiness is tested on
        // its own.
        EXPECT_FALSE(SettingDefsOf(owner).empty());
    }
    // The same check over all rows at once: names may repeat across panels but not within one.
    EXPECT_TRUE(CheckSettingTable(AllSettingDefs()).empty());
    // The exact counts make an added or dropped row show up; change the number together with the
    // table.
    EXPECT_EQ(SettingDefsOf(TSettingOwner::soSettings).size(), 563u);
    EXPECT_EQ(SettingDefsOf(TSettingOwner::soBrush).size(), 86u);
}

// Each broken case must yield at least one problem, and the valid pair at the end must yield none,
// so a checker that rejects everything fails too.
TEST(SettingTables, CheckerRejectsBrokenRows) {
    // Builds a row from the fields the cases vary and fixes the rest. The range is passed as
    // minimum, default, maximum, so 0, 1.5, 1 puts the default above the maximum.
    const auto row = [](const char* name, TSettingKind kind, double lo, double def, double hi,
                        TSettingStore store, const char* items = "",
                        TSettingOwner owner = TSettingOwner::soSettings) {
        return TSettingDef{"G", name, kind, lo, def, hi, store, 0, "", items, "", owner};
    };
    // What is printed only on failure, to tell which case got through. Rows is a list because a
    // duplicate name takes two rows to show.
    struct TCase {
        const char* What;
        std::vector<TSettingDef> Rows;
    };
    // In the choice cases "x\ny" holds two items, split at the line break, so the highest index is
    // 1. A maximum of 2 therefore disagrees with the items.
    const TCase cases[] = {
        {"default above range", {row("A", TSettingKind::skFloat, 0, 1.5, 1, TSettingStore::stNone)}},
        {"default below range", {row("A", TSettingKind::skInt, 3, 2, 30, TSettingStore::stNone)}},
        {"minimum above maximum", {row("A", TSettingKind::skFloat, 2, 2, 1, TSettingStore::stNone)}},
        {"duplicate name",
         {row("A", TSettingKind::skBool, 0, 1, 1, TSettingStore::stNone),
          row("A", TSettingKind::skBool, 0, 0, 1, TSettingStore::stNone)}},
        {"choice items do not match",
         {row("A", TSettingKind::skChoice, -1, 0, 2, TSettingStore::stNone, "x\ny")}},
        {"choice default past items",
         {row("A", TSettingKind::skChoice, -1, 2, 1, TSettingStore::stNone, "x\ny")}},
        {"preset storage in the colour panel",
         {row("A", TSettingKind::skBool, 0, 1, 1, TSettingStore::stPreset, "", TSettingOwner::soColors)}},
        {"extra storage in the layers panel",
         {row("A", TSettingKind::skBool, 0, 1, 1, TSettingStore::stExtra, "", TSettingOwner::soLayers)}},
        {"fractional whole number", {row("A", TSettingKind::skInt, 0, 0.5, 1, TSettingStore::stNone)}},
    };
    // Any reported problem counts as a rejection; the wording of the problem is not compared.
    for (const TCase& c : cases)
        EXPECT_FALSE(CheckSettingTable(c.Rows).empty()) << c.What;
    // The same name in two panels is fine.
    EXPECT_TRUE(CheckSettingTable(
                    std::vector<TSettingDef>{row("A", TSettingKind::skBool, 0, 1, 1, TSettingStore::stNone),
                                             row("A", TSettingKind::skBool, 0, 1, 1, TSettingStore::stNone,
                                                 "", TSettingOwner::soLayers)})
                    .empty());
}

// Samples rows from several panels, with each kind and each storage value present at least once.
TEST(SettingTables, RowsCarryTheirRangesDefaultsAndStorage) {
    struct TCase {
        TSettingId Id;
        TSettingKind Kind;
        double Min, Default, Max;
        TSettingStore Store;
    };
    const TCase cases[] = {
        {TSettingsCtl::CheckBox_Dial_Enabled, TSettingKind::skBool, 0, 1, 1, TSettingStore::stBoth},
        {TSettingsCtl::FrameSlider_WetMask_Sync_Thres, TSettingKind::skFloat, 0, 0, 1, TSettingStore::stBoth},
        {TSettingsCtl::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall, TSettingKind::skFloat, 0.01, 11, 15,
         TSettingStore::stExtra},
        {TSettingsCtl::CheckBox_DebugUndoBuffer, TSettingKind::skBool, 0, 1, 1, TSettingStore::stMain},
        {TSettingsCtl::SpinEdit_Blur_Pass_Count, TSettingKind::skInt, 0, 3, 8, TSettingStore::stNone},
        {TSettingsCtl::ComboBox_Debug_Paper_Vis, TSettingKind::skChoice, -1, -1, 9, TSettingStore::stNone},
        {TSettingsCtl::FrameSlider_Stripe_Rect_Thres, TSettingKind::skFloat, 3, 30, 30,
         TSettingStore::stBoth},
        {TPaperMatCtl::FrameSlider_Pinning_Base, TSettingKind::skFloat, 0.1, 0.2, 1.2,
         TSettingStore::stPreset},
        {TPaperMatCtl::FrameSlider_BacktraceDryThres, TSettingKind::skFloat, 0, 0.08, 0.15,
         TSettingStore::stMain},
        {TSFXCtl::BMDSpinEdit_SFX_MaxFrameCountDelta, TSettingKind::skInt, -10000, 0, 10000,
         TSettingStore::stPreset},
        {TLayersCtl::FrColorButton_PaperBaseColor, TSettingKind::skColor, 0, 0xFFFFFF, 0xFFFFFF,
         TSettingStore::stMain},
        {TColorsCtl::FrameSlider_MasterAlpha, TSettingKind::skFloat, 0, 1, 1, TSettingStore::stExtra},
    };
    for (const TCase& c : cases) {
        // Looks the row up by its typed id, so this test depends on the ids pointing at the right
        // rows and not on name lookup.
        const TSettingDef& d = SettingDef(c.Id);
        EXPECT_EQ(d.Kind, c.Kind) << d.Name;
        // The comparison is exact: both sides are doubles written as decimal literals, so 0.08
        // matches 0.08 but would not match 0.08f.
        EXPECT_EQ(d.Min, c.Min) << d.Name;
        EXPECT_EQ(d.Default, c.Default) << d.Name;
        EXPECT_EQ(d.Max, c.Max) << d.Name;
        EXPECT_EQ(d.Store, c.Store) << d.Name;
    }
    // Six items have indexes 0 to 5. Index 5 gives the last one, with the bars as part of its
    // text, and index 6 gives an empty string instead of failing.
    const TSettingDef& edge = SettingDef(TSettingsCtl::ComboBox_GenApart_Edge_Mode);
    EXPECT_EQ(SettingItemCount(edge), 6);
    EXPECT_EQ(SettingItem(edge, 5), "|Gradient|");
    EXPECT_EQ(SettingItem(edge, 6), "");
}

// Stored keys are what saved values are found by, so a changed key would leave existing values
// unread.
TEST(SettingTables, StoredKeysNameControlAndProperty) {
    // The property after the dot depends on the control and not just on its kind: three on/off
    // settings below end in State, Checked and Down.
    EXPECT_EQ(SettingStoredKey(SettingDef(TSettingsCtl::FrameSlider_wetDarkening)),
              "FrameSlider_wetDarkening.Value");
    EXPECT_EQ(SettingStoredKey(SettingDef(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled)),
              "scGPToggleSwitch_BrushPen_Enabled.State");
    EXPECT_EQ(SettingStoredKey(SettingDef(TSettingsCtl::ComboBox_FlowPatternType)),
              "ComboBox_FlowPatternType.ItemIndex");
    EXPECT_EQ(SettingStoredKey(SettingDef(TSettingsCtl::CheckBox_Scissoring)), "CheckBox_Scissoring.Checked");
    // A few settings use a fixed name in place of control and property, here and for SFXDisplay
    // below.
    EXPECT_EQ(SettingStoredKey(SettingDef(TSettingsCtl::ComboBoxEx_SurfaceTiltMode)), "ControllerMode");
    EXPECT_EQ(SettingStoredKey(SettingDef(TSFXCtl::FrLEDButton_SFX_Src)), "FrLEDButton_SFX_Src.Down");
    EXPECT_EQ(SettingStoredKey(SettingDef(TSFXCtl::ComboBox_SFX_debugMode)), "SFXDisplay");
    EXPECT_EQ(SettingStoredKey(SettingDef(TLayersCtl::FrColorButton_PaperBaseColor)),
              "FrColorButton_PaperBaseColor.Color");
    // The paper-format presets write every value they read, the super-resolution ratio included.
    for (TSettingId id : {TSettingId(TPaperOpCtl::PaintMapDim_Width), TSettingId(TPaperOpCtl::SRRatio)})
        EXPECT_EQ(SettingDef(id).Store, TSettingStore::stPreset) << SettingDef(id).Name;
    // The part after the underscore becomes the property here, while SRRatio below is stored
    // without one.
    EXPECT_EQ(SettingStoredKey(SettingDef(TPaperOpCtl::PaintMapDim_Width)), "PaintMapDim.Width");
    EXPECT_EQ(SettingStoredKey(SettingDef(TPaperOpCtl::SRRatio)), "SRRatio");
}

// Walks all rows by position, which also proves that ids number the rows in the order
// AllSettingDefs returns them.
TEST(SettingTables, ModelStartsAtEveryDefaultAndFindsNames) {
    TSettingsModel m;
    const auto all = AllSettingDefs();
    for (size_t i = 0; i < all.size(); ++i) {
        const TSettingId id(static_cast<uint16_t>(i));
        // The model keeps float settings in single precision, so the expected value is rounded the
        // same way: 0.2 becomes about 0.200000003. Other kinds are compared as they stand.
        const double want =
            all[i].Kind == TSettingKind::skFloat ? static_cast<float>(all[i].Default) : all[i].Default;
        EXPECT_EQ(m.Value(id), want) << all[i].Name;
        EXPECT_EQ(m.Find(all[i].Owner, all[i].Name), id) << all[i].Name;
    }
    // Same control name in two panels: the bare name is the settings window's.
    EXPECT_EQ(m.Resolve("FrameSlider_Graininess"), TSettingId(TSettingsCtl::FrameSlider_Graininess));
    EXPECT_EQ(m.Resolve("FrPaperMat.FrameSlider_Graininess"),
              TSettingId(TPaperMatCtl::FrameSlider_Graininess));
    // The two defaults differ, 1 and 0.7, so a lookup that mixed up the panels would be seen in
    // the values too.
    EXPECT_FLOAT_EQ(m.Float(m.Resolve("FrameSlider_Graininess")), 1.0f);
    EXPECT_FLOAT_EQ(m.Float(m.Resolve("FrPaperMat.FrameSlider_Graininess")), 0.7f);
    // A bare name the settings window lacks is another panel's: the engine reads every panel by name.
    EXPECT_EQ(m.Resolve("FrameSlider_Surf_Capacity"), TSettingId(TPaperMatCtl::FrameSlider_Surf_Capacity));
    EXPECT_EQ(m.Resolve("FrameSlider_Deposition_Wet_Mask_Thres"),
              TSettingId(TBrushCtl::FrameSlider_Deposition_Wet_Mask_Thres));
    EXPECT_EQ(m.Resolve("FrBrush.FrameSlider_BendWT"), TSettingId(TBrushCtl::FrameSlider_BendWT));
    EXPECT_FALSE(m.Find("FrameSlider_NoSuchControl"));
    // The control name exists, but the unknown panel in front of it must not be ignored in favour
    // of the bare name.
    EXPECT_FALSE(m.Find("NoSuchPanel.FrameSlider_Graininess"));
    // For the same unknown name Find returns an empty result while Resolve throws, so callers
    // choose by whether a missing name is an error.
    EXPECT_THROW(m.Resolve("FrameSlider_NoSuchControl"), ESettingNotFound);
}

} // namespace
} // namespace lw
