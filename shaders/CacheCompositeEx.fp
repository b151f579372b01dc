#version 330 core
// Cache compositing with the wet-area view, eraser residue and drying flash.
#define COMPOSITE_EX 1
#include "DisplayOptics.glsl"
#include "CacheCompositeMain.glsl"
