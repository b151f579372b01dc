#version 330 core
// One sample of uTexMap at uSamplePos (texture coordinates), written to every texel of the target.
uniform sampler2D uTexMap;
uniform vec2 uSamplePos;
out vec4 fragColor;

void main() { fragColor = texture(uTexMap, uSamplePos); }
