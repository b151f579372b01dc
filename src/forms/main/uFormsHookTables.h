#pragma once
// Describes every host struct of this layer to the hook registry, entry by entry.

#include "uFormsHookQuery.h"

namespace lw {

void DescribeFormsHooks(THookRegistry& r);

} // namespace lw
