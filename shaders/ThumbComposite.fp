#version 330 core
// The whole-view thumbnail: the thumbnail cache composited, transparent parts over a checkerboard.
#define COMPOSITE_THUMB 1
#include "DisplayOptics.glsl"
#include "CacheCompositeMain.glsl"
