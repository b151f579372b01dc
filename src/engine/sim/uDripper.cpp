#include "uDripper.h"

namespace lw {

TDripper* Dripper = nullptr;

} // namespace lw
