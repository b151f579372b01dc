// The artwork information: "ArtworkInfo*.ini" (INI) and the old line-based "ArtworkInfo.txt".
#include "FuzzEntry.h"
#include "uArtworkInfo.h"

LW_FUZZ_TARGET(artwork_info) {
    using namespace lw;
    if (size == 0) return 0;
    // The first byte picks the reader.
    const bool text = data[0] & 1;
    const auto file = fuzz::WriteInput(text ? "ArtworkInfo.txt" : "ArtworkInfo.ini", data + 1, size - 1);
    TPaintSimDimensons dims;
    TArtworkInfo info;
    int32_t version = 0;
    try {
        if (text)
            LoadArtworkInfoFromTextFile(file, dims, info, version);
        else
            LoadArtworkInfoFromINIFile(file, dims, info, version, TArtworkInfoLinks{});
    } catch (const std::exception&) {
    }
    return 0;
}
