// The settings window's storages: what each keeps (against the window's storage description in
// tests/data/settings), the round trip through the two files, bad files, the restore sequences and
// "Language.ini".
#include "uSettingsPersistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "uCommon.h"
#include "uPanelValues.h"
#include "uPrompter.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;
constexpr auto ssMain = TSettingsStorage::ssMain;
constexpr auto ssCasual = TSettingsStorage::ssCasual;

// Deletes whatever an earlier run left before creating the folder, so a test sees only the files
// it writes itself. Calling it again with the same name, as the loops over bad values do, wipes
// the previous case's files too.
fs::path FreshFolder(const std::string& name) {
    const fs::path dir = test::TempHome() / "persistence" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps line ends and zero bytes as they are on disk, which the exact comparisons
// need. A file that cannot be opened gives an empty string, so a check that some text is absent
// would also pass on a missing file; pair it with a check that some text is present.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream is a temporary, destroyed at the end of the statement, so
// the bytes are flushed and the file closed before the next statement reads it.
void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// ---- what each storage keeps ------------------------------------------------------------------------

struct TFixtureEntry {
    // One line of the fixture, its columns in file order. Default stays empty when the line has no
    // fourth column.
    std::string Storage, Kind, Name, Default;
};

// Splits the description at white space, so no column may contain a blank. A missing file gives an
// empty list rather than an error; the counts asserted at the start of the test catch that.
std::vector<TFixtureEntry> ReadFixture() {
    std::vector<TFixtureEntry> out;
    std::ifstream in(fs::path(LW_SOURCE_DIR) / "tests/data/settings/stored-properties.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        TFixtureEntry e;
        s >> e.Storage >> e.Kind >> e.Name >> e.Default;
        out.push_back(e);
    }
    return out;
}

// Rows the window's table stores for another form's storage, until that storage exists.
const std::set<std::string> StoredForAnotherForm = {"DefaultDestination",
                                                    "CheckBox_ExpandForSettledPaintImport"};

// Compares the tables in both directions: first each fixture property must have a row, then each
// row must be kept by exactly the storages the fixture lists. The second pass finds rows that are
// stored but not described, which the first cannot see. The named values are compared last, as
// ordered lists.
TEST(SettingsStorages, RowsAndNamedValuesMatchTheWindowsStorageDescription) {
    const auto fixture = ReadFixture();
    // These counts guard the loops below, which would pass without checking anything if the
    // fixture were empty or cut short. Adding or removing a stored property means changing the
    // fixture and the number here together.
    ASSERT_EQ(std::count_if(fixture.begin(), fixture.end(),
                            [](const auto& e) { return e.Storage == "main" && e.Kind == "property"; }),
              84);
    ASSERT_EQ(std::count_if(fixture.begin(), fixture.end(),
                            [](const auto& e) { return e.Storage == "casual" && e.Kind == "property"; }),
              160); // the window's 159 and the colour-space switch, kept so RYB mode survives a restart

    // Every stored property is a row of the window's table, kept by exactly the storages listed.
    std::set<std::pair<std::string, std::string>> listed; // (storage, stored key)
    // Takes in the named values as well as the properties, because a row may be stored under a
    // named value's plain name instead of a control and property pair.
    for (const auto& e : fixture)
        listed.insert({e.Storage, e.Name});
    TSettingsModel m;
    for (const auto& e : fixture) {
        if (e.Kind != "property") continue;
        // The control is the part before the first dot: "Layers1.Checked" gives "Layers1". With no
        // dot, find returns npos and substr keeps the whole name.
        const std::string control = e.Name.substr(0, e.Name.find('.'));
        const auto id = m.Find(TSettingOwner::soSettings, control);
        // Must be an ASSERT: the id is dereferenced on the next line.
        ASSERT_TRUE(id) << control << " is not a row";
        EXPECT_EQ(SettingStoredKey(SettingDef(*id)), e.Name);
    }
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soSettings)) {
        if (StoredForAnotherForm.count(d.Name)) continue;
        const std::string key = SettingStoredKey(d);
        bool main = listed.count({"main", key}) == 1, casual = listed.count({"casual", key}) == 1;
        // A key without a dot is a named value's name. Being listed under a storage is not enough
        // here, since a storage can hold a value that no row takes: the casual "ControllerMode" is
        // kept in the file but does not reach a row.
        if (key.find('.') == std::string::npos) {
            // A row kept as a named value: only where that value is bound to it.
            auto boundIn = [&](TSettingsStorage s) {
                return std::any_of(
                    NamedValueDefs().begin(), NamedValueDefs().end(), [&](const TNamedValueDef& v) {
                        return v.Storage == s && v.Name == key && v.Binding == TNamedValueBinding::nbRow;
                    });
            };
            main = main && boundIn(ssMain);
            casual = casual && boundIn(ssCasual);
        }
        // Compares for equality rather than testing for presence, so a row stored in a file that
        // the fixture does not list fails as well as one that is missing.
        EXPECT_EQ(StoresIn(d.Store, TSettingStore::stMain), main) << key << ": main storage";
        EXPECT_EQ(StoresIn(d.Store, TSettingStore::stExtra), casual) << key << ": casual storage";
    }

    // The named values: the same names, storages and defaults, in the same order; one kept by a
    // row is that row's stored key.
    std::vector<std::string> want, have;
    for (const auto& e : fixture)
        if (e.Kind == "value") {
            // Brings both sides to one spelling: "false" becomes "0", and the number then goes
            // through FloatToText like the table's own default, so "0" and "0.0" compare equal.
            // Any other default in the fixture must be a number, or std::stod throws and the test
            // fails.
            const std::string def = e.Default.empty() ? "" : (e.Default == "false" ? "0" : e.Default);
            want.push_back(e.Storage + " " + e.Name +
                           (def.empty() ? "" : " " + TIniFile::FloatToText(std::stod(def))));
        }
    for (const TNamedValueDef& d : NamedValueDefs()) {
        const std::string storage = d.Storage == ssMain     ? "main"
                                    : d.Storage == ssCasual ? "casual"
                                                            : "placement";
        // Placement values are compared by storage and name alone, so the fixture must give them
        // no default; one written there would make the two texts differ.
        have.push_back(
            storage + " " + d.Name +
            (d.Storage == TSettingsStorage::ssPlacement ? "" : " " + TIniFile::FloatToText(d.Default)));
        // A value bound to a row has its default in two tables, the row's and the named value's.
        // They must agree, or an absent value would mean something different depending on which
        // table was asked.
        if (d.Binding == TNamedValueBinding::nbRow) {
            const auto id = m.Find(TSettingOwner::soSettings, d.Row);
            ASSERT_TRUE(id) << d.Row;
            EXPECT_EQ(SettingStoredKey(SettingDef(*id)), d.Name);
            EXPECT_EQ(SettingDef(*id).Default, d.Default) << d.Name;
        }
    }
    // Comparing vectors rather than sets makes the order count, and a name entered twice fails
    // too.
    EXPECT_EQ(have, want);
}

// ---- round trip -------------------------------------------------------------------------------------

TEST(SettingsPersistence, WhatTheUserLeftComesBackAfterARestart) {
    const fs::path dir = FreshFolder("roundtrip");
    // The restored tab starts at -1, a value the file does not hold, so the 3 at the end proves
    // that the handler ran.
    int savedTab = 3, restoredTab = -1;
    {
        // The inner block ends the first model and its persistence before the second pair is
        // built, so the two files are the only way the values can travel.
        TSettingsModel m;
        m.SetBool(S::Layers1, true);         // Layers floating
        m.SetIndex(S::PageControlMain, 3);   // the Brush page
        m.SetBool(S::scExPanel_Input, true); // a group rolled up
        m.SetFloat(S::FrameSlider_wetDarkening, 0.5f);
        TSettingsPersistence p(m, dir);
        // The first function supplies the value when saving and the second receives it when
        // restoring. This side only saves, so the second is left empty; the restoring side below
        // does the reverse.
        p.RegisterNamedValue(ssMain, "MainTabIndex", {[&] { return std::optional<double>(savedTab); }, {}});
        ASSERT_TRUE(p.SaveAll()) << p.LastSaveErrors().front();
    }
    const std::string mainText = ReadAll(dir / "L.cfg");
    const std::string extraText = ReadAll(dir / "L_extra.cfg");
    EXPECT_NE(mainText.find("[FormSettings]"), std::string::npos);
    // In the main file only the name is scrambled and the value stays readable. The test therefore
    // builds the expected key with ScramblePropertyName and appends the plain "=0.5".
    EXPECT_NE(mainText.find(ScramblePropertyName("FrameSlider_wetDarkening.Value") + "=0.5"),
              std::string::npos);
    EXPECT_NE(mainText.find(ScramblePropertyName("MainTabIndex") + "=3"), std::string::npos);
    EXPECT_EQ(mainText.find("FrameSlider_wetDarkening"), std::string::npos) << "main keys are scrambled";
    // The same row also goes to the casual file, there under its plain name. Switches are written
    // as TRUE or FALSE, not as 1 or 0.
    EXPECT_NE(extraText.find("FrameSlider_wetDarkening.Value=0.5"), std::string::npos);
    EXPECT_NE(extraText.find("scExPanel_Input.RollUpState=TRUE"), std::string::npos);
    // Decrypting must undo scrambling, and must also leave a plain name alone, so that a file with
    // unscrambled keys can still be matched to its rows.
    EXPECT_EQ(DecryptPropertyName(ScramblePropertyName("Layers1.Checked")), "Layers1.Checked");
    EXPECT_EQ(DecryptPropertyName("Layers1.Checked"), "Layers1.Checked") << "a plain name stays as it is";

    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RegisterNamedValue(ssMain, "MainTabIndex", {{}, [&](double v) { restoredTab = int(v); }});
    // The argument says whether settings existed before this start. With false the first-run rules
    // apply, which would change some values after the files are read.
    p.RestoreAll(true);
    EXPECT_TRUE(m.Bool(S::Layers1));
    EXPECT_EQ(m.Index(S::PageControlMain), 3);
    EXPECT_TRUE(m.Bool(S::scExPanel_Input));
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_wetDarkening), 0.5f);
    EXPECT_EQ(restoredTab, 3);
    // The right values alone would not show a complaint about some other key, so each storage is
    // also asked whether it failed or skipped anything.
    for (auto s : {TSettingsStorage::ssPlacement, ssMain, ssCasual}) {
        EXPECT_FALSE(p.LastRestore(s).Failed);
        EXPECT_TRUE(p.LastRestore(s).Skipped.empty());
    }
}

// The developer page: the stored rows (both files or the "_extra" file) come back after a restart,
// the unstored ones start from their defaults.
TEST(SettingsPersistence, TheDeveloperPagesStoredRowsComeBackAndTheOthersStartFromDefaults) {
    const fs::path dir = FreshFolder("developer");
    const struct {
        TSettingId Id;
        double Value;
        // False marks a row that is set in the first model but must not come back after the
        // restart.
        bool Stored;
    } rows[] = {{S::FrameSlider_Jump_Threshold, 99.5, true},  {S::ComboBox_Texture_Precision, 0, true},
                {S::CheckBox_LinkStripe_Enabled, 0, true},    {S::CheckBox_ClearDryMaskzw, 0, true},
                {S::CheckBox_UndoSubCopy, 1, true},           {S::scExPanel_Debug_Paint_Sim, 1, true},
                {S::CheckBox_WaterFlow_LBM_Enabled, 0, false}, {S::FrBarSpinEdit_FllodFillSrcThres, 0.9, false},
                {S::ComboBox_Blur_Mode, 7, true},             {S::FrameSlider_Imprint_Transit, 0.7, false}};
    {
        TSettingsModel m;
        // Unstored rows are set as well. Otherwise finding their default after the restart would
        // prove nothing about whether they were written.
        for (const auto& r : rows)
            m.SetValue(r.Id, r.Value);
        TSettingsPersistence p(m, dir);
        ASSERT_TRUE(p.SaveAll()) << p.LastSaveErrors().front();
    }
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    // A stored row must show the value set above, for example 99.5 for the jump threshold. An
    // unstored one must show its table default, although the first model held something else, such
    // as 0.7 for the imprint transit.
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(m.Value(r.Id), r.Stored ? r.Value : SettingDef(r.Id).Default) << SettingDef(r.Id).Name;
}

TEST(SettingsPersistence, TheCasualFileWinsAndItsUnhandledValuesAreWrittenBackUnchanged) {
    const fs::path dir = FreshFolder("casual");
    // Both files hold the cursor size, 2 here and 3 in the casual file. The main storage is
    // restored first and the casual one after it, so the later 3 is what remains.
    WriteAll(dir / "L.cfg",
             "[FormSettings]\n" + ScramblePropertyName("FrameSlider_Cursor_Size.Value") + "=2\n");
    WriteAll(dir / "L_extra.cfg",
             "[FormSettings]\nFrameSlider_Cursor_Size.Value=3\nSystemMode=2\nControllerMode=4\n"
             "[Other]\nKeep=me\n");
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Cursor_Size), 3.f);
    EXPECT_EQ(m.Index(S::ComboBoxEx_SurfaceTiltMode), 0) << "the casual \"ControllerMode\" has no handler";
    // Saving has to merge into what the file already holds. Writing it afresh from the model would
    // drop the two values without a handler and the foreign section.
    ASSERT_TRUE(p.SaveAll());
    const std::string extra = ReadAll(dir / "L_extra.cfg");
    EXPECT_NE(extra.find("SystemMode=2"), std::string::npos);
    EXPECT_NE(extra.find("ControllerMode=4"), std::string::npos);
    EXPECT_NE(extra.find("Keep=me"), std::string::npos);
}

// ---- the system settings dialog's section ----------------------------------------------------------

TEST(SettingsPersistence, TheSystemSettingsSectionReadsAnEarlierBuildsValuesOnce) {
    using C = TSystemSettingsCtl;
    const fs::path dir = FreshFolder("systemsettings");
    // An earlier build kept the auto-save interval in the window's section and the grid lines in the
    // "_extra" file's.
    WriteAll(dir / "L.cfg",
             "[FormSettings]\n" + ScramblePropertyName("ComboBox_AutoSave_Interval.ItemIndex") + "=2\n");
    WriteAll(dir / "L_extra.cfg", "[FormSettings]\nCheckBox_ShowQuarterModeGridLines.Checked=FALSE\n");
    // Each call builds a new persistence on the same folder, which stands for a new start of the
    // program.
    auto persistence = [&](TSettingsModel& m) { return std::make_unique<TSettingsPersistence>(m, dir); };
    {
        TSettingsModel m;
        auto p = persistence(m);
        p->RestoreAll(true);
        // The new section does not exist yet, so both values come from their old places: index 2
        // from the main file's window section, and the grid lines' FALSE from the casual file.
        EXPECT_EQ(m.Index(C::ComboBox_AutoSave_Interval), 2);
        EXPECT_FALSE(m.Bool(C::CheckBox_ShowQuarterModeGridLines));
        m.SetIndex(C::ComboBox_FPS_Limit, 4);
        ASSERT_TRUE(p->SaveAll());
    }
    const std::string mainText = ReadAll(dir / "L.cfg");
    EXPECT_NE(mainText.find("[DialogSystemSettings]"), std::string::npos);
    EXPECT_NE(mainText.find(ScramblePropertyName("ComboBox_FPS_Limit.ItemIndex") + "=4"), std::string::npos);
    // The frame limit is also written as a named value beside its row. Only its presence is
    // checked here, not its number.
    EXPECT_NE(mainText.find(ScramblePropertyName("FPSLimitIndex") + "="), std::string::npos);
    {
        // The section now holds the values: the old ones are read no more.
        WriteAll(dir / "L.cfg", ReadAll(dir / "L.cfg") + "\n[FormSettings]\n" +
                                    ScramblePropertyName("ComboBox_AutoSave_Interval.ItemIndex") + "=6\n");
        TSettingsModel m;
        auto p = persistence(m);
        p->RestoreAll(true);
        // The 2 was saved into the dialog's own section at the first start. The 6 just added under
        // the window's section must lose to it, or an old entry could undo the user's later choice
        // at each start.
        EXPECT_EQ(m.Index(C::ComboBox_AutoSave_Interval), 2);
        EXPECT_EQ(m.Index(C::ComboBox_FPS_Limit), 4);
        EXPECT_FALSE(m.Bool(C::CheckBox_ShowQuarterModeGridLines));
    }
}

// After StopWriting a save must leave the disk alone, whatever the model holds.
TEST(SettingsPersistence, StoppedStoragesWriteNothing) {
    const fs::path dir = FreshFolder("stopped");
    WriteAll(dir / "L.cfg", "[FormSettings]\nimported=1\n");
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    p.RestoreAll(true);
    // Gives the save something to write, so that an untouched file really shows the stop at work.
    m.SetFloat(S::FrameSlider_wetDarkening, 0.5f);
    p.StopWriting();
    // A stopped save counts as success, not as an error to report to the user.
    EXPECT_TRUE(p.SaveAll());
    // Compared whole, since even a rewrite with the same values could change the order or
    // spelling. The casual file did not exist before and must not be created either.
    EXPECT_EQ(ReadAll(dir / "L.cfg"), "[FormSettings]\nimported=1\n");
    EXPECT_FALSE(fs::exists(dir / "L_extra.cfg"));
}

// ---- bad files --------------------------------------------------------------------------------------

TEST(SettingsPersistence, BadValuesKeepTheirDefaultsAndLoseNothingElse) {
    // The main file's keys are scrambled, so the cases need scrambled names to be matched to a
    // row, while the report of skipped values uses the plain names.
    const std::string wet = ScramblePropertyName("FrameSlider_wetDarkening.Value");
    const std::string precision = ScramblePropertyName("ComboBox_Texture_Precision.ItemIndex");
    const std::string scissor = ScramblePropertyName("CheckBox_Scissoring.Checked");
    struct TCase {
        const char* Name;
        std::string Lines;
        const char* SkippedKey; // nullptr: nothing reported
    };
    // Each case puts one bad line, or a doubled key, before a good one. For example "=5" lies
    // outside the darkening slider's range, so the slider stays at 0.2 and its key is reported.
    // The doubled key is no error: 0.3 is taken, 0.9 is ignored and nothing is reported.
    const TCase cases[] = {
        {"text for a number", wet + "=wet\n", "FrameSlider_wetDarkening.Value"},
        {"NaN", wet + "=NaN\n", "FrameSlider_wetDarkening.Value"},
        {"beyond double", wet + "=1e999\n", "FrameSlider_wetDarkening.Value"},
        {"outside the range", wet + "=5\n", "FrameSlider_wetDarkening.Value"},
        {"index past the items", precision + "=7\n", "ComboBox_Texture_Precision.ItemIndex"},
        {"huge index", precision + "=99999999999999999999\n", "ComboBox_Texture_Precision.ItemIndex"},
        {"a switch that is neither", scissor + "=maybe\n", "CheckBox_Scissoring.Checked"},
        {"duplicate key: the first counts", wet + "=0.3\n" + wet + "=0.9\n", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path dir = FreshFolder("bad");
        // The good value follows the bad line in the same section, so it arrives only if reading
        // goes on after a value is refused. The other section is there to be found again after the
        // save.
        WriteAll(dir / "L.cfg", "[FormSettings]\n" + c.Lines +
                                    ScramblePropertyName("FrameSlider_Cursor_Size.Value") +
                                    "=2.5\n[Elsewhere]\nKeep=1\n");
        TSettingsModel m;
        TSettingsPersistence p(m, dir);
        p.RestoreAll(true);
        EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Cursor_Size), 2.5f) << "the good value next to it";
        // Failed speaks of the storage as a whole and Skipped of single values. A bad value must
        // end up in the second without raising the first.
        EXPECT_FALSE(p.LastRestore(ssMain).Failed);
        const auto& skipped = p.LastRestore(ssMain).Skipped;
        if (c.SkippedKey) {
            ASSERT_EQ(skipped.size(), 1u);
            // A result of 0 from rfind with position 0 means "starts with", so the reason that
            // follows the key can be reworded without breaking the test.
            EXPECT_EQ(skipped[0].rfind(c.SkippedKey, 0), 0u) << skipped[0];
            // The three defaults are checked in each case, not just the one attacked by the bad
            // line, so a bad value that lands in another row is noticed too.
            EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_wetDarkening), 0.2f);
            EXPECT_EQ(m.Index(S::ComboBox_Texture_Precision), 1);
            EXPECT_TRUE(m.Bool(S::CheckBox_Scissoring));
        } else {
            EXPECT_TRUE(skipped.empty());
            EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_wetDarkening), 0.3f);
        }
        ASSERT_TRUE(p.SaveAll());
        EXPECT_NE(ReadAll(dir / "L.cfg").find("Keep=1"), std::string::npos);
    }
}

// The layers page keeps its sections' roll-up states, its scroll position and the snap-down mode in
// its own section; a value that cannot be read takes the default, and the stored mode decides the
// snap-down menu's check even where the checks stored beside it say otherwise.
TEST(SettingsPersistence, TheLayersPageKeepsItsLayoutAndSnapDownModeAndBadValuesTakeDefaults) {
    using L = TLayersCtl;
    auto key = [](const char* k) { return ScramblePropertyName(k); };
    struct TCase {
        const char* Name;
        std::string Values;
        bool LayersUp, UnderlayUp;
        int Scroll;
        TSnapDownMode Mode;
    };
    // These checks say "all layers", the opposite of the mode expected in the two bad cases. If
    // the checks decided instead of the mode, those cases would end with sdAllLayers.
    const std::string allLayersChecked = key("AllLayers1.Checked") + "=TRUE\n" + key("ShiftbyOne1.Checked") + "=FALSE\n";
    // In "unreadable", "maybe" and "2" are no switch values, -5 is no scroll position and 7 is no
    // mode, so the result is false, true, 0 and sdOneLayer: each row's own default. "As left" uses
    // valid values that differ from those defaults.
    const TCase cases[] = {
        {"as left",
         key("scExPanel_Layers.RollUpState") + "=TRUE\n" + key("scExPanel_Underlay.RollUpState") + "=FALSE\n" +
             key("ScrollPos") + "=120\n" + key("SnapDownMode") + "=1\n",
         true, false, 120, sdAllLayers},
        {"unreadable",
         allLayersChecked + key("scExPanel_Layers.RollUpState") + "=maybe\n" +
             key("scExPanel_Underlay.RollUpState") + "=2\n" + key("ScrollPos") + "=-5\n" + key("SnapDownMode") +
             "=7\n",
         false, true, 0, sdOneLayer},
        {"not a number", allLayersChecked + key("SnapDownMode") + "=all\n" + key("ScrollPos") + "=top\n", false,
         true, 0, sdOneLayer},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path dir = FreshFolder("layerspage");
        WriteAll(dir / "L.cfg", "[FrLayers]\n" + c.Values);
        TSettingsModel m;
        TLayersPanelValues layers(m);
        // The rows alone do not settle the mode; ApplyRestored does that from what was read. The
        // callback must be set before RestoreAll, and it refers to the panel values, which
        // therefore have to live as long as the model may call it.
        m.SetAfterRestore(TSettingOwner::soLayers, TSettingStore::stMain, [&layers] { layers.ApplyRestored(false); });
        TSettingsPersistence p(m, dir);
        // Ties the layers rows to their own section. Without this call before RestoreAll, nothing
        // would read "[FrLayers]" for them.
        p.RegisterPageStorage(TSettingOwner::soLayers, "FrLayers");
        p.RestoreAll(false);
        EXPECT_EQ(m.Bool(L::scExPanel_Layers), c.LayersUp);
        EXPECT_EQ(m.Bool(L::scExPanel_Underlay), c.UnderlayUp);
        EXPECT_EQ(m.Int(L::ScrollPos), c.Scroll);
        EXPECT_EQ(layers.SnapDownMode(), c.Mode);
        // The two menu checks must follow the mode and exclude each other, even in the cases where
        // the file stored them the other way round.
        EXPECT_EQ(m.Bool(L::ShiftbyOne1), c.Mode == sdOneLayer);
        EXPECT_EQ(m.Bool(L::AllLayers1), c.Mode == sdAllLayers);

        // A mode chosen now is written and comes back.
        layers.SetSnapDownMode(sdAllLayers);
        m.SetBool(L::scExPanel_Layers_Controls, false);
        ASSERT_TRUE(p.SaveAll());
        // A second model and persistence stand for the next start. They need the same callback and
        // page registration, since neither is kept in the file.
        TSettingsModel again;
        TLayersPanelValues againLayers(again);
        again.SetAfterRestore(TSettingOwner::soLayers, TSettingStore::stMain,
                              [&againLayers] { againLayers.ApplyRestored(false); });
        TSettingsPersistence q(again, dir);
        q.RegisterPageStorage(TSettingOwner::soLayers, "FrLayers");
        q.RestoreAll(false);
        EXPECT_EQ(againLayers.SnapDownMode(), sdAllLayers);
        EXPECT_FALSE(again.Bool(L::scExPanel_Layers_Controls));
        // The scroll position was not touched since the first restore: 120 survives in the first
        // case, and the default 0 that replaced a bad value is what comes back in the others.
        EXPECT_EQ(again.Int(L::ScrollPos), c.Scroll);
    }
}

// Two kinds of damage: bytes that can be read but make no sense, and a file that cannot be read.
// Both give defaults, but only the second makes SaveAll report a failure.
TEST(SettingsPersistence, GarbageAndUnreadableFilesGiveDefaultsAndAreNotOverwritten) {
    {
        const fs::path dir = FreshFolder("garbage");
        std::string garbage;
        // A fixed formula gives the same bytes in each run, so a failure can be repeated. As 7919
        // is odd, the low byte goes through the 256 values before repeating, so zero bytes, line
        // breaks, "[" and "=" all occur.
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919 + 13) & 0xFF);
        WriteAll(dir / "L.cfg", garbage);
        // The length is passed because the text begins with zero bytes, at which a plain C string
        // would end. 22 bytes reach just past the "x", so the file ends without a line break.
        WriteAll(dir / "L_extra.cfg", std::string("\0\0\xff[Form\nSettings]=\n=x\n", 22));
        TSettingsModel m;
        TSettingsPersistence p(m, dir);
        p.RestoreAll(true);
        EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_wetDarkening), 0.2f);
        EXPECT_TRUE(p.SaveAll());
    }
    {
        // A folder where the file should be cannot be read: the defaults are used and it stays.
        const fs::path dir = FreshFolder("unreadable");
        // A folder in the file's place defeats both reading and writing whatever rights the test's
        // user has, which removing permissions would not do for root.
        fs::create_directories(dir / "L.cfg");
        TSettingsModel m;
        TSettingsPersistence p(m, dir);
        p.RestoreAll(true);
        EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_wetDarkening), 0.2f);
        // The save reports the failure, yet the casual file is still written, as the last check of
        // this block shows: one storage's trouble does not hold back the other.
        EXPECT_FALSE(p.SaveAll());
        EXPECT_TRUE(fs::is_directory(dir / "L.cfg"));
        EXPECT_FALSE(p.MainIni().UpdateFile()) << "a placement storage cannot write over it either";
        EXPECT_TRUE(fs::exists(dir / "L_extra.cfg"));
    }
}

// ---- restore order, sequences, failures -------------------------------------------------------------

TEST(SettingsPersistence, SequencesRunInTheirListedOrder) {
    // The expected order is built from RestoreSequence itself, so the test checks that RestoreAll
    // follows that list, not what the list contains.
    const fs::path dir = FreshFolder("sequence");
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "normal");
        TSettingsModel m;
        TSettingsPersistence p(m, dir);
        std::vector<std::string> log;
        std::vector<std::string> want;
        p.OnRestorePlacement = [&] { log.push_back("placement"); };
        p.IsDeveloperLevel = [&] { return developer; };
        want.push_back("placement");
        // The loops give the expected order: main before its values, main after, casual before,
        // casual after, with the placement ahead of them.
        for (auto storage : {ssMain, ssCasual})
            for (bool after : {false, true})
                for (const TRestoreStep& s : RestoreSequence(storage, after)) {
                    // The name is copied into the handler because it runs later, in RestoreAll,
                    // when the loop's step is gone.
                    if (s.Kind == TRestoreStepKind::rkWindow)
                        p.RegisterWindowHandler(s.Name, [&log, n = s.Name] { log.push_back(n); });
                    if (s.Kind == TRestoreStepKind::rkRow)
                        m.OnChange(m.Resolve(std::string("FormSettings.") + s.Name),
                                   [&log, n = s.Name](TSettingId) { log.push_back(n); });
                    // Handlers are registered for developer steps at either level, but such a step
                    // is expected only at developer level. Steps of other kinds log nothing and so
                    // are not expected.
                    if ((s.Kind == TRestoreStepKind::rkWindow || s.Kind == TRestoreStepKind::rkRow) &&
                        (!s.DeveloperOnly || developer))
                        want.push_back(s.Name);
                }
        // Rows' handlers may run again when the sequence sets them; keep only the sequence's own calls.
        p.RestoreAll(true);
        std::vector<std::string> seen;
        size_t w = 0;
        // Walks the log once and takes an entry only when it is the next one wanted. A log of
        // placement, A, A, B against placement, A, B passes, as the second A is passed over. If B
        // came only before A, the walk would stop waiting for B and the result would be too short.
        for (const std::string& n : log)
            if (w < want.size() && n == want[w]) {
                seen.push_back(n);
                ++w;
            }
        EXPECT_EQ(seen, want);
        // The walk above ignores extra calls, so it would miss a developer step that ran at normal
        // level. This count catches that, and a second run at developer level too.
        EXPECT_EQ(std::count(log.begin(), log.end(), "CheckBox_Debug_Skeleton"), developer ? 1 : 0);
        // Everything bound: only the named values' window handlers are left for the self-check.
        for (const std::string& e : p.EmptyHandlers())
            EXPECT_NE(e.find(" value: "), std::string::npos) << e;
    }
}

TEST(SettingsPersistence, FirstRunRulesAndTheCasualCopyOfTheBrushDetails) {
    const fs::path dir = FreshFolder("firstrun");
    // This file is there in both passes. The first-run rules depend on the argument to RestoreAll,
    // not on which files are found.
    WriteAll(dir / "L_extra.cfg", "[FormSettings]\nFrameSlider_UI_Brush_Details.Value=4\n");
    for (bool existed : {false, true}) {
        TSettingsModel m;
        TSettingsPersistence p(m, dir);
        p.RestoreAll(existed);
        // The pass count is 3 when settings existed and 6 on a first run. The page and the brush
        // details come out the same either way.
        EXPECT_EQ(m.Int(S::SpinEdit_Blur_Pass_Count), existed ? 3 : 6);
        EXPECT_EQ(m.Index(S::PageControlMain), 4);
        // The file holds only the slider's 4; the combo gets it from the restore sequence, which
        // copies the slider's value into it.
        EXPECT_EQ(m.Index(S::ComboBox_BrushDetails), 4);
    }
    // The slider's last step (6) has no item in the combo: the combo keeps its value, no box.
    WriteAll(dir / "L_extra.cfg",
             "[FormSettings]\nFrameSlider_UI_Brush_Details.Value=6\nComboBox_BrushDetails.ItemIndex=3\n");
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    // Turns any error box into a test failure: a value the combo has no item for must be listed as
    // skipped, not shown to the user.
    p.OnRestoreError = [](const std::string& text) { ADD_FAILURE() << text; };
    p.RestoreAll(true);
    EXPECT_EQ(m.Index(S::ComboBox_BrushDetails), 3);
    ASSERT_EQ(p.LastRestore(ssCasual).Skipped.size(), 1u);
    EXPECT_EQ(p.LastRestore(ssCasual).Skipped[0].rfind("ComboBox_BrushDetails: no item 6", 0), 0u);
}

TEST(SettingsPersistence, EachFailingStorageGetsItsOwnBoxAndTheNextStillRestores) {
    const fs::path dir = FreshFolder("failing");
    WriteAll(dir / "L_extra.cfg", "[FormSettings]\nFrameSlider_Cursor_Size.Value=4\n");
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    std::vector<std::string> boxes;
    bool mainAfterRan = false;
    p.OnRestoreError = [&](const std::string& text) { boxes.push_back(text); };
    p.OnRestorePlacement = [] { throw std::runtime_error("no placement"); };
    p.RegisterWindowHandler("CheckBox_Brush_Easy_Wetness_LevelsClick",
                            [] { throw std::runtime_error("boom"); });
    // This row's handler comes after the failing one in the main sequence. It must not run, since
    // an exception ends the rest of that storage's restore.
    m.OnChange(S::ComboBoxEx_Advection_Scheme, [&](TSettingId) { mainAfterRan = true; });
    p.RestoreAll(true);
    // Two failures give two boxes in restore order, each naming its storage and then the
    // exception's text. The casual size of 4 checked below shows that the third storage still ran.
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"FormSettings.JvBaseStorage.RestoreFormPlacement: no placement",
                                        "FormSettings.JvFormStorage.RestoreFormPlacement: boom"}));
    EXPECT_FALSE(mainAfterRan);
    EXPECT_FLOAT_EQ(m.Float(S::FrameSlider_Cursor_Size), 4.f);

    // Without a window to show it, the program's prompter shows the box.
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    // The throwing handlers are still registered, so the second restore fails in the same two
    // places, and with no callback the messages go to the prompter.
    p.OnRestoreError = nullptr;
    p.RestoreAll(true);
    // An ASSERT, because the second record is read by index below.
    ASSERT_EQ(prompter.Records().size(), 2u);
    EXPECT_EQ(prompter.Records()[1].MsgKind, TMsgKind::mkError);
    EXPECT_EQ(prompter.Records()[1].Text, "FormSettings.JvFormStorage.RestoreFormPlacement: boom");
}

TEST(SettingsPersistence, NamedValuesReachTheirHandlersWithTheDefaultWhenAbsent) {
    const fs::path dir = FreshFolder("named");
    // One value is a number, one a switch word and one not a number at all; two more of the
    // registered names are left out of the file.
    WriteAll(dir / "L.cfg", "[FormSettings]\n" + ScramblePropertyName("GeometricAidAngle") + "=45.5\n" +
                                ScramblePropertyName("rawUnit") + "=TRUE\n" +
                                ScramblePropertyName("UserMode") + "=two\n");
    TSettingsModel m;
    TSettingsPersistence p(m, dir);
    std::map<std::string, double> got;
    for (const char* n : {"EasyWetnessLevel", "GeometricAidAngle", "rawUnit", "UserMode", "MainTabIndex"})
        p.RegisterNamedValue(ssMain, n, {{}, [&got, n](double v) { got[n] = v; }});
    p.RestoreAll(true);
    // The absent names arrive with their defaults, 0 and 4, and TRUE arrives as 1. "UserMode" is
    // missing from the map because its handler is not called for a value that cannot be read; it
    // is reported as skipped instead.
    EXPECT_EQ(
        got, (std::map<std::string, double>{
                 {"EasyWetnessLevel", 0}, {"GeometricAidAngle", 45.5}, {"rawUnit", 1}, {"MainTabIndex", 4}}));
    ASSERT_EQ(p.LastRestore(ssMain).Skipped.size(), 1u);
    EXPECT_EQ(p.LastRestore(ssMain).Skipped[0].rfind("UserMode: ", 0), 0u);

    // The language is written plainly, beside the scrambled keys, and never restored.
    p.RegisterNamedValue(ssMain, "UILanguage", {[] { return std::optional<double>(7); }, {}});
    ASSERT_TRUE(p.SaveAll());
    EXPECT_NE(ReadAll(dir / "L.cfg").find("UILanguage=7"), std::string::npos);
}

// ---- placements -------------------------------------------------------------------------------------

TEST(Placement, AWindowOffEveryScreenComesBackOntoThePrimaryAndNoneIsLargerThanItsScreen) {
    // Rectangles are left, top, width, height. The second screen starts where the primary ends, at
    // 1600, and is 24 pixels taller, so a height can fit one and not the other.
    const TPlacementRect primary{0, 0, 1600, 1000}, second{1600, 0, 1280, 1024};
    const TPlacementRect screens[] = {primary, second};
    struct TCase {
        const char* Name;
        TPlacementRect In, Want;
    };
    // A window right of the screens goes to 1600 - 265 = 1335, and one far below to 1000 - 800 =
    // 200. At x 1590 it has 10 pixels on the primary but 255 on the second screen, so it stays; at
    // -255 just 10 pixels show anywhere, so it moves to 0. A height of 1400 on the second screen
    // is cut to 1024 and the top moved from 20 to 0.
    const TCase cases[] = {
        {"inside the primary", {100, 100, 265, 800}, {100, 100, 265, 800}},
        {"on the second screen", {2000, 50, 265, 900}, {2000, 50, 265, 900}},
        {"mostly off, a grip still showing", {1560, 900, 265, 800}, {1560, 900, 265, 800}},
        {"right of every screen", {5000, 100, 265, 800}, {1335, 100, 265, 800}},
        {"above every screen", {100, -3000, 265, 800}, {100, 0, 265, 800}},
        {"far left and below", {-9000, 9000, 265, 800}, {0, 200, 265, 800}},
        {"larger than the primary", {-5000, -5000, 4000, 3000}, {0, 0, 1600, 1000}},
        {"only 10 pixels showing", {1590, 100, 265, 800}, {1590, 100, 265, 800}}, // on the second screen
        {"a sliver of 10 pixels", {-255, 100, 265, 800}, {0, 100, 265, 800}},
        // stored at scale 1, restored on a screen at scale 2 (half the logical pixels)
        {"taller than the screen it shows on", {1335, 0, 265, 1000}, {1335, 0, 265, 1000}},
        {"taller than the screen it shows on", {1700, 20, 265, 1400}, {1700, 0, 265, 1024}},
        {"wider and taller", {100, 100, 2000, 1200}, {0, 0, 1600, 1000}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BringOntoScreens(c.In, screens, primary), c.Want) << c.Name;
}

// ---- "Language.ini" ---------------------------------------------------------------------------------

TEST(LanguageFile, OnlyALanguageIndexIsRead) {
    const fs::path dir = FreshFolder("language");
    EXPECT_EQ(TSettingsPersistence::LoadLanguageToINIFile(dir), -1) << "no file";
    // Indexes 0 to 11 are accepted. 12 is the first one past the end, and text, fractions and an
    // empty value give -1 just as a missing file does, so a caller has one result to check for.
    const std::pair<const char*, int> cases[] = {{"3", 3},     {"0", 0},    {"11", 11},
                                                 {"-5", -1},   {"99", -1},  {"12", -1},
                                                 {"text", -1}, {"2.5", -1}, {"", -1}};
    for (const auto& [text, want] : cases) {
        WriteAll(dir / "Language.ini", std::string("[Main]\nLang=") + text + "\n");
        EXPECT_EQ(TSettingsPersistence::LoadLanguageToINIFile(dir), want) << text;
    }
    // Saves over the file left by the last case, whose value was empty, so the 5 read back can
    // only come from this call.
    ASSERT_TRUE(TSettingsPersistence::SaveLanguageToINIFile(dir, 5));
    EXPECT_EQ(TSettingsPersistence::LoadLanguageToINIFile(dir), 5);
    EXPECT_NE(ReadAll(dir / "Language.ini").find("[Main]"), std::string::npos);
}

} // namespace
} // namespace lw
