#version 330 core
// The paper's fixed inputs to the wet-mask evolution (MaskEvolveMain.glsl), one texel per wet-mask
// texel: they depend only on the height field, the disorder map and the two disorder scales, so they
// are worked out when one of those changes rather than every frame (TSimFlowPasses::RefreshFlowGrain).
//   r the relief: the height against its neighbourhood (-1 .. 1) times how much relief there is
//     (the roughness slider's weight is applied by the evolution)
//   g the disorder map at the alum scale, b at the pinning scale
//   a the paper's height over the texel (0 valley .. 1 crest), which the pigment passes read
uniform sampler2D uDisorderMap;
uniform sampler2D uPaperHeight; // r: 0 valley .. 1 crest
uniform vec2 uDisorderTexel;    // disorder-map coordinates per paper coordinate
uniform vec2 uPinningTexel;     // the same at the pinning-texture scale
uniform vec2 uMaskSize;         // the wet mask's size in texels
out vec4 outGrain;

#include "PaperGrain.glsl"

void main() {
    ivec2 size = ivec2(uMaskSize);
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1);
    vec2 tc = (vec2(p) + 0.5) / vec2(size);
    vec2 grain = Grain(p);
    outGrain = vec4(grain.x * grain.y, Disorder(tc * uDisorderTexel),
                    Disorder(tc * uPinningTexel + vec2(0.37, 0.61)), PaperHeightAt(p));
}
