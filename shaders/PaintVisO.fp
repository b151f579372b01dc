#version 330 core
// The painting on the paper plane, two layers (PaintVisMain.glsl).
#include "DisplayOptics.glsl"
#include "SmoothStep.glsl"
#include "DryTouch.glsl"
#include "PaintVisMain.glsl"
