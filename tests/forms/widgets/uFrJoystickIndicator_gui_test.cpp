// The stick indicator's geometry on its 32 x 32 square: where tilts and hat angles put the dot, the
// level-range ring and the dot's colour at the ring's edge, bad values, and what a screen reader reads.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>

#include <cmath>
#include <limits>
#include <memory>

#include "QtTestApp.h"
#include "uFrJoystickIndicator.h"

namespace lw {
namespace {

class JoystickIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        holder = std::make_unique<TFrJoystickIndicator>();
    }
    std::unique_ptr<TFrJoystickIndicator> holder;
    TFrJoystickIndicator& ind() { return *holder; }
};

TEST_F(JoystickIndicator, TiltsAndHatAnglesPlaceTheDot) {
    struct TCase {
        float TiltX;
        int Left;
    } cases[] = {{1, 22}, {-1, 0}, {0, 11}, {7, 22}, {std::numeric_limits<float>::quiet_NaN(), 11}};
    for (const TCase& c : cases) {
        ind().SetTiltX(c.TiltX);
        EXPECT_EQ(ind().Shape_Dot().left(), c.Left) << c.TiltX;
    }
    EXPECT_EQ(ind().Shape_Dot().size(), QSize(10, 10));
    // 90 degrees: against the right edge at mid height.
    ind().SetAngleInDeg(90);
    EXPECT_EQ(ind().Shape_Dot().left(), 22);
    EXPECT_EQ(ind().Shape_Dot().top(), 11);
    ind().SetAngleInDeg(0);
    EXPECT_EQ(ind().Shape_Dot().top(), 0);
    // A hat at rest reports 655.35 degrees: centred.
    ind().SetAngleInDeg(655.35f);
    EXPECT_EQ(ind().Shape_Dot().topLeft(), QPoint(11, 11));
    EXPECT_EQ(ind().Shape_Dot_Centered().topLeft(), QPoint(11, 11));
}

TEST_F(JoystickIndicator, TheLevelRangeRingAndTheDotsColour) {
    EXPECT_FALSE(ind().LevelRangeVisible());
    ind().SetLevelRange(0.5f);
    EXPECT_TRUE(ind().LevelRangeVisible());
    EXPECT_EQ(ind().Shape_LevelRange(), QRect(8, 8, 16, 16));
    EXPECT_EQ(ind().Shape_LevelRange().center() + QPoint(1, 1), QPoint(16, 16));
    ind().SetTiltX(0.4f);
    EXPECT_EQ(ind().DotColor(), QColor(0xFF, 0, 0));
    ind().SetTiltX(0.5f); // exactly on the ring: 0.25 is not below 0.25
    EXPECT_EQ(ind().DotColor(), QColor(0xA0, 0xA0, 0xA4));
    // The dot is painted where it is said to be, in its colour.
    ind().SetTiltX(0.0f);
    const QImage img = ind().grab().toImage();
    const QPoint c = ind().Shape_Dot().center();
    EXPECT_EQ(QColor(img.pixel(c)), QColor(0xFF, 0, 0));
    ind().SetLevelRange(0);
    ind().SetTiltY(0.0f);
    EXPECT_EQ(ind().DotColor(), QColor(0xA0, 0xA0, 0xA4));
}

TEST_F(JoystickIndicator, AScreenReaderReadsThePosition) {
    ind().setAccessibleName("Left stick");
    ind().SetTiltX(-1);
    ind().SetTiltY(0.5f);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(holder.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Indicator);
    EXPECT_EQ(a->text(QAccessible::Name), "Left stick");
    EXPECT_EQ(a->text(QAccessible::Value), "-1.00, 0.50");
}

} // namespace
} // namespace lw
