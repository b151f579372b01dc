#version 330 core
// The active layer into the screen cache (shifted settled paint).
#include "DisplayOptics.glsl"
#include "DryTouch.glsl"
#include "PaintVisCacheMain.glsl"
