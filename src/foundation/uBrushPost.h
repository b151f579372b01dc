#pragma once
// The brush pose that drives the brush and the simulation and that stroke files store: the tip's
// scene position (Y is the height above the table), the pitch, roll and turn in degrees and the
// pressure 0..1, all 32-bit floats.
#include "uTypes.h"

namespace lw {

struct TBrushPost {
    TVector3f Pos{0.0f, 0.0f, 0.0f};
    float Pitch = 0.0f;
    float Roll = 0.0f;
    float Turn = 0.0f;
    float Pressure = 0.0f;
    friend bool operator==(const TBrushPost&, const TBrushPost&) = default;
};
static_assert(sizeof(TBrushPost) == 28);

} // namespace lw
