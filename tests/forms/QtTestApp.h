#pragma once
// One QApplication for a test program of plain widgets (the offscreen platform unless the caller
// chose one, e.g. xcb under Xvfb).
#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "TestSupport.h"

namespace lw::test {
inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "lw-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Waits, handling events, until the condition holds; false once ms have passed without it.
template <class F> bool WaitUntil(F condition, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace lw::test
