// Imported pictures: PNG, JPEG and BMP, picked by their signature.
#include "FuzzEntry.h"
#include "uImageCodecs.h"

LW_FUZZ_TARGET(image_import) {
    using namespace lw;
    try {
        DecodeImage(fuzz::Bytes(data, size));
    } catch (const std::exception&) {
    }
    return 0;
}
