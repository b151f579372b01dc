#pragma once
// The colour a picker or gradient shows in RYB mode. A colour is read as amounts of three
// subtractive primaries (red, blue, yellow) and looked up by trilinear interpolation in a cube whose
// eight corners are RGB colours. The corner table is program-wide: it starts at the painter's
// default corners, the colour tools may change it, and ResetRYBCorners brings the defaults back.
//
// No Qt. Main thread only (the table is a plain module variable).
#include <array>

#include "uTypes.h"
#include "uUtilsColor.h"

namespace lw {

// A point of the cube: (red amount, blue amount, yellow amount), each 0..1.
struct TRYBPoint {
    float R = 0, B = 0, Y = 0;
};

using TRYBCorners = std::array<TVector3f, 8>;

// The default corners, in cube order: white, red, blue, yellow, orange, green, purple, near-black.
const TRYBCorners& DefaultRYBCorners();
const TRYBCorners& RYBCorners();
void SetRYBCorners(const TRYBCorners& Corners);
void ResetRYBCorners();

// Trilinear interpolation over the given corners, in 32-bit float arithmetic.
TVector3f RYBCubeInterpolate(const TRYBPoint& P, const TRYBCorners& Corners);
// RYBCubeInterpolate over the program's table.
TVector3f RYBToRGB(const TRYBPoint& P);
// The cube point of a colour given as 8-bit channels: (1 - G/255, 1 - R/255, 1 - B/255).
TRYBPoint RGBBytesToRYBPoint(uint8_t R, uint8_t G, uint8_t B);

// TColor ($00BBGGRR) in, the TColor RYB mode shows.
TColor ColorToRYB(TColor C);
// TColor32 ($AARRGGBB, alpha not read) in, the RYB colour as $00RRGGBB (top byte 0).
uint32_t Color32ToRYB(TColor32 C);
// TColor32 in, the RYB colour as an opaque TColor32.
TColor32 Color32ToRYBColor32(TColor32 C);
// TColor32 in, the RYB colour with the input's alpha (paint that carries its own coverage).
TColor32 Color32ToRYBKeepAlpha(TColor32 C);

// The corner a colour button of the colour-space page writes: the button's colour as an RGB
// vector, except that a button showing a default corner's colour (to the byte) gives that corner
// exactly, so the default table survives a round trip through the buttons and the presets.
TVector3f RYBCornerFromColor(int Corner, TColor C);
// A corner as the colour its button shows (each channel rounded to a byte).
TColor RYBCornerToColor(const TVector3f& Corner);
// Writes one corner of the program's table; an index outside 0..7 changes nothing.
void SetRYBCorner(int Corner, const TVector3f& RGB);

} // namespace lw
