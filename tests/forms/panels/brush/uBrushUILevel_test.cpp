// The brush display level: the six levels' switches, the brush-top marker that follows the level at
// once (bound to real brush visuals as the program binds it), the forced level while a pointer is
// down, the same level again, and the limit the system settings put on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uBrushDisplayBinding.h"
#include "uBrushUILevel.h"
#include "uBrushVisuals.h"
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
    TGLDummyCube Root{"Root"};
    TBrushVisuals V{Root, nullptr, nullptr};
    // The main window's brush shows: whether it moved to the view's centre, each time.
    std::vector<bool> Shown;
    void SetUp() override {
        L.Host.SetDotCursorVisible = [this](bool v) { Dot = v; };
        L.Host.SetHandleIndicativeOnly = [this](bool v) { Indicative = v; };
        L.Host.SetTuftShader = [this](TBrushTuftShader s) { Shader = s; };
        L.Host.SetFaderEnabled = [this](bool v) { Fader = v; };
        L.Host.SetCacheNeedsBrushLayer = [this](bool v) { CacheLayer = v; };
        BindBrushDisplayLevel(L, V, [this](bool move) { Shown.push_back(move); });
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

// Today the marker changed only with the handle model (a size change): a level change left it on the
// old level's object.
TEST_F(Fixture, TheBrushTopMarkerFollowsTheLevelAtOnceAndTheBrushShowsInTheCentre) {
    V.UpdateBrushHandleModel(0.05f, 1.0f); // the small handle, marked for the default level
    ASSERT_EQ(V.CurrentBrushHandleModel(), V.DCHandleSmall);
    const struct {
        int Level;
        TGLBaseSceneObject* Marker;
    } cases[] = {{5, V.DCHandleTopSmall}, {4, V.HandleSmallWetnessIndicatorTop},
                 {3, V.DCBrushRoot},      {5, V.DCHandleTopSmall},
                 {0, V.DCBrushRoot},      {4, V.HandleSmallWetnessIndicatorTop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        Shown.clear();
        M.SetIndex(S::ComboBox_BrushDetails, c.Level);
        EXPECT_EQ(V.BrushTopTokenObject(), c.Marker);
        EXPECT_EQ(Shown, std::vector<bool>{true}); // shown once, in the view's centre
    }
    // The large handle at "Full": its own top.
    V.UpdateBrushHandleModel(0.3f, 1.0f);
    M.SetIndex(S::ComboBox_BrushDetails, 5);
    EXPECT_EQ(V.BrushTopTokenObject(), V.GLSphereLarge);
}

TEST_F(Fixture, TheSameLevelAgainChangesAndLogsNothingUnlessForced) {
    V.UpdateBrushHandleModel(0.1f, 1.0f); // the medium handle
    M.SetIndex(S::ComboBox_BrushDetails, 4);
    ASSERT_EQ(V.BrushTopTokenObject(), V.FerruleTop);
    const size_t lines = Log.size();
    V.UpdateBrushTopTokenObject(V.DCHandleMedium, 3); // moved away behind the level's back
    Shown.clear();
    M.SetIndex(S::ComboBox_BrushDetails, 4); // the combo notifies on every write
    EXPECT_EQ(Log.size(), lines);
    EXPECT_EQ(V.BrushTopTokenObject(), V.DCBrushRoot) << "the same level is not applied again";
    EXPECT_TRUE(Shown.empty());
    L.SetBrushUILevel(4, false, true);
    EXPECT_EQ(V.BrushTopTokenObject(), V.FerruleTop);
    EXPECT_EQ(Shown, std::vector<bool>{false}); // shown where it is
    EXPECT_EQ(Log.size(), lines); // applied again, but no change to log
}

TEST_F(Fixture, APointerDownForcesADetailedLevelUntilItIsReleased) {
    V.UpdateBrushHandleModel(0.1f, 1.0f); // the medium handle
    M.SetIndex(S::ComboBox_BrushDetails, 1);
    L.ForceDisplayBrushUILevel(true);
    EXPECT_EQ(L.Level(), 4);
    EXPECT_TRUE(L.Forced());
    EXPECT_TRUE(M.Bool(S::CheckBox_Display_Handle));
    EXPECT_EQ(V.BrushTopTokenObject(), V.FerruleTop);
    L.ForceDisplayBrushUILevel(false);
    EXPECT_EQ(L.Level(), 1);
    EXPECT_EQ(V.BrushTopTokenObject(), V.DCBrushRoot);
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
