#version 330 core
// Colour advection, second pass with the mark mode and the keep-active-paint flag; the program is in
// ColorFlow2Main.glsl.
#define FLOW2_EX
#include "StainTake.glsl"
#include "PaintGrid.glsl"
#include "ColorFlow2Main.glsl"
