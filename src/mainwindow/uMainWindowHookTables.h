#pragma once
// Describes every host struct of this layer to the hook registry, entry by entry.

#include "uHookRegistry.h"

namespace lw {

void DescribeMainWindowHooks(THookRegistry& r);
// This layer's hosts, described once.
const THookRegistry& MainWindowHookTables();
// "THost.Entry" of each empty entry of one of this layer's hosts.
template <class H> std::vector<std::string> EmptyMainWindowEntries(const H& Host) {
    return MainWindowHookTables().EmptyEntriesOf(Host);
}

} // namespace lw
