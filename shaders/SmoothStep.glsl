// The programs' smooth step over any two edges: smoothstep between them when edge1 is above edge0,
// a hard step at edge0 when it is not (smoothstep itself is undefined there). A program includes
// this before the text that uses it.
float SmoothStepOrStep(float edge0, float edge1, float x) {
    return edge1 > edge0 ? smoothstep(edge0, edge1, x) : step(edge0, x);
}
