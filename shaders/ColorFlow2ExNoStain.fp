#version 330 core
// ColorFlow2Ex.fp while no stain is taken from the settled paint (see ColorFlow2NoStain.fp); the
// program is in ColorFlow2Main.glsl.
#define FLOW2_EX
#define FLOW2_NO_STAIN
#include "StainTake.glsl"
#include "PaintGrid.glsl"
#include "ColorFlow2Main.glsl"
