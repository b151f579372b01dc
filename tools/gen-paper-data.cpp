// Our own generated paper pictures.
//
//   gen-paper-data <Default folder>
//     the program's default data folder: the main configuration file and, for each factory paper,
//     Data/Paper/<paper>/PaperData1.qim, PaperData2.qim, PaperData3.qim (JPEG; 2048, 1024 and 512
//     texels square: three resolutions of one height field).
//   gen-paper-data --resources <folder>
//     the built-in pictures embedded in the program (resources/Paper): PAPERDATA1.jpg (2048),
//     PAPERDATA2.jpg (1024), PAPERDATA3.jpg (512) and DISORDERMAP.png (256 x 256, RGB).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "uImageCodecs.h"
#include "uIniFileIO.h"

namespace {

namespace fs = std::filesystem;
using lw::TPixels32;

constexpr int kQuality = 88;

// Deterministic hash noise in [0, 1).
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise on a wrapping lattice of the given cell size (the picture tiles seamlessly).
float ValueNoise(int x, int y, int cell, int size, uint32_t seed) {
    cell = std::max(1, cell);
    int n = std::max(1, size / cell);
    int cx = x / cell, cy = y / cell;
    float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
    auto at = [&](int i, int j) { return Hash((i % n + n) % n, (j % n + n) % n, seed); };
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    float a = at(cx, cy), b = at(cx + 1, cy), c = at(cx, cy + 1), d = at(cx + 1, cy + 1);
    float u = s(fx), v = s(fy);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

uint32_t Grey(float h) {
    const auto v = static_cast<uint32_t>(std::lround(std::fmin(std::fmax(h, 0.0f), 1.0f) * 255.0f));
    return 0xFF000000u | v << 16 | v << 8 | v;
}

// A height field of size x size: broad undulation, medium tooth, fine grain and (fibres > 0) long
// stretched fibres. Feature sizes are given for a 256 picture and scale with the size.
TPixels32 MakePaper(int size, uint32_t seed, float fibres, float tooth) {
    TPixels32 pic;
    pic.SetSize(size, size);
    const int k = size / 256;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float h = (0.5f - 0.2f * tooth) * ValueNoise(x, y, 32 * k, size, seed) +
                      (0.3f + 0.2f * tooth) * ValueNoise(x, y, 8 * k, size, seed + 1) +
                      0.2f * ValueNoise(x, y, 2 * k, size, seed + 2);
            h += 0.08f * (ValueNoise(x, y, 2, size, seed + 4) - 0.5f); // texel-level grain
            h += fibres * (ValueNoise(x, (y * 8) % size, 64 * k, size, seed + 3) - 0.5f);
            pic.At(x, y) = Grey(h);
        }
    return pic;
}

// The disorder map: three independent noise channels.
TPixels32 MakeDisorderMap(int size, uint32_t seed) {
    TPixels32 pic;
    pic.SetSize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
            const float r = 0.7f * ValueNoise(x, y, 16, size, seed) + 0.3f * ValueNoise(x, y, 4, size, seed + 1);
            const float g = ValueNoise(x, y, 8, size, seed + 2);
            const float b = Hash(x, y, seed + 3);
            pic.At(x, y) = 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
        }
    return pic;
}

bool Write(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string error;
    if (lw::WriteFileAtomically(file, bytes, &error)) return true;
    std::fprintf(stderr, "gen-paper-data: %s\n", error.c_str());
    return false;
}

// The three resolutions of one paper: 2048, then 1024 and 512 resampled from it.
bool WriteLevels(const fs::path& folder, const std::string& prefix, const std::string& ext, const TPixels32& full) {
    bool ok = true;
    for (int level = 1; level <= 3; ++level) {
        TPixels32 pic = full;
        const int side = 2048 >> (level - 1);
        if (side != pic.Width) lw::ResizeBitmap32(pic, side, side);
        ok = ok && Write(folder / (prefix + std::to_string(level) + ext), lw::EncodeJPEG(pic, kQuality));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--resources") == 0) {
            const fs::path dir = argv[2];
            return WriteLevels(dir, "PAPERDATA", ".jpg", MakePaper(2048, 5, 0.15f, 0.5f)) &&
                           Write(dir / "DISORDERMAP.png", lw::EncodePNG(MakeDisorderMap(256, 71)))
                       ? 0
                       : 1;
        }
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s <Default folder> | --resources <folder>\n", argv[0]);
            return 2;
        }
        const fs::path root = argv[1];
        const fs::path papers = root / "Data" / "Paper";
        bool ok = WriteLevels(papers / "Xuan", "PaperData", ".qim", MakePaper(2048, 11, 0.35f, 0.0f)) &&
                  WriteLevels(papers / "ColdPress", "PaperData", ".qim", MakePaper(2048, 23, 0.1f, 0.4f)) &&
                  WriteLevels(papers / "Rough", "PaperData", ".qim", MakePaper(2048, 37, 0.0f, 1.0f));
        ok = ok && Write(root / "L.cfg", "[FormSettings]\nUILanguage=0\n");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-paper-data: %s\n", e.what());
        return 1;
    }
}
