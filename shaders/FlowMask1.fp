#version 330 core
// Flow mask, first pass (into FlowMaskSMap, or the mask itself through FBOFlowMaskUpdate): the
// mask carried one round along the flow (semi-Lagrangian: each texel reads where its content came
// from). The second pass corrects this prediction (MacCormack) when the second order is on.
in vec2 vTexCoord;
uniform sampler2D uFlowMaskMap;
uniform float uBumpEnabled;
uniform float uAdvectScale; // scales the displacement while the bump field drives the flow
layout(location = 0) out vec4 outFlow;
#include "FlowCommon.glsl"

void main() {
    vec2 tc = vTexCoord;
    vec2 d = Displacement(tc) * (uBumpEnabled > 0.5 ? uAdvectScale : 1.0);
    outFlow = texture(uFlowMaskMap, tc - d * uDoublePitch);
}
