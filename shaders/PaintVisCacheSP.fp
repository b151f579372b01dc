#version 330 core
// The active layer into a view cache, settled paint from the dry-paint textures.
#include "DisplayOptics.glsl"
#include "SmoothStep.glsl"
#include "DryTouch.glsl"
#include "PaintVisCacheMain.glsl"
