// Writes the program's default data folder: the main configuration file and our own generated paper
// height fields (Data/Paper/<paper>/PaperData1.qim: 32-bit width, 32-bit height, then one byte of
// height per texel, row by row). Usage: gen-paper-data <Default folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Deterministic hash noise in [0, 1).
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise on a wrapping lattice of the given cell size.
float ValueNoise(int x, int y, int cell, int size, uint32_t seed) {
    int n = size / cell;
    int cx = x / cell, cy = y / cell;
    float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
    auto at = [&](int i, int j) { return Hash((i % n + n) % n, (j % n + n) % n, seed); };
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
    float u = s(fx), v = s(fy);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

bool WritePaper(const std::filesystem::path& file, int size, uint32_t seed, float fibres) {
    std::vector<uint8_t> texels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float h = 0.5f * ValueNoise(x, y, 32, size, seed) + 0.3f * ValueNoise(x, y, 8, size, seed + 1) +
                      0.2f * ValueNoise(x, y, 2, size, seed + 2);
            // Long fibres: a stretched noise band.
            h += fibres * (ValueNoise(x, (y * 8) % size, 64, size, seed + 3) - 0.5f);
            h = std::fmin(std::fmax(h, 0.0f), 1.0f);
            texels[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::lround(h * 255.0f));
        }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    int32_t dims[2] = {size, size};
    out.write(reinterpret_cast<const char*>(dims), sizeof dims);
    out.write(reinterpret_cast<const char*>(texels.data()), static_cast<std::streamsize>(texels.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Default folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root);
    bool ok = WritePaper(root / "Data" / "Paper" / "Xuan" / "PaperData1.qim", 256, 11, 0.35f) &&
              WritePaper(root / "Data" / "Paper" / "ColdPress" / "PaperData1.qim", 256, 23, 0.1f) &&
              WritePaper(root / "Data" / "Paper" / "Rough" / "PaperData1.qim", 256, 37, 0.0f);
    std::ofstream cfg(root / "L.cfg");
    cfg << "[FormSettings]\nUILanguage=0\n";
    ok = ok && static_cast<bool>(cfg);
    return ok ? 0 : 1;
}
