// Stroke files (.qst): the header decides the column order, every line is read into frames.
#include "FuzzEntry.h"
#include "uStrokeFrame.h"

LW_FUZZ_TARGET(stroke_file) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.qst", data, size);
    const std::string_view text = fuzz::Bytes(data, size);
    TStrokeFrameList list;
    list.LoadFromFile(file, IsSavedInOldXYZFormat(text.substr(0, text.find('\n'))));
    for (int i = 0; i < list.Count(); ++i)
        (void)list[i];
    return 0;
}
