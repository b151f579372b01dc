// The program's start-up creates the panels' preset managers: a first run copies the factory preset
// files (and the paper data folders) into the user's configuration folder without a question, and
// quitting writes each set's state.
#include <gtest/gtest.h>

#include "AppRunner.h"
#include "TestSupport.h"
#include "uIniFile.h"

using namespace lw::test;
namespace fs = std::filesystem;

TEST(PresetStart, AFirstRunGetsTheFactorySetsAndQuitWritesTheirState) {
    TAppRun run(TempHome() / "presets");
    run.Answers("100\n"); // the language chooser
    ASSERT_EQ(run.Run(), 0);
    const fs::path config = run.UserData() / "Config";
    for (const char* kind : {"Colors", "Brush", "Paper", "PaperUsage", "SFX", "OilPaint", "ColorSpace"}) {
        const lw::TIniFile ini(config / (std::string(kind) + ".cfg"));
        EXPECT_GE(ini.ReadInteger("Main", "Profile Count", -1), 1) << kind;
        EXPECT_EQ(ini.ReadInteger("Main", "Profile Last Used", -1), 0) << kind;
    }
    const lw::TIniFile paper(config / "Paper.cfg");
    EXPECT_EQ(paper.ReadString("Profile 1", "Name", ""), "ColdPress");
    EXPECT_TRUE(fs::is_regular_file(config / "Data/Paper/ColdPress/PaperData1.qim"));
    const std::string asked = run.Asked();
    EXPECT_EQ(asked.find("is empty"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("Error"), std::string::npos) << asked;
}
