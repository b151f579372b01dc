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
