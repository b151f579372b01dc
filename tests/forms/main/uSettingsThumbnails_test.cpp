// When a thumbnail refresh renders (the stop conditions, forced and "now" refreshes), the thumbnail
// caches' frame and the outline drawn around a thumbnail.
#include "uSettingsThumbnails.h"

#include "uFormUtils.h"
#include "uFrLayers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace lw {
namespace {

// One row of the refresh table. Rows are filled by position, so a new field or a changed order
// means editing each of them.
struct TRefreshCase {
    const char* What;
    // The first four describe the program's state; the last three are the arguments of the refresh
    // step.
    bool Ready, Timer, LayersShown, BrushDown, LayersOnly, Force, Now;
    bool Rendered, WholeView;
    int LayerRefresh; // 0 none, 1 on its timer, 2 all at once
};

TEST(SettingsThumbnails, RefreshRendersOnlyWhenSomethingShowsThemOrWhenForced) {
    const TRefreshCase cases[] = {
        {"the timer's tick with the layers page up", true, true, true, false, true, false, false, true, false, 1},
        {"the whole view refreshes too unless layers only", true, true, true, false, false, false, false, true, true, 1},
        {"brush on the paper: nothing", true, true, true, true, false, false, false, false, false, 0},
        {"nothing shows them: nothing", true, true, false, false, false, false, false, false, false, 0},
        {"before the timers run: nothing", true, false, true, false, false, false, false, false, false, 0},
        {"cache not ready: nothing", false, true, true, false, false, false, false, false, false, 0},
        {"forced with nothing showing: caches and whole view", false, false, false, false, false, true, false, true, true, 0},
        {"forced while the brush is down", true, true, true, true, false, true, false, true, true, 0},
        {"now: every layer at once", true, true, true, false, true, false, true, true, false, 2},
        {"now ignores force: the brush down stops it", true, true, true, true, true, true, true, false, false, 0},
    };
    // Each row gets fresh counters and hooks. In the last row Force and Now are both set: Force
    // alone would render with the brush down, but Now makes the stop conditions count again, so
    // nothing runs.
    for (const TRefreshCase& c : cases) {
        SCOPED_TRACE(c.What);
        int renders = 0, whole = 0, layers = 0;
        bool wholeTouching = false;
        TThumbnailRefresh r;
        // The cache exists in each row; the case without one follows the loop.
        r.CacheExists = [] { return true; };
        r.CacheReady = [&] { return c.Ready; };
        r.TimerRunning = [&] { return c.Timer; };
        // The program's rule: something shows them and the brush is off the paper.
        r.ShouldRenderThumb = [&] { return ShouldRenderThumbRule(false, c.LayersShown, c.BrushDown); };
        r.BrushTouchesPaper = [&] { return c.BrushDown; };
        r.RenderCaches = [&] { ++renders; };
        r.RefreshWholeView = [&](bool touching) {
            ++whole;
            wholeTouching = touching;
        };
        // Stays 0 when the hook is not called, which tells "no refresh" from the two kinds of
        // refresh.
        r.RefreshLayerThumbnails = [&](bool all) { layers = all ? 2 : 1; };
        EXPECT_EQ(RefreshThumbnailsStep(r, c.LayersOnly, c.Force, c.Now), c.Rendered);
        EXPECT_EQ(renders, c.Rendered ? 1 : 0);
        EXPECT_EQ(whole, c.WholeView ? 1 : 0);
        // The flag means something only if the hook ran; otherwise it still holds its initial
        // false.
        if (whole) {
            EXPECT_EQ(wholeTouching, c.BrushDown);
        }
        EXPECT_EQ(layers, c.LayerRefresh);
    }
    // Without the thumbnail cache nothing runs, forced or not.
    TThumbnailRefresh none;
    // Only the render hook is set, so the step has to stop on the empty CacheExists even though
    // the refresh is forced.
    int renders = 0;
    none.RenderCaches = [&] { ++renders; };
    EXPECT_FALSE(RefreshThumbnailsStep(none, false, true));
    EXPECT_EQ(renders, 0);
}

// The larger side is taken for width and height separately, then scaled. Layer 92 by 92 and whole
// view 240 by 60 give 240 by 92, and at scale 2 that is 480 by 184, a shape neither frame has.
TEST(SettingsThumbnails, CacheFrameIsTheLargerFrameTimesTheDPIScale) {
    const struct {
        TDim2D Layer, Whole;
        float Scale;
        TDim2D Frame;
    } cases[] = {{{92, 92}, {100, 100}, 1.0f, {100, 100}},
                 {{180, 92}, {100, 100}, 1.5f, {270, 150}},
                 {{92, 92}, {240, 60}, 2.0f, {480, 184}},
                 {{92, 92}, {100, 100}, 1.25f, {125, 125}}};
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailCacheFrame(c.Layer, c.Whole, c.Scale), c.Frame);
}

TEST(SettingsThumbnails, SpriteFrameIsCentredAndSwapsItsSides) {
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        QImage img(60, 60, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter p(&img);
            // Were the alpha blended, red over white would come out near (255, 215, 215) and fail
            // the exact colour checks below.
            QColor c(255, 0, 0, 40); // the alpha is ignored
            // The centre at 30.5 puts the sides at half coordinates, the middle of a pixel, so a
            // line one pixel wide fills a single column or row.
            DrawHUDSpriteFrame(p, QPointF(30.5, 30.5), QSizeF(20, 40), swap, 1.0f, c);
        }
        // Unswapped the outline is 20 wide and 40 high: x 20.5 .. 40.5, y 10.5 .. 50.5.
        const QPoint left = swap ? QPoint(10, 30) : QPoint(20, 30);
        // Swapped, the outline is 40 wide and 20 high: x 10.5 to 50.5, y 20.5 to 40.5.
        const QPoint top = swap ? QPoint(30, 20) : QPoint(30, 10);
        EXPECT_EQ(img.pixel(left), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(top), qRgb(255, 0, 0));
        // The middle stays white, so the frame is an outline and not a filled box.
        EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255));
        // This is where the left side would lie in the other orientation; white here shows that
        // only one of the two was drawn.
        EXPECT_EQ(img.pixel(swap ? QPoint(20, 30) : QPoint(10, 30)), qRgb(255, 255, 255));
    }
}

} // namespace
} // namespace lw
