#version 330 core
// Water flow with the restore-water source on a lattice of the wet mask's size; the program is in
// LBMFlowMain.glsl.
#define LBM_EX
#define LBM_SAME_SIZE
#include "LBMFlowMain.glsl"
