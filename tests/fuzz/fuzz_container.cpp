// The artwork container (.qaw, .z): every header is checked, then the entries are unpacked.
#include "FuzzEntry.h"
#include "uZlibMultiple.h"

LW_FUZZ_TARGET(container) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.qaw", data, size);
    const auto out = fuzz::FreshFolder("container");
    TZlibMultiple z;
    z.TotalLimit = 64 << 20;
    try {
        z.DecompressFile(file, out, true, true);
    } catch (const std::exception&) {
    }
    return 0;
}
