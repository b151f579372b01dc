#pragma once
// The water on the brush: one value in [0.01, 1], optionally restricted to a table of easy levels,
// read as simulation wetness, visual wetness and soakedness.
#include <functional>

namespace lw {

class TBrushLoading;

using TWetnessChangeEvent = std::function<void(float aWetness)>;

// Percent of full wetness of easy levels 1 .. 12.
inline constexpr int kEasyLevelPercent[12] = {1, 3, 4, 6, 8, 9, 10, 15, 19, 40, 65, 100};

struct TMasterWetness {
    float FValue = 0.33f;
    TWetnessChangeEvent FOnMasterWetnessChange;
    float FDryThreshold = 0.07f;
    bool FUseEasyLevel = false;
    int FEasyLevel = 0;
    float FUserDelta = 0;
    bool FLiteMode = false;
    TBrushLoading* Owner = nullptr; // records "w" through its recorder hook

    // 10 in the lite simulation modes, else 12.
    int LevelCount() const { return FLiteMode ? 10 : 12; }

    void SetWetness(float value);
    float GetWetness() const;
    float GetSimWetness() const;
    float GetVisualWetness() const;
    float GetSoakedness() const;
    void StartAdjust() { FUserDelta = 0; }
    void AdjustWetness(float aStepDir, float Pressure, double DeltaTime);
    void SetEasyLevel(int level);
    void SetFloatingPointEasyWetness(float aValue);
    int GetEasyLevelFromWetness(float aWetness) const;
    void SetEasyLevelFromWetness(float aWetness) { SetEasyLevel(GetEasyLevelFromWetness(aWetness)); }
    void SetLiteMode(bool aLiteMode) { FLiteMode = aLiteMode; }
    void SetUseEasyLevel(bool v) { FUseEasyLevel = v; }
    void SetDryThreshold(float v) { FDryThreshold = v; }

private:
    void Record();
};

} // namespace lw
