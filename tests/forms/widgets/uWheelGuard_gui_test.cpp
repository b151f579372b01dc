// The wheel over a long page scrolls the page; a combo box, spin box, slider or a group's tab bar
// under the pointer keeps its value until the user gives it the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

#include "QtTestApp.h"
#include "uWheelGuard.h"

namespace lw {
namespace {

// Sends the event straight to the widget's centre with sendEvent, so it passes the application's
// event filters and is handled before the call returns; no real pointer or event loop is needed.
// One step is a wheel notch of 120, and the minus sign turns it towards the user: a page at the
// top moves down.
void TurnWheel(QWidget* w, int steps) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(WheelGuard, TheWheelScrollsThePageUntilAControlHasTheFocus) {
    test::QtApp();
    TWheelGuard::Install();
    QScrollArea area;
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* combo = new QComboBox;
    combo->addItems({"a", "b", "c"});
    // Each control starts away from both ends of its range, here 1 of 0..2, so one notch in either
    // direction shows as a changed value.
    combo->setCurrentIndex(1);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    l->addWidget(combo);
    l->addWidget(spin);
    auto* tabs = new QTabBar;
    for (const char* t : {"Misc", "Geom.", "Motion"})
        tabs->addTab(t);
    tabs->setCurrentIndex(1);
    l->addWidget(slider);
    l->addWidget(tabs);
    // Makes the page far taller than the 300 px area; without it the scroll bar has no range and
    // no turn could move it.
    l->addSpacing(2000);
    area.setWidget(page);
    area.resize(200, 300);
    area.show();
    area.activateWindow();
    // hasFocus() is true only in the active window, so the focus half of each case depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area, 20000));
    ASSERT_TRUE(area.verticalScrollBar()->isVisible());

    struct TCase {
        const char* Name;
        QWidget* Control;
        std::function<int()> Value;
    };
    const TCase cases[] = {{"combo", combo, [combo] { return combo->currentIndex(); }},
                           {"spin box", spin, [spin] { return spin->value(); }},
                           {"slider", slider, [slider] { return slider->value(); }},
                           {"tab bar", tabs, [tabs] { return tabs->currentIndex(); }}};
    for (const TCase& c : cases) {
        // Each case starts at the top with the focus off the previous control; otherwise an
        // earlier scroll or focus would decide the result.
        area.verticalScrollBar()->setValue(0);
        area.setFocus();
        const int before = c.Value();
        TurnWheel(c.Control, 1);
        EXPECT_EQ(c.Value(), before) << c.Name << ": no focus, the value stays";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.Name << ": the page scrolled";

        c.Control->setFocus();
        ASSERT_TRUE(c.Control->hasFocus()) << c.Name;
        // Read after the first turn and the focus change, so the comparison below covers the
        // second turn alone.
        const int scrolled = area.verticalScrollBar()->value();
        TurnWheel(c.Control, 1);
        EXPECT_NE(c.Value(), before) << c.Name << ": with the focus the wheel sets the value";
        EXPECT_EQ(area.verticalScrollBar()->value(), scrolled) << c.Name;
    }
}

} // namespace
} // namespace lw
