#version 330 core
// Rebuilds the wet state of the shared set from a layer's compact form (docs/layers.md). Part 0
// (paint-map size): target 0 "MaskMap", 1 "PaintMap". Part 1 (lattice size): target 0 "AggreMap",
// 1 "Dist0Map". Both aggregate channels are packed in +-uFlowPackScale; uConvertFormat 1 reads a flow
// map stored in the older form, whose channels were packed in +-uPackScales.x and +-uPackScales.y.
#include "LayerCommon.glsl"
in vec2 vTexCoord;
uniform sampler2D uLyPaintMap;
uniform sampler2D uLyFlowMap;
uniform int uConvertFormat;
uniform float uFlowPackScale;
uniform vec2 uPackScales;
uniform float uAlphaMode;
uniform int uPart;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

void main() {
    vec4 flow = Fetch(uLyFlowMap, vTexCoord);
    if (uPart == 0) {
        out0 = vec4(flow.r, flow.a, 0.0, 0.0);
        out1 = Fetch(uLyPaintMap, vTexCoord);
        return;
    }
    vec2 s = uConvertFormat == 1 ? uPackScales : vec2(uFlowPackScale);
    out0 = vec4(UnpackSigned(flow.g, s.x), UnpackSigned(flow.b, s.y), 0.0, 0.0);
    // Surface water comes back with the wet mask's strength.
    out1 = vec4(0.0, 0.0, flow.r, 0.0);
}
