// Pen profiles as pens come and go: each new pen's profile and association name, the switch from the
// second pen on, the brush values a profile gives back only while pens switch, and the brush tilt a
// pen without tilt of its own keeps in its profile.
#include "uPenIDProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "uConsole.h"
#include "uPenID.h"
#include "uProfileManager.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using S = TSettingsCtl;

// Drives the pen profiles with a real profile manager on a scratch folder, while plain fields
// stand in for the brush. Use() gives Pen an identity; the change travels through the global
// PenIDSwitcher to Profiles and Manager, and the tests read the outcome from Model's labels, the
// brush fields and the Applied list. SetUp must fill in the host functions and initialise the
// manager before Attach joins them. Console and PenIDSwitcher are globals shared with other tests,
// so TearDown resets both.
class PenProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        Console = &Log;
        Log.InDebugMode = true; // the creation line is a debug line
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = test::TempHome() / "pen-profiles" / info->name();
        // The tilt test runs SetUp again for each case, so a manager from the previous case has to
        // go before its folder is deleted below.
        Manager.reset(); // it writes its file as it goes
        // Each tilt case ends on pen 0xB1 and the next begins with it; a new pen object makes that
        // first Use() a change of identity again.
        Pen = TWacomPenID{};
        fs::remove_all(Root);
        fs::create_directories(Root / "Config");
        // Replaced before Attach, since anything Attach stores in the switcher would be lost if it
        // were replaced afterwards. It also ends the multi-pen mode left by an earlier case.
        PenIDSwitcher = TPenIDSwitcher{};
        Manager = std::make_unique<TProfileManager>("PenIDProfileManager");
        Manager->Init("PenID", Root / "Config", "", "", false); // no factory file
        TPenIDProfilesHost& h = Profiles.Host;
        h.BrushPitch = [this] { return Pitch; };
        h.BrushRoll = [this] { return Roll; };
        h.SetBrushPitchRoll = [this](float p, float r) {
            Pitch = p;
            Roll = r;
        };
        h.StylusHasTilt = [this] { return PenTilt; };
        h.BrushTiltControl = [this] { return TiltControl; };
        h.EasyWetnessLevel = [this] { return Level; };
        h.SetEasyWetnessLevel = [this](int v) { Level = v; };
        h.AdjustmentMode = [this] { return Adjustment; };
        h.SetAdjustmentMode = [this](int v) { Adjustment = v; };
        h.ApplyBrushPreset = [this](const std::string& n) { Applied.push_back("brush " + n); };
        h.ApplyColorPreset = [this](const std::string& n) { Applied.push_back("colour " + n); };
        Profiles.Attach(*Manager, PenIDSwitcher);
    }
    void TearDown() override {
        // The switcher outlives the fixture, while the functions behind Profiles capture members
        // that are about to be destroyed.
        PenIDSwitcher = TPenIDSwitcher{};
        Console = nullptr;
    }
    void Use(uint64_t Id) { Pen.SetPenID(Id); }
    std::string Name() const { return Model.Text(S::Edit_PenID_DisplayName); }

    TConsole Log;
    fs::path Root;
    TSettingsModel Model;
    std::unique_ptr<TProfileManager> Manager;
    // The mode is asked for at each call rather than copied, so the change made by the second pen
    // is seen at once. Model is declared earlier because the constructor takes it.
    TPenIDProfiles Profiles{Model, [] { return PenIDSwitcher.MultiPenMode; }};
    TWacomPenID Pen;
    float Pitch = 0, Roll = 0;
    bool PenTilt = false;
    int TiltControl = 0;
    int Level = 0, Adjustment = 0;
    std::vector<std::string> Applied;
};

TEST_F(PenProfiles, EachNewPenGetsItsProfileAndTheSecondStartsTheSwitching) {
    // The count grows for an identity not seen before: 0x1001 coming back in the third row leaves
    // it at 2. Presets are applied from the second row on, the brush before the colour.
    const struct {
        uint64_t Pen;
        int Profiles;
        const char* Name;
        bool Multi;
        std::vector<std::string> Applied;
    } steps[] = {
        {0x1001, 1, "[ID] Pen 1", false, {}},
        {0x1002, 2, "[ID] Pen 2", true, {"brush [ID] Pen 2", "colour [ID] Pen 2"}},
        {0x1001, 2, "[ID] Pen 1", true, {"brush [ID] Pen 1", "colour [ID] Pen 1"}},
        {0x1003, 3, "[ID] Pen 3", true, {"brush [ID] Pen 3", "colour [ID] Pen 3"}},
        {0x1004, 4, "[ID] Pen 4", true, {"brush [ID] Pen 4", "colour [ID] Pen 4"}},
        {0x1005, 5, "[ID] Pen 5", true, {"brush [ID] Pen 5", "colour [ID] Pen 5"}},
        {0x1006, 6, "[ID] Pen 6", true, {"brush [ID] Pen 6", "colour [ID] Pen 6"}},
        {0x1002, 6, "[ID] Pen 2", true, {"brush [ID] Pen 2", "colour [ID] Pen 2"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        Applied.clear();
        Use(s.Pen);
        EXPECT_EQ(Manager->ProfileCount(), s.Profiles);
        EXPECT_EQ(Name(), s.Name);
        EXPECT_EQ(PenIDSwitcher.MultiPenMode, s.Multi);
        EXPECT_EQ(Applied, s.Applied);
    }
    // The file holds every pen under its identity, each with its association name.
    std::stringstream file;
    file << std::ifstream(Root / "Config" / "PenID.cfg").rdbuf();
    // The identity is stored in hexadecimal without a prefix, so pen 0x1006 appears as 1006.
    EXPECT_NE(file.str().find("Name=1006"), std::string::npos);
    EXPECT_NE(file.str().find("Edit_PenID_DisplayName.Text=[ID] Pen 6"), std::string::npos) << file.str();
    bool logged = false;
    for (const std::string& l : Log.LineTexts())
        logged = logged || l == "OnCreateIDAssociation [ID] Pen 6";
    EXPECT_TRUE(logged);
}

// The pairs 4/1, 9/2 and 1/0 all differ, so a wrong result shows which moment it was taken from.
TEST_F(PenProfiles, WetnessAndAdjustmentComeBackOnlyWhilePensSwitch) {
    Level = 4;
    Adjustment = 1;
    Use(0xA1); // alone: its profile keeps 4 and 1
    Level = 9;
    Adjustment = 2;
    Manager->ReApplyProfile(); // one pen: its profile's values stay with the pen, not the brush
    EXPECT_EQ(Level, 9);
    EXPECT_EQ(Adjustment, 2);
    Use(0xA2); // the second pen starts from the brush as it is (9, 2); the first keeps its 4, 1
    // These changes belong to the second pen and are stored when the first returns, so its own
    // return gives 1 and 0, not the 9 and 2 it started with.
    Level = 1;
    Adjustment = 0;
    Use(0xA1);
    EXPECT_EQ(Level, 4);
    EXPECT_EQ(Adjustment, 1);
    Use(0xA2);
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(Adjustment, 0);
}

TEST_F(PenProfiles, APenWithoutTiltKeepsTheBrushTiltInItsProfile) {
    // The brush tilt is kept when the pen has none or when the control is 2; with a tilting pen,
    // controls 0 and 1 leave it out.
    const struct {
        const char* Case;
        bool PenTilt;
        int Control;
        bool Kept;
    } cases[] = {
        {"no tilt from the pen", false, 0, true},
        {"the mouse tilts the brush", true, 2, true},
        {"the pen tilts the brush", true, 0, false},
        {"a phone tilts the brush", true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The framework has already called SetUp once; calling it again gives each case an empty
        // folder and a new manager.
        SetUp();
        // SetUp does not renew Model, so the "30.3" of a kept case would still stand in the label
        // when a later case expects "0".
        Model.SetText(S::Label_PenID_TiltX, "0");
        Model.SetText(S::Label_PenID_TiltY, "0");
        PenTilt = c.PenTilt;
        TiltControl = c.Control;
        Pitch = 30.3f;
        Roll = -12.5f;
        Use(0xB1);
        Use(0xB2); // the first pen's profile is written as the second comes
        // The brush moves on under the second pen. When 0xB1 returns, a kept tilt replaces 5 and 6
        // with 30.3 and -12.5; otherwise 5 and 6 stay.
        Pitch = 5;
        Roll = 6;
        Use(0xB1);
        EXPECT_FLOAT_EQ(Pitch, c.Kept ? 30.3f : 5.0f);
        EXPECT_FLOAT_EQ(Roll, c.Kept ? -12.5f : 6.0f);
        EXPECT_EQ(Model.Text(S::Label_PenID_TiltX), c.Kept ? "30.3" : "0");
        TearDown();
    }
}

TEST_F(PenProfiles, TiltLabelsAreReadWithEitherSeparatorAndTextKeepsTheAngle) {
    // The angles start at 1 and 2 in each row, so an unreadable label shows as an unchanged value.
    // The labels are read separately: "steep" leaves the pitch at 1 while "4" still sets the roll.
    // "nan" counts as unreadable, though common number parsers accept it.
    const struct {
        const char* X;
        const char* Y;
        float Pitch, Roll;
    } cases[] = {
        {"12.5", "-3", 12.5f, -3.0f},
        {"12,5", " 7,25 ", 12.5f, 7.25f},
        {"steep", "4", 1.0f, 4.0f},
        {"", "nan", 1.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.X) + " / " + c.Y);
        Pitch = 1;
        Roll = 2;
        Model.SetText(S::Label_PenID_TiltX, c.X);
        Model.SetText(S::Label_PenID_TiltY, c.Y);
        // Called directly and without a pen, so the switcher is still in single-pen mode and the
        // labels are applied all the same.
        Profiles.OnApplyIDAssociation({});
        EXPECT_FLOAT_EQ(Pitch, c.Pitch);
        EXPECT_FLOAT_EQ(Roll, c.Roll);
    }
    // Angles are written with one decimal; -0.04 rounds to zero but keeps its sign.
    EXPECT_EQ(TPenIDProfiles::FormatAngle(-0.04f), "-0.0");
}

} // namespace
} // namespace lw
