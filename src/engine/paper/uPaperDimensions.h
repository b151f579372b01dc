#pragma once
// The simulation's size record: the paint map in texels and the ratios every other simulation
// texture derives its size from. Pure arithmetic; no GL.
#include <cstdint>
#include <functional>
#include <string>

#include "uErrors.h"
#include "uTypes.h"

namespace lw {

// Sizes or ratios that cannot become simulation textures. Raised before anything is stored.
class EInvalidDimensions : public ELumiwash {
public:
    explicit EInvalidDimensions(const std::string& msg) : ELumiwash(msg) {}
};

struct TPaintSimDimensons {
    static constexpr int32_t MinPaintMapSide = 64;
    static constexpr int32_t MinRatio = 1;
    static constexpr int32_t MaxRatio = 4;
    static constexpr float MinOutputScale = 1.0f;
    static constexpr float MaxOutputScale = 4.0f;
    // The preview box a saved artwork's preview is fitted into, while nothing else is chosen.
    static constexpr int32_t DefaultPreviewSide = 1440;
    static constexpr int32_t MinPreviewSide = 64;
    static constexpr int32_t MaxPreviewSide = 16384;
    static constexpr int32_t UnitTexels = 64;

    TDim2D TargetPaintMapDim;
    int32_t LBMRatio = 0;
    int32_t DryMaskRatio = 0;
    int32_t DryMaskSRRatio = 0;
    float OutputScale = 0.0f;

    // Brings the ratios into 1..4 and the output scale into 1..4 (clamped to the nearer end) and
    // stores all six values; true when any stored value changed. Raises EInvalidDimensions, storing
    // nothing, when a side lies outside 64..MaxTextureSize(), when a texture derived from the size
    // (dry mask, flow mask) would exceed MaxTextureSize(), or when the output scale is not a number.
    bool Assign(int32_t aPaintMapWidth, int32_t aPaintMapHeight, int32_t aLBMRatio, int32_t aDryMaskRatio,
                int32_t aDryMaskSRRatio, float aOutputScale);
    // The same against a given texture limit in place of MaxTextureSize().
    bool Assign(int32_t aPaintMapWidth, int32_t aPaintMapHeight, int32_t aLBMRatio, int32_t aDryMaskRatio,
                int32_t aDryMaskSRRatio, float aOutputScale, int32_t aMaxTextureSize);
    bool Assign(const TPaintSimDimensons& aPaintSimDimensons);

    // DryMaskSRRatio takes no part.
    bool IsDifferent(const TDim2D& aTargetPaintMapDim, int32_t aLBMRatio, int32_t aDryMaskRatio,
                     float aOutputScale) const;
    bool IsDifferent(const TPaintSimDimensons& aOther) const;

    void SetDefaultDim();      // 256 x 256, 1, 4, 1, 4.0
    void SetRecoveryDim();     // 768 x 512, 1, 4, 4, 4.0 (the size used after a failed resize)
    static TPaintSimDimensons Defaults();
    static TPaintSimDimensons RecoveryDims();

    TDim2D GetPaintMapDim() const { return TargetPaintMapDim; }
    float GetAspectRatio() const;
    TDim2D GetLBMDim() const;
    TDim2D GetDryMaskDim() const;
    TDim2D GetDryMaskSRDim() const;
    TDim2D GetDoublePaintDim() const;
    TDim2D GetScaledPaintDim(float aScale) const;
    int32_t GetMaxOutputScaleFactor(int32_t MaxOutputSize) const;
    // The paint map fitted into the preview box (PreviewSideSetting's side, kept within
    // MinPreviewSide..MaxPreviewSide; DefaultPreviewSide when it is empty).
    TDim2D GetPreviewDim() const;
    static int32_t PixelsToUnits(int32_t pixels) { return pixels / UnitTexels; }

    // The largest texture side the GPU accepts; 16384 until the simulation module reports the
    // context's value at start-up.
    static int32_t MaxTextureSize();
    static void SetMaxTextureSize(int32_t aSize);

    friend bool operator==(const TPaintSimDimensons&, const TPaintSimDimensons&) = default;
};

// The user's preview size in pixels (the composition root binds the system settings' choice).
inline std::function<int32_t()> PreviewSideSetting;

} // namespace lw
