/*
 * Changes the paper's dimensions on the user's request. On a GPU marked as needing it, a large
 * paper first brings up a warning, and the undo levels are set to zero before the simulation is
 * resized. The size display and debug planes are then refreshed, also when the resize throws, and
 * the exception still reaches the caller. The overload taking a dimension record unpacks it into
 * the same call.
 */
#include "uPaperDimensionOps.h"

#include <string>

#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uSystemInfo.h"
#include "uTranslate.h"

namespace lw {

TPaperDimensionHost PaperDimensionHost;

bool PaperSizeNeedsGPUWarning(int32_t aWidth, int32_t aHeight) {
    // The area counts, not each side, so 9 x 16 units also reaches 144. Widening the first factor
    // makes the multiplication 64-bit.
    return int64_t(TPaintSimDimensons::PixelsToUnits(aWidth)) * TPaintSimDimensons::PixelsToUnits(aHeight) >= 144;
}

bool UserSetPaperDimension(TMainWindow& window, TModPaintSim& sim, int32_t aWidth, int32_t aHeight,
                           int32_t aLBMRatio, int32_t aDryMaskRatio, int32_t aDryMaskSRRatio, float aOutputScale) {
    if (SystemInfo.GPUInfo.NeedWarnUserOfPaperSize && PaperSizeNeedsGPUWarning(aWidth, aHeight)) {
        ShowMessageBox(TMsgKind::mkWarning, "Lumiwash",
                       std::string(_("Your GPU Intel HD 2000/3000 may not handle a paper 12 x 12 units or larger correctly.")) + " " +
                           _("We have to set undo level to zero to avoid error."));
        if (PaperDimensionHost.SetUndoLevelZero) PaperDimensionHost.SetUndoLevelZero();
    }
    // Restores the cursor in the destructor, so it goes off on a normal return and on a throw, in
    // both cases after the refreshes below.
    struct TWait {
        TMainWindow& W;
        explicit TWait(TMainWindow& w) : W(w) {
            if (W.Host.WaitCursor) W.Host.WaitCursor(true);
        }
        ~TWait() {
            if (W.Host.WaitCursor) W.Host.WaitCursor(false);
        }
    } wait{window};
    bool result = false;
    try {
        result = sim.SetPaintSimDimensons(aWidth, aHeight, aLBMRatio, aDryMaskRatio, aDryMaskSRRatio, aOutputScale);
    } catch (...) {
        if (PaperDimensionHost.UpdatePaperDimensonsDisplay) PaperDimensionHost.UpdatePaperDimensonsDisplay();
        if (PaperDimensionHost.RefreshDebugPlanes) PaperDimensionHost.RefreshDebugPlanes();
        throw;
    }
    if (PaperDimensionHost.UpdatePaperDimensonsDisplay) PaperDimensionHost.UpdatePaperDimensonsDisplay();
    if (PaperDimensionHost.RefreshDebugPlanes) PaperDimensionHost.RefreshDebugPlanes();
    return result;
}

bool UserSetPaperDimension(TMainWindow& window, TModPaintSim& sim, const TPaintSimDimensons& d) {
    return UserSetPaperDimension(window, sim, d.TargetPaintMapDim.Width, d.TargetPaintMapDim.Height, d.LBMRatio,
                                 d.DryMaskRatio, d.DryMaskSRRatio, d.OutputScale);
}

} // namespace lw
