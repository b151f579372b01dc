#pragma once
// Small parameter records embedded in the brush head: the eraser control, the ground levels, the
// pressure range, the speed modulation of wetness, the stroke distance, the dotted line (one per
// program), the dry-brush (feibai) variation and the tip-stripe manager. The panels write their
// settings, the simulation reads their results every frame.
#include <cstdint>
#include <functional>

#include "uBrushSurface.h"

namespace lw {

class TBrushHead;

enum TEraserControl : uint8_t { ecOff, ecErase, ecRub };

using TEraserChangeEvent = std::function<void(TEraserControl NewMode, bool OnEnable)>;
using TStylusTipChangeEvent = std::function<void(bool EraserTip)>;

// The eraser-tip state last reported by any eraser (false at start).
extern bool LastEraserTipState;

struct TEraser {
    bool FStylusTipMode = false;
    TEraserControl FControl = ecOff;
    TEraserChangeEvent FEraserModeChange;
    TStylusTipChangeEvent FEraserTipModeChange;
    bool FEraserOverride = false;
    float Strength = 0.85f;

    bool IsActive() const { return FControl != ecOff; }
    bool IsErasing() const { return FControl == ecErase; }
    TEraserControl Control() const { return FControl; }
    // When it differs: store, then FEraserModeChange(Value, IsActive).
    void SetControl(TEraserControl Value);
    void CycleMode() { SetControl(IsErasing() ? ecOff : ecErase); }
    void SetEraserOverride(bool Value) { FEraserOverride = Value; }
    void SetStylusTipMode(bool Value);
};

struct TGroundLevel {
    TBrushHead* FOwner = nullptr;
    float FInking = 0.05f;
    float FCollision = 0;

    void Init(TBrushHead* aOwner) { FOwner = aOwner; }
    // Relative to the brush's size: times the owner's MaxDimScale (1 without an owner).
    float GetCollision() const;
    float GetInking() const;
    void SetCollision(float x) { FCollision = x; }
    void SetInking(float x) { FInking = x; }
};

struct TPressRange {
    float LoPt = 0, HiPt = 0, RangeLo = 0, RangeHi = 0;

    // HiPt is always 1.
    void Init(float aRangeLo, float aRangeHi, float aLoPt, float aHiPt = 1.0f);
    float GetPressRange(float Pressure, float SlantedAngle) const;
};

struct TExpression {
    float FSpeedModDegree = 0;
    float FSpeedModFactor = 1;
    float FLastSpeedModFactor = 1;

    void Init() { FSpeedModDegree = 0; }
    // Speed and wetness both 0 give the wetness unchanged (factor 1).
    float SpeedModulated(float Speed, float wetness);
    void Tick() { FLastSpeedModFactor = FSpeedModFactor; }
    // What the brush panel's speed indicator shows.
    float SpeedModIndicator() const { return 1 - FSpeedModFactor; }
};

struct TStrokeDistance {
    float FStrokeDistance = 0;
    void Reset() { FStrokeDistance = 0; }
    // Steps below 0.002 are ignored.
    void OnStrokeProgress(float aDeltaDistance) {
        if (aDeltaDistance >= 0.002f) FStrokeDistance += aDeltaDistance;
    }
    float Value() const { return FStrokeDistance; }
};

struct TDottedLine {
    float FLastX = 0, FLastZ = 0;
    float FCurrentX = 0, FCurrentZ = 0;
    std::function<void(bool IsOn)> FOnToggle;
    float FDashLength = 0;
    float FDashLengthSq = 0;
    float FAccumulated = 0; // sum of the squared steps since the last toggle
    bool FOn = false;
    bool FEnabled = false;

    void Init(float aDashLength) { SetDashLength(aDashLength); }
    void SetDashLength(float x) { FDashLength = x, FDashLengthSq = x * x; }
    void Update(float x, float z);
    // Value, except 0 while enabled and between dashes.
    float Modulate(float Value) const { return (FEnabled && !FOn) ? 0.0f : Value; }
};

struct TFeibai {
    TBrushHead* FOwner = nullptr;
    float FeiBaiValue = 0;
    float SpeedVarDeg = 0;
    float PressVarDeg = 0;
    float SideStrokeStreakiness = 0;
    float LastSideStreakiness = 0;
    float LastBulkVariation = 0;
    float LastAparture = 0;
    float SideStreakiness = 0;
    float BulkVariation = 0;
    float Aparture = 0;

    void Init(TBrushHead* aOwner) { FOwner = aOwner; }
    // SmoothStep(0, 1, SmoothStep(0, 0.185, speed) x 0.2 x SpeedVarDeg) + PressVarDeg x (0.5 - pressure).
    float BulkVariationOf(float pressure, float speed) const;
    float SideStreakinessOf(float SideStrokeDegree) const;
    void UpdateFeibaiVariation();
    void SaveLastFeibaiVariation() {
        LastSideStreakiness = SideStreakiness, LastBulkVariation = BulkVariation, LastAparture = Aparture;
    }
    float GetFeibaiModulation(float Feibai_Easy) const;
};

struct TStripeRendering {
    bool ShouldRenderStripe = false;
    bool ShouldRenderMainMesh = false;
};

struct TTipStripeManager {
    TBrushHead* FBrushHead = nullptr;
    TStripeEnableMode FStripeEnableMode = seAuto; // off, on, or on where the posture allows it
    bool FMasterStripeEnabled = false;
    float ThresSlantAngle = 0;
    float ThresFeibai = 0;

    void Init(TBrushHead* aOwner) { FBrushHead = aOwner; }
    bool ShouldDisable(float SlantAngle, float Feibai) const {
        return SlantAngle > ThresSlantAngle || Feibai > ThresFeibai;
    }
    bool IsUsingStripe() const;
    void SetStripeEnabled(bool Value);
    void SetUseStripe(TStripeMode Value);
    void UpdateStripeEnabled();
};

} // namespace lw
