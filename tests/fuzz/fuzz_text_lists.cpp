// Text lists (recent files, text files of the program): bytes in any encoding to UTF-8 lines.
#include "FuzzEntry.h"
#include "uIniFileIO.h"

LW_FUZZ_TARGET(text_lists) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.txt", data, size);
    if (auto bytes = ReadFileBytes(file)) {
        const std::string text = DecodeTextBytes(*bytes);
        (void)IsValidUtf8(text);
        (void)EncodeTextBytes(text, TTextEncoding::teUTF16LE);
        (void)EncodeTextBytes(text, TTextEncoding::teANSI);
    }
    return 0;
}
