#version 330 core
// Wet colour hidden under dry-brush marks is removed: where the paper is wet (MaskMap r above the
// wet threshold) and the marks of the dry mask (g, read at the level of detail) pass the ramp
// T0..T1, the paint goes to its clear value. Negative amounts are clamped as well.
// uParams: (wet threshold, T0, T1, debug 0/1); debug paints the removed colour red instead.
in vec2 vTexCoord;
uniform sampler2D uPaintMap;
uniform sampler2D uMaskMap;
uniform sampler2D uDryMaskMap;
uniform vec4 uParams;
uniform float uLOD;
uniform vec4 uClear;
out vec4 outPaint;

void main() {
    ivec2 size = textureSize(uPaintMap, 0);
    ivec2 p = clamp(ivec2(floor(vTexCoord * vec2(size))), ivec2(0), size - 1);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec4 paint = max(texelFetch(uPaintMap, p, 0), vec4(0.0));
    float wet = step(uParams.x, texture(uMaskMap, tc).r);
    float marks = textureLod(uDryMaskMap, tc, uLOD).g;
    float hidden = uParams.z > uParams.y ? smoothstep(uParams.y, uParams.z, marks) : step(uParams.y, marks);
    float k = wet * hidden;
    if (uParams.w > 0.5 && k > 0.0)
        outPaint = vec4(1.0, 0.0, 0.0, 1.0);
    else
        outPaint = mix(paint, uClear, k);
}
