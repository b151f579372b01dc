#version 330 core
// Water flow with the restore-water source (the brush's eraser, adjuster and pusher modes, effects,
// the dryer's whole-paper states); the program is in LBMFlowMain.glsl.
#define LBM_EX
#include "LBMFlowMain.glsl"
