#pragma once
// Whether the paint on the paper has come to rest. Wet paint does not have to be dry to be done:
// once neither its water nor its pigment changes by more than a little per second, nothing on
// screen moves any more, and the frame loop may park with the paper still wet.
//
// TPaintStillness decides (no GL: a look's figures in, the verdict out); TSimPaintChange measures
// on the GPU how much a texel's pigment and water changed since its last look. The stepper looks
// every LookInterval seconds of frame time while the active layer's wet area is not empty, and
// anything that puts paint down or writes the maps behind its back (a deposit, a clear, an undo, a
// load, a layer change) makes the paint moving again. Main thread only.
#include <cstdint>
#include <memory>

#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TGLSLShader;
class TGLTexture;

// The largest change of any one texel since the last look: pigment as premultiplied colour and
// coverage (0..1), water as the lattice's depth and surface water.
struct TPaintChange {
    float Pigment = 0.0f;
    float Water = 0.0f;
    // False when there was nothing to compare with (first look, the maps were resized or replaced).
    bool Valid = false;
};

class TPaintStillness {
public:
    // Seconds of frame time between two looks.
    static constexpr double LookInterval = 0.5;
    // The paint is still once two looks in a row (a second) find no texel changing faster than
    // this, per second: about two and a half steps of an 8-bit channel. A stroke that is still
    // spreading moves its rim by whole texels of pigment (0.1 and more a second); once its rim has
    // pinned, the last settling changes a texel by less than a step now and then, and evaporation
    // takes minutes.
    static constexpr float PigmentPerSecond = 0.01f;
    static constexpr float WaterPerSecond = 0.01f;
    static constexpr int QuietLooks = 2;

    // Paint was put down or the maps were written from outside: moving, and the next look only
    // takes the maps as they are (looks stay half a second apart: a stroke's frames look no more
    // often).
    void Moved() {
        FQuiet = 0;
        FKeepOnly = true;
    }
    // Everything forgotten, the last look's time too: the frame time starts again from 0 (a new
    // module), and a look kept from the earlier time would hold the next one back until the new
    // time passed it.
    void Reset() { *this = TPaintStillness(); }
    // A look is due at the frame time (seconds).
    bool LookDue(double time) const { return FLastLook < 0.0 || time - FLastLook >= LookInterval; }
    // The figures of a look at the frame time.
    void Looked(double time, const TPaintChange& change);
    bool Still() const { return FQuiet >= QuietLooks; }
    // The rates of the last valid look, per second (for the console and the tests).
    float PigmentRate() const { return FPigmentRate; }
    float WaterRate() const { return FWaterRate; }
    int64_t Looks() const { return FLooks; }

private:
    int FQuiet = 0; // looks in a row that found the paint quiet
    bool FKeepOnly = true;
    double FLastLook = -1.0;
    float FPigmentRate = 0.0f, FWaterRate = 0.0f;
    int64_t FLooks = 0;
};

// The measurement: keeps a copy of the active layer's PaintMap and Dist0Map (the rectangle of each
// look) and reduces the difference to the current maps to a few texels that are read back.
class TSimPaintChange {
public:
    explicit TSimPaintChange(TModPaintSim& sim);
    ~TSimPaintChange();
    TSimPaintChange(const TSimPaintChange&) = delete;
    TSimPaintChange& operator=(const TSimPaintChange&) = delete;

    // The change within the rectangle (paint texels) since the last call, which the maps' texels in
    // the rectangle are kept for. A texel outside the earlier rectangles compares with what it held
    // when it was last kept (zero before that): a change over a longer time, which counts alike.
    TPaintChange Measure(const TMyRect& within);
    // The kept copies are let go (the next measurement only keeps).
    void Forget();

private:
    struct TKept;
    void ShStillnessReduceApply(TGLSLShader& s);
    // The largest change of map against its kept copy (mode 0 pigment, 1 water) within area (the
    // map's texels), per channel; nothing when the copy is not comparable.
    bool Reduce(TGLTexture& map, TKept& kept, int mode, const TMyRect& area, float out[4]);

    TModPaintSim& FSim;
    std::unique_ptr<TKept> FPaint, FWater;
    std::unique_ptr<TGLTexture> FTarget[2];
    TGLTexture* FMap = nullptr;
    TGLTexture* FThen = nullptr;
    int FMode = 0;
    TMyRect FArea{};
};

} // namespace lw
