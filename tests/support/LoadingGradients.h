#pragma once
// The colour panel's two gradients (the working one and the base one) for tests of the main window
// without the control panel: the panel binds the brush's loading to its own pair when it
// initialises; these stand in for it. Each call starts both afresh.
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uGradientRamp.h"

namespace lw::test {

inline void BindLoadingGradients() {
    static TGradientRamp applied, base;
    applied = TGradientRamp();
    base = TGradientRamp();
    if (BrushHead) BrushHead->BrushLoading->Init(&applied, &base);
}

} // namespace lw::test
