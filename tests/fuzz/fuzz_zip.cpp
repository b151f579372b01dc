// Artworks in the exchange format: a standard ZIP archive unpacked into a folder.
#include "FuzzEntry.h"
#include "uZipManager.h"

LW_FUZZ_TARGET(zip) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.zip", data, size);
    const auto out = fuzz::FreshFolder("zip");
    TUnpackLimits limits;
    limits.Total = 64 << 20;
    try {
        ExtractZipFile(file, out, limits);
    } catch (const std::exception&) {
    }
    return 0;
}
