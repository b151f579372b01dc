#version 330 core
// Wet-mask evolution; the program is in MaskEvolveMain.glsl.
#include "MaskEvolveMain.glsl"
