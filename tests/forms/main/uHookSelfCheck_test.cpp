// The program's hook registry: every host struct is described member by member, and each entry named
// as waiting for an issue is a real entry with a title.
#include <gtest/gtest.h>

#include <set>

#include "uHookSelfCheck.h"

namespace lw {
namespace {

TEST(HookSelfCheck, EveryHostStructIsListedWholeSoANewEntryCannotSlipPast) {
    THookRegistry r;
    DescribeProgramHooks(r);
    EXPECT_GE(r.Tables().size(), 70u);
    const std::vector<std::string> faults = r.CoverageFaults();
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

TEST(HookSelfCheck, EachWaitingEntryIsARealEntryAndNamesItsIssue) {
    THookRegistry r;
    DescribeProgramHooks(r);
    std::set<std::string> entries;
    for (const auto& [type, t] : r.Tables())
        for (const THookEntry& e : t.Entries)
            entries.insert(t.Name + "." + e.Name);
    EXPECT_FALSE(r.Waiting().empty());
    for (const auto& [entry, title] : r.Waiting()) {
        EXPECT_TRUE(entries.count(entry)) << entry << " is no entry of a described host";
        EXPECT_GT(title.size(), 20u) << entry;
        EXPECT_FALSE(r.IsOptional(entry)) << entry << " is both optional and waiting";
    }
    for (const std::string& entry : r.OptionalEntries())
        EXPECT_TRUE(entries.count(entry)) << entry << " is no entry of a described host";
}

} // namespace
} // namespace lw
