#pragma once
// The program's icon (all its drawn sizes) for the windows, from the embedded hicolor PNGs the
// install also puts into the icon theme.
#include <QIcon>

namespace lw {

QIcon ProgramIcon();

} // namespace lw
