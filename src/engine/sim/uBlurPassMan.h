#pragma once
// The colour blur of full mode: after strokes, wet paint softens by a few passes of ShColorBlur,
// either all at the stroke's end ("On Up") or one every few frames ("3 fr" .. "25 fr") until the
// stroke's count is used up. TBlurPassMan is the schedule (one instance, BlurPassMan, set from the
// settings window's blur controls); TColorBlurPasses renders (the module's texture operation).
// Main thread only.
#include <cstdint>
#include <functional>

#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TGLSLShader;

struct TBlurPassMan {
    // ---- fields, in the order the rest of the program knows them
    int32_t Level = 3;
    bool Enabled = true;
    uint8_t Mode = 2; // 0 off, 1 once at the stroke's end, 2 periodic
    int32_t FrameInterval = 7;
    int32_t RemainingPasses = 0;
    int32_t PassCount = 3;
    int32_t ShaderPassCount = 3;

    // Frames between periodic passes of a speed level (1..6).
    static int32_t IntervalOfLevel(int32_t level);
    // Clamps to 1..6; acts in periodic mode only.
    void SetLevel(int32_t level);
    // The blur-mode list: 0 "Off", 1 "On Up", 2..7 periodic at level item - 1.
    void SetComboItem(int32_t item);
    // Periodic mode only: SetLevel(Level + delta).
    void AdjustLevel(int32_t delta);
    void SetPassCount(int32_t n) {
        PassCount = n;
        ShaderPassCount = n;
    }
    void SetEnabled(bool b) { Enabled = b; }
    // True only in periodic mode on a frame that is a multiple of the interval.
    bool IsDue(int32_t frame) const;
};

extern TBlurPassMan BlurPassMan;

// What the blur reads of the stepper and the brush.
struct TColorBlurHost {
    std::function<int32_t()> WetAreaLock;              // 0
    std::function<float()> BrushSimWetness;            // 0
    std::function<TMyRect(TDim2D paintDim)> StrokeRect; // empty: the whole map
};

class TColorBlurPasses {
public:
    explicit TColorBlurPasses(TModPaintSim& sim);
    ~TColorBlurPasses();
    TColorBlurPasses(const TColorBlurPasses&) = delete;
    TColorBlurPasses& operator=(const TColorBlurPasses&) = delete;

    TColorBlurHost Host;

    // Each full-mode frame while the blur is enabled: one scissored pass when forced, or when passes
    // remain and the frame is due; each counts the remaining passes down.
    void BlurPassAsNeeded(int32_t frame, bool force);
    // Count passes over the wet paint; unforced passes wait while the brush is wetter than the
    // blur threshold (unless the wet area is locked).
    void BlurPaint(int32_t count, bool scissored, bool force);
    // Passes rendered since construction (benchmarks, tests).
    int32_t RenderedPasses() const { return FRendered; }

private:
    void ShColorBlurApply(TGLSLShader& s);
    TModPaintSim& FSim;
    int32_t FRendered = 0;
};

} // namespace lw
