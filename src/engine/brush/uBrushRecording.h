#pragma once
// The brush model's link to the stroke recorder: the owner binds the hook to the recorder, which
// appends the command only while it is recording. Unbound, nothing is recorded.
#include <functional>
#include <vector>

namespace lw {

// Command letters of the brush model: "w" (master wetness, one parameter), "S" (straighten).
using TRecordCommandEvent = std::function<void(char Command, const std::vector<float>& Params)>;

} // namespace lw
