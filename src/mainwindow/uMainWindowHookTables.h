#pragma once
// Describes every host struct of this layer to the hook registry, entry by entry.

#include "uMainWindowHookQuery.h"

namespace lw {

void DescribeMainWindowHooks(THookRegistry& r);

} // namespace lw
