#version 330 core
// The active layer into the screen cache (shifted settled paint).
#include "DisplayOptics.glsl"
#include "SmoothStep.glsl"
#include "DryTouch.glsl"
#include "PaintVisCacheMain.glsl"
