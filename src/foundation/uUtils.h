#pragma once
// The shared routine module: free functions every part of the program uses. Include this, or the
// one piece you need.
#include "uTypes.h"      // vectors, TPoint, TDim2D, TMyRect, hexadecimal colour text
#include "uUtilsColor.h" // TColor, TColor32 and the colour conversions
#include "uUtilsMath.h"  // numbers, vectors, rectangles, TValueArray, TAxisPair
#include "uUtilsText.h"  // numbers, sizes, durations and times as text; text editing
