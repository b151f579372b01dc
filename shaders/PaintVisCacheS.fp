#version 330 core
// Lite-mode active layer into a view cache and its thumbnail.
#include "DisplayOptics.glsl"
#include "PaintVisLiteMain.glsl"
