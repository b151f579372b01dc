/*
 * Gives the shared input records their computed behaviour: mixing hover into pressure, comparing
 * packets, gathering evidence of tilt support and reading the pointer kind from shift bits.
 */
#include "uInputRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lw {

bool StylusHoverMix = false;

void TTablet6DOF::SetPressure(float value) {
    FRawPressure = value;
    // With the mix on, an FHover of 0.5 or more adds nothing; value 0.6 at FHover 0.1 gives (0.6 +
    // 0.4) / 2 = 0.5.
    if (!StylusHoverMix)
        FPressure = value;
    else
        FPressure = (value + std::max(0.0f, 0.5f - FHover)) / 2.0f;
}

bool TTablet6DOF::AnyNAN() const {
    return std::isnan(Pos[0]) || std::isnan(Pos[1]) || std::isnan(FPressure) || std::isnan(Pitch) ||
           std::isnan(Roll) || std::isnan(Turn) || std::isnan(FHover);
}

bool TTabletPacket::operator==(const TTabletPacket& o) const {
    // Ten 32-bit ints leave no padding, so equal fields mean equal bytes.
    return std::memcmp(this, &o, sizeof(TTabletPacket)) == 0;
}

void TStylusTiltMode::Update(float InputTile, float Pressure) {
    if (FFrameCount < 10 && Pressure > 0.0f) ++FFrameCount;
    if (InputTile == 0.0f) {
        if (FZeroCount <= 10) ++FZeroCount;
    } else {
        FZeroCount = 0;
    }
    // Saturates at 11, the first count HasTilt accepts, so long sessions cannot overflow it.
    if (InputTile != FLastInputTile && FDiffCount <= 10) ++FDiffCount;
    FLastInputTile = InputTile;
}

TPointerType PointerTypeOfShiftState(TShiftState Shift) {
    // Touch wins when both bits are set.
    if (Shift & ssTouch) return ptTouch;
    if (Shift & ssPen) return ptPen;
    return ptMouse;
}

void PointerShiftStateAsString(TShiftState Shift, std::string& Text) {
    if (Shift & ssTouch) Text += "ptTouch ";
    if (Shift & ssPen) Text += "ptPen ";
    if (Shift & ssLeft) Text += "ssLeft ";
    if (Shift & ssRight) Text += "ssRight ";
}

} // namespace lw
