// The compatibility switch, the suspend-and-resume registration over an installed watch, the
// orientation helpers over an installed display query and the G-sensor error text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "uWin8API.h"

namespace lw {
namespace {

class Win8APITest : public ::testing::Test {
protected:
    // The switch, the watch and the display query are set through free functions and outlast a
    // test, so each one is put back here. Passing an empty list to InitWin8API turns the
    // facilities on again after a test that used the switch.
    void TearDown() override {
        // The watch's callbacks capture this fixture, so they have to be replaced before it is
        // destroyed.
        SetSuspendResumeWatch({});
        SetDisplayOrientationQuery({});
        InitWin8API({});
    }
    // A watch that counts its installs and removals.
    void InstallWatch(bool works) {
        // The first callback starts the watch: it keeps the notifier so a test can fire events by
        // hand, and its result tells the registration whether watching works. The second ends the
        // watch.
        SetSuspendResumeWatch({[this, works](std::function<void(bool)> n) {
                                   ++installs;
                                   notify = std::move(n);
                                   return works;
                               },
                               [this] { ++removals; }});
    }
    int installs = 0, removals = 0;
    std::function<void(bool)> notify;
};

TEST_F(Win8APITest, TheCompSwitchInAnySpellingTurnsTheFacilitiesOffButNotTheNewerSystem) {
    struct TCase {
        std::vector<std::string> Params;
        bool Active;
    } cases[] = {
        {{}, true},
        {{"-comp"}, false},
        {{"/COMP"}, false},
        {{"art.qaw", "Comp"}, false},
        {{"compose.qaw"}, true},
        {{"--comp"}, true},
    };
    // The switch counts at any position, in any case, bare or after one "-" or "/". "compose.qaw"
    // shows that a mere prefix does not match, and "--comp" that a second dash is not stripped.
    for (const TCase& c : cases) {
        InitWin8API(c.Params);
        EXPECT_EQ(Win8APIActive, c.Active) << (c.Params.empty() ? "" : c.Params.back());
        EXPECT_TRUE(IsWin8OrLater);
    }
}

TEST_F(Win8APITest, WithTheFacilitiesOffNothingRegistersAndNoPreferenceIsRead) {
    // This watch would work, so the zero installs below come from the switch alone.
    InstallWatch(true);
    InitWin8API({"/COMP"});
    EXPECT_EQ(GetAutoRotationPreferences(), 0);
    EXPECT_FALSE(RegisterSuspendResume(true, [](bool) {}));
    EXPECT_EQ(installs, 0);
    EXPECT_FALSE(SuspendResumeRegistered());
}

TEST_F(Win8APITest, RegisteringTwiceLeavesNoRegistrationAndAnswersTrue) {
    InstallWatch(true);
    std::vector<bool> seen;
    EXPECT_TRUE(RegisterSuspendResume(true, [&seen](bool s) { seen.push_back(s); }));
    EXPECT_TRUE(SuspendResumeRegistered());
    notify(true);
    notify(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // A second registration acts as a toggle: it removes the first, installs nothing new and still
    // answers true, so installs stays at 1 while removals becomes 1.
    EXPECT_TRUE(RegisterSuspendResume(true, [](bool) {}));
    EXPECT_FALSE(SuspendResumeRegistered());
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(removals, 1);
    // Unregistering without a registration removes nothing.
    EXPECT_TRUE(RegisterSuspendResume(false, {}));
    EXPECT_EQ(removals, 1);
}

TEST_F(Win8APITest, AWatchThatCannotWatchOrNoWatchAtAllFailsTheRegistration) {
    // No watch is installed yet, which relies on TearDown having cleared the one from an earlier
    // test.
    EXPECT_FALSE(RegisterSuspendResume(true, [](bool) {}));
    InstallWatch(false);
    EXPECT_FALSE(RegisterSuspendResume(true, [](bool) {}));
    EXPECT_FALSE(SuspendResumeRegistered());
    // An install that answered false was never registered, so there is nothing to remove.
    EXPECT_EQ(removals, 0);
}

TEST_F(Win8APITest, PreferenceBitsFollowTheTable) {
    struct TCase {
        TScreenOrientation O;
        bool Flipped;
        int Bits;
    } cases[] = {
        {soLandscape, false, 1},        {soPortrait, false, 2}, {soLandscapeFlipped, false, 4},
        {soPortraitFlipped, false, 8},  {soFree, false, 0},     {soLandscape, true, 5},
        {soLandscapeFlipped, true, 5},  {soPortrait, true, 10}, {soPortraitFlipped, true, 10},
        {soFree, true, 0},
    };
    // Unflipped, each orientation has its own bit. Flipped allows both directions of the same
    // axis: landscape gives 1 + 4 = 5 and portrait 2 + 8 = 10, whichever of the two is asked for.
    // soFree stays 0.
    for (const TCase& c : cases)
        EXPECT_EQ(OrientationPreferenceBits(c.O, c.Flipped), c.Bits) << c.O << " " << c.Flipped;
}

TEST_F(Win8APITest, OrientationsComeFromTheDisplayQuery) {
    struct TCase {
        int Orientation, Width, Height;
        bool NativePortrait;
        int Logical;
    } cases[] = {
        {0, 800, 1280, true, 1},  // a tablet held in its natural portrait position
        {1, 1280, 800, true, 2},  // the same tablet turned
        {3, 1280, 800, true, 0},
        {0, 1920, 1080, false, 0}, // an ordinary monitor
        {1, 1080, 1920, false, 1},
    };
    // At an odd orientation the reported sides are swapped: 1280 x 800 at 1 is natively 800 x
    // 1280, so portrait. The logical value of a native portrait display is one step on, wrapping
    // at four (3 becomes 0); a landscape one keeps its own.
    for (const TCase& c : cases) {
        SetDisplayOrientationQuery([c](int& o, int& w, int& h) {
            o = c.Orientation, w = c.Width, h = c.Height;
            return true;
        });
        EXPECT_EQ(GetDisplayOrientation(), c.Orientation);
        EXPECT_EQ(IsNativePortraitDisplay(), c.NativePortrait) << c.Orientation << " " << c.Width;
        EXPECT_EQ(GetLogicalOrientation(), c.Logical) << c.Orientation << " " << c.Width;
    }
    // An unreadable display and a reading out of range count as orientation 0.
    SetDisplayOrientationQuery([](int& o, int&, int&) {
        o = 7;
        return true;
    });
    EXPECT_EQ(GetDisplayOrientation(), 0);
    SetDisplayOrientationQuery([](int& o, int&, int&) {
        // The value 2 is in range, so the 0 expected below shows that a failed query's output is
        // ignored.
        o = 2;
        return false;
    });
    EXPECT_EQ(GetDisplayOrientation(), 0);
    EXPECT_THROW(SetDisplayOrientation(1), std::runtime_error);
}

TEST_F(Win8APITest, GSensorErrorText) {
    const std::string plain = GetGSensorErrorText("");
    EXPECT_EQ(plain.substr(0, plain.find('\r')), "Unable to set G-Sensor active.");
    EXPECT_NE(plain.find("\r\nThe G-sensor is read from an IIO accelerometer"), std::string::npos);
    // With the switch on, the text is a single line without the accelerometer hint, and the reason
    // stands in brackets before the full stop.
    InitWin8API({"comp"});
    EXPECT_EQ(GetGSensorErrorText("no device"), "Unable to set G-Sensor active: (no device).");
}

} // namespace
} // namespace lw
