#version 330 core
// Cache compositing onto the paper.
#include "DisplayOptics.glsl"
#include "CacheCompositeMain.glsl"
