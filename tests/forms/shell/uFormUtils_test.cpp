#include <gtest/gtest.h>

#include "uFormUtils.h"

using namespace lw;

TEST(FormUtils, KeepRectOnScreenOverOneAndTwoMonitors) {
    const QVector<QRect> one{QRect(0, 0, 1920, 1080)};
    const QVector<QRect> two{QRect(0, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080)};
    struct Case {
        const QVector<QRect>* monitors;
        QRect form;
        QPoint expected;
    };
    const Case cases[] = {
        {&one, QRect(1700, 100, 500, 300), QPoint(1420, 100)},
        {&one, QRect(-30, 100, 500, 300), QPoint(0, 100)},
        {&two, QRect(1700, 100, 500, 300), QPoint(1420, 100)},
        {&two, QRect(-2000, 100, 500, 300), QPoint(-1920, 100)},
        {&one, QRect(100, 1000, 500, 300), QPoint(100, 780)},
        {&one, QRect(50, 50, 4000, 3000), QPoint(0, 0)}, // larger than the union: left/top edges
    };
    for (auto& c : cases)
        EXPECT_EQ(KeepRectOnScreen(c.form, *c.monitors).topLeft(), c.expected) << c.form.x();
}

// A window comes whole onto the work area holding most of it: a place stored at scale 1 read back at
// scale 2 (the desktop half as large), a title bar above the top, a window taller than the screen.
TEST(FormUtils, WholeOnWorkAreaMovesAndShrinksIntoTheAreaHoldingMostOfTheWindow) {
    const QRect primary(0, 0, 800, 470); // 1600 x 1000 at scale 2, less a 30 px panel
    const QVector<QRect> one{primary};
    const QVector<QRect> two{primary, QRect(800, 0, 800, 500)};
    const struct {
        const char* Name;
        const QVector<QRect>* Areas;
        QRect Frame, Want;
    } cases[] = {
        {"inside stays", &one, QRect(100, 100, 200, 150), QRect(100, 100, 200, 150)},
        {"stored at scale 1, right of the screen", &one, QRect(1350, 80, 220, 240), QRect(580, 80, 220, 240)},
        {"title bar above the top", &one, QRect(300, -20, 200, 150), QRect(300, 0, 200, 150)},
        {"below the bottom", &one, QRect(300, 400, 200, 150), QRect(300, 320, 200, 150)},
        {"taller than the screen", &one, QRect(10, 40, 300, 1000), QRect(10, 0, 300, 470)},
        {"mostly on the second screen", &two, QRect(760, 450, 200, 100), QRect(800, 400, 200, 100)},
        {"on no screen: the primary", &two, QRect(-900, 900, 200, 100), QRect(0, 370, 200, 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeOnWorkArea(c.Frame, *c.Areas, primary), c.Want) << c.Name;
}

// The settling timer's place beside a box that waits for the user: its own when it covers nothing,
// else right, left, below or above the box, whole on the work area.
TEST(FormUtils, PlaceBesideKeepsClearOfTheObstacle) {
    const QRect area(0, 0, 1600, 1000);
    const struct {
        const char* Name;
        QRect Timer, Box;
        QPoint Want;
    } cases[] = {
        {"clear already", QRect(100, 100, 150, 150), QRect(600, 300, 400, 300), QPoint(100, 100)},
        {"over it: to its right", QRect(900, 350, 150, 150), QRect(600, 300, 400, 300), QPoint(1008, 350)},
        {"no room right: left", QRect(1200, 350, 300, 150), QRect(1100, 300, 400, 300), QPoint(792, 350)},
        {"no room beside: below", QRect(650, 350, 650, 150), QRect(600, 300, 400, 300), QPoint(650, 608)},
        {"nowhere: stays", QRect(10, 10, 1500, 900), QRect(100, 100, 1400, 800), QPoint(10, 10)},
    };
    for (const auto& c : cases) {
        const QPoint p = PlaceBeside(c.Timer, c.Box, area, 8);
        EXPECT_EQ(p, c.Want) << c.Name;
        EXPECT_TRUE(area.contains(QRect(p, c.Timer.size()))) << c.Name;
        if (p != c.Timer.topLeft()) {
            EXPECT_FALSE(QRect(p, c.Timer.size()).intersects(c.Box)) << c.Name;
        }
    }
}

TEST(FormUtils, EdgeTestsAreExact) {
    QRect r(0, 0, 1000, 800);
    EXPECT_TRUE(IsAtRightEdge(QRect(700, 10, 300, 100), r));
    EXPECT_FALSE(IsAtRightEdge(QRect(699, 10, 300, 100), r));
    EXPECT_TRUE(IsAtBottomEdge(QRect(0, 700, 10, 100), r));
    EXPECT_TRUE(IsAtTopEdge(QRect(5, 0, 10, 10), r));
    EXPECT_TRUE(IsAtLeftEdge(QRect(0, 5, 10, 10), r));
    EXPECT_TRUE(IsFormInsideRect(QRect(0, 0, 1000, 800), r));
    EXPECT_FALSE(IsFormInsideRect(QRect(1, 0, 1000, 800), r));
}

TEST(FormUtils, ThumbnailSizesAndPadding) {
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    EXPECT_EQ(MakeThumbnail(wide, 64, false, Qt::gray).size(), QSize(64, 32));
    QImage padded = MakeThumbnail(wide, 64, true, Qt::gray);
    ASSERT_EQ(padded.size(), QSize(64, 64));
    EXPECT_EQ(padded.pixelColor(32, 8), QColor(Qt::gray));  // above the picture
    EXPECT_EQ(padded.pixelColor(32, 32), QColor(Qt::red));  // the picture at (0, 16)
    EXPECT_EQ(padded.pixelColor(32, 56), QColor(Qt::gray)); // below it

    QImage small(50, 40, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(MakeThumbnail(small, 64, true, Qt::gray).size(), QSize(50, 40)); // a copy, unpadded
    QImage square(300, 300, QImage::Format_ARGB32);
    square.fill(Qt::green);
    EXPECT_EQ(MakeThumbnail(square, 64, false, Qt::gray).size(), QSize(64, 64));
    EXPECT_TRUE(CreateNoPreviewBitmap(0, 8).isNull());
}
