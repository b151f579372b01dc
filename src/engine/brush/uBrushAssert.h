#pragma once
// Internal consistency checks of the brush model. A failed check raises EAssertionFailed with
// "Assertion failure (<module>: <condition>)".
#include <string>

#include "uErrors.h"

namespace lw {

inline void BrushAssert(bool Cond, const char* Module, const char* What) {
    if (!Cond) throw EAssertionFailed(std::string("Assertion failure (") + Module + ": " + What + ")");
}

} // namespace lw
