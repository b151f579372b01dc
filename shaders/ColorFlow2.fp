#version 330 core
// Colour advection, second pass; the program is in ColorFlow2Main.glsl.
#include "StainTake.glsl"
#include "PaintGrid.glsl"
#include "ColorFlow2Main.glsl"
