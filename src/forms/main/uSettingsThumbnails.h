#pragma once
// When the small renderings of the painting refresh: the two thumbnail caches, the whole-view window
// and the layer thumbnails. The settings window asks through its host; BindSettingsThumbnails fills
// those entries, the engine's and the whole view's "refresh the settings thumbnails" hooks, and the
// thumbnail caches' recursion and dimension events. Also the frame sizes of the thumbnails.
//
// Main thread only.
#include <functional>

#include "uTypes.h"

namespace lw {

class TFormMain;
class TFormSettings;
class TModPaintSim;

// The layer-thumbnail frame: the layer thumbnail window's width less 8 when it exists, else 92; 92 high.
int GetThumbFrameWidth();
int GetThumbFrameHeight();
// The thumbnail caches' frame: in each direction the larger of the layer-thumbnail frame and the
// whole-view frame (100 x 100 without a window), times the DPI scale, rounded.
TDim2D ThumbnailCacheFrame(TDim2D LayerFrame, TDim2D WholeViewFrame, float DPIScale);
// Only while the program runs: the layer thumbnails' texture size (the paint map fitted into the
// layer-thumbnail frame, times the DPI scale) and the whole view's own dimensions.
void UpdateThumbnailFrameDimensions(float DPIScale = 1.0f);

// One refresh of the thumbnails. Every entry may be empty (nothing / false).
struct TThumbnailRefresh {
    std::function<bool()> CacheExists; // "Thumbnailing"
    std::function<bool()> CacheReady;
    std::function<bool()> TimerRunning; // the settings window's one-second timer
    std::function<bool()> ShouldRenderThumb;
    std::function<bool()> BrushTouchesPaper;
    std::function<void()> RenderCaches;                       // both caches, not forced
    std::function<void(bool BrushTouchesPaper)> RefreshWholeView;
    std::function<void(bool All)> RefreshLayerThumbnails; // All: every one at once, else on its timer
};
// Unless Force, nothing happens without a ready cache, the running timer and something to show it in
// (the brush off the paper). Now: the layer thumbnails refresh at once and Force is ignored. True when
// the caches rendered.
bool RefreshThumbnailsStep(const TThumbnailRefresh& R, bool LayersOnly, bool Force, bool Now = false);

// Replaces the "Thumbnailing" cache by a new one on the simulation (its events bound to the
// settings window); the settings window's one-second timer is held for the duration.
void ReCreateThumbnailCache(TModPaintSim& Sim, TFormSettings& Settings);

void BindSettingsThumbnails(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim);

} // namespace lw
