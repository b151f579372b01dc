// The RGBA switch's engine side: the alpha-mode record, the conversion, the paper and the caches;
// an undo of an alpha-mode step and the paint settler's question go through the switch.
#include "uSimComposition.h"

#include "uAlphaModeMan.h"
#include "uCacheManager.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uUndoManager.h"

namespace lw {

void TSimComposition::BindRGBASwitch() {
    TRGBASwitchHooks& h = RGBASwitch.Hooks;
    h.ArtworkAlphaMode = [] { return int(AlphaModeMan.GetAlphaMode()); };
    h.SetArtworkAlphaMode = [](int mode) {
        if (mode >= laAlphaFromRGB && mode <= laStraightRGBA) AlphaModeMan.SetAlphaMode(TArtworkAlphaMode(mode));
    };
    h.ConvertToRGBA = [](float opaque) { AlphaModeMan.ConvertToRGBA(opaque); };
    h.PaperHasContent = [] { return Paper && Paper->HasContent(); };
    h.ClearWetAndSettledPaint = [] {
        if (Paper) Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    };
    h.UpdateAllCache = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    // The overlay follows the brush panel's switch (and the brush head its row).
    TSettingsModel& m = FSim.Settings;
    h.AutoSettleOff = [&m] { m.SetBool(TBrushCtl::Switch_AutoSettle, false); };

    // An undo or redo of the RGBA conversion sets the switch; its handling switches the mode.
    if (UndoManager)
        UndoManager->MainWindow.SetArtworkAlphaMode = [this](bool on) { RGBASwitch.SetArtworkAlphaMode(on); };
    // The settler's partial settle needs RGBA: the same question as the panel's switch.
    if (PaintSettler)
        PaintSettler->AskSwitchToRGBAMode = [this](const std::string& feature) {
            return RGBASwitch.AskSwitchToRGBAMode(feature);
        };
}

void TSimComposition::UnbindRGBASwitch() {
    // The module's own rule takes over again for an undo manager that outlives this object.
    if (UndoManager)
        UndoManager->MainWindow.SetArtworkAlphaMode = [](bool on) {
            AlphaModeMan.SetAlphaMode(on ? laPreMultipliedRGBA : laAlphaFromRGB);
        };
    if (PaintSettler) PaintSettler->AskSwitchToRGBAMode = nullptr;
    RGBASwitch.Hooks = {};
}

} // namespace lw
