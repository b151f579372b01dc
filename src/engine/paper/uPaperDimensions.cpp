/*
 * Checks and stores the paint map size with its ratios, and works out the sizes of the other
 * simulation textures from them on request. The other setters end in the Assign that takes a
 * texture limit, which checks first and stores last, so a refused size leaves the record as it
 * was. Where no limit is passed, one variable shared by all records supplies it. The getters
 * compute from the present fields, so a record needs a successful Assign before GetLBMDim or
 * GetAspectRatio divides by them.
 */
#include "uPaperDimensions.h"

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

// A new value governs later Assign calls; sizes already stored are not checked again.
int32_t GMaxTextureSize = 16384;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int32_t Nearest(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

std::string DimText(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

} // namespace

int32_t TPaintSimDimensons::MaxTextureSize() { return GMaxTextureSize; }

void TPaintSimDimensons::SetMaxTextureSize(int32_t aSize) {
    if (aSize < MinPaintMapSide)
        throw EInvalidDimensions("Maximum texture size " + std::to_string(aSize) + " is below " +
                                 std::to_string(MinPaintMapSide));
    GMaxTextureSize = aSize;
}

bool TPaintSimDimensons::Assign(int32_t aPaintMapWidth, int32_t aPaintMapHeight, int32_t aLBMRatio,
                                int32_t aDryMaskRatio, int32_t aDryMaskSRRatio, float aOutputScale) {
    return Assign(aPaintMapWidth, aPaintMapHeight, aLBMRatio, aDryMaskRatio, aDryMaskSRRatio, aOutputScale,
                  MaxTextureSize());
}

bool TPaintSimDimensons::Assign(int32_t aPaintMapWidth, int32_t aPaintMapHeight, int32_t aLBMRatio,
                                int32_t aDryMaskRatio, int32_t aDryMaskSRRatio, float aOutputScale,
                                int32_t aMaxTextureSize) {
    const int32_t maxSide = aMaxTextureSize;
    if (aPaintMapWidth < MinPaintMapSide || aPaintMapHeight < MinPaintMapSide || aPaintMapWidth > maxSide ||
        aPaintMapHeight > maxSide)
        throw EInvalidDimensions("Paint map size " + DimText(aPaintMapWidth, aPaintMapHeight) +
                                 " is outside " + std::to_string(MinPaintMapSide) + " to " +
                                 std::to_string(maxSide));
    // std::clamp hands a NaN back unchanged, and a stored NaN compares unequal to itself, so
    // assigning the same values again would still report a change. Infinities pass this test and
    // are clamped.
    if (std::isnan(aOutputScale)) throw EInvalidDimensions("Output scale is not a number");

    const int32_t lbm = std::clamp(aLBMRatio, MinRatio, MaxRatio);
    const int32_t dry = std::clamp(aDryMaskRatio, MinRatio, MaxRatio);
    const int32_t drySR = std::clamp(aDryMaskSRRatio, MinRatio, MaxRatio);
    const float scale = std::clamp(aOutputScale, MinOutputScale, MaxOutputScale);

    // The largest textures made from the size: the dry mask (ratio x paint) and the flow mask (2 x paint).
    const int64_t factor = std::max(dry, 2);
    const int64_t longSide = std::max(aPaintMapWidth, aPaintMapHeight);
    // The product is 64-bit, so it cannot overflow before the comparison. With a limit of 16384
    // and dry ratio 4 the longest side allowed is 4096; with ratio 1 the flow mask's factor 2
    // decides and allows 8192.
    if (factor * longSide > maxSide)
        throw EInvalidDimensions("Paint map size " + DimText(aPaintMapWidth, aPaintMapHeight) +
                                 " with dry-mask ratio " + std::to_string(dry) +
                                 " needs textures above the maximum texture size " + std::to_string(maxSide));

    // The comparison must come before the stores below, and it uses the clamped values: asking for
    // ratio 9 while 4 is stored is no change.
    bool changed = lbm != LBMRatio;
    changed = changed || dry != DryMaskRatio;
    changed = changed || drySR != DryMaskSRRatio;
    changed = changed || !(scale == OutputScale);
    changed = changed || aPaintMapWidth != TargetPaintMapDim.Width;
    changed = changed || aPaintMapHeight != TargetPaintMapDim.Height;

    LBMRatio = lbm;
    DryMaskRatio = dry;
    DryMaskSRRatio = drySR;
    OutputScale = scale;
    TargetPaintMapDim = {aPaintMapWidth, aPaintMapHeight};
    return changed;
}

// Copies by way of the full check, so a source accepted under a larger explicit limit can still be
// refused against the present MaxTextureSize().
bool TPaintSimDimensons::Assign(const TPaintSimDimensons& o) {
    const TDim2D d = o.GetPaintMapDim();
    return Assign(d.Width, d.Height, o.LBMRatio, o.DryMaskRatio, o.DryMaskSRRatio, o.OutputScale);
}

// Compares the arguments as given, without Assign's clamping: ratio 9 differs from a stored 4
// although Assign would store 4.
bool TPaintSimDimensons::IsDifferent(const TDim2D& aTargetPaintMapDim, int32_t aLBMRatio, int32_t aDryMaskRatio,
                                     float aOutputScale) const {
    return !(aTargetPaintMapDim == TargetPaintMapDim) || aLBMRatio != LBMRatio || aDryMaskRatio != DryMaskRatio ||
           !(aOutputScale == OutputScale);
}

bool TPaintSimDimensons::IsDifferent(const TPaintSimDimensons& o) const {
    return IsDifferent(o.TargetPaintMapDim, o.LBMRatio, o.DryMaskRatio, o.OutputScale);
}

void TPaintSimDimensons::SetDefaultDim() { Assign(256, 256, 1, 4, 1, 4.0f); }

// Raises and keeps the old values when the texture limit is below 3072 (dry ratio 4 x side 768).
void TPaintSimDimensons::SetRecoveryDim() { Assign(768, 512, 1, 4, 4, 4.0f); }

TPaintSimDimensons TPaintSimDimensons::Defaults() {
    TPaintSimDimensons d;
    d.SetDefaultDim();
    return d;
}

TPaintSimDimensons TPaintSimDimensons::RecoveryDims() {
    TPaintSimDimensons d;
    d.SetRecoveryDim();
    return d;
}

float TPaintSimDimensons::GetAspectRatio() const {
    return static_cast<float>(static_cast<double>(TargetPaintMapDim.Width) / TargetPaintMapDim.Height);
}

// Halves go to the even neighbour: a width of 101 at ratio 2 is 50.5 and gives 50, while 103 is
// 51.5 and gives 52.
TDim2D TPaintSimDimensons::GetLBMDim() const {
    return {Nearest(static_cast<double>(TargetPaintMapDim.Width) / LBMRatio),
            Nearest(static_cast<double>(TargetPaintMapDim.Height) / LBMRatio)};
}

TDim2D TPaintSimDimensons::GetDryMaskDim() const {
    return {DryMaskRatio * TargetPaintMapDim.Width, DryMaskRatio * TargetPaintMapDim.Height};
}

// The recovery size 768 x 512 with both ratios 4 gives 12288 x 8192.
TDim2D TPaintSimDimensons::GetDryMaskSRDim() const {
    return {DryMaskRatio * TargetPaintMapDim.Width * DryMaskSRRatio,
            DryMaskRatio * TargetPaintMapDim.Height * DryMaskSRRatio};
}

TDim2D TPaintSimDimensons::GetDoublePaintDim() const {
    return {2 * TargetPaintMapDim.Width, 2 * TargetPaintMapDim.Height};
}

TDim2D TPaintSimDimensons::GetScaledPaintDim(float aScale) const {
    return {Nearest(static_cast<double>(TargetPaintMapDim.Width) * aScale),
            Nearest(static_cast<double>(TargetPaintMapDim.Height) * aScale)};
}

// The ratio is rounded to the nearest integer, not cut off: 4096 over 1440 is 2.84 and gives 3. An
// unset size gives 0 instead of a division by zero.
int32_t TPaintSimDimensons::GetMaxOutputScaleFactor(int32_t MaxOutputSize) const {
    const int32_t longSide = std::max(TargetPaintMapDim.Width, TargetPaintMapDim.Height);
    if (longSide <= 0) return 0;
    const float q = static_cast<float>(static_cast<double>(MaxOutputSize) / longSide);
    return Nearest(q);
}

TDim2D TPaintSimDimensons::GetPreviewDim() const {
    const TDim2D d = TargetPaintMapDim;
    if (d.Width <= 0 || d.Height <= 0) return {0, 0};
    const int32_t side = PreviewSideSetting
                             ? std::clamp(PreviewSideSetting(), MinPreviewSide, MaxPreviewSide)
                             : DefaultPreviewSide;
    // The smaller ratio makes both sides fit. For 768 x 512 in a 1440 box the ratios are 1.875 and
    // 2.8125, so the preview is 1440 x 960; a paper smaller than the box is enlarged.
    const float s = std::min(static_cast<float>(static_cast<double>(side) / d.Width),
                             static_cast<float>(static_cast<double>(side) / d.Height));
    return {Nearest(static_cast<double>(d.Width) * s), Nearest(static_cast<double>(d.Height) * s)};
}

} // namespace lw
