#version 330 core
// Cache compositing for image exports.
#include "DisplayOptics.glsl"
#include "CacheCompositeMain.glsl"
