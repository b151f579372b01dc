#version 330 core
// Water flow on a lattice of the wet mask's size; the program is in LBMFlowMain.glsl.
#define LBM_SAME_SIZE
#include "LBMFlowMain.glsl"
