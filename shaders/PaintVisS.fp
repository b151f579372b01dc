#version 330 core
// Lite-mode display of the active layer (and in lite-plus mode the layer below it).
#define LITE_DISPLAY 1
#include "DisplayOptics.glsl"
#include "PaintVisLiteMain.glsl"
