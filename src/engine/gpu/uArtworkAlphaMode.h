#pragma once
// How the artwork stores alpha; the simulation owns the current mode, the brush loading and the eye
// dropper read it.
namespace lw {

enum TArtworkAlphaMode { laAlphaFromRGB, laPreMultipliedRGBA, laRGBAPMOnlyForWetPaint, laStraightRGBA };

} // namespace lw
