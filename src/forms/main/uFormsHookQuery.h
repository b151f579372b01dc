#pragma once
// What the windows ask of the hook tables: the registry of the windows' hosts. The tables
// themselves (uFormsHookTables) know every host; this side knows none of them.

#include "uHookRegistry.h"

namespace lw {

// This layer's hosts, described once.
const THookRegistry& FormsHookTables();

} // namespace lw
