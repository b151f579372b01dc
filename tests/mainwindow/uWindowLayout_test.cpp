// The main window's layout rules and stored-value conversions.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "uWindowLayout.h"

using namespace lw;

// The size limits are inclusive and grow with the scale: at 1.0 a window of 814 x 616 still
// counts, while 815 wide or 617 high does not. The last case at 1.5 passes because 1200 is within
// 1221 and 900 is within 616 x 1.5 = 924.
TEST(WindowLayout, UnplacedOnlyAtTheOriginWithinTheSmallDefaultSize) {
    struct Case {
        TLayoutRect Main;
        int SettingsLeft, SettingsTop;
        float Dpi;
        bool Unplaced;
    } cases[] = {
        {{0, 0, 800, 600}, 0, 0, 1.0f, true},
        {{0, 0, 814, 616}, 0, 0, 1.0f, true},
        {{0, 0, 815, 600}, 0, 0, 1.0f, false},
        {{0, 0, 800, 617}, 0, 0, 1.0f, false},
        {{0, 0, 800, 600}, 10, 0, 1.0f, false}, // the settings window was placed
        {{1, 0, 800, 600}, 0, 0, 1.0f, false},
        {{0, 0, 1200, 900}, 0, 0, 1.5f, true}, // 814 x 1.5 = 1221
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksUnplaced(c.Main, c.SettingsLeft, c.SettingsTop, c.Dpi), c.Unplaced)
            << c.Main.Width << " x " << c.Main.Height << " at " << c.Main.Left;
}

TEST(WindowLayout, DefaultHeightByOrientationCappedByTheWorkArea) {
    const TLayoutRect landscape{0, 0, 1920, 1080}, portrait{0, 0, 1080, 1920};
    EXPECT_EQ(DefaultLayoutHeight(false, landscape, {0, 0, 1920, 1040}, 1.0f), 768);
    EXPECT_EQ(DefaultLayoutHeight(false, portrait, {0, 0, 1080, 1880}, 1.0f), 676);
    EXPECT_EQ(DefaultLayoutHeight(false, landscape, {0, 0, 1920, 700}, 1.0f), 700) << "the work area caps";
    // Scale 2.0 doubles 768 to 1536, which fits the 2000 available, so the cap stays out of play.
    EXPECT_EQ(DefaultLayoutHeight(false, landscape, {0, 0, 1920, 2000}, 2.0f), 1536);
    // With the first argument true the whole work area height is used and 768 plays no part.
    EXPECT_EQ(DefaultLayoutHeight(true, landscape, {0, 0, 1920, 1040}, 1.0f), 1040);
}

TEST(WindowLayout, MainWindowFillsTheWorkAreaBesideTheSettingsColumn) {
    const TLayoutRect work{100, 20, 1800, 1000};
    // Both calls give a width of 1800 - 300 = 1500. True keeps the left edge at 100, which frees
    // the right side; false moves it to 100 + 300 = 400.
    EXPECT_EQ(FitClientArea(work, 300, true), (TLayoutRect{100, 20, 1500, 1000}));
    EXPECT_EQ(FitClientArea(work, 300, false), (TLayoutRect{400, 20, 1500, 1000}));
}

TEST(WindowLayout, StoredValueConversions) {
    // Stored numbers are one higher than menu indexes, so 0 stays free to mean nothing stored.
    EXPECT_EQ(MenuItemFromStored(3), 2);
    EXPECT_EQ(MenuItemFromStored(0), -1) << "nothing stored: the menu's default";
    EXPECT_EQ(MenuItemToStored(2), 3);
    EXPECT_FALSE(UsableClientSize(50));
    EXPECT_TRUE(UsableClientSize(51));
}

TEST(WindowLayout, LastCheckUpdateWritesDayFirstAndLeavesTheTimeOutAtMidnight) {
    // The tm structure counts years from 1900 and months from 0. The -1 lets mktime work out
    // daylight saving, so the expected values follow the time zone of the machine.
    auto local = [](int y, int mo, int d, int h, int mi) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&t));
    };
    EXPECT_EQ(FormatLastCheckUpdate(local(2026, 3, 7, 14, 5)), "07-03-2026 14:05");
    EXPECT_EQ(FormatLastCheckUpdate(local(2026, 3, 7, 0, 0)), "07-03-2026");
    const auto back = ParseLastCheckUpdate("07-03-2026 14:05");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, local(2026, 3, 7, 14, 5));
    EXPECT_EQ(ParseLastCheckUpdate("07-03-2026"), local(2026, 3, 7, 0, 0));
    // A date or hour out of range must be refused here, although mktime would quietly roll it over
    // into a later one.
    for (const char* bad : {"False", "", "32-13-2026 10:00", "07-03-2026 25:00"})
        EXPECT_FALSE(ParseLastCheckUpdate(bad)) << bad;
}

TEST(WindowLayout, CollectedNoticesJoinWithTheSeparatorOnlyBetween) {
    TNotificationCollector c;
    EXPECT_TRUE(c.Collected().empty());
    c.Add(", ", "a");
    c.Add(", ", "b");
    EXPECT_EQ(c.Collected(), "a, b");
    c.Clear();
    EXPECT_TRUE(c.Collected().empty());
}
