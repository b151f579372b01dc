#version 330 core
// The painting on the paper plane, three layers (PaintVisMain.glsl).
#define PAINTVIS_LAYER2 1
#include "DisplayOptics.glsl"
#include "SmoothStep.glsl"
#include "DryTouch.glsl"
#include "PaintVisMain.glsl"
