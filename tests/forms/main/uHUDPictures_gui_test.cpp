// The HUD's drawn pictures: the brand logo holds the whole name at every scale, whatever serif face
// the system has (a wide face once cut the name off at the picture's right edge).
#include <gtest/gtest.h>

#include <QImage>

#include "QtTestApp.h"
#include "uHUDPictures.h"

using namespace lw;

TEST(HUDPictures, TheLogoHoldsTheWholeNameAtEveryScale) {
    test::QtApp();
    for (const double scale : {0.5, 1.0, 2.0}) {
        const QImage img = DrawHUDPicture("logo", scale);
        ASSERT_FALSE(img.isNull()) << scale;
        // The columns within 2 % of the right edge stay clear; ink is found left of them.
        const int margin = std::max(2, img.width() / 50);
        int inkRight = 0, inkAtEdge = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() / 3; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 40) {
                    inkRight = std::max(inkRight, x);
                    inkAtEdge += x >= img.width() - margin;
                }
        EXPECT_GT(inkRight, img.width() / 2) << "no name drawn at scale " << scale;
        EXPECT_EQ(inkAtEdge, 0) << "the name reaches the picture's edge at scale " << scale;
    }
}
