#pragma once
// The factory papers' data for tests that paint on them: the height fields as the paper data
// generator (tools/gen-paper-data.cpp) writes them, 256 x 256 and tiled, and a disorder map of
// white noise, written into the simulation's "PaperHeightField" and "DisorderMap" the way the
// developer tools fill them. Header only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "uGLTexture.h"

namespace lw::test {

struct TFactoryPaper {
    const char* Name;
    uint32_t Seed;
    float Fibres; // weight of the long fibres
};
inline constexpr TFactoryPaper kFactoryPapers[] = {{"Xuan", 11, 0.35f}, {"ColdPress", 23, 0.1f}, {"Rough", 37, 0.0f}};

inline float PaperHash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / 16777216.0f;
}
inline float PaperValueNoise(int x, int y, int cell, int size, uint32_t seed) {
    const int n = size / cell, cx = x / cell, cy = y / cell;
    const float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
    auto at = [&](int i, int j) { return PaperHash((i % n + n) % n, (j % n + n) % n, seed); };
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    const float u = s(fx), v = s(fy);
    return (at(cx, cy) * (1 - u) + at(cx + 1, cy) * u) * (1 - v) +
           (at(cx, cy + 1) * (1 - u) + at(cx + 1, cy + 1) * u) * v;
}
// Height 0..1 in steps of 1/255 (the file holds bytes).
inline float FactoryPaperHeight(const TFactoryPaper& p, int x, int y) {
    constexpr int kTile = 256;
    x = (x % kTile + kTile) % kTile, y = (y % kTile + kTile) % kTile;
    float h = 0.5f * PaperValueNoise(x, y, 32, kTile, p.Seed) + 0.3f * PaperValueNoise(x, y, 8, kTile, p.Seed + 1) +
              0.2f * PaperValueNoise(x, y, 2, kTile, p.Seed + 2);
    h += p.Fibres * (PaperValueNoise(x, (y * 8) % kTile, 64, kTile, p.Seed + 3) - 0.5f);
    return std::round(std::clamp(h, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

inline void FillPaperTexture(TGLTexture& t, int w, int h, TGLTextureFormat format,
                             const std::function<glm::vec4(int, int)>& f) {
    std::vector<glm::vec4> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = f(x, y);
    t.SetFormat(format);
    t.SetBlankSize(w, h);
    t.WriteRegion(0, 0, w, h, ttFloat, px.data());
}

// The height field at the paint map's size (w x h) and a 256 x 256 disorder map of white noise.
inline void FillFactoryPaper(TGLTexture& height, TGLTexture& disorder, const TFactoryPaper& p, int w, int h) {
    FillPaperTexture(height, w, h, tfRGBAFloat16,
                     [&](int x, int y) { return glm::vec4(glm::vec3(FactoryPaperHeight(p, x, y)), 1.0f); });
    uint32_t s = p.Seed * 7919u + 1u;
    FillPaperTexture(disorder, 256, 256, tfRGBA, [&](int, int) {
        s = s * 1664525u + 1013904223u;
        return glm::vec4(float(s >> 8) / 16777216.0f);
    });
}

} // namespace lw::test
