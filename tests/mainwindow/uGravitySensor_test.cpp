// The gravity sensor over a fake IIO tree: readings by display orientation on the 100 ms tick, the
// one warning when there is no sensor, silent requests after it, the pause and the temporary use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "uClock.h"
#include "uGravitySensor.h"
#include "uWin8API.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Runs the sensor against plain text files in a temporary folder and a clock moved by hand, so
// neither hardware nor real waiting is involved. Device writes the attribute files, Make builds a
// sensor that reads them, and the host callbacks record each tilt, warning and in-use report in
// the fixture's vectors. The display orientation comes from a global query that answers with the
// fixture's own field, so a test can turn the screen between two ticks.
class GravitySensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so different tests do not share a tree. Whatever an
        // aborted run left there is removed before the folder is created.
        root = fs::temp_directory_path() /
               ("lw-iio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        SetDisplayOrientationQuery([this](int& o, int& w, int& h) {
            o = orientation;
            w = 1920;
            h = 1080;
            return true;
        });
    }
    void TearDown() override {
        // The query is global and captures this fixture, so it must be cleared before the fixture
        // goes away.
        SetDisplayOrientationQuery(nullptr);
        fs::remove_all(root);
    }
    // A device folder with the given attribute values (scale in m/s^2 per unit).
    void Device(const std::string& name, const std::string& x, const std::string& y,
                const std::string& scale = "9.80665") {
        // Each stream is a temporary that closes at the end of its statement, so the values are in
        // the files before the sensor reads them. With the default scale one raw unit is 1 g, and
        // a raw 2 reads as 2.
        const fs::path d = root / name;
        fs::create_directories(d);
        std::ofstream(d / "in_accel_x_raw") << x << "\n";
        std::ofstream(d / "in_accel_y_raw") << y << "\n";
        std::ofstream(d / "in_accel_scale") << scale << "\n";
    }
    // The callbacks capture the fixture, so the sensor must not outlive it; the tests hold it in a
    // local that dies before TearDown.
    std::unique_ptr<TGravitySensor> Make() {
        auto s = std::make_unique<TGravitySensor>();
        s->Root = root;
        s->Host.SetGravity = [this](float x, float y) { gravity.push_back({x, y}); };
        s->Host.WarningBox = [this](const std::string& t) { warnings.push_back(t); };
        s->Host.DoOnGSensorEnabledChange = [this](bool inUse) { inUseReports.push_back(inUse); };
        s->Host.TiltControllerDown = [] { return true; };
        return s;
    }

    TManualClock clock;
    // Must follow the clock it refers to: members are built in this order and destroyed in
    // reverse.
    TScopedClock scoped{clock};
    fs::path root;
    int orientation = 0;
    std::vector<std::pair<float, float>> gravity;
    std::vector<std::string> warnings;
    std::vector<bool> inUseReports;
};

TEST_F(GravitySensorTest, TheTickTiltsThePaperByTheDisplayOrientation) {
    Device("iio:device0", "2", "3");
    auto s = Make();
    s->SetGSensorEnabled(true);
    ASSERT_TRUE(s->GSensorEnabled());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(inUseReports, std::vector<bool>{true});
    // The raw values differ in size, so a swapped axis shows as well as a flipped sign:
    // orientation 1 turns (2, 3) into (3, -2).
    struct {
        int orientation;
        float nx, ny;
    } cases[] = {{0, 2, 3}, {1, 3, -2}, {2, 2, -3}, {3, 3, 2}};
    for (const auto& c : cases) {
        orientation = c.orientation;
        // Emptied before each tick, so the size check proves that one tick gives exactly one
        // reading.
        gravity.clear();
        clock.Advance(TGravitySensor::kTickMs);
        ASSERT_EQ(gravity.size(), 1u) << "orientation " << c.orientation;
        EXPECT_FLOAT_EQ(gravity[0].first, c.nx) << "orientation " << c.orientation;
        EXPECT_FLOAT_EQ(gravity[0].second, c.ny) << "orientation " << c.orientation;
    }
    // While the system-information dialog reads the sensor itself the tick stays out of its way.
    s->Host.SystemInfoReadsSensor = [] { return true; };
    gravity.clear();
    clock.Advance(TGravitySensor::kTickMs * 3);
    EXPECT_TRUE(gravity.empty());
}

// The first failure is remembered. The explicit request warns, and the later silent, resumed and
// temporary requests neither warn again nor switch the sensor on.
TEST_F(GravitySensorTest, WithoutASensorEnablingWarnsOnceAndSilentRequestsStayOff) {
    Device("iio:device0", "abc", "3"); // an unparsable value is no sensor
    auto s = Make();
    s->SetGSensorEnabled(true);
    EXPECT_FALSE(s->GSensorEnabled());
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the text at position 0 checks only how the warning begins; the rest of it is free to
    // vary.
    EXPECT_EQ(warnings[0].rfind("Unable to set G-Sensor active.", 0), 0u) << warnings[0];
    ASSERT_FALSE(gravity.empty());
    EXPECT_EQ(gravity.back(), std::make_pair(0.0f, 0.0f)) << "an off sensor levels the paper";
    EXPECT_TRUE(s->GotException());
    // A working device appearing later changes nothing for silent requests.
    Device("iio:device1", "1", "1");
    s->SilentSetGSensor(true);
    s->Pause();
    s->Resume();
    s->TempSetEnabled();
    EXPECT_FALSE(s->GSensorEnabled());
    EXPECT_EQ(warnings.size(), 1u);
    // The timer must be off too, or ticks would go on without a usable sensor.
    EXPECT_FALSE(s->Timer().Enabled());
}

TEST_F(GravitySensorTest, PauseAndResumeKeepTheStateAndTheTemporaryUseIsRestored) {
    // This scale is 2 g per raw unit, so 0.5 and -0.25 read as 1 and -0.5 g.
    Device("iio:device0", "0.5", "-0.25", "19.6133");
    auto s = Make();
    // Resume brings back the state found by Pause, rather than simply switching on.
    s->Pause();
    s->Resume();
    EXPECT_FALSE(s->GSensorEnabled()) << "paused while off, it stays off";
    s->SetGSensorEnabled(true);
    s->Pause();
    EXPECT_FALSE(s->GSensorEnabled());
    EXPECT_FALSE(s->Timer().Enabled());
    s->Resume();
    EXPECT_TRUE(s->GSensorEnabled());
    EXPECT_TRUE(s->Timer().Enabled());
    // Reads the files directly, without waiting for a tick, so the clock is not advanced.
    const auto a = s->ReadAcceleration();
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->x, 1.0f);
    EXPECT_FLOAT_EQ(a->y, -0.5f);
    // The dialog's own use: on without the timer, then back as it was (off).
    s->SetGSensorEnabled(false);
    // Here the sensor counts as enabled while its timer stays stopped, so the two states have to
    // be checked separately.
    s->TempSetEnabled();
    EXPECT_TRUE(s->GSensorEnabled());
    EXPECT_FALSE(s->Timer().Enabled());
    s->TempSetEnabledRestore();
    EXPECT_FALSE(s->GSensorEnabled());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(GravitySensorTest, AReadingThatStopsParsingIsNoReading) {
    Device("iio:device0", "1", "2");
    auto s = Make();
    s->SetGSensorEnabled(true);
    // Overwrites the value while the sensor is running. The text "nan" is one that std::strtof
    // accepts, so successful parsing alone does not make a value usable.
    std::ofstream(root / "iio:device0" / "in_accel_y_raw") << "nan\n";
    gravity.clear();
    clock.Advance(TGravitySensor::kTickMs);
    // One bad axis drops the whole reading, though x still holds 1. Nothing is sent, not even the
    // level (0, 0) that a failed enabling sends.
    EXPECT_TRUE(gravity.empty());
    EXPECT_FALSE(s->ReadAcceleration());
}

} // namespace
} // namespace lw
