#version 330 core
// The special-effects map over the painting: 0 nothing, 1 the control map as loaded, 2 what the
// effect applies (the count channel as blocked red, the source/sink share green), 3 the source
// colour map. Alpha: the image's display alpha.
in vec2 vTexCoord;
uniform sampler2D uSFXMap;
uniform sampler2D uSrcColMap;
uniform vec2 uImageAlphas; // (control map, source colour map)
uniform int uDisplayMode;
uniform vec4 uChannel;    // which channel of the control map counts
uniform vec4 uSourceSink; // source / sink weights of the channels
out vec4 fragColor;

void main() {
    vec4 m = texture(uSFXMap, vTexCoord);
    if (uDisplayMode == 1) {
        fragColor = vec4(m.rgb, uImageAlphas.x);
    } else if (uDisplayMode == 2) {
        // The inputs read the map's colour channels; the fourth lane carries the input's weight, not
        // a channel (an opaque map would otherwise apply everywhere).
        float blk = clamp(dot(m.rgb, uChannel.rgb), 0.0, 1.0);
        float src = clamp(dot(m.rgb, max(uSourceSink.rgb, 0.0)), 0.0, 1.0);
        fragColor = vec4(blk, src, 0.0, uImageAlphas.x * max(blk, src));
    } else if (uDisplayMode == 3) {
        fragColor = vec4(texture(uSrcColMap, vTexCoord).rgb, uImageAlphas.y);
    } else {
        fragColor = vec4(0.0);
    }
}
