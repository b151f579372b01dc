#version 330 core
// Rebuilds the wet state of the shared set from a layer's compact form (docs/layers.md). Part 0
// (paint-map size): target 0 "MaskMap" (the stored wet mask of the paint texel), 1 "PaintMap". Part 1
// (lattice size, uLatticeSize): target 0 "AggreMap", 1 "Dist0Map", each from the means over the
// lattice texel's block of the paint-sized "Ly0FlowMap". Both aggregate channels are packed in
// +-uFlowPackScale; uConvertFormat 1 reads a flow map stored in the older form, whose channels were
// packed in +-uPackScales.x and +-uPackScales.y.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyFlowMap;
uniform int uConvertFormat;
uniform float uFlowPackScale;
uniform vec2 uPackScales;
uniform vec2 uLatticeSize;
uniform float uAlphaMode;
uniform int uPart;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

void main() {
    if (uPart == 0) {
        vec4 flow = Fetch(uLyFlowMap, vTexCoord);
        out0 = vec4(flow.r, flow.a, 0.0, 0.0);
        out1 = Fetch(uLyPaintMap, vTexCoord);
        return;
    }
    vec2 s = uConvertFormat == 1 ? uPackScales : vec2(uFlowPackScale);
    ivec2 lattice = max(ivec2(uLatticeSize + 0.5), ivec2(1));
    ivec2 size = textureSize(uLyFlowMap, 0);
    ivec2 k = max(size / lattice, ivec2(1));
    ivec2 t = clamp(ivec2(floor(vTexCoord * vec2(lattice))), ivec2(0), lattice - 1);
    float wet = 0.0;
    vec2 aggre = vec2(0.0);
    for (int y = 0; y < k.y; ++y)
        for (int x = 0; x < k.x; ++x) {
            vec4 flow = texelFetch(uLyFlowMap, clamp(t * k + ivec2(x, y), ivec2(0), size - 1), 0);
            wet += flow.r;
            aggre += vec2(UnpackSigned(flow.g, s.x), UnpackSigned(flow.b, s.y));
        }
    float n = float(k.x * k.y);
    out0 = vec4(aggre / n, 0.0, 0.0);
    // Surface water comes back with the wet mask's strength.
    out1 = vec4(0.0, 0.0, wet / n, 0.0);
}
