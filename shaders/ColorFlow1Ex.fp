#version 330 core
// Colour advection, first pass with the flow-vector multiplier; the program is in ColorFlow1Main.glsl.
#include "PaintGrid.glsl"
#include "ColorFlow1Main.glsl"
