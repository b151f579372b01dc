#pragma once
// The program's icon for the windows, from the embedded hicolor PNGs the install also puts into the
// icon theme.
#include <QIcon>

namespace lw {

// The sizes 16 to 256: the window system is sent every size of a window's icon, for each window the
// program makes (a dozen at the start), and the 512 one alone would be three times the rest; the
// icon theme keeps it for the desktop's own use.
QIcon ProgramIcon();

} // namespace lw
