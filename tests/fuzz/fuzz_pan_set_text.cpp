// libFuzzer harness: the pan set's clipboard text. Any text is read within its limits; and the text
// the copy writes reads back as the set it was written from, for any set name (the first line of
// the input) and the colours found in the rest.
#include <QString>

#include <cstdlib>

#include "FuzzEntry.h"
#include "uPanSets.h"

LW_FUZZ_TARGET(pan_set_text) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const lw::TPanSetImport any = lw::ImportPanSetText(text);
    if (any.Colors.size() > lw::kLargestMaxPanCount) std::abort();
    // A name as the name edit holds it: one line.
    QString name = text.section('\n', 0, 0);
    name.remove('\r');
    const QStringList colors = lw::ImportPanSetText(text.section('\n', 1)).Colors;
    const lw::TPanSetImport back = lw::ImportPanSetText(lw::ExportPanSetText(name, colors));
    if (colors.isEmpty()) return 0;
    if (back.Name != name || back.Colors.size() != colors.size()) std::abort();
    for (qsizetype i = 0; i < colors.size(); ++i)
        if (lw::PanTextToColor(back.Colors[i]) != lw::PanTextToColor(colors[i])) std::abort();
    return 0;
}
