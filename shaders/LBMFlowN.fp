#version 330 core
// Water flow reading its neighbours' depth and wet mask from FlowNbr (the wet-mask pass of the same
// frame gathered them); the program is in LBMFlowMain.glsl.
#define LBM_NBR
#include "LBMFlowMain.glsl"
