#version 330 core
// Lite-mode cache composite, one layer (CacheCompositeSMain.glsl).
#include "DisplayOptics.glsl"
#include "CacheCompositeSMain.glsl"
