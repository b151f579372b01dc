#pragma once
// One QApplication for a test program of plain widgets (the offscreen platform unless the caller
// chose one, e.g. xcb under Xvfb).
#include <QApplication>

#include <cstdlib>

namespace lw::test {
inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "lw-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
} // namespace lw::test
