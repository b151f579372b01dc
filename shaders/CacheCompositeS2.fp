#version 330 core
// Lite-mode cache composite, two layers (CacheCompositeSMain.glsl).
#define COMPOSITE_S2 1
#include "DisplayOptics.glsl"
#include "CacheCompositeSMain.glsl"
