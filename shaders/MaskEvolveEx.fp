#version 330 core
// Wet-mask evolution with the lock, fixed mask values, effects map and pure-water removal; the
// program is in MaskEvolveMain.glsl.
#define MASK_EX
#include "MaskEvolveMain.glsl"
