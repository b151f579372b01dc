/*
 * Exercises a hook registry through a small host struct: the tests describe its members, hand a
 * live object to Watch, and compare the empty entries, report lines and coverage faults that come
 * back. Describing and watching are separate steps, and the coverage checks need no watched
 * object. One test reads the report again after filling the hooks, so the registry has to look at
 * the object anew and the object must still exist then.
 */
#include <gtest/gtest.h>

#include "uHookRegistry.h"

namespace lw {
namespace {

// A fresh object has both callbacks, the pointer and the two array slots empty. The order of
// declaration matters, because a coverage fault names a gap by the members beside it.
struct TDemoHost {
    std::function<void()> Paint;
    std::function<int()> Level;
    int* Counter = nullptr;
    bool Flag = false; // data, never empty
    std::array<std::function<void()>, 2> Windows;
};

// Without withLevel the chain skips Level and leaves a gap between Paint and Counter. With it,
// Level is listed after Counter although it is declared before, and that order is no coverage
// fault.
void DescribeDemo(THookRegistry& r, bool withLevel) {
    auto b = r.Describe<TDemoHost>("TDemoHost");
    b.Entry(&TDemoHost::Paint, "Paint").Entry(&TDemoHost::Counter, "Counter");
    if (withLevel) b.Entry(&TDemoHost::Level, "Level");
    b.Entry(&TDemoHost::Flag, "Flag").Entry(&TDemoHost::Windows, "Windows");
}

TEST(HookRegistry, ReportsEachEmptyEntryWithTheIssueThatBindsItAndFlagsUnnamedOnes) {
    THookRegistry r;
    DescribeDemo(r, true);
    r.Waits("TDemoHost.Level", "The level issue");
    TDemoHost h;
    int n = 0;
    h.Counter = &n;
    // One slot stays empty, which is enough for the whole array to be listed once, without an
    // index.
    h.Windows[0] = [] {};
    r.Watch(h);
    EXPECT_EQ(r.EmptyEntries(),
              (std::vector<std::string>{"TDemoHost.Paint", "TDemoHost.Level", "TDemoHost.Windows"}));
    const std::vector<std::string> lines = r.Report();
    // Three hook lines and the closing total make four.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Empty hook: TDemoHost.Paint (bound by: no issue named)");
    EXPECT_EQ(lines[1], "Empty hook: TDemoHost.Level (bound by: The level issue)");
    EXPECT_EQ(lines[3], "Empty hooks: 3");

    // Filled, the entries leave the report.
    h.Paint = [] {};
    h.Level = [] { return 1; };
    h.Windows[1] = [] {};
    EXPECT_TRUE(r.EmptyEntries().empty());
    EXPECT_EQ(r.Report().back(), "Empty hooks: 0");
}

TEST(HookRegistry, AnArrayListedByElementNamesEachEmptyElementWithItsOwnIssue) {
    THookRegistry r;
    r.Describe<TDemoHost>("TDemoHost")
        .Entry(&TDemoHost::Paint, "Paint")
        .Entry(&TDemoHost::Level, "Level")
        .Entry(&TDemoHost::Counter, "Counter")
        .Entry(&TDemoHost::Flag, "Flag")
        .Elements(&TDemoHost::Windows, "Windows", {"Help", "Recorder"});
    EXPECT_TRUE(r.CoverageFaults().empty());
    r.Waits("TDemoHost.Windows[Recorder]", "The recorder issue");
    TDemoHost h;
    h.Paint = [] {};
    h.Level = [] { return 0; };
    h.Windows[0] = [] {};
    r.Watch(h);
    // Counter was never set, and a null pointer counts as empty just like an unset callback.
    EXPECT_EQ(r.EmptyEntries(), (std::vector<std::string>{"TDemoHost.Counter", "TDemoHost.Windows[Recorder]"}));
    EXPECT_EQ(r.Report()[1], "Empty hook: TDemoHost.Windows[Recorder] (bound by: The recorder issue)");
}

TEST(HookRegistry, CoverageNamesAMemberTheDescriptionLeavesOut) {
    THookRegistry whole, missing;
    DescribeDemo(whole, true);
    DescribeDemo(missing, false);
    EXPECT_TRUE(whole.CoverageFaults().empty());
    const std::vector<std::string> faults = missing.CoverageFaults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("between Paint and Counter"), std::string::npos) << faults[0];

    // A member left out at the end, and one listed twice.
    THookRegistry tail;
    tail.Describe<TDemoHost>("TDemoHost")
        .Entry(&TDemoHost::Paint, "Paint")
        .Entry(&TDemoHost::Level, "Level")
        .Entry(&TDemoHost::Level, "Level")
        .Entry(&TDemoHost::Counter, "Counter")
        .Entry(&TDemoHost::Flag, "Flag");
    const std::vector<std::string> t = tail.CoverageFaults();
    // The second Level gives one fault and the unlisted Windows the other.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("Level is listed twice"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("after Flag is not listed"), std::string::npos) << t[1];
}

TEST(HookRegistry, AWatchedHostOfAnUndescribedTypeIsReported) {
    THookRegistry r;
    TDemoHost h;
    r.Watch(h);
    EXPECT_EQ(r.UndescribedHosts().size(), 1u);
    EXPECT_NE(r.Report()[0].find("Hooks not described"), std::string::npos);
}

} // namespace
} // namespace lw
