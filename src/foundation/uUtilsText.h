#pragma once
// Numbers, sizes, durations and times as text, and small text edits.
#include <string>

namespace lw {} // namespace lw
