#pragma once
// The simulation module's modes: the system mode (lite, lite plus, full), the render mode of the
// view caches, and the switches that choose between programs or ways of running (paused, power
// saving, debug display, settled paint, the suminagashi display, RGB calligraphy colour, the RGBA
// brush-mark texture, the two-layer lite compositing). State only: the module (uPaintSim.h) owns it
// and does what a change of mode entails.
#include <cstdint>

#include "uSystemMode.h"

namespace lw {

enum TRenderCacheMode { rmCache, rmRaw, rmOil, rmNagashi, rmNone };

const char* SystemModeName(TSystemMode m);

struct TSimModes {
    TSystemMode System = smFull;
    TRenderCacheMode Render = rmCache;
    bool PaintSystemPaused = false;
    bool PowerSaving = true; // "Save power on idle" is on until the user turns it off
    int32_t DebugVis = 0;
    bool SettledPaint = true;
    bool Suminagashi = false;
    bool RGBNotCMY = false;
    bool RGBAMarkTexture = false;
    bool CacheCompositeSTwoLayer = false;

    bool Lite() const { return System == smLite || System == smLitePlus; }
    bool LiteOnly() const { return System == smLite; }
    bool LitePlus() const { return System == smLitePlus; }
    bool Full() const { return System == smFull; }
    // The component that shows the paint in the view caches: the simple program in smLite, else
    // the render mode's.
    const char* PaintVisCacheShaderName() const;
};

} // namespace lw
