#pragma once
// The very easy wetness: a level from 1 (dry) to 12 (soaked) that, with consumption on, runs down
// towards 1 as the brush travels over the paper.
#include <functional>

#include "uMasterWetness.h"

namespace lw {

using TOnValueChangeEvent = std::function<void(float aValue)>;

struct TVeryEasyWetness {
    float FVeryEasyWetness = 0;
    TMasterWetness FMasterWetness; // copy taken at Init; not used afterwards
    TOnValueChangeEvent FOnVeryEasyWetnessChange;
    float FEasyLevelConsumed = 0;
    TWetnessChangeEvent FOnVeryEasyLevelConsumed;
    float FConsumptionFactor = 0;
    bool FUseConsumption = false;
    float FConsumptionRate = 0;
    float FConsumeDistanceDenom = 0;
    float FDeltaDistanceFactorForDry = 0;
    bool FDebugInkConsumption = false;
    float FStrokeDistance = 0;
    float FValueBeforeConsumption = 0;
    float FZoomLevel = 0;
    float FFDeltaDistanceFactorForDry = 0;

    // Rate 0.5, zoom 1 and the dry factor of the "Dry Consume Factor" default (0.5), with the
    // consumption distance that follows from them.
    void Init(const TMasterWetness& aMasterWetness);
    void SetVeryEasyWetness(float x);
    void IncrementByOneStep();
    void DecrementByOneStep();
    void ResetConsumption();
    void UpdateEasyLevelConsumed(bool aUseConsumption, float aConsumptionFactor);
    void ConsumeProgress(float aDeltaDistance);
    void SetConsumptionRate(float x);
    void SetZoomLevel(float x);
    void SetDeltaDistanceFactorForDry(float x);
    void UserAdjustWetness(float /*aStepDir*/, float /*Pressure*/, double /*DeltaTime*/) {}

private:
    void UpdateConsumeDistanceDenom();
};

} // namespace lw
