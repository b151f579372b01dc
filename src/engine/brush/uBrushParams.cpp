/*
 * Turns panel settings and the head's live state into the eraser, collision, pressure, wetness,
 * dry-brush and stripe values. The ground levels, the dry-brush record and the stripe manager work
 * through the head given to Init, while the eraser and dotted line keep their own state and report
 * changes through optional callbacks. Without a head the ground levels scale by 1 and the
 * dry-brush modulation is 1, but the stripe manager needs its head for every result it takes from
 * the tufts.
 */
#include "uBrushParams.h"

#include <cmath>

#include "uBrushHead.h"
#include "uBrushPaper.h"
#include "uUtilsMath.h"

namespace lw {

bool LastEraserTipState = false;

// ---- eraser

void TEraser::SetControl(TEraserControl Value) {
    if (Value == FControl) return;
    FControl = Value;
    if (FEraserModeChange) FEraserModeChange(Value, IsActive());
}

void TEraser::SetStylusTipMode(bool Value) {
    FStylusTipMode = Value;
    const bool state = FEraserOverride || Value;
    // The last state is shared by all erasers, so a tip change is reported once. SetEraserOverride
    // just stores its flag, which takes effect at the next call here.
    if (state != LastEraserTipState) {
        if (FEraserTipModeChange) FEraserTipModeChange(state);
        LastEraserTipState = state;
    }
}

// ---- ground level

float TGroundLevel::GetCollision() const {
    return FCollision * (FOwner ? FOwner->MaxDimScale() : 1.0f);
}

float TGroundLevel::GetInking() const {
    return FInking * (FOwner ? FOwner->MaxDimScale() : 1.0f);
}

// ---- pressure range

void TPressRange::Init(float aRangeLo, float aRangeHi, float aLoPt, float) {
    RangeLo = aRangeLo;
    RangeHi = aRangeHi;
    LoPt = aLoPt;
    HiPt = 1.0f;
}

float TPressRange::GetPressRange(float Pressure, float SlantedAngle) const {
    const float d = RangeLo + (RangeHi - RangeLo) * SmoothStep(LoPt, HiPt, Pressure);
    // SlantedAngle is a blend weight towards 0.8: with d = 0.4, a weight of 0.5 gives 0.6 and a
    // weight of 1 gives 0.8 at any pressure.
    return d + (0.8f - d) * SlantedAngle;
}

// ---- expression

float TExpression::SpeedModulated(float Speed, float wetness) {
    if (FSpeedModDegree <= 0) return wetness;
    // 0 / 0 (a dry brush at rest) counts as no speed.
    const float ratio = (Speed == 0 && wetness == 0) ? 0.0f : Speed / wetness;
    FSpeedModFactor = 1 - SmoothStep(0, 1, ratio);
    // The degree sets how much of the slowdown factor applies: factor 0.5 with degree 0.5 leaves
    // 75% of the wetness.
    return wetness + (FSpeedModFactor * wetness - wetness) * FSpeedModDegree;
}

// ---- dotted line

void TDottedLine::Update(float x, float z) {
    FCurrentX = x;
    FCurrentZ = z;
    FAccumulated += (FLastX - x) * (FLastX - x) + (FLastZ - z) * (FLastZ - z);
    if (FAccumulated > FDashLengthSq) {
        FOn = !FOn;
        // Distance beyond the dash length is dropped, so the next dash starts from zero. Toggling
        // goes on while FEnabled is false, when Modulate ignores FOn.
        FAccumulated = 0;
        if (FOnToggle) FOnToggle(FOn);
    }
    FLastX = FCurrentX;
    FLastZ = FCurrentZ;
}

// ---- feibai

float TFeibai::BulkVariationOf(float pressure, float speed) const {
    return SmoothStep(0, 1, SmoothStep(0, 0.185f, speed) * 0.2f * SpeedVarDeg) +
           PressVarDeg * (0.5f - pressure);
}

float TFeibai::SideStreakinessOf(float q) const {
    // Negative settings lower the ceiling and positive ones raise the floor: 0.5 gives the range
    // 0.5 to 1, -0.5 gives 0 to 0.5, and 0 returns q itself.
    const float c = SideStrokeStreakiness * 0.5f + 0.5f;
    float lo = 0, hi = 0;
    if (c > 0.5f) {
        lo = (c - 0.5f) / 0.5f;
        hi = 1;
    } else {
        lo = 0;
        hi = c / 0.5f;
    }
    return lo + (hi - lo) * q;
}

void TFeibai::UpdateFeibaiVariation() {
    if (!FOwner) return;
    BulkVariation = BulkVariationOf(FOwner->Pressure(), FOwner->MotionVector.SmoothedHorizontalLength(1));
    SideStreakiness = SideStreakinessOf(FOwner->GetSideStrokeDegree());
    Aparture = FOwner->Aparture();
}

float TFeibai::GetFeibaiModulation(float Feibai_Easy) const {
    if (!FOwner) return 1;
    const float b =
        FOwner->MainTuft().Surface->DirectEllipseMode
            ? 0.0f
            : BulkVariationOf(FOwner->Pressure(), FOwner->MotionVector.SmoothedHorizontalLength(1));
    const float w = FOwner->MasterWetnessOrStrength();
    float m = 1;
    if (!(w > 0.27f)) {
        // Applies to a brush at wetness 0.27 or less. The extra 0.0001 keeps t above 0 when the
        // smooth step reaches 1, and wetness above 0.1 then lifts m back towards 1.
        const float t = 1.0001f - SmoothStep(0, 0.5f, Feibai_Easy + b);
        m = t + (1 - t) * SmoothStep(0.1f, 0.5f, w);
    }
    const float absorbance = FOwner->Paper ? FOwner->Paper->Absorbance() : 0.0f;
    // Absorbent paper weakens the effect: m = 0.4 with absorbance 0.5 becomes 0.7.
    return m + (1 - m) * absorbance;
}

// ---- tip stripe

bool TTipStripeManager::IsUsingStripe() const {
    const TTuftSurface& s = *FBrushHead->MainTuft().Surface;
    return s.StripeEnabled() && s.IsUsingStripe();
}

void TTipStripeManager::SetStripeEnabled(bool Value) {
    for (int i = 0; i < FBrushHead->Tufts->Count(); ++i)
        (*FBrushHead->Tufts)[i].Surface->SetStripeEnabled(Value);
}

void TTipStripeManager::SetUseStripe(TStripeMode Value) {
    for (int i = 0; i < FBrushHead->Tufts->Count(); ++i)
        (*FBrushHead->Tufts)[i].Surface->SetUseStripe(Value);
}

void TTipStripeManager::UpdateStripeEnabled() {
    TBrushHead& h = *FBrushHead;
    bool enabled = false;
    // The order sets the priority: sprayer mode, manual spread or the master switch override even
    // seEnabled, and the size and posture tests count just in automatic mode.
    if (h.IsInSprayerMode() || h.HasManualSpread() || !FMasterStripeEnabled || FStripeEnableMode == seDisabled) {
        enabled = false;
    } else if (FStripeEnableMode == seEnabled) {
        enabled = true;
    } else if (h.IsPlastic() && h.AbsoluteSize() > 0.75f) {
        enabled = false;
    } else {
        enabled = !ShouldDisable(h.SlantedAngle(), h.Feibai.FeiBaiValue);
    }
    SetStripeEnabled(enabled);
}

} // namespace lw
