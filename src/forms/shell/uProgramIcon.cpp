/*
 * Builds a multi-size icon from embedded PNGs; a size that is missing or fails to decode is left
 * out, so with none usable the icon is null.
 */
#include "uProgramIcon.h"

#include <QPixmap>

#include <string>

#include "uResources.h"

namespace lw {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        const auto png = FindResource("icons/hicolor/" + s + "x" + s + "/apps/lumiwash.png");
        if (!png) continue;
        QPixmap pm;
        if (pm.loadFromData(reinterpret_cast<const uchar*>(png->data()), static_cast<uint>(png->size()), "PNG"))
            icon.addPixmap(pm);
    }
    return icon;
}

} // namespace lw
