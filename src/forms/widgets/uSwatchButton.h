#pragma once
// The panels' colour rows use the colour button with the drop-down picker.
#include "uFrameColorButton.h"

namespace lw {

using TSwatchButton = TFrameColorButton;

} // namespace lw
