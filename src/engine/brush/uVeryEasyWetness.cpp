/*
 * Tracks a wetness level that falls with stroke distance. Setting a level stores it as the
 * starting value and restarts the stroke; each progress call adds weighted distance and derives
 * the current level afresh from that starting value. Init must come before any progress, because
 * it sets the divisor used there.
 */
#include "uVeryEasyWetness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uConsole.h"
#include "uTypes.h"
#include "uUtils.h"

namespace lw {

void TVeryEasyWetness::Init(const TMasterWetness& aMasterWetness) {
    FMasterWetness = aMasterWetness;
    FConsumptionRate = 0.5f;
    FZoomLevel = 1.0f;
    SetDeltaDistanceFactorForDry(0.5f);
    // Consumption must work before the host first sets the rate or the zoom.
    UpdateConsumeDistanceDenom();
}

void TVeryEasyWetness::SetVeryEasyWetness(float x) {
    // NaN would pass through the clamp, so it is turned into the dry level first.
    x = std::isnan(x) ? 1.0f : std::clamp(x, 1.0f, 12.0f);
    FVeryEasyWetness = x;
    FValueBeforeConsumption = x;
    ResetConsumption();
    if (FOnVeryEasyWetnessChange) FOnVeryEasyWetnessChange(FVeryEasyWetness);
}

void TVeryEasyWetness::IncrementByOneStep() {
    SetVeryEasyWetness(float(RoundHalfEven(FVeryEasyWetness) + 1));
}

void TVeryEasyWetness::DecrementByOneStep() {
    SetVeryEasyWetness(float(RoundHalfEven(FVeryEasyWetness) - 1));
}

void TVeryEasyWetness::ResetConsumption() {
    FConsumptionFactor = 1;
    FStrokeDistance = 0;
    UpdateEasyLevelConsumed(FUseConsumption, 1);
}

void TVeryEasyWetness::UpdateEasyLevelConsumed(bool aUseConsumption, float aConsumptionFactor) {
    // Only the part above 1 is consumed: a start of 9 with factor 0.5 gives 5, and factor 0 gives
    // 1.
    const float v =
        aUseConsumption ? (FValueBeforeConsumption - 1) * aConsumptionFactor + 1 : FValueBeforeConsumption;
    if (v == FEasyLevelConsumed) return;
    FEasyLevelConsumed = v;
    FVeryEasyWetness = v;
    if (FOnVeryEasyLevelConsumed) FOnVeryEasyLevelConsumed(v);
    if (FOnVeryEasyWetnessChange) FOnVeryEasyWetnessChange(v);
}

void TVeryEasyWetness::ConsumeProgress(float aDeltaDistance) {
    float d = aDeltaDistance < 0.002f ? 0.0f : aDeltaDistance;
    // A very wet brush drips a little even while it rests.
    if (FEasyLevelConsumed > 9) d = std::max(d, (FEasyLevelConsumed - 9) * 0.002f / 3);
    // Below level 4 distance counts with the dry factor (0.63 after Init); from there it blends up
    // to full weight at level 5.
    const float k = FDeltaDistanceFactorForDry +
                    (1 - FDeltaDistanceFactorForDry) * SmoothStep(4.0f, 5.0f, FEasyLevelConsumed);
    FStrokeDistance += d * k;
    // Computed from the whole stroke so far, so a new rate or zoom also reweighs distance already
    // travelled.
    FConsumptionFactor = std::max(1 - FStrokeDistance / FConsumeDistanceDenom, 0.0f);
    UpdateEasyLevelConsumed(FUseConsumption, FConsumptionFactor);
    if (FDebugInkConsumption && Console) {
        char buf[160];
        std::snprintf(
            buf, sizeof buf,
            "FStrokeDistance %.2f aDeltaDistance %.5f LDeltaDistanceFactor %.2f FConsumptionFactor %.2f",
            double(FStrokeDistance), double(d), double(k), double(FConsumptionFactor));
        Console->DebugMsg(buf, 3);
    }
}

void TVeryEasyWetness::SetConsumptionRate(float x) {
    FConsumptionRate = x;
    UpdateConsumeDistanceDenom();
}

void TVeryEasyWetness::SetZoomLevel(float x) {
    FZoomLevel = x;
    UpdateConsumeDistanceDenom();
}

void TVeryEasyWetness::SetDeltaDistanceFactorForDry(float x) {
    FDeltaDistanceFactorForDry = x * 1.24f + 0.01f;
}

void TVeryEasyWetness::UpdateConsumeDistanceDenom() {
    // Weighted distance that dries the brush completely: rate 0.5 at zoom 1 gives 262.5, rate 1
    // gives 25, and zoom 2 halves either. The zoom must not be 0.
    FConsumeDistanceDenom = (FConsumptionRate * -95 + 100) * 5 / FZoomLevel;
}

} // namespace lw
