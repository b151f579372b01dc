// The settings window's own preset storages on their rows: the brush-pen sensor profile through a
// preset file and back, and a profile file written by hand with values that cannot all be taken.
#include "uRowProfileStorage.h"

#include "TestSupport.h"
#include "uConsole.h"
#include "uProfileManager.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;

class RowProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the global console at this fixture's log, which Logged then searches. TearDown
        // sets it back to null before Log is destroyed, so no dangling pointer is left behind.
        Console = &Log;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = test::TempHome() / "row-profiles" / info->name();
        fs::remove_all(Root);
        fs::create_directories(Root / "Config");
        fs::create_directories(Root / "Default");
    }
    void TearDown() override { Console = nullptr; }
    // A first start finds no file, so the question about an empty set is switched off to let it
    // pass without an answer. The manager keeps using Storage and saves as it is destroyed, so
    // each test declares the storage first.
    std::unique_ptr<TProfileManager> Open(TProfileStorage& Storage, const char* Type, bool LastUsed) {
        auto m = std::make_unique<TProfileManager>(std::string(Type) + "ProfileManager");
        m->AskForDefaultOnLoadingEmptySet = false;
        m->AddToBottom = true;
        m->Init(Type, Root / "Config", Root / "Default", "", false);
        m->InitialRestoreProfiles(&Storage, nullptr, false, LastUsed);
        return m;
    }
    bool Logged(const std::string& Part) {
        for (const std::string& l : Log.LineTexts())
            if (l.find(Part) != std::string::npos) return true;
        return false;
    }
    TConsole Log;
    fs::path Root;
};

TEST_F(RowProfiles, SensorProfilesComeBackFromTheirFileAfterARestart) {
    TSettingsModel model;
    TRowProfileStorage storage(model, BrushPenSensorRows());
    int applied = 0;
    storage.AfterRestore = [&applied] { ++applied; };
    {
        auto m = Open(storage, "BrushPenSensor", true);
        model.SetInt(S::scGPNumericEdit_BrushPen_Thres, 120);
        model.SetFloat(S::scGPNumericEdit_MappingScaleX, 1.25f);
        ASSERT_TRUE(m->AddDefaultProfile("Desk"));
        // These edits are made while Desk is current, yet they belong to Easel: adding takes the
        // model's present values into the new preset and leaves Desk at 120, as the last lines of
        // the test check. The scale of 1.25 carries over into both.
        model.SetInt(S::scGPNumericEdit_BrushPen_Thres, 80);
        model.SetInt(S::scGPNumericEdit_BrushPenSensorShiftY, -12);
        ASSERT_TRUE(m->AddDefaultProfile("Easel"));
    } // the last used profile ("Easel") is written as the manager goes
    std::stringstream file;
    file << std::ifstream(Root / "Config" / "BrushPenSensor.cfg").rdbuf();
    EXPECT_NE(file.str().find("scGPNumericEdit_BrushPen_Thres.Value=80"), std::string::npos) << file.str();
    EXPECT_NE(file.str().find("scGPNumericEdit_MappingScaleX.Value=1.25"), std::string::npos) << file.str();

    // A second model stands in for the program after a restart. It starts from its defaults, so 80
    // and -12 can come only from the file.
    TSettingsModel next;
    TRowProfileStorage again(next, BrushPenSensorRows());
    again.AfterRestore = [&applied] { ++applied; };
    // The first manager's storage may have raised the shared counter, so it is cleared to count
    // this start alone.
    applied = 0;
    auto m = Open(again, "BrushPenSensor", true);
    EXPECT_EQ(applied, 1) << "the last used profile comes back, its handlers run once";
    EXPECT_EQ(next.Int(S::scGPNumericEdit_BrushPen_Thres), 80);
    EXPECT_EQ(next.Int(S::scGPNumericEdit_BrushPenSensorShiftY), -12);
    EXPECT_FLOAT_EQ(next.Float(S::scGPNumericEdit_MappingScaleX), 1.25f);
    m->SetCurrentProfile("Desk");
    EXPECT_EQ(next.Int(S::scGPNumericEdit_BrushPen_Thres), 120);
    // Desk was stored before the shift was set to -12, so switching to it brings the 0 of that
    // moment back.
    EXPECT_EQ(next.Int(S::scGPNumericEdit_BrushPenSensorShiftY), 0);
}

TEST_F(RowProfiles, ValuesThatCannotBeTakenAreClampedOrSkippedAndTheRestApplies) {
    std::ofstream(Root / "Config" / "BrushPenSensor.cfg") << "[Main]\nProfile Count=1\nProfile Last Used=0\n"
                                                             "[Profile 0]\nName=Hand\n"
                                                             "scGPNumericEdit_BrushPen_Thres.Value=9999\n"
                                                             "scGPNumericEdit_BrushPenObjRecogMin.Value=lots\n"
                                                             "scGPNumericEdit_BrushPenObjRecogMax.Value=1500\n"
                                                             "scGPNumericEdit_BrushPenSensorShiftX.Value=-3,0\n"
                                                             "scGPNumericEdit_MappingScaleX.Value=nan\n"
                                                             "scGPNumericEdit_MappingScaleY.Value=0\n";
    TSettingsModel model;
    // Both rows get values of their own beforehand, so a row that is left alone can be told from
    // one that was given some other number. MinAgeToSend has no line in the file at all.
    model.SetInt(S::scGPNumericEdit_BrushPenObjRecogMin, 7);
    model.SetInt(S::scGPNumericEdit_MinAgeToSend, 4);
    TRowProfileStorage storage(model, BrushPenSensorRows());
    bool after = false;
    storage.AfterRestore = [&after] { after = true; };
    auto m = Open(storage, "BrushPenSensor", true);
    // A number outside the range is still used, moved to the nearest limit: 9999 becomes 2047 and
    // 0 becomes 0.1. Text that gives no usable number, such as "lots" or "nan", leaves the row as
    // it was.
    const struct {
        TSettingId Row;
        double Expected;
        const char* Why;
    } cases[] = {
        {S::scGPNumericEdit_BrushPen_Thres, 2047, "above the range: the maximum"},
        {S::scGPNumericEdit_BrushPenObjRecogMin, 7, "no number: kept"},
        {S::scGPNumericEdit_BrushPenObjRecogMax, 1500, "taken"},
        {S::scGPNumericEdit_BrushPenSensorShiftX, -3, "a comma decimal is read"},
        {S::scGPNumericEdit_MappingScaleX, 1, "NaN: kept"},
        {S::scGPNumericEdit_MappingScaleY, 0.1, "below the range: the minimum"},
        {S::scGPNumericEdit_MinAgeToSend, 4, "missing: kept"},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(float(model.Value(c.Row)), float(c.Expected)) << TSettingsModel::Def(c.Row).Name << ": " << c.Why;
    // The callback runs even though some values were refused, so whatever depends on it still
    // follows the rows that were taken.
    EXPECT_TRUE(after);
    EXPECT_TRUE(Logged("scGPNumericEdit_BrushPenObjRecogMin.Value"));
    EXPECT_TRUE(Logged("scGPNumericEdit_MappingScaleX.Value"));
    // A clamped value is logged just like a skipped one, so the user can find out that the file
    // was not taken literally.
    EXPECT_TRUE(Logged("scGPNumericEdit_BrushPen_Thres.Value"));
}

TEST_F(RowProfiles, TextRowsAndNamedValuesTravelWithTheRows) {
    TSettingsModel model;
    EXPECT_EQ(model.Text(S::Edit_PenID_DisplayName), "PenID Display Name") << "a text row's default";
    EXPECT_EQ(model.Text(S::Label_PenID_TiltX), "0");
    TRowProfileStorage storage(model, PenIDProfileRows());
    int level = 3;
    // A named value lets something outside the rows travel with them: a name, a getter that gives
    // its text and a setter that returns false when the text cannot be taken.
    storage.NamedValues.push_back({"WetnessLevel", [&level] { return std::to_string(level); },
                                   [&level](const std::string& t) {
                                       // The digits are checked before std::stoi, which throws on
                                       // text such as "six". Returning early leaves level
                                       // untouched.
                                       if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
                                           return false;
                                       level = std::stoi(t);
                                       return true;
                                   }});
    int saves = 0;
    // The hook changes a row, so it has to run before the rows are collected; only then does 12.5
    // appear in the saved list.
    storage.BeforeSave = [&] {
        ++saves;
        model.SetText(S::Label_PenID_TiltX, "12.5");
    };
    model.SetText(S::Edit_PenID_DisplayName, "Fine liner");
    const auto values = storage.SaveValues();
    EXPECT_EQ(saves, 1);
    // The order counts too: the rows come first, each key ending in the property it stores (Text,
    // Value or Caption), and the named values follow.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Edit_PenID_DisplayName.Text", "Fine liner"}, {"SpinEdit_PenID_LayerIndex.Value", "0"},
        {"Label_PenID_TiltX.Caption", "12.5"},          {"Label_PenID_TiltY.Caption", "0"},
        {"WetnessLevel", "3"}};
    EXPECT_EQ(values, expected);

    std::map<std::string, std::string> stored = {{"Edit_PenID_DisplayName.Text", "[ID] Pen 2"},
                                                 {"SpinEdit_PenID_LayerIndex.Value", "4"},
                                                 {"WetnessLevel", "six"}};
    // The lookup answers an unknown key with nullopt, which is how the storage learns that a key
    // is missing, as for the two tilt labels here. An empty string would be a stored value
    // instead.
    storage.RestoreValues([&stored](const std::string& k) -> std::optional<std::string> {
        const auto i = stored.find(k);
        return i == stored.end() ? std::nullopt : std::optional<std::string>(i->second);
    });
    EXPECT_EQ(model.Text(S::Edit_PenID_DisplayName), "[ID] Pen 2");
    EXPECT_EQ(model.Int(S::SpinEdit_PenID_LayerIndex), 4);
    EXPECT_EQ(level, 3) << "a named value that cannot be taken is skipped";
    EXPECT_TRUE(Logged("WetnessLevel"));
}

} // namespace
} // namespace lw
