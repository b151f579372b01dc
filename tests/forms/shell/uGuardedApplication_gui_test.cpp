// No exception leaves an event handler: what a widget's event, a timer, a queued call or a canvas
// hook raises ends at the application's edge (or the canvas's own), goes to the one error routine,
// and the event loop carries on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "uGLSceneViewer.h"
#include "uGuardedApplication.h"
#include "uPrompter.h"
#include "uProgress.h"

namespace lw {
namespace {

TGuardedApplication& App() {
    static int argc = 1;
    static char name[] = "t_forms_uGuardedApplication_gui_test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static auto* app = new TGuardedApplication(argc, argv);
    return *app;
}

template <class F> bool PumpUntil(F done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        App().processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Reports {
    std::vector<std::string> Messages;
    Reports() {
        TGuardedApplication::OnEventException = [this](const std::string& m) { Messages.push_back(m); };
    }
    ~Reports() { TGuardedApplication::OnEventException = nullptr; }
};

TEST(GuardedApplication, ExceptionsFromEventsTimersAndQueuedCallsReachTheErrorRoutine) {
    App();
    Reports r;
    QPushButton button("Throw");
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("from a click"); });
    button.show();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);

    QTimer::singleShot(0, [] { throw std::runtime_error("from a timer"); });
    QMetaObject::invokeMethod(
        &App(), [] { throw std::bad_alloc(); }, Qt::QueuedConnection);
    // The user's abort of a long operation is no error.
    QMetaObject::invokeMethod(
        &App(), [] { throw EUserAbort(); }, Qt::QueuedConnection);
    bool after = false;
    QTimer::singleShot(50, [&] { after = true; });
    ASSERT_TRUE(PumpUntil([&] { return after; })) << "the event loop went on";
    EXPECT_EQ(r.Messages, (std::vector<std::string>{"from a click", "from a timer", "Out of memory."}));
}

// The canvas catches at its own edge: its pointer hooks, and the hook that names the texture to show.
TEST(GuardedApplication, TheCanvasReportsItsHooksFailuresAndGoesOn) {
    App();
    Reports r;
    TGLSceneViewer viewer;
    int downs = 0;
    viewer.OnMouseDown = [&](QMouseEvent&, QPointF) -> bool {
        if (++downs == 1) throw std::runtime_error("Layer list: layer index 4 out of range (count 4)");
        return true;
    };
    const QPointF at(3, 3);
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &press);
    }
    EXPECT_EQ(downs, 2);
    ASSERT_EQ(r.Messages.size(), 1u);
    EXPECT_EQ(r.Messages[0], "Layer list: layer index 4 out of range (count 4)");
}

} // namespace
} // namespace lw
