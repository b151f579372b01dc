// Global presets on real preset files: saving records the part managers' names, choosing one with the
// switch on selects them again and lists the missing ones in the warning; with the switch off the
// names are only recorded.
#include "uGlobalPreset.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace lw {
namespace {

namespace fs = std::filesystem;

// Saves and restores nothing, so the presets of the part managers differ only in their names,
// which is all a global preset records.
class TNoValues : public TProfileStorage {
public:
    std::vector<std::pair<std::string, std::string>> SaveValues() const override { return {}; }
    void RestoreValues(const std::function<std::optional<std::string>(const std::string&)>&) override {}
};

// Builds one manager per part plus the global one on real files. The global manager saves and
// restores through Storage, which reaches the parts only by the three callbacks set in SetUp.
class GlobalPresetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test and emptied first, so presets left by an
        // earlier run can't shift the indices the tests rely on.
        Root = test::TempHome() / "gp" / info->name();
        fs::remove_all(Root);
        fs::create_directories(Root / "Defaults");
        // GlobalPreset outlives the fixture, so names, NotFound marks or a pending warning from
        // the previous test would otherwise carry over.
        GlobalPreset = TGlobalPreset{};
        const std::map<TGlobalPresetPart, std::vector<std::string>> presets = {
            {gpColorLoading, {"Warm", "Cool"}}, {gpBrush, {"Round", "Flat"}}, {gpPaperMat, {"Rough"}},
            {gpSFX, {"None"}},                   {gpColorPans, {"Earth"}}};
        for (const auto& [part, names] : presets) {
            auto m = std::make_unique<TProfileManager>();
            m->AskForDefaultOnLoadingEmptySet = false;
            m->Init("Part" + std::to_string(part), Root, Root / "Defaults", "", false);
            m->InitialRestoreProfiles(&Panel, nullptr, false, false);
            // The order of adding gives the index used in the tests: for gpBrush, 0 is "Round" and
            // 1 is "Flat".
            for (const std::string& n : names)
                ASSERT_TRUE(m->AddProfile(n, true));
            // The callbacks keep a raw pointer. Moving the unique_ptr into Parts below leaves the
            // manager at the same address, so the pointer holds as long as Parts does.
            TProfileManager* p = m.get();
            Storage.Parts[part].CurrentName = [p] { return p->GetProfileName(); };
            Storage.Parts[part].Exists = [p](const std::string& n) { return p->FindProfile(n) >= 0; };
            Storage.Parts[part].Select = [p](const std::string& n) { p->SetCurrentProfile(n); };
            Parts[part] = std::move(m);
        }
        Global.AskForDefaultOnLoadingEmptySet = false;
        Global.AutoSaveProfile = false;
        Global.Init("GlobalPreset", Root, Root / "Defaults", "", false);
        Global.InitialRestoreProfiles(&Storage, nullptr, false, false);
        // Runs before the save itself, so the names written to the file are those the parts show
        // at that moment.
        Global.OnBeforeSaveButtonPress = [this] { Storage.RecordCurrentNames(Global.GetProfileName()); };
        // Stands in for the program's message: title and text go to Notices, and only when
        // applying a preset left WarningPending set.
        Global.OnAfterProfileChange = [this](int) {
            if (GlobalPreset.WarningPending)
                GlobalPreset.ShowWarningIfNeeded(Global.GetProfileName(), [this](const std::string& t, const std::string& x) {
                    Notices.emplace_back(t, x);
                });
        };
    }
    TProfileManager& Part(TGlobalPresetPart p) { return *Parts[p]; }
    // A global preset "name" saved while the parts show these presets (by index).
    void SaveGlobal(const std::string& name, std::map<TGlobalPresetPart, int> selection) {
        // Parts absent from the selection keep their current preset, and that name is recorded
        // too.
        for (const auto& [part, i] : selection)
            Part(part).SetCurrentProfile(i, false);
        // A failed ASSERT here returns from this helper only; the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(Global.AddProfile(name, true));
        ASSERT_TRUE(Global.PressSaveButton());
    }

    fs::path Root;
    TNoValues Panel;
    std::map<TGlobalPresetPart, std::unique_ptr<TProfileManager>> Parts;
    // Declared after Parts and before Global, so on destruction Global goes first, then Storage,
    // then the managers its callbacks point to.
    TGlobalPresetStorage Storage{GlobalPreset};
    TProfileManager Global{"GlobalPresetManager"};
    std::vector<std::pair<std::string, std::string>> Notices;
};

TEST_F(GlobalPresetTest, SavedNamesComeBackAndSelectTheirPresets) {
    SaveGlobal("Morning", {{gpColorLoading, 1}, {gpBrush, 1}, {gpPaperMat, 0}, {gpSFX, 0}, {gpColorPans, 0}});
    EXPECT_EQ(GlobalPreset.Name, "Morning");
    // The file holds the five names.
    TIniFile ini(Root / "GlobalPreset.cfg");
    EXPECT_EQ(ini.ReadString("Profile 0", "ColorPreset", ""), "Cool");
    EXPECT_EQ(ini.ReadString("Profile 0", "BrushPreset", ""), "Flat");
    EXPECT_EQ(ini.ReadString("Profile 0", "PaperMatPreset", ""), "Rough");
    EXPECT_EQ(ini.ReadString("Profile 0", "SFXPreset", ""), "None");
    EXPECT_EQ(ini.ReadString("Profile 0", "ColorPansPreset", ""), "Earth");

    // Moves the two parts with a second preset off the saved choice, so "Cool" and "Flat" below
    // can only come from applying the global preset.
    Part(gpColorLoading).SetCurrentProfile(0, false);
    Part(gpBrush).SetCurrentProfile(0, false);
    Storage.SwitchChange(true);
    Global.SetCurrentProfile(0, false);
    EXPECT_EQ(Part(gpColorLoading).GetProfileName(), "Cool");
    EXPECT_EQ(Part(gpBrush).GetProfileName(), "Flat");
    EXPECT_TRUE(GlobalPreset.MissingList().empty());
    EXPECT_TRUE(Notices.empty());
    EXPECT_FALSE(GlobalPreset.WarningPending);
}

TEST_F(GlobalPresetTest, AMissingBrushPresetIsListedAfterACarriageReturn) {
    SaveGlobal("Morning", {{gpColorLoading, 1}, {gpBrush, 1}});
    Part(gpBrush).DeleteProfile(1); // "Flat" is gone
    // With "Flat" deleted, the brush is put on "Round" and must stay there.
    Part(gpBrush).SetCurrentProfile(0, false);
    Part(gpColorLoading).SetCurrentProfile(0, false);
    Storage.SwitchChange(true);
    Global.SetCurrentProfile(0, false);
    // The others are applied.
    EXPECT_EQ(Part(gpColorLoading).GetProfileName(), "Cool");
    EXPECT_EQ(Part(gpBrush).GetProfileName(), "Round");
    EXPECT_TRUE(GlobalPreset.Brush.NotFound);
    // The brush entry brings its own leading carriage return even when no loading entry precedes
    // it, hence the two in a row in the notice text.
    EXPECT_EQ(GlobalPreset.MissingList(), "\rBrush: 'Flat'");
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].first, "Lumiwash: Global Preset");
    EXPECT_EQ(Notices[0].second,
              "When applying Global Preset 'Morning', the following preset(s) not found:\r\rBrush: 'Flat'");
}

TEST_F(GlobalPresetTest, WithTheSwitchOffNamesAreRecordedAndNothingIsSelected) {
    SaveGlobal("Morning", {{gpColorLoading, 1}, {gpBrush, 1}});
    Part(gpBrush).DeleteProfile(1);
    // "Cool" still exists, so staying on "Warm" shows that the switch, not a missing preset,
    // prevents the selection.
    Part(gpColorLoading).SetCurrentProfile(0, false);
    Storage.SwitchChange(false);
    Global.SetCurrentProfile(0, false);
    EXPECT_EQ(GlobalPreset.ColorLoading.Name, "Cool");
    EXPECT_EQ(GlobalPreset.Brush.Name, "Flat");
    EXPECT_EQ(Part(gpColorLoading).GetProfileName(), "Warm");
    // The name "Flat" no longer exists, yet with the switch off it isn't reported as missing.
    EXPECT_FALSE(GlobalPreset.Brush.NotFound);
    EXPECT_FALSE(GlobalPreset.WarningPending);
    EXPECT_TRUE(Notices.empty());
}

TEST_F(GlobalPresetTest, TheMissingListKeepsItsOrderAndQuotes) {
    TGlobalPreset g;
    g.ColorLoading = {"A", true};
    g.Brush = {"B", true};
    g.PaperMat = {"C", true};
    g.SFX = {"D", true};
    g.ColorPans = {"E", true};
    // Pans come before SFX, and only the loading and brush names are quoted.
    EXPECT_EQ(g.MissingList(), "Loading: 'A'\rBrush: 'B'\rPaper Material: C\rPans: E\rSFX: D");
    g.ColorLoading.NotFound = g.Brush.NotFound = false;
    EXPECT_EQ(g.MissingList(), "\rPaper Material: C\rPans: E\rSFX: D");
    // Nothing missing: no notice, and the pending warning is cleared all the same.
    TGlobalPreset none;
    none.WarningPending = true;
    int shown = 0;
    none.ShowWarningIfNeeded("X", [&](const std::string&, const std::string&) { ++shown; });
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(none.WarningPending);
}

} // namespace
} // namespace lw
