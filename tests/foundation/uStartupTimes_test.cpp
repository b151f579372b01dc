// The start-up's time marks: counted from the kernel's start of the process (so the time before
// main is in them), in order, with the processor time of the stage, and the console line they make.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "uStartupTimes.h"

namespace lw {
namespace {

TEST(StartupTimes, MarksCountFromTheProcessStartAndShowEachStagesShare) {
    // The process began before this test ran, and not long before (a start time read wrongly, in
    // other units or from another clock, lands far off either way).
    const double now = MsSinceProcessStart();
    EXPECT_GT(now, 0.0);
    EXPECT_LT(now, 10 * 60 * 1000.0);

    StartupMark("first");
    // A stage that only waits: its time passes, the processor's hardly.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    StartupMark("second stage");
    const auto& marks = StartupMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_GE(marks[0].Ms, now);
    EXPECT_GE(marks[1].Ms - marks[0].Ms, 59.0);
    EXPECT_LT(marks[1].ThreadMs - marks[0].ThreadMs, 30.0);
    EXPECT_GE(marks[1].ProcessMs, marks[1].ThreadMs);

    const std::string text = StartupTimesText();
    EXPECT_EQ(text.rfind("Start-up: first ", 0), 0u) << text;
    EXPECT_NE(text.find(", second stage "), std::string::npos) << text;
    EXPECT_NE(text.find("main thread"), std::string::npos) << text;
}

} // namespace
} // namespace lw
