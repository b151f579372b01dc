#pragma once
// Describes every host struct of this layer to the hook registry, entry by entry.

namespace lw {

class THookRegistry;
void DescribeFilesHooks(THookRegistry& r);

} // namespace lw
