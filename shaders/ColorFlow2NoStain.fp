#version 330 core
// Colour advection, second pass, while no stain is taken from the settled paint (the stain's code
// left out: a software rasteriser would run it for every texel whatever its rate); the program is in
// ColorFlow2Main.glsl.
#define FLOW2_NO_STAIN
#include "StainTake.glsl"
#include "PaintGrid.glsl"
#include "ColorFlow2Main.glsl"
