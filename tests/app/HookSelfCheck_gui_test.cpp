// The start-up self-check of the running program: every empty hook of every host struct is listed
// with the title of the issue that fills it, none without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "AppRunner.h"
#include "TestSupport.h"

using namespace lw::test;

TEST(HookSelfCheckApp, EveryEmptyHookAtStartNamesTheIssueThatBindsIt) {
    std::filesystem::remove_all(TempHome() / "hook-self-check");
    TAppRun run(TempHome() / "hook-self-check");
    run.Answers("100\n"); // English
    ASSERT_EQ(run.Run(), 0);
    const std::string console = run.ConsoleText();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(console, m, std::regex("Empty hooks: ([0-9]+)"))) << console;
    const int count = std::stoi(m[1]);
    int listed = 0;
    const std::regex line("Empty hook: (T\\w+(::\\w+)?\\.\\w+(\\[\\w+\\])?) \\(bound by: ([^)\n]*)\\)");
    for (auto it = std::sregex_iterator(console.begin(), console.end(), line); it != std::sregex_iterator();
         ++it) {
        ++listed;
        EXPECT_NE((*it)[4].str(), "no issue named") << (*it)[1].str();
    }
    EXPECT_EQ(listed, count);
    EXPECT_EQ(console.find("Hooks not described"), std::string::npos) << console;
}
