#pragma once
// The 2-D stamp passes of full mode: FBOStamp2D (the active paint under the stamp: the pigment
// adjuster lightens or darkens it, the blender mixes it) and FBOStamp2DDryPaint (the blender over
// the settled paint), the adjuster's source capture and the adjuster vector its programs are
// handed. Outside the stamp each pass copies its map unchanged (the paper plane draws ShTexSimple),
// and each flips only the maps it wrote. Main thread only.
#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "uTexOpShaders.h"

namespace lw {

class TModPaintSim;
class TGLSLShader;

// The adjuster vector from pen pressure P, the rubber degree D and lerp L, darkening, the frame
// time T, the five-times flag and the enable flag: k = 0.5 D + 1.5 when darkening, else
// 0.5 - 0.5 D; (1 + (k - 1) x 3P, L x T when enabled else 0), the second x 5 with five-times.
glm::vec2 AdjusterVector(float pressure, float degree, float lerp, bool darken, double frameTime, bool fiveTimes,
                         bool enable);

struct TStampPassHost {
    std::function<bool()> BlenderOn;          // false: the pigment adjuster's mode
    std::function<bool()> Darken;             // the adjuster darkens: false
    std::function<float()> PenPressure;       // 0
    std::function<bool()> ApplyToActivePaint; // true
    std::function<double()> FrameTime;        // the stepper's last frame time: 0
};

class TFullModeStampPasses {
public:
    explicit TFullModeStampPasses(TModPaintSim& sim);
    ~TFullModeStampPasses();
    TFullModeStampPasses(const TFullModeStampPasses&) = delete;
    TFullModeStampPasses& operator=(const TFullModeStampPasses&) = delete;

    TStampPassHost Host;

    // The adjuster's source: the active layer's current paint (ping) into SupPaintMap and its
    // settled paint (ping) into DryPaintMapFloat.
    void CaptureAdjusterSource();
    // DryPaintMapFloat at the dry-mask size in the paint-map format while the adjuster is on,
    // else 1 x 1.
    void SetupDryPaintMapFloat(bool on);
    // The active DryPaintMap in 32-bit float while the adjuster or blender is on, else RGBA8.
    void ConvertDryPaintMap(bool toFloat);

private:
    void BindRenderers();
    void StampOverPaper();
    void ShPigmentAdjustApply(TGLSLShader& s);
    void ShPigmentAdjustModApply(TGLSLShader& s);
    glm::vec2 Vector(bool fiveTimes) const;
    TModPaintSim& FSim;
    TTexSimpleParams FPlaneInput; // the stamp passes' paper plane: the map it copies
};

} // namespace lw
