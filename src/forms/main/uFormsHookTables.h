#pragma once
// Describes every host struct of this layer to the hook registry, entry by entry.

#include "uHookRegistry.h"

namespace lw {

void DescribeFormsHooks(THookRegistry& r);
// This layer's hosts, described once.
const THookRegistry& FormsHookTables();

} // namespace lw
