// The brush display level: the six levels' switches, the forced level while a pointer is down, the
// same level again, and the limit the system settings put on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uBrushUILevel.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

using S = TSettingsCtl;

struct Fixture : ::testing::Test {
    TSettingsModel M;
    TBrushUILevel L{M};
    std::vector<std::string> Log;
    bool Dot = false, Indicative = false, Fader = false, CacheLayer = false;
    TBrushTuftShader Shader = btsOutline;
    int ParamChanges = 0;
    void SetUp() override {
        L.Host.SetDotCursorVisible = [this](bool v) { Dot = v; };
        L.Host.SetHandleIndicativeOnly = [this](bool v) { Indicative = v; };
        L.Host.SetTuftShader = [this](TBrushTuftShader s) { Shader = s; };
        L.Host.SetFaderEnabled = [this](bool v) { Fader = v; };
        L.Host.SetCacheNeedsBrushLayer = [this](bool v) { CacheLayer = v; };
        L.Host.BrushParamChanged = [this](int, bool) { ++ParamChanges; };
        L.Host.Console = [this](const std::string& t, int) { Log.push_back(t); };
        L.Bind();
    }
};

TEST_F(Fixture, EachLevelSetsItsRowOfSwitches) {
    const struct {
        bool Hidden, Handle, Indicative, Transparency;
        TBrushTuftShader Shader;
        bool Dot;
    } rows[6] = {{true, false, true, false, btsSimple, false}, {true, false, true, false, btsSimple, true},
                 {false, false, true, false, btsSimple, true}, {false, false, true, true, btsOutline, true},
                 {false, true, true, true, btsOutline, true},  {false, true, false, true, btsOutline, true}};
    for (int level : {5, 0, 3, 1, 4, 2}) {
        SCOPED_TRACE(level);
        M.SetIndex(S::ComboBox_BrushDetails, level);
        EXPECT_EQ(L.Level(), level);
        EXPECT_EQ(M.Float(S::FrameSlider_UI_Brush_Details), float(level));
        EXPECT_EQ(M.Bool(S::CheckBox_Force_Hidden_Brush), rows[level].Hidden);
        EXPECT_EQ(M.Bool(S::CheckBox_Display_Handle), rows[level].Handle);
        EXPECT_FALSE(M.Bool(S::CheckBox_Shadow));
        EXPECT_EQ(M.Bool(S::CheckBox_Brush_Correct_Transparency), rows[level].Transparency);
        EXPECT_EQ(Indicative, rows[level].Indicative);
        EXPECT_EQ(Shader, rows[level].Shader);
        EXPECT_EQ(Dot, rows[level].Dot);
        EXPECT_EQ(Fader, level >= 2);
        EXPECT_EQ(CacheLayer, level >= 3);
        EXPECT_EQ(M.Enabled(S::CheckBox_Brush_Vis_Checker), level == 2);
        EXPECT_EQ(M.Enabled(S::CheckBox_Brush_Vis_Tex), level >= 3);
        EXPECT_EQ(M.Enabled(S::CheckBox_Brush_Correct_Transparency), level >= 3);
        EXPECT_EQ(Log.back(), "BrushUI = " + std::to_string(level) + " | Brush display: " +
                                  BrushUILevelRow(level).Name);
    }
}

TEST_F(Fixture, TheSameLevelAgainChangesAndLogsNothingUnlessForced) {
    M.SetIndex(S::ComboBox_BrushDetails, 4);
    const size_t lines = Log.size();
    const int changes = ParamChanges;
    M.SetIndex(S::ComboBox_BrushDetails, 4); // the combo notifies on every write
    EXPECT_EQ(Log.size(), lines);
    EXPECT_EQ(ParamChanges, changes);
    L.SetBrushUILevel(4, false, true);
    EXPECT_EQ(ParamChanges, changes + 1);
    EXPECT_EQ(Log.size(), lines); // applied again, but no change to log
}

TEST_F(Fixture, APointerDownForcesADetailedLevelUntilItIsReleased) {
    M.SetIndex(S::ComboBox_BrushDetails, 1);
    L.ForceDisplayBrushUILevel(true);
    EXPECT_EQ(L.Level(), 4);
    EXPECT_TRUE(L.Forced());
    EXPECT_TRUE(M.Bool(S::CheckBox_Display_Handle));
    L.ForceDisplayBrushUILevel(false);
    EXPECT_EQ(L.Level(), 1);
    EXPECT_FALSE(L.Forced());
    EXPECT_EQ(M.Index(S::ComboBox_BrushDetails), 1); // the user's choice is kept

    M.SetIndex(S::ComboBox_BrushDetails, 5);
    L.ForceDisplayBrushUILevel(true);
    EXPECT_EQ(L.Level(), 5);
    L.ForceDisplayBrushUILevel(false);
    EXPECT_EQ(L.Level(), 5);

    // A release with nothing forced does nothing, not even a log line.
    const size_t lines = Log.size();
    L.ForceDisplayBrushUILevel(false);
    EXPECT_EQ(Log.size(), lines);
}

TEST_F(Fixture, TheSystemSettingsKeepTheLevelLow) {
    M.SetIndex(S::ComboBox_BrushDetails, 5);
    L.AvoidUsingDetailedBrushVis();
    EXPECT_EQ(M.Index(S::ComboBox_BrushDetails), 2);
    EXPECT_EQ(L.Level(), 2);
    M.SetIndex(S::ComboBox_BrushDetails, 1);
    L.AvoidUsingDetailedBrushVis();
    EXPECT_EQ(L.Level(), 1);
}

TEST_F(Fixture, ALevelOutsideTheTableKeepsOnlyTheCommonSwitches) {
    M.SetIndex(S::ComboBox_BrushDetails, 0);
    L.SetBrushUILevel(9, false, false);
    EXPECT_TRUE(Dot);
    EXPECT_FALSE(M.Bool(S::CheckBox_Force_Hidden_Brush));
    EXPECT_TRUE(M.Bool(S::CheckBox_Display_Handle));
    EXPECT_TRUE(Indicative);
}

} // namespace
} // namespace lw
