// Texture files: a .z unpacked beside itself, and a .raw's texels turned into a picture.
#include <cstdlib>
#include <filesystem>

#include "FuzzEntry.h"
#include "uLittleEndian.h"
#include "uTextureFiles.h"
#include "uZlibMultiple.h"

#include <sstream>

LW_FUZZ_TARGET(texture_file) {
    using namespace lw;
    const auto folder = fuzz::FreshFolder("texture");
    const auto z = folder / "Tex.z";
    std::ofstream(z, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        DecompressTextureFile(z, folder);
    } catch (const std::exception&) {
    }
    // A texture container yields its own texture file and nothing else.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != "Tex.z" && name != "Tex.raw") std::abort();
    }
    // The same bytes as a .raw: width, height, texels.
    if (size >= 8) {
        const int32_t w = GetInt32(data), h = GetInt32(data + 4);
        const int64_t texels = int64_t(w) * h;
        if (w > 0 && h > 0 && texels <= int64_t(size - 8) / 4) {
            std::istringstream in(std::string(fuzz::Bytes(data + 8, size - 8)));
            try {
                ConvertRawTexelsToBitmap(in, w, h, true);
            } catch (const std::exception&) {
            }
        }
    }
    return 0;
}
