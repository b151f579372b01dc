#include "uMasterWetness.h"

#include <algorithm>
#include <cmath>

#include "uBrushAssert.h"
#include "uBrushLoading.h"
#include "uUtils.h"

namespace lw {

namespace {
// A recorded wetness read back as a float lies a hair above or below its table percent
// (0.1f * 100 = 10.0000001); within this margin the table entry still counts as reached.
constexpr float kEasyLevelTolerancePercent = 1e-3f;
} // namespace

void TMasterWetness::SetWetness(float value) {
    if (std::isnan(value)) value = 0.01f;
    FValue = std::clamp(value, 0.01f, 1.0f);
    if (FOnMasterWetnessChange) FOnMasterWetnessChange(FValue);
}

float TMasterWetness::GetWetness() const {
    if (FUseEasyLevel) return float(FEasyLevel) / float(LevelCount());
    return FValue;
}

float TMasterWetness::GetSimWetness() const {
    BrushAssert(FDryThreshold != 1.0f, "uMasterWetness", "dry threshold is 1");
    return std::clamp((FValue - FDryThreshold) / (1.0f - FDryThreshold), 0.0f, 1.0f);
}

float TMasterWetness::GetVisualWetness() const {
    return SmoothStep(0.0f, 0.25f, FValue);
}

float TMasterWetness::GetSoakedness() const {
    return std::clamp((FValue - 0.75f) / 0.25f, 0.0f, 1.0f);
}

void TMasterWetness::AdjustWetness(float aStepDir, float Pressure, double DeltaTime) {
    const float step = float(aStepDir * DeltaTime * (0.5f * Pressure * Pressure + 0.025f));
    if (!FUseEasyLevel) {
        SetWetness(FValue + step);
        return;
    }
    FUserDelta += step;
    if (FUserDelta > 0.025f) {
        SetEasyLevel(FEasyLevel + 1);
        FUserDelta = 0;
    } else if (FUserDelta < -0.025f) {
        SetEasyLevel(FEasyLevel - 1);
        FUserDelta = 0;
    }
}

void TMasterWetness::SetEasyLevel(int level) {
    FEasyLevel = std::clamp(level, 1, LevelCount());
    SetFloatingPointEasyWetness(float(FEasyLevel));
}

void TMasterWetness::SetFloatingPointEasyWetness(float aValue) {
    // Held to the levels that exist in the current mode, so the level and the wetness agree.
    const float v = std::isnan(aValue) ? 1.0f : std::clamp(aValue, 1.0f, float(LevelCount()));
    float w;
    if (v <= 1.0f) {
        w = 0.01f;
    } else if (v >= 12.0f) {
        w = 1.0f;
    } else {
        const int i = int(std::floor(v)); // 1 .. 11, the level below v
        const float p0 = float(kEasyLevelPercent[i - 1]);
        const float p1 = float(kEasyLevelPercent[i]);
        w = (p0 + (v - float(i)) * (p1 - p0)) / 100.0f;
    }
    SetWetness(w);
    FEasyLevel = std::clamp(int(RoundHalfEven(v)), 1, LevelCount());
    Record();
}

int TMasterWetness::GetEasyLevelFromWetness(float aWetness) const {
    const float percent = aWetness * 100.0f;
    for (int k = 1; k <= LevelCount(); ++k)
        if (float(kEasyLevelPercent[k - 1]) >= percent - kEasyLevelTolerancePercent) return k;
    return LevelCount();
}

void TMasterWetness::Record() {
    if (Owner) Owner->RecordCommand('w', {FValue});
}

} // namespace lw
