#pragma once
// The colour gradient the brush carries from root (0) to tip (1): stops with a position and a
// 32-bit colour, and the 128 x 1 ramp built from them. The colour panel's two gradient editors show
// and edit one each (the base gradient and the working gradient); the brush loading reads and
// writes them through this model.
#include <functional>
#include <vector>

#include "uUtilsColor.h"

namespace lw {

class TGradientRamp {
public:
    static constexpr int kRampWidth = 128;

    TGradientRamp();

    int StopCount() const { return int(FColors.size()); }
    TColor32 GetColor(int Index) const;
    float GetStop(int Index) const;
    // The ramp's colour at t: the stop colours, blended between neighbouring stops with 8-bit
    // weights; before the first stop the first colour, past the last the last colour.
    TColor32 GetColorAt(float t) const;
    void SetColor(TColor32 Color, int Index);
    void SetStop(float Position, int Index); // clamped to 0 .. 1
    // A batch of colour changes with one ramp rebuild at its end.
    void BeginSetColor() { ++FUpdateCount; }
    void EndSetColor();
    void Assign(const TGradientRamp& Other);
    void AquireGradient(std::vector<TColor32>& Colors, std::vector<float>& Stops) const;
    // The two lists must have the same length (a mismatch raises ELumiwash, nothing changes).
    void SetGradient(const std::vector<TColor32>& Colors, const std::vector<float>& Stops);
    // The ramp: kRampWidth texels of ARGB, texel i at t = i / (kRampWidth - 1).
    const std::vector<TColor32>& Ramp() const { return FRamp; }

    int SelectedIndex = -1;
    // Raised after every ramp rebuild (the editor widget repaints).
    std::function<void()> OnChange;

private:
    void Changed();
    void RebuildRamp();
    std::vector<TColor32> FColors;
    std::vector<float> FStops;
    std::vector<TColor32> FRamp;
    int FUpdateCount = 0;
};

} // namespace lw
