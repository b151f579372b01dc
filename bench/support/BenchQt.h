#pragma once
// An application for the benchmarks of widgets and windows, on the offscreen platform unless the run
// names another.
#include <QApplication>

#include <cstdlib>

namespace lw::bench {

// One application for the whole program, made on first use and never freed.
inline QApplication& OffscreenApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace lw::bench
