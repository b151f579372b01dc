#pragma once
// The user's change of the paper (paint-map) dimension from the main window: the warning on GPUs
// that cannot hold a large paper (the undo levels then go to zero), the change itself, and the
// paper-size display refreshed afterwards whatever the result.
//
// Main thread only; the GL work needs the program's context current.
#include <cstdint>
#include <functional>

#include "uPaperDimensions.h"

namespace lw {

class TMainWindow;
class TModPaintSim;

// A paper of aWidth x aHeight paint-map pixels is 144 units (12 x 12) or more.
bool PaperSizeNeedsGPUWarning(int32_t aWidth, int32_t aHeight);

struct TPaperDimensionHost {
    // The paper operations panel shows the paper's dimensions.
    std::function<void()> UpdatePaperDimensonsDisplay;
    // The debug texture planes follow the paper's dimensions.
    std::function<void()> RefreshDebugPlanes;
    // The undo levels go to "0" (the settings window's choice and its handlers).
    std::function<void()> SetUndoLevelZero;
};
extern TPaperDimensionHost PaperDimensionHost;

bool UserSetPaperDimension(TMainWindow& window, TModPaintSim& sim, int32_t aWidth, int32_t aHeight,
                           int32_t aLBMRatio, int32_t aDryMaskRatio, int32_t aDryMaskSRRatio, float aOutputScale);
bool UserSetPaperDimension(TMainWindow& window, TModPaintSim& sim, const TPaintSimDimensons& newDimensons);

} // namespace lw
