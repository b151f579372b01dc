// A panel's tab box keeps its captions whole and side by side: narrower, it shrinks the room beside
// the captions and then their type; wider again, or with shorter captions (another language), it
// takes its own look back; a row that cannot fit at all scrolls instead of overlapping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uTabFit.h"

namespace lw {
namespace {

TEST(TabFit, CaptionsStayWholeAsTheWidthAndCaptionsChange) {
    test::QtApp();
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    tabs->setDocumentMode(true);
    for (const char* caption : {"Grundlegend", "Sensor", "Tinte", "Debug"})
        tabs->addTab(new QWidget, caption);
    const int natural = tabs->tabBar()->sizeHint().width(); // in the box's own look
    TTabFit::Attach(tabs);
    TTabFit::Attach(tabs); // once only
    EXPECT_EQ(tabs->findChildren<TTabFit*>().size(), 1u);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    };

    // Room enough: the box's own look.
    tabs->setGeometry(0, 0, natural + 40, 100);
    settle();
    EXPECT_TRUE(tabs->tabBar()->styleSheet().isEmpty());
    EXPECT_EQ(test::TightTabs(&window), "");

    // A little narrower than the captions need: they fit again, whole, 3 px from their borders.
    for (const int less : {10, 25}) {
        SCOPED_TRACE(less);
        tabs->setGeometry(0, 0, natural - less, 100);
        settle();
        EXPECT_TRUE(TTabFit::TabsFit(tabs));
        EXPECT_EQ(test::TightTabs(&window), "");
    }
    // Shorter captions at that width: the own look comes back.
    const char* shorter[] = {"Main", "Sens.", "Ink", "Dbg"};
    for (int i = 0; i < 4; ++i)
        tabs->setTabText(i, shorter[i]);
    settle();
    EXPECT_TRUE(tabs->tabBar()->styleSheet().isEmpty());
    EXPECT_EQ(test::TightTabs(&window), "");

    // Far too narrow: the row scrolls with the bar's arrows, no caption overlaps another.
    tabs->setGeometry(0, 0, 60, 100);
    settle();
    EXPECT_FALSE(TTabFit::TabsFit(tabs));
    EXPECT_TRUE(tabs->tabBar()->usesScrollButtons());
    for (int i = 1; i < tabs->count(); ++i)
        EXPECT_GE(tabs->tabBar()->tabRect(i).left(), tabs->tabBar()->tabRect(i - 1).right());
}

} // namespace
} // namespace lw
