#pragma once
// The main window's paint and paper operations outside a brush stroke: clearing (with the double
// press that clears more), drying and wetting, settling and lifting, snapping layers down into the
// underlay, resetting the active layer, flips and the pigment adjuster's cycle. Each runs its ready
// check, saves its undo step first and records its command letter while recording. Panels that are
// not built yet are reached through TPaintOpsHost: an empty entry gives the default noted.
//
// Main thread only; the GL work needs the program's context current.
#include <functional>
#include <memory>
#include <string>

#include "uPaper.h"
#include "uSimMisc.h"

namespace lw {

class TMainWindow;
class TModPaintSim;
class TTimer;

struct TPaintOpsHost {
    std::function<float()> SettleDegree; // the settle overlay's degree: 1 (all the wet paint)
    // The settle action goes through the settle overlay (which calls SettlePaint); empty: directly.
    std::function<void()> OverlaySettlePaint;
    std::function<bool()> GlobalLift;    // the paper-operations panel's global lift: false
    std::function<float()> LiftDegree;   // its lift degree: 1
    std::function<bool()> ApplyToAllLayers; // its apply-to-all-layers button: false
    // The layers panel's underlay: loaded (false) and its clear button.
    std::function<bool()> UnderlayLoaded;
    std::function<void()> ClearUnderlay;
    // The snap-down confirmation option of the system settings (true) and its "Don't ask again".
    std::function<bool()> SnapDownConfirm;
    std::function<void(bool confirm)> SetSnapDownConfirm;
    // Saving before snapping all layers down as a file (the save dialog forced): false.
    std::function<bool()> SaveArtworkForSnapDown;
    // The brush panel's pigment-adjuster button is down (false) / releases the sprayer button.
    std::function<bool()> PigmentAdjusterButtonDown;
    std::function<void()> ReleaseSprayerButton;
    std::function<void()> LastArtworkCleared; // the last-used artwork file is forgotten
    std::function<void()> RefreshThumbnails;  // the layer thumbnails
    std::function<void()> AfterPaintChange;   // caches and the canvas after an operation
};

class TPaintOps {
public:
    TPaintOps(TMainWindow& window, TModPaintSim& sim);
    ~TPaintOps();
    TPaintOps(const TPaintOps&) = delete;
    TPaintOps& operator=(const TPaintOps&) = delete;

    TPaintOpsHost Host;
    // A second clear within 1500 ms clears more (all layers, or the underlay from the icon).
    TDoublePresser ClearPresser{1500};

    // Clears the active layer or all layers (what the flags say), or only the underlay.
    void UserClearPaper(bool ClearActiveLayerOnly, bool ClearUnderLayToo, TPaperClearFlagSet aClearFlagSet);
    // The actions.
    void ActionClearArtwork();
    void ActionClearActiveLayer(); // escalates to all layers on a double press
    void ActionClearActiveLayerWetPaintOnly();
    void ActionClearActiveLayerSettledPaintOnly();
    // The on-canvas clear icon, the controller buttons and a played "c": all layers, and on a double
    // press the underlay only; no ready check.
    void ClearFromIconOrPlayback();
    void ActionDryPaper();
    // Dries the paper whole; pressed while the brush is still lifting or the stroke's undo step is
    // being written (a loaded machine takes a while for both), it runs once they are done (within
    // 10 s) rather than being lost.
    void ActionDryCompletely();
    void ActionRewetStrokes();
    void ActionWetWholePaper();
    void ActionSettlePaint();
    void SettlePaint(float aDegree, bool aSaveUndo, bool OverrideRegional, bool DisplayScreenHint);
    void ActionLiftPaint();
    void LiftPaint(bool aisGlobal, float aDegree, bool aSaveUndo);
    // fromControl: started from a menu or button (no confirmation); else a key asks when the
    // confirmation option is on.
    void ActionSnapDown(bool fromControl);
    void UserSnapDown(bool SnapAllLayers);
    void ActionResetActiveLayer();
    void ActionFlipH();
    void ActionFlipV();
    void ActionCyclePigmentAdjuster();

private:
    void SaveUndo(int actionType, bool wholeDryMask, bool asNewAction);
    void Changed();
    TMainWindow& FWindow;
    TModPaintSim& FSim;
    bool FCyclingAdjuster = false;
    bool FSnappingDown = false;
    void DryCompletelyNow();
    std::unique_ptr<TTimer> FDryWhenReady; // polls while a dry waits for the window to be ready
    int FDryWaits = 0;
};

} // namespace lw
