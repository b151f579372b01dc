#version 330 core
// Water flow with the restore-water source, reading its neighbours' depth and wet mask from FlowNbr;
// the program is in LBMFlowMain.glsl.
#define LBM_EX
#define LBM_NBR
#include "LBMFlowMain.glsl"
