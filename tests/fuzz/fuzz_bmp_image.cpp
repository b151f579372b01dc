// The BMP image class: every compression, depth and header of the BMP format.
#include "FuzzEntry.h"
#include "uGLBMPImage.h"

LW_FUZZ_TARGET(bmp_image) {
    using namespace lw;
    TGLBMPImage img;
    try {
        img.LoadFromData(std::string(fuzz::Bytes(data, size)));
    } catch (const std::exception&) {
    }
    return 0;
}
