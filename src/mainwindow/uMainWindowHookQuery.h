#pragma once
// What the main window's modules ask of the hook tables: which entries of their own host are empty.
// The tables themselves (uMainWindowHookTables) know every host; this side knows none of them.

#include "uHookRegistry.h"

namespace lw {

// This layer's hosts, described once.
const THookRegistry& MainWindowHookTables();
// "THost.Entry" of each empty entry of one of this layer's hosts.
template <class H> std::vector<std::string> EmptyMainWindowEntries(const H& Host) {
    return MainWindowHookTables().EmptyEntriesOf(Host);
}

} // namespace lw
